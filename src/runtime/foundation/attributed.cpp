/*
 * Implements attributed strings as UTF-16 text plus a parallel list of attribute dictionaries, one
 * id per unit, and paragraph styles as a small block of raw words. Initialisers, copies,
 * substrings and decoding end in ns_attributed_string_set_contents, which retains the new ids,
 * swaps the state in and releases the old ids. Readers check their index or range first, then
 * widen outwards from a unit or walk forward to turn the per-unit ids back into runs. Some runs
 * are by object identity, others by equality, and the difference is visible to the app. The tables
 * at the end bind these functions to selectors.
 */
#include "runtime/foundation/attributed.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/range.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_text.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// The one bit of the options word that is read here; any other option bit has no effect.
constexpr uint32_t kEnumerationReverse = 2;
// Ends in a space so that a method name can be appended directly, giving for example
// "NSConcreteAttributedString initWithString:: nil value".
constexpr const char* kReasonClass = "NSConcreteAttributedString ";

NsAttributedStringState* state_of(Environment& env, GuestAddr obj) {
  return objc_host_object_get_nsattributedstring(objc_runtime(env), obj);
}

// One run of units: where it starts, how many units, and the value they share.
struct Run {
  uint32_t location;
  uint32_t length;
  // The whole dictionary in one enumeration and the named attribute's value in the other; nil
  // where the run has none.
  GuestAddr value;
};

// Same id, or two non-nil values that ns_object_is_equal(w, v) accepts.
bool same_value(Environment& env, GuestAddr w, GuestAddr v) {
  return w == v || (w && v && ns_object_is_equal(env, w, v));
}

// The value of one attribute name in a unit's dictionary; consecutive units mostly share their
// dictionary, so the last lookup is kept.
struct AttributeLookup {
  // One lookup serves one name over one scan. A text of 500 units sharing a dictionary costs a
  // single dictionary read instead of 500.
  Environment& env;
  GuestAddr name;
  GuestAddr last_dict = 0;
  GuestAddr last_value = 0;
  bool primed = false;
  GuestAddr operator()(GuestAddr dict) {
    if (!primed || dict != last_dict) {
      last_dict = dict;
      // A unit without a dictionary counts as having no value for the name, so such units form
      // runs with units whose dictionary lacks it.
      last_value = dict ? ns_dictionary_get(env, dict, name) : 0;
      primed = true;
    }
    return last_value;
  }
};

// The stretch of units around index whose ids are the same object.
NsRange identity_run(std::span<const GuestAddr> ids, uint32_t index) {
  // The index must already be inside ids, since ids[index] is read unchecked. With ids A, A, B,
  // index 1 gives {0, 2} and index 2 gives {2, 1}.
  uint32_t first = index, last = index;
  while (first > 0 && ids[first - 1] == ids[index]) --first;
  while (last + 1 < ids.size() && ids[last + 1] == ids[index]) ++last;
  return {first, last - first + 1};
}

// The out pointer is optional for the app, so nil means the range is not wanted. Otherwise two
// words are written, the location first and the length four bytes after it.
void write_range(Environment& env, GuestAddr out, NsRange r) {
  if (!out) return;
  GuestMemory& mem = env_cpu(env).memory();
  mem.write_u32(out, r.location);
  mem.write_u32(out + 4, r.length);
}

// Returned at +1: the caller releases it once the contents hold their own retains.
GuestAddr new_empty_dictionary(Environment& env) { return ns_dictionary_from_pairs(env, {}); }

// Contents with the one dictionary d (not consumed) in every unit of the string's text.
void install_text_with(Environment& env, GuestAddr obj, GuestAddr string, GuestAddr d) {
  // Copies the units out, because the text is moved into the new state while the source string
  // must keep its own. An empty text installs no ids, so nothing retains d and the caller's
  // release gives up the only reference taken for it.
  std::u16string text = *ns_string_units(env, string);
  std::vector<GuestAddr> ids(text.size(), d);
  ns_attributed_string_set_contents(env, obj, std::move(text), std::move(ids));
}

