// NSString comparison, search, substrings, replacement, padding, splitting, line enumeration and
// case mapping, as a category on NSString. Every result is a new autoreleased NSString; the
// receiver never changes.
#include <algorithm>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/charset.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/range.h"
#include "runtime/foundation/regex_engine.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_search.h"
#include "runtime/foundation/string_text.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"

namespace vh {

namespace {

// The location that the range searches below return, with length 0, when nothing matches. It is
// the largest signed 32-bit value, as NSNotFound is for a 32-bit program.
constexpr uint32_t kNotFound = 0x7FFFFFFF;
// Kept apart from the bits in the header because the unit searches do not handle it; find_in tests
// it and sends the search to find_pattern instead.
constexpr uint32_t kRegularExpressionSearch = 1024;
// The longest padded string: more UTF-16 units than this could not exist in the guest's memory.
constexpr uint64_t kMaxPaddedUnits = uint64_t(1) << 28;

// Puts the string in the current autorelease pool before returning it, so the methods below can
// pass it to the guest without a release of their own.
GuestAddr new_string(Environment& env, std::string_view text) {
  return objc_autorelease(env, ns_string_from_utf8(env, text));
}
GuestAddr new_string_from_units(Environment& env, std::u16string_view units) {
  return new_string(env, ns_text_from_units(units));
}

// ---- comparison ----

int32_t NSString_compare(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  // No options means plain UTF-16 unit order, where capitals precede small letters: "Zebra" sorts
  // before "apple", as 0x5A is below 0x61. NSString_localizedCompare gives the opposite order.
  return ns_string_compare(ns_string_to_utf8(env, self), ns_string_to_utf8(env, other), 0);
}
int32_t NSString_caseInsensitiveCompare(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  return ns_string_compare(ns_string_to_utf8(env, self), ns_string_to_utf8(env, other), kNsCaseInsensitive);
}
int32_t NSString_compare_options(Environment& env, GuestAddr self, GuestAddr, GuestAddr other, uint32_t options) {
  // The options go through as they are. The comparison reads the case, numeric, diacritic and
  // width bits; search bits such as backwards and anchored have no effect here.
  return ns_string_compare(ns_string_to_utf8(env, self), ns_string_to_utf8(env, other), options);
}

// Takes a start and an end but reports a location and a length. For end < start the length is
// printed as 0, since the unsigned difference would wrap to a huge number. cut relies on this not
// returning.
[[noreturn]] void raise_substring_range(Environment& env, uint32_t start, uint32_t end, size_t length) {
  objc_raise_exception(env, "NSRangeException",
                       "substring range {" + std::to_string(start) + ", " +
                           std::to_string(end < start ? 0 : end - start) + "} out of bounds; string length " +
                           std::to_string(length));
}

// The units [start, end) of the receiver, or the substring exception.
std::u16string_view cut(Environment& env, const std::u16string& units, uint32_t start, uint32_t end) {
  // The first test also catches a caller's location + length that wrapped past 32 bits, because a
  // wrapped sum is smaller than the location: {5, 0xFFFFFFFF} gives end 4. Both tests together
  // imply start <= size, so the view below is within bounds. The view borrows from `units`, which
  // the caller must keep alive.
  if (end < start || end > units.size()) raise_substring_range(env, start, end, units.size());
  return std::u16string_view(units).substr(start, end - start);
}

int32_t NSString_compare_options_range(Environment& env, GuestAddr self, GuestAddr, GuestAddr other, uint32_t options,
                                       NsRange range) {
  // Held in a local because `part` is a view into these units and is read after cut returns. The
  // range narrows the receiver alone; the other string is compared whole.
  auto units = ns_string_units(env, self);
  std::u16string_view part = cut(env, *units, range.location, range.location + range.length);
  return ns_string_compare(ns_text_from_units(part), ns_string_to_utf8(env, other), options);
}
// With a locale the comparison collates by the device's one locale, en_US; nil compares units.
int32_t NSString_compare_options_range_locale(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr other,
                                              uint32_t options, NsRange range, GuestAddr locale) {
  // A locale is tested just for being nil; which locale it is makes no difference to the result.
  if (!locale) return NSString_compare_options_range(env, self, cmd, other, options, range);
  auto units = ns_string_units(env, self);
  std::u16string_view part = cut(env, *units, range.location, range.location + range.length);
  return ns_string_localized_compare(ns_text_from_units(part), ns_string_to_utf8(env, other), options);
}
int32_t NSString_localizedCompare(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  return ns_string_localized_compare(ns_string_to_utf8(env, self), ns_string_to_utf8(env, other), 0);
}
int32_t NSString_localizedCaseInsensitiveCompare(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  return ns_string_localized_compare(ns_string_to_utf8(env, self), ns_string_to_utf8(env, other), kNsCaseInsensitive);
}
// As the file browser orders names: by the locale, case- and width-insensitive, runs of digits by
// their value, and texts that collate alike still in one order.
int32_t NSString_localizedStandardCompare(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  // Without the forced ordering "File" and "file" would compare equal, and a sorted list could
  // show them either way round; with it they are ordered by their units. The numeric bit puts
  // "file2" before "file10".
  return ns_string_localized_compare(ns_string_to_utf8(env, self), ns_string_to_utf8(env, other),
                                     kNsCaseInsensitive | kNsNumeric | kNsWidthInsensitive | kNsForcedOrdering);
}

// Compares the UTF-8 bytes exactly, with no folding, so a precomposed accented letter does not
// match the same letter followed by a combining mark. An empty prefix answers false, which needs
// its own test because starts_with would say true.
bool NSString_hasPrefix(Environment& env, GuestAddr self, GuestAddr, GuestAddr prefix) {
  std::string p = ns_string_to_utf8(env, prefix);
  return !p.empty() && ns_string_to_utf8(env, self).starts_with(p);
}
bool NSString_hasSuffix(Environment& env, GuestAddr self, GuestAddr, GuestAddr suffix) {
  std::string s = ns_string_to_utf8(env, suffix);
  // Comparing bytes cannot match from the middle of a character: the suffix begins with a lead
  // byte, and in UTF-8 that differs from any continuation byte.
  return !s.empty() && ns_string_to_utf8(env, self).ends_with(s);
}

// ---- search ----

// The first match of the needle as a pattern in [start, end): only the case-insensitive and
// anchored options apply; an empty pattern or one that does not compile matches nothing.
NsRange find_pattern(std::u16string_view hay, std::u16string_view pattern, uint32_t options, uint32_t start,
                     uint32_t end) {
  // `compiled` owns the program and `program` merely points into it, so both have to stay in scope
  // until the search is done. The pointer is null when compilation gave something other than a
  // program.
  auto compiled = RegexProgram::compile(pattern, options & kNsCaseInsensitive ? kRegexCaseInsensitive : 0);
  auto* program = std::get_if<std::unique_ptr<RegexProgram>>(&compiled);
  // start > end has to be turned away here, before end - start is computed for the search range.
  // find_in can produce it, as it limits the end to the text but leaves the start alone.
  if (pattern.empty() || !program || start > end) return {kNotFound, 0};
  RegexMatches matches = ns_regex_search(**program, hay, {start, end - start}, (options & kNsAnchored) != 0, 1);
  return matches.count() ? matches.match(0)[0] : NsRange{kNotFound, 0};
}

// Shared by the rangeOfString: methods; no range means the whole receiver. The search runs over
// UTF-16 units, so the location and length returned are in the units the guest uses.
NsRange find_in(Environment& env, GuestAddr self, GuestAddr needle, uint32_t options, std::optional<NsRange> range) {
  auto hay = ns_string_units(env, self);
  auto n = ns_string_units(env, needle);
  uint32_t start = 0, end = uint32_t(hay->size());
  if (range) {
    start = range->location;
    // An end beyond the text is cut back instead of raising, unlike in find_character. For 3
    // units, {5, 2} gives end = min(3, 7) = 3, which is below the start and so finds nothing. A
    // sum that wraps, as {2, 0xFFFFFFFF} does to 1, ends the same way.
    end = std::min<uint32_t>(end, range->location + range->length);  // wraps modulo 2^32
  }
  // Decided before the literal search, because a pattern must not be folded or compared unit by
  // unit. The backwards, diacritic and width bits are not used on this path.
  if (options & kRegularExpressionSearch) return find_pattern(*hay, *n, options, start, end);
  std::optional<NsUnitsMatch> m = ns_string_find_range(*hay, *n, options, start, end);
  // The length comes from the match and not from the needle, since the two differ under folding:
  // "e" can match "e" plus a combining mark, which is 2 units.
  return m ? NsRange{m->location, m->length} : NsRange{kNotFound, 0};
}
NsRange NSString_rangeOfString(Environment& env, GuestAddr self, GuestAddr, GuestAddr needle) {
  return find_in(env, self, needle, 0, std::nullopt);
}
NsRange NSString_rangeOfString_options(Environment& env, GuestAddr self, GuestAddr, GuestAddr needle, uint32_t options) {
  return find_in(env, self, needle, options, std::nullopt);
}
NsRange NSString_rangeOfString_options_range(Environment& env, GuestAddr self, GuestAddr, GuestAddr needle,
                                             uint32_t options, NsRange range) {
  return find_in(env, self, needle, options, range);
}
// The device's locale is en_US, whose rules are the locale-free ones.
NsRange NSString_rangeOfString_options_range_locale(Environment& env, GuestAddr self, GuestAddr, GuestAddr needle,
                                                    uint32_t options, NsRange range, GuestAddr) {
  return find_in(env, self, needle, options, range);
}

// ---- substrings ----

GuestAddr NSString_substringFromIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  auto units = ns_string_units(env, self);
  // An index equal to the length gives an empty string. A larger one makes end < start in cut and
  // raises.
  return new_string_from_units(env, cut(env, *units, index, uint32_t(units->size())));
}
GuestAddr NSString_substringToIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  auto units = ns_string_units(env, self);
  // The start is 0, so the sole way to fail is an index greater than the length.
  return new_string_from_units(env, cut(env, *units, 0, index));
}
GuestAddr NSString_substringWithRange(Environment& env, GuestAddr self, GuestAddr, NsRange range) {
  auto units = ns_string_units(env, self);
  // {1, 3} of "hello" becomes the units [1, 4), "ell". The sum may wrap, which cut detects, and
  // {length, 0} is a valid empty range at the end.
  return new_string_from_units(env, cut(env, *units, range.location, range.location + range.length));
}

