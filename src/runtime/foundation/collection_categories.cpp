// Methods that Foundation's collection classes gain as host categories: index-set access and
// deep copies of arrays and dictionaries, the attribute getters of file-attribute dictionaries,
// subscripts, locale-free descriptions, set comparisons and additions, and the block methods
// (enumeration with a stop cell, tests that select elements, the binary search with a comparator).
// The block methods read the collection once into a host list, so a block that mutates the
// collection sees the elements as they were; everything runs serially, a concurrent request included.
#include "runtime/foundation/collection_categories.h"

#include <algorithm>
#include <cmath>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/index_set.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/set.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"

namespace vh {

namespace {

constexpr uint32_t kReverse = 2;
// An index set that never answers NSNotFound gives at most this many indexes.
constexpr size_t kIndexCap = 16'777'216;

bool send_bool(Environment& env, GuestAddr obj, std::string_view selector, std::initializer_list<uint32_t> args) {
  return (objc_send_named(env, obj, selector, args) & 0xff) != 0;
}
bool yes(uint64_t result) { return (result & 0xff) != 0; }
std::vector<GuestAddr> members_of(Environment& env, GuestAddr set) {
  return set ? ns_set_to_vec(env, set) : std::vector<GuestAddr>{};
}
GuestAddr autoreleased_array(Environment& env, std::span<const GuestAddr> ids) {
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids));
}
// Each object sent copy in order; nil stays nil.
std::vector<GuestAddr> copy_each(Environment& env, std::span<const GuestAddr> ids) {
  std::vector<GuestAddr> copies;
  for (GuestAddr o : ids) copies.push_back(o ? objc_send_named(env, o, "copy") : 0);
  return copies;
}
GuestAddr set_of(Environment& env, std::span<const GuestAddr> ids) {
  GuestAddr array = objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids));
  return objc_send_class_message(env, "NSSet", "setWithArray:", std::initializer_list<uint32_t>{array}).first;
}

// ---- NSArray and NSMutableArray ----

