// CFAttributedString on Foundation's NSAttributedString and NSMutableAttributedString: each
// function is the matching message, except the longest-effective-range reads, which walk the
// units' attribute dictionaries comparing by value. Editing batches (BeginEditing, EndEditing)
// change nothing: every edit is complete when its function returns.
//
// CFAttributedStringGetMutableString's string is an NSMutableString the attributed string keeps
// (released with it). Its text and the attributed string's are brought together at each
// CFAttributedString function: edits made through the string first become a replacement of the
// attributed string's changed span (whose attributes follow the replacement rule), then the
// string takes the attributed string's text again. Messages sent to the attributed string itself
// reach the string at the next CFAttributedString function.
#include <cstring>
#include <unordered_map>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/attributed.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_text.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/raise.h"

namespace vh {

using namespace cf_detail;

namespace {

// The mutable strings handed out, by attributed string: the string and the text both last agreed on.
struct CfAttributedStrings {
  struct Tie {
    GuestAddr string = 0;  // retained
    std::u16string agreed;
  };
  std::unordered_map<GuestAddr, Tie> ties;
  bool observer_added = false;
};

void drop_tie(Environment& env, GuestAddr obj) {
  CfAttributedStrings* s = env_state_if<CfAttributedStrings>(env);
  if (!s || s->ties.empty()) return;
  auto it = s->ties.find(obj);
  if (it == s->ties.end()) return;
  GuestAddr string = it->second.string;
  s->ties.erase(it);
  objc_release(env, string);
}

// Edits made through the tied string become one replacement in the attributed string: the span
// between the texts' common start and common end.
void take_string_edits(Environment& env, GuestAddr astr) {
  CfAttributedStrings* s = env_state_if<CfAttributedStrings>(env);
  if (!s || s->ties.empty()) return;
  auto it = s->ties.find(astr);
  if (it == s->ties.end()) return;
  const GuestAddr string = it->second.string;
  const std::u16string now = *ns_string_units(env, string);
  const std::u16string before = std::move(it->second.agreed);
  it->second.agreed = now;
  if (now == before) return;
  size_t head = 0;
  while (head < now.size() && head < before.size() && now[head] == before[head]) head++;
  size_t tail = 0;
  while (tail < now.size() - head && tail < before.size() - head &&
         now[now.size() - 1 - tail] == before[before.size() - 1 - tail])
    tail++;
  GuestAddr piece = ns_string_from_utf8(env, ns_text_from_units(std::u16string_view(now).substr(head, now.size() - head - tail)));
  const uint32_t length = uint32_t(before.size() - head - tail);
  // The attributed string may have changed by messages meanwhile: the span is cut to its text.
  const uint32_t n = send(env, astr, "length");
  if (head <= n)
    send(env, astr, "replaceCharactersInRange:withString:", {uint32_t(head), std::min<uint32_t>(length, n - uint32_t(head)), piece});
  objc_release(env, piece);
}

// The tied string takes the attributed string's text.
void give_text(Environment& env, GuestAddr astr) {
  CfAttributedStrings* s = env_state_if<CfAttributedStrings>(env);
  if (!s || s->ties.empty()) return;
  auto it = s->ties.find(astr);
  if (it == s->ties.end()) return;
  const GuestAddr string = it->second.string;
  std::u16string text = ns_attributed_string_contents(env, astr).text;
  if (*ns_string_units(env, string) != text) ns_string_replace_text(env, string, ns_text_from_units(text));
  env_state<CfAttributedStrings>(env).ties[astr].agreed = std::move(text);
}

// Every function meets the tied string first; editing functions hand it the result after.
GuestAddr reading(Environment& env, GuestAddr astr) {
  take_string_edits(env, astr);
  return astr;
}
struct Editing {
  Environment& env;
  GuestAddr astr;
  Editing(Environment& e, GuestAddr a) : env(e), astr(a) { take_string_edits(env, astr); }
  ~Editing() { give_text(env, astr); }
  Editing(const Editing&) = delete;
  Editing& operator=(const Editing&) = delete;
};

GuestAddr CFAttributedStringGetMutableString(Environment& env, GuestAddr astr) {
  take_string_edits(env, astr);
  CfAttributedStrings& s = env_state<CfAttributedStrings>(env);
  if (!s.ties.count(astr)) {
    GuestAddr string = ns_string_mutable_from_utf8(env, "");
    env_state<CfAttributedStrings>(env).ties[astr] = {string, {}};
    if (!env_state<CfAttributedStrings>(env).observer_added) {
      objc_add_free_observer(env, &drop_tie);
      env_state<CfAttributedStrings>(env).observer_added = true;
    }
  }
  give_text(env, astr);
  return env_state<CfAttributedStrings>(env).ties[astr].string;
}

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
  return objc_retain(env, send(env, reading(env, astr), "attributedSubstringFromRange:", {uint32_t(location), uint32_t(length)}));
}
GuestAddr CFAttributedStringCreateCopy(Environment& env, GuestAddr, GuestAddr astr) {
  return send(env, reading(env, astr), "copy");
}
GuestAddr CFAttributedStringCreateMutable(Environment& env, GuestAddr, int32_t) {
  return send(env, alloc_of(env, "NSMutableAttributedString"), "init");
}
GuestAddr CFAttributedStringCreateMutableCopy(Environment& env, GuestAddr, int32_t, GuestAddr astr) {
  return send(env, reading(env, astr), "mutableCopy");
}

GuestAddr CFAttributedStringGetString(Environment& env, GuestAddr astr) { return send(env, reading(env, astr), "string"); }
int32_t CFAttributedStringGetLength(Environment& env, GuestAddr astr) {
  return int32_t(send(env, reading(env, astr), "length"));
}

// The effective range goes through the app's CFRange pointer (NSRange's layout).
GuestAddr CFAttributedStringGetAttributes(Environment& env, GuestAddr astr, int32_t location, GuestAddr range_out) {
  return send(env, reading(env, astr), "attributesAtIndex:effectiveRange:", {uint32_t(location), range_out});
}
GuestAddr CFAttributedStringGetAttribute(Environment& env, GuestAddr astr, int32_t location, GuestAddr name,
                                         GuestAddr range_out) {
  return send(env, reading(env, astr), "attribute:atIndex:effectiveRange:", {name, uint32_t(location), range_out});
}

// The widest run around the location, inside the range, whose units hold what `same` finds equal
// to the location's own.
template <class Same>
void longest_run(Environment& env, GuestAddr astr, int32_t location, int32_t in_location, int32_t in_length,
                 GuestAddr range_out, std::string_view function, Same same) {
  reading(env, astr);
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
  Editing edit(env, astr);
  send(env, astr, "replaceCharactersInRange:withString:", {uint32_t(location), uint32_t(length), replacement});
}
void CFAttributedStringReplaceAttributedString(Environment& env, GuestAddr astr, int32_t location, int32_t length,
                                               GuestAddr replacement) {
  Editing edit(env, astr);
  send(env, astr, "replaceCharactersInRange:withAttributedString:", {uint32_t(location), uint32_t(length), replacement});
}
// With clearOtherAttributes the range holds exactly the dictionary's attributes; otherwise they are
// added over what it holds.
void CFAttributedStringSetAttributes(Environment& env, GuestAddr astr, int32_t location, int32_t length,
                                     GuestAddr attributes, bool clear_others) {
  Editing edit(env, astr);
  send(env, astr, clear_others ? "setAttributes:range:" : "addAttributes:range:",
       {attributes, uint32_t(location), uint32_t(length)});
}
void CFAttributedStringSetAttribute(Environment& env, GuestAddr astr, int32_t location, int32_t length, GuestAddr name,
                                    GuestAddr value) {
  Editing edit(env, astr);
  send(env, astr, "addAttribute:value:range:", {name, value, uint32_t(location), uint32_t(length)});
}
void CFAttributedStringRemoveAttribute(Environment& env, GuestAddr astr, int32_t location, int32_t length,
                                       GuestAddr name) {
  Editing edit(env, astr);
  send(env, astr, "removeAttribute:range:", {name, uint32_t(location), uint32_t(length)});
}
// A batch's ends are meeting points with the tied string, nothing more.
void CFAttributedStringEditing(Environment& env, GuestAddr astr) { Editing edit(env, astr); }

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
    {"_CFAttributedStringGetMutableString", host_fn<&CFAttributedStringGetMutableString>},
    {"_CFAttributedStringBeginEditing", host_fn<&CFAttributedStringEditing>},
    {"_CFAttributedStringEndEditing", host_fn<&CFAttributedStringEditing>},
    {"_CFAttributedStringGetTypeID", host_fn<&cf_type_id<kCfAttributedStringTypeId>>, HostCallKind::leaf},
};

}  // namespace

std::span<const HostFunctionEntry> cf_attributed_functions() { return kAttributedFunctions; }

}  // namespace vh
