// The guest's clocks, sleeps and calendar time. The device's zone is UTC without daylight saving,
// so local time and UTC are one; the calendar never consults the host's zone or strftime.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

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
// Fills the guest struct tm at the address with the time of the seconds and the "UTC" zone name.
void libc_write_tm(Environment& env, GuestAddr tm, int64_t seconds);
LibcTm libc_read_tm(Environment& env, GuestAddr tm);

// The text strftime makes of the format for the fields, the zone name standing for tm_zone. Stops
// once the text is longer than limit bytes (the caller then writes nothing).
std::string libc_strftime_text(std::string_view format, const LibcTm& tm, std::string_view zone, size_t limit);

// Sleeps the calling guest thread for the duration, counted from the call's first run (a call
// that yields runs again and finds its deadline). False when the thread yielded: the caller
// returns without a result. A stand-in for the run loop's thread sleep until that is built.
bool libc_sleep_for(Environment& env, uint64_t seconds, uint32_t nanoseconds);

std::span<const HostFunctionEntry> libc_time_functions();

}  // namespace vh