// ---- new strings ----

GuestAddr NSString_stringByAppendingString(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  if (!other)
    objc_raise_exception(env, "NSInvalidArgumentException", "-[NSString stringByAppendingString:]: nil argument");
  // Both sizes are added up and checked before the texts are joined, so a result that is too large
  // is refused before any memory is taken for it.
  ns_check_text_size(env, ns_string_utf8_size(env, self) + ns_string_utf8_size(env, other));
  return new_string(env, ns_string_to_utf8(env, self) + ns_string_to_utf8(env, other));
}

GuestAddr NSString_stringByReplacingOccurrences(Environment& env, GuestAddr self, GuestAddr, GuestAddr target,
                                                GuestAddr replacement) {
  std::string text = ns_string_to_utf8(env, self), t = ns_string_to_utf8(env, target);
  // An empty target has to leave here: find would match it at the same place again and again, and
  // the counting loop below would not end.
  if (t.empty()) return new_string(env, text);
  std::string r = ns_string_to_utf8(env, replacement), out;
  // The size of the result first, so that one too large is never built.
  uint64_t matches = 0;
  // Steps over each match by the target's size, exactly as the building loop does, so the count
  // and the computed size agree with what is built.
  for (size_t at = 0; (at = text.find(t, at)) != std::string::npos; at += t.size()) matches++;
  // The addition comes before the subtraction, and the matches do not overlap, so the unsigned
  // result cannot drop below zero. Replacing "-" with "--" in "a-b-c" gives 5 + 2 * 2 - 2 * 1 = 7.
  ns_check_text_size(env, text.size() + matches * r.size() - matches * t.size());
  out.reserve(size_t(text.size() + matches * r.size() - matches * t.size()));
  size_t j = 0;
  // Each round copies the text between the last match and this one, then the replacement, since
  // append returns the string that += extends. What follows the last match is added after the
  // loop.
  for (size_t at; (at = text.find(t, j)) != std::string::npos; j = at + t.size()) out.append(text, j, at - j) += r;
  out.append(text, j);
  return new_string(env, out);
}

