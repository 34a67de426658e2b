// Credentials, protection spaces, authentication challenges and the credential storage (see netobj.h).
#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/foundation/coder.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/netobj.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_text.h"
#include "runtime/foundation/url_loading_state.h"
#include "runtime/foundation/http_rules.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// Keeps a null string apart from an empty one: 0 gives nullopt, while a real string of length zero
// gives a present, empty value. So a credential made with an empty password answers true to
// hasPassword, and one made with nil answers false.
std::optional<std::string> optional_text(Environment& env, GuestAddr str) {
  return str ? std::optional<std::string>(ns_string_to_utf8(env, str)) : std::nullopt;
}

// Copies of the states (empty ones for objects without).
NsUrlCredentialState credential_of(Environment& env, GuestAddr obj) {
  // The result is a copy, so a caller can go on to create strings or release objects without
  // depending on the host state staying where it was. For null or an object without this state the
  // caller sees an empty user, no password and persistence 0, which storage_set_credential treats
  // as not to be stored.
  const NsUrlCredentialState* s = obj ? objc_host_object_get_nsurlcredential(objc_runtime(env), obj) : nullptr;
  return s ? *s : NsUrlCredentialState{};
}
NsUrlProtectionSpaceState space_of(Environment& env, GuestAddr obj) {
  // The fallback state has an empty host, port 0 and no proxy type, so it reads as a server space.
  // Code that must tell it from a real one has to look up the state itself, as
  // NSURLProtectionSpace_isEqual does for its argument.
  const NsUrlProtectionSpaceState* s = obj ? objc_host_object_get_nsurlprotectionspace(objc_runtime(env), obj) : nullptr;
  return s ? *s : NsUrlProtectionSpaceState{};
}

// ---- NSURLCredential -----------------------------------------------------------------------

NsUrlCredentialState make_credential(Environment& env, GuestAddr user, GuestAddr password, uint32_t persistence) {
  // Only the password goes through optional_text. The user has no absent form in the state, so its
  // conversion is unconditional.
  return {ns_string_to_utf8(env, user), optional_text(env, password), persistence};
}
GuestAddr NSURLCredential_init(Environment& env, GuestAddr self, GuestAddr, GuestAddr user, GuestAddr password,
                               uint32_t persistence) {
  // Attaches the state to the already allocated self and returns it with its reference count
  // untouched, so the caller keeps the reference it had from allocation.
  objc_host_object_insert_nsurlcredential(objc_runtime(env), self, make_credential(env, user, password, persistence));
  return self;
}
GuestAddr NSURLCredential_credentialWithUser(Environment& env, GuestAddr cls, GuestAddr, GuestAddr user,
                                             GuestAddr password, uint32_t persistence) {
  // The arguments are turned into host strings before the instance exists. The instance is made
  // from cls, so a subclass receiving the message gets an object of its own class, and autorelease
  // hands over the allocation's reference: the caller does not own the result.
  NsUrlCredentialState st = make_credential(env, user, password, persistence);
  const GuestAddr obj = objc_alloc_instance(env, cls);
  objc_host_object_insert_nsurlcredential(objc_runtime(env), obj, std::move(st));
  return objc_autorelease(env, obj);
}
GuestAddr NSURLCredential_credentialForTrust(Environment& env, GuestAddr, GuestAddr, GuestAddr) {
  // No return statement follows, so the function relies on env_guest_crash not coming back.
  env_guest_crash(env, "+[NSURLCredential credentialForTrust:] is not implemented yet (server trust evaluation)");
}
GuestAddr NSURLCredential_user(Environment& env, GuestAddr self, GuestAddr) {
  return ns_string_new_autoreleased(env, credential_of(env, self).user);
}
GuestAddr NSURLCredential_password(Environment& env, GuestAddr self, GuestAddr) {
  // An absent password comes back as null, an empty one as an empty string object. The optional is
  // a local copy, so it outlives the state copy it was taken from.
  const std::optional<std::string> password = credential_of(env, self).password;
  return password ? ns_string_new_autoreleased(env, *password) : 0;
}
bool NSURLCredential_hasPassword(Environment& env, GuestAddr self, GuestAddr) {
  return credential_of(env, self).password.has_value();
}
uint32_t NSURLCredential_persistence(Environment& env, GuestAddr self, GuestAddr) {
  return credential_of(env, self).persistence;
}

