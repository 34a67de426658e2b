// NSURLCache and NSCachedURLResponse: an in-memory list of cached responses per cache object,
// keyed by the exact absolute text of the request's URL. Nothing is read from or written to
// disk; the disk capacity is only a number that takes part in the size limit. URL loading
// itself never stores into or reads from a cache: a cache holds what the app puts there.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <map>
#include <string>
#include <unordered_map>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

struct UrlCacheEntry {
  std::string key;         // the request URL's absolute string
  GuestAddr response = 0;  // the cached response, one reference (0 when nil was stored)
  // The data length when it cannot change (an immutable NSData copy), counted in fixed_usage.
  std::optional<uint32_t> fixed_length;
};

struct NsUrlCacheState {
  std::map<uint64_t, UrlCacheEntry> entries;  // by store number: the oldest first
  std::unordered_map<std::string, uint64_t> by_key;  // at most one entry per key
  uint64_t stores = 0;  // the store number of the next entry
  uint32_t memory_capacity = 524288;
  uint32_t disk_capacity = 10485760;
  uint32_t fixed_usage = 0;        // the sum of the entries' fixed lengths
  uint32_t variable_entries = 0;   // entries whose data must be sent length
  uint64_t measured_at_init = 0;   // the cached-response initialisation count the lengths belong to
};
VH_HOST_STATE_ACCESSORS(NsUrlCacheState, nsurlcache)

// The host state of an NSCachedURLResponse: response and userInfo retained, data the copy made
// by the initialiser (owned); the storage policy as given (0 allowed, 1 memory only, 2 not allowed).
struct NsCachedUrlResponseState {
  GuestAddr response = 0;
  GuestAddr data = 0;
  GuestAddr user_info = 0;
  uint32_t storage_policy = 0;
};
VH_HOST_STATE_ACCESSORS(NsCachedUrlResponseState, nscachedurlresponse)

// The total data length of the cache's responses (currentMemoryUsage and currentDiskUsage).
uint32_t ns_url_cache_usage(Environment& env, GuestAddr cache);

std::span<const HostClassDescriptor> foundation_urlcache_classes();

}  // namespace vh
