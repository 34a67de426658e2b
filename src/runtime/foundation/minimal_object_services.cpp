/*
 * Implements one small method on NSDate and one on NSTimeZone by sending the objects ordinary
 * messages, so a subclass's override of description or name is honoured.
 */
#include "runtime/foundation/minimal_object_services.h"

#include "runtime/abi/adapter.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"

namespace vh {

namespace {

GuestAddr send(Environment& env, GuestAddr obj, std::string_view sel) {
  return objc_send_message(env, obj, objc_intern_selector(env, sel)).first;
}

// The locale is ignored: the receiver's description.
GuestAddr NSDate_descriptionWithLocale(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return send(env, self, "description");
}
// Two zones are equal when their name texts are equal, whatever their addresses; nil equals
// nothing. The texts are compared as host strings, since two equal names may be distinct guest
// objects.
bool NSTimeZone_isEqualToTimeZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  if (!other) return false;
  std::string a = ns_string_to_utf8(env, send(env, self, "name"));
  return a == ns_string_to_utf8(env, send(env, other, "name"));
}

constexpr HostMethod kDateMethods[] = {
    {"descriptionWithLocale:", host_fn<&NSDate_descriptionWithLocale>},
};
constexpr HostMethod kTimeZoneMethods[] = {
    {"isEqualToTimeZone:", host_fn<&NSTimeZone_isEqualToTimeZone>},
};
constexpr HostCategoryDescriptor kCategories[] = {
    {"NSDate", {}, kDateMethods},
    {"NSTimeZone", {}, kTimeZoneMethods},
};

}  // namespace

std::span<const HostCategoryDescriptor> foundation_minimal_object_services_categories() { return kCategories; }

}  // namespace vh
