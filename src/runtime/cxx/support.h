// The small out-of-line routines that compiled C++ code calls from inline templates and every
// function-local static: static-initialisation guards, operator new and delete, the two integer
// helpers of the GNU library's reference counting, and the node routines behind std::list and
// the red-black tree of std::map and std::set. Every structure lives in guest memory as the app's
// own templates laid it out.
#pragma once
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

// _List_node_base {next, prev}; _Rb_tree_node_base {colour (0 red, 1 black), parent, left, right}.
inline constexpr GuestAddr kListNext = 0, kListPrev = 4;
inline constexpr GuestAddr kRbColour = 0, kRbParent = 4, kRbLeft = 8, kRbRight = 12;
// Most nodes a list or tree routine visits, or loop turns it makes, before it calls the structure
// corrupted.
inline constexpr uint32_t kCxxNodeStepLimit = 0x4000000;

std::span<const HostFunctionEntry> cxx_support_functions();
std::span<const DataSymbolEntry> cxx_support_data_symbols();

}  // namespace vh