// Returned at +1. The dictionaries are shared with the source, not copied; set_contents gives the
// new object its own retain for each unit.
GuestAddr new_of_class(Environment& env, std::string_view class_name, const NsAttributedStringState& contents) {
  GuestAddr obj = objc_alloc_instance(env, objc_class_by_name(env, class_name));
  ns_attributed_string_set_contents(env, obj, contents.text, contents.attributes);
  return obj;
}

}  // namespace

void ns_attributed_string_check_size(Environment& env, uint64_t units) {
  // Host cost of one unit, a 2-byte char16_t and a 4-byte guest address, doubled: 12 bytes. A text
  // of 1,000,000 units is therefore weighed as 12,000,000 bytes. The count is 64-bit so the
  // product does not wrap for a 32-bit length.
  constexpr uint64_t kUnitHostBytes = 2 * (sizeof(char16_t) + sizeof(GuestAddr));
  if (units * kUnitHostBytes >= kGuestGrowthLimit) [[unlikely]]
    env_crash_too_large(env, units * kUnitHostBytes, "NSAttributedString: a text");
}

// The text and the ids must have the same length, as readers index one by positions checked
// against the other. The caller keeps its own references: a dictionary passed in at +1 still has
// to be released afterwards.
void ns_attributed_string_set_contents(Environment& env, GuestAddr obj, std::u16string text,
                                       std::vector<GuestAddr> attributes) {
  ns_attributed_string_check_size(env, text.size());
  // Retaining comes before the old ids are released, so a dictionary present in both the old and
  // the new contents never drops to zero in between. A dictionary covering 3 units gets 3 retains.
  objc_retain_all(env, attributes);
  std::vector<GuestAddr> old;
  // The old ids are moved out before the insert, since the insert replaces the state they live in
  // and their retains would be lost.
  if (NsAttributedStringState* s = state_of(env, obj)) old = std::move(s->attributes);
  objc_host_object_insert_nsattributedstring(objc_runtime(env), obj,
                                             NsAttributedStringState{std::move(text), std::move(attributes)});
  ns_attributed_string_update_views(env, obj);
  // Releasing comes last because it can destroy dictionaries; by then the object and its views
  // already have the new contents.
  objc_release_all(env, old);
}

// Returns the text length so that a caller need not look it up again. An object without state
// counts as length 0, and an empty range at the very end, such as {5, 0} in length 5, is accepted.
uint32_t ns_attributed_string_check_range(Environment& env, GuestAddr obj, uint32_t location, uint32_t length,
                                          std::string_view method) {
  NsAttributedStringState* s = state_of(env, obj);
  const uint32_t n = s ? uint32_t(s->text.size()) : 0;
  // The sum is taken in 64 bits: location 0xFFFFFFFF with length 2 would wrap to 1 in 32 bits and
  // pass.
  if (uint64_t(location) + length > n)
    objc_raise_exception(env, "NSRangeException",
                         std::string(method) + ": Range or index out of bounds ({" + std::to_string(location) + ", " +
                             std::to_string(length) + "} in length " + std::to_string(n) + ")");
  return n;
}

// A copy of the state, empty if there is none. It adds no retains, so its ids stay valid only as
// long as something else, normally the object itself, holds them.
NsAttributedStringState ns_attributed_string_contents(Environment& env, GuestAddr obj) {
  NsAttributedStringState* s = state_of(env, obj);
  return s ? *s : NsAttributedStringState{};
}