// Keyed coding: the user, the password when there is one, the persistence.
void NSURLCredential_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  const NsUrlCredentialState c = credential_of(env, self);
  ns_coder_put_object(env, coder, "NSUser", ns_string_new_autoreleased(env, c.user));
  // The key is left out when there is no password, so that absence is not archived as an empty
  // string. On decoding, a null for this key passes through optional_text and becomes "no
  // password" again.
  if (c.password) ns_coder_put_object(env, coder, "NSPassword", ns_string_new_autoreleased(env, *c.password));
  ns_coder_put_integer(env, coder, "NSPersistence", c.persistence);
}
GuestAddr NSURLCredential_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  // The key names must stay the same as in NSURLCredential_encodeWithCoder. Decoding builds the
  // state through make_credential, so a decoded credential follows the same null rules as one
  // built by init.
  GuestAddr user = ns_coder_get_object(env, coder, "NSUser"), password = ns_coder_get_object(env, coder, "NSPassword");
  uint32_t persistence = uint32_t(ns_coder_get_integer(env, coder, "NSPersistence"));
  objc_host_object_insert_nsurlcredential(objc_runtime(env), self, make_credential(env, user, password, persistence));
  return self;
}

// ---- NSURLProtectionSpace ------------------------------------------------------------------

GuestAddr space_init(Environment& env, GuestAddr self, GuestAddr host, int32_t port, std::string protocol,
                     std::optional<std::string> proxy_type, GuestAddr realm, GuestAddr method) {
  // Shared end of the server, proxy and decoding initializers. Whether proxy_type is present, not
  // what it contains, decides later whether the space counts as a proxy, so callers must pass
  // nullopt for a server space.
  NsUrlProtectionSpaceState st;
  st.host = ns_string_to_utf8(env, host);
  st.protocol = std::move(protocol);
  // A null method is stored as this name instead of as an absence. A space created with nil
  // therefore compares equal to one created with this same text, and the authenticationMethod
  // getter has a name to return.
  st.authentication_method = method ? ns_string_to_utf8(env, method) : "NSURLAuthenticationMethodDefault";
  st.realm = optional_text(env, realm);
  st.proxy_type = std::move(proxy_type);
  st.port = port;
  objc_host_object_insert_nsurlprotectionspace(objc_runtime(env), self, std::move(st));
  return self;
}
GuestAddr NSURLProtectionSpace_init(Environment& env, GuestAddr self, GuestAddr, GuestAddr host, int32_t port,
                                    GuestAddr protocol, GuestAddr realm, GuestAddr method) {
  // The nullopt marks a server space; isProxy will be false and proxyType null.
  return space_init(env, self, host, port, ns_string_to_utf8(env, protocol), std::nullopt, realm, method);
}
GuestAddr NSURLProtectionSpace_initProxy(Environment& env, GuestAddr self, GuestAddr, GuestAddr host, int32_t port,
                                         GuestAddr type, GuestAddr realm, GuestAddr method) {
  // A proxy space has no protocol, so the field is left empty and the type goes into proxy_type,
  // which makes isProxy true.
  return space_init(env, self, host, port, "", ns_string_to_utf8(env, type), realm, method);
}
GuestAddr NSURLProtectionSpace_host(Environment& env, GuestAddr self, GuestAddr) {
  return ns_string_new_autoreleased(env, space_of(env, self).host);
}
int32_t NSURLProtectionSpace_port(Environment& env, GuestAddr self, GuestAddr) { return space_of(env, self).port; }
GuestAddr NSURLProtectionSpace_protocol(Environment& env, GuestAddr self, GuestAddr) {
  const NsUrlProtectionSpaceState s = space_of(env, self);
  // The state holds an empty string as a proxy space's protocol; the getter turns that into null,
  // so the guest does not see it as a real protocol name.
  return s.proxy_type ? 0 : ns_string_new_autoreleased(env, s.protocol);
}
GuestAddr NSURLProtectionSpace_realm(Environment& env, GuestAddr self, GuestAddr) {
  const std::optional<std::string> realm = space_of(env, self).realm;
  return realm ? ns_string_new_autoreleased(env, *realm) : 0;
}
GuestAddr NSURLProtectionSpace_authenticationMethod(Environment& env, GuestAddr self, GuestAddr) {
  // Returns the interned string for the name, unlike the other text getters, which make a new
  // object on every call. Repeated calls for the same name thus give one object.
  return ns_string_intern(env, space_of(env, self).authentication_method);
}
bool NSURLProtectionSpace_isProxy(Environment& env, GuestAddr self, GuestAddr) {
  return space_of(env, self).proxy_type.has_value();
}
GuestAddr NSURLProtectionSpace_proxyType(Environment& env, GuestAddr self, GuestAddr) {
  const std::optional<std::string> type = space_of(env, self).proxy_type;
  return type ? ns_string_new_autoreleased(env, *type) : 0;
}
bool NSURLProtectionSpace_receivesCredentialSecurely(Environment& env, GuestAddr self, GuestAddr) {
  const NsUrlProtectionSpaceState s = space_of(env, self);
  // For a proxy space the protocol is empty, so only the second test can succeed; for a server
  // space proxy_type is absent and only the first can. The proxy_type check also guards the
  // dereference after it.
  return http_name_equal(s.protocol, "https") || (s.proxy_type && http_name_equal(*s.proxy_type, "https"));
}