GuestAddr NSString_stringByReplacingOccurrences_options_range(Environment& env, GuestAddr self, GuestAddr,
                                                              GuestAddr target, GuestAddr replacement, uint32_t options,
                                                              NsRange range) {
  auto units = ns_string_units(env, self);
  // Of the options, the replacement uses the case bit alone. A range that runs past the text is
  // cut to it, and a location beyond the text returns the text unchanged, so no range raises here.
  // The temporary units live until the whole statement ends, which keeps the views into them
  // valid.
  return new_string_from_units(env, ns_units_replace_in_range(*units, *ns_string_units(env, target),
                                                              *ns_string_units(env, replacement), options,
                                                              range.location, range.length)
                                        .units);
}

GuestAddr NSString_stringByReplacingCharactersInRange(Environment& env, GuestAddr self, GuestAddr, NsRange range,
                                                      GuestAddr replacement) {
  auto units = ns_string_units(env, self);
  // Summed in 64 bits so that a large length cannot wrap round to an end that looks valid.
  uint64_t end = uint64_t(range.location) + range.length;
  if (end > units->size())
    objc_raise_exception(env, "NSRangeException", "stringByReplacingCharactersInRange: out of bounds");
  std::u16string out(*units);
  // A length of 0 inserts, and at the end of the text that amounts to appending. {1, 2} of "abcd"
  // replaced by "X" gives "aXd".
  out.replace(range.location, range.length, *ns_string_units(env, replacement));
  return new_string_from_units(env, out);
}