namespace {

// ---- initialisers

GuestAddr NSAttributedString_initWithString_attributes(Environment& env, GuestAddr self, GuestAddr, GuestAddr string,
                                                       GuestAddr attributes) {
  if (!string)
    objc_raise_exception(env, "NSInvalidArgumentException",
                         std::string(kReasonClass) + "initWithString:attributes:: nil value");
  // Copying detaches the units from a dictionary the app may go on changing. Both branches leave d
  // at +1, so the single release below fits either: for a 3-unit text the count goes from 1 to 4
  // and back to 3, one per unit.
  GuestAddr d = attributes ? objc_send_message(env, attributes, objc_intern_selector(env, "copy")).first
                           : new_empty_dictionary(env);
  install_text_with(env, self, string, d);
  objc_release(env, d);
  return self;
}
GuestAddr NSAttributedString_initWithString(Environment& env, GuestAddr self, GuestAddr, GuestAddr string) {
  if (!string)
    objc_raise_exception(env, "NSInvalidArgumentException", std::string(kReasonClass) + "initWithString:: nil value");
  // Units of a plain string share one empty dictionary instead of nil, so
  // attributesAtIndex:effectiveRange: has an object to return for them.
  GuestAddr d = new_empty_dictionary(env);
  install_text_with(env, self, string, d);
  objc_release(env, d);
  return self;
}
GuestAddr NSAttributedString_init(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr d = new_empty_dictionary(env);
  ns_attributed_string_set_contents(env, self, {}, {});
  objc_release(env, d);
  return self;
}
GuestAddr NSAttributedString_initWithAttributedString(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  // Works on a copy, so the source keeps its text and ids; a source without state produces an
  // empty string.
  NsAttributedStringState c = ns_attributed_string_contents(env, other);
  ns_attributed_string_set_contents(env, self, std::move(c.text), std::move(c.attributes));
  return self;
}
void NSAttributedString_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> ids;
  // The ids are copied out so that the loop holds no pointer into the state store while releases
  // destroy objects. One release per unit matches the one retain per unit taken in set_contents.
  if (NsAttributedStringState* s = state_of(env, self)) ids = s->attributes;
  for (GuestAddr id : ids)
    if (id) objc_release(env, id);
  objc_free_object(env, self);
}

// ---- reading

