/*
 * Backs the guest's NSRegularExpression and NSTextCheckingResult objects with host-side state and
 * the engine of regex_engine.h. Each way of making an expression ends in ns_regex_init, which
 * compiles the pattern and stores program, pattern copy and options together. The matching and
 * replacing methods go through ns_regex_collect_matches, where string, options and range are
 * checked before the engine runs; its plain ranges are then turned into result objects, a count or
 * a new string. An expression owns its pattern copy and a result retains its expression, so
 * initialisers release what they replace and the dealloc methods release the rest. The tables at
 * the end bind selectors to these functions.
 */
#include "runtime/foundation/regex.h"

#include <string_view>

#include "common/text.h"
#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/coder.h"
#include "runtime/abi/stubs.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/regex_engine.h"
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

// Matching option bits.
constexpr uint32_t kReportProgress = 1;
constexpr uint32_t kReportCompletion = 2;
constexpr uint32_t kAnchored = 4;
constexpr uint32_t kTransparentBounds = 8;
constexpr uint32_t kWithoutAnchoringBounds = 16;

constexpr uint32_t kRegularExpressionResultType = 1024;
// The shared search names this method in its exceptions whichever matching method was called, so a
// nil string given to firstMatchInString: is also reported under the enumerate selector.
constexpr const char* kMatchingMethod = "-[NSRegularExpression enumerateMatchesInString:options:range:usingBlock:]";

// The host state stored for the object; callers test for null, which stands for an object that has
// no expression state, and answer with 0 or an empty result.
NsRegularExpressionState* regex_state(Environment& env, GuestAddr obj) {
  return objc_host_object_get_nsregularexpression(objc_runtime(env), obj);
}
NsTextCheckingResultState* result_state(Environment& env, GuestAddr obj) {
  return objc_host_object_get_nstextcheckingresult(objc_runtime(env), obj);
}

// Goes through UTF-8 because that is what the string constructor takes. The constructor hands back
// an owned string, and the autorelease passes that ownership to the pool.
GuestAddr autoreleased_string(Environment& env, std::u16string_view units) {
  return objc_autorelease(env, ns_string_from_utf8(env, ns_text_from_units(units)));
}

}  // namespace

// Takes over the caller's reference to obj: on success the same object comes back, on a failed
// compile it is released and 0 returned, so a caller must go on with the return value and not with
// obj. Sending it to an object that already has state replaces that state.
GuestAddr ns_regex_init(Environment& env, GuestAddr obj, GuestAddr pattern, uint32_t options, GuestAddr error_out) {
  if (!pattern)
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "-[NSRegularExpression initWithPattern:options:error:]: nil argument");
  // Stops the guest on an option the engine has no handling for, instead of compiling a pattern
  // that would match differently from what was asked.
  if (options > kRegexKnownOptions)
    env_guest_crash(env, "NSRegularExpression options " + hex_text(options) + " are not implemented");
  // The variant holds either a program or the engine's error name; nothing of the object has been
  // changed yet, so the failure path has only the object itself to release.
  auto compiled = RegexProgram::compile(*ns_string_units(env, pattern), options);
  if (auto* error = std::get_if<std::string>(&compiled)) {
    if (error_out) {
      // The text quotes the pattern and ends with ICU's error name: for the pattern "(" it reads:
      // The value “(” is invalid. (U_REGEX_MISMATCHED_PAREN)
      std::string text = "The value “" + ns_string_to_utf8(env, pattern) + "” is invalid. (" + *error + ")";
      env_cpu(env).memory().write_u32(error_out, ns_error_new(env, "NSCocoaErrorDomain", 2048, text));
    }
    objc_release(env, obj);
    return 0;
  }
  std::shared_ptr<RegexProgram> program = std::move(std::get<std::unique_ptr<RegexProgram>>(compiled));
  // A mutable string may be passed as the pattern. The copy keeps the pattern method, and an
  // archive made later, in step with the program compiled here even if the caller edits its string
  // afterwards.
  GuestAddr copy = objc_send_message(env, pattern, objc_intern_selector(env, "copy")).first;
  // Remembered before the insert below overwrites the state, since the old pattern's address would
  // be lost with it.
  GuestAddr earlier = 0;
  if (NsRegularExpressionState* s = regex_state(env, obj)) earlier = s->pattern;
  // Read before the program is moved into the state in the next statement; afterwards the local
  // pointer is empty.
  const uint32_t groups = program->group_count();
  objc_host_object_insert_nsregularexpression(objc_runtime(env), obj,
                                              NsRegularExpressionState{std::move(program), groups, copy, options});
  // Released last, when the state already refers to the new copy. If "copy" returned the very same
  // string as before, its new reference keeps it alive through this release.
  objc_release(env, earlier);
  return obj;
}

