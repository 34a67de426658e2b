// The least of Foundation's strings that the Objective-C runtime needs: making a string from
// host text, reading any string object back as host text, and string literals of the app image
// read in place. Foundation's own string classes replace this module.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// The host form of a string object: its UTF-8 text and, once asked for, a guest C-string copy.
struct NsStringState {
  std::string text;
  GuestAddr cstr = 0;
};

// A new NSString holding a copy of the text (retain count 1, not autoreleased).
GuestAddr ns_string_from_utf8(Environment& env, std::string_view text);
// The string's text: "" for nil; the system's strings and the image's literals directly, other
// objects by sending UTF8String.
std::string ns_string_to_utf8(Environment& env, GuestAddr str);

std::span<const HostClassDescriptor> foundation_minimal_string_classes();
// ___CFConstantStringClassReference: the class of the image's string literals.
std::span<const DataSymbolEntry> foundation_minimal_string_data_symbols();

}  // namespace vh
