// Message dispatch: the guest's objc_msgSend family and the host side's sends.
//
// A send finds the receiver's class, gives the class +initialize on its first message, finds
// the IMP through the method cache ((class, SEL) -> IMP, successful lookups only) or the class
// chain, and runs it: guest code by becoming the PC, a host trampoline in place, without the CPU.
// A miss ends at a placeholder class (fatal, naming it), forwardingTargetForSelector:,
// forwardInvocation:, or the NSInvalidArgumentException "unrecognized selector sent to".
//
// Host code sends through objc_send_message:
//   auto [r0, r1] = objc_send_message(env, obj, objc_intern_selector(env, "setFrame:"), {x, y, w, h});
// Every register and SP are as before afterwards. A guest exception raised by the method
// unwinds through the caller (GuestUnwindSignal), so keep no guest-visible state half-changed.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

struct Environment;
struct ObjcRuntime;
struct MethodEntry;

using GuestWords = std::pair<uint32_t, uint32_t>;  // (r0, r1) of a call

// An IMP is a host trampoline when it lies on a trampoline's first word.
constexpr bool objc_imp_is_host(GuestAddr imp) { return (imp & 0xFFF00007u) == kTrampolineBase; }

struct ImpReceiver {
  GuestAddr imp = 0;
  GuestAddr receiver = 0;  // the receiver, or the object forwardingTargetForSelector: named
};

// The checked lookup of a send: receiver checks, +initialize, cache, miss path.
ImpReceiver objc_lookup_imp(Environment& env, GuestAddr receiver, GuestAddr sel, bool stret);
// The IMP for (class, SEL) from the cache or the class chain (entered in the cache when found).
std::optional<GuestAddr> objc_cached_method_lookup(ObjcRuntime& rt, GuestAddr cls, GuestAddr sel);
// The method for SEL on the class chain, without the cache; nullptr when absent.
const MethodEntry* objc_find_method_in_class_chain(ObjcRuntime& rt, GuestAddr cls, GuestAddr sel);
// Whether the object's class is one of the app's own whose method for any of the selectors is app
// code rather than a host method it inherits: host code reads such an object (an app's subclass
// of a collection or string that keeps its own members) through those messages, not through the
// host state its host superclass may have given it. nil and objects of host classes: false.
bool objc_app_class_overrides(Environment& env, GuestAddr obj, std::initializer_list<std::string_view> selectors);
// Empties the method cache (after any change to any class's methods).
void objc_invalidate_method_cache(ObjcRuntime& rt);
// Sends +initialize once per class, superclasses first.
void objc_initialize_class(Environment& env, GuestAddr cls);
// The miss path for a search of `cls` that failed; returns what to run, or does not return.
ImpReceiver objc_resolve_unrecognized(Environment& env, GuestAddr receiver, GuestAddr cls, GuestAddr sel,
                                      bool stret);

// Host-side sends. nil answers (0, 0) / leaves the buffer alone.
GuestWords objc_send_message(Environment& env, GuestAddr receiver, GuestAddr sel,
                             std::span<const uint32_t> args);
inline GuestWords objc_send_message(Environment& env, GuestAddr receiver, GuestAddr sel,
                                    std::initializer_list<uint32_t> args = {}) {
  return objc_send_message(env, receiver, sel, std::span<const uint32_t>(args.begin(), args.size()));
}
void objc_send_message_stret(Environment& env, GuestAddr buffer, GuestAddr receiver, GuestAddr sel,
                             std::span<const uint32_t> args);
// By the selector's name (interned), answering r0: the plain send of object-valued and word-valued
// messages.
GuestAddr objc_send_named(Environment& env, GuestAddr receiver, std::string_view sel,
                          std::span<const uint32_t> args);
inline GuestAddr objc_send_named(Environment& env, GuestAddr receiver, std::string_view sel,
                                 std::initializer_list<uint32_t> args = {}) {
  return objc_send_named(env, receiver, sel, std::span<const uint32_t>(args.begin(), args.size()));
}
// By names: the class through objc_class_by_name, the selector interned.
GuestWords objc_send_class_message(Environment& env, std::string_view class_name, std::string_view sel,
                                   std::span<const uint32_t> args);
// Runs an IMP with the argument words: guest code through the host-to-guest call, a host
// trampoline's function in place. Every register, SP and PC are as before afterwards.
GuestWords objc_call_imp(Environment& env, GuestAddr imp, std::span<const uint32_t> words);
inline GuestWords objc_call_imp(Environment& env, GuestAddr imp, std::initializer_list<uint32_t> words) {
  return objc_call_imp(env, imp, std::span<const uint32_t>(words.begin(), words.size()));
}

// Runs a host IMP that takes (self, SEL), writes no register, never continues in guest code and
// keeps the CPU state across the guest calls it makes (NSObject's -dealloc): the call sees the
// registers objc_call_imp would give it, and only those it sets are put back afterwards instead of
// the whole CPU state.
void objc_call_quiet_host_imp(Environment& env, GuestAddr imp, GuestAddr self, GuestAddr sel);

// The guest's _objc_msgSend, for host code that must enter a send through it; a failed lookup is
// the fatal "<user> cannot resolve objc_msgSend: <reason>".
GuestAddr objc_guest_msgsend_address(Environment& env, std::string_view user);

// Leaves the current host call as a message send: r0 receiver, r1 selector, r2 and r3 the first
// two words (further words are ignored, absent ones leave their registers as they are), PC at
// _objc_msgSend; the send's result goes to the unchanged LR. Used by the host methods that start
// guest work on the current thread instead of making a nested call.
void thread_tail_send_message(Environment& env, GuestAddr receiver, GuestAddr sel, std::span<const uint32_t> words);

// _objc_msgSend and its relatives, _objc_msgForward.
std::span<const HostFunctionEntry> objc_msgsend_functions();

}  // namespace vh
