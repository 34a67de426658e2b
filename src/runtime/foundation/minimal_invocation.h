// The least of NSMethodSignature and NSInvocation that message forwarding and an app's
// forwardInvocation: need: a signature made from an Objective-C type encoding, an invocation that
// holds a target, a selector, the argument bytes and a return buffer, and invoking it as a send
// through the runtime. Foundation's own NSInvocation and NSMethodSignature replace this module.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// One element of a signature: element 0 is the return type, then self, _cmd and the arguments.
struct NsSignatureElement {
  GuestAddr type = 0;  // the type's encoding (offsets removed), a C string inside the signature object
  uint32_t size = 0;   // its size in bytes; the argument area takes it in whole words (one at least)
  char kind = 0;       // the encoding's first character after the qualifiers
};

// The host state of an NSMethodSignature.
struct NsMethodSignatureState {
  std::vector<NsSignatureElement> elements;
};

// The host state of an NSInvocation. The target is owned when target_retained; the object
// arguments are owned after retainArguments.
struct NsInvocationState {
  GuestAddr signature = 0;  // retained
  std::vector<NsSignatureElement> elements;  // the signature's, copied
  GuestAddr target = 0;
  GuestAddr selector = 0;
  bool target_retained = false;
  bool arguments_retained = false;
  std::vector<std::vector<uint8_t>> arguments;  // the arguments after self and _cmd, each of its size
  std::vector<uint8_t> return_value;            // of the return type's size
};

NsMethodSignatureState* ns_method_signature_state(Environment& env, GuestAddr obj);
NsInvocationState* ns_invocation_state(Environment& env, GuestAddr obj);

// A new autoreleased NSMethodSignature for a method type encoding such as "v12@0:4i8"; stops the
// emulation on an encoding it cannot size.
GuestAddr ns_method_signature_new_autoreleased(Environment& env, std::string_view types);
// The signature of the method found for `sel` from class `cls` up, made from its type encoding
// or, when it has none, from the selector's colons (all objects); 0 when no method is found.
GuestAddr ns_method_signature_for_method(Environment& env, GuestAddr cls, GuestAddr sel);
// A new NSInvocation (count 1, not autoreleased) for the signature, which it retains, with zeroed
// arguments and return value.
GuestAddr ns_invocation_new(Environment& env, GuestAddr signature);

std::span<const HostClassDescriptor> foundation_minimal_invocation_classes();
// +methodSignatureForSelector:, +instanceMethodSignatureForSelector: and
// -methodSignatureForSelector: on NSObject.
std::span<const HostCategoryDescriptor> foundation_minimal_invocation_categories();

}  // namespace vh
