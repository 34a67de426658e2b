// Malloc zones over the guest heap: the default and purgeable zones, the zones the app makes,
// their allocation, batch, name, lookup and statistics calls.
#pragma once
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

// Keeps the record of the app's zones when a block moves (realloc) or goes (free, to 0); any
// block of no zone the app made, or no zone at all, costs one lookup of an empty state.
void libc_zones_block_moved(Environment& env, GuestAddr from, GuestAddr to);

std::span<const HostFunctionEntry> libc_zones_functions();

}  // namespace vh
