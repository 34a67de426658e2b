// CFAttributedString on Foundation's NSAttributedString and NSMutableAttributedString: each
// function is the matching message, except the longest-effective-range reads, which walk the
// units' attribute dictionaries comparing by value. Editing batches (BeginEditing, EndEditing)
// change nothing: every edit is complete when its function returns.
#include <cstring>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/attributed.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/equality.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/raise.h"

namespace vh {

using namespace cf_detail;

namespace {

void write_range(Environment& env, GuestAddr out, uint32_t location, uint32_t length) {
  if (!out) return;
  uint8_t* p = mem(env).check_write(out, 8);
  std::memcpy(p, &location, 4);
  std::memcpy(p + 4, &length, 4);
}

GuestAddr CFAttributedStringCreate(Environment& env, GuestAddr, GuestAddr str, GuestAddr attributes) {
  return send(env, alloc_of(env, "NSAttributedString"), "initWithString:attributes:", {str, attributes});
}
GuestAddr CFAttributedStringCreateWithSubstring(Environment& env, GuestAddr, GuestAddr astr, int32_t location,
                                                int32_t length) {
  return objc_retain(env, send(env, astr, "attributedSubstringFromRange:", {uint32_t(location), uint32_t(length)}));
}
GuestAddr CFAttributedStringCreateCopy(Environment& env, GuestAddr, GuestAddr astr) { return send(env, astr, "copy"); }
GuestAddr CFAttributedStringCreateMutable(Environment& env, GuestAddr, int32_t) {
  return send(env, alloc_of(env, "NSMutableAttributedString"), "init");
}
GuestAddr CFAttributedStringCreateMutableCopy(Environment& env, GuestAddr, int32_t, GuestAddr astr) {
  return send(env, astr, "mutableCopy");
}

GuestAddr CFAttributedStringGetString(Environment& env, GuestAddr astr) { return send(env, astr, "string"); }
int32_t CFAttributedStringGetLength(Environment& env, GuestAddr astr) { return int32_t(send(env, astr, "length")); }

// The effective range goes through the app's CFRange pointer (NSRange's layout).
GuestAddr CFAttributedStringGetAttributes(Environment& env, GuestAddr astr, int32_t location, GuestAddr range_out) {
  return send(env, astr, "attributesAtIndex:effectiveRange:", {uint32_t(location), range_out});
}
GuestAddr CFAttributedStringGetAttribute(Environment& env, GuestAddr astr, int32_t location, GuestAddr name,
                                         GuestAddr range_out) {
  return send(env, astr, "attribute:atIndex:effectiveRange:", {name, uint32_t(location), range_out});
}

// The widest run around the location, inside the range, whose units hold what `same` finds equal
// to the location's own.
template <class Same>
void longest_run(Environment& env, GuestAddr astr, int32_t location, int32_t in_location, int32_t in_length,
                 GuestAddr range_out, std::string_view function, Same same) {
  ns_attributed_string_check_range(env, astr, uint32_t(in_location), uint32_t(in_length), function);
  if (in_location < 0 || in_length < 0 || location < in_location || location - in_location >= in_length)
    objc_raise_exception(env, "NSRangeException",
                         std::string(function) + ": index " + std::to_string(location) + " outside the range {" +
                             std::to_string(in_location) + ", " + std::to_string(in_length) + "}");
  NsAttributedStringState c = ns_attributed_string_contents(env, astr);
  size_t first = size_t(location), end = size_t(location) + 1;
  const size_t lo = size_t(std::max(in_location, 0)), hi = std::min(size_t(in_location) + size_t(in_length), c.attributes.size());
  while (first > lo && same(c.attributes[first - 1], c.attributes[size_t(location)])) first--;
  while (end < hi && same(c.attributes[end], c.attributes[size_t(location)])) end++;
  write_range(env, range_out, uint32_t(first), uint32_t(end - first));
}

// Two attribute dictionaries are the same when they hold equal entries (no dictionary counts as
// an empty one).
bool same_dictionary(Environment& env, GuestAddr a, GuestAddr b) {
  if (a == b) return true;
  if (!a || !b) return send(env, a ? a : b, "count") == 0;
  return ns_object_is_equal(env, a, b);
}

GuestAddr CFAttributedStringGetAttributesAndLongestEffectiveRange(Environment& env, GuestAddr astr, int32_t location,
                                                                   int32_t in_location, int32_t in_length,
                                                                   GuestAddr range_out) {
  longest_run(env, astr, location, in_location, in_length, range_out,
              "CFAttributedStringGetAttributesAndLongestEffectiveRange",
              [&](GuestAddr a, GuestAddr b) { return same_dictionary(env, a, b); });
  return send(env, astr, "attributesAtIndex:effectiveRange:", {uint32_t(location), 0});
}

GuestAddr CFAttributedStringGetAttributeAndLongestEffectiveRange(Environment& env, GuestAddr astr, int32_t location,
                                                                  GuestAddr name, int32_t in_location,
                                                                  int32_t in_length, GuestAddr range_out) {
  auto value = [&](GuestAddr dict) { return dict ? ns_dictionary_get(env, dict, name) : 0; };
  longest_run(env, astr, location, in_location, in_length, range_out,
              "CFAttributedStringGetAttributeAndLongestEffectiveRange", [&](GuestAddr a, GuestAddr b) {
                GuestAddr x = value(a), y = value(b);
                return x == y || (x && y && ns_object_is_equal(env, x, y));
              });
  return send(env, astr, "attribute:atIndex:effectiveRange:", {name, uint32_t(location), 0});
}

// ---- editing ----

void CFAttributedStringReplaceString(Environment& env, GuestAddr astr, int32_t location, int32_t length,
                                     GuestAddr replacement) {
  send(env, astr, "replaceCharactersInRange:withString:", {uint32_t(location), uint32_t(length), replacement});
}
void CFAttributedStringReplaceAttributedString(Environment& env, GuestAddr astr, int32_t location, int32_t length,
                                               GuestAddr replacement) {
  send(env, astr, "replaceCharactersInRange:withAttributedString:", {uint32_t(location), uint32_t(length), replacement});
}
// With clearOtherAttributes the range holds exactly the dictionary's attributes; otherwise they are
// added over what it holds.
void CFAttributedStringSetAttributes(Environment& env, GuestAddr astr, int32_t location, int32_t length,
                                     GuestAddr attributes, bool clear_others) {
  send(env, astr, clear_others ? "setAttributes:range:" : "addAttributes:range:",
       {attributes, uint32_t(location), uint32_t(length)});
}
void CFAttributedStringSetAttribute(Environment& env, GuestAddr astr, int32_t location, int32_t length, GuestAddr name,
                                    GuestAddr value) {
  send(env, astr, "addAttribute:value:range:", {name, value, uint32_t(location), uint32_t(length)});
}
void CFAttributedStringRemoveAttribute(Environment& env, GuestAddr astr, int32_t location, int32_t length,
                                       GuestAddr name) {
  send(env, astr, "removeAttribute:range:", {name, uint32_t(location), uint32_t(length)});
}
void CFAttributedStringEditing(Environment&, GuestAddr) {}

constexpr HostFunctionEntry kAttributedFunctions[] = {
    {"_CFAttributedStringCreate", host_fn<&CFAttributedStringCreate>},
    {"_CFAttributedStringCreateWithSubstring", host_fn<&CFAttributedStringCreateWithSubstring>},
    {"_CFAttributedStringCreateCopy", host_fn<&CFAttributedStringCreateCopy>},
    {"_CFAttributedStringCreateMutable", host_fn<&CFAttributedStringCreateMutable>},
    {"_CFAttributedStringCreateMutableCopy", host_fn<&CFAttributedStringCreateMutableCopy>},
    {"_CFAttributedStringGetString", host_fn<&CFAttributedStringGetString>},
    {"_CFAttributedStringGetLength", host_fn<&CFAttributedStringGetLength>},
    {"_CFAttributedStringGetAttributes", host_fn<&CFAttributedStringGetAttributes>},
    {"_CFAttributedStringGetAttribute", host_fn<&CFAttributedStringGetAttribute>},
    {"_CFAttributedStringGetAttributesAndLongestEffectiveRange",
     host_fn<&CFAttributedStringGetAttributesAndLongestEffectiveRange>},
    {"_CFAttributedStringGetAttributeAndLongestEffectiveRange",
     host_fn<&CFAttributedStringGetAttributeAndLongestEffectiveRange>},
    {"_CFAttributedStringReplaceString", host_fn<&CFAttributedStringReplaceString>},
    {"_CFAttributedStringReplaceAttributedString", host_fn<&CFAttributedStringReplaceAttributedString>},
    {"_CFAttributedStringSetAttributes", host_fn<&CFAttributedStringSetAttributes>},
    {"_CFAttributedStringSetAttribute", host_fn<&CFAttributedStringSetAttribute>},
    {"_CFAttributedStringRemoveAttribute", host_fn<&CFAttributedStringRemoveAttribute>},
    {"_CFAttributedStringBeginEditing", host_fn<&CFAttributedStringEditing>},
    {"_CFAttributedStringEndEditing", host_fn<&CFAttributedStringEditing>},
    {"_CFAttributedStringGetTypeID", host_fn<&cf_type_id<kCfAttributedStringTypeId>>, HostCallKind::leaf},
};

}  // namespace

std::span<const HostFunctionEntry> cf_attributed_functions() { return kAttributedFunctions; }

}  // namespace vh
