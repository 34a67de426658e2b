// Sorting on the app's behalf: the one stable binary-insertion sort every sort method uses (its
// comparator calls are the same on every run), the comparisons by block, selector and sort
// descriptors, NSSortDescriptor, and the sort methods of NSArray, NSMutableArray and
// NSDictionary.
//
//   ns_sort_keys_by_value_with_block(env, dictionary, block, keys);  // sorts the host list in place, retains nothing
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <unordered_map>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

struct NsSortDescriptorState {
  GuestAddr key = 0;       // a key path, retained; nil compares the objects themselves
  GuestAddr selector = 0;  // the comparison message
  bool ascending = true;
  GuestAddr comparator = 0;  // a copied block that compares in place of the selector, or 0
};
VH_HOST_STATE_ACCESSORS(NsSortDescriptorState, nssortdescriptor)

// A comparison's answer: negative when the first argument sorts before the second.
using NsCompare = std::function<int32_t(GuestAddr x, GuestAddr y)>;

// For h = 1 .. n-1, a[h] is placed by a halving search over a[0 .. h-1], always as the first
// argument of the comparison; equal elements keep their order.
void ns_stable_insertion_sort(std::vector<GuestAddr>& list, const NsCompare& compare);

// The keys ordered by the block's answers for their values (objectForKey: of the dictionary).
void ns_sort_keys_by_value_with_block(Environment& env, GuestAddr dictionary, GuestAddr block,
                                      std::vector<GuestAddr>& keys);
// The keys ordered by sending the selector to the value of x with the value of y.
void ns_sort_keys_by_value_with_selector(Environment& env, const std::unordered_map<GuestAddr, GuestAddr>& values,
                                         GuestAddr selector, std::vector<GuestAddr>& keys);
// Two objects compared through a list of sort descriptors; 0 when none decides.
int32_t ns_sort_descriptors_compare(Environment& env, std::span<const GuestAddr> descriptors, GuestAddr a, GuestAddr b);

std::span<const HostClassDescriptor> foundation_sort_classes();
std::span<const HostCategoryDescriptor> foundation_sort_categories();

}  // namespace vh