GuestAddr NSAttributedString_string(Environment& env, GuestAddr self, GuestAddr) {
  NsAttributedStringState* s = state_of(env, self);
  // Builds a new autoreleased string on each call, so two calls do not return the same object.
  return objc_autorelease(env, ns_string_from_utf8(env, s ? ns_text_from_units(s->text) : std::string()));
}
uint32_t NSAttributedString_length(Environment& env, GuestAddr self, GuestAddr) {
  NsAttributedStringState* s = state_of(env, self);
  return s ? uint32_t(s->text.size()) : 0;
}
void check_index(Environment& env, GuestAddr self, uint32_t index, std::string_view method) {
  NsAttributedStringState* s = state_of(env, self);
  // The index must name a real unit, unlike a range, which may end at the length. With 5 units
  // index 5 raises, and an empty text raises for index 0. Callers read the state straight after
  // this without testing it again.
  if (!s || index >= s->text.size())
    objc_raise_exception(env, "NSRangeException",
                         std::string(kReasonClass) + std::string(method) + ": index " + std::to_string(index) +
                             " out of bounds");
}
GuestAddr NSAttributedString_attributesAtIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t index,
                                               GuestAddr range_out) {
  check_index(env, self, index, "attributesAtIndex:effectiveRange:");
  const std::vector<GuestAddr>& ids = state_of(env, self)->attributes;
  // The range is by identity: two adjacent dictionaries that are equal but separate objects end
  // the run here, whereas the longestEffectiveRange form joins them.
  write_range(env, range_out, identity_run(ids, index));
  return ids[index];
}
GuestAddr NSAttributedString_attribute_atIndex(Environment& env, GuestAddr self, GuestAddr, GuestAddr name,
                                               uint32_t index, GuestAddr range_out) {
  check_index(env, self, index, "attribute:atIndex:effectiveRange:");
  // A copy, so the scan does not depend on a reference into the store while equality calls run.
  const std::vector<GuestAddr> ids = state_of(env, self)->attributes;
  AttributeLookup lookup{env, name};
  const GuestAddr v = lookup(ids[index]);
  // The scan is skipped when no range is wanted. It compares the attribute's value, not the
  // dictionary: if units 0 to 1 use A and unit 2 uses B, and both hold the same font, index 0
  // gives {0, 3}.
  if (range_out) {
    uint32_t first = index, last = index;
    while (first > 0 && same_value(env, lookup(ids[first - 1]), v)) --first;
    while (last + 1 < ids.size() && same_value(env, lookup(ids[last + 1]), v)) ++last;
    write_range(env, range_out, {first, last - first + 1});
  }
  return v;
}
// The longest stretch around index, inside the limit, whose units hold equal values (by `value`);
// the limit must lie in the text and hold the index.
template <class Value>
NsRange longest_run(Environment& env, GuestAddr self, uint32_t index, NsRange limit, std::string_view method,
                    Value value) {
  // Checked first so that the state is known to exist before its ids are read below.
  check_index(env, self, index, method);
  ns_attributed_string_check_range(env, self, limit.location, limit.length, std::string(kReasonClass) + std::string(method));
  // The first test keeps the subtraction from going below zero. For a limit of {2, 3}, index 4
  // gives 2 and passes while index 5 gives 3 and raises; a limit of length 0 rejects every index.
  if (index < limit.location || index - limit.location >= limit.length)
    objc_raise_exception(env, "NSRangeException",
                         std::string(kReasonClass) + std::string(method) + ": index " + std::to_string(index) +
                             " outside the range {" + std::to_string(limit.location) + ", " +
                             std::to_string(limit.length) + "}");
  const std::vector<GuestAddr> ids = state_of(env, self)->attributes;
  // Each neighbour is compared with the value at index itself, not with the unit next to it. The
  // end of the limit cannot wrap in 32 bits, because the range check has already placed it within
  // the text.
  const GuestAddr v = value(ids[index]);
  uint32_t first = index, last = index;
  while (first > limit.location && same_value(env, value(ids[first - 1]), v)) --first;
  while (last + 1 < limit.location + limit.length && same_value(env, value(ids[last + 1]), v)) ++last;
  return {first, last - first + 1};
}
GuestAddr NSAttributedString_attributesAtIndex_longest(Environment& env, GuestAddr self, GuestAddr, uint32_t index,
                                                       GuestAddr range_out, NsRange limit) {
  // The value is the dictionary itself, so same_value compares whole dictionaries by equality and
  // joins separate but equal ones.
  NsRange r = longest_run(env, self, index, limit, "attributesAtIndex:longestEffectiveRange:inRange:",
                          [](GuestAddr dict) { return dict; });
  write_range(env, range_out, r);
  return state_of(env, self)->attributes[index];
}
GuestAddr NSAttributedString_attribute_atIndex_longest(Environment& env, GuestAddr self, GuestAddr, GuestAddr name,
                                                       uint32_t index, GuestAddr range_out, NsRange limit) {
  AttributeLookup lookup{env, name};
  NsRange r = longest_run(env, self, index, limit, "attribute:atIndex:longestEffectiveRange:inRange:",
                          [&](GuestAddr dict) { return lookup(dict); });
  write_range(env, range_out, r);
  // Asked again for the unit at index, because the lookup was last used on a neighbour whose value
  // may be a different, merely equal object.
  return lookup(state_of(env, self)->attributes[index]);
}
// The result has the immutable class even when the receiver is mutable. The range counts UTF-16
// units, so it can cut between the two halves of a surrogate pair.
GuestAddr NSAttributedString_attributedSubstringFromRange(Environment& env, GuestAddr self, GuestAddr, NsRange r) {
  ns_attributed_string_check_range(env, self, r.location, r.length, "attributedSubstringFromRange:");
  const NsAttributedStringState* s = state_of(env, self);
  NsAttributedStringState part;
  // Without state only {0, 0} gets past the range check, and the result is then an empty string.
  if (s) {
    part.text = s->text.substr(r.location, r.length);
    part.attributes.assign(s->attributes.begin() + r.location, s->attributes.begin() + r.location + r.length);
  }
  return objc_autorelease(env, new_of_class(env, "NSAttributedString", part));
}
GuestAddr NSAttributedString_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  // Makes a new object even for an immutable receiver, returned at +1 as copy methods are expected
  // to do.
  return new_of_class(env, "NSAttributedString", ns_attributed_string_contents(env, self));
}
GuestAddr NSAttributedString_mutableCopyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return new_of_class(env, "NSMutableAttributedString", ns_attributed_string_contents(env, self));
}