GuestAddr NSString_componentsSeparatedByString(Environment& env, GuestAddr self, GuestAddr, GuestAddr separator) {
  std::string text = ns_string_to_utf8(env, self), sep = ns_string_to_utf8(env, separator);
  std::vector<std::string> parts;
  // An empty separator yields the whole text as one part; searching for it would match at j each
  // time without advancing.
  if (sep.empty()) {
    parts.push_back(text);
  } else {
    size_t j = 0;
    // Neighbouring separators, and one at either end, produce empty parts, so n separators found
    // give n + 1 parts: "a,,b" splits into "a", "" and "b".
    for (size_t at; (at = text.find(sep, j)) != std::string::npos; j = at + sep.size()) parts.push_back(text.substr(j, at - j));
    parts.push_back(text.substr(j));
  }
  std::vector<GuestAddr> ids = ns_autoreleased_strings(env, parts);
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSMutableArray"), ids));
}

// ---- character sets (each unit is tested alone, so a surrogate pair is two tests) ----

// The first unit of [start, end) in the set, or the last one with the backwards option; anchored,
// only the unit at the search's own end (the first, or the last backwards) is tested.
NsRange find_character(Environment& env, GuestAddr self, GuestAddr set, uint32_t options, std::optional<NsRange> range) {
  auto units = ns_string_units(env, self);
  uint32_t start = 0, end = uint32_t(units->size());
  if (range) {
    // A range outside the text raises here instead of being cut short. The sum is taken in 64
    // bits, and once it has passed, the 32-bit sum below cannot wrap.
    if (uint64_t(range->location) + range->length > units->size())
      objc_raise_exception(env, "NSRangeException",
                           "-[NSString rangeOfCharacterFromSet:options:range:]: Range {" +
                               std::to_string(range->location) + ", " + std::to_string(range->length) +
                               "} out of bounds; string length " + std::to_string(units->size()));
    start = range->location;
    end = range->location + range->length;
  }
  // Built once for the whole scan, so the set is not looked up again for each unit.
  CharacterSetTester tester(env, set);
  const bool backwards = options & kNsBackwards, anchored = options & kNsAnchored;
  for (uint32_t k = 0; k < end - start; k++) {
    // k counts the distance from the end where the search begins, which avoids an unsigned index
    // running below 0. For [2, 5) backwards the order is 4, 3, 2. An empty range tests nothing,
    // even when anchored.
    const uint32_t i = backwards ? end - 1 - k : start + k;
    if (tester.contains((*units)[i])) return NsRange{i, 1};
    if (anchored) break;
  }
  return NsRange{kNotFound, 0};
}
NsRange NSString_rangeOfCharacterFromSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr set) {
  return find_character(env, self, set, 0, std::nullopt);
}
NsRange NSString_rangeOfCharacterFromSet_options(Environment& env, GuestAddr self, GuestAddr, GuestAddr set,
                                                 uint32_t options) {
  return find_character(env, self, set, options, std::nullopt);
}
NsRange NSString_rangeOfCharacterFromSet_options_range(Environment& env, GuestAddr self, GuestAddr, GuestAddr set,
                                                       uint32_t options, NsRange range) {
  return find_character(env, self, set, options, range);
}
GuestAddr NSString_stringByTrimmingCharactersInSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr set) {
  auto units = ns_string_units(env, self);
  std::u16string_view u(*units);
  CharacterSetTester tester(env, set);
  // Trims the front first, then the back no further than `start`, so a text wholly in the set ends
  // as an empty string. For two spaces, "hi" and one space, start becomes 2 and end 4.
  size_t start = 0, end = u.size();
  while (start < end && tester.contains(u[start])) start++;
  while (end > start && tester.contains(u[end - 1])) end--;
  return new_string_from_units(env, u.substr(start, end - start));
}
GuestAddr NSString_componentsSeparatedByCharactersInSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr set) {
  auto units = ns_string_units(env, self);
  std::u16string_view u(*units);
  CharacterSetTester tester(env, set);
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i < u.size(); i++) {
    // Each unit in the set separates on its own, so "a, b" split at commas and spaces gives "a",
    // "" and "b".
    if (tester.contains(u[i])) {
      parts.push_back(ns_text_from_units(u.substr(start, i - start)));
      start = i + 1;
    }
  }
  // The part after the last separator is added even when it is empty, so an empty receiver still
  // gives an array of one empty string.
  parts.push_back(ns_text_from_units(u.substr(start)));
  std::vector<GuestAddr> ids = ns_autoreleased_strings(env, parts);
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSMutableArray"), ids));
}

