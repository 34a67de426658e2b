/*
 * Converts between second counts and broken-down UTC fields, writes those fields as text by a
 * format, and reads them back from text. Both directions walk the format one conversion at a time,
 * and composite conversions such as %D run the same walker again on a longer format, sharing one
 * output or one read position. Reading stores fields straight into the caller's LibcTm and notes
 * which ones were found; once the whole format has matched, the missing fields are worked out from
 * those notes. Dates given piecemeal, shifted hours and minutes, and days of the week all go
 * through the two seconds conversions.
 */
#include "runtime/libc/calendar.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "common/civil.h"

namespace vh {

// Indexed by wday and, below, by mon. The abbreviations are the first three letters of these
// names, for writing and for reading, so no second table exists. The extern declarations in the
// header give these const arrays external linkage.
const std::string_view kLibcDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const std::string_view kLibcMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};

namespace {

// Goes through unsigned so that a wide value wraps to its low 32 bits: 2^31 becomes -2^31.
int32_t low32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

}  // namespace

LibcTm libc_tm_from_seconds(int64_t t) {
  LibcTm tm;
  // Floor division keeps second_of_day in 0 to 86399 for times before 1970 as well: t = -1 gives
  // day -1 and second 86399, which is 23:59:59 on 31 December 1969.
  int64_t days = floor_div(t, 86400), second_of_day = t - days * 86400;
  tm.sec = int32_t(second_of_day % 60);
  tm.min = int32_t(second_of_day / 60 % 60);
  tm.hour = int32_t(second_of_day / 3600);
  CivilDate date = civil_from_days(days);
  tm.mday = int32_t(date.day);
  tm.mon = int32_t(date.month) - 1;
  tm.year = low32(date.year - 1900);
  tm.yday = int32_t(days - days_from_civil(date.year, 1, 1));
  // Day 0, 1 January 1970, was a Thursday, index 4.
  tm.wday = int32_t(floor_mod(days + 4, 7));
  return tm;
}

int64_t libc_seconds_from_tm(const LibcTm& tm) {
  // Month -1 becomes December of the year before, and month 14 becomes March of the year after, so
  // days_from_civil gets a month from 1 to 12.
  int64_t year = int64_t(tm.year) + 1900 + floor_div(tm.mon, 12);
  unsigned month = unsigned(floor_mod(tm.mon, 12)) + 1;
  // Counts from the first of the month and adds the day afterwards, so day 0 is the last day of
  // the month before and 31 April comes out as 1 May.
  int64_t days = days_from_civil(year, month, 1) + int64_t(tm.mday) - 1;
  return int64_t(tm.sec) + 60 * int64_t(tm.min) + 3600 * int64_t(tm.hour) + 86400 * days;
}

