// Cookies and credentials in memory: NSHTTPCookie and the one process-wide cookie storage,
// NSURLCredential, NSURLProtectionSpace, NSURLAuthenticationChallenge and the credential storage,
// and the exported constants naming cookie properties, authentication methods, proxy types and
// the storages' notifications. Nothing is read from or written to disk or a keychain, and no
// notification is posted. A password or cookie value lives only in its object's host state: no
// trace line or fatal message shows one.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/foundation/cookie_rules.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

// The host state of an NSHTTPCookie: its fields and its properties dictionary (one reference).
struct NsHttpCookieState {
  CookieRecord record;
  GuestAddr properties = 0;
};
VH_HOST_STATE_ACCESSORS(NsHttpCookieState, nshttpcookie)

struct NsUrlCredentialState {
  std::string user;
  std::optional<std::string> password;  // absent (not empty) when nil was given
  uint32_t persistence = 0;             // 0 keeps the credential out of the storage
};
VH_HOST_STATE_ACCESSORS(NsUrlCredentialState, nsurlcredential)

struct NsUrlProtectionSpaceState {
  std::string host;
  std::string protocol;  // empty for proxy spaces
  std::string authentication_method;
  std::optional<std::string> realm;
  std::optional<std::string> proxy_type;  // present exactly for proxy spaces
  int32_t port = 0;
};
VH_HOST_STATE_ACCESSORS(NsUrlProtectionSpaceState, nsurlprotectionspace)

// Each object field holds one reference.
struct NsUrlAuthenticationChallengeState {
  GuestAddr protection_space = 0;
  GuestAddr proposed_credential = 0;
  int32_t previous_failure_count = 0;
  GuestAddr failure_response = 0;
  GuestAddr error = 0;
  GuestAddr sender = 0;
};
VH_HOST_STATE_ACCESSORS(NsUrlAuthenticationChallengeState, nsurlauthenticationchallenge)

std::span<const HostClassDescriptor> foundation_netobj_classes();
std::span<const DataSymbolEntry> foundation_netobj_data_symbols();

// The credential half of the module (netobj_credentials.cpp).
std::span<const HostClassDescriptor> foundation_credential_classes();

}  // namespace vh