GuestAddr NSString_lowercaseString(Environment& env, GuestAddr self, GuestAddr) {
  return new_string(env, ns_text_lowercase(ns_string_to_utf8(env, self)));
}
GuestAddr NSString_uppercaseString(Environment& env, GuestAddr self, GuestAddr) {
  // The result can be longer than the receiver: "straße" has 6 units and "STRASSE" has 7.
  return new_string(env, ns_text_uppercase(ns_string_to_utf8(env, self)));
}
GuestAddr NSString_capitalizedString(Environment& env, GuestAddr self, GuestAddr) {
  return new_string(env, ns_text_capitalized(ns_string_to_utf8(env, self)));
}

// ---- padding, the substring test, locales and lines ----

GuestAddr NSString_stringByPaddingToLength(Environment& env, GuestAddr self, GuestAddr, uint32_t length,
                                           GuestAddr pad, uint32_t pad_index) {
  constexpr std::string_view kMethod = "-[NSString stringByPaddingToLength:withString:startingAtIndex:]";
  // Copied out as strings of their own, so they do not depend on what ns_string_units returned
  // still being there.
  const std::u16string units = *ns_string_units(env, self);
  const std::u16string pad_units = *ns_string_units(env, pad);
  // The pad string and its index matter only when there is something to fill. If the receiver
  // already has `length` units or more, an empty pad or an index out of range raises nothing.
  if (units.size() < length) {
    if (pad_units.empty() || pad_index >= pad_units.size())
      objc_raise_exception(env, "NSRangeException", std::string(kMethod) + ": out of range padIndex");
    // Stops the guest before a buffer of this length is requested on the host.
    if (length > kMaxPaddedUnits)
      env_guest_crash(env, std::string(kMethod) + ": length " + std::to_string(length) + " is too large");
  }
  return ns_string_new_autoreleased(env, ns_text_from_units(ns_string_pad_units(units, pad_units, length, pad_index)));
}
bool NSString_containsString(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  if (!other) objc_raise_exception(env, "NSInvalidArgumentException", "-[NSString containsString:]: nil argument");
  // An exact byte search without folding. An empty argument is found at position 0 and answers
  // true, in contrast to hasPrefix: and hasSuffix:, which answer false for it.
  return ns_string_to_utf8(env, self).find(ns_string_to_utf8(env, other)) != std::string::npos;
}
GuestAddr NSString_lowercaseStringWithLocale(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  // Sent as a message and not called directly, so a class that overrides lowercaseString has its
  // own version used. The locale argument is ignored.
  return objc_send_named(env, self, "lowercaseString");
}
// Each line is made inside an autorelease pool of its own, pushed before the block's call and
// popped right after it, so a long text does not pile up its lines.
void NSString_enumerateLinesUsingBlock(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  constexpr std::string_view kMethod = "-[NSString enumerateLinesUsingBlock:]";
  ns_check_block(env, block, kMethod);
  // All lines are split off before the first call, so the block cannot alter the sequence by
  // changing the receiver. The lambdas below refer to this vector, which must outlive the call.
  const std::vector<std::string> lines = ns_text_lines(ns_string_to_utf8(env, self));
  ns_call_block_with_stop(
      env, block, kMethod, lines.size(),
      [&](uint64_t i) {
        // The push has to come before the line is autoreleased, or the line would land in the
        // outer pool and stay there until that one is drained.
        objc_autorelease_pool_push(env);
        return std::vector<uint32_t>{objc_autorelease(env, ns_string_from_utf8(env, lines[i]))};
      },
      [&](uint64_t) {
        objc_autorelease_pool_pop(env);
        return false;
      });
}

