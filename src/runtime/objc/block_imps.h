// Methods made of blocks: imp_implementationWithBlock gives a block an IMP, a small routine of
// guest code that calls the block with the receiver in place of the selector.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

// _imp_implementationWithBlock, _imp_getBlock, _imp_removeBlock.
std::span<const HostFunctionEntry> objc_block_imp_functions();

}  // namespace vh
