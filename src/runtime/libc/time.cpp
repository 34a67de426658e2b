#include "runtime/libc/time.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/sched_wait.h"
#include "runtime/libc/calendar.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/process_control.h"
#include "runtime/libc/pthread.h"
#include "runtime/libc/state.h"

namespace vh {

namespace {

int32_t low32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

GuestAddr utc_name(Environment& env) {
  LibcState& st = env_libc(env);
  if (!st.utc_zone_name) {
    st.utc_zone_name = mem_static_alloc(env, 4);
    env_memory(env).write_cstr(st.utc_zone_name, "UTC");
  }
  return st.utc_zone_name;
}

}  // namespace

bool libc_wall_clock(int64_t& seconds, int64_t& nanos) {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  if (ns < 0) return false;
  seconds = ns / 1000000000;
  nanos = ns % 1000000000;
  return true;
}

LibcTimespec libc_read_timespec(Environment& env, GuestAddr at) {
  const GuestMemory& m = env_memory(env);
  m.check(at, 8);
  return libc_timespec_from_words(m.read_u32(at), m.read_u32(at + 4));
}

LibcTm libc_read_tm(Environment& env, GuestAddr at) {
  const GuestMemory& m = env_memory(env);
  LibcTm tm;
  int32_t* fields[] = {&tm.sec, &tm.min, &tm.hour, &tm.mday, &tm.mon, &tm.year, &tm.wday, &tm.yday, &tm.isdst, &tm.gmtoff};
  for (size_t i = 0; i < std::size(fields); i++) *fields[i] = int32_t(m.read_u32(at + GuestAddr(4 * i)));
  tm.zone = m.read_u32(at + 40);
  return tm;
}

namespace {
// The eleven words of a struct tm.
void write_tm_fields(Environment& env, GuestAddr at, const LibcTm& tm) {
  const int32_t fields[] = {tm.sec, tm.min, tm.hour, tm.mday, tm.mon, tm.year, tm.wday, tm.yday, tm.isdst, tm.gmtoff};
  const GuestMemory& m = env_memory(env);
  m.check(at, 44);
  for (size_t i = 0; i < std::size(fields); i++) m.write_u32(at + GuestAddr(4 * i), uint32_t(fields[i]));
  m.write_u32(at + 40, tm.zone);
}
}  // namespace

void libc_write_tm(Environment& env, GuestAddr at, int64_t seconds) {
  LibcTm tm = libc_tm_from_seconds(seconds);
  tm.zone = utc_name(env);
  write_tm_fields(env, at, tm);
}

namespace {

// ---- clocks

int32_t libc_time(Environment& env, GuestPtr<int32_t> result) {
  int64_t s = 0, ns = 0;
  int32_t t = libc_wall_clock(s, ns) ? low32(int64_t(double(s) + double(ns) / 1e9)) : 0;
  if (result.addr) env_memory(env).write(result, t);
  return t;
}

int32_t libc_gettimeofday(Environment& env, GuestAddr tv, GuestAddr tz) {
  int64_t s = 0, ns = 0;
  if (!libc_wall_clock(s, ns)) s = ns = 0;
  const GuestMemory& m = env_memory(env);
  if (tv) {
    m.write_u32(tv, uint32_t(uint64_t(s)));
    m.write_u32(tv + 4, uint32_t(ns / 1000));
  }
  if (tz) {
    m.write_u32(tz, 0);
    m.write_u32(tz + 4, 0);
  }
  return 0;
}

uint32_t libc_clock(Environment& env) {
  double us = env_monotonic_seconds(env) * 1e6;
  return us <= 0 ? 0 : us >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(us);
}

uint64_t libc_mach_absolute_time(Environment& env) {
  double ns = env_monotonic_seconds(env) * 1e9;
  return ns <= 0 ? 0 : ns >= 18446744073709551616.0 ? UINT64_MAX : uint64_t(ns);
}

int32_t libc_mach_timebase_info(Environment& env, GuestAddr info) {
  env_memory(env).write_u32(info, 1);
  env_memory(env).write_u32(info + 4, 1);
  return 0;
}

double libc_difftime(Environment&, int32_t t1, int32_t t0) { return double(t1) - double(t0); }

// ---- broken-down time

GuestAddr shared_tm(Environment& env) {
  LibcState& st = env_libc(env);
  if (!st.shared_tm) st.shared_tm = mem_static_alloc(env, 44);
  return st.shared_tm;
}

GuestAddr libc_gmtime_r(Environment& env, GuestPtr<int32_t> t, GuestAddr tm) {
  libc_write_tm(env, tm, env_memory(env).read(t));
  return tm;
}
GuestAddr libc_gmtime(Environment& env, GuestPtr<int32_t> t) { return libc_gmtime_r(env, t, shared_tm(env)); }

int32_t libc_mktime(Environment& env, GuestAddr tm) {
  int64_t t = libc_seconds_from_tm(libc_read_tm(env, tm));
  libc_write_tm(env, tm, t);
  return low32(t);
}

// The 26-byte text of asctime: "Thu Jan  1 00:00:00 1970\n".
std::string asctime_text(const LibcTm& tm) {
  auto name = [](int32_t i, int32_t count, const std::string_view* names) {
    return i >= 0 && i < count ? names[i].substr(0, 3) : std::string_view("???");
  };
  std::string_view day = name(tm.wday, 7, kLibcDayNames), month = name(tm.mon, 12, kLibcMonthNames);
  char buf[128];
  int n = std::snprintf(buf, sizeof buf, "%.*s %.*s %2d %02d:%02d:%02d %lld\n", int(day.size()), day.data(),
                        int(month.size()), month.data(), tm.mday, tm.hour, tm.min, tm.sec,
                        static_cast<long long>(int64_t(tm.year) + 1900));
  return std::string(buf, size_t(std::clamp(n, 0, 63)));
}

GuestAddr libc_asctime(Environment& env, GuestAddr at) {
  LibcState& st = env_libc(env);
  if (!st.asctime_buffer) st.asctime_buffer = mem_static_alloc(env, 64);
  env_memory(env).write_cstr(st.asctime_buffer, asctime_text(libc_read_tm(env, at)));
  return st.asctime_buffer;
}

uint32_t libc_strftime(Environment& env, GuestAddr buffer, GuestSize size, GuestAddr format, GuestAddr at) {
  const GuestMemory& m = env_memory(env);
  LibcTm tm = libc_read_tm(env, at);
  std::string zone = tm.zone ? m.read_cstring(tm.zone) : std::string("UTC");
  std::string text = libc_strftime_text(m.cstr_bytes(format), tm, zone, size);
  if (text.size() + 1 > size) return 0;
  m.write_cstr(buffer, text);
  return uint32_t(text.size());
}

// The fields the format names are read into the struct, the others kept; the address after the
// text read, or NULL when it does not match (the struct then holds what was read before).
GuestAddr libc_strptime(Environment& env, GuestAddr text, GuestAddr format, GuestAddr at) {
  const GuestMemory& m = env_memory(env);
  LibcTm tm = libc_read_tm(env, at);
  std::optional<size_t> used = libc_strptime_scan(m.cstr_bytes(text), m.cstr_bytes(format), tm);
  write_tm_fields(env, at, tm);
  return used ? GuestAddr(text + *used) : 0;
}

// The reentrant forms write the caller's buffer (26 bytes are enough for years of four digits).
GuestAddr libc_asctime_r(Environment& env, GuestAddr at, GuestAddr buffer) {
  env_memory(env).write_cstr(buffer, asctime_text(libc_read_tm(env, at)));
  return buffer;
}
// The C library's local time is UTC: ctime is asctime of gmtime, in asctime's buffer.
GuestAddr libc_ctime(Environment& env, GuestPtr<int32_t> t) { return libc_asctime(env, libc_gmtime(env, t)); }
GuestAddr libc_ctime_r(Environment& env, GuestPtr<int32_t> t, GuestAddr buffer) {
  env_memory(env).write_cstr(buffer, asctime_text(libc_tm_from_seconds(env_memory(env).read(t))));
  return buffer;
}

// ---- sleeps: cancellation points

std::optional<int32_t> libc_sleep(Environment& env, uint32_t seconds) { return libc_sleep_or_cancel(env, seconds, 0); }
std::optional<int32_t> libc_usleep(Environment& env, uint32_t us) {
  return libc_sleep_or_cancel(env, us / 1000000, (us % 1000000) * 1000);
}
// A negative tv_sec or a tv_nsec outside 0..999,999,999 is EINVAL at once, as the phone's kernel
// answers; the request is never slept.
std::optional<int32_t> libc_nanosleep(Environment& env, GuestAddr request, GuestAddr remainder) {
  const LibcTimespec req = libc_read_timespec(env, request);
  if (req.seconds < 0 || !req.valid()) {
    libc_set_errno(env, kEinval);
    return -1;
  }
  auto result = libc_sleep_or_cancel(env, uint64_t(req.seconds), uint32_t(req.nanoseconds));
  if (result && remainder) {
    const GuestMemory& m = env_memory(env);
    m.write_u32(remainder, 0);
    m.write_u32(remainder + 4, 0);
  }
  return result;
}

constexpr HostFunctionEntry kTime[] = {
    {"_time", host_fn<&libc_time>, HostCallKind::leaf},
    {"_gettimeofday", host_fn<&libc_gettimeofday>, HostCallKind::leaf},
    {"_clock", host_fn<&libc_clock>, HostCallKind::leaf},
    {"_gmtime", host_fn<&libc_gmtime>, HostCallKind::leaf},
    {"_localtime", host_fn<&libc_gmtime>, HostCallKind::leaf},
    {"_gmtime_r", host_fn<&libc_gmtime_r>, HostCallKind::leaf},
    {"_localtime_r", host_fn<&libc_gmtime_r>, HostCallKind::leaf},
    {"_mktime", host_fn<&libc_mktime>, HostCallKind::leaf},
    {"_timegm", host_fn<&libc_mktime>, HostCallKind::leaf},
    {"_timelocal", host_fn<&libc_mktime>, HostCallKind::leaf},
    {"_nanosleep", host_fn<&libc_nanosleep>},
    {"_usleep", host_fn<&libc_usleep>},
    {"_sleep", host_fn<&libc_sleep>},
    {"_mach_absolute_time", host_fn<&libc_mach_absolute_time>, HostCallKind::leaf},
    {"_mach_timebase_info", host_fn<&libc_mach_timebase_info>, HostCallKind::leaf},
    {"_strftime", host_fn<&libc_strftime>, HostCallKind::leaf},
    {"_asctime", host_fn<&libc_asctime>, HostCallKind::leaf},
    {"_asctime_r", host_fn<&libc_asctime_r>, HostCallKind::leaf},
    {"_ctime", host_fn<&libc_ctime>, HostCallKind::leaf},
    {"_ctime_r", host_fn<&libc_ctime_r>, HostCallKind::leaf},
    {"_strptime", host_fn<&libc_strptime>, HostCallKind::leaf},
    {"_difftime", host_fn<&libc_difftime>, HostCallKind::leaf},
};

}  // namespace

std::optional<int32_t> libc_sleep_or_cancel(Environment& env, uint64_t seconds, uint32_t nanoseconds) {
  if (thread_cancel_requested(env)) {
    thread_exit_cancelled(env);
    return std::nullopt;
  }
  thread_sleep_for(env, seconds, nanoseconds);
  return 0;
}

std::span<const HostFunctionEntry> libc_time_functions() { return kTime; }

}  // namespace vh
