/*
 * Implements NSException with its name, reason and userInfo kept in host state attached to the
 * guest object. Guest code creates exceptions through the selector tables and host code through
 * ns_exception_new_autoreleased; in both cases the state owns one reference to each object until
 * dealloc. Raising hands the object to the runtime's throw routine. The two exported functions
 * store and return the app's uncaught-exception handler, which lives in the unwinder's state for
 * this environment.
 */
#include "runtime/foundation/minimal_exception.h"

#include "runtime/abi/adapter.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"
#include "runtime/objc/unwind.h"

namespace vh {

VH_HOST_STATE_ACCESSORS(NsExceptionState, nsexception)

NsExceptionState* ns_exception_state(Environment& env, GuestAddr obj) {
  return objc_host_object_get_nsexception(objc_runtime(env), obj);
}

namespace {

// Takes references to the three objects and makes them the exception's state.
GuestAddr init_exception(Environment& env, GuestAddr self, GuestAddr name, GuestAddr reason, GuestAddr info) {
  NsExceptionState st{objc_retain(env, name), objc_retain(env, reason), objc_retain(env, info)};
  objc_host_object_insert_nsexception(objc_runtime(env), self, st);
  return self;
}

GuestAddr NSException_class_exceptionWithName(Environment& env, GuestAddr self, GuestAddr, GuestAddr name,
                                              GuestAddr reason, GuestAddr info) {
  // Self is the class here, so a subclass of NSException creates its own kind.
  GuestAddr e = objc_alloc_instance(env, self);
  return objc_autorelease(env, init_exception(env, e, name, reason, info));
}
GuestAddr NSException_initWithName(Environment& env, GuestAddr self, GuestAddr, GuestAddr name, GuestAddr reason,
                                   GuestAddr info) {
  return init_exception(env, self, name, reason, info);
}
// Shared body of the three getters: the member pointer picks the field, and an object without
// state answers nil. The result is not retained for the caller.
GuestAddr field(Environment& env, GuestAddr self, GuestAddr NsExceptionState::*member) {
  NsExceptionState* s = ns_exception_state(env, self);
  return s ? s->*member : 0;
}
GuestAddr NSException_name(Environment& env, GuestAddr self, GuestAddr) {
  return field(env, self, &NsExceptionState::name);
}
GuestAddr NSException_reason(Environment& env, GuestAddr self, GuestAddr) {
  return field(env, self, &NsExceptionState::reason);
}
GuestAddr NSException_userInfo(Environment& env, GuestAddr self, GuestAddr) {
  return field(env, self, &NsExceptionState::user_info);
}
// Throws the receiver itself, so a handler sees the same object with its name, reason and
// userInfo.
void NSException_raise(Environment& env, GuestAddr self, GuestAddr) { objc_throw_exception_object(env, self); }
void NSException_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // Stays all nil when the exception was allocated but never initialised, so the same releases
  // serve both cases.
  NsExceptionState st;
  if (NsExceptionState* s = ns_exception_state(env, self)) st = *s;
  objc_release(env, st.name);
  objc_release(env, st.reason);
  objc_release(env, st.user_info);
  objc_free_object(env, self);
}

constexpr HostMethod kClassMethods[] = {
    {"exceptionWithName:reason:userInfo:", host_fn<&NSException_class_exceptionWithName>},
};
constexpr HostMethod kInstanceMethods[] = {
    {"initWithName:reason:userInfo:", host_fn<&NSException_initWithName>},
    {"name", host_fn<&NSException_name>},
    {"reason", host_fn<&NSException_reason>},
    {"userInfo", host_fn<&NSException_userInfo>},
    {"raise", host_fn<&NSException_raise>},
    {"dealloc", host_fn<&NSException_dealloc>},
};
constexpr HostClassDescriptor kClasses[] = {
    {"NSException", kClassMethods, kInstanceMethods, "NSObject"},
};

void _NSSetUncaughtExceptionHandler(Environment& env, GuestAddr handler) {
  // Only the guest address is recorded; nothing is called here, and a later call replaces the
  // earlier handler.
  unwind_state(env).uncaught_handler = handler;
}
GuestAddr _NSGetUncaughtExceptionHandler(Environment& env) { return unwind_state(env).uncaught_handler; }

constexpr HostFunctionEntry kFunctions[] = {
    {"_NSSetUncaughtExceptionHandler", host_fn<&_NSSetUncaughtExceptionHandler>},
    {"_NSGetUncaughtExceptionHandler", host_fn<&_NSGetUncaughtExceptionHandler>},
};

}  // namespace

GuestAddr ns_exception_new_autoreleased(Environment& env, std::string_view name, std::string_view reason) {
  GuestAddr e = objc_alloc_instance(env, objc_class_by_name(env, "NSException"));
  // Both strings arrive with a creation reference, which the state inserted below takes over. That
  // is why this path skips init_exception: its extra retains would have to be balanced by releases
  // here.
  GuestAddr n = ns_string_from_utf8(env, name), r = ns_string_from_utf8(env, reason);
  objc_host_object_insert_nsexception(objc_runtime(env), e, NsExceptionState{n, r, 0});
  return objc_autorelease(env, e);
}

std::span<const HostClassDescriptor> foundation_minimal_exception_classes() { return kClasses; }
std::span<const HostFunctionEntry> foundation_minimal_exception_functions() { return kFunctions; }

}  // namespace vh
