/*
 * Implements NSException and NSAssertionHandler as host classes and gives the Objective-C runtime
 * its hooks for making and summarizing exceptions. An exception's name, reason and userInfo are
 * owned references in an NsExceptionState filed under the object. Throwing takes two routes: raise
 * throws the existing object, while raise:format: and the assertion failures build host text and
 * pass it to objc_raise_exception. foundation_install_objc_hooks has to run before the runtime
 * needs one of those hooks.
 */
#include "runtime/foundation/exception.h"

#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "cpu/cpu.h"
#include "runtime/core/env_core.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/invocation.h"
#include "runtime/foundation/services.h"
#include "runtime/foundation/string.h"
#include "runtime/libc/format.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"
#include "runtime/objc/unwind.h"

namespace vh {

namespace {
}  // namespace

VH_HOST_STATE_ACCESSORS(NsExceptionState, nsexception)

NsExceptionState* ns_exception_state(Environment& env, GuestAddr obj) {
  // Points into the runtime's store, where later calls may move the entry. Callers that go on to
  // send, release or convert therefore copy the state first.
  return obj ? objc_host_object_get_nsexception(objc_runtime(env), obj) : nullptr;
}

namespace {

// Takes references to the three objects (what retain answers) and makes them the state.
GuestAddr init_exception(Environment& env, GuestAddr self, GuestAddr name, GuestAddr reason, GuestAddr info) {
  GuestAddr n = objc_retain(env, name), r = objc_retain(env, reason), i = objc_retain(env, info);
  // Replaces whatever was filed under self without releasing it; NSException_initWithCoder saves
  // the earlier state for that reason.
  objc_host_object_insert_nsexception(objc_runtime(env), self, NsExceptionState{n, r, i});
  return self;
}

GuestAddr NSException_class_exceptionWithName(Environment& env, GuestAddr self, GuestAddr, GuestAddr name,
                                              GuestAddr reason, GuestAddr info) {
  // Allocates from the receiving class, so a subclass yields its own kind. The state is set
  // directly, with no initWithName:reason:userInfo: send.
  GuestAddr e = objc_alloc_instance(env, self);
  return objc_autorelease(env, init_exception(env, e, name, reason, info));
}
void NSException_class_raise_format(Environment& env, GuestAddr, GuestAddr, GuestAddr name, GuestAddr format,
                                    GuestVarArgs args) {
  // Formatting consumes the guest's variable arguments, so the reason is complete host text before
  // the throw begins.
  std::string reason = ns_string_format(env, format, args);
  objc_raise_exception(env, ns_string_to_utf8(env, name), reason);
}
void NSException_class_raise_format_arguments(Environment& env, GuestAddr, GuestAddr, GuestAddr name, GuestAddr format,
                                              GuestAddr va_list) {
  // The guest passes a va_list here instead of the arguments themselves; once wrapped, it is
  // formatted just as in raise:format:.
  GuestVarArgs args = libc_va_list_args(env, va_list);
  objc_raise_exception(env, ns_string_to_utf8(env, name), ns_string_format(env, format, args));
}
GuestAddr NSException_initWithName(Environment& env, GuestAddr self, GuestAddr, GuestAddr name, GuestAddr reason,
                                   GuestAddr info) {
  return init_exception(env, self, name, reason, info);
}
// Shared by the three getters, which choose the field by member pointer. An object without state
// answers nil, and the result carries no extra retain.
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
GuestAddr NSException_callStackSymbols(Environment& env, GuestAddr, GuestAddr) {
  // No guest call stack is collected. callStackReturnAddresses is bound to this function as well,
  // so both selectors answer an empty array rather than nil.
  return ns_empty_array_autoreleased(env);
}
// Keyed coding under the platform's keys: the name, the reason and the user info.
void NSException_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  NsExceptionState st;
  // Copied because the sends to the coder may run guest code and move the stored entry.
  if (NsExceptionState* s = ns_exception_state(env, self)) st = *s;
  objc_send_named(env, coder, "encodeObject:forKey:", {st.name, ns_string_intern(env, "NSName")});
  objc_send_named(env, coder, "encodeObject:forKey:", {st.reason, ns_string_intern(env, "NSReason")});
  objc_send_named(env, coder, "encodeObject:forKey:", {st.user_info, ns_string_intern(env, "NSUserInfo")});
}
GuestAddr NSException_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  GuestAddr name = objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, "NSName")});
  GuestAddr reason = objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, "NSReason")});
  GuestAddr info = objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, "NSUserInfo")});
  NsExceptionState old;
  // Saved before init_exception overwrites the entry, and released only after the new references
  // are taken. An object present in both states thus keeps at least one reference throughout.
  if (NsExceptionState* s = ns_exception_state(env, self)) old = *s;
  init_exception(env, self, name, reason, info);
  objc_release(env, old.name);
  objc_release(env, old.reason);
  objc_release(env, old.user_info);
  return self;
}
// Throws this very object, so a handler receives the same address, with its subclass and userInfo
// intact.
void NSException_raise(Environment& env, GuestAddr self, GuestAddr) { objc_throw_exception_object(env, self); }
void NSException_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  NsExceptionState st;
  // The releases below may run other deallocs that alter the store, so they work from a copy and
  // not from the pointer.
  if (NsExceptionState* s = ns_exception_state(env, self)) st = *s;
  objc_release(env, st.name);
  objc_release(env, st.reason);
  objc_release(env, st.user_info);
  objc_free_object(env, self);
}