// Checks run in a fixed order: nil string, unsupported options, range, and then the expression's
// state. A bad range therefore raises even for an object without a pattern. The reporting bits are
// not looked at here, and of the remaining options only the anchored bit reaches the engine.
RegexMatches ns_regex_collect_matches(Environment& env, GuestAddr regex, GuestAddr string, uint32_t options,
                                      NsRange range, size_t limit) {
  if (!string) objc_raise_exception(env, "NSInvalidArgumentException", std::string(kMatchingMethod) + ": nil argument");
  // The engine always searches with opaque, anchoring bounds, so a request for the other kinds
  // stops the guest rather than giving matches computed under the wrong rule.
  if (options & (kTransparentBounds | kWithoutAnchoringBounds))
    env_guest_crash(env, "NSRegularExpression matching options " + hex_text(options) +
                             " (transparent / non-anchoring bounds) are not implemented");
  std::shared_ptr<const std::u16string> units = ns_string_units(env, string);
  // The sum is taken in 64 bits. Location 4294967295 with length 1 would wrap to 0 in 32 bits and
  // pass as in range. A range that ends exactly at the string's length is accepted, and so is {0,
  // 0} on an empty string.
  if (uint64_t(range.location) + range.length > units->size())
    objc_raise_exception(env, "NSRangeException",
                         std::string(kMatchingMethod) + ": Range {" + std::to_string(range.location) + ", " +
                             std::to_string(range.length) + "} out of bounds; string length " +
                             std::to_string(units->size()));
  NsRegularExpressionState* s = regex_state(env, regex);
  if (!s) return {};
  // A reference of its own keeps the program alive for the whole search, whatever happens to the
  // object's state entry.
  std::shared_ptr<RegexProgram> program = s->program;
  RegexMatches matches = ns_regex_search(*program, *units, range, (options & kAnchored) != 0, limit);
  // An engine that gives up (its step or stack limit) ends the list as if nothing followed.
  if (!matches.error.empty() && env_trace_enabled(env))
    env_write_trace(env, "[trace]   NSRegularExpression matching failed: " + matches.error + "\n");
  return matches;
}

// Copies the ranges, so the span may point into a RegexMatches that goes away after the call. The
// reference taken on the expression belongs to the result and is given back in its dealloc.
GuestAddr ns_text_checking_result_new(Environment& env, std::span<const NsRange> ranges, GuestAddr regex) {
  GuestAddr obj = objc_alloc_instance(env, objc_class_by_name(env, "NSTextCheckingResult"));
  objc_retain(env, regex);
  objc_host_object_insert_nstextcheckingresult(
      objc_runtime(env), obj, NsTextCheckingResultState{std::vector<NsRange>(ranges.begin(), ranges.end()), regex});
  return objc_autorelease(env, obj);
}

// Returns a copy on purpose: the callers that shift ranges by an offset edit it freely without
// touching the result object.
std::vector<NsRange> ns_text_checking_result_ranges(Environment& env, GuestAddr result) {
  NsTextCheckingResultState* s = result_state(env, result);
  return s ? s->ranges : std::vector<NsRange>{};
}

// The collecting call comes first because it raises for a nil string and a bad range before the
// units are read. Limit 0 asks for every match, and the count returned is the number of matches,
// even where a replacement equals the text it replaces.
std::pair<std::u16string, size_t> ns_regex_replace_all(Environment& env, GuestAddr regex, GuestAddr string,
                                                       uint32_t options, NsRange range, GuestAddr tmpl) {
  RegexMatches matches = ns_regex_collect_matches(env, regex, string, options, range, 0);
  std::shared_ptr<const std::u16string> units = ns_string_units(env, string);
  std::shared_ptr<const std::u16string> t = ns_string_units(env, tmpl);
  return {ns_regex_replace_matches(*units, matches, *t), matches.count()};
}