namespace {

// The output of strftime, which stops growing once it passes its limit.
struct TimeText {
  std::string text;
  size_t limit;
  bool full() const { return text.size() > limit; }
  void add(std::string_view s) {
    // Keeps at most one byte beyond the limit, and that byte is what makes full() true. With limit
    // 4, "Sunday" is stored as "Sunda" and later additions do nothing.
    if (!full()) text.append(s.substr(0, limit + 1 - text.size()));
  }
  void number(int64_t v, const char* format) {
    char buf[32];
    // 32 bytes hold any 64-bit value in the formats used here. A negative result from snprintf
    // counts as no text.
    int n = std::snprintf(buf, sizeof buf, format, static_cast<long long>(v));
    add(std::string_view(buf, size_t(std::max(n, 0))));
  }
};

void format_time(TimeText& out, std::string_view format, const LibcTm& tm, std::string_view zone) {
  const int64_t year = int64_t(tm.year) + 1900;
  // The modulo keeps the table index in range for whatever the caller's fields hold: month 12 is
  // named January, though %m prints it as 13.
  const std::string_view day = kLibcDayNames[floor_mod(tm.wday, 7)], month = kLibcMonthNames[floor_mod(tm.mon, 12)];
  const int64_t hour12 = tm.hour % 12 == 0 ? 12 : tm.hour % 12;
  const int64_t monday_based = (int64_t(tm.wday) + 6) % 7;
  for (size_t i = 0; i < format.size() && !out.full(); i++) {
    // A lone % at the end of the format is copied as it is.
    if (format[i] != '%' || i + 1 == format.size()) {
      out.add(format.substr(i, 1));
      continue;
    }
    char c = format[++i];
    // The modifiers E and O are skipped, so %Ey writes what %y does. As the last character of the
    // format, the letter itself is taken as the conversion and ends in the default case.
    if ((c == 'E' || c == 'O') && i + 1 < format.size()) c = format[++i];
    switch (c) {
      case '%': out.add("%"); break;
      case 'a': out.add(day.substr(0, 3)); break;
      case 'A': out.add(day); break;
      case 'b':
      case 'h': out.add(month.substr(0, 3)); break;
      case 'B': out.add(month); break;
      case 'c': format_time(out, "%a %b %e %H:%M:%S %Y", tm, zone); break;
      case 'C': out.number(year / 100, "%02lld"); break;
      case 'd': out.number(tm.mday, "%02lld"); break;
      case 'D':
      case 'x': format_time(out, "%m/%d/%y", tm, zone); break;
      case 'e': out.number(tm.mday, "%2lld"); break;
      case 'F': format_time(out, "%Y-%m-%d", tm, zone); break;
      case 'G':
      case 'Y': out.number(year, "%lld"); break;
      case 'g':
      case 'y': out.number(year % 100, "%02lld"); break;
      case 'H': out.number(tm.hour, "%02lld"); break;
      case 'I': out.number(hour12, "%02lld"); break;
      case 'j': out.number(int64_t(tm.yday) + 1, "%03lld"); break;
      case 'k': out.number(tm.hour, "%2lld"); break;
      case 'l': out.number(hour12, "%2lld"); break;
      case 'm': out.number(int64_t(tm.mon) + 1, "%02lld"); break;
      case 'M': out.number(tm.min, "%02lld"); break;
      case 'n': out.add("\n"); break;
      case 'p': out.add(tm.hour < 12 ? "AM" : "PM"); break;
      case 'r': format_time(out, "%I:%M:%S %p", tm, zone); break;
      case 'R': format_time(out, "%H:%M", tm, zone); break;
      case 's': out.number(libc_seconds_from_tm(tm), "%lld"); break;
      case 'S': out.number(tm.sec, "%02lld"); break;
      case 't': out.add("\t"); break;
      case 'T':
      case 'X': format_time(out, "%H:%M:%S", tm, zone); break;
      case 'u': out.number(tm.wday == 0 ? 7 : tm.wday, "%lld"); break;
      // Week 1 starts at the year's first Sunday, and the days before it are week 0. If 1 January
      // is a Thursday, yday 0 gives (0 + 7 - 4) / 7 = 0 and Sunday, yday 3, gives 10 / 7 = 1. %W
      // does the same with Monday as the first day.
      case 'U': out.number((int64_t(tm.yday) + 7 - tm.wday) / 7, "%02lld"); break;
      case 'V': out.number(std::max<int64_t>(1, (int64_t(tm.yday) - monday_based + 10) / 7), "%02lld"); break;
      case 'w': out.number(tm.wday, "%lld"); break;
      case 'W': out.number((int64_t(tm.yday) + 7 - monday_based) / 7, "%02lld"); break;
      case 'z': out.add("+0000"); break;
      case 'Z': out.add(zone); break;
      default:
        out.add("%");
        out.add(std::string_view(&c, 1));
    }
  }
}

}  // namespace

std::string libc_strftime_text(std::string_view format, const LibcTm& tm, std::string_view zone, size_t limit) {
  TimeText out{{}, limit};
  format_time(out, format, tm, zone);
  // A member is not moved implicitly on return, so the explicit move saves a copy.
  return std::move(out.text);
}

}  // namespace vh

namespace vh {

namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// The text strptime reads, with what it has found so far.
struct TimeScan {
  // The position never passes the end of the text, so text.size() - at cannot wrap. Because tm
  // refers to the caller's fields, those stored before a mismatch stay changed.
  std::string_view text;
  size_t at = 0;
  LibcTm& tm;
  bool year = false, month = false, mday = false, yday = false, wday = false;
  bool to_utc = false;     // %z or %s seen: the fields are made again from the seconds
  // -1 means not seen. Century and two-digit year are kept apart until the scan ends, so %C and %y
  // may come in either order.
  int32_t century = -1;    // %C
  int32_t two_digit = -1;  // %y

