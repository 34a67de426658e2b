// NSMutableString editing: every edit reads all its texts first (an argument may be the receiver),
// builds the complete new text and installs it with ns_string_replace_text, which frees the old C
// string at once.
#include "runtime/abi/adapter.h"
#include "runtime/foundation/range.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_search.h"
#include "runtime/foundation/string_text.h"
#include "runtime/objc/raise.h"

namespace vh {

namespace {

void install_units(Environment& env, GuestAddr self, std::u16string_view units) {
  ns_string_replace_text(env, self, ns_text_from_units(units));
}

[[noreturn]] void raise_range(Environment& env, std::string_view method) {
  objc_raise_exception(env, "NSRangeException",
                       "-[NSMutableString " + std::string(method) + "]: Range or index out of bounds");
}

// The receiver's units with the range replaced by the text's units, or the range exception.
void replace_range(Environment& env, GuestAddr self, NsRange range, GuestAddr text, std::string_view method) {
  std::u16string units(*ns_string_units(env, self));
  auto with = ns_string_units(env, text);
  if (uint64_t(range.location) + range.length > units.size()) raise_range(env, method);
  units.replace(range.location, range.length, *with);
  install_units(env, self, units);
}

void NSMutableString_appendString(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  ns_string_append_text(env, self, ns_string_to_utf8(env, other));
}
void NSMutableString_appendFormat(Environment& env, GuestAddr self, GuestAddr, GuestAddr format, GuestVarArgs args) {
  ns_string_append_text(env, self, ns_string_format(env, format, args));
}
void NSMutableString_setString(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  ns_string_replace_text(env, self, ns_string_to_utf8(env, other));
}
void NSMutableString_insertString(Environment& env, GuestAddr self, GuestAddr, GuestAddr other, uint32_t index) {
  std::u16string units(*ns_string_units(env, self));
  auto with = ns_string_units(env, other);
  if (index > units.size()) raise_range(env, "insertString:atIndex:");
  units.insert(index, *with);
  install_units(env, self, units);
}
void NSMutableString_deleteCharactersInRange(Environment& env, GuestAddr self, GuestAddr, NsRange range) {
  replace_range(env, self, range, 0, "deleteCharactersInRange:");
}
void NSMutableString_replaceCharactersInRange(Environment& env, GuestAddr self, GuestAddr, NsRange range,
                                              GuestAddr text) {
  replace_range(env, self, range, text, "replaceCharactersInRange:withString:");
}
uint32_t NSMutableString_replaceOccurrences(Environment& env, GuestAddr self, GuestAddr, GuestAddr target,
                                            GuestAddr replacement, uint32_t options, NsRange range) {
  auto units = ns_string_units(env, self);
  NsUnitsReplaced r = ns_units_replace_in_range(*units, *ns_string_units(env, target),
                                                *ns_string_units(env, replacement), options, range.location,
                                                range.length);
  install_units(env, self, r.units);
  return r.count;
}

constexpr HostMethod kStringEditInstanceMethods[] = {
    {"appendString:", host_fn<&NSMutableString_appendString>},
    {"appendFormat:", host_fn<&NSMutableString_appendFormat>},
    {"setString:", host_fn<&NSMutableString_setString>},
    {"insertString:atIndex:", host_fn<&NSMutableString_insertString>},
    {"deleteCharactersInRange:", host_fn<&NSMutableString_deleteCharactersInRange>},
    {"replaceCharactersInRange:withString:", host_fn<&NSMutableString_replaceCharactersInRange>},
    {"replaceOccurrencesOfString:withString:options:range:", host_fn<&NSMutableString_replaceOccurrences>},
};
constexpr HostCategoryDescriptor kStringEditCategories[] = {
    {"NSMutableString", {}, kStringEditInstanceMethods},
};

}  // namespace

std::span<const HostCategoryDescriptor> foundation_string_edit_categories() { return kStringEditCategories; }

}  // namespace vh
