// CFArray and CFDictionary on NSArray and NSDictionary objects: counts, element access, mutation,
// creation with the CF-type callbacks, and CFArraySortValues with the app's C comparator.
#include <algorithm>
#include <cstring>

#include "runtime/abi/adapter.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/equality.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"

namespace vh {

namespace cf_detail {

// A stable bottom-up merge sort: runs of width 1, 2, 4, ... merged pairwise between two buffers.
// Each comparison is one call of the app's comparator (left, right, context); above 0 takes the
// right element. When a run is used up the rest of the other is copied without calls.
std::vector<GuestAddr> merge_sort_with(Environment& env, std::vector<GuestAddr> items, GuestAddr comparator,
                                       GuestAddr context) {
  size_t n = items.size();
  std::vector<GuestAddr> other(n);
  for (size_t w = 1; w < n; w *= 2) {
    for (size_t i = 0; i < n; i += 2 * w) {
      size_t mid = std::min(i + w, n), end = std::min(i + 2 * w, n);
      size_t a = i, b = mid, out = i;
      while (a < mid && b < end) {
        int32_t order = int32_t(uint32_t(env_call_guest(env, comparator, {items[a], items[b], context})));
        other[out++] = order > 0 ? items[b++] : items[a++];
      }
      while (a < mid) other[out++] = items[a++];
      while (b < end) other[out++] = items[b++];
    }
    items.swap(other);
  }
  return items;
}

}  // namespace cf_detail

using namespace cf_detail;

namespace {

int32_t CFGetCount(Environment& env, GuestAddr collection) { return int32_t(send(env, collection, "count")); }

GuestAddr CFArrayGetValueAtIndex(Environment& env, GuestAddr array, int32_t index) {
  return send(env, array, "objectAtIndex:", {uint32_t(index)});
}

void CFArraySortValues(Environment& env, GuestAddr array, int32_t location, int32_t length, GuestAddr comparator,
                       GuestAddr context) {
  // A raw array's elements are plain words: sorted alike, but never retained or released.
  std::optional<std::vector<uint32_t>> raw = cf_raw_array_words(env, array);
  std::vector<GuestAddr> items = raw ? std::move(*raw) : ns_array_to_vec(env, array);
  // A negative location or length is beyond the array too (it would index before its start).
  if (location < 0 || length < 0 || int64_t(location) + length > int64_t(items.size()))
    objc_raise_exception(env, "NSRangeException",
                         "CFArraySortValues: range {" + std::to_string(location) + ", " + std::to_string(length) +
                             "} beyond bounds " + std::to_string(items.size()));
  std::vector<GuestAddr> range(items.begin() + location, items.begin() + location + length);
  std::vector<GuestAddr> sorted = merge_sort_with(env, std::move(range), comparator, context);
  // Every sorted element is retained before the first write: a replacement releases the element
  // it overwrites, which may be one still to be written further on and held only by the array.
  if (!raw)
    for (GuestAddr element : sorted) objc_retain(env, element);
  for (size_t k = 0; k < sorted.size(); k++)
    send(env, array, "replaceObjectAtIndex:withObject:", {uint32_t(location + k), sorted[k]});
  if (!raw)
    for (GuestAddr element : sorted) objc_release(env, element);
}

GuestAddr CFDictionaryGetValue(Environment& env, GuestAddr dict, GuestAddr key) {
  return ns_dictionary_get(env, dict, key);
}

bool CFDictionaryGetValueIfPresent(Environment& env, GuestAddr dict, GuestAddr key, GuestAddr value_out) {
  GuestAddr value = ns_dictionary_get(env, dict, key);
  if (value && value_out) mem(env).write_u32(value_out, value);
  return value != 0;
}

void CFDictionarySetValue(Environment& env, GuestAddr dict, GuestAddr key, GuestAddr value) {
  send(env, dict, "setObject:forKey:", {value, key});
}

// Only a key the dictionary lacks: an existing entry stays as it is.
void CFDictionaryAddValue(Environment& env, GuestAddr dict, GuestAddr key, GuestAddr value) {
  if (!ns_dictionary_get(env, dict, key)) send(env, dict, "setObject:forKey:", {value, key});
}

// Only a key the dictionary holds: a missing one is not added.
void CFDictionaryReplaceValue(Environment& env, GuestAddr dict, GuestAddr key, GuestAddr value) {
  if (ns_dictionary_get(env, dict, key)) send(env, dict, "setObject:forKey:", {value, key});
}

bool CFDictionaryContainsKey(Environment& env, GuestAddr dict, GuestAddr key) {
  return ns_dictionary_get(env, dict, key) != 0;
}

// Keys and values in the same order, into either array the app gives (NULL skips it); each
// array is checked for count words before anything is written.
void CFDictionaryGetKeysAndValues(Environment& env, GuestAddr dict, GuestAddr keys, GuestAddr values) {
  std::vector<NsPair> pairs = ns_dictionary_keys(env, dict);
  if (pairs.empty()) return;
  const uint64_t bytes = uint64_t(pairs.size()) * 4;
  uint8_t* k = keys ? mem(env).check_write(keys, bytes) : nullptr;
  uint8_t* v = values ? mem(env).check_write(values, bytes) : nullptr;
  for (size_t i = 0; i < pairs.size(); i++) {
    if (k) std::memcpy(k + 4 * i, &pairs[i].first, 4);
    if (v) std::memcpy(v + 4 * i, &pairs[i].second, 4);
  }
}

void CFDictionaryRemoveAllValues(Environment& env, GuestAddr dict) { send(env, dict, "removeAllObjects"); }

void CFDictionaryRemoveValue(Environment& env, GuestAddr dict, GuestAddr key) {
  send(env, dict, "removeObjectForKey:", {key});
}

GuestAddr CFDictionaryCreate(Environment& env, GuestAddr, GuestAddr keys, GuestAddr values, int32_t count,
                             GuestAddr key_callbacks, GuestAddr value_callbacks) {
  if (!cf_is_type_dictionary_callbacks(env, key_callbacks, value_callbacks))
    env_guest_crash(env, "CFDictionaryCreate with custom (non-CFType) callbacks is not supported");
  std::vector<GuestAddr> k = read_words(env, keys, count), v = read_words(env, values, count);
  std::vector<NsPair> pairs(k.size());
  for (size_t i = 0; i < k.size(); i++) pairs[i] = {k[i], v[i]};
  return ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), pairs);
}

