// CFHTTPAuthentication: the scheme and realm of a response's challenge, and the two functions
// that write Basic credentials into a request. Only Basic can be applied; the credentials go
// into the header list only (never into a trace or log line).
#include "runtime/abi/adapter.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/string.h"
#include "runtime/cf/internal.h"
#include "runtime/cf/cfnetwork/cfnetwork.h"
#include "runtime/cf/cfnetwork/http_state.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/runtime.h"

namespace vh {

// The state holds copies of text taken from the response, so the object neither keeps that
// response alive nor follows later changes to it. An empty scheme is the one mark of an invalid
// object: CFHTTPAuthenticationIsValid and CFHTTPAuthenticationAppliesToRequest test nothing else
// in it.
struct CfHttpAuthenticationState {
  std::string scheme;  // as received; empty when the challenge had none
  // Optional, because a missing realm makes CFHTTPAuthenticationCopyRealm answer NULL while an
  // empty one still gives a string.
  std::optional<std::string> realm;
  std::vector<std::string> domains;  // the URIs of the challenge's domain parameter
  bool for_proxy = false;            // the challenge came in Proxy-Authenticate
};
// Supplies the objc_host_object_get and objc_host_object_insert functions for this state that the
// code below calls.
VH_HOST_STATE_ACCESSORS(CfHttpAuthenticationState, cfhttpauthentication)

using namespace cf_detail;

namespace {

// Null for a NULL object as well as for one without this state; callers treat both like a
// challenge without a scheme, and nothing here is fatal.
CfHttpAuthenticationState* auth_state(Environment& env, GuestAddr auth) {
  return auth ? objc_host_object_get_cfhttpauthentication(objc_runtime(env), auth) : nullptr;
}

// The state keeps the scheme as the server wrote it, so it is compared by the same rule as header
// names rather than byte for byte.
bool is_scheme(std::string_view scheme, std::string_view lower) { return http_name_equal(scheme, lower); }

// An object is made even when the response has no challenge or is not a message at all; its scheme
// is then empty and CFHTTPAuthenticationIsValid reports it. The status code is not looked at.
GuestAddr CFHTTPAuthenticationCreateFromResponse(Environment& env, GuestAddr, GuestAddr response) {
  std::string challenge;
  bool for_proxy = false;
  if (CfHttpMessageState* s = cf_http_message_state_or_null(env, response))
    for (const auto& [name, value] : s->header_fields) {
      // Set again for every field, so it is true after the loop only if the field that ended the
      // search was Proxy-Authenticate. The first challenge in field order wins: with
      // WWW-Authenticate ahead of Proxy-Authenticate, the server's is taken and the proxy's is
      // ignored.
      for_proxy = http_name_equal(name, "Proxy-Authenticate");
      if (for_proxy || http_name_equal(name, "WWW-Authenticate")) {
        challenge = value;
        break;
      }
    }
  GuestAddr auth = objc_alloc_instance(env, objc_class_by_name(env, "__CFHTTPAuthentication"));
  objc_host_object_insert_cfhttpauthentication(
      objc_runtime(env), auth,
      CfHttpAuthenticationState{http_challenge_scheme(challenge), http_challenge_realm(challenge),
                                http_challenge_domains(challenge), for_proxy});
  return auth;
}

bool CFHTTPAuthenticationIsValid(Environment& env, GuestAddr auth, GuestAddr error) {
  CfHttpAuthenticationState* s = auth_state(env, auth);
  bool valid = s && !s->scheme.empty();
  // The error is two 32-bit words, domain at offset 0 and code at offset 4. It is written only on
  // failure, so after a true answer the app's memory is as it was.
  if (!valid && error) {
    mem(env).write_u32(error, 4);  // kCFStreamErrorDomainHTTP
    // The negative code is stored as its two's complement word, 0xFFFFFC18.
    mem(env).write_u32(error + 4, uint32_t(-1000));
  }
  return valid;
}

GuestAddr CFHTTPAuthenticationCopyRealm(Environment& env, GuestAddr auth) {
  CfHttpAuthenticationState* s = auth_state(env, auth);
  return s && s->realm ? ns_string_from_utf8(env, *s->realm) : 0;
}
GuestAddr CFHTTPAuthenticationCopyMethod(Environment& env, GuestAddr auth) {
  CfHttpAuthenticationState* s = auth_state(env, auth);
  // Unlike the realm, the method is a string in every case: empty when there is no state or no
  // scheme, otherwise spelled as received.
  return ns_string_from_utf8(env, s ? s->scheme : std::string());
}
bool CFHTTPAuthenticationRequiresUserNameAndPassword(Environment& env, GuestAddr auth) {
  CfHttpAuthenticationState* s = auth_state(env, auth);
  // Negotiate is not in this list, so it answers false here although
  // CFHTTPAuthenticationRequiresOrderedRequests answers true for it.
  return s && (is_scheme(s->scheme, "basic") || is_scheme(s->scheme, "digest") || is_scheme(s->scheme, "ntlm"));
}
bool CFHTTPAuthenticationRequiresAccountDomain(Environment& env, GuestAddr auth) {
  CfHttpAuthenticationState* s = auth_state(env, auth);
  return s && is_scheme(s->scheme, "ntlm");
}

// Connection-based schemes answer each challenge on the connection that received it.
bool CFHTTPAuthenticationRequiresOrderedRequests(Environment& env, GuestAddr auth) {
  CfHttpAuthenticationState* s = auth_state(env, auth);
  return s && (is_scheme(s->scheme, "ntlm") || is_scheme(s->scheme, "negotiate"));
}

// A valid authentication object answers for every request message.
bool CFHTTPAuthenticationAppliesToRequest(Environment& env, GuestAddr auth, GuestAddr request) {
  CfHttpAuthenticationState* s = auth_state(env, auth);
  bool valid = s && !s->scheme.empty();
  // The request is looked up before valid is tested, so a request argument that is not a message
  // is fatal even when the authentication object is invalid. A response message answers false.
  return cf_http_message_state(env, request).is_request && valid;
}

// The URLs of the challenge's domain parameter, each made against nothing (an absolute URI) as it
// came; an empty array when the challenge names none.
GuestAddr CFHTTPAuthenticationCopyDomains(Environment& env, GuestAddr auth) {
  CfHttpAuthenticationState* s = auth_state(env, auth);
  std::vector<std::string> domains = s ? s->domains : std::vector<std::string>();
  // A domain for which NSURL answers nil is left out, so the array can be shorter than the
  // challenge's list: three domains with one unusable give two URLs.
  std::vector<GuestAddr> urls;
  for (const std::string& d : domains)
    if (GuestAddr url = send(env, objc_class_by_name(env, "NSURL"), "URLWithString:", {ns_string_new_autoreleased(env, d)}))
      urls.push_back(url);
  return ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), urls);
}

