// Foundation's arrays: NSArray and NSMutableArray, and the two operations through which every
// subsystem hands lists of objects to the app and reads the lists the app hands in.
//
//   GuestAddr a = ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids);  // +1
//   std::vector<GuestAddr> ids = ns_array_to_vec(env, any_array);  // a copy, nothing retained
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;
struct GuestVarArgs;

struct NsArrayState {
  std::vector<GuestAddr> items;  // each non-nil element holds one retain
  uint32_t mutations = 0;        // counts every mutating call, wrapping
  uint64_t serial = 0;           // 0, or the number a sort gave this state (ns_array_state_serial)
};
VH_HOST_STATE_ACCESSORS(NsArrayState, nsarray)

// A new instance of cls holding the ids (each non-nil one retained), +1.
GuestAddr ns_array_new_with_objects(Environment& env, GuestAddr cls, std::span<const GuestAddr> ids);
// The elements of any array: its state's copy, or count and objectAtIndex: answers of another
// kind of NSArray; nil gives none; any other object is a guest crash.
std::vector<GuestAddr> ns_array_to_vec(Environment& env, GuestAddr array);
// Stops the app with "<owner>: an array of N bytes is too large" when `count` members (a word each,
// as on the phone) could never fit the guest's memory: asked before a count the app answers (a
// subclass's count, a CF range) drives a host loop or allocation.
void ns_check_array_count(Environment& env, uint64_t count, std::string_view owner);
// A nil-terminated list of a variadic method (arrayWithObjects:, setWithObjects: ...): first,
// then the variadic words up to the first nil.
std::vector<GuestAddr> ns_read_nil_terminated(GuestAddr first, GuestVarArgs& rest);
// Gives the array new elements (retained first), then releases the old ones; returns the array.
GuestAddr ns_array_reset_with_objects(Environment& env, GuestAddr array, std::vector<GuestAddr> ids);
[[noreturn]] void ns_array_raise_index_error(Environment& env, uint32_t index, uint32_t count);
// The array a property-list file holds (+1), or nothing.
std::optional<GuestAddr> ns_array_load_file(Environment& env, GuestAddr path);

// The binary search of indexOfObject:inSortedRange:options:usingComparator: over [lo, hi), with
// compare(mid) the comparator's answer for element mid against the searched object and the
// options 0x100 (first equal), 0x200 (last equal) and 0x400 (insertion index).
uint32_t ns_sorted_range_search(uint32_t lo, uint32_t hi, uint32_t options,
                                const std::function<int32_t(uint32_t)>& compare);

std::span<const HostClassDescriptor> foundation_array_classes();

}  // namespace vh
