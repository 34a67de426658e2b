// The guest's clocks, sleeps and calendar time. The device's zone is UTC without daylight saving,
// so local time and UTC are one; the calendar never consults the host's zone or strftime.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

struct LibcTm;

// A guest struct timespec: tv_sec is the signed 32-bit time_t, tv_nsec a signed 32-bit long.
struct LibcTimespec {
  int32_t seconds = 0;
  int32_t nanoseconds = 0;
  // tv_nsec within 0..999,999,999; anything else is EINVAL wherever a timespec is read.
  bool valid() const { return nanoseconds >= 0 && nanoseconds <= 999999999; }
  // Seconds with the fraction, negative for a time before the epoch or a negative span.
  double total_seconds() const { return double(seconds) + double(nanoseconds) / 1e9; }
};
inline LibcTimespec libc_timespec_from_words(uint32_t seconds, uint32_t nanoseconds) {
  return {int32_t(seconds), int32_t(nanoseconds)};
}
// Reads the two words of the guest struct timespec at the address.
LibcTimespec libc_read_timespec(Environment& env, GuestAddr at);

// The host's wall clock in whole seconds and nanoseconds since 1970; false when it reads earlier.
bool libc_wall_clock(int64_t& seconds, int64_t& nanos);

// Fills the guest struct tm at the address with the time of the seconds and the "UTC" zone name.
void libc_write_tm(Environment& env, GuestAddr tm, int64_t seconds);
LibcTm libc_read_tm(Environment& env, GuestAddr tm);

// A sleep that is a cancellation point: a pending cancellation ends the calling thread (nothing is
// returned), otherwise the thread sleeps and 0 is the result.
std::optional<int32_t> libc_sleep_or_cancel(Environment& env, uint64_t seconds, uint32_t nanoseconds);

std::span<const HostFunctionEntry> libc_time_functions();

}  // namespace vh
