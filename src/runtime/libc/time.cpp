#include "runtime/libc/time.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "common/civil.h"
#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env.h"
#include "runtime/core/sched_wait.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/pthread.h"
#include "runtime/libc/state.h"

namespace vh {

namespace {

const GuestMemory& memory(Environment& env) { return env_cpu(env).memory(); }

constexpr std::string_view kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr std::string_view kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};

int32_t low32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

GuestAddr utc_name(Environment& env) {
  LibcState& st = env_libc(env);
  if (!st.utc_zone_name) {
    st.utc_zone_name = mem_static_alloc(env, 4);
    memory(env).write_cstr(st.utc_zone_name, "UTC");
  }
  return st.utc_zone_name;
}

// Whole seconds and nanoseconds since 1970; false when the wall clock reads earlier.
bool wall_clock(int64_t& seconds, int64_t& nanos) {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  if (ns < 0) return false;
  seconds = ns / 1000000000;
  nanos = ns % 1000000000;
  return true;
}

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

LibcTm libc_read_tm(Environment& env, GuestAddr at) {
  const GuestMemory& m = memory(env);
  LibcTm tm;
  int32_t* fields[] = {&tm.sec, &tm.min, &tm.hour, &tm.mday, &tm.mon, &tm.year, &tm.wday, &tm.yday, &tm.isdst, &tm.gmtoff};
  for (size_t i = 0; i < std::size(fields); i++) *fields[i] = int32_t(m.read_u32(at + GuestAddr(4 * i)));
  tm.zone = m.read_u32(at + 40);
  return tm;
}

void libc_write_tm(Environment& env, GuestAddr at, int64_t seconds) {
  LibcTm tm = libc_tm_from_seconds(seconds);
  tm.zone = utc_name(env);
  const int32_t fields[] = {tm.sec, tm.min, tm.hour, tm.mday, tm.mon, tm.year, tm.wday, tm.yday, tm.isdst, tm.gmtoff};
  const GuestMemory& m = memory(env);
  m.check(at, 44);
  for (size_t i = 0; i < std::size(fields); i++) m.write_u32(at + GuestAddr(4 * i), uint32_t(fields[i]));
  m.write_u32(at + 40, tm.zone);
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
  const std::string_view day = kDayNames[floor_mod(tm.wday, 7)], month = kMonthNames[floor_mod(tm.mon, 12)];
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

bool libc_sleep_for(Environment& env, uint64_t seconds, uint32_t nanoseconds) {
  const WaitRecord& rec = sched_wait_record(env);
  const double began = std::chrono::duration<double>(rec.began - env.start_instant).count();
  const double deadline = began + double(seconds) + nanoseconds / 1e9;
  return sched_block_until(
      env, "a sleep", [deadline](Environment& e) { return env_monotonic_seconds(e) >= deadline; }, deadline);
}

namespace {

// ---- clocks

int32_t libc_time(Environment& env, GuestPtr<int32_t> result) {
  int64_t s = 0, ns = 0;
  int32_t t = wall_clock(s, ns) ? low32(int64_t(double(s) + double(ns) / 1e9)) : 0;
  if (result.addr) memory(env).write(result, t);
  return t;
}

int32_t libc_gettimeofday(Environment& env, GuestAddr tv, GuestAddr tz) {
  int64_t s = 0, ns = 0;
  if (!wall_clock(s, ns)) s = ns = 0;
  const GuestMemory& m = memory(env);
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
  memory(env).write_u32(info, 1);
  memory(env).write_u32(info + 4, 1);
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
  libc_write_tm(env, tm, memory(env).read(t));
  return tm;
}
GuestAddr libc_gmtime(Environment& env, GuestPtr<int32_t> t) { return libc_gmtime_r(env, t, shared_tm(env)); }

int32_t libc_mktime(Environment& env, GuestAddr tm) {
  int64_t t = libc_seconds_from_tm(libc_read_tm(env, tm));
  libc_write_tm(env, tm, t);
  return low32(t);
}

GuestAddr libc_asctime(Environment& env, GuestAddr at) {
  LibcTm tm = libc_read_tm(env, at);
  auto name = [](int32_t i, int32_t count, const std::string_view* names) {
    return i >= 0 && i < count ? names[i].substr(0, 3) : std::string_view("???");
  };
  std::string_view day = name(tm.wday, 7, kDayNames), month = name(tm.mon, 12, kMonthNames);
  char buf[128];
  int n = std::snprintf(buf, sizeof buf, "%.*s %.*s %2d %02d:%02d:%02d %lld\n", int(day.size()), day.data(),
                        int(month.size()), month.data(), tm.mday, tm.hour, tm.min, tm.sec,
                        static_cast<long long>(int64_t(tm.year) + 1900));
  LibcState& st = env_libc(env);
  if (!st.asctime_buffer) st.asctime_buffer = mem_static_alloc(env, 64);
  memory(env).write_cstr(st.asctime_buffer, std::string_view(buf, std::min(n, 63)));
  return st.asctime_buffer;
}

uint32_t libc_strftime(Environment& env, GuestAddr buffer, GuestSize size, GuestAddr format, GuestAddr at) {
  const GuestMemory& m = memory(env);
  LibcTm tm = libc_read_tm(env, at);
  std::string zone = tm.zone ? m.read_cstring(tm.zone) : std::string("UTC");
  std::string text = libc_strftime_text(m.cstr_bytes(format), tm, zone, size);
  if (text.size() + 1 > size) return 0;
  m.write_cstr(buffer, text);
  return uint32_t(text.size());
}

// ---- sleeps: cancellation points

std::optional<int32_t> sleep_or_cancel(Environment& env, uint64_t seconds, uint32_t nanoseconds) {
  if (thread_cancel_requested(env)) {
    thread_exit_cancelled(env);
    return std::nullopt;
  }
  if (!libc_sleep_for(env, seconds, nanoseconds)) return std::nullopt;
  return 0;
}

std::optional<int32_t> libc_sleep(Environment& env, uint32_t seconds) { return sleep_or_cancel(env, seconds, 0); }
std::optional<int32_t> libc_usleep(Environment& env, uint32_t us) {
  return sleep_or_cancel(env, us / 1000000, (us % 1000000) * 1000);
}
std::optional<int32_t> libc_nanosleep(Environment& env, GuestAddr request, GuestAddr remainder) {
  const GuestMemory& m = memory(env);
  uint32_t sec = m.read_u32(request), nsec = m.read_u32(request + 4);
  auto result = sleep_or_cancel(env, uint64_t(sec) + nsec / 1000000000u, nsec % 1000000000u);
  if (result && remainder) {
    m.write_u32(remainder, 0);
    m.write_u32(remainder + 4, 0);
  }
  return result;
}

constexpr HostFunctionEntry kTime[] = {
    {"_time", host_fn<&libc_time>},
    {"_gettimeofday", host_fn<&libc_gettimeofday>},
    {"_clock", host_fn<&libc_clock>},
    {"_gmtime", host_fn<&libc_gmtime>},
    {"_localtime", host_fn<&libc_gmtime>},
    {"_gmtime_r", host_fn<&libc_gmtime_r>},
    {"_localtime_r", host_fn<&libc_gmtime_r>},
    {"_mktime", host_fn<&libc_mktime>},
    {"_timegm", host_fn<&libc_mktime>},
    {"_nanosleep", host_fn<&libc_nanosleep>},
    {"_usleep", host_fn<&libc_usleep>},
    {"_sleep", host_fn<&libc_sleep>},
    {"_mach_absolute_time", host_fn<&libc_mach_absolute_time>},
    {"_mach_timebase_info", host_fn<&libc_mach_timebase_info>},
    {"_strftime", host_fn<&libc_strftime>},
    {"_asctime", host_fn<&libc_asctime>},
    {"_difftime", host_fn<&libc_difftime>},
};

}  // namespace

std::span<const HostFunctionEntry> libc_time_functions() { return kTime; }

}  // namespace vh
