// The block methods of arrays, dictionaries, sets and strings: enumeration with a stop cell,
// tests that select elements, the binary search with a comparator and line enumeration. Each
// reads the collection once into a host list, so a block that mutates the collection sees the
// elements as they were; everything runs serially, a concurrent request included.
#include <algorithm>

#include "runtime/abi/adapter.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/extras.h"
#include "runtime/foundation/set.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/exception.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"

namespace vh {

namespace {

constexpr uint32_t kReverse = 2;
// An index set that never answers NSNotFound gives at most this many indexes.
constexpr size_t kIndexCap = 16'777'216;

GuestAddr send(Environment& env, GuestAddr obj, std::string_view selector, std::initializer_list<uint32_t> args = {}) {
  return objc_send_message(env, obj, objc_intern_selector(env, selector), args).first;
}
bool yes(uint64_t result) { return (result & 0xff) != 0; }
GuestAddr set_of(Environment& env, std::span<const GuestAddr> ids) {
  GuestAddr array = objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids));
  return objc_send_class_message(env, "NSSet", "setWithArray:", std::initializer_list<uint32_t>{array}).first;
}

// ---- NSArray ----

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
        if (yes(r)) send(env, result, "addIndex:", {current});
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
    for (uint32_t i = send(env, indexes, "firstIndex"); i != kNsNotFound && list.size() < kIndexCap;
         i = send(env, indexes, "indexGreaterThanIndex:", {i})) {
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

// ---- NSDictionary ----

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

// ---- NSSet ----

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

// ---- NSString ----

// Each line is made inside an autorelease pool of its own, pushed before the block's call and
// popped right after it, so a long text does not pile up its lines.
void NSString_enumerateLinesUsingBlock(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  constexpr std::string_view kMethod = "-[NSString enumerateLinesUsingBlock:]";
  ns_check_block(env, block, kMethod);
  const std::vector<std::string> lines = ns_text_lines(ns_string_to_utf8(env, self));
  ns_call_block_with_stop(
      env, block, kMethod, lines.size(),
      [&](uint64_t i) {
        objc_autorelease_pool_push(env);
        return std::vector<uint32_t>{objc_autorelease(env, ns_string_from_utf8(env, lines[i]))};
      },
      [&](uint64_t) {
        objc_autorelease_pool_pop(env);
        return false;
      });
}

constexpr HostMethod kArrayMethods[] = {
    {"indexOfObjectPassingTest:", host_fn<&NSArray_indexOfObjectPassingTest>},
    {"indexesOfObjectsPassingTest:", host_fn<&NSArray_indexesOfObjectsPassingTest>},
    {"enumerateObjectsWithOptions:usingBlock:", host_fn<&NSArray_enumerateObjectsWithOptions>},
    {"enumerateObjectsAtIndexes:options:usingBlock:", host_fn<&NSArray_enumerateObjectsAtIndexes>},
    {"indexOfObject:inSortedRange:options:usingComparator:", host_fn<&NSArray_indexOfObject_inSortedRange>},
};
constexpr HostMethod kDictionaryMethods[] = {
    {"keysOfEntriesPassingTest:", host_fn<&NSDictionary_keysOfEntriesPassingTest>},
};
constexpr HostMethod kSetMethods[] = {
    {"enumerateObjectsUsingBlock:", host_fn<&NSSet_enumerateObjectsUsingBlock>},
    {"enumerateObjectsWithOptions:usingBlock:", host_fn<&NSSet_enumerateObjectsWithOptions>},
    {"objectsPassingTest:", host_fn<&NSSet_objectsPassingTest>},
    {"objectsWithOptions:passingTest:", host_fn<&NSSet_objectsWithOptions_passingTest>},
};
constexpr HostMethod kStringMethods[] = {
    {"enumerateLinesUsingBlock:", host_fn<&NSString_enumerateLinesUsingBlock>},
};
constexpr HostCategoryDescriptor kCategories[] = {
    {"NSArray", {}, kArrayMethods},
    {"NSDictionary", {}, kDictionaryMethods},
    {"NSSet", {}, kSetMethods},
    {"NSString", {}, kStringMethods},
};

}  // namespace

std::vector<std::string> ns_text_lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t feed = text.find('\n', start);
    if (feed == std::string_view::npos) {
      if (start < text.size() || lines.empty()) lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, feed - start));
    start = feed + 1;
  }
  for (std::string& line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  return lines;
}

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

std::span<const HostCategoryDescriptor> foundation_extras_block_categories() { return kCategories; }

}  // namespace vh