// The dictionary's value for the key text as text; empty when missing.
std::string credential(Environment& env, GuestAddr dictionary, std::string_view key) {
  GuestAddr k = ns_string_from_utf8(env, key);
  GuestAddr value = dictionary ? ns_dictionary_get(env, dictionary, k) : 0;
  // The key string was created here and is owned here, so it is released once the lookup is done.
  objc_release(env, k);
  return value ? ns_string_to_utf8(env, value) : std::string();
}

// The one place where credentials enter a message. The value follows HTTP's Basic scheme, the
// base64 of user, colon and password: user "a" with password "b" gives "Basic YTpi". A request
// that is not a message is fatal here.
void write_authorization(Environment& env, GuestAddr request, std::string_view header, std::string_view user,
                         std::string_view password) {
  std::string value = http_basic_authorization(user, password);
  http_header_set(cf_http_message_state(env, request).header_fields, header, &value);
}

bool CFHTTPMessageApplyCredentialDictionary(Environment& env, GuestAddr request, GuestAddr auth, GuestAddr dictionary,
                                            GuestAddr) {
  CfHttpAuthenticationState* s = auth_state(env, auth);
  // A missing object counts as an empty scheme and so ends in the same crash as an unsupported
  // one. The scheme is tested before the credentials are read from the dictionary.
  std::string scheme = s ? s->scheme : std::string();
  if (!is_scheme(scheme, "basic"))
    env_guest_crash(env, "CFHTTPMessageApplyCredentialDictionary: the " + scheme + " scheme is not implemented yet");
  std::string user = credential(env, dictionary, "kCFHTTPAuthenticationUsername");
  std::string password = credential(env, dictionary, "kCFHTTPAuthenticationPassword");
  write_authorization(env, request, "Authorization", user, password);
  return true;
}