  void skip_space() {
    while (at < text.size() && is_space(text[at])) at++;
  }
  // Up to width digits making a value in [low, high].
  bool number(int width, int32_t low, int32_t high, int32_t& out) {
    // Needs at least one digit and takes no sign or leading space. The width ends the number,
    // which lets %H%M read "1230" as 12 and 30.
    if (at >= text.size() || !is_digit(text[at])) return false;
    int64_t v = 0;
    for (int n = 0; n < width && at < text.size() && is_digit(text[at]); n++) v = v * 10 + (text[at++] - '0');
    if (v < low || v > high) return false;
    out = int32_t(v);
    return true;
  }
  // The longest of the names (full, else their first three letters), case aside; its index.
  bool name(const std::string_view* names, int count, int32_t& out) {
    // Length 0 stands for the full names, tried first so that "Monday" is consumed whole rather
    // than leaving "day" behind for the next part of the format.
    for (size_t length : {size_t(0), size_t(3)})
      for (int i = 0; i < count; i++) {
        std::string_view n = length ? names[i].substr(0, length) : names[i];
        if (text.size() - at < n.size()) continue;
        bool same = true;
        for (size_t k = 0; k < n.size() && same; k++) same = lower(text[at + k]) == lower(n[k]);
        if (same) {
          at += n.size();
          out = i;
          return true;
        }
      }
    return false;
  }
  // Moves the position only on a full match, so a caller can try another word at the same place,
  // as %p and %Z do.
  bool literal(std::string_view word) {
    if (text.size() - at < word.size()) return false;
    for (size_t k = 0; k < word.size(); k++)
      if (lower(text[at + k]) != lower(word[k])) return false;
    at += word.size();
    return true;
  }
};

// Declared early because conversion and scan call each other for the composite conversions.
bool scan(TimeScan& s, std::string_view format);

bool conversion(TimeScan& s, char c) {
  LibcTm& tm = s.tm;
  int32_t v = 0;
  switch (c) {
    case '%': return s.literal("%");
    case 'a':
    // The assignment sits behind && so that the flag is set only after a match; its value, true,
    // is then the result.
    case 'A': return s.name(kLibcDayNames, 7, tm.wday) && (s.wday = true);
    case 'b':
    case 'B':
    case 'h': return s.name(kLibcMonthNames, 12, tm.mon) && (s.month = true);
    case 'C':
      if (!s.number(2, 0, 99, v)) return false;
      s.century = v;
      return s.year = true;
    case 'c': return scan(s, "%a %b %e %H:%M:%S %Y");
    case 'D':
    case 'x': return scan(s, "%m/%d/%y");
    case 'e':
      s.skip_space();
      [[fallthrough]];
    case 'd': return s.number(2, 1, 31, tm.mday) && (s.mday = true);
    case 'k':
      s.skip_space();
      [[fallthrough]];
    case 'H': return s.number(2, 0, 23, tm.hour);
    case 'l':
      s.skip_space();
      [[fallthrough]];
    case 'I': return s.number(2, 1, 12, tm.hour);
    case 'j':
      if (!s.number(3, 1, 366, v)) return false;
      tm.yday = v - 1;
      return s.yday = true;
    case 'M': return s.number(2, 0, 59, tm.min);
    case 'm':
      if (!s.number(2, 1, 12, v)) return false;
      tm.mon = v - 1;
      return s.month = true;
    case 'n':
    case 't': s.skip_space(); return true;
    case 'p':
      // Adjusts the hour already stored: 12 AM becomes 0, 3 PM becomes 15 and 12 PM stays 12. An
      // hour above 12 does not fit a 12-hour clock and fails the match.
      if (s.literal("AM")) {
        if (tm.hour > 12) return false;
        if (tm.hour == 12) tm.hour = 0;
        return true;
      }
      if (s.literal("PM")) {
        if (tm.hour > 12) return false;
        if (tm.hour != 12) tm.hour += 12;
        return true;
      }
      return false;
    case 'R': return scan(s, "%H:%M");
    case 'r': return scan(s, "%I:%M:%S %p");
    case 'S': return s.number(2, 0, 61, tm.sec);
    case 'T':
    case 'X': return scan(s, "%H:%M:%S");
    case 'U':
    case 'W': return s.number(2, 0, 53, v);  // read, not applied
    case 'u':
      if (!s.number(1, 1, 7, v)) return false;
      tm.wday = v % 7;
      return s.wday = true;
    case 'w': return s.number(1, 0, 6, tm.wday) && (s.wday = true);
    case 'Y': {
      if (!s.number(4, 0, 9999, v)) return false;
      tm.year = v - 1900;
      // A full year replaces any century or two-digit year read before it, which would otherwise
      // override it after the scan.
      s.century = s.two_digit = -1;
      return s.year = true;
    }
    case 'y':
      if (!s.number(2, 0, 99, v)) return false;
      s.two_digit = v;
      return s.year = true;
    case 'Z':
      // The C library's one zone: UTC, also called GMT.
      if (s.literal("UTC") || s.literal("GMT")) {
        tm.isdst = 0;
        return true;
      }
      return false;
    case 'z': {
      if (s.at >= s.text.size() || (s.text[s.at] != '+' && s.text[s.at] != '-')) return false;
      const int sign = s.text[s.at++] == '-' ? -1 : 1;
      int32_t hhmm = 0;
      const size_t start = s.at;
      // Exactly four digits are required, with minutes up to 59.
      if (!s.number(4, 0, 9999, hhmm) || s.at - start != 4 || hhmm % 100 > 59) return false;
      // Subtracting the offset gives UTC and may leave the fields negative: 02:00 +0530 becomes
      // hour -3, minute -30. The later pass through seconds turns that into 20:30 of the day
      // before.
      tm.hour -= sign * (hhmm / 100);
      tm.min -= sign * (hhmm % 100);
      return s.to_utc = true;
    }
    case 's': {
      // The digit loop stops once t reaches 2^40, so the multiplication cannot overflow; digits
      // left over stay in the text for the rest of the format.
      if (s.at >= s.text.size() || !is_digit(s.text[s.at])) return false;
      int64_t t = 0;
      while (s.at < s.text.size() && is_digit(s.text[s.at]) && t < (int64_t(1) << 40)) t = t * 10 + (s.text[s.at++] - '0');
      tm = libc_tm_from_seconds(t);
      // The seconds settle every date field, so marking all of them found keeps the final step
      // from replacing the days of the week and year.
      s.year = s.month = s.mday = s.yday = s.wday = true;
      return true;
    }
    default: return false;
  }
}

bool scan(TimeScan& s, std::string_view format) {
  for (size_t i = 0; i < format.size(); i++) {
    char c = format[i];
    // White space in the format matches any amount in the text, including none.
    if (is_space(c)) {
      s.skip_space();
      continue;
    }
    if (c != '%') {
      if (s.at >= s.text.size() || s.text[s.at] != c) return false;
      s.at++;
      continue;
    }
    if (++i == format.size()) return false;
    c = format[i];
    if (c == 'E' || c == 'O') {  // the alternative forms read as the plain ones in the C locale
      if (++i == format.size()) return false;
      c = format[i];
    }
    if (!conversion(s, c)) return false;
  }
  return true;
}

bool leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

std::optional<size_t> libc_strptime_scan(std::string_view text, std::string_view format, LibcTm& tm) {
  TimeScan s{text, 0, tm};
  if (!scan(s, format)) return std::nullopt;
  // %C 19 with %y 85 gives 1985, and %C 20 alone gives 2000. Without a century, 0 to 68 fall in
  // 2000 to 2068 and 69 to 99 in 1969 to 1999.
  if (s.two_digit >= 0 || s.century >= 0) {
    int64_t year = s.century >= 0 ? int64_t(s.century) * 100 + std::max(s.two_digit, 0)
                                  : s.two_digit + (s.two_digit < 69 ? 2000 : 1900);
    tm.year = int32_t(year - 1900);
  }
  if (s.to_utc) {
    LibcTm utc = libc_tm_from_seconds(libc_seconds_from_tm(tm));
    // The rebuilt fields have these three at zero, so the caller's values are carried over.
    utc.isdst = tm.isdst, utc.gmtoff = tm.gmtoff, utc.zone = tm.zone;
    tm = utc;
  } else if (s.year && s.month && s.mday) {
    // A whole date gives its day of the week and of the year.
    LibcTm full = libc_tm_from_seconds(libc_seconds_from_tm(LibcTm{0, 0, 0, tm.mday, tm.mon, tm.year}));
    if (!s.yday) tm.yday = full.yday;
    if (!s.wday) tm.wday = full.wday;
  } else if (s.year && s.yday && !s.month) {
    // The yday on which each month starts, for common years and then leap years; the last entry is
    // the length of the year.
    static constexpr int kStart[2][13] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
                                          {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};
    const int* start = kStart[leap(int64_t(tm.year) + 1900)];
    int m = 0;
    while (m < 11 && tm.yday >= start[m + 1]) m++;
    tm.mon = m;
    // With yday 59 the search ends at March in a common year, giving 1 March, and at February in a
    // leap year, giving 59 - 31 + 1 = 29.
    tm.mday = tm.yday - start[m] + 1;
    if (!s.wday) tm.wday = libc_tm_from_seconds(libc_seconds_from_tm(LibcTm{0, 0, 0, tm.mday, tm.mon, tm.year})).wday;
  }
  // Text left after the format is used up is no mismatch; the count tells the caller where it
  // begins.
  return s.at;
}

}  // namespace vh