bool spaces_equal(const NsUrlProtectionSpaceState& a, const NsUrlProtectionSpaceState& b) {
  // Host and protocol are compared as HTTP names, the other fields exactly. Because realm and
  // proxy_type are optionals, an absent realm differs from an empty one, and a proxy space cannot
  // equal a server space even when host and port agree. The credential storage uses this same test
  // to find entries, so a change here also changes which credentials share a space.
  return http_name_equal(a.host, b.host) && a.port == b.port && http_name_equal(a.protocol, b.protocol) &&
         a.realm == b.realm && a.authentication_method == b.authentication_method && a.proxy_type == b.proxy_type;
}
bool NSURLProtectionSpace_isEqual(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  // Without this check an object of another class would be read by space_of as an empty space and
  // could match a space whose fields are empty.
  if (!other || !objc_host_object_get_nsurlprotectionspace(objc_runtime(env), other)) return false;
  return spaces_equal(space_of(env, self), space_of(env, other));
}
uint32_t NSURLProtectionSpace_hash(Environment& env, GuestAddr self, GuestAddr) {
  const NsUrlProtectionSpaceState s = space_of(env, self);
  // Must agree with spaces_equal: host and protocol are lower-cased so that spaces differing just
  // in letter case hash alike. Host "Example.com", port 443, protocol "HTTPS" hashes the text
  // "example.com:443:https". Realm, method and proxy type are left out, which is allowed: such
  // spaces merely collide and isEqual: separates them.
  return ns_string_hash(http_ascii_lower(s.host) + ":" + std::to_string(s.port) + ":" + http_ascii_lower(s.protocol));
}
// Keyed coding of every field; a proxy space keeps its proxy type, a server space its protocol.
void NSURLProtectionSpace_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  const NsUrlProtectionSpaceState p = space_of(env, self);
  ns_coder_put_object(env, coder, "NSHost", ns_string_new_autoreleased(env, p.host));
  ns_coder_put_integer(env, coder, "NSPort", p.port);
  // Written for proxy spaces too, as an empty string. The presence of the proxy type key, not this
  // one, tells the two kinds apart on decoding.
  ns_coder_put_object(env, coder, "NSProtocol", ns_string_new_autoreleased(env, p.protocol));
  ns_coder_put_object(env, coder, "NSAuthenticationMethod", ns_string_new_autoreleased(env, p.authentication_method));
  if (p.realm) ns_coder_put_object(env, coder, "NSRealm", ns_string_new_autoreleased(env, *p.realm));
  if (p.proxy_type) ns_coder_put_object(env, coder, "NSProxyType", ns_string_new_autoreleased(env, *p.proxy_type));
}
GuestAddr NSURLProtectionSpace_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  GuestAddr host = ns_coder_get_object(env, coder, "NSHost");
  int32_t port = int32_t(ns_coder_get_integer(env, coder, "NSPort"));
  GuestAddr protocol = ns_coder_get_object(env, coder, "NSProtocol"), method = ns_coder_get_object(env, coder, "NSAuthenticationMethod");
  GuestAddr realm = ns_coder_get_object(env, coder, "NSRealm"), proxy = ns_coder_get_object(env, coder, "NSProxyType");
  // A null protocol becomes an empty string here, before space_init, which takes the protocol as
  // host text. A null proxy type becomes nullopt and so restores a server space; realm and method
  // go on as guest strings, for space_init to apply its own null handling.
  return space_init(env, self, host, port, protocol ? ns_string_to_utf8(env, protocol) : "", optional_text(env, proxy),
                    realm, method);
}
GuestAddr NSURLProtectionSpace_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  // The instance methods offer no way to change a space after its initializer, so one more
  // reference to the same object serves as a copy. The caller owns that reference.
  return objc_retain(env, self);
}

