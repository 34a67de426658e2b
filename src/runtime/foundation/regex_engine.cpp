/*
 * Compiles and runs patterns with ICU's regular expression C API, and expands "$n" templates
 * without it. Compilation first folds the option bits into the pattern text, then opens an ICU
 * handle that the program owns until it is destroyed. A search lends the caller's text to that
 * handle, copies the match positions out as ranges and detaches the text again, so searches on one
 * program must not overlap. Replacement works on those ranges alone. Positions are UTF-16 units,
 * moved back where they would split a surrogate pair.
 */
#include "runtime/foundation/regex_engine.h"

#include <unicode/uregex.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <limits>

namespace vh {

namespace {

constexpr std::u16string_view kPatternMetacharacters = u"#$()*+.?[\\]^{|}";

bool is_high_surrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Puts a backslash before each unit found in special: "a.b" becomes "a\.b" for a pattern.
std::u16string escape_units(std::u16string_view text, std::u16string_view special) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t u : text) {
    if (special.find(u) != std::u16string_view::npos) out += u'\\';
    out += u;
  }
  return out;
}

}  // namespace

struct RegexProgram::Engine {
  URegularExpression* re;
};

// Relies on engine_ being set, which holds because compile builds a program only after ICU has
// opened the handle.
RegexProgram::~RegexProgram() {
  uregex_close(engine_->re);
  delete engine_;
}

std::u16string ns_regex_escape_pattern(std::u16string_view text) { return escape_units(text, kPatternMetacharacters); }

// Just the two characters that ns_regex_expand_template treats specially need escaping.
std::u16string ns_regex_escape_template(std::u16string_view text) { return escape_units(text, u"$\\"); }

// Flags go in front as an inline group, in the order i, x, s, m: "a.b" with case-insensitive and
// dot-matches-all becomes "(?is)a.b". Escaping comes first, so the group itself stays active.
std::u16string ns_regex_rewrite_pattern(std::u16string_view pattern, uint32_t options) {
  std::u16string body = options & kRegexIgnoreMetacharacters ? ns_regex_escape_pattern(pattern) : std::u16string(pattern);
  std::u16string flags;
  if (options & kRegexCaseInsensitive) flags += u'i';
  if (options & kRegexAllowComments) flags += u'x';
  if (options & kRegexDotMatchesLineSeparators) flags += u's';
  if (options & kRegexAnchorsMatchLines) flags += u'm';
  if (flags.empty()) return body;
  return u"(?" + flags + u")" + body;
}

std::variant<std::unique_ptr<RegexProgram>, std::string> RegexProgram::compile(std::u16string_view pattern,
                                                                              uint32_t options) {
  std::u16string text = ns_regex_rewrite_pattern(pattern, options);
  // ICU takes the length as int32_t; a longer text would be cut or turn negative in the cast.
  if (text.size() > size_t(std::numeric_limits<int32_t>::max())) return std::string(u_errorName(U_REGEX_PATTERN_TOO_BIG));
  UErrorCode status = U_ZERO_ERROR;
  UParseError where{};
  URegularExpression* re = uregex_open(text.data(), int32_t(text.size()), 0, &where, &status);
  if (U_FAILURE(status)) {
    if (re) uregex_close(re);
    return std::string(u_errorName(status));
  }
  // ICU calls do nothing once status holds a failure, so the single check below covers all three.
  uregex_setTimeLimit(re, kRegexTimeLimitTicks, &status);
  uregex_setStackLimit(re, kRegexStackLimitBytes, &status);
  int32_t groups = uregex_groupCount(re, &status);
  if (U_FAILURE(status)) {
    uregex_close(re);
    return std::string(u_errorName(status));
  }
  return std::unique_ptr<RegexProgram>(new RegexProgram(new Engine{re}, uint32_t(groups)));
}

// With a pair in units 0 and 1, position 1 becomes 0, while 2 stays. Unpaired surrogates are left
// alone.
uint32_t ns_regex_character_start(std::u16string_view text, uint32_t pos) {
  if (pos > 0 && pos < text.size() && is_low_surrogate(text[pos]) && is_high_surrogate(text[pos - 1])) return pos - 1;
  return pos;
}

