/*
 * Keeps cached URL responses in memory, one per URL string, and evicts the oldest stored when they
 * take too much room. Each cache has two maps that must change together: by_key gives a URL's
 * store number, and entries holds the responses by that number, so its first element is the
 * oldest. Responses are taken out of both maps before they are released, since a release can run
 * code that calls the cache again. The shared loading state counts the entries holding each
 * response; initialising such a response again raises a counter that makes ns_url_cache_usage
 * measure its entries afresh.
 */
#include "runtime/foundation/urlcache.h"

#include <algorithm>
#include <utility>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/foundation/coder.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env_core.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/url_loading_state.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

GuestWords send(Environment& env, GuestAddr receiver, std::string_view sel) {
  return objc_send_message(env, receiver, objc_intern_selector(env, sel), {});
}
NsCachedUrlResponseState* cached_state(Environment& env, GuestAddr obj) {
  return obj ? objc_host_object_get_nscachedurlresponse(objc_runtime(env), obj) : nullptr;
}

// The receiver's state, the default one attached when it has none.
NsUrlCacheState& cache_state(Environment& env, GuestAddr cache) {
  if (NsUrlCacheState* s = objc_host_object_get_nsurlcache(objc_runtime(env), cache)) return *s;
  return objc_host_object_insert_nsurlcache(objc_runtime(env), cache, NsUrlCacheState{});
}

// The data length of a cached response when it cannot change: 0 without state or data, the
// length of an immutable host NSData; none for data of any other class.
std::optional<uint32_t> fixed_length(Environment& env, GuestAddr response) {
  NsCachedUrlResponseState* s = cached_state(env, response);
  if (!s || !s->data) return 0;
  const GuestAddr data = s->data;
  // The first word of an object is its class, and the comparison is exact: NSMutableData or an
  // app's own subclass does not match, so its length is asked for each time usage is measured.
  if (env_cpu(env).memory().read_u32(data) != objc_class_by_name(env, "NSData")) return std::nullopt;
  NsDataState* d = objc_host_object_get_nsdata(objc_runtime(env), data);
  return d ? std::optional<uint32_t>(d->length) : std::nullopt;
}

// Keeps two running totals: fixed_usage is the sum of the known lengths, and variable_entries the
// number of entries without one. An entry's fixed_length must not change between count_in and
// count_out, or the totals drift.
void count_in(NsUrlCacheState& s, const UrlCacheEntry& e) {
  if (e.fixed_length) s.fixed_usage += *e.fixed_length;
  else ++s.variable_entries;
}
void count_out(NsUrlCacheState& s, const UrlCacheEntry& e) {
  if (e.fixed_length) s.fixed_usage -= *e.fixed_length;
  else --s.variable_entries;
}

// Counts cache entries per response over all caches, so one response stored under two URLs counts
// 2. A nil response is not counted.
void note_stored(Environment& env, GuestAddr response) {
  if (response) ++url_loading_state(env).cached_responses_stored[response];
}
// The record is erased when its count reaches 0, so that contains() in cached_init means the
// response is in some cache at this moment. A nil response finds no record and changes nothing.
void note_unstored(Environment& env, GuestAddr response) {
  auto& stored = url_loading_state(env).cached_responses_stored;
  auto it = stored.find(response);
  if (it != stored.end() && --it->second == 0) stored.erase(it);
}

// Takes the entry out of the list; its response, to be released by the caller.
GuestAddr take_entry(Environment& env, NsUrlCacheState& s, std::map<uint64_t, UrlCacheEntry>::iterator it) {
  const GuestAddr response = it->second.response;
  count_out(s, it->second);
  note_unstored(env, response);
  s.by_key.erase(it->second.key);
  s.entries.erase(it);
  return response;
}
// Takes the key's entry out; its response (0 when there is none or it is nil).
GuestAddr take_key(Environment& env, NsUrlCacheState& s, const std::string& key) {
  auto k = s.by_key.find(key);
  return k == s.by_key.end() ? 0 : take_entry(env, s, s.entries.find(k->second));
}
// Takes every entry out, oldest first; their responses.
std::vector<GuestAddr> take_all(Environment& env, NsUrlCacheState& s) {
  std::vector<GuestAddr> out;
  while (!s.entries.empty()) out.push_back(take_entry(env, s, s.entries.begin()));
  return out;
}
void release_all(Environment& env, const std::vector<GuestAddr>& objects) {
  for (GuestAddr obj : objects) objc_release(env, obj);
}

