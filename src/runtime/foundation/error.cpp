/*
 * Implements NSError as a host class: the guest object is an address, and its domain, code and
 * userInfo sit in an NsErrorState filed under that address. The initializers and the decoder store
 * through init_error, which retains what it is given; ns_error_new stores directly, handing over
 * references it already owns. Readers work on a copy from error_state_of, and dealloc gives back
 * the two owned references. The tables near the end bind selectors to these functions.
 */
#include "runtime/foundation/error.h"

#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

namespace {

// The host state of an NSError; domain and userInfo owned, each may be nil.
struct NsErrorState {
  GuestAddr domain = 0;
  int32_t code = 0;
  GuestAddr user_info = 0;
};
VH_HOST_STATE_ACCESSORS(NsErrorState, nserror)

NsErrorState error_state_of(Environment& env, GuestAddr obj) {
  // Answers by value, so the fields stay usable while later sends or inserts change the store. An
  // object without state reads as a nil domain, code 0 and nil userInfo.
  NsErrorState* s = obj ? objc_host_object_get_nserror(objc_runtime(env), obj) : nullptr;
  return s ? *s : NsErrorState{};
}

// Takes references to domain and userInfo (what retain answers) and replaces any earlier state.
GuestAddr init_error(Environment& env, GuestAddr self, GuestAddr domain, int32_t code, GuestAddr info) {
  // The new references are taken before the old ones are dropped. When an error is initialized
  // again with the same domain, its count goes up and then down and cannot touch zero in between.
  NsErrorState st{objc_retain(env, domain), code, objc_retain(env, info)};
  NsErrorState old = error_state_of(env, self);
  // Stored before the releases below, which may run a dealloc; anything that reads this error
  // meanwhile sees the new fields.
  objc_host_object_insert_nserror(objc_runtime(env), self, st);
  objc_release(env, old.domain);
  objc_release(env, old.user_info);
  return self;
}

GuestAddr NSError_class_errorWithDomain(Environment& env, GuestAddr self, GuestAddr, GuestAddr domain, int32_t code,
                                        GuestAddr info) {
  // Allocates from the receiving class, so a subclass gets an instance of itself. The state is set
  // directly, without sending initWithDomain:code:userInfo:.
  GuestAddr e = objc_alloc_instance(env, self);
  return objc_autorelease(env, init_error(env, e, domain, code, info));
}
GuestAddr NSError_initWithDomain(Environment& env, GuestAddr self, GuestAddr, GuestAddr domain, int32_t code,
                                 GuestAddr info) {
  return init_error(env, self, domain, code, info);
}
// Keyed coding under the platform's keys: the domain, the code and the user info.
void NSError_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  // The copy matters here, since each send to the coder may run guest code.
  NsErrorState s = error_state_of(env, self);
  objc_send_named(env, coder, "encodeObject:forKey:", {s.domain, ns_string_intern(env, "NSDomain")});
  // A message argument is an unsigned word, so the signed code travels as its bits: -1 goes out as
  // 0xFFFFFFFF, and the cast in NSError_initWithCoder turns it back into -1.
  objc_send_named(env, coder, "encodeInteger:forKey:", {uint32_t(s.code), ns_string_intern(env, "NSCode")});
  objc_send_named(env, coder, "encodeObject:forKey:", {s.user_info, ns_string_intern(env, "NSUserInfo")});
}
GuestAddr NSError_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  GuestAddr domain = objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, "NSDomain")});
  int32_t code = int32_t(objc_send_named(env, coder, "decodeIntegerForKey:", {ns_string_intern(env, "NSCode")}));
  GuestAddr info = objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, "NSUserInfo")});
  // The decoded objects are not owned by this function; init_error takes the references the state
  // needs.
  return init_error(env, self, domain, code, info);
}
// The getters hand out the state's own objects without an extra retain, so a caller that outlives
// the error has to retain them.
GuestAddr NSError_domain(Environment& env, GuestAddr self, GuestAddr) { return error_state_of(env, self).domain; }
int32_t NSError_code(Environment& env, GuestAddr self, GuestAddr) { return error_state_of(env, self).code; }
GuestAddr NSError_userInfo(Environment& env, GuestAddr self, GuestAddr) { return error_state_of(env, self).user_info; }