bool NSAttributedString_isEqual(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  if (!other || !objc_is_kind_of_class_named(env, other, "NSAttributedString")) return false;
  const NsAttributedStringState a = ns_attributed_string_contents(env, self);
  const NsAttributedStringState b = ns_attributed_string_contents(env, other);
  // Equal texts also mean equally long id lists, one id per unit, which is what lets the loop
  // index b by a's positions.
  if (a.text != b.text) return false;
  GuestAddr last_a = 0, last_b = 0;  // the last pair found equal
  for (size_t i = 0; i < a.attributes.size(); i++) {
    GuestAddr x = a.attributes[i], y = b.attributes[i];
    // Skips the deep comparison inside a run. If 100 units hold X on one side and an equal but
    // separate Y on the other, only the first unit calls ns_object_is_equal.
    if (x == y || (x == last_a && y == last_b && x)) continue;
    if (!ns_object_is_equal(env, x, y)) return false;
    last_a = x, last_b = y;
  }
  return true;
}
uint32_t NSAttributedString_hash(Environment& env, GuestAddr self, GuestAddr) {
  NsAttributedStringState* s = state_of(env, self);
  // Hashes the text alone. That agrees with isEqual:, since equal objects have equal texts;
  // strings differing only in attributes share a hash.
  return s ? ns_string_hash(ns_text_from_units(s->text)) : 0;
}
GuestAddr NSAttributedString_description(Environment& env, GuestAddr self, GuestAddr) {
  const NsAttributedStringState c = ns_attributed_string_contents(env, self);
  std::string out;
  for (uint32_t i = 0; i < c.text.size();) {
    // The run found starts exactly at i, because the previous step ended where the id changed.
    // Each pass therefore prints a new piece of text followed by its dictionary.
    NsRange r = identity_run(c.attributes, i);
    out += ns_text_from_units(std::u16string_view(c.text).substr(r.location, r.length));
    out += ns_object_description_text(env, c.attributes[i]);
    i = r.location + r.length;
  }
  return objc_autorelease(env, ns_string_from_utf8(env, out));
}

// Both enumerations: the runs of equal values inside the range, fixed before the first call.
void enumerate_runs(Environment& env, GuestAddr self, const char* method, std::optional<GuestAddr> name, NsRange r,
                    uint32_t options, GuestAddr block) {
  ns_check_block(env, block, method);
  ns_attributed_string_check_range(env, self, r.location, r.length, "enumerateAttributes");
  const std::vector<GuestAddr> ids = ns_attributed_string_contents(env, self).attributes;
  // An absent name means whole dictionaries are enumerated, and the lookup then goes unused.
  AttributeLookup lookup{env, name.value_or(0)};
  auto value_at = [&](uint32_t i) { return name ? lookup(ids[i]) : ids[i]; };
  std::vector<Run> runs;
  const uint32_t end = r.location + r.length;
  // Starts at the range's own location, so runs are clipped to the range. With ids A, A, B and
  // range {1, 2} the runs are {1, 1} and {2, 1}. An empty range yields no runs.
  for (uint32_t i = r.location; i < end;) {
    Run run{i, 1, value_at(i)};
    while (i + run.length < end && same_value(env, value_at(i + run.length), run.value)) ++run.length;
    runs.push_back(run);
    i += run.length;
  }
  // Only the order of the runs is turned round; each still reports its lowest position and its
  // length.
  if (options & kEnumerationReverse) std::reverse(runs.begin(), runs.end());
  ns_call_block_with_stop(env, block, method, runs.size(), [&](uint64_t k) {
    const Run& run = runs[size_t(k)];
    // The block's arguments in order: the value, then the range as its two words.
    return std::vector<uint32_t>{run.value, run.location, run.length};
  });
}
void NSAttributedString_enumerateAttributes(Environment& env, GuestAddr self, GuestAddr, NsRange r, uint32_t options,
                                            GuestAddr block) {
  enumerate_runs(env, self, "-[NSAttributedString enumerateAttributesInRange:options:usingBlock:]", std::nullopt, r,
                 options, block);
}
void NSAttributedString_enumerateAttribute(Environment& env, GuestAddr self, GuestAddr, GuestAddr name, NsRange r,
                                           uint32_t options, GuestAddr block) {
  enumerate_runs(env, self, "-[NSAttributedString enumerateAttribute:inRange:options:usingBlock:]", name, r, options,
                 block);
}

// ---- paragraph styles