// The scheme comes from the argument if given, otherwise from the failed response's challenge.
// for_proxy_word decides both which challenge is read and which header is written.
bool CFHTTPMessageAddAuthentication(Environment& env, GuestAddr request, GuestAddr failure, GuestAddr user,
                                    GuestAddr password, GuestAddr scheme_arg, uint32_t for_proxy_word) {
  bool for_proxy = for_proxy_word != 0;
  std::string scheme;
  if (scheme_arg) {
    scheme = ns_string_to_utf8(env, scheme_arg);
  } else if (failure) {
    // A failure argument that is not a message is fatal, but it is only examined when no scheme
    // argument was passed.
    const HttpHeaderFields& fields = cf_http_message_state(env, failure).header_fields;
    if (const std::string* challenge = http_header_find(fields, for_proxy ? "Proxy-Authenticate" : "WWW-Authenticate"))
      scheme = http_challenge_scheme(*challenge);
  }
  // A scheme passed as one of the constants can carry the constant's prefix in its text; it has to
  // go before the comparison with "basic".
  scheme = http_scheme_without_constant_prefix(std::move(scheme));
  // An empty scheme also lands here: neither argument given, or a response without the wanted
  // challenge.
  if (!is_scheme(scheme, "basic"))
    env_guest_crash(env, "CFHTTPMessageAddAuthentication with the \"" + scheme +
                             "\" scheme is not implemented (only Basic)");
  std::string u = ns_string_to_utf8(env, user), p = ns_string_to_utf8(env, password);
  write_authorization(env, request, for_proxy ? "Proxy-Authorization" : "Authorization", u, p);
  return true;
}

// Basic credentials for the challenge the object was made from: Proxy-Authorization for a
// proxy's challenge, Authorization for the server's.
bool CFHTTPMessageApplyCredentials(Environment& env, GuestAddr request, GuestAddr auth, GuestAddr user,
                                   GuestAddr password, GuestAddr) {
  CfHttpAuthenticationState* s = auth_state(env, auth);
  std::string scheme = s ? s->scheme : std::string();
  // Whether the proxy header is meant was settled when the object was created, so unlike
  // CFHTTPMessageAddAuthentication this function takes no flag for it.
  bool for_proxy = s && s->for_proxy;
  if (!is_scheme(scheme, "basic"))
    env_guest_crash(env, "CFHTTPMessageApplyCredentials with the \"" + scheme +
                             "\" scheme is not implemented (only Basic)");
  std::string u = ns_string_to_utf8(env, user), p = ns_string_to_utf8(env, password);
  write_authorization(env, request, for_proxy ? "Proxy-Authorization" : "Authorization", u, p);
  return true;
}

// The entries marked leaf only read host state or answer a constant. The others allocate objects,
// write the app's memory or can end in env_guest_crash.
constexpr HostFunctionEntry kHttpAuthFunctions[] = {
    {"_CFHTTPAuthenticationCreateFromResponse", host_fn<&CFHTTPAuthenticationCreateFromResponse>},
    {"_CFHTTPAuthenticationIsValid", host_fn<&CFHTTPAuthenticationIsValid>},
    {"_CFHTTPAuthenticationCopyRealm", host_fn<&CFHTTPAuthenticationCopyRealm>},
    {"_CFHTTPAuthenticationCopyMethod", host_fn<&CFHTTPAuthenticationCopyMethod>},
    {"_CFHTTPAuthenticationRequiresUserNameAndPassword", host_fn<&CFHTTPAuthenticationRequiresUserNameAndPassword>,
     HostCallKind::leaf},
    {"_CFHTTPAuthenticationRequiresAccountDomain", host_fn<&CFHTTPAuthenticationRequiresAccountDomain>,
     HostCallKind::leaf},
    {"_CFHTTPMessageApplyCredentialDictionary", host_fn<&CFHTTPMessageApplyCredentialDictionary>},
    {"_CFHTTPMessageAddAuthentication", host_fn<&CFHTTPMessageAddAuthentication>},
    {"_CFHTTPMessageApplyCredentials", host_fn<&CFHTTPMessageApplyCredentials>},
    {"_CFHTTPAuthenticationRequiresOrderedRequests", host_fn<&CFHTTPAuthenticationRequiresOrderedRequests>,
     HostCallKind::leaf},
    {"_CFHTTPAuthenticationAppliesToRequest", host_fn<&CFHTTPAuthenticationAppliesToRequest>},
    {"_CFHTTPAuthenticationCopyDomains", host_fn<&CFHTTPAuthenticationCopyDomains>},
    {"_CFHTTPAuthenticationGetTypeID", host_fn<&cf_type_id<kCfHttpAuthenticationTypeId>>, HostCallKind::leaf},
};
// No dealloc method is needed, as the state owns host strings only and no references to other
// objects. The name must match the one CFHTTPAuthenticationCreateFromResponse looks up.
constexpr HostClassDescriptor kHttpAuthClasses[] = {
    {"__CFHTTPAuthentication", {}, {}, "NSObject"},
};

}  // namespace

std::span<const HostFunctionEntry> cfnetwork_http_auth_functions() { return kHttpAuthFunctions; }
std::span<const HostClassDescriptor> cfnetwork_http_auth_classes() { return kHttpAuthClasses; }

}  // namespace vh