RegexMatches ns_regex_search(RegexProgram& program, std::u16string_view text, NsRange range, bool anchored,
                             size_t limit) {
  RegexMatches out;
  const uint32_t groups = program.group_count();
  out.ranges_per_match = groups + 1;
  URegularExpression* re = program.engine_->re;
  const uint32_t start = ns_regex_character_start(text, range.location);
  const uint32_t end = ns_regex_character_start(text, range.location + range.length);
  UErrorCode status = U_ZERO_ERROR;
  // An empty view may have a null data pointer, which ICU rejects, hence the literal.
  uregex_setText(re, text.empty() ? u"" : text.data(), int32_t(text.size()), &status);
  // The default opaque and anchoring bounds: look-around sees nothing outside the range, and
  // ^, $ and \b take its ends for the text's ends.
  uregex_setRegion(re, int32_t(start), int32_t(end), &status);
  auto take = [&] {
    for (uint32_t g = 0; g <= groups; g++) {
      int32_t s = uregex_start(re, int32_t(g), &status);
      int32_t e = uregex_end(re, int32_t(g), &status);
      // ICU reports -1 for a group that took no part. It still gets an entry, because each match
      // must fill groups + 1 slots.
      if (s < 0 || e < s) {
        out.ranges.push_back({kRegexNotFound, 0});
        continue;
      }
      uint32_t a = ns_regex_character_start(text, uint32_t(s));
      uint32_t b = ns_regex_character_start(text, uint32_t(e));
      out.ranges.push_back({a, b - a});
    }
  };
  if (U_SUCCESS(status)) {
    if (anchored) {
      // Of successive matches only one can start at the range's location, and it is the one a
      // match tried there alone finds; the rest of the range is never searched.
      if (uregex_lookingAt(re, -1, &status) && U_SUCCESS(status) && uint32_t(uregex_start(re, 0, &status)) == range.location)
        take();
    } else {
      // ICU steps past an empty match by itself, so the loop ends. Matches taken before a failure
      // stay in the list.
      while (uregex_findNext(re, &status) && U_SUCCESS(status)) {
        take();
        if (limit && out.count() >= limit) break;
      }
    }
  }
  if (U_FAILURE(status)) out.error = u_errorName(status);
  // ICU keeps a pointer to the text, not a copy, so it must be dropped before the caller frees it.
  // A fresh status is needed because a failed one would turn this call into a no-op.
  UErrorCode reset = U_ZERO_ERROR;
  uregex_setText(re, u"", 0, &reset);
  return out;
}

void ns_regex_expand_template(std::u16string_view text, std::span<const NsRange> ranges, std::u16string_view tmpl,
                              std::u16string& out) {
  auto is_digit = [](char16_t u) { return u >= u'0' && u <= u'9'; };
  const uint64_t n = ranges.size();
  for (size_t i = 0; i < tmpl.size(); i++) {
    char16_t u = tmpl[i];
    if (u == u'\\') {
      // A backslash at the very end has nothing to escape and is written itself.
      if (i + 1 < tmpl.size()) ++i;
      out += tmpl[i];
      continue;
    }
    if (u != u'$' || i + 1 >= tmpl.size() || !is_digit(tmpl[i + 1])) {
      out += u;
      continue;
    }
    // The longest run of digits whose value names a range; the value only grows with each
    // digit, so the run ends at the first digit that would reach the number of ranges.
    uint64_t group = uint64_t(tmpl[i + 1] - u'0');
    size_t next = i + 2;
    // With 3 ranges "$12" means group 1 followed by a literal 2, and "$5" yields nothing.
    if (group < n) {
      while (next < tmpl.size() && is_digit(tmpl[next])) {
        uint64_t longer = group * 10 + uint64_t(tmpl[next] - u'0');
        if (longer >= n) break;
        group = longer;
        ++next;
      }
      const NsRange r = ranges[group];
      if (r.location != kRegexNotFound && uint64_t(r.location) + r.length <= text.size())
        out.append(text.substr(r.location, r.length));
    }
    // Leaves i on the last digit used; the loop's increment moves on.
    i = next - 1;
  }
}

// For "a1b22" with matches {1, 1} and {3, 2} and template "#", the result is "a#b#". Expects
// matches in ascending order.
std::u16string ns_regex_replace_matches(std::u16string_view text, const RegexMatches& matches,
                                        std::u16string_view tmpl) {
  std::u16string out;
  out.reserve(text.size());
  size_t done = 0;
  for (size_t m = 0; m < matches.count(); m++) {
    std::span<const NsRange> ranges = matches.match(m);
    const size_t at = ranges[0].location;
    if (at > done) out.append(text.substr(done, at - done));
    ns_regex_expand_template(text, ranges, tmpl, out);
    // The maximum keeps done from moving back, so no text is copied twice.
    done = std::max(done, at + ranges[0].length);
  }
  if (done < text.size()) out.append(text.substr(done));
  return out;
}

}  // namespace vh