enum StyleWord : size_t {
  // Positions in the state's words array. The order must match kDefaultStyle, which is filled by
  // position; kStyleWords comes last so that it equals the number of words, 13.
  kLineSpacing, kParagraphSpacing, kFirstLineHeadIndent, kHeadIndent, kTailIndent, kMinimumLineHeight,
  kMaximumLineHeight, kLineHeightMultiple, kParagraphSpacingBefore, kHyphenationFactor, kAlignment,
  kLineBreakMode, kBaseWritingDirection, kStyleWords
};
// Position 10, kAlignment, starts at 4 and position 12, kBaseWritingDirection, at 0xFFFFFFFF,
// which is -1 as a signed word; the others start at zero.
constexpr NsParagraphStyleState kDefaultStyle{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0xFFFFFFFFu}};

NsParagraphStyleState* style_of(Environment& env, GuestAddr obj) {
  return objc_host_object_get_nsparagraphstyle(objc_runtime(env), obj);
}
// Gives a setter a complete state to write into: setting one word on an object without state
// leaves the other twelve at their defaults. An existing state is returned as it is, so init does
// not reset one.
NsParagraphStyleState& style_or_default(Environment& env, GuestAddr obj) {
  if (NsParagraphStyleState* s = style_of(env, obj)) return *s;
  return objc_host_object_insert_nsparagraphstyle(objc_runtime(env), obj, kDefaultStyle);
}

GuestAddr NSParagraphStyle_class_defaultParagraphStyle(Environment& env, GuestAddr self, GuestAddr) {
  // A new object for each call, so changing the style returned to one caller does not alter
  // another's default.
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, self));
  objc_host_object_insert_nsparagraphstyle(objc_runtime(env), obj, kDefaultStyle);
  return objc_autorelease(env, obj);
}
GuestAddr NSParagraphStyle_init(Environment& env, GuestAddr self, GuestAddr) {
  style_or_default(env, self);
  return self;
}
GuestAddr style_copy(Environment& env, GuestAddr self, std::string_view class_name) {
  NsParagraphStyleState* s = style_of(env, self);
  // The words are copied out before the new object is allocated and stored, so nothing depends on
  // a pointer into the store across the insert. They are plain values and need no retains.
  NsParagraphStyleState words = s ? *s : kDefaultStyle;
  GuestAddr obj = objc_alloc_instance(env, objc_class_by_name(env, class_name));
  objc_host_object_insert_nsparagraphstyle(objc_runtime(env), obj, words);
  return obj;
}
GuestAddr NSParagraphStyle_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return style_copy(env, self, "NSParagraphStyle");
}
GuestAddr NSParagraphStyle_mutableCopyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return style_copy(env, self, "NSMutableParagraphStyle");
}
// One instantiation per word. An object without state reads as the defaults, and reading does not
// create a state for it.
template <size_t W>
uint32_t NSParagraphStyle_get(Environment& env, GuestAddr self, GuestAddr) {
  NsParagraphStyleState* s = style_of(env, self);
  return (s ? *s : kDefaultStyle).words[W];
}
// The word is stored bit for bit, with no conversion or range check, and the getter hands the same
// 32 bits back.
template <size_t W>
void NSMutableParagraphStyle_set(Environment& env, GuestAddr self, GuestAddr, uint32_t word) {
  style_or_default(env, self).words[W] = word;
}

// Both macros take the full row of VH_STYLE_FIELDS and use only part of it: this one the getter,
// the next one the setter.
#define VH_STYLE_FIELD(getter, setter, word)                   \
  {getter, host_fn<&NSParagraphStyle_get<word>>},
#define VH_STYLE_SETTER(getter, setter, word)                  \
  {setter, host_fn<&NSMutableParagraphStyle_set<word>>},
