/*
 * Turns a date pattern into tokens and runs those tokens both ways: a moment to text, and text
 * back to seconds from the reference date. To format, the zone's offset shifts the moment to local
 * time, which is split into calendar fields that each token then prints. To parse, one cursor
 * walks the text as scalar values while the tokens overwrite fields preset from the defaults;
 * afterwards the fields are range-checked and turned back into a moment. The overloads differ in
 * how much is already prepared, and end in the ones that take tokens. The English name table is
 * the sole state kept between calls.
 */
#include "runtime/foundation/dateformatter_engine.h"

#include <unicode/ustring.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>

#include "common/civil.h"
#include "runtime/foundation/timezone_db.h"

namespace vh {

namespace {

constexpr std::string_view kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
// Sunday comes first because the weekday number used as the index counts from Sunday as 0.
constexpr std::string_view kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Numbers are padded with a string, so a huge repeat count costs no more than this.
constexpr uint64_t kMaxPad = 65535;

bool is_ascii_letter(uint32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The length of the UTF-8 character starting at s[i] (1 for a stray byte).
size_t utf8_char_length(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  // The lead byte's high bits give the promised length, so 0xC3 (0xC3 >> 5 is 6) promises 2. A
  // continuation byte or another invalid lead counts as 1, so a caller moves forward on bad input
  // too.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  // Counts the continuation bytes really present, so the result never reaches past the end of the
  // string, even when the lead byte promises more.
  size_t k = 1;
  while (k < n && i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80) k++;
  return k;
}

// The scalar value of the UTF-8 character at s[i], i moved past it; a malformed sequence gives
// U+FFFD per byte.
char32_t utf8_scalar(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = utf8_char_length(s, i);
  uint32_t cp = c;
  if (n > 1) {
    // Keeps the payload bits of the lead byte: mask 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. For C3 A9 this leaves 3, and the next step gives 3 << 6 | 0x29 = 0xE9.
    cp = c & (0xFF >> (n + 1));
    for (size_t k = 1; k < n; k++) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    // A value that would fit in a shorter sequence is refused, as are surrogates and values above
    // U+10FFFF, so one character has one accepted spelling.
    bool overlong = (n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) cp = 0xFFFD;
  } else if (c >= 0x80) {
    cp = 0xFFFD;
  }
  i += n;
  return char32_t(cp);
}

// The scalar values of UTF-8 text.
std::u32string utf8_to_utf32(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) out += utf8_scalar(s, i);
  return out;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Full lower-casing of the root locale.
std::u32string lower(std::u32string_view s) {
  if (s.empty()) return {};
  UErrorCode err = U_ZERO_ERROR;
  int32_t n16 = 0;
  // A scalar above U+FFFF takes two UTF-16 units, so twice the count holds any input.
  std::u16string in(s.size() * 2, u'\0');
  u_strFromUTF32(reinterpret_cast<UChar*>(in.data()), int32_t(in.size()), &n16, reinterpret_cast<const UChar32*>(s.data()),
                 int32_t(s.size()), &err);
  // On a failed conversion, here and below, the text comes back as it was, so a comparison still
  // works but respects case.
  if (U_FAILURE(err)) return std::u32string(s);
  in.resize(size_t(n16));
  // Lower-casing can lengthen text (U+0130 becomes an i and a combining dot), hence a buffer
  // larger than the input; it is cut to the length reported by ICU before use.
  std::u16string low(in.size() * 3 + 4, u'\0');
  err = U_ZERO_ERROR;
  int32_t nl = u_strToLower(reinterpret_cast<UChar*>(low.data()), int32_t(low.size()),
                            reinterpret_cast<const UChar*>(in.data()), int32_t(in.size()), "", &err);
  if (U_FAILURE(err)) return std::u32string(s);
  std::u32string out(size_t(nl), U'\0');
  int32_t n32 = 0;
  err = U_ZERO_ERROR;
  u_strToUTF32(reinterpret_cast<UChar32*>(out.data()), int32_t(out.size()), &n32, reinterpret_cast<const UChar*>(low.data()),
               nl, &err);
  if (U_FAILURE(err)) return std::u32string(s);
  out.resize(size_t(n32));
  return out;
}

// The decimal number zero-padded to at least n digits (a minus sign before the digits).
std::string padded(int64_t v, uint64_t n) {
  char buf[24];
  // Negating as unsigned keeps INT64_MIN defined, which has no positive int64_t counterpart.
  uint64_t abs = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
  auto end = std::to_chars(buf, buf + sizeof buf, abs).ptr;
  size_t digits = size_t(end - buf);
  n = std::min(n, kMaxPad);
  std::string out = v < 0 ? "-" : "";
  // The width counts digits and leaves out the sign: -5 at width 3 gives "-005". A number longer
  // than the width is never cut.
  if (n > digits) out.append(size_t(n - digits), '0');
  out.append(buf, digits);
  return out;
}

// The k-th name of the form a count picks (3 and fewer: short, 4: full, 5 and more: very
// short); a list the app cut short gives the full name's first letters instead.
std::string name_form(const std::vector<std::string>& short_names, const std::vector<std::string>& full_names,
                      const std::vector<std::string>& very_short_names, size_t k, uint64_t n) {
  const std::vector<std::string>& names = n <= 3 ? short_names : n == 4 ? full_names : very_short_names;
  if (k < names.size()) return names[k];
  // With no full name to shorten either, the field prints nothing.
  if (k >= full_names.size()) return {};
  std::string_view full = full_names[k];
  if (n == 4) return std::string(full);
  size_t end = 0;
  // Steps by whole UTF-8 characters so that a name is never cut inside one. With a short list that
  // ends early, index 8 and count 3, "September" gives "Sep"; count 5 gives "S".
  for (int chars = n <= 3 ? 3 : 1; chars > 0 && end < full.size(); --chars) end += utf8_char_length(full, end);
  return std::string(full.substr(0, end));
}

// round-down(10^n * f) for f in [0, 1), as exactly n digits: the exact decimal expansion of a
// double has at most 1074 fractional digits.
std::string fraction_digits(double f, uint64_t n) {
  n = std::min(n, kMaxPad);
  char buf[1200];
  // 1100 decimals cover the whole exact expansion, so nothing is rounded here and the cut below
  // rounds down: 0.999 with two digits gives "99", not "100". The buffer has room for these digits
  // and the leading "0.".
  auto r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed, 1100);
  std::string_view text(buf, size_t(r.ptr - buf));
  size_t dot = text.find('.');
  std::string_view frac = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  std::string out(frac.substr(0, size_t(std::min<uint64_t>(n, frac.size()))));
  out.append(size_t(n - out.size()), '0');
  return out;
}

// The broken-down local time that formatting reads.
struct LocalTime {
  int64_t year;
  // month, day and day_of_year count from 1, weekday from 0 for Sunday; name lookups therefore use
  // month - 1 but weekday as it is.
  unsigned month, day, day_of_year, weekday, iso_week;
  int64_t hour, minute, second;
  double fraction;
};

// An ISO week belongs to the year that holds its Thursday, so the week is counted from that year's
// January 1. For Friday 2021-01-01, monday_based is 4 and the Thursday is 2020-12-31, day index
// 365 of 2020, so the result is 365 / 7 + 1 = 53.
unsigned iso_week_of(int64_t days) {
  unsigned monday_based = (weekday_from_days(days) + 6) % 7;  // Monday 0 ... Sunday 6
  int64_t thursday = days - monday_based + 3;
  int64_t year = civil_from_days(thursday).year;
  return unsigned((thursday - days_from_civil(year, 1, 1)) / 7 + 1);
}

// The letter picks the value and the repeat count picks the width or the form of the name. The
// zone offset is passed in because it was already found for the local time, and both must agree.
std::string format_field(const DatePatternToken& t, const LocalTime& lt, const NsTimeZoneState& zone,
                         TimeZoneDatabase& db, double reference_seconds, int32_t offset, const DateNames& names) {
  uint64_t n = t.count;
  switch (t.letter) {
    case 'y': case 'Y': case 'u':
      // Two letters print the last two digits, 2024 as "24"; floor_mod keeps a negative year
      // within 0 to 99. Other counts are a minimum width, so "y" prints 2024 in full.
      return n == 2 ? padded(floor_mod(lt.year, 100), 2) : padded(lt.year, n);
    case 'M':
      return n <= 2 ? padded(lt.month, n)
                    : name_form(names.short_months, names.months, names.very_short_months, lt.month - 1, n);
    case 'L':
      return n <= 2 ? padded(lt.month, n)
                    : name_form(names.short_standalone_months, names.standalone_months,
                                names.very_short_standalone_months, lt.month - 1, n);
    case 'd': return padded(lt.day, n);
    case 'D': return padded(lt.day_of_year, n);
    case 'E': return name_form(names.short_weekdays, names.weekdays, names.very_short_weekdays, lt.weekday, n);
    case 'e':
      return n <= 2 ? padded(lt.weekday + 1, n)
                    : name_form(names.short_weekdays, names.weekdays, names.very_short_weekdays, lt.weekday, n);
    case 'c':
      return n <= 2 ? padded(lt.weekday + 1, n)
                    : name_form(names.short_standalone_weekdays, names.standalone_weekdays,
                                names.very_short_standalone_weekdays, lt.weekday, n);
    // Days 1 to 7 give 1, days 8 to 14 give 2, so day 15 gives 14 / 7 + 1 = 3. The width is capped
    // at two however often the letter repeats.
    case 'F': case 'W': return padded((lt.day - 1) / 7 + 1, std::min<uint64_t>(n, 2));
    case 'w': return padded(lt.iso_week, std::min<uint64_t>(n, 2));
    case 'Q': case 'q': return padded((lt.month - 1) / 3 + 1, std::min<uint64_t>(n, 2));
    case 'G': {
      const std::vector<std::string>& eras = n == 4 ? names.long_eras : names.eras;
      // Index 0 is the era before year 1, and year 0 falls in it; an app list too short for the
      // index prints nothing.
      size_t k = lt.year >= 1 ? 1 : 0;
      return k < eras.size() ? eras[k] : std::string();
    }
    case 'a': return lt.hour < 12 ? names.am : names.pm;
    case 'H': return padded(lt.hour, n);
    // This letter runs from 1 to 24, so midnight prints as 24; the parser turns that 24 back into
    // 0.
    case 'k': return padded(lt.hour == 0 ? 24 : lt.hour, n);
    // Maps 0 to 23 onto 12, 1 ... 11: hour 0 gives 11 % 12 + 1 = 12, and hour 13 gives 24 % 12 + 1
    // = 1.
    case 'h': return padded((lt.hour + 11) % 12 + 1, n);
    case 'K': return padded(lt.hour % 12, n);
    case 'm': return padded(lt.minute, n);
    case 's': return padded(lt.second, n);
    case 'S': return fraction_digits(lt.fraction, n);
    case 'z':
      return n == 4 ? zone.name : ns_time_zone_abbreviation_at(db, zone, reference_seconds);
    case 'Z':
      // For an offset of -12600 seconds, up to three letters give "-0330", four "GMT-03:30" and
      // five or more "-03:30". Only the last of these forms prints a zero offset as "Z".
      if (n <= 3) return ns_date_format_offset(offset, false, false);
      if (n == 4) return "GMT" + ns_date_format_offset(offset, true, false);
      return ns_date_format_offset(offset, true, true);
    case 'X': return ns_date_format_offset(offset, n >= 3, true);
    case 'x': return ns_date_format_offset(offset, n >= 3, false);
    // A letter without a case is echoed as often as it was written. The parser instead fails on a
    // letter it has no case for.
    default: return std::string(size_t(n), t.letter);
  }
}

}  // namespace

std::string ns_date_style_pattern(uint32_t date_style, uint32_t time_style) {
  static constexpr std::string_view kDate[] = {"M/d/yy", "MMM d, y", "MMMM d, y", "EEEE, MMMM d, y"};
  static constexpr std::string_view kTime[] = {"h:mm a", "h:mm:ss a", "h:mm:ss a z", "h:mm:ss a zzzz"};
  // Styles 1 to 4 select a pattern; 0 and anything above 4 leave that half out. Styles 1 and 1
  // give "M/d/yy h:mm a", and with neither half the pattern is empty.
  std::string_view d = date_style >= 1 && date_style <= 4 ? kDate[date_style - 1] : "";
  std::string_view t = time_style >= 1 && time_style <= 4 ? kTime[time_style - 1] : "";
  if (!d.empty() && !t.empty()) return std::string(d) + " " + std::string(t);
  return std::string(d.empty() ? t : d);
}

// A run of one letter becomes a field with its count, and everything else becomes literal text.
// "HHmm" gives H with 2 and m with 2; "h 'o''clock'" gives h with 1, a space and "o'clock". Any
// ASCII letter makes a field here; whether it means something is decided by the formatter or
// parser.
std::vector<DatePatternToken> ns_date_pattern_tokens(std::string_view p) {
  std::vector<DatePatternToken> out;
  auto literal = [&](std::string text) { out.push_back({false, 0, 0, std::move(text)}); };
  size_t i = 0;
  while (i < p.size()) {
    char c = p[i];
    if (c == '\'') {
      // Two quotes in a row stand for one apostrophe, and outside quoted text they do not open a
      // quotation. This must be tested before the opening quote is consumed.
      if (i + 1 < p.size() && p[i + 1] == '\'') {
        literal("'");
        i += 2;
        continue;
      }
      std::string text;
      i++;
      // A quotation that is never closed runs to the end of the pattern, so all that follows is
      // literal.
      while (i < p.size()) {
        if (p[i] == '\'') {
          if (i + 1 < p.size() && p[i + 1] == '\'') {
            text += '\'';
            i += 2;
            continue;
          }
          i++;
          break;
        }
        text += p[i++];
      }
      literal(std::move(text));
    } else if (is_ascii_letter(static_cast<unsigned char>(c))) {
      size_t j = i;
      while (j < p.size() && p[j] == c) j++;
      out.push_back({true, c, uint64_t(j - i), {}});
      i = j;
    } else {
      // Takes a whole character, because the parser decodes each literal token by itself and could
      // not match one split over two tokens.
      size_t n = utf8_char_length(p, i);
      literal(std::string(p.substr(i, n)));
      i += n;
    }
  }
  return out;
}

std::string ns_date_format_offset(int64_t offset, bool colon, bool z_for_zero) {
  if (offset == 0 && z_for_zero) return "Z";
  uint64_t abs = offset < 0 ? uint64_t(0) - uint64_t(offset) : uint64_t(offset);
  std::string out = offset < 0 ? "-" : "+";
  // The sign is already written, so hours and minutes come from the absolute value, and seconds
  // below a minute are dropped: 20700 gives "+0545".
  out += padded(int64_t(abs / 3600), 2);
  if (colon) out += ':';
  out += padded(int64_t(abs % 3600 / 60), 2);
  return out;
}

const DateNames& ns_date_english_names() {
  // Built on the first call and shared from then on; callers that need other symbols copy it and
  // change the copy.
  static const DateNames names = [] {
    DateNames n;
    auto first = [](std::span<const std::string_view> full, size_t letters) {
      std::vector<std::string> out;
      for (std::string_view f : full) out.emplace_back(f.substr(0, letters));
      return out;
    };
    n.months = n.standalone_months = first(kMonths, std::string_view::npos);
    n.short_months = n.short_standalone_months = first(kMonths, 3);
    n.very_short_months = n.very_short_standalone_months = first(kMonths, 1);
    n.weekdays = n.standalone_weekdays = first(kWeekdays, std::string_view::npos);
    n.short_weekdays = n.short_standalone_weekdays = first(kWeekdays, 3);
    n.very_short_weekdays = n.very_short_standalone_weekdays = first(kWeekdays, 1);
    n.quarters = n.standalone_quarters = {"1st quarter", "2nd quarter", "3rd quarter", "4th quarter"};
    n.short_quarters = n.short_standalone_quarters = {"Q1", "Q2", "Q3", "Q4"};
    n.eras = {"BC", "AD"};
    n.long_eras = {"Before Christ", "Anno Domini"};
    return n;
  }();
  return names;
}

std::string ns_format_date(TimeZoneDatabase& db, double reference_seconds, const NsTimeZoneState& zone,
                           std::string_view pattern, std::string_view am, std::string_view pm) {
  // The usual symbols go straight to the shared table; others cost a copy of all the names.
  if (am == "AM" && pm == "PM") return ns_format_date(db, reference_seconds, zone, pattern, ns_date_english_names());
  DateNames names = ns_date_english_names();
  names.am = std::string(am), names.pm = std::string(pm);
  return ns_format_date(db, reference_seconds, zone, pattern, names);
}

std::string ns_format_date(TimeZoneDatabase& db, double reference_seconds, const NsTimeZoneState& zone,
                           std::string_view pattern, const DateNames& names) {
  return ns_format_date(db, reference_seconds, zone, ns_date_pattern_tokens(pattern), names);
}

std::string ns_format_date(TimeZoneDatabase& db, double reference_seconds, const NsTimeZoneState& zone,
                           std::span<const DatePatternToken> tokens, const DateNames& names) {
  // The offset depends on the moment, so it is looked up before the shift to local time; fields
  // and printed offsets then use the same value.
  int32_t offset = ns_time_zone_offset_at(db, zone, reference_seconds);
  double local = reference_seconds + double(kReferenceDateUnixSeconds) + double(offset);
  // Rounding down keeps the fraction non-negative before the epoch as well: -0.25 splits into -1
  // and 0.75.
  int64_t whole = floor_to_int64_saturating(local);
  double f = local - double(whole);
  if (!(f >= 0 && f < 1)) f = 0;  // NaN, or a value beyond the 64-bit range
  // Floor division keeps the time of day within 0 to 86399 for negative values: -1 becomes day -1
  // and second 86399, that is 23:59:59 of the day before.
  int64_t days = floor_div(whole, 86400), s = floor_mod(whole, 86400);
  // A day outside the supported range gives an empty string, before the calendar conversion runs
  // on it.
  if (!ns_date_day_representable(days)) return {};
  CivilDate c = civil_from_days(days);
  LocalTime lt{c.year, c.month, c.day, unsigned(days - days_from_civil(c.year, 1, 1) + 1), weekday_from_days(days),
               iso_week_of(days), s / 3600, s / 60 % 60, s % 60, f};
  std::string out;
  for (const DatePatternToken& t : tokens)
    out += t.field ? format_field(t, lt, zone, db, reference_seconds, offset, names) : t.text;
  return out;
}

// Reads an optional minus and ASCII digits, and moves the cursor only on success. The minus does
// not count towards max_digits: "-12" with a limit of 1 gives -1 and leaves the "2" for the next
// token.
std::optional<int64_t> ns_date_parse_number(const DateParseInput& in, size_t& cursor, uint64_t max_digits) {
  size_t i = cursor;
  bool negative = i < in.size() && in[i] == U'-';
  if (negative) i++;
  uint64_t digits = 0;
  int64_t v = 0;
  while (i < in.size() && digits < max_digits && in[i] >= U'0' && in[i] <= U'9') {
    int d = int(in[i] - U'0');
    // Tested before multiplying, so a number too long for 64 bits fails instead of overflowing.
    if (v > (INT64_MAX - d) / 10) return std::nullopt;
    v = v * 10 + d;
    i++, digits++;
  }
  if (digits == 0) return std::nullopt;
  cursor = i;
  return negative ? -v : v;
}

// Accepts "Z", "GMT" or "UTC" alone, or a signed offset with or without that prefix. On failure
// the cursor stays where it was, which the 'z' field relies on to try the same text as a zone
// name.
std::optional<int32_t> ns_date_parse_offset(const DateParseInput& in, size_t& cursor) {
  size_t i = cursor;
  bool skipped = false;
  if (in.size() - i >= 3 && (in.compare(i, 3, U"GMT") == 0 || in.compare(i, 3, U"UTC") == 0)) i += 3, skipped = true;
  if (i < in.size() && in[i] == U'Z') {
    cursor = i + 1;
    return 0;
  }
  int sign = i < in.size() && in[i] == U'+' ? 1 : i < in.size() && in[i] == U'-' ? -1 : 0;
  if (!sign) {
    if (!skipped) return std::nullopt;
    cursor = i;
    return 0;
  }
  i++;
  int digits[4], count = 0;
  // Marks the place after the last digit, so colons between digits are passed over while one that
  // follows them is left unread.
  size_t end = i;
  for (; i < in.size(); i++) {
    if (in[i] == U':') continue;
    if (in[i] < U'0' || in[i] > U'9') break;
    // A fifth digit fails the whole offset instead of being left for the next token.
    if (count == 4) return std::nullopt;
    digits[count++] = int(in[i] - U'0');
    end = i + 1;
  }
  int hours = 0, minutes = 0;
  // The digit count decides the split: "+5" and "+05" are hours, "+530" is 5 hours 30 minutes and
  // "+0530" is the same.
  switch (count) {
    case 1: hours = digits[0]; break;
    case 2: hours = digits[0] * 10 + digits[1]; break;
    case 3: hours = digits[0], minutes = digits[1] * 10 + digits[2]; break;
    case 4: hours = digits[0] * 10 + digits[1], minutes = digits[2] * 10 + digits[3]; break;
    default: return std::nullopt;
  }
  cursor = end;
  return sign * (hours * 3600 + minutes * 60);
}

std::optional<size_t> ns_date_parse_name(const DateParseInput& in, size_t& cursor, const DateNameCandidates& names) {
  // Lower-casing can look at a few following characters (final sigma); a margin beyond the
  // longest candidate keeps the prefix's lower-casing equal to that of the whole rest.
  size_t take = std::min(in.size() - cursor, names.longest + 16);
  std::u32string rest = lower(std::u32string_view(in).substr(cursor, take));
  const DateNameCandidates::Candidate* best = nullptr;
  // The longest match wins, so "June" is not read as "Jun" with an "e" left over. Among equal
  // lengths the earlier candidate stays. An empty candidate matches any text, but loses to every
  // longer match.
  for (const DateNameCandidates::Candidate& c : names.candidates)
    if (rest.size() >= c.lowered.size() && rest.compare(0, c.lowered.size(), c.lowered) == 0 &&
        (!best || c.lowered.size() > best->lowered.size()))
      best = &c;
  if (!best) return std::nullopt;
  // Advances by the length of the name before lower-casing, since the cursor counts scalars of the
  // original input and lower-casing can change the length.
  cursor = std::min(in.size(), cursor + best->length);
  return best->index;
}

namespace {

// Looks at the letter alone and not its count, so a month written as a name (MMM) also limits the
// number before it.
bool is_numeric_letter(char c) { return std::string_view("yYuMLdDhHKkmsS").find(c) != std::string_view::npos; }

// The candidates of a list: each name in full, and by its first three letters with abbreviations.
DateNameCandidates candidates_of(std::span<const std::string> names, bool abbreviations) {
  DateNameCandidates out;
  for (size_t k = 0; k < names.size(); k++) {
    std::u32string name = utf8_to_utf32(names[k]);
    out.candidates.push_back({lower(name), name.size(), k});
    // Cuts by scalars, not bytes. A name of three or fewer, such as "May", is simply listed twice
    // with the same index.
    if (abbreviations) out.candidates.push_back({lower(name.substr(0, 3)), std::min<size_t>(name.size(), 3), k});
  }
  // Measured on the lowered texts, since that is what the matcher compares with the input.
  for (const DateNameCandidates::Candidate& c : out.candidates) out.longest = std::max(out.longest, c.lowered.size());
  return out;
}

}  // namespace

std::optional<double> ns_parse_date(TimeZoneDatabase& db, std::string_view text, const NsTimeZoneState& zone,
                                    std::string_view pattern, std::string_view am, std::string_view pm) {
  if (am == "AM" && pm == "PM") return ns_parse_date(db, text, zone, pattern, ns_date_english_names());
  DateNames names = ns_date_english_names();
  names.am = std::string(am), names.pm = std::string(pm);
  return ns_parse_date(db, text, zone, pattern, names);
}

DateParseNames ns_date_parse_names(const DateNames& names) {
  // Month and weekday names are read in full or by their first three letters; eras in either
  // of their forms, the short ones first.
  DateParseNames out;
  out.months = candidates_of(names.months, true);
  out.standalone_months = candidates_of(names.standalone_months, true);
  out.weekdays = candidates_of(names.weekdays, true);
  out.standalone_weekdays = candidates_of(names.standalone_weekdays, true);
  std::vector<std::string> era_texts = names.eras;
  // Pads or cuts the short list to two, so the long names start at index 2 whatever the app
  // supplied.
  era_texts.resize(2);
  era_texts.insert(era_texts.end(), names.long_eras.begin(), names.long_eras.end());
  out.eras = candidates_of(era_texts, false);
  // The order matters: the parser takes index 1 as PM.
  const std::string am_pm[] = {names.am, names.pm};
  out.am_pm = candidates_of(am_pm, false);
  return out;
}

std::optional<double> ns_parse_date(TimeZoneDatabase& db, std::string_view text, const NsTimeZoneState& zone,
                                    std::string_view pattern, const DateNames& names,
                                    const DateParseDefaults& defaults) {
  // Names are prepared anew on each call here; a caller with many texts to parse can keep the
  // result of ns_date_parse_names and use the overload that takes it.
  return ns_parse_date(db, text, zone, pattern, ns_date_parse_names(names), defaults);
}

std::optional<double> ns_parse_date(TimeZoneDatabase& db, std::string_view text, const NsTimeZoneState& zone,
                                    std::string_view pattern, const DateParseNames& names,
                                    const DateParseDefaults& defaults) {
  return ns_parse_date(db, text, zone, ns_date_pattern_tokens(pattern), names, defaults);
}

std::optional<double> ns_parse_date(TimeZoneDatabase& db, std::string_view text, const NsTimeZoneState& zone,
                                    std::span<const DatePatternToken> tokens, const DateParseNames& names,
                                    const DateParseDefaults& defaults) {
  const DateParseInput in = utf8_to_utf32(text);
  size_t cur = 0;
  // Fields the pattern does not mention keep these defaults up to the final check.
  int64_t year = defaults.year, month = defaults.month, day = defaults.day, hour = defaults.hour,
          minute = defaults.minute, second = defaults.second;
  double fraction = 0;
  bool twelve_hour = false, is_pm = false;
  std::optional<int64_t> explicit_offset;
  constexpr uint64_t kUnlimited = UINT64_MAX;

  for (size_t ti = 0; ti < tokens.size(); ti++) {
    const DatePatternToken& t = tokens[ti];
    if (!t.field) {
      for (size_t k = 0; k < t.text.size();) {
        char32_t c = utf8_scalar(t.text, k);
        // One white space character in the pattern matches any run in the text, even an empty one.
        // Other literals must match exactly, including case.
        if (is_white_space(c)) {
          while (cur < in.size() && is_white_space(in[cur])) cur++;
        } else {
          if (cur >= in.size() || in[cur] != c) return std::nullopt;
          cur++;
        }
      }
      continue;
    }
    uint64_t n = t.count;
    bool next_numeric = ti + 1 < tokens.size() && tokens[ti + 1].field && is_numeric_letter(tokens[ti + 1].letter);
    // A number directly followed by another numeric field may take only as many digits as its
    // letters. With "yyyyMMdd", "20240131" splits into 2024, 01 and 31; unlimited, the year would
    // swallow all eight digits.
    uint64_t limit = next_numeric ? n : kUnlimited;
    auto number = [&](uint64_t max) { return ns_date_parse_number(in, cur, max); };
    // A field of at most two digits (fewer when the limit says so) into its value.
    auto two_digits = [&](int64_t& field) {
      auto value = number(std::min<uint64_t>(limit, 2));
      if (value) field = *value;
      return value.has_value();
    };
    std::optional<int64_t> v;
    switch (t.letter) {
      case 'y': case 'Y': case 'u': {
        size_t start = cur;
        if (!(v = number(n == 2 ? 2 : limit))) return std::nullopt;
        year = *v;
        // Only exactly two typed digits are moved into the hundred-year window: "5" stays year 5,
        // and "-5", also two characters long, is ruled out by its sign.
        if (n == 2 && cur - start == 2 && year >= 0 && year <= 99) {
          // The year of the hundred from the start year that ends in these two digits.
          int64_t start_year = std::clamp<int64_t>(defaults.two_digit_start_year, -200000, 200000);
          // With start year 1950, "50" gives 1900 + 50 = 1950, while "49" gives 1949, which lies
          // before the start and becomes 2049.
          int64_t y = start_year - floor_mod(start_year, 100) + year;
          year = y < start_year ? y + 100 : y;
        }
        break;
      }
      case 'M': case 'L':
        if (n >= 3) {
          auto k = ns_date_parse_name(in, cur, t.letter == 'L' ? names.standalone_months : names.months);
          if (!k) return std::nullopt;
          month = int64_t(*k) + 1;
        } else if (!two_digits(month)) {
          return std::nullopt;
        }
        break;
      case 'd':
        if (!two_digits(day)) return std::nullopt;
        break;
      case 'D': {
        if (!(v = number(std::min<uint64_t>(limit, 3)))) return std::nullopt;
        // Checked here as well as at the end, because the day arithmetic below already needs a
        // year in range.
        if (year < -262143 || year > 262142) return std::nullopt;
        int64_t length = is_leap_year(year) ? 366 : 365;
        if (*v < 1 || *v > length) return std::nullopt;
        // Uses the year known so far, so a year field has to come before this one to count. Day 60
        // is January 1 plus 59 days: February 29 in 2024, March 1 in 2023.
        CivilDate c = civil_from_days(days_from_civil(year, 1, 1) + *v - 1);
        month = c.month, day = c.day;
        break;
      }
      case 'H': case 'k':
        if (!two_digits(hour)) return std::nullopt;
        if (t.letter == 'k' && hour == 24) hour = 0;
        break;
      case 'h': case 'K':
        if (!two_digits(hour)) return std::nullopt;
        // Only noted here and combined after the loop, because the AM or PM field may stand before
        // or after the hour.
        twelve_hour = true;
        break;
      case 'm':
        if (!two_digits(minute)) return std::nullopt;
        break;
      case 's':
        if (!two_digits(second)) return std::nullopt;
        break;
      case 'S': {
        size_t start = cur;
        if (!(v = number(n))) return std::nullopt;
        // Scales by the digits actually read, not by the letter count: for "SSS", "250" gives 0.25
        // and "5" gives 0.5.
        fraction = double(*v) / std::pow(10.0, double(cur - start));
        break;
      }
      case 'a': {
        auto k = ns_date_parse_name(in, cur, names.am_pm);
        if (!k) return std::nullopt;
        is_pm = *k == 1;
        break;
      }
      case 'E':
        // The weekday must be a known name, but it is not compared with the date and does not
        // change it.
        if (!ns_date_parse_name(in, cur, names.weekdays)) return std::nullopt;
        break;
      case 'e': case 'c':
        if (n >= 3 ? !ns_date_parse_name(in, cur, t.letter == 'c' ? names.standalone_weekdays : names.weekdays)
                   : !number(1))
          return std::nullopt;
        break;
      case 'G':
        if (!ns_date_parse_name(in, cur, names.eras)) return std::nullopt;
        break;
      case 'X': case 'x': case 'Z': {
        auto o = ns_date_parse_offset(in, cur);
        if (!o) return std::nullopt;
        explicit_offset = *o;
        break;
      }
      case 'z': {
        // An offset is tried first; names that do not start like one reach the lookup below, which
        // takes the text up to the next white space.
        if (auto o = ns_date_parse_offset(in, cur)) {
          explicit_offset = *o;
          break;
        }
        size_t end = cur;
        while (end < in.size() && !is_white_space(in[end])) end++;
        std::string name;
        for (size_t k = cur; k < end; k++) {
          char32_t c = in[k];
          if (c < 0x80) {
            name += char(c);
          } else {
            name += '\x01';  // no zone name outside ASCII: keeps the lookup failing
          }
        }
        auto z = ns_time_zone_state_from_name(db, name);
        if (!z) return std::nullopt;
        cur = end;
        explicit_offset = ns_time_zone_offset_at(db, *z, 0.0);
        break;
      }
      default:
        return std::nullopt;
    }
  }
  // Text left over after the last token fails the parse, so a matching beginning is not enough.
  if (cur != in.size()) return std::nullopt;
  // The remainder turns 12 into 0 first, so 12 AM is 0 and 12 PM is 12. With a 24-hour field, PM
  // adds 12 only below noon: 3 becomes 15 and 15 stays.
  if (twelve_hour) hour = hour % 12 + (is_pm ? 12 : 0);
  else if (is_pm && hour < 12) hour += 12;
  // Nothing rolls over: February 30 fails instead of becoming a day in March. The month is tested
  // before days_in_month is asked about it, so the order of these conditions matters.
  if (year < -262143 || year > 262142 || month < 1 || month > 12 || day < 1 ||
      day > int64_t(days_in_month(year, unsigned(month))) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 59)
    return std::nullopt;
  int64_t whole = days_from_civil(year, unsigned(month), unsigned(day)) * 86400 + hour * 3600 + minute * 60 + second;
  double local = double(whole - kReferenceDateUnixSeconds) + fraction;
  double offset;
  if (explicit_offset) {
    offset = double(*explicit_offset);
  } else {
    // The offset depends on the true moment, which is not known yet, so local time is first looked
    // up as if it were GMT and then corrected. Take a zone going from -5 to -4 hours at 07:00 GMT:
    // local 03:30 first finds -5, which points to 08:30 GMT, where the offset is -4, so the result
    // is 07:30 GMT.
    int32_t o1 = ns_time_zone_offset_at(db, zone, local);
    offset = double(ns_time_zone_offset_at(db, zone, local - double(o1)));
  }
  // An offset read from the text replaces the formatter's zone altogether: 12:00 with "+0200"
  // gives 10:00 GMT.
  return local - offset;
}

}  // namespace vh
