// The methods Foundation's collection classes gain as host categories (collection_categories.cpp):
// NSArray, NSMutableArray, NSOrderedSet, NSDictionary, NSMutableDictionary, NSSet and NSMutableSet.
#pragma once
#include <cstdint>
#include <functional>
#include <span>

#include "runtime/objc/host_class.h"

namespace vh {

// The guest's NSNotFound.
inline constexpr uint32_t kNsNotFound = 2147483647;

// The binary search of indexOfObject:inSortedRange:options:usingComparator: over [lo, hi), with
// compare(mid) the comparator's answer for element mid against the searched object and the
// options 0x100 (first equal), 0x200 (last equal) and 0x400 (insertion index).
uint32_t ns_sorted_range_search(uint32_t lo, uint32_t hi, uint32_t options,
                                const std::function<int32_t(uint32_t)>& compare);

std::span<const HostCategoryDescriptor> foundation_collection_categories();

}  // namespace vh