GuestAddr NSArray_objectsAtIndexes(Environment& env, GuestAddr self, GuestAddr, GuestAddr indexes) {
  std::vector<GuestAddr> items = ns_array_to_vec(env, self);
  IndexRuns runs = ns_index_set_indexes(env, indexes);
  std::vector<GuestAddr> picked;
  for (const IndexRun& r : runs.runs()) {
    if (r.last >= items.size()) {
      uint32_t bad = uint32_t(std::max<uint64_t>(r.first, items.size()));
      objc_raise_exception(env, "NSRangeException",
                           "-[NSArray objectsAtIndexes:]: index " + std::to_string(bad) + " beyond bounds [0 .. " +
                               std::to_string(int64_t(items.size()) - 1) + "]");
    }
    for (uint64_t i = r.first; i <= r.last; i++) picked.push_back(items[i]);
  }
  return autoreleased_array(env, picked);
}
GuestAddr NSArray_initWithArrayCopyItems(Environment& env, GuestAddr self, GuestAddr, GuestAddr array, uint32_t flag) {
  if (!flag) return objc_send_named(env, self, "initWithArray:", {array});
  std::vector<GuestAddr> copies = copy_each(env, ns_array_to_vec(env, array));
  GuestAddr temporary = autoreleased_array(env, copies);
  for (GuestAddr c : copies) objc_release(env, c);
  return objc_send_named(env, self, "initWithArray:", {temporary});
}
GuestAddr Collection_descriptionWithLocaleIndent(Environment& env, GuestAddr self, GuestAddr, GuestAddr, uint32_t) {
  return objc_send_named(env, self, "description");
}
GuestAddr Object_descriptionWithLocale(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return objc_send_named(env, self, "description");
}
void NSMutableArray_insertObjectsAtIndexes(Environment& env, GuestAddr self, GuestAddr, GuestAddr objects,
                                           GuestAddr indexes) {
  std::vector<GuestAddr> items = ns_array_to_vec(env, objects);
  IndexRuns runs = ns_index_set_indexes(env, indexes);
  if (runs.count() != items.size())
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "-[NSMutableArray insertObjects:atIndexes:]: count of array does not match count of index set");
  GuestAddr insert = objc_intern_selector(env, "insertObject:atIndex:");
  size_t k = 0;
  for (const IndexRun& r : runs.runs())
    for (uint64_t i = r.first; i <= r.last; i++) objc_send_message(env, self, insert, {items[k++], uint32_t(i)});
}
void NSMutableArray_removeObjectsAtIndexes(Environment& env, GuestAddr self, GuestAddr, GuestAddr indexes) {
  IndexRuns runs = ns_index_set_indexes(env, indexes);
  GuestAddr remove = objc_intern_selector(env, "removeObjectAtIndex:");
  const std::vector<IndexRun>& list = runs.runs();
  for (auto r = list.rbegin(); r != list.rend(); ++r)
    for (uint64_t i = r->last + 1ull; i-- > r->first;) objc_send_message(env, self, remove, {uint32_t(i)});
}
GuestAddr Indexed_objectAtIndexedSubscript(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  return objc_send_named(env, self, "objectAtIndex:", {index});
}
void NSMutableArray_setObject_atIndexedSubscript(Environment& env, GuestAddr self, GuestAddr, GuestAddr object,
                                                 uint32_t index) {
  if (index == objc_send_named(env, self, "count")) {
    objc_send_named(env, self, "addObject:", {object});
  } else {
    objc_send_named(env, self, "replaceObjectAtIndex:withObject:", {index, object});
  }
}
uint32_t NSArray_indexOfObjectPassingTest(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  const std::vector<GuestAddr> items = ns_array_to_vec(env, self);
  std::optional<uint64_t> hit = ns_call_block_with_stop(
      env, block, "-[NSArray indexOfObjectPassingTest:]", items.size(),
      [&](uint64_t i) { return std::vector<uint32_t>{items[i], uint32_t(i)}; }, yes);
  return hit ? uint32_t(*hit) : kNsNotFound;
}
GuestAddr NSArray_indexesOfObjectsPassingTest(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  ns_check_block(env, block, "-[NSArray indexesOfObjectsPassingTest:]");
  const std::vector<GuestAddr> items = ns_array_to_vec(env, self);
  GuestAddr result = objc_send_class_message(env, "NSMutableIndexSet", "indexSet", {}).first;
  uint32_t current = 0;
  ns_call_block_with_stop(
      env, block, "-[NSArray indexesOfObjectsPassingTest:]", items.size(),
      [&](uint64_t i) {
        current = uint32_t(i);
        return std::vector<uint32_t>{items[i], current};
      },
      [&](uint64_t r) {
        if (yes(r)) objc_send_named(env, result, "addIndex:", {current});
        return false;
      });
  return result;
}
void NSArray_enumerateObjectsWithOptions(Environment& env, GuestAddr self, GuestAddr, uint32_t options,
                                         GuestAddr block) {
  ns_check_block(env, block, "-[NSArray enumerateObjectsWithOptions:usingBlock:]");
  const std::vector<GuestAddr> items = ns_array_to_vec(env, self);
  const size_t n = items.size();
  ns_call_block_with_stop(env, block, "-[NSArray enumerateObjectsWithOptions:usingBlock:]", n, [&](uint64_t i) {
    const uint32_t index = uint32_t((options & kReverse) ? n - 1 - i : i);
    return std::vector<uint32_t>{items[index], index};
  });
}
// A nil index set is an empty one: messages to nil answer 0, never NSNotFound.
void NSArray_enumerateObjectsAtIndexes(Environment& env, GuestAddr self, GuestAddr, GuestAddr indexes,
                                       uint32_t options, GuestAddr block) {
  constexpr std::string_view kMethod = "-[NSArray enumerateObjectsAtIndexes:options:usingBlock:]";
  ns_check_block(env, block, kMethod);
  const std::vector<GuestAddr> items = ns_array_to_vec(env, self);
  std::vector<uint32_t> list;
  if (indexes) {
    for (uint32_t i = objc_send_named(env, indexes, "firstIndex"); i != kNsNotFound && list.size() < kIndexCap;
         i = objc_send_named(env, indexes, "indexGreaterThanIndex:", {i})) {
      list.push_back(i);
    }
  }
  if (options & kReverse) std::reverse(list.begin(), list.end());
  ns_call_block_with_stop(env, block, kMethod, list.size(), [&](uint64_t k) {
    const uint32_t index = list[k];
    if (index >= items.size()) objc_raise_exception(env, "NSRangeException", std::string(kMethod) + ": index beyond bounds");
    return std::vector<uint32_t>{items[index], index};
  });
}
uint32_t NSArray_indexOfObject_inSortedRange(Environment& env, GuestAddr self, GuestAddr, GuestAddr object,
                                             uint32_t location, uint32_t length, uint32_t options, GuestAddr block) {
  constexpr std::string_view kMethod = "-[NSArray indexOfObject:inSortedRange:options:usingComparator:]";
  ns_check_block(env, block, kMethod);
  const std::vector<GuestAddr> items = ns_array_to_vec(env, self);
  // Summed in 64 bits: a range whose end wraps past 2^32 is out of bounds, not small.
  const uint64_t end = uint64_t(location) + length;
  if (items.size() < end) objc_raise_exception(env, "NSRangeException", std::string(kMethod) + ": range out of bounds");
  return ns_sorted_range_search(location, uint32_t(end), options, [&](uint32_t mid) {
    return int32_t(uint32_t(ns_call_block(env, block, {items[mid], object})));
  });
}

