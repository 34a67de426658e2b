/*
 * Implements NSError with its data held on the host: the guest object is the key under which an
 * NsErrorState is stored. Guest calls arrive through the selector tables near the end, while host
 * code builds errors with ns_error_new. Both routes pass through init_error, which takes the
 * references that dealloc later gives back. The getters answer zero for an object that has no
 * state yet, such as one allocated but not initialised.
 */
#include "runtime/foundation/minimal_error.h"

#include "runtime/abi/adapter.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

namespace {

struct NsErrorState {
  GuestAddr domain = 0;     // retained
  int32_t code = 0;
  GuestAddr user_info = 0;  // retained
};
VH_HOST_STATE_ACCESSORS(NsErrorState, nserror)

NsErrorState* state_of(Environment& env, GuestAddr obj) { return objc_host_object_get_nserror(objc_runtime(env), obj); }

// Retains the new domain and userInfo before releasing the old ones, so initialising an object
// again with the same values cannot free them in between. On a first init the old state is all
// zeros.
GuestAddr init_error(Environment& env, GuestAddr self, GuestAddr domain, int32_t code, GuestAddr info) {
  NsErrorState st{objc_retain(env, domain), code, objc_retain(env, info)};
  NsErrorState old = state_of(env, self) ? *state_of(env, self) : NsErrorState{};
  objc_host_object_insert_nserror(objc_runtime(env), self, st);
  objc_release(env, old.domain);
  objc_release(env, old.user_info);
  return self;
}

GuestAddr NSError_class_errorWithDomain(Environment& env, GuestAddr self, GuestAddr, GuestAddr domain, int32_t code,
                                        GuestAddr info) {
  // Allocates from the receiver's class rather than from NSError by name, so a subclass gets an
  // instance of itself.
  GuestAddr e = objc_alloc_instance(env, ns_receiver_class(env, self));
  return objc_autorelease(env, init_error(env, e, domain, code, info));
}
GuestAddr NSError_initWithDomain(Environment& env, GuestAddr self, GuestAddr, GuestAddr domain, int32_t code,
                                 GuestAddr info) {
  return init_error(env, self, domain, code, info);
}
GuestAddr NSError_domain(Environment& env, GuestAddr self, GuestAddr) {
  NsErrorState* s = state_of(env, self);
  return s ? s->domain : 0;
}
int32_t NSError_code(Environment& env, GuestAddr self, GuestAddr) {
  NsErrorState* s = state_of(env, self);
  return s ? s->code : 0;
}
GuestAddr NSError_userInfo(Environment& env, GuestAddr self, GuestAddr) {
  NsErrorState* s = state_of(env, self);
  return s ? s->user_info : 0;
}
GuestAddr NSError_localizedDescription(Environment& env, GuestAddr self, GuestAddr) {
  NsErrorState* s = state_of(env, self);
  GuestAddr info = s ? s->user_info : 0;
  GuestAddr domain = s ? s->domain : 0;
  int32_t code = s ? s->code : 0;
  // A description in userInfo wins. Otherwise the text is built from domain and code: domain
  // "Files" with code 4 gives "The operation couldn't be completed. (Files error 4.)".
  if (GuestAddr d = ns_dictionary_get(env, info, ns_string_intern(env, "NSLocalizedDescription"))) return d;
  return objc_autorelease(env, ns_string_from_utf8(env, "The operation couldn't be completed. (" +
                                                            ns_string_to_utf8(env, domain) + " error " +
                                                            std::to_string(code) + ".)"));
}
void NSError_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // Copies the state out first, because the references in it are released before the object itself
  // is freed.
  NsErrorState st = state_of(env, self) ? *state_of(env, self) : NsErrorState{};
  objc_release(env, st.domain);
  objc_release(env, st.user_info);
  objc_free_object(env, self);
}

constexpr HostMethod kErrorClassMethods[] = {
    {"errorWithDomain:code:userInfo:", host_fn<&NSError_class_errorWithDomain>},
};
constexpr HostMethod kErrorMethods[] = {
    {"initWithDomain:code:userInfo:", host_fn<&NSError_initWithDomain>},
    {"domain", host_fn<&NSError_domain>},
    {"code", host_fn<&NSError_code>},
    {"userInfo", host_fn<&NSError_userInfo>},
    {"localizedDescription", host_fn<&NSError_localizedDescription>},
    {"dealloc", host_fn<&NSError_dealloc>},
};
constexpr HostClassDescriptor kClasses[] = {
    {"NSError", kErrorClassMethods, kErrorMethods, "NSObject"},
};

}  // namespace

GuestAddr ns_error_new(Environment& env, std::string_view domain, int32_t code, std::string_view description) {
  GuestAddr d = ns_string_from_utf8(env, domain);
  GuestAddr text = ns_string_from_utf8(env, description);
  NsPair entry[1] = {{ns_string_intern(env, "NSLocalizedDescription"), text}};
  GuestAddr info = ns_dictionary_from_pairs(env, entry);
  GuestAddr e = objc_alloc_instance(env, objc_class_by_name(env, "NSError"));
  init_error(env, e, d, code, info);
  // Drops the creation references held by this function. The error holds its own references to the
  // domain and the dictionary through init_error, so omitting these releases would leak them.
  objc_release(env, d);
  objc_release(env, text);
  objc_release(env, info);
  return objc_autorelease(env, e);
}

std::span<const HostClassDescriptor> foundation_minimal_error_classes() { return kClasses; }

}  // namespace vh