// ---- NSURLCredentialStorage ----------------------------------------------------------------

std::vector<CredentialSpaceEntry>& entries(Environment& env) { return url_loading_state(env).credential_spaces; }

// Searches by value, so two separate space objects with equal fields lead to the same entry. It
// gives an index and not a reference because a push_back on the vector may move its elements; no
// method here erases an entry, so the index stays right across later calls.
std::optional<size_t> entry_for_space(Environment& env, GuestAddr space) {
  const NsUrlProtectionSpaceState want = space_of(env, space);
  std::vector<CredentialSpaceEntry>& all = entries(env);
  for (size_t i = 0; i < all.size(); ++i)
    if (spaces_equal(space_of(env, all[i].space), want)) return i;
  return std::nullopt;
}

// Takes every credential of the entry whose user is `user` out of its list (clearing the default
// when it is one of them) and releases each once.
void remove_user(Environment& env, size_t index, const std::string& user) {
  // Works in three passes: collect the matches, take them out of the list, then release. With a
  // list of A (user "ann") and B (user "bob") and user "ann", taken becomes {A}, the list becomes
  // {B}, and the default is cleared if it was A. Collecting first also avoids erasing from the
  // list while iterating over it.
  std::vector<GuestAddr> taken;
  CredentialSpaceEntry& e = entries(env)[index];
  for (GuestAddr c : e.credentials)
    if (credential_of(env, c).user == user && std::find(taken.begin(), taken.end(), c) == taken.end())
      taken.push_back(c);
  for (GuestAddr c : taken) {
    std::erase(e.credentials, c);
    // The default is a plain address without a reference of its own; it borrows the one held by
    // the list. It must be cleared before the release below, or it could point to a freed object.
    if (e.default_credential == c) e.default_credential = 0;
  }
  // Comes last because a release may deallocate the object and run further code. By now the entry
  // no longer mentions these credentials, and e is not used again.
  for (GuestAddr c : taken) objc_release(env, c);
}

// Makes sure the space has an entry, drops whatever credential that entry holds for the same user,
// then adds the new one. This keeps at most one credential per user in a list, which
// credentials_by_user relies on for distinct keys. The returned index lets the caller set the
// default without a second search.
size_t storage_set_credential(Environment& env, GuestAddr credential, GuestAddr space) {
  std::optional<size_t> index = entry_for_space(env, space);
  if (!index) {
    // The entry holds its own reference to the space, as later searches read the fields of the
    // stored object. It is kept even when the entry's credentials have all been removed.
    objc_retain(env, space);
    entries(env).push_back({{}, space, 0});
    index = entries(env).size() - 1;
  }
  const NsUrlCredentialState c = credential_of(env, credential);
  remove_user(env, *index, c.user);
  // The removal above has already happened, so setting a credential with persistence 0 for a user
  // who has a stored one leaves that user with none. The entry remains, and its index is still
  // valid for the caller.
  if (c.persistence == 0) return *index;
  objc_retain(env, credential);
  // The vector is looked up again through entries instead of through a reference kept from before
  // remove_user, whose releases may run other code.
  entries(env)[*index].credentials.push_back(credential);
  return *index;
}