// ---- NSDictionary and NSMutableDictionary ----

GuestAddr NSDictionary_initWithDictionaryCopyItems(Environment& env, GuestAddr self, GuestAddr, GuestAddr dict,
                                                   uint32_t flag) {
  if (!flag) return objc_send_named(env, self, "initWithDictionary:", {dict});
  std::vector<NsPair> entries = ns_dictionary_keys(env, dict);
  std::vector<GuestAddr> values;
  for (auto& e : entries) values.push_back(e.second);
  std::vector<GuestAddr> copies = copy_each(env, values);
  for (size_t i = 0; i < entries.size(); i++) entries[i].second = copies[i];
  GuestAddr temporary = ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), entries);
  for (GuestAddr c : copies) objc_release(env, c);
  GuestAddr result = objc_send_named(env, self, "initWithDictionary:", {temporary});
  objc_release(env, temporary);
  return result;
}
GuestAddr file_attribute(Environment& env, GuestAddr self, std::string_view key) {
  return objc_send_named(env, self, "objectForKey:", {ns_string_intern(env, key)});
}
uint64_t NSDictionary_fileSize(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr size = file_attribute(env, self, "NSFileSize");
  if (!size) return 0;
  std::optional<NumberValue> n = ns_number_value_of(env, size);
  if (!n) return 0;
  if (n->kind == NumberValue::Kind::UInt) return n->u;
  double d = ns_number_to_double(*n);
  if (std::isnan(d) || d <= 0) return 0;
  if (d >= 18446744073709551615.0) return UINT64_MAX;
  return uint64_t(d);
}
GuestAddr NSDictionary_fileType(Environment& env, GuestAddr self, GuestAddr) {
  return file_attribute(env, self, "NSFileType");
}
GuestAddr NSDictionary_fileModificationDate(Environment& env, GuestAddr self, GuestAddr) {
  return file_attribute(env, self, "NSFileModificationDate");
}
GuestAddr NSDictionary_objectForKeyedSubscript(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  return objc_send_named(env, self, "objectForKey:", {key});
}
void NSMutableDictionary_setObject_forKeyedSubscript(Environment& env, GuestAddr self, GuestAddr, GuestAddr object,
                                                     GuestAddr key) {
  objc_send_named(env, self, "setObject:forKey:", {object, key});
}
GuestAddr NSDictionary_objectsForKeys_notFoundMarker(Environment& env, GuestAddr self, GuestAddr, GuestAddr keys,
                                                     GuestAddr marker) {
  std::vector<GuestAddr> values;
  for (GuestAddr key : ns_array_to_vec(env, keys)) {
    GuestAddr value = objc_send_named(env, self, "objectForKey:", {key});
    if (!value && !marker) {
      objc_raise_exception(env, "NSInvalidArgumentException",
                           "-[NSDictionary objectsForKeys:notFoundMarker:]: a key is missing and the marker is nil");
    }
    values.push_back(value ? value : marker);
  }
  return autoreleased_array(env, values);
}
GuestAddr NSDictionary_keysOfEntriesPassingTest(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  ns_check_block(env, block, "-[NSDictionary keysOfEntriesPassingTest:]");
  const std::vector<NsPair> entries = ns_dictionary_keys(env, self);
  std::vector<GuestAddr> keys;
  size_t current = 0;
  ns_call_block_with_stop(
      env, block, "-[NSDictionary keysOfEntriesPassingTest:]", entries.size(),
      [&](uint64_t i) {
        current = size_t(i);
        return std::vector<uint32_t>{entries[i].first, entries[i].second};
      },
      [&](uint64_t r) {
        if (yes(r)) keys.push_back(entries[current].first);
        return false;
      });
  return set_of(env, keys);
}