namespace {

// ---- NSRegularExpression

GuestAddr NSRegularExpression_class_regularExpressionWithPattern(Environment& env, GuestAddr self, GuestAddr,
                                                                 GuestAddr pattern, uint32_t options,
                                                                 GuestAddr error_out) {
  // The class comes from the receiver and not from a fixed name, so a subclass that inherits this
  // method gets an instance of its own.
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, self));
  return objc_autorelease(env, ns_regex_init(env, obj, pattern, options, error_out));
}
GuestAddr NSRegularExpression_class_escapedPatternForString(Environment& env, GuestAddr, GuestAddr, GuestAddr text) {
  return autoreleased_string(env, ns_regex_escape_pattern(*ns_string_units(env, text)));
}
GuestAddr NSRegularExpression_class_escapedTemplateForString(Environment& env, GuestAddr, GuestAddr, GuestAddr text) {
  return autoreleased_string(env, ns_regex_escape_template(*ns_string_units(env, text)));
}

GuestAddr NSRegularExpression_initWithPattern(Environment& env, GuestAddr self, GuestAddr, GuestAddr pattern,
                                              uint32_t options, GuestAddr error_out) {
  return ns_regex_init(env, self, pattern, options, error_out);
}
// The pattern's address is read out first, because the state that holds it belongs to an object
// about to be freed.
void NSRegularExpression_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr pattern = 0;
  if (NsRegularExpressionState* s = regex_state(env, self)) pattern = s->pattern;
  objc_release(env, pattern);
  objc_free_object(env, self);
}
GuestAddr NSRegularExpression_pattern(Environment& env, GuestAddr self, GuestAddr) {
  NsRegularExpressionState* s = regex_state(env, self);
  return s ? s->pattern : 0;
}
uint32_t NSRegularExpression_options(Environment& env, GuestAddr self, GuestAddr) {
  NsRegularExpressionState* s = regex_state(env, self);
  return s ? s->options : 0;
}
uint32_t NSRegularExpression_numberOfCaptureGroups(Environment& env, GuestAddr self, GuestAddr) {
  NsRegularExpressionState* s = regex_state(env, self);
  return s ? s->groups : 0;
}
// Keyed coding: the pattern and the options; reading compiles the pattern again (nil when it no
// longer compiles).
void NSRegularExpression_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  NsRegularExpressionState* s = regex_state(env, self);
  GuestAddr pattern = s ? s->pattern : 0;
  uint32_t options = s ? s->options : 0;
  ns_coder_put_object(env, coder, "NSPattern", pattern);
  ns_coder_put_integer(env, coder, "NSOptions", options);
}
// Archive values are checked here because ns_regex_init treats a nil pattern as an exception and
// unknown options as a crash, while a damaged archive should just decode to nil. The options are
// compared as a 64-bit number before being narrowed: 4294967296 would otherwise become 0 and look
// valid.
GuestAddr NSRegularExpression_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  GuestAddr pattern = ns_coder_get_object(env, coder, "NSPattern");
  int64_t options = ns_coder_get_integer(env, coder, "NSOptions");
  // An archive is outside input: one without a pattern, or with options no expression has, is no
  // expression.
  if (!pattern || !objc_is_kind_of_class_named(env, pattern, "NSString") || options < 0 || options > kRegexKnownOptions) {
    objc_release(env, self);
    return 0;
  }
  return ns_regex_init(env, self, pattern, uint32_t(options), 0);
}
// Limit 1 ends the search after the first match, so the rest of a long string is not scanned.
GuestAddr NSRegularExpression_firstMatchInString(Environment& env, GuestAddr self, GuestAddr, GuestAddr string,
                                                 uint32_t options, NsRange range) {
  RegexMatches m = ns_regex_collect_matches(env, self, string, options, range, 1);
  return m.count() ? ns_text_checking_result_new(env, m.match(0), self) : 0;
}
// Builds one result object per match, in the order found. No match gives an empty array and not
// nil.
GuestAddr NSRegularExpression_matchesInString(Environment& env, GuestAddr self, GuestAddr, GuestAddr string,
                                              uint32_t options, NsRange range) {
  RegexMatches m = ns_regex_collect_matches(env, self, string, options, range, 0);
  std::vector<GuestAddr> results;
  results.reserve(m.count());
  for (size_t i = 0; i < m.count(); i++) results.push_back(ns_text_checking_result_new(env, m.match(i), self));
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), results));
}
// Runs the full search but creates no guest objects, which makes it cheaper than counting the
// array of matchesInString:.
uint32_t NSRegularExpression_numberOfMatchesInString(Environment& env, GuestAddr self, GuestAddr, GuestAddr string,
                                                     uint32_t options, NsRange range) {
  return uint32_t(ns_regex_collect_matches(env, self, string, options, range, 0).count());
}
NsRange NSRegularExpression_rangeOfFirstMatchInString(Environment& env, GuestAddr self, GuestAddr, GuestAddr string,
                                                      uint32_t options, NsRange range) {
  RegexMatches m = ns_regex_collect_matches(env, self, string, options, range, 1);
  // Element 0 of a match is the whole match; the capture groups follow it.
  return m.count() ? m.match(0)[0] : NsRange{kRegexNotFound, 0};
}
// The search is complete before the block first runs, so what the block does to the string cannot
// change which ranges are reported.
void NSRegularExpression_enumerateMatchesInString(Environment& env, GuestAddr self, GuestAddr, GuestAddr string,
                                                  uint32_t options, NsRange range, GuestAddr block) {
  ns_check_block(env, block, kMatchingMethod);
  // Both reporting bits ask for extra block calls that carry no match. Leaving them out silently
  // could strand a guest waiting for its completion call, so enumeration refuses them; the other
  // matching methods ignore these bits.
  if (options & (kReportProgress | kReportCompletion))
    env_guest_crash(env, "NSRegularExpression enumerateMatches with progress/completion reporting is not implemented");
  RegexMatches m = ns_regex_collect_matches(env, self, string, options, range, 0);
  ns_call_block_with_stop(env, block, kMatchingMethod, m.count(), [&](uint64_t i) {
    // A result object is created when its index is asked for, not for the whole list up front. The
    // 0 is the block's flags argument.
    return std::vector<uint32_t>{ns_text_checking_result_new(env, m.match(size_t(i)), self), 0};
  });
}
GuestAddr NSRegularExpression_stringByReplacingMatchesInString(Environment& env, GuestAddr self, GuestAddr,
                                                               GuestAddr string, uint32_t options, NsRange range,
                                                               GuestAddr tmpl) {
  return autoreleased_string(env, ns_regex_replace_all(env, self, string, options, range, tmpl).first);
}
// Edits the string in place by sending it setString: with the whole new text. With no match
// nothing is sent, so the string is left untouched and the return value is 0.
uint32_t NSRegularExpression_replaceMatchesInString(Environment& env, GuestAddr self, GuestAddr, GuestAddr string,
                                                    uint32_t options, NsRange range, GuestAddr tmpl) {
  auto [units, count] = ns_regex_replace_all(env, self, string, options, range, tmpl);
  if (count) {
    GuestAddr replaced = ns_string_from_utf8(env, ns_text_from_units(units));
    objc_send_message(env, string, objc_intern_selector(env, "setString:"), {replaced});
    // The string made above is owned by this function, and its work is done once setString: has
    // returned.
    objc_release(env, replaced);
  }
  return uint32_t(count);
}
// The offset moves the result's ranges to where they lie in the given string, as when earlier
// replacements changed its length. The unsigned addition also serves negative offsets: 5 with
// offset -1 wraps round to 4. A range pushed below 0 becomes a huge location, which the template
// expansion finds outside the text and leaves out.
GuestAddr NSRegularExpression_replacementStringForResult(Environment& env, GuestAddr, GuestAddr, GuestAddr result,
                                                         GuestAddr string, int32_t offset, GuestAddr tmpl) {
  std::vector<NsRange> ranges = ns_text_checking_result_ranges(env, result);
  for (NsRange& r : ranges)
    if (r.location != kRegexNotFound) r.location += uint32_t(offset);
  std::u16string out;
  ns_regex_expand_template(*ns_string_units(env, string), ranges, *ns_string_units(env, tmpl), out);
  return autoreleased_string(env, out);
}

