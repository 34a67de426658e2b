// NSMethodSignature and NSInvocation, and message forwarding through them: a signature holds a
// method's type texts (runtime/foundation/signature_types.h measures them), an invocation holds
// one message as bytes and sends it by the guest calling convention, and ns_forward_invocation
// (the "<forwardInvocation>" trampoline the runtime's miss path hands out) turns a message the
// receiver does not implement into an invocation for its forwardInvocation:.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// The host state of an NSMethodSignature: the type texts (return type first, then self, _cmd and
// the arguments) and a guest heap C string of each, owned by the signature.
struct NsMethodSignatureState {
  std::vector<std::string> type_texts;
  std::vector<GuestAddr> type_cstrings;
};

// The host state of an NSInvocation: one buffer per argument (target, selector, then the
// method's own), the return value, the retained signature and whether the target and the object
// arguments are retained.
struct NsInvocationState {
  std::vector<std::vector<uint8_t>> argument_buffers;
  std::vector<uint8_t> return_buffer;
  GuestAddr signature_id = 0;
  bool arguments_retained = false;
};

NsMethodSignatureState* ns_method_signature_state(Environment& env, GuestAddr obj);
NsInvocationState* ns_invocation_state(Environment& env, GuestAddr obj);

// A new autoreleased NSMethodSignature of a method type string.
GuestAddr ns_method_signature_new_autoreleased(Environment& env, std::string_view types);
// The signature of the method found for sel from cls up: its type string, or for a method
// without one "@@:" and an "@" per colon of the selector; nothing when there is no method.
std::optional<GuestAddr> ns_method_signature_for_selector(Environment& env, GuestAddr cls, GuestAddr sel);
// The type texts of an invocation's signature from index 1 on (self, _cmd, the arguments).
std::vector<std::string> ns_invocation_argument_types(Environment& env, GuestAddr invocation);
// Stores the target (index 0) or the selector (index 1), keeping a retained target balanced.
void ns_invocation_set_word_argument(Environment& env, GuestAddr invocation, uint32_t index, GuestAddr value);
// Sends the invocation's message (to new_target when given); the result lands in its return buffer.
void ns_invocation_invoke(Environment& env, GuestAddr invocation, std::optional<GuestAddr> new_target);

// The host function of the "<forwardInvocation>" trampoline.
void ns_forward_invocation(Environment& env);

std::span<const HostClassDescriptor> foundation_invocation_classes();
// methodSignatureForSelector: (class and instance) and +instanceMethodSignatureForSelector: on NSObject.
std::span<const HostCategoryDescriptor> foundation_invocation_categories();

}  // namespace vh