GuestAddr credentials_by_user(Environment& env, const std::vector<GuestAddr>& credentials) {
  // Maps user name to credential object. An empty list still yields a dictionary, built from no
  // pairs, not null.
  std::vector<NsPair> pairs;
  for (GuestAddr c : credentials) pairs.emplace_back(ns_string_new_autoreleased(env, credential_of(env, c).user), c);
  return objc_autorelease(env, ns_dictionary_from_pairs(env, pairs));
}

GuestAddr NSURLCredentialStorage_shared(Environment& env, GuestAddr cls, GuestAddr) {
  // The member pointer names the slot of the loading state that holds the single instance. The
  // credentials themselves are not in this object: the instance methods ignore self and use the
  // list in the environment's loading state.
  return url_loading_singleton(env, cls, &UrlLoadingState::shared_credential_storage);
}
GuestAddr NSURLCredentialStorage_credentialsForSpace(Environment& env, GuestAddr, GuestAddr, GuestAddr space) {
  const std::optional<size_t> index = entry_for_space(env, space);
  // Null means that the space has no entry. If it has one whose credentials were all removed, the
  // result is an empty dictionary instead.
  if (!index) return 0;
  // A copy, so that creating the strings and the dictionary does not depend on the shared list
  // staying unchanged.
  const std::vector<GuestAddr> list = entries(env)[*index].credentials;
  return credentials_by_user(env, list);
}
GuestAddr NSURLCredentialStorage_allCredentials(Environment& env, GuestAddr, GuestAddr) {
  // Copied for the same reason as in credentialsForProtectionSpace:, here with every entry. The
  // result is a dictionary of dictionaries: space object to user name to credential.
  const std::vector<CredentialSpaceEntry> all = entries(env);
  std::vector<NsPair> pairs;
  for (const CredentialSpaceEntry& e : all) pairs.emplace_back(e.space, credentials_by_user(env, e.credentials));
  return objc_autorelease(env, ns_dictionary_from_pairs(env, pairs));
}
void NSURLCredentialStorage_setCredential(Environment& env, GuestAddr, GuestAddr, GuestAddr credential,
                                          GuestAddr space) {
  storage_set_credential(env, credential, space);
}
void NSURLCredentialStorage_removeCredential(Environment& env, GuestAddr, GuestAddr, GuestAddr credential,
                                             GuestAddr space) {
  // Matches by user name, not by object: a different credential object with the same user removes
  // the stored one, whatever its password. Unlike setting, removing does not create an entry for
  // an unknown space.
  if (const std::optional<size_t> index = entry_for_space(env, space))
    remove_user(env, *index, credential_of(env, credential).user);
}
GuestAddr NSURLCredentialStorage_defaultCredential(Environment& env, GuestAddr, GuestAddr, GuestAddr space) {
  const std::optional<size_t> index = entry_for_space(env, space);
  // Null both for an unknown space and for an entry without a default. The object is returned with
  // no added reference; the entry's list holds the one that keeps it alive.
  return index ? entries(env)[*index].default_credential : 0;
}
void NSURLCredentialStorage_setDefaultCredential(Environment& env, GuestAddr, GuestAddr, GuestAddr credential,
                                                 GuestAddr space) {
  // Setting a default also stores the credential, replacing the same user's earlier one. The entry
  // reference is taken only after storage_set_credential returns, since that call may add to the
  // vector.
  CredentialSpaceEntry& e = entries(env)[storage_set_credential(env, credential, space)];
  // A credential with persistence 0 was not added to the list, and nothing would hold a reference
  // for it, so it must not become the default. An earlier default of another user then stays; one
  // of the same user has already been cleared by remove_user.
  if (std::find(e.credentials.begin(), e.credentials.end(), credential) != e.credentials.end())
    e.default_credential = credential;
}