// ---- NSTextCheckingResult

NsRange NSTextCheckingResult_range(Environment& env, GuestAddr self, GuestAddr) {
  NsTextCheckingResultState* s = result_state(env, self);
  return s && !s->ranges.empty() ? s->ranges[0] : NsRange{kRegexNotFound, 0};
}
// An index below the number of ranges is valid even if its group took no part in the match; it
// then yields {NSNotFound, 0}. An object without state has zero ranges, so every index raises.
NsRange NSTextCheckingResult_rangeAtIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  std::vector<NsRange> ranges = ns_text_checking_result_ranges(env, self);
  if (index >= ranges.size())
    objc_raise_exception(env, "NSRangeException",
                         "-[NSTextCheckingResult rangeAtIndex:]: index " + std::to_string(index) + " out of bounds (" +
                             std::to_string(ranges.size()) + " ranges)");
  return ranges[index];
}
uint32_t NSTextCheckingResult_numberOfRanges(Environment& env, GuestAddr self, GuestAddr) {
  NsTextCheckingResultState* s = result_state(env, self);
  return s ? uint32_t(s->ranges.size()) : 0;
}
// A 64-bit type on the platform: both result words.
uint64_t NSTextCheckingResult_resultType(Environment&, GuestAddr, GuestAddr) { return kRegularExpressionResultType; }
GuestAddr NSTextCheckingResult_regularExpression(Environment& env, GuestAddr self, GuestAddr) {
  NsTextCheckingResultState* s = result_state(env, self);
  return s ? s->regex : 0;
}
// Every range that was found moves by the offset; one moved before the start of any string raises.
GuestAddr NSTextCheckingResult_resultByAdjustingRangesWithOffset(Environment& env, GuestAddr self, GuestAddr,
                                                                 int32_t offset) {
  std::vector<NsRange> ranges = ns_text_checking_result_ranges(env, self);
  for (NsRange& r : ranges) {
    // Absent groups keep their marker. Shifting it would turn "not found" into an ordinary looking
    // position.
    if (r.location == kRegexNotFound) continue;
    // Computed in signed 64 bits so neither end can wrap: {5, 2} with offset -6 gives -1 and
    // raises, with offset -5 it gives {0, 2}. The upper limit keeps a moved range from landing on
    // the not-found marker.
    const int64_t moved = int64_t(r.location) + offset;
    if (moved < 0 || moved >= int64_t(kRegexNotFound))
      objc_raise_exception(env, "NSRangeException",
                           "-[NSTextCheckingResult resultByAdjustingRangesWithOffset:]: offset " +
                               std::to_string(offset) + " invalid for range {" + std::to_string(r.location) + ", " +
                               std::to_string(r.length) + "}");
    r.location = uint32_t(moved);
  }
  NsTextCheckingResultState* s = result_state(env, self);
  return ns_text_checking_result_new(env, ranges, s ? s->regex : 0);
}
// Keyed coding: the ranges as data, a location and a length per range (32-bit, little-endian), and
// the expression. A decoded result takes only the whole ranges the data holds.
void NSTextCheckingResult_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  std::vector<uint8_t> bytes;
  for (const NsRange& r : ns_text_checking_result_ranges(env, self))
    for (uint32_t w : {r.location, r.length})
      for (int b = 0; b < 4; b++) bytes.push_back(uint8_t(w >> (8 * b)));
  GuestAddr data = objc_autorelease(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), bytes));
  NsTextCheckingResultState* s = result_state(env, self);
  ns_coder_put_object(env, coder, "NSRangeData", data);
  ns_coder_put_object(env, coder, "NSRegularExpression", s ? s->regex : 0);
}
GuestAddr NSTextCheckingResult_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  GuestAddr data = ns_coder_get_object(env, coder, "NSRangeData");
  // Retained up front for the new state. Each way out must account for it: the rejecting path
  // releases it, the normal path hands it to the state.
  GuestAddr regex = objc_retain(env, ns_coder_get_object(env, coder, "NSRegularExpression"));
  std::vector<uint8_t> bytes = data ? ns_data_bytes(env, data) : std::vector<uint8_t>{};
  std::vector<NsRange> ranges;
  auto word = [&](size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24;
  };
  // Eight bytes make one range, and a shorter tail is ignored: 20 bytes give two ranges and leave
  // 4 unread. The bound also keeps word() inside the buffer.
  for (size_t at = 0; at + 8 <= bytes.size(); at += 8) {
    const NsRange r{word(at), word(at + 4)};
    // A range that runs past the last position any string has makes the archive no result.
    if (r.location != kRegexNotFound && uint64_t(r.location) + r.length >= kRegexNotFound) {
      objc_release(env, regex);
      objc_release(env, self);
      return 0;
    }
    ranges.push_back(r);
  }
  // The earlier expression is released only after the new state is in place. If it is the same
  // object, the retain above keeps it alive.
  GuestAddr old = 0;
  if (NsTextCheckingResultState* s = result_state(env, self)) old = s->regex;
  objc_host_object_insert_nstextcheckingresult(objc_runtime(env), self, NsTextCheckingResultState{std::move(ranges), regex});
  objc_release(env, old);
  return self;
}
void NSTextCheckingResult_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr regex = 0;
  if (NsTextCheckingResultState* s = result_state(env, self)) regex = s->regex;
  objc_release(env, regex);
  objc_free_object(env, self);
}