// The userInfo's NSLocalizedDescription as it stands (whatever its class), else the fallback text.
GuestAddr NSError_localizedDescription(Environment& env, GuestAddr self, GuestAddr) {
  NsErrorState s = error_state_of(env, self);
  if (s.user_info) {
    GuestAddr key = ns_string_from_utf8(env, "NSLocalizedDescription");
    GuestAddr found = ns_dictionary_get(env, s.user_info, key);
    // ns_string_from_utf8 answers an owned string, so the key is released once the lookup is done,
    // before either way out.
    objc_release(env, key);
    if (found) return found;
  }
  // With domain "NSCocoaErrorDomain" and code 4 this reads "The operation couldn't be completed.
  // (NSCocoaErrorDomain error 4.)".
  std::string text = "The operation couldn't be completed. (" + ns_string_to_utf8(env, s.domain) + " error " +
                     std::to_string(s.code) + ".)";
  return objc_autorelease(env, ns_string_from_utf8(env, text));
}
void NSError_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  NsErrorState s = error_state_of(env, self);
  objc_release(env, s.domain);
  objc_release(env, s.user_info);
  // Comes last, because self is no longer a valid object afterwards.
  objc_free_object(env, self);
}

// The answers the user info holds under the platform's keys, nil when it has none.
template <const char* Key>
GuestAddr NSError_userInfoEntry(Environment& env, GuestAddr self, GuestAddr) {
  // Asks through a message rather than the host state, so a subclass that overrides userInfo is
  // respected.
  GuestAddr info = objc_send_named(env, self, "userInfo");
  if (!info) return 0;
  return objc_send_named(env, info, "objectForKey:", {ns_string_intern(env, Key)});
}
// Named arrays, because a string literal cannot be a template argument; each one selects its own
// instance of NSError_userInfoEntry.
constexpr char kFailureReasonKey[] = "NSLocalizedFailureReason";
constexpr char kRecoverySuggestionKey[] = "NSLocalizedRecoverySuggestion";
constexpr char kRecoveryOptionsKey[] = "NSLocalizedRecoveryOptions";
constexpr char kRecoveryAttempterKey[] = "NSRecoveryAttempter";
constexpr char kHelpAnchorKey[] = "NSHelpAnchor";

constexpr HostMethod kErrorClassMethods[] = {
    {"errorWithDomain:code:userInfo:", host_fn<&NSError_class_errorWithDomain>},
};
// description and localizedDescription share one function, so a logged error shows the same text
// the app would display.
constexpr HostMethod kErrorInstanceMethods[] = {
    {"initWithDomain:code:userInfo:", host_fn<&NSError_initWithDomain>},
    {"domain", host_fn<&NSError_domain>},
    {"code", host_fn<&NSError_code>},
    {"userInfo", host_fn<&NSError_userInfo>},
    {"localizedDescription", host_fn<&NSError_localizedDescription>},
    {"localizedFailureReason", host_fn<&NSError_userInfoEntry<kFailureReasonKey>>},
    {"localizedRecoverySuggestion", host_fn<&NSError_userInfoEntry<kRecoverySuggestionKey>>},
    {"localizedRecoveryOptions", host_fn<&NSError_userInfoEntry<kRecoveryOptionsKey>>},
    {"recoveryAttempter", host_fn<&NSError_userInfoEntry<kRecoveryAttempterKey>>},
    {"helpAnchor", host_fn<&NSError_userInfoEntry<kHelpAnchorKey>>},
    {"description", host_fn<&NSError_localizedDescription>},
    // Immutable: its copy is itself, retained.
    {"copyWithZone:", &host_stub_retain_self},
    {"encodeWithCoder:", host_fn<&NSError_encodeWithCoder>},
    {"initWithCoder:", host_fn<&NSError_initWithCoder>},
    {"dealloc", host_fn<&NSError_dealloc>},
};
// Each row gives the class name, its class methods, its instance methods and its superclass.
constexpr HostClassDescriptor kErrorClasses[] = {
    {"NSError", kErrorClassMethods, kErrorInstanceMethods, "NSObject"},
};

}  // namespace

GuestAddr ns_error_new(Environment& env, std::string_view domain, int32_t code, std::string_view description) {
  GuestAddr cls = objc_class_by_name(env, "NSError");
  // This reference passes to the error's state below and is not released here.
  GuestAddr d = ns_string_from_utf8(env, domain);
  GuestAddr key = ns_string_intern(env, "NSLocalizedDescription");
  // Autoreleased, since the dictionary holds its own reference to the value.
  GuestAddr text = objc_autorelease(env, ns_string_from_utf8(env, description));
  const NsPair pair{key, text};
  GuestAddr info = ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), {&pair, 1});
  GuestAddr e = objc_alloc_instance(env, cls);
  // Goes around init_error, which would retain again: d and info are already owned, and
  // NSError_dealloc releases each of them once.
  objc_host_object_insert_nserror(objc_runtime(env), e, NsErrorState{d, code, info});
  return objc_autorelease(env, e);
}

std::span<const HostClassDescriptor> foundation_error_classes() { return kErrorClasses; }

}  // namespace vh