// The request's key: the absolute string of its URL; none without request or URL.
std::optional<std::string> key_of(Environment& env, GuestAddr request) {
  const GuestAddr url = send(env, request, "URL").first;
  if (!url) return std::nullopt;
  return ns_string_to_utf8(env, send(env, url, "absoluteString").first);
}

// ---- NSURLCache ----------------------------------------------------------------------------

GuestAddr NSURLCache_sharedURLCache(Environment& env, GuestAddr, GuestAddr) {
  UrlLoadingState& st = url_loading_state(env);
  if (!st.shared_url_cache) {
    const GuestAddr cache = objc_alloc_instance(env, objc_class_by_name(env, "NSURLCache"));
    objc_host_object_insert_nsurlcache(objc_runtime(env), cache, NsUrlCacheState{});
    url_loading_state(env).shared_url_cache = cache;
  }
  return url_loading_state(env).shared_url_cache;
}

void NSURLCache_setSharedURLCache(Environment& env, GuestAddr, GuestAddr, GuestAddr cache) {
  // Retaining before the release makes it harmless to set the cache that is already shared. The
  // old one is released after the swap, so code run by that release already sees the new shared
  // cache.
  objc_retain(env, cache);
  const GuestAddr old = std::exchange(url_loading_state(env).shared_url_cache, cache);
  objc_release(env, old);
}

// The disk path is not used. On a second call the old entries go through take_all, which also
// lowers their counts in the loading state; just overwriting the state would leave those counts
// too high. They are released once the new, empty state is in place.
GuestAddr NSURLCache_init(Environment& env, GuestAddr self, GuestAddr, uint32_t memory, uint32_t disk, GuestAddr) {
  std::vector<GuestAddr> old;
  if (NsUrlCacheState* s = objc_host_object_get_nsurlcache(objc_runtime(env), self))
    old = take_all(env, *s);
  NsUrlCacheState st;
  st.memory_capacity = memory;
  st.disk_capacity = disk;
  objc_host_object_insert_nsurlcache(objc_runtime(env), self, std::move(st));
  release_all(env, old);
  return self;
}

// A lookup does not renumber the entry, so eviction goes by the time of storing and not by last
// use. The result is 0 both for a missing key and for an entry stored with a nil response.
GuestAddr NSURLCache_cachedResponseForRequest(Environment& env, GuestAddr self, GuestAddr, GuestAddr request) {
  const std::optional<std::string> key = key_of(env, request);
  if (!key) return 0;
  NsUrlCacheState& s = cache_state(env, self);
  auto k = s.by_key.find(*key);
  return k == s.by_key.end() ? 0 : s.entries.at(k->second).response;
}

void NSURLCache_storeCachedResponse(Environment& env, GuestAddr self, GuestAddr, GuestAddr cached, GuestAddr request) {
  std::optional<std::string> key = key_of(env, request);
  if (!key) return;
  // With storage policy 2 nothing is stored, and an entry already present for the URL stays as it
  // is.
  if (NsCachedUrlResponseState* c = cached_state(env, cached); c && c->storage_policy == 2) return;
  // The cache's reference is taken before the entry under the same key is removed, so storing the
  // same response again cannot free it.
  objc_retain(env, cached);
  UrlCacheEntry entry{std::move(*key), cached, fixed_length(env, cached)};
  NsUrlCacheState& s = cache_state(env, self);
  const GuestAddr replaced = take_key(env, s, entry.key);
  count_in(s, entry);
  note_stored(env, cached);
  // Both maps get the same number, and the counter moves on only in the emplace. A replaced URL
  // becomes the newest: with stores at 3, a URL held under 0 is now under 3, and the next store
  // gets 4.
  s.by_key[entry.key] = s.stores;
  s.entries.emplace(s.stores++, std::move(entry));
  objc_release(env, replaced);
  // Evict the oldest while over the larger capacity and two or more entries remain.
  for (;;) {
    // With capacities 100 and 50 and entries of 60, 30 and 40 bytes, usage is 130, above 100; the
    // 60 goes, and the loop stops at 70. A single entry larger than both capacities stays.
    // Measuring can send messages and evicting releases an object, so the state is looked up again
    // on each pass.
    const uint32_t usage = ns_url_cache_usage(env, self);
    NsUrlCacheState& now = cache_state(env, self);
    if (usage <= std::max(now.memory_capacity, now.disk_capacity) || now.entries.size() < 2) return;
    objc_release(env, take_entry(env, now, now.entries.begin()));
  }
}

void NSURLCache_removeCachedResponseForRequest(Environment& env, GuestAddr self, GuestAddr, GuestAddr request) {
  const std::optional<std::string> key = key_of(env, request);
  if (!key) return;
  objc_release(env, take_key(env, cache_state(env, self), *key));
}