// ---- NSSet and NSMutableSet ----

// Whether every member of `members` equals some member of `other`.
bool all_found_in(Environment& env, const std::vector<GuestAddr>& members, const std::vector<GuestAddr>& other) {
  return std::all_of(members.begin(), members.end(), [&](GuestAddr m) {
    return std::any_of(other.begin(), other.end(), [&](GuestAddr o) { return ns_object_is_equal(env, o, m); });
  });
}
bool NSSet_isEqualToSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  if (!other) return false;
  std::vector<GuestAddr> mine = members_of(env, self), theirs = members_of(env, other);
  return mine.size() == theirs.size() && all_found_in(env, mine, theirs);
}
bool NSSet_isSubsetOfSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  return all_found_in(env, members_of(env, self), members_of(env, other));
}
void NSMutableSet_intersectSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  const std::vector<GuestAddr> mine = members_of(env, self), theirs = members_of(env, other);
  for (GuestAddr m : mine) {
    if (!all_found_in(env, {m}, theirs)) objc_send_named(env, self, "removeObject:", {m});
  }
}
// An immutable copy of the receiver with the argument added through the mutable copy's selector;
// a nil argument adds nothing.
GuestAddr set_by_adding(Environment& env, GuestAddr self, std::string_view selector, GuestAddr argument) {
  GuestAddr mutable_copy = objc_send_named(env, self, "mutableCopy");
  if (argument) objc_send_named(env, mutable_copy, selector, {argument});
  GuestAddr result = objc_send_named(env, mutable_copy, "copy");
  objc_release(env, mutable_copy);
  return objc_autorelease(env, result);
}
GuestAddr NSSet_setByAddingObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr object) {
  return set_by_adding(env, self, "addObject:", object);
}
GuestAddr NSSet_setByAddingObjectsFromSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr set) {
  return set_by_adding(env, self, "unionSet:", set);
}
GuestAddr NSSet_setByAddingObjectsFromArray(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) {
  return set_by_adding(env, self, "addObjectsFromArray:", array);
}
// The members are read before the receiver is emptied, so a set given itself keeps them.
void NSMutableSet_setSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr set) {
  const std::vector<GuestAddr> members = members_of(env, set);
  GuestAddr array = ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), members);
  objc_send_named(env, self, "removeAllObjects");
  objc_send_named(env, self, "addObjectsFromArray:", {array});
  objc_release(env, array);
}
bool NSSet_intersectsSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr set) {
  for (GuestAddr member : members_of(env, set)) {
    if (send_bool(env, self, "containsObject:", {member})) return true;
  }
  return false;
}
GuestAddr NSSet_initWithSet_copyItems(Environment& env, GuestAddr self, GuestAddr, GuestAddr set, uint32_t copy_items) {
  std::vector<GuestAddr> members = members_of(env, set);
  if (!(copy_items & 0xff)) return objc_send_named(env, self, "initWithArray:", {autoreleased_array(env, members)});
  for (GuestAddr& member : members) member = objc_send_named(env, member, "copy");
  GuestAddr array = autoreleased_array(env, members);
  for (GuestAddr copy : members) objc_release(env, copy);
  return objc_send_named(env, self, "initWithArray:", {array});
}
void ns_set_enumerate_with_block(Environment& env, GuestAddr self, GuestAddr block, std::string_view method) {
  ns_check_block(env, block, method);
  const std::vector<GuestAddr> members = ns_set_to_vec(env, self);
  ns_call_block_with_stop(env, block, method, members.size(),
                          [&](uint64_t i) { return std::vector<uint32_t>{members[i]}; });
}
GuestAddr ns_set_filter_with_block(Environment& env, GuestAddr self, GuestAddr block, std::string_view method) {
  ns_check_block(env, block, method);
  const std::vector<GuestAddr> members = ns_set_to_vec(env, self);
  std::vector<GuestAddr> passing;
  size_t current = 0;
  ns_call_block_with_stop(
      env, block, method, members.size(),
      [&](uint64_t i) {
        current = size_t(i);
        return std::vector<uint32_t>{members[i]};
      },
      [&](uint64_t r) {
        if (yes(r)) passing.push_back(members[current]);
        return false;
      });
  return set_of(env, passing);
}
void NSSet_enumerateObjectsUsingBlock(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  ns_set_enumerate_with_block(env, self, block, "-[NSSet enumerateObjectsUsingBlock:]");
}
void NSSet_enumerateObjectsWithOptions(Environment& env, GuestAddr self, GuestAddr, uint32_t, GuestAddr block) {
  ns_set_enumerate_with_block(env, self, block, "-[NSSet enumerateObjectsWithOptions:usingBlock:]");
}
GuestAddr NSSet_objectsPassingTest(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  return ns_set_filter_with_block(env, self, block, "-[NSSet objectsPassingTest:]");
}
GuestAddr NSSet_objectsWithOptions_passingTest(Environment& env, GuestAddr self, GuestAddr, uint32_t, GuestAddr block) {
  return ns_set_filter_with_block(env, self, block, "-[NSSet objectsWithOptions:passingTest:]");
}
constexpr HostMethod kArrayMethods[] = {
    {"objectsAtIndexes:", host_fn<&NSArray_objectsAtIndexes>},
    {"initWithArray:copyItems:", host_fn<&NSArray_initWithArrayCopyItems>},
    {"descriptionWithLocale:indent:", host_fn<&Collection_descriptionWithLocaleIndent>},
    {"descriptionWithLocale:", host_fn<&Object_descriptionWithLocale>},
    {"objectAtIndexedSubscript:", host_fn<&Indexed_objectAtIndexedSubscript>},
    {"indexOfObjectPassingTest:", host_fn<&NSArray_indexOfObjectPassingTest>},
    {"indexesOfObjectsPassingTest:", host_fn<&NSArray_indexesOfObjectsPassingTest>},
    {"enumerateObjectsWithOptions:usingBlock:", host_fn<&NSArray_enumerateObjectsWithOptions>},
    {"enumerateObjectsAtIndexes:options:usingBlock:", host_fn<&NSArray_enumerateObjectsAtIndexes>},
    {"indexOfObject:inSortedRange:options:usingComparator:", host_fn<&NSArray_indexOfObject_inSortedRange>},
};
constexpr HostMethod kMutableArrayMethods[] = {
    {"insertObjects:atIndexes:", host_fn<&NSMutableArray_insertObjectsAtIndexes>},
    {"removeObjectsAtIndexes:", host_fn<&NSMutableArray_removeObjectsAtIndexes>},
    {"setObject:atIndexedSubscript:", host_fn<&NSMutableArray_setObject_atIndexedSubscript>},
};
constexpr HostMethod kOrderedSetMethods[] = {
    {"objectAtIndexedSubscript:", host_fn<&Indexed_objectAtIndexedSubscript>},
};
constexpr HostMethod kDictionaryMethods[] = {
    {"initWithDictionary:copyItems:", host_fn<&NSDictionary_initWithDictionaryCopyItems>},
    {"descriptionWithLocale:indent:", host_fn<&Collection_descriptionWithLocaleIndent>},
    {"fileType", host_fn<&NSDictionary_fileType>},
    {"fileSize", host_fn<&NSDictionary_fileSize>},
    {"fileModificationDate", host_fn<&NSDictionary_fileModificationDate>},
    {"descriptionWithLocale:", host_fn<&Object_descriptionWithLocale>},
    {"objectForKeyedSubscript:", host_fn<&NSDictionary_objectForKeyedSubscript>},
    {"objectsForKeys:notFoundMarker:", host_fn<&NSDictionary_objectsForKeys_notFoundMarker>},
    {"keysOfEntriesPassingTest:", host_fn<&NSDictionary_keysOfEntriesPassingTest>},
};
constexpr HostMethod kMutableDictionaryMethods[] = {
    {"setObject:forKeyedSubscript:", host_fn<&NSMutableDictionary_setObject_forKeyedSubscript>},
};
constexpr HostMethod kSetMethods[] = {
    {"isEqualToSet:", host_fn<&NSSet_isEqualToSet>},
    {"isSubsetOfSet:", host_fn<&NSSet_isSubsetOfSet>},
    {"descriptionWithLocale:", host_fn<&Object_descriptionWithLocale>},
    {"setByAddingObject:", host_fn<&NSSet_setByAddingObject>},
    {"setByAddingObjectsFromSet:", host_fn<&NSSet_setByAddingObjectsFromSet>},
    {"setByAddingObjectsFromArray:", host_fn<&NSSet_setByAddingObjectsFromArray>},
    {"intersectsSet:", host_fn<&NSSet_intersectsSet>},
    {"initWithSet:copyItems:", host_fn<&NSSet_initWithSet_copyItems>},
    {"enumerateObjectsUsingBlock:", host_fn<&NSSet_enumerateObjectsUsingBlock>},
    {"enumerateObjectsWithOptions:usingBlock:", host_fn<&NSSet_enumerateObjectsWithOptions>},
    {"objectsPassingTest:", host_fn<&NSSet_objectsPassingTest>},
    {"objectsWithOptions:passingTest:", host_fn<&NSSet_objectsWithOptions_passingTest>},
};
constexpr HostMethod kMutableSetMethods[] = {
    {"intersectSet:", host_fn<&NSMutableSet_intersectSet>},
    {"setSet:", host_fn<&NSMutableSet_setSet>},
};
constexpr HostCategoryDescriptor kCollectionCategories[] = {
    {"NSArray", {}, kArrayMethods},
    {"NSMutableArray", {}, kMutableArrayMethods},
    {"NSOrderedSet", {}, kOrderedSetMethods},
    {"NSDictionary", {}, kDictionaryMethods},
    {"NSMutableDictionary", {}, kMutableDictionaryMethods},
    {"NSSet", {}, kSetMethods},
    {"NSMutableSet", {}, kMutableSetMethods},
};

}  // namespace

uint32_t ns_sorted_range_search(uint32_t lo, uint32_t hi, uint32_t options,
                                const std::function<int32_t(uint32_t)>& compare) {
  constexpr uint32_t kFirstEqual = 0x100, kLastEqual = 0x200, kInsertionIndex = 0x400;
  bool found = false;
  uint32_t last = 0;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    const int32_t r = compare(mid);
    if (r > 0) {
      hi = mid;
    } else if (r < 0) {
      lo = mid + 1;
    } else {
      found = true;
      last = mid;
      if (options & kFirstEqual) {
        hi = mid;
      } else if (!(options & (kLastEqual | kInsertionIndex))) {
        return mid;
      } else {
        lo = mid + 1;
      }
    }
  }
  if (options & kInsertionIndex) return (options & kFirstEqual) && found ? last : lo;
  return found ? last : kNsNotFound;
}

std::span<const HostCategoryDescriptor> foundation_collection_categories() { return kCollectionCategories; }

}  // namespace vh
