// The date formatter's engine: the en_US style patterns, the pattern tokenizer, formatting a
// date in a zone and strict parsing by pattern. Plain host code over the time-zone database,
// without the Environment.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/foundation/timezone_ops.h"

namespace vh {

class TimeZoneDatabase;

struct DatePatternToken {
  bool field = false;
  char letter = 0;     // a field's ASCII letter
  uint64_t count = 0;  // a field's repeat count, at least 1
  std::string text;    // a literal's UTF-8 text
};

// A pattern and its tokens, made once for the texts of a formatter whose pattern stays.
struct DateTokenizedPattern {
  std::string pattern;
  std::vector<DatePatternToken> tokens;
};

// The pattern of a date style and a time style (0 none, 1 short ... 4 full; others act as none).
std::string ns_date_style_pattern(uint32_t date_style, uint32_t time_style);
std::vector<DatePatternToken> ns_date_pattern_tokens(std::string_view pattern);
// "Z" for 0 with z_for_zero, else the sign, at least two digits of hours, ':' with the flag and
// two digits of minutes.
std::string ns_date_format_offset(int64_t offset, bool colon, bool z_for_zero);

// The names a formatter writes and reads: the en_US ones unless the app sets its own. Months
// and weekdays in their format forms (M, E) and standalone forms (L, c), full, short (three
// letters of the pattern) and very short (five); eras as [BC, AD].
struct DateNames {
  std::vector<std::string> months, short_months, very_short_months;
  std::vector<std::string> standalone_months, short_standalone_months, very_short_standalone_months;
  std::vector<std::string> weekdays, short_weekdays, very_short_weekdays;  // Sunday first
  std::vector<std::string> standalone_weekdays, short_standalone_weekdays, very_short_standalone_weekdays;
  std::vector<std::string> quarters, short_quarters, standalone_quarters, short_standalone_quarters;
  std::vector<std::string> eras, long_eras;
  std::string am = "AM", pm = "PM";
};
// The device's names.
const DateNames& ns_date_english_names();

// What a parse takes for the fields its pattern leaves out, and the first year of the hundred
// that two-digit years fall in.
struct DateParseDefaults {
  int64_t year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int64_t two_digit_start_year = 1950;
};

std::string ns_format_date(TimeZoneDatabase& db, double reference_seconds, const NsTimeZoneState& zone,
                           std::string_view pattern, const DateNames& names);
// The reference seconds the text stands for under the pattern in the zone, or nothing.
std::optional<double> ns_parse_date(TimeZoneDatabase& db, std::string_view text, const NsTimeZoneState& zone,
                                    std::string_view pattern, const DateNames& names,
                                    const DateParseDefaults& defaults = {});
// The same with the English names and the AM and PM symbols given.
std::string ns_format_date(TimeZoneDatabase& db, double reference_seconds, const NsTimeZoneState& zone,
                           std::string_view pattern, std::string_view am, std::string_view pm);
std::optional<double> ns_parse_date(TimeZoneDatabase& db, std::string_view text, const NsTimeZoneState& zone,
                                    std::string_view pattern, std::string_view am, std::string_view pm);

// The names a parse reads, as it compares them: each list's names lower-cased over their Unicode
// scalar values, with their first three letters beside them where abbreviations are read.
struct DateNameCandidates {
  struct Candidate {
    std::u32string lowered;
    size_t length;  // characters of the candidate itself, the cursor's step
    size_t index;   // the name's place in its list
  };
  std::vector<Candidate> candidates;
  size_t longest = 0;  // characters of the longest lowered candidate
};
struct DateParseNames {
  DateNameCandidates months, standalone_months, weekdays, standalone_weekdays, eras, am_pm;
};
DateParseNames ns_date_parse_names(const DateNames& names);
// The same as ns_parse_date above, with the names prepared once for many parses.
std::optional<double> ns_parse_date(TimeZoneDatabase& db, std::string_view text, const NsTimeZoneState& zone,
                                    std::string_view pattern, const DateParseNames& names,
                                    const DateParseDefaults& defaults = {});

// The same as the two above, with the pattern's tokens made once for many texts.
std::string ns_format_date(TimeZoneDatabase& db, double reference_seconds, const NsTimeZoneState& zone,
                           std::span<const DatePatternToken> tokens, const DateNames& names);
std::optional<double> ns_parse_date(TimeZoneDatabase& db, std::string_view text, const NsTimeZoneState& zone,
                                    std::span<const DatePatternToken> tokens, const DateParseNames& names,
                                    const DateParseDefaults& defaults = {});

// The pieces of the parser, over the input's Unicode scalar values.
using DateParseInput = std::u32string;
std::optional<int64_t> ns_date_parse_number(const DateParseInput& in, size_t& cursor, uint64_t max_digits);
std::optional<int32_t> ns_date_parse_offset(const DateParseInput& in, size_t& cursor);
// The index of the longest candidate the input reads at the cursor (which moves past it).
std::optional<size_t> ns_date_parse_name(const DateParseInput& in, size_t& cursor, const DateNameCandidates& names);

}  // namespace vh
