// The root classes' descriptions: a class describes itself by its name, an object as
// "<ClassName: 0xADDRESS>"; debugDescription is the description.
#include "runtime/foundation/descriptions.h"

#include <string>

#include "common/text.h"
#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// The isa is the first word of an instance. The class method does not need it, since its receiver
// is the class itself.
GuestAddr isa_of(Environment& env, GuestAddr obj) { return env_cpu(env).memory().read_u32(obj); }

GuestAddr class_description(Environment& env, GuestAddr self, GuestAddr) {
  return ns_string_new_autoreleased(env, objc_class_name(objc_runtime(env), self));
}
// The name comes from the object's own isa, so an app subclass that inherits this method prints
// its own name, not NSObject.
GuestAddr object_description(Environment& env, GuestAddr self, GuestAddr) {
  return ns_string_new_autoreleased(
      env, "<" + std::string(objc_class_name(objc_runtime(env), isa_of(env, self))) + ": " + hex_text(self) + ">");
}

constexpr HostMethod kClassMethods[] = {
    {"description", host_fn<&class_description>},
};
constexpr HostMethod kInstanceMethods[] = {
    {"description", host_fn<&object_description>},
    {"debugDescription", host_fn<&object_description>},
};
// NSProxy is a root class and inherits nothing from NSObject, so it needs its own entry with the
// same tables.
constexpr HostCategoryDescriptor kDescriptionCategories[] = {
    {"NSObject", kClassMethods, kInstanceMethods},
    {"NSProxy", kClassMethods, kInstanceMethods},
};

}  // namespace

// Sends description as a message instead of calling a host function, so the receiver's own
// override answers. The locale is ignored.
GuestAddr ns_description_with_locale(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return objc_send_named(env, self, "description");
}
// Nested collections get no extra indentation from here, as the indent is ignored along with the
// locale.
GuestAddr ns_description_with_locale_indent(Environment& env, GuestAddr self, GuestAddr, GuestAddr, uint32_t) {
  return objc_send_named(env, self, "description");
}

std::span<const HostCategoryDescriptor> foundation_description_categories() { return kDescriptionCategories; }

}  // namespace vh