void NSURLCache_removeAllCachedResponses(Environment& env, GuestAddr self, GuestAddr) {
  release_all(env, take_all(env, cache_state(env, self)));
}

template <auto Field>
uint32_t capacity(Environment& env, GuestAddr self, GuestAddr) {
  return cache_state(env, self).*Field;
}
// Only stores the number. A smaller capacity evicts nothing until the next response is stored.
template <auto Field>
void set_capacity(Environment& env, GuestAddr self, GuestAddr, uint32_t value) {
  cache_state(env, self).*Field = value;
}
// There is one store behind both selectors, so the memory and the disk usage report the same
// number.
uint32_t NSURLCache_usage(Environment& env, GuestAddr self, GuestAddr) { return ns_url_cache_usage(env, self); }

// The entries go through take_all so that the loading state's counts drop as well as the
// references.
void NSURLCache_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (NsUrlCacheState* s = objc_host_object_get_nsurlcache(objc_runtime(env), self))
    release_all(env, take_all(env, *s));
  objc_free_object(env, self);
}

// ---- NSCachedURLResponse -------------------------------------------------------------------

GuestAddr cached_init(Environment& env, GuestAddr self, GuestAddr response, GuestAddr data, GuestAddr user_info,
                      uint32_t policy) {
  // New references are taken before the old ones are released, so initialising again with the same
  // objects is harmless. The data is copied, which for mutable data gives an immutable snapshot.
  NsCachedUrlResponseState st{objc_retain(env, response), send(env, data, "copy").first, objc_retain(env, user_info),
                              policy};
  std::optional<NsCachedUrlResponseState> old;
  if (NsCachedUrlResponseState* s = cached_state(env, self)) old = *s;
  objc_host_object_insert_nscachedurlresponse(objc_runtime(env), self, st);
  UrlLoadingState& loading = url_loading_state(env);
  // A response sitting in a cache has just changed its data, so the lengths noted in entries may
  // be wrong. The counter is raised after the new state is in place. Initialising a response that
  // is in no cache leaves it alone and causes no new measuring.
  if (loading.cached_responses_stored.contains(self)) ++loading.stored_response_reinits;
  if (old)
    for (GuestAddr obj : {old->response, old->data, old->user_info}) objc_release(env, obj);
  return self;
}
GuestAddr NSCachedURLResponse_initWithResponse_data(Environment& env, GuestAddr self, GuestAddr, GuestAddr response,
                                                    GuestAddr data) {
  return cached_init(env, self, response, data, 0, 0);
}
GuestAddr NSCachedURLResponse_initWithResponse_all(Environment& env, GuestAddr self, GuestAddr, GuestAddr response,
                                                   GuestAddr data, GuestAddr user_info, uint32_t policy) {
  return cached_init(env, self, response, data, user_info, policy);
}
// One getter serves the three object fields and the storage policy; without state it gives 0,
// which reads as nil or as policy 0. Objects are returned without a retain.
template <auto Field>
auto cached_field(Environment& env, GuestAddr self, GuestAddr) {
  NsCachedUrlResponseState* s = cached_state(env, self);
  return s ? s->*Field : uint32_t(0);
}
// Keyed coding of the four fields.
void NSCachedURLResponse_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  NsCachedUrlResponseState st;
  if (NsCachedUrlResponseState* s = cached_state(env, self)) st = *s;
  ns_coder_put_object(env, coder, "NSResponse", st.response);
  ns_coder_put_object(env, coder, "NSData", st.data);
  ns_coder_put_object(env, coder, "NSUserInfo", st.user_info);
  ns_coder_put_integer(env, coder, "NSStoragePolicy", st.storage_policy);
}
GuestAddr NSCachedURLResponse_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  // The decoded values go through cached_init, which takes its own references and copies the data,
  // so nothing needs releasing here.
  GuestAddr response = ns_coder_get_object(env, coder, "NSResponse"), data = ns_coder_get_object(env, coder, "NSData");
  GuestAddr info = ns_coder_get_object(env, coder, "NSUserInfo");
  uint32_t policy = uint32_t(ns_coder_get_integer(env, coder, "NSStoragePolicy"));
  return cached_init(env, self, response, data, info, policy);
}
// The loading state's counts need no change here: each entry holds a reference, so a response
// being freed is in no cache. The fields are copied out first because the releases can run other
// dealloc methods.
void NSCachedURLResponse_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (NsCachedUrlResponseState* s = cached_state(env, self)) {
    const NsCachedUrlResponseState st = *s;
    for (GuestAddr obj : {st.response, st.data, st.user_info}) objc_release(env, obj);
  }
  objc_free_object(env, self);
}

