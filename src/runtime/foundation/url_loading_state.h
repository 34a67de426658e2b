// The process-wide state of URL loading without a network: the shared URL cache, the cookie
// storage, the credential storage, the registered URL protocol classes, the protocol
// properties of requests and the protocol instance loading for each connection. Every guest id
// listed here holds one reference unless its comment says otherwise.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

struct UrlRequestProperty {
  std::string key;      // compared as exact bytes
  GuestAddr value = 0;  // 0 when nil was stored
};

struct CredentialSpaceEntry {
  std::vector<GuestAddr> credentials;  // oldest first; no two with the same user
  GuestAddr space = 0;                 // the space object that made the entry
  GuestAddr default_credential = 0;    // no reference of its own; always in `credentials` when set
};

struct UrlLoadingState {
  GuestAddr shared_url_cache = 0;
  // Cached responses held by some cache (id -> number of entries holding it), and how often one
  // of them was initialised again, which makes the caches measure their data anew.
  std::unordered_map<GuestAddr, uint32_t> cached_responses_stored;
  uint64_t stored_response_reinits = 0;

  std::vector<GuestAddr> cookie_storage_cookies;  // in the order of storing
  GuestAddr shared_cookie_storage = 0;            // permanent, no reference
  uint32_t cookie_accept_policy = 0;

  GuestAddr shared_credential_storage = 0;  // permanent, no reference
  std::vector<CredentialSpaceEntry> credential_spaces;

  std::vector<GuestAddr> url_protocol_classes;  // oldest registration first; classes hold no reference
  std::unordered_map<GuestAddr, std::vector<UrlRequestProperty>> url_request_properties;
  std::unordered_map<GuestAddr, GuestAddr> url_protocol_by_connection;
};

UrlLoadingState& url_loading_state(Environment& env);
// The storage singleton in the slot: on first use a new instance of cls, made permanent (retain
// and release never free it); later the same object. Not retained or autoreleased.
GuestAddr url_loading_singleton(Environment& env, GuestAddr cls, GuestAddr UrlLoadingState::*slot);

}  // namespace vh
