// The calendar of the C library: broken-down UTC time of a count of seconds and back, and the
// strftime text. Pure functions over the fields, without guest memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cpu/guest_addr.h"

namespace vh {

// The eleven words of a guest struct tm (44 bytes); zone is the guest address of its name.
struct LibcTm {
  int32_t sec = 0, min = 0, hour = 0, mday = 1, mon = 0, year = 70, wday = 4, yday = 0, isdst = 0, gmtoff = 0;
  GuestAddr zone = 0;
};

// The broken-down UTC time of seconds since 1970 (zone left 0); fields wider than 32 bits keep
// their low 32 bits.
LibcTm libc_tm_from_seconds(int64_t seconds);
// Seconds since 1970 from sec, min, hour, mday, mon and year, out-of-range values adding up (a
// month outside 0-11 carries into the year); 64-bit arithmetic throughout.
int64_t libc_seconds_from_tm(const LibcTm& tm);
// The text strftime makes of the format for the fields, the zone name standing for tm_zone. Stops
// once the text is longer than limit bytes (the caller then writes nothing).
std::string libc_strftime_text(std::string_view format, const LibcTm& tm, std::string_view zone, size_t limit);

// strptime: reads the text by the format into the fields, keeping those the format does not name;
// the count of bytes read, or nothing when the text does not match. A whole date (year, month and
// day) also gives the days of the week and of the year; %z and %s leave the fields in UTC.
std::optional<size_t> libc_strptime_scan(std::string_view text, std::string_view format, LibcTm& tm);

// The weekday names from Sunday and the month names from January.
extern const std::string_view kLibcDayNames[7];
extern const std::string_view kLibcMonthNames[12];

}  // namespace vh
