// NSMutableAttributedString: every edit works on a copy of the contents and installs the result
// in one piece; text edits splice units and ids, attribute edits map each distinct dictionary of
// the range once.
#include <algorithm>
#include <functional>
#include <utility>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/foundation/attributed.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/range.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"

namespace vh {

namespace {

// Replaces the units location .. location + length - 1 with the new units and ids.
void replace_range(Environment& env, GuestAddr obj, uint32_t location, uint32_t length, std::u16string_view units,
                   std::span<const GuestAddr> ids, std::string_view method) {
  const uint32_t n = ns_attributed_string_check_range(env, obj, location, length, method);
  ns_attributed_string_check_size(env, uint64_t(n) - length + units.size());
  NsAttributedStringState c = ns_attributed_string_contents(env, obj);
  c.text.replace(location, length, units);
  auto at = c.attributes.begin() + location;
  at = c.attributes.erase(at, at + length);
  c.attributes.insert(at, ids.begin(), ids.end());
  ns_attributed_string_set_contents(env, obj, std::move(c.text), std::move(c.attributes));
}

// The dictionary of every unit of the range becomes transform(dictionary), which returns +1; each
// distinct old id is transformed once and its units share the result.
void map_attributes(Environment& env, GuestAddr obj, uint32_t location, uint32_t length, std::string_view method,
                    const std::function<GuestAddr(GuestAddr)>& transform) {
  ns_attributed_string_check_range(env, obj, location, length, method);
  NsAttributedStringState c = ns_attributed_string_contents(env, obj);
  std::vector<std::pair<GuestAddr, GuestAddr>> memo;  // (old id, new id), in order of first appearance
  GuestAddr last_old = 0, last_new = 0;
  bool have_last = false;
  for (uint32_t i = location; i < location + length; i++) {
    GuestAddr old = c.attributes[i];
    if (!have_last || old != last_old) {
      auto found = std::find_if(memo.begin(), memo.end(), [&](const auto& p) { return p.first == old; });
      if (found == memo.end()) {
        memo.emplace_back(old, transform(old));
        found = memo.end() - 1;
      }
      last_old = old, last_new = found->second, have_last = true;
    }
    c.attributes[i] = last_new;
  }
  ns_attributed_string_set_contents(env, obj, std::move(c.text), std::move(c.attributes));
  for (const auto& [old, made] : memo) objc_release(env, made);
}

void NSMutableAttributedString_replaceCharacters_withString(Environment& env, GuestAddr self, GuestAddr, NsRange r,
                                                            GuestAddr string) {
  constexpr std::string_view kMethod = "replaceCharactersInRange:withString:";
  // The text first: an app's string subclass may run code that edits the receiver.
  std::u16string units = string ? *ns_string_units(env, string) : std::u16string();
  const uint32_t n = ns_attributed_string_check_range(env, self, r.location, r.length, kMethod);
  GuestAddr made = 0;
  GuestAddr inherited = 0;
  if (!units.empty()) {
    const std::vector<GuestAddr> current = ns_attributed_string_contents(env, self).attributes;
    if (r.length > 0 && r.location < n) inherited = current[r.location];
    else if (r.location > 0 && r.location <= n) inherited = current[r.location - 1];
    else if (r.location == 0 && n > 0) inherited = current[0];
    if (!inherited) inherited = made = ns_dictionary_from_pairs(env, {});
  }
  std::vector<GuestAddr> ids(units.size(), inherited);
  replace_range(env, self, r.location, r.length, units, ids, kMethod);
  objc_release(env, made);
}
void replace_with_contents_of(Environment& env, GuestAddr self, uint32_t location, uint32_t length, GuestAddr other,
                              std::string_view method) {
  NsAttributedStringState c = ns_attributed_string_contents(env, other);
  replace_range(env, self, location, length, c.text, c.attributes, method);
}
void NSMutableAttributedString_replaceCharacters_withAttributedString(Environment& env, GuestAddr self, GuestAddr,
                                                                      NsRange r, GuestAddr other) {
  replace_with_contents_of(env, self, r.location, r.length, other, "replaceCharactersInRange:withAttributedString:");
}
void NSMutableAttributedString_insertAttributedString(Environment& env, GuestAddr self, GuestAddr, GuestAddr other,
                                                      uint32_t index) {
  replace_with_contents_of(env, self, index, 0, other, "insertAttributedString:atIndex:");
}
void NSMutableAttributedString_appendAttributedString(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  const uint32_t n = uint32_t(ns_attributed_string_contents(env, self).text.size());
  replace_with_contents_of(env, self, n, 0, other, "appendAttributedString:");
}
void NSMutableAttributedString_deleteCharactersInRange(Environment& env, GuestAddr self, GuestAddr, NsRange r) {
  replace_range(env, self, r.location, r.length, {}, {}, "deleteCharactersInRange:");
}
void NSMutableAttributedString_setAttributedString(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  NsAttributedStringState c = ns_attributed_string_contents(env, other);
  ns_attributed_string_set_contents(env, self, std::move(c.text), std::move(c.attributes));
}

void NSMutableAttributedString_setAttributes(Environment& env, GuestAddr self, GuestAddr, GuestAddr dict, NsRange r) {
  map_attributes(env, self, r.location, r.length, "setAttributes:range:", [&](GuestAddr) {
    return dict ? objc_send_named(env, dict, "copy") : ns_dictionary_from_pairs(env, {});
  });
}
void NSMutableAttributedString_addAttribute(Environment& env, GuestAddr self, GuestAddr, GuestAddr name,
                                            GuestAddr value, NsRange r) {
  if (!value)
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "NSConcreteMutableAttributedString addAttribute:value:range:: nil value");
  map_attributes(env, self, r.location, r.length, "addAttribute:value:range:", [&](GuestAddr d) {
    GuestAddr m = objc_send_named(env, d, "mutableCopy");
    objc_send_named(env, m, "setObject:forKey:", {value, name});
    return m;
  });
}
void NSMutableAttributedString_addAttributes(Environment& env, GuestAddr self, GuestAddr, GuestAddr dict, NsRange r) {
  map_attributes(env, self, r.location, r.length, "addAttributes:range:", [&](GuestAddr d) {
    GuestAddr m = objc_send_named(env, d, "mutableCopy");
    if (dict) objc_send_named(env, m, "addEntriesFromDictionary:", {dict});
    return m;
  });
}
void NSMutableAttributedString_removeAttribute(Environment& env, GuestAddr self, GuestAddr, GuestAddr name,
                                               NsRange r) {
  map_attributes(env, self, r.location, r.length, "removeAttribute:range:", [&](GuestAddr d) {
    GuestAddr m = objc_send_named(env, d, "mutableCopy");
    objc_send_named(env, m, "removeObjectForKey:", {name});
    return m;
  });
}

constexpr HostMethod kAttributedEditMutableMethods[] = {
    {"replaceCharactersInRange:withString:", host_fn<&NSMutableAttributedString_replaceCharacters_withString>},
    {"replaceCharactersInRange:withAttributedString:",
     host_fn<&NSMutableAttributedString_replaceCharacters_withAttributedString>},
    {"insertAttributedString:atIndex:", host_fn<&NSMutableAttributedString_insertAttributedString>},
    {"appendAttributedString:", host_fn<&NSMutableAttributedString_appendAttributedString>},
    {"deleteCharactersInRange:", host_fn<&NSMutableAttributedString_deleteCharactersInRange>},
    {"setAttributedString:", host_fn<&NSMutableAttributedString_setAttributedString>},
    {"setAttributes:range:", host_fn<&NSMutableAttributedString_setAttributes>},
    {"addAttribute:value:range:", host_fn<&NSMutableAttributedString_addAttribute>},
    {"addAttributes:range:", host_fn<&NSMutableAttributedString_addAttributes>},
    {"removeAttribute:range:", host_fn<&NSMutableAttributedString_removeAttribute>},
    {"beginEditing", &host_stub_return_void},
    {"endEditing", &host_stub_return_void},
};
constexpr HostClassDescriptor kAttributedEditClasses[] = {
    {"NSMutableAttributedString", {}, kAttributedEditMutableMethods, "NSAttributedString"},
};

}  // namespace

std::span<const HostClassDescriptor> foundation_attributed_edit_classes() { return kAttributedEditClasses; }

}  // namespace vh