// The single list behind both method tables, so a getter and its setter cannot end up on different
// words. A new property needs a row here, a word in StyleWord and a default.
#define VH_STYLE_FIELDS(X)                                                  \
  X("lineSpacing", "setLineSpacing:", kLineSpacing)                          \
  X("paragraphSpacing", "setParagraphSpacing:", kParagraphSpacing)           \
  X("firstLineHeadIndent", "setFirstLineHeadIndent:", kFirstLineHeadIndent)  \
  X("headIndent", "setHeadIndent:", kHeadIndent)                             \
  X("tailIndent", "setTailIndent:", kTailIndent)                             \
  X("minimumLineHeight", "setMinimumLineHeight:", kMinimumLineHeight)        \
  X("maximumLineHeight", "setMaximumLineHeight:", kMaximumLineHeight)        \
  X("lineHeightMultiple", "setLineHeightMultiple:", kLineHeightMultiple)     \
  X("paragraphSpacingBefore", "setParagraphSpacingBefore:", kParagraphSpacingBefore) \
  X("hyphenationFactor", "setHyphenationFactor:", kHyphenationFactor)        \
  X("alignment", "setAlignment:", kAlignment)                                \
  X("lineBreakMode", "setLineBreakMode:", kLineBreakMode)                    \
  X("baseWritingDirection", "setBaseWritingDirection:", kBaseWritingDirection)

constexpr HostMethod kStyleClassMethods[] = {
    {"defaultParagraphStyle", host_fn<&NSParagraphStyle_class_defaultParagraphStyle>},
};
constexpr HostMethod kStyleMethods[] = {
    {"init", host_fn<&NSParagraphStyle_init>},
    {"copyWithZone:", host_fn<&NSParagraphStyle_copyWithZone>},
    {"mutableCopyWithZone:", host_fn<&NSParagraphStyle_mutableCopyWithZone>},
    VH_STYLE_FIELDS(VH_STYLE_FIELD)
};
// Setters only; the getters, init and the copy methods come from NSParagraphStyle through the
// superclass.
constexpr HostMethod kMutableStyleMethods[] = {VH_STYLE_FIELDS(VH_STYLE_SETTER)};
// Stops the build when a word is added without a row in the list, or the other way round.
static_assert(std::size(kMutableStyleMethods) == kStyleWords);

// Keyed coding: the text, and its runs of one attribute dictionary (by identity) as two arrays,
// the dictionaries (NSNull for a run without one) and the runs' lengths.
void NSAttributedString_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  NsAttributedStringState c = ns_attributed_string_contents(env, self);
  // Stands in for nil so that both arrays keep one entry per run and stay parallel. Ids A, A, nil
  // are written as dictionaries A, null and lengths 2, 1.
  GuestAddr null = objc_send_class_message(env, "NSNull", "null", {}).first;
  std::vector<GuestAddr> dictionaries, lengths;
  for (size_t i = 0; i < c.text.size();) {
    size_t j = i;
    while (j < c.text.size() && c.attributes[j] == c.attributes[i]) j++;
    dictionaries.push_back(c.attributes[i] ? c.attributes[i] : null);
    lengths.push_back(ns_number_new_autoreleased(env, NumberValue::of_uint(j - i)));
    i = j;
  }
  GuestAddr array_class = objc_class_by_name(env, "NSArray");
  GuestAddr text = objc_autorelease(env, ns_string_from_utf8(env, ns_text_from_units(c.text)));
  GuestAddr runs = objc_autorelease(env, ns_array_new_with_objects(env, array_class, dictionaries));
  GuestAddr counts = objc_autorelease(env, ns_array_new_with_objects(env, array_class, lengths));
  // The three keys must stay the same as those read in initWithCoder:, or archives written here no
  // longer decode.
  objc_send_named(env, coder, "encodeObject:forKey:", {text, ns_string_intern(env, "NSString")});
  objc_send_named(env, coder, "encodeObject:forKey:", {runs, ns_string_intern(env, "NSAttributes")});
  objc_send_named(env, coder, "encodeObject:forKey:", {counts, ns_string_intern(env, "NSAttributeInfo")});
}
// Runs past the text are cut; a text longer than its runs has no attributes in the rest.
GuestAddr NSAttributedString_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  GuestAddr text = objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, "NSString")});
  GuestAddr runs = objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, "NSAttributes")});
  GuestAddr counts = objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, "NSAttributeInfo")});
  std::u16string units = *ns_string_units(env, text);
  // Starts with nil in every unit, so units that no run reaches, or an archive without the two
  // arrays, simply have no attributes.
  std::vector<GuestAddr> attributes(units.size(), 0);
  std::vector<GuestAddr> dictionaries = runs ? ns_array_to_vec(env, runs) : std::vector<GuestAddr>{};
  std::vector<GuestAddr> lengths = counts ? ns_array_to_vec(env, counts) : std::vector<GuestAddr>{};
  GuestAddr null = objc_send_class_message(env, "NSNull", "null", {}).first;
  size_t at = 0;
  // Stops at the shorter array, so a dictionary without a length, or a length without a
  // dictionary, is ignored.
  for (size_t r = 0; r < std::min(dictionaries.size(), lengths.size()) && at < units.size(); r++) {
    const uint64_t n = objc_send_named(env, lengths[r], "unsignedIntValue");
    const GuestAddr d = dictionaries[r] == null ? 0 : dictionaries[r];
    // The second bound keeps the writes inside the text whatever length the archive gives: with 3
    // units and lengths 2 and 5, the second run fills only unit 2.
    for (uint64_t k = 0; k < n && at < units.size(); k++) attributes[at++] = d;
  }
  // Until this call the dictionaries are only borrowed from the decoded arrays; here the object
  // takes its own retains.
  ns_attributed_string_set_contents(env, self, std::move(units), std::move(attributes));
  return self;
}