// ---- NSAssertionHandler ----

GuestAddr NSAssertionHandler_class_currentHandler(Environment& env, GuestAddr self, GuestAddr) {
  // One handler serves the whole environment. It is created at the first request, from the class
  // that received it, and later requests get the same object.
  if (GuestAddr h = env_foundation_services(env).assertion_handler) return h;
  GuestAddr h = objc_alloc_instance(env, self);
  // The services record keeps a bare address with no reference counting around it, so the object
  // must outlive any release by the app.
  objc_make_permanent(env, h);
  env_foundation_services(env).assertion_handler = h;
  return h;
}

// ": " and the description, formatted when there is one.
std::string assertion_tail(Environment& env, GuestAddr file, int32_t line, GuestAddr description,
                           GuestVarArgs& args) {
  std::string text = ", " + ns_string_to_utf8(env, file) + ":" + std::to_string(line) + ": ";
  if (description) text += ns_string_format(env, description, args);
  return text;
}

void NSAssertionHandler_handleFailureInMethod(Environment& env, GuestAddr, GuestAddr, GuestAddr sel, GuestAddr object,
                                              GuestAddr file, int32_t line, GuestAddr description,
                                              GuestVarArgs args) {
  // Stands in for the class name when the object is nil, since there is no class word to read.
  std::string cls = "?";
  // An object's first word is its class, from which the name is taken. For class Foo and selector
  // bar: the head becomes "*** Assertion failure in -[Foo bar:]".
  if (object) cls = objc_class_name(objc_runtime(env), env_memory(env).read_u32(object));
  std::string head = "*** Assertion failure in -[" + cls + " " + objc_selector_name(env, sel) + "]";
  // Raised under a fixed name, with the location and the formatted description together in the
  // reason.
  objc_raise_exception(env, "NSInternalInconsistencyException",
                       head + assertion_tail(env, file, line, description, args));
}
void NSAssertionHandler_handleFailureInFunction(Environment& env, GuestAddr, GuestAddr, GuestAddr function,
                                                GuestAddr file, int32_t line, GuestAddr description,
                                                GuestVarArgs args) {
  // The function arrives as a string object, so its text is used directly and needs no class or
  // selector lookup.
  std::string head = "*** Assertion failure in " + ns_string_to_utf8(env, function);
  objc_raise_exception(env, "NSInternalInconsistencyException",
                       head + assertion_tail(env, file, line, description, args));
}