// ---- NSURLAuthenticationChallenge ----------------------------------------------------------

NsUrlAuthenticationChallengeState* challenge_state(Environment& env, GuestAddr obj) {
  // Gives a pointer to the live state, not a copy as credential_of and space_of do. Callers copy
  // what they need before they insert a state or release objects.
  return obj ? objc_host_object_get_nsurlauthenticationchallenge(objc_runtime(env), obj) : nullptr;
}
GuestAddr attach_challenge(Environment& env, GuestAddr self, NsUrlAuthenticationChallengeState st) {
  // The new objects are retained before the old ones are released, so an object that appears in
  // both the old and the new state survives when a challenge is initialized twice.
  for (GuestAddr obj : {st.protection_space, st.proposed_credential, st.failure_response, st.error, st.sender})
    objc_retain(env, obj);
  std::optional<NsUrlAuthenticationChallengeState> old;
  // Copied out now because the insert below replaces the state that s points to, and the old
  // addresses are still needed for their releases.
  if (NsUrlAuthenticationChallengeState* s = challenge_state(env, self)) old = *s;
  objc_host_object_insert_nsurlauthenticationchallenge(objc_runtime(env), self, st);
  // Released only after the new state is in place, so code run by a release does not find the old
  // addresses in the challenge.
  if (old)
    for (GuestAddr obj : {old->protection_space, old->proposed_credential, old->failure_response, old->error, old->sender})
      objc_release(env, obj);
  return self;
}
GuestAddr NSURLAuthenticationChallenge_init(Environment& env, GuestAddr self, GuestAddr, GuestAddr space,
                                            GuestAddr credential, int32_t count, GuestAddr response, GuestAddr error,
                                            GuestAddr sender) {
  // The values must follow the declaration order of NsUrlAuthenticationChallengeState. Several of
  // them share the type GuestAddr, so two swapped ones would still compile.
  return attach_challenge(env, self, {space, credential, count, response, error, sender});
}
GuestAddr NSURLAuthenticationChallenge_initWithChallenge(Environment& env, GuestAddr self, GuestAddr,
                                                         GuestAddr challenge, GuestAddr sender) {
  NsUrlAuthenticationChallengeState* other = challenge_state(env, challenge);
  if (!other) {
    // A failed initializer gives up the reference the caller got from allocation, since the caller
    // receives null and has nothing left to release.
    objc_release(env, self);
    return 0;
  }
  NsUrlAuthenticationChallengeState st = *other;
  // Replaced in the copy before attach_challenge runs, so the new sender is the one retained; the
  // source challenge keeps its own sender and references.
  st.sender = sender;
  return attach_challenge(env, self, st);
}
// One getter body for the whole record: the field is a template argument, so each instantiation is
// a separate function whose address can go into the method table. Object fields are returned
// without an added reference.
template <auto Field>
auto challenge_field(Environment& env, GuestAddr self, GuestAddr) {
  using T = std::remove_cvref_t<decltype(std::declval<NsUrlAuthenticationChallengeState&>().*Field)>;
  NsUrlAuthenticationChallengeState* s = challenge_state(env, self);
  // T is the field's plain value type. T(0) gives both branches the same type and makes a
  // challenge without state answer null or a count of 0.
  return s ? s->*Field : T(0);
}
// Keyed coding of the challenge's record; its sender is the loading in progress and is not archived.
void NSURLAuthenticationChallenge_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  // A challenge without state is archived as this default record. Null objects are handed to the
  // coder as well, unlike the optional password and realm, whose keys are skipped.
  NsUrlAuthenticationChallengeState st;
  if (NsUrlAuthenticationChallengeState* s = challenge_state(env, self)) st = *s;
  ns_coder_put_object(env, coder, "NSProtectionSpace", st.protection_space);
  ns_coder_put_object(env, coder, "NSProposedCredential", st.proposed_credential);
  ns_coder_put_integer(env, coder, "NSPreviousFailureCount", st.previous_failure_count);
  ns_coder_put_object(env, coder, "NSFailureResponse", st.failure_response);
  ns_coder_put_object(env, coder, "NSError", st.error);
}
GuestAddr NSURLAuthenticationChallenge_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  NsUrlAuthenticationChallengeState st;
  st.protection_space = ns_coder_get_object(env, coder, "NSProtectionSpace");
  st.proposed_credential = ns_coder_get_object(env, coder, "NSProposedCredential");
  st.previous_failure_count = int32_t(ns_coder_get_integer(env, coder, "NSPreviousFailureCount"));
  st.failure_response = ns_coder_get_object(env, coder, "NSFailureResponse");
  st.error = ns_coder_get_object(env, coder, "NSError");
  // The sender is still 0 here. Going through attach_challenge gives the decoded objects the
  // references that dealloc will later release.
  return attach_challenge(env, self, st);
}
void NSURLAuthenticationChallenge_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (NsUrlAuthenticationChallengeState* s = challenge_state(env, self)) {
    // Copied first because the releases can deallocate other objects and run their code; the loop
    // then does not read the live state. These releases balance the retains in attach_challenge.
    const NsUrlAuthenticationChallengeState st = *s;
    for (GuestAddr obj : {st.protection_space, st.proposed_credential, st.failure_response, st.error, st.sender})
      objc_release(env, obj);
  }
  // Must come after the releases, as the state holding the addresses belongs to this object.
  objc_free_object(env, self);
}

