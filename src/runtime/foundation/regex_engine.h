// The regular-expression engine behind NSRegularExpression, on UTF-16 text: patterns rewritten
// with the platform's option bits and compiled once, searches over a range of a text (the range's
// ends act as the text's ends), the replacement-template language and the whole-text replacement.
// Host-only: no guest memory, no objects; regex.cpp puts the classes on top.
//
//   auto compiled = RegexProgram::compile(u"(a)(b)?", 0);
//   RegexMatches m = regex_collect(*std::get<std::unique_ptr<RegexProgram>>(compiled), text, {0, n}, false, 0);
//
// Every search runs under a step limit and a backtracking-stack limit, so a runaway pattern or a
// huge text ends its search with the engine's error text instead of hanging or ending the app.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/foundation/range.h"

namespace vh {

inline constexpr uint32_t kRegexNotFound = 0x7FFFFFFF;

// Option bits of NSRegularExpression.
inline constexpr uint32_t kRegexCaseInsensitive = 1;
inline constexpr uint32_t kRegexAllowComments = 2;
inline constexpr uint32_t kRegexIgnoreMetacharacters = 4;
inline constexpr uint32_t kRegexDotMatchesLineSeparators = 8;
inline constexpr uint32_t kRegexAnchorsMatchLines = 16;
inline constexpr uint32_t kRegexKnownOptions = 127;

// The engine's limits for one search: time in its ticks (about 10,000 steps each) and the bytes
// of its backtracking stack.
inline constexpr int32_t kRegexTimeLimitTicks = 10000;
inline constexpr int32_t kRegexStackLimitBytes = 64 << 20;

// The matches of one search, each 1 + group-count ranges (group 0, the whole match, first; a group
// that took no part is {kRegexNotFound, 0}), in order of position.
struct RegexMatches {
  uint32_t ranges_per_match = 1;
  std::vector<NsRange> ranges;  // match i is ranges[i * ranges_per_match ...]
  std::string error;            // the engine's error that ended the search early; empty when none

  size_t count() const { return ranges.size() / ranges_per_match; }
  std::span<const NsRange> match(size_t i) const {
    return std::span<const NsRange>(ranges).subspan(i * ranges_per_match, ranges_per_match);
  }
};

// One compiled pattern. Searching changes the engine's position, so a program serves one
// search at a time.
class RegexProgram {
 public:
  // The compiled program, or the engine's name for the compile error.
  static std::variant<std::unique_ptr<RegexProgram>, std::string> compile(std::u16string_view pattern,
                                                                         uint32_t options);
  ~RegexProgram();
  RegexProgram(const RegexProgram&) = delete;
  RegexProgram& operator=(const RegexProgram&) = delete;
  // Capturing groups, group 0 not counted.
  uint32_t group_count() const { return groups_; }

 private:
  struct Engine;
  RegexProgram(Engine* engine, uint32_t groups) : engine_(engine), groups_(groups) {}
  Engine* engine_;
  uint32_t groups_;
  friend RegexMatches ns_regex_search(RegexProgram& program, std::u16string_view text, NsRange range,
                                      bool anchored, size_t limit);
};

// The text the engine compiles for a pattern: with option 4 the 15 metacharacters escaped, then
// behind "(?" + the inline flags i, x, s, m of options 1, 2, 8, 16 + ")" when any is set.
std::u16string ns_regex_rewrite_pattern(std::u16string_view pattern, uint32_t options);
// A backslash before each of # $ ( ) * + . ? [ \ ] ^ { | }.
std::u16string ns_regex_escape_pattern(std::u16string_view text);
// A backslash before each "$" and each backslash.
std::u16string ns_regex_escape_template(std::u16string_view text);

// The start of the character a position of the text falls in: a position between the two units
// of a surrogate pair moves back to the pair's first unit; every other position stays.
uint32_t ns_regex_character_start(std::u16string_view text, uint32_t pos);

// The successive matches in range (which lies inside the text; its ends move to character
// starts). Anchored: only a match at the range's location counts. limit 0 is unlimited. An engine
// error ends the list where it happened, with its text in error.
RegexMatches ns_regex_search(RegexProgram& program, std::u16string_view text, NsRange range, bool anchored,
                             size_t limit);

// Appends the template expanded for one match of text: "$" and digits name the longest group
// number below the number of ranges, backslash takes the next unit literally. A group that took
// no part, or whose range leaves the text, adds nothing.
void ns_regex_expand_template(std::u16string_view text, std::span<const NsRange> ranges,
                              std::u16string_view tmpl, std::u16string& out);
// The whole text with every match replaced by the expanded template.
std::u16string ns_regex_replace_matches(std::u16string_view text, const RegexMatches& matches,
                                        std::u16string_view tmpl);

}  // namespace vh
