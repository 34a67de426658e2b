// Foundation's boxed values: NSValue (a copy of guest bytes with their type encoding), the one
// NSNull object, and the size and alignment of Objective-C type encodings on the guest.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

struct NsValueState {
  std::vector<uint8_t> bytes;  // guest order
  std::string encoding;
};
VH_HOST_STATE_ACCESSORS(NsValueState, nsvalue)

struct TypeSizeAlign {
  uint32_t size = 0;
  uint32_t align = 1;
  bool operator==(const TypeSizeAlign&) const = default;
};
// Parses one type of an encoding at the cursor and leaves the cursor after it (and after the
// digits that follow it). Never fails: text that ends early gives what was read, and the cursor
// may end one past the end of the text. Sizes are 32-bit wrapping; nesting depth costs heap,
// not host stack.
TypeSizeAlign ns_type_encoding_size_align(std::string_view text, size_t& cursor);

// A new instance of cls holding the bytes and encoding, autoreleased.
GuestAddr ns_value_new_autoreleased(Environment& env, GuestAddr cls, std::vector<uint8_t> bytes,
                                    std::string encoding);

std::span<const HostClassDescriptor> foundation_value_classes();

}  // namespace vh