constexpr HostMethod kRegexClassMethods[] = {
    {"regularExpressionWithPattern:options:error:", host_fn<&NSRegularExpression_class_regularExpressionWithPattern>},
    {"escapedPatternForString:", host_fn<&NSRegularExpression_class_escapedPatternForString>},
    {"escapedTemplateForString:", host_fn<&NSRegularExpression_class_escapedTemplateForString>},
};
// The host_fn entries adapt a typed function to the guest's calling convention. Copying just
// retains the receiver: the class offers no setters, so a copy and its source can share one
// object.
constexpr HostMethod kRegexMethods[] = {
    {"initWithPattern:options:error:", host_fn<&NSRegularExpression_initWithPattern>},
    {"dealloc", host_fn<&NSRegularExpression_dealloc>},
    {"pattern", host_fn<&NSRegularExpression_pattern>},
    {"options", host_fn<&NSRegularExpression_options>},
    {"numberOfCaptureGroups", host_fn<&NSRegularExpression_numberOfCaptureGroups>},
    {"firstMatchInString:options:range:", host_fn<&NSRegularExpression_firstMatchInString>},
    {"matchesInString:options:range:", host_fn<&NSRegularExpression_matchesInString>},
    {"numberOfMatchesInString:options:range:", host_fn<&NSRegularExpression_numberOfMatchesInString>},
    {"rangeOfFirstMatchInString:options:range:", host_fn<&NSRegularExpression_rangeOfFirstMatchInString>},
    {"enumerateMatchesInString:options:range:usingBlock:", host_fn<&NSRegularExpression_enumerateMatchesInString>},
    {"stringByReplacingMatchesInString:options:range:withTemplate:",
     host_fn<&NSRegularExpression_stringByReplacingMatchesInString>},
    {"replaceMatchesInString:options:range:withTemplate:", host_fn<&NSRegularExpression_replaceMatchesInString>},
    {"replacementStringForResult:inString:offset:template:",
     host_fn<&NSRegularExpression_replacementStringForResult>},
    {"copyWithZone:", &host_stub_retain_self},
    {"encodeWithCoder:", host_fn<&NSRegularExpression_encodeWithCoder>},
    {"initWithCoder:", host_fn<&NSRegularExpression_initWithCoder>},
};
constexpr HostMethod kResultMethods[] = {
    {"range", host_fn<&NSTextCheckingResult_range>},
    {"rangeAtIndex:", host_fn<&NSTextCheckingResult_rangeAtIndex>},
    {"numberOfRanges", host_fn<&NSTextCheckingResult_numberOfRanges>},
    {"resultType", host_fn<&NSTextCheckingResult_resultType>},
    {"regularExpression", host_fn<&NSTextCheckingResult_regularExpression>},
    {"copyWithZone:", &host_stub_retain_self},
    {"resultByAdjustingRangesWithOffset:", host_fn<&NSTextCheckingResult_resultByAdjustingRangesWithOffset>},
    {"encodeWithCoder:", host_fn<&NSTextCheckingResult_encodeWithCoder>},
    {"initWithCoder:", host_fn<&NSTextCheckingResult_initWithCoder>},
    {"dealloc", host_fn<&NSTextCheckingResult_dealloc>},
};
// Each entry gives name, class methods, instance methods and superclass. NSTextCheckingResult has
// no class methods of its own; host code makes its results through ns_text_checking_result_new.
constexpr HostClassDescriptor kRegexClasses[] = {
    {"NSRegularExpression", kRegexClassMethods, kRegexMethods, "NSObject"},
    {"NSTextCheckingResult", {}, kResultMethods, "NSObject"},
};

}  // namespace

std::span<const HostClassDescriptor> foundation_regex_classes() { return kRegexClasses; }

}  // namespace vh
