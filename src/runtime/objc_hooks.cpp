// The answers of a process without an Objective-C runtime: no class is registered, no metadata
// is read and no object is live. Weak imports of classes still get a distinct placeholder address.
#include "runtime/objc_hooks.h"

#include "runtime/alloc/static_data.h"

namespace vh {

void objc_register_host_classes(Environment&) {}
void objc_load_image_metadata(Environment&) {}
void objc_call_load_methods(Environment&) {}

std::optional<GuestAddr> objc_class_address(Environment&, std::string_view) { return std::nullopt; }
std::optional<GuestAddr> objc_metaclass_address(Environment&, std::string_view) { return std::nullopt; }

GuestAddr objc_placeholder_class(Environment& env, std::string_view) {
  // A zero-filled class structure (isa, superclass, cache, vtable, read-only part).
  return mem_static_alloc(env, 20);
}

std::optional<GuestAddr> objc_ehtype_record(Environment&, std::string_view) { return std::nullopt; }

std::optional<std::string> objc_live_object_class_name(Environment&, GuestAddr) { return std::nullopt; }

}  // namespace vh
