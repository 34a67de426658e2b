#include "runtime/libc/calendar.h"

#include <algorithm>
#include <cstdio>

#include "common/civil.h"

namespace vh {

const std::string_view kLibcDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const std::string_view kLibcMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};

namespace {

int32_t low32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

}  // namespace

LibcTm libc_tm_from_seconds(int64_t t) {
  LibcTm tm;
  int64_t days = floor_div(t, 86400), second_of_day = t - days * 86400;
  tm.sec = int32_t(second_of_day % 60);
  tm.min = int32_t(second_of_day / 60 % 60);
  tm.hour = int32_t(second_of_day / 3600);
  CivilDate date = civil_from_days(days);
  tm.mday = int32_t(date.day);
  tm.mon = int32_t(date.month) - 1;
  tm.year = low32(date.year - 1900);
  tm.yday = int32_t(days - days_from_civil(date.year, 1, 1));
  tm.wday = int32_t(floor_mod(days + 4, 7));
  return tm;
}

int64_t libc_seconds_from_tm(const LibcTm& tm) {
  int64_t year = int64_t(tm.year) + 1900 + floor_div(tm.mon, 12);
  unsigned month = unsigned(floor_mod(tm.mon, 12)) + 1;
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
    if (!full()) text.append(s.substr(0, limit + 1 - text.size()));
  }
  void number(int64_t v, const char* format) {
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, format, static_cast<long long>(v));
    add(std::string_view(buf, size_t(std::max(n, 0))));
  }
};

void format_time(TimeText& out, std::string_view format, const LibcTm& tm, std::string_view zone) {
  const int64_t year = int64_t(tm.year) + 1900;
  const std::string_view day = kLibcDayNames[floor_mod(tm.wday, 7)], month = kLibcMonthNames[floor_mod(tm.mon, 12)];
  const int64_t hour12 = tm.hour % 12 == 0 ? 12 : tm.hour % 12;
  const int64_t monday_based = (int64_t(tm.wday) + 6) % 7;
  for (size_t i = 0; i < format.size() && !out.full(); i++) {
    if (format[i] != '%' || i + 1 == format.size()) {
      out.add(format.substr(i, 1));
      continue;
    }
    char c = format[++i];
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
  return std::move(out.text);
}

}  // namespace vh
