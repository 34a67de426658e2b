// The Blocks runtime: copying block literals to the heap and releasing them, the field helpers
// that the compiler's copy and dispose helpers call for captured objects, blocks and __block
// variables, the block classes and the isa data symbols.
//
// Host code that keeps a block for later (a completion handler, dispatch work) copies it and
// lets it go when done:
//   GuestAddr kept = objc_block_copy(env, block);
//   ... env_call_guest(env, objc_block_invoke(env, kept), {kept, arg1, arg2});
//   objc_block_release(env, kept);
// A block is called at its invoke address with itself as the first argument.
#pragma once
#include <cstdint>
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// Block and byref flag bits.
inline constexpr uint32_t kBlockDeallocating = 0x00000001;
inline constexpr uint32_t kBlockRefCountMask = 0x0000FFFE;
inline constexpr uint32_t kBlockOnHeap = 0x01000000;
inline constexpr uint32_t kBlockHasHelpers = 0x02000000;
inline constexpr uint32_t kBlockIsGlobal = 0x10000000;

// nil, the same block (global, or a heap block with one more reference), or a new heap copy of
// a stack block with its copy helper run.
GuestAddr objc_block_copy(Environment& env, GuestAddr block);
// One reference less for a heap block; the last one runs the dispose helper and frees it.
// Other blocks and nil are left alone.
void objc_block_release(Environment& env, GuestAddr block);
// The block's code address (bit 0 for Thumb).
GuestAddr objc_block_invoke(Environment& env, GuestAddr block);

// __Block_copy, __Block_release, __Block_object_assign, __Block_object_dispose (libSystem's names).
std::span<const HostFunctionEntry> objc_blocks_functions();
// _objc_retainBlock (the Objective-C runtime's name).
std::span<const HostFunctionEntry> objc_blocks_libobjc_functions();
// __NSConcreteStackBlock, __NSConcreteGlobalBlock, __NSConcreteMallocBlock.
std::span<const DataSymbolEntry> objc_blocks_data_symbols();
// NSBlock and its three concrete classes.
std::span<const HostClassDescriptor> objc_block_classes();

}  // namespace vh