// Binds each selector to its host function. After env, self and the selector, a function takes one
// parameter per colon in the name, so "compare:options:range:" needs three. A new method has to be
// entered here to be found by the guest.
constexpr HostMethod kStringSearchMethodsInstanceMethods[] = {
    {"compare:", host_fn<&NSString_compare>},
    {"localizedCompare:", host_fn<&NSString_localizedCompare>},
    {"caseInsensitiveCompare:", host_fn<&NSString_caseInsensitiveCompare>},
    {"localizedCaseInsensitiveCompare:", host_fn<&NSString_localizedCaseInsensitiveCompare>},
    {"compare:options:", host_fn<&NSString_compare_options>},
    {"compare:options:range:", host_fn<&NSString_compare_options_range>},
    {"compare:options:range:locale:", host_fn<&NSString_compare_options_range_locale>},
    {"localizedStandardCompare:", host_fn<&NSString_localizedStandardCompare>},
    {"hasPrefix:", host_fn<&NSString_hasPrefix>},
    {"hasSuffix:", host_fn<&NSString_hasSuffix>},
    {"rangeOfString:", host_fn<&NSString_rangeOfString>},
    {"rangeOfString:options:", host_fn<&NSString_rangeOfString_options>},
    {"rangeOfString:options:range:", host_fn<&NSString_rangeOfString_options_range>},
    {"rangeOfString:options:range:locale:", host_fn<&NSString_rangeOfString_options_range_locale>},
    {"substringFromIndex:", host_fn<&NSString_substringFromIndex>},
    {"substringToIndex:", host_fn<&NSString_substringToIndex>},
    {"substringWithRange:", host_fn<&NSString_substringWithRange>},
    {"stringByAppendingString:", host_fn<&NSString_stringByAppendingString>},
    {"stringByReplacingOccurrencesOfString:withString:", host_fn<&NSString_stringByReplacingOccurrences>},
    {"stringByReplacingOccurrencesOfString:withString:options:range:",
     host_fn<&NSString_stringByReplacingOccurrences_options_range>},
    {"stringByReplacingCharactersInRange:withString:", host_fn<&NSString_stringByReplacingCharactersInRange>},
    {"componentsSeparatedByString:", host_fn<&NSString_componentsSeparatedByString>},
    {"lowercaseString", host_fn<&NSString_lowercaseString>},
    {"uppercaseString", host_fn<&NSString_uppercaseString>},
    {"capitalizedString", host_fn<&NSString_capitalizedString>},
    {"rangeOfCharacterFromSet:", host_fn<&NSString_rangeOfCharacterFromSet>},
    {"rangeOfCharacterFromSet:options:", host_fn<&NSString_rangeOfCharacterFromSet_options>},
    {"rangeOfCharacterFromSet:options:range:", host_fn<&NSString_rangeOfCharacterFromSet_options_range>},
    {"stringByTrimmingCharactersInSet:", host_fn<&NSString_stringByTrimmingCharactersInSet>},
    {"componentsSeparatedByCharactersInSet:", host_fn<&NSString_componentsSeparatedByCharactersInSet>},
    {"stringByPaddingToLength:withString:startingAtIndex:", host_fn<&NSString_stringByPaddingToLength>},
    {"containsString:", host_fn<&NSString_containsString>},
    {"lowercaseStringWithLocale:", host_fn<&NSString_lowercaseStringWithLocale>},
    {"enumerateLinesUsingBlock:", host_fn<&NSString_enumerateLinesUsingBlock>},
};
// Ties the method table to the class whose instances receive it.
constexpr HostCategoryDescriptor kStringSearchMethodsCategories[] = {
    {"NSString", {}, kStringSearchMethodsInstanceMethods},
};

}  // namespace

// Stands outside the unnamed namespace so that other source files can call it. The span points at
// a constant with static storage, so it stays valid for as long as the program runs.
std::span<const HostCategoryDescriptor> foundation_string_search_categories() { return kStringSearchMethodsCategories; }

}  // namespace vh