// isEqual: and isEqualToAttributedString: share one function, which tests the other object's class
// itself and so accepts any object.
constexpr HostMethod kAttributedMethods[] = {
    {"init", host_fn<&NSAttributedString_init>},
    {"initWithString:", host_fn<&NSAttributedString_initWithString>},
    {"initWithString:attributes:", host_fn<&NSAttributedString_initWithString_attributes>},
    {"initWithAttributedString:", host_fn<&NSAttributedString_initWithAttributedString>},
    {"dealloc", host_fn<&NSAttributedString_dealloc>},
    {"string", host_fn<&NSAttributedString_string>},
    {"length", host_fn<&NSAttributedString_length>},
    {"attributesAtIndex:effectiveRange:", host_fn<&NSAttributedString_attributesAtIndex>},
    {"attribute:atIndex:effectiveRange:", host_fn<&NSAttributedString_attribute_atIndex>},
    {"attributesAtIndex:longestEffectiveRange:inRange:", host_fn<&NSAttributedString_attributesAtIndex_longest>},
    {"attribute:atIndex:longestEffectiveRange:inRange:", host_fn<&NSAttributedString_attribute_atIndex_longest>},
    {"attributedSubstringFromRange:", host_fn<&NSAttributedString_attributedSubstringFromRange>},
    {"copyWithZone:", host_fn<&NSAttributedString_copyWithZone>},
    {"mutableCopyWithZone:", host_fn<&NSAttributedString_mutableCopyWithZone>},
    {"encodeWithCoder:", host_fn<&NSAttributedString_encodeWithCoder>},
    {"initWithCoder:", host_fn<&NSAttributedString_initWithCoder>},
    {"isEqualToAttributedString:", host_fn<&NSAttributedString_isEqual>},
    {"isEqual:", host_fn<&NSAttributedString_isEqual>},
    {"hash", host_fn<&NSAttributedString_hash>},
    {"description", host_fn<&NSAttributedString_description>},
    {"enumerateAttributesInRange:options:usingBlock:", host_fn<&NSAttributedString_enumerateAttributes>},
    {"enumerateAttribute:inRange:options:usingBlock:", host_fn<&NSAttributedString_enumerateAttribute>},
};
// NSMutableParagraphStyle inherits copyWithZone: from its superclass, so copying a mutable style
// gives an immutable one.
constexpr HostClassDescriptor kAttributedClasses[] = {
    {"NSAttributedString", {}, kAttributedMethods, "NSObject"},
    {"NSParagraphStyle", kStyleClassMethods, kStyleMethods, "NSObject"},
    {"NSMutableParagraphStyle", {}, kMutableStyleMethods, "NSParagraphStyle"},
};

}  // namespace

// The span refers to a table with static lifetime, so it stays valid for the whole run.
std::span<const HostClassDescriptor> foundation_attributed_classes() { return kAttributedClasses; }

}  // namespace vh