// Each selector's colons must match the guest arguments that follow the receiver and the selector
// in the host function: "credentialWithUser:password:persistence:" has three, for user, password
// and persistence.
constexpr HostMethod kCredentialClassMethods[] = {
    {"credentialWithUser:password:persistence:", host_fn<&NSURLCredential_credentialWithUser>},
    {"credentialForTrust:", host_fn<&NSURLCredential_credentialForTrust>},
};
// There is no dealloc entry because the credential's state holds host strings and a number, no
// references to guest objects. A new field holding an object would need one.
constexpr HostMethod kCredentialInstanceMethods[] = {
    {"initWithUser:password:persistence:", host_fn<&NSURLCredential_init>},
    {"user", host_fn<&NSURLCredential_user>},
    {"password", host_fn<&NSURLCredential_password>},
    {"hasPassword", host_fn<&NSURLCredential_hasPassword>},
    {"persistence", host_fn<&NSURLCredential_persistence>},
    // Immutable: its copy is itself, retained.
    {"copyWithZone:", &host_stub_retain_self},
    {"encodeWithCoder:", host_fn<&NSURLCredential_encodeWithCoder>},
    {"initWithCoder:", host_fn<&NSURLCredential_initWithCoder>},
};
// Both designated forms and the decoder end in space_init. isEqual: and hash are listed together
// and must be changed together, or equal spaces may be missed in hashed collections.
constexpr HostMethod kSpaceInstanceMethods[] = {
    {"initWithHost:port:protocol:realm:authenticationMethod:", host_fn<&NSURLProtectionSpace_init>},
    {"initWithProxyHost:port:type:realm:authenticationMethod:", host_fn<&NSURLProtectionSpace_initProxy>},
    {"host", host_fn<&NSURLProtectionSpace_host>},
    {"port", host_fn<&NSURLProtectionSpace_port>},
    {"protocol", host_fn<&NSURLProtectionSpace_protocol>},
    {"realm", host_fn<&NSURLProtectionSpace_realm>},
    {"authenticationMethod", host_fn<&NSURLProtectionSpace_authenticationMethod>},
    {"isProxy", host_fn<&NSURLProtectionSpace_isProxy>},
    {"proxyType", host_fn<&NSURLProtectionSpace_proxyType>},
    {"receivesCredentialSecurely", host_fn<&NSURLProtectionSpace_receivesCredentialSecurely>},
    {"isEqual:", host_fn<&NSURLProtectionSpace_isEqual>},
    {"hash", host_fn<&NSURLProtectionSpace_hash>},
    {"copyWithZone:", host_fn<&NSURLProtectionSpace_copyWithZone>},
    {"encodeWithCoder:", host_fn<&NSURLProtectionSpace_encodeWithCoder>},
    {"initWithCoder:", host_fn<&NSURLProtectionSpace_initWithCoder>},
    // The device is offline: no server presented a trust to evaluate or asked for a certificate.
    {"serverTrust", &host_stub_return_zero, HostCallKind::leaf},
    {"distinguishedNames", &host_stub_return_zero, HostCallKind::leaf},
};
constexpr HostMethod kStorageClassMethods[] = {
    {"sharedCredentialStorage", host_fn<&NSURLCredentialStorage_shared>},
};
constexpr HostMethod kStorageInstanceMethods[] = {
    {"credentialsForProtectionSpace:", host_fn<&NSURLCredentialStorage_credentialsForSpace>},
    {"allCredentials", host_fn<&NSURLCredentialStorage_allCredentials>},
    {"setCredential:forProtectionSpace:", host_fn<&NSURLCredentialStorage_setCredential>},
    {"removeCredential:forProtectionSpace:", host_fn<&NSURLCredentialStorage_removeCredential>},
    {"defaultCredentialForProtectionSpace:", host_fn<&NSURLCredentialStorage_defaultCredential>},
    {"setDefaultCredential:forProtectionSpace:", host_fn<&NSURLCredentialStorage_setDefaultCredential>},
};
// Unlike the two classes above that only hold text and numbers, this one needs its dealloc entry
// to give back the references in its state.
constexpr HostMethod kChallengeInstanceMethods[] = {
    {"initWithProtectionSpace:proposedCredential:previousFailureCount:failureResponse:error:sender:",
     host_fn<&NSURLAuthenticationChallenge_init>},
    {"initWithAuthenticationChallenge:sender:", host_fn<&NSURLAuthenticationChallenge_initWithChallenge>},
    {"protectionSpace", host_fn<&challenge_field<&NsUrlAuthenticationChallengeState::protection_space>>},
    {"proposedCredential", host_fn<&challenge_field<&NsUrlAuthenticationChallengeState::proposed_credential>>},
    {"previousFailureCount", host_fn<&challenge_field<&NsUrlAuthenticationChallengeState::previous_failure_count>>},
    {"failureResponse", host_fn<&challenge_field<&NsUrlAuthenticationChallengeState::failure_response>>},
    {"error", host_fn<&challenge_field<&NsUrlAuthenticationChallengeState::error>>},
    {"sender", host_fn<&challenge_field<&NsUrlAuthenticationChallengeState::sender>>},
    {"encodeWithCoder:", host_fn<&NSURLAuthenticationChallenge_encodeWithCoder>},
    {"initWithCoder:", host_fn<&NSURLAuthenticationChallenge_initWithCoder>},
    {"dealloc", host_fn<&NSURLAuthenticationChallenge_dealloc>},
};
// Empty braces stand for a class without class methods of its own; what is not listed is left to
// the superclass named last.
constexpr HostClassDescriptor kNetobjCredentialsClasses[] = {
    {"NSURLCredential", kCredentialClassMethods, kCredentialInstanceMethods, "NSObject"},
    {"NSURLProtectionSpace", {}, kSpaceInstanceMethods, "NSObject"},
    {"NSURLCredentialStorage", kStorageClassMethods, kStorageInstanceMethods, "NSObject"},
    {"NSURLAuthenticationChallenge", {}, kChallengeInstanceMethods, "NSObject"},
};

}  // namespace

// The span points to a constant array with static storage, so it stays valid for the whole run and
// the caller has nothing to free.
std::span<const HostClassDescriptor> foundation_credential_classes() { return kNetobjCredentialsClasses; }

}  // namespace vh