constexpr HostMethod kCacheClassMethods[] = {
    {"sharedURLCache", host_fn<&NSURLCache_sharedURLCache>},
    {"setSharedURLCache:", host_fn<&NSURLCache_setSharedURLCache>},
};
constexpr HostMethod kCacheInstanceMethods[] = {
    {"initWithMemoryCapacity:diskCapacity:diskPath:", host_fn<&NSURLCache_init>},
    {"cachedResponseForRequest:", host_fn<&NSURLCache_cachedResponseForRequest>},
    {"storeCachedResponse:forRequest:", host_fn<&NSURLCache_storeCachedResponse>},
    {"removeCachedResponseForRequest:", host_fn<&NSURLCache_removeCachedResponseForRequest>},
    {"removeAllCachedResponses", host_fn<&NSURLCache_removeAllCachedResponses>},
    {"memoryCapacity", host_fn<&capacity<&NsUrlCacheState::memory_capacity>>},
    {"diskCapacity", host_fn<&capacity<&NsUrlCacheState::disk_capacity>>},
    {"setMemoryCapacity:", host_fn<&set_capacity<&NsUrlCacheState::memory_capacity>>},
    {"setDiskCapacity:", host_fn<&set_capacity<&NsUrlCacheState::disk_capacity>>},
    {"currentMemoryUsage", host_fn<&NSURLCache_usage>},
    {"currentDiskUsage", host_fn<&NSURLCache_usage>},
    {"dealloc", host_fn<&NSURLCache_dealloc>},
};
constexpr HostMethod kCachedInstanceMethods[] = {
    {"initWithResponse:data:", host_fn<&NSCachedURLResponse_initWithResponse_data>},
    {"initWithResponse:data:userInfo:storagePolicy:", host_fn<&NSCachedURLResponse_initWithResponse_all>},
    {"response", host_fn<&cached_field<&NsCachedUrlResponseState::response>>, HostCallKind::leaf},
    {"data", host_fn<&cached_field<&NsCachedUrlResponseState::data>>, HostCallKind::leaf},
    {"userInfo", host_fn<&cached_field<&NsCachedUrlResponseState::user_info>>, HostCallKind::leaf},
    {"storagePolicy", host_fn<&cached_field<&NsCachedUrlResponseState::storage_policy>>, HostCallKind::leaf},
    // Immutable: its copy is itself, retained.
    {"copyWithZone:", &host_stub_retain_self},
    {"encodeWithCoder:", host_fn<&NSCachedURLResponse_encodeWithCoder>},
    {"initWithCoder:", host_fn<&NSCachedURLResponse_initWithCoder>},
    {"dealloc", host_fn<&NSCachedURLResponse_dealloc>},
};
constexpr HostClassDescriptor kUrlcacheClasses[] = {
    {"NSURLCache", kCacheClassMethods, kCacheInstanceMethods, "NSObject"},
    {"NSCachedURLResponse", {}, kCachedInstanceMethods, "NSObject"},
};

}  // namespace

uint32_t ns_url_cache_usage(Environment& env, GuestAddr cache) {
  NsUrlCacheState& s = cache_state(env, cache);
  // The counter is shared by all caches, so a response initialised again in one cache makes the
  // others measure once more too. That costs time but gives the same totals.
  const uint64_t reinits = url_loading_state(env).stored_response_reinits;
  if (s.measured_at_init != reinits) {
    // A stored response was initialised again: its data may be another object now.
    s.fixed_usage = 0;
    s.variable_entries = 0;
    for (auto& [order, e] : s.entries) {
      // Rebuilds both totals from zero instead of adjusting them, since the old length may no
      // longer fit the data the response now holds.
      e.fixed_length = fixed_length(env, e.response);
      count_in(s, e);
    }
    s.measured_at_init = reinits;
  }
  uint32_t total = s.fixed_usage;
  // When all lengths are fixed the running total is the answer, and no message is sent.
  if (s.variable_entries == 0) return total;
  // The data objects are collected before the first message, because a length method can be app
  // code that changes the entries during the loop. An entry has no fixed length only if its
  // response has state and data, so the pointer is not tested. With fixed lengths 100 and 50 and
  // one mutable data of 30, the total goes from 150 to 180.
  std::vector<GuestAddr> variable;
  for (const auto& [order, e] : s.entries)
    if (!e.fixed_length) variable.push_back(cached_state(env, e.response)->data);
  for (GuestAddr data : variable) total += send(env, data, "length").first;
  return total;
}

std::span<const HostClassDescriptor> foundation_urlcache_classes() { return kUrlcacheClasses; }

}  // namespace vh