GuestAddr CFDictionaryCreateMutable(Environment& env, GuestAddr, int32_t, GuestAddr key_callbacks,
                                    GuestAddr value_callbacks) {
  if (!cf_is_type_dictionary_callbacks(env, key_callbacks, value_callbacks))
    env_guest_crash(env, "CFDictionaryCreateMutable with custom (non-CFType) callbacks is not supported");
  return ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSMutableDictionary"), {});
}

// The applier is called with each key, its value and the context.
void CFDictionaryApplyFunction(Environment& env, GuestAddr dict, GuestAddr applier, GuestAddr context) {
  for (auto [k, v] : ns_dictionary_keys(env, dict)) env_call_guest(env, applier, {k, v, context});
}
bool CFDictionaryContainsValue(Environment& env, GuestAddr dict, GuestAddr value) {
  for (auto [k, v] : ns_dictionary_keys(env, dict))
    if (ns_object_is_equal(env, v, value)) return true;
  return false;
}
// A key is held at most once: its count is 0 or 1.
int32_t CFDictionaryGetCountOfKey(Environment& env, GuestAddr dict, GuestAddr key) {
  return CFDictionaryContainsKey(env, dict, key) ? 1 : 0;
}
int32_t CFDictionaryGetCountOfValue(Environment& env, GuestAddr dict, GuestAddr value) {
  int32_t n = 0;
  for (auto [k, v] : ns_dictionary_keys(env, dict))
    if (ns_object_is_equal(env, v, value)) n++;
  return n;
}
GuestAddr CFDictionaryCreateCopy(Environment& env, GuestAddr, GuestAddr dict) { return send(env, dict, "copy"); }
GuestAddr CFDictionaryCreateMutableCopy(Environment& env, GuestAddr, int32_t, GuestAddr dict) {
  return send(env, dict, "mutableCopy");
}

constexpr HostFunctionEntry kCollectionsFunctions[] = {
    {"_CFArrayGetCount", host_fn<&CFGetCount>, HostCallKind::leaf},
    {"_CFDictionaryGetCount", host_fn<&CFGetCount>, HostCallKind::leaf},
    {"_CFArrayGetValueAtIndex", host_fn<&CFArrayGetValueAtIndex>, HostCallKind::leaf},
    {"_CFArraySortValues", host_fn<&CFArraySortValues>},
    {"_CFDictionaryGetValue", host_fn<&CFDictionaryGetValue>, HostCallKind::leaf},
    {"_CFDictionaryGetValueIfPresent", host_fn<&CFDictionaryGetValueIfPresent>},
    {"_CFDictionarySetValue", host_fn<&CFDictionarySetValue>},
    {"_CFDictionaryRemoveValue", host_fn<&CFDictionaryRemoveValue>},
    {"_CFDictionaryAddValue", host_fn<&CFDictionaryAddValue>},
    {"_CFDictionaryReplaceValue", host_fn<&CFDictionaryReplaceValue>},
    {"_CFDictionaryContainsKey", host_fn<&CFDictionaryContainsKey>},
    {"_CFDictionaryGetKeysAndValues", host_fn<&CFDictionaryGetKeysAndValues>},
    {"_CFDictionaryRemoveAllValues", host_fn<&CFDictionaryRemoveAllValues>},
    {"_CFDictionaryCreate", host_fn<&CFDictionaryCreate>},
    {"_CFDictionaryCreateMutable", host_fn<&CFDictionaryCreateMutable>},
    {"_CFDictionaryApplyFunction", host_fn<&CFDictionaryApplyFunction>},
    {"_CFDictionaryContainsValue", host_fn<&CFDictionaryContainsValue>},
    {"_CFDictionaryGetCountOfKey", host_fn<&CFDictionaryGetCountOfKey>},
    {"_CFDictionaryGetCountOfValue", host_fn<&CFDictionaryGetCountOfValue>},
    {"_CFDictionaryCreateCopy", host_fn<&CFDictionaryCreateCopy>},
    {"_CFDictionaryCreateMutableCopy", host_fn<&CFDictionaryCreateMutableCopy>},
};

}  // namespace

std::span<const HostFunctionEntry> cf_collection_functions() { return kCollectionsFunctions; }

}  // namespace vh