constexpr HostMethod kExceptionClassMethods[] = {
    {"exceptionWithName:reason:userInfo:", host_fn<&NSException_class_exceptionWithName>},
    {"raise:format:", host_fn<&NSException_class_raise_format>},
    {"raise:format:arguments:", host_fn<&NSException_class_raise_format_arguments>},
};
// description answers the reason alone; the form with the name in front comes from the
// exception_summary hook.
constexpr HostMethod kExceptionInstanceMethods[] = {
    {"initWithName:reason:userInfo:", host_fn<&NSException_initWithName>},
    {"raise", host_fn<&NSException_raise>},
    {"name", host_fn<&NSException_name>},
    {"reason", host_fn<&NSException_reason>},
    {"userInfo", host_fn<&NSException_userInfo>},
    {"description", host_fn<&NSException_reason>},
    {"callStackSymbols", host_fn<&NSException_callStackSymbols>},
    {"callStackReturnAddresses", host_fn<&NSException_callStackSymbols>},
    // Immutable: its copy is itself, retained.
    {"copyWithZone:", &host_stub_retain_self},
    {"encodeWithCoder:", host_fn<&NSException_encodeWithCoder>},
    {"initWithCoder:", host_fn<&NSException_initWithCoder>},
    {"dealloc", host_fn<&NSException_dealloc>},
};
constexpr HostMethod kHandlerClassMethods[] = {
    {"currentHandler", host_fn<&NSAssertionHandler_class_currentHandler>},
};
// Both selectors take variable arguments after description:, which reach the host functions as
// their last parameter, GuestVarArgs.
constexpr HostMethod kHandlerMethods[] = {
    {"handleFailureInMethod:object:file:lineNumber:description:",
     host_fn<&NSAssertionHandler_handleFailureInMethod>},
    {"handleFailureInFunction:file:lineNumber:description:", host_fn<&NSAssertionHandler_handleFailureInFunction>},
};
constexpr HostClassDescriptor kExceptionClasses[] = {
    {"NSException", kExceptionClassMethods, kExceptionInstanceMethods, "NSObject"},
    {"NSAssertionHandler", kHandlerClassMethods, kHandlerMethods, "NSObject"},
};

}  // namespace

GuestAddr ns_exception_new_autoreleased(Environment& env, std::string_view name, std::string_view reason) {
  GuestAddr e = objc_alloc_instance(env, objc_class_by_name(env, "NSException"));
  // Both strings are created owned and go straight into the state, so init_exception with its
  // extra retains is not used. The userInfo is nil, and NSException_dealloc later releases the
  // strings.
  GuestAddr n = ns_string_from_utf8(env, name), r = ns_string_from_utf8(env, reason);
  objc_host_object_insert_nsexception(objc_runtime(env), e, NsExceptionState{n, r, 0});
  return objc_autorelease(env, e);
}

GuestAddr ns_empty_array_autoreleased(Environment& env) {
  // The array is created owned; autorelease balances that, so callers may return it without
  // releasing it.
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), {}));
}

std::span<const HostClassDescriptor> foundation_exception_classes() { return kExceptionClasses; }

void foundation_install_objc_hooks(Environment& env) {
  ObjcHooks& h = objc_runtime(env).hooks;
  // Lets the runtime build an NSException from two host texts without depending on this class
  // itself.
  h.new_exception = &ns_exception_new_autoreleased;
  h.exception_summary = [](Environment& env, GuestAddr obj) -> std::optional<std::string> {
    NsExceptionState* s = ns_exception_state(env, obj);
    // No value tells the runtime that the thrown object carries no NSException state, which
    // differs from an exception with empty texts.
    if (!s) return std::nullopt;
    NsExceptionState copy = *s;  // the conversions below may move the state
    // For example, name "NSRangeException" and reason "index 5" give "NSRangeException: index 5".
    return ns_string_to_utf8(env, copy.name) + ": " + ns_string_to_utf8(env, copy.reason);
  };
  h.string_to_utf8 = &ns_string_to_utf8;
  h.forward_invocation = &ns_forward_invocation;
}

}  // namespace vh
