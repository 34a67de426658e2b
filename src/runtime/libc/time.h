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
