// The process's limits and usage, the system's clock settings an app may not change, the time
// zone's data words and configuration texts.
#include "runtime/libc/limits.h"

#include <sys/resource.h>

#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/libc/descriptors.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/posix_state.h"
#include "runtime/libc/posix_util.h"
#include "runtime/libc/sysctl.h"

namespace vh {

namespace {

constexpr uint64_t kRlimInfinity = (uint64_t(1) << 63) - 1;
constexpr uint32_t kEnomemLimit = 12;

// The resource limits by RLIMIT_ number (CPU, FSIZE, DATA, STACK, CORE, AS/RSS, MEMLOCK, NPROC,
// NOFILE): the main thread's 1 MiB stack, no core files, the 256 files the app may hold open and
// the device's process limit.
struct Rlimit {
  uint64_t cur, max;
};
struct LimitsState {
  Rlimit limits[9] = {{kRlimInfinity, kRlimInfinity}, {kRlimInfinity, kRlimInfinity}, {kRlimInfinity, kRlimInfinity},
                      {1 << 20, 1 << 20},             {0, kRlimInfinity},             {kRlimInfinity, kRlimInfinity},
                      {kRlimInfinity, kRlimInfinity}, {266, 266},                     {kMaxGuestOpenFiles, kMaxGuestOpenFiles}};
};
LimitsState& limits_state(Environment& env) { return env_state<LimitsState>(env); }

int32_t libc_getrlimit(Environment& env, int32_t resource, GuestAddr rlp) {
  if (resource < 0 || resource > 8) return posix_fail(env, kEinval);
  const Rlimit& l = limits_state(env).limits[resource];
  posix_memory(env).write_u64(rlp, l.cur);
  posix_memory(env).write_u64(rlp + 8, l.max);
  return 0;
}

// A soft limit above the hard one is EINVAL; raising the hard limit needs the super-user.
int32_t libc_setrlimit(Environment& env, int32_t resource, GuestAddr rlp) {
  if (resource < 0 || resource > 8) return posix_fail(env, kEinval);
  const uint64_t cur = posix_memory(env).read_u64(rlp), max = posix_memory(env).read_u64(rlp + 8);
  Rlimit& l = limits_state(env).limits[resource];
  if (cur > max) return posix_fail(env, kEinval);
  if (max > l.max) return posix_fail(env, kEperm);
  l = {cur, max};
  return 0;
}

// getrusage: the emulator's own user and system time for the app (RUSAGE_SELF, 0), nothing for
// its children (RUSAGE_CHILDREN, -1); the 72-byte struct rusage with 32-bit fields.
int32_t libc_getrusage(Environment& env, int32_t who, GuestAddr usage) {
  if (who != 0 && who != -1) return posix_fail(env, kEinval);
  const GuestMemory& mem = posix_memory(env);
  mem.fill(usage, 0, 72);
  if (who == -1) return 0;
  struct ::rusage ru{};
  ::getrusage(RUSAGE_SELF, &ru);
  mem.write_u32(usage, uint32_t(ru.ru_utime.tv_sec));
  mem.write_u32(usage + 4, uint32_t(ru.ru_utime.tv_usec));
  mem.write_u32(usage + 8, uint32_t(ru.ru_stime.tv_sec));
  mem.write_u32(usage + 12, uint32_t(ru.ru_stime.tv_usec));
  return 0;
}

int32_t libc_getdtablesize(Environment&) { return int32_t(kMaxGuestOpenFiles); }

// getloadavg: an idle phone's load, the same for each of the up to three averages asked for.
int32_t libc_getloadavg(Environment& env, GuestAddr loads, int32_t count) {
  if (count < 0) return -1;
  const int32_t n = std::min(count, 3);
  for (int32_t i = 0; i < n; i++) posix_memory(env).write_f64(loads + GuestAddr(8 * i), 0.0);
  return n;
}

// The system clock belongs to the super-user.
int32_t libc_settimeofday(Environment& env, GuestAddr, GuestAddr) { return posix_fail(env, kEperm); }
int32_t libc_adjtime(Environment& env, GuestAddr, GuestAddr) { return posix_fail(env, kEperm); }

// The C library's zone is UTC and is never changed: tzset has nothing to read.
void libc_tzset(Environment&) {}

// No leap seconds are counted, so the two time scales are one.
int32_t libc_time2posix(Environment&, int32_t t) { return t; }

// confstr: the standard PATH and the app's folders for user data, temporary files and caches
// (the _CS_DARWIN_USER_ names); the text's size with its NUL, copied as far as the buffer takes
// it; 0 with EINVAL for another name.
uint32_t libc_confstr(Environment& env, int32_t name, GuestAddr buffer, uint32_t size) {
  const std::string& home = env_fs(env).home_path;
  std::string text;
  switch (name) {
    case 1: text = "/usr/bin:/bin:/usr/sbin:/sbin"; break;
    case 65536: text = home + "/"; break;
    case 65537: text = home + "/tmp/"; break;
    case 65538: text = home + "/Library/Caches/"; break;
    default: libc_set_errno(env, kEinval); return 0;
  }
  if (buffer && size) posix_memory(env).write_cstr(buffer, std::string_view(text).substr(0, size - 1));
  return uint32_t(text.size() + 1);
}

// sysctlnametomib: the MIB of a name the table answers by number; ENOENT for another, ENOMEM
// when *size has no room for it.
int32_t libc_sysctlnametomib(Environment& env, GuestAddr name, GuestAddr mib, GuestAddr sizep) {
  const GuestMemory& mem = posix_memory(env);
  const std::string n(mem.cstr_bytes(name));
  for (const SysctlMib& m : libc_sysctl_mibs()) {
    if (m.name != n) continue;
    if (mem.read_u32(sizep) < 2) return posix_fail(env, kEnomemLimit);
    mem.write_u32(mib, m.top);
    mem.write_u32(mib + 4, m.second);
    mem.write_u32(sizep, 2);
    return 0;
  }
  return posix_fail(env, kEnoent);
}

// The zone's data words: daylight 0 and timezone 0 (UTC, no summer time), tzname the zone's
// name and, for the summer time it never has, three spaces.
GuestAddr build_daylight(Environment& env) {
  GuestAddr a = mem_static_alloc(env, 4);
  posix_memory(env).write_u32(a, 0);
  return a;
}
GuestAddr build_tzname(Environment& env) {
  GuestAddr a = mem_static_alloc(env, 8);
  posix_memory(env).write_u32(a, libc_posix_static_text(env, "UTC"));
  posix_memory(env).write_u32(a + 4, libc_posix_static_text(env, "   "));
  return a;
}

constexpr HostFunctionEntry kLimitsTable[] = {
    {"_getrlimit", host_fn<&libc_getrlimit>},
    {"_setrlimit", host_fn<&libc_setrlimit>},
    {"_getrusage", host_fn<&libc_getrusage>},
    {"_getdtablesize", host_fn<&libc_getdtablesize>, HostCallKind::leaf},
    {"_getloadavg", host_fn<&libc_getloadavg>},
    {"_settimeofday", host_fn<&libc_settimeofday>},
    {"_adjtime", host_fn<&libc_adjtime>},
    {"_tzset", host_fn<&libc_tzset>, HostCallKind::leaf},
    {"_time2posix", host_fn<&libc_time2posix>, HostCallKind::leaf},
    {"_posix2time", host_fn<&libc_time2posix>, HostCallKind::leaf},
    {"_confstr", host_fn<&libc_confstr>},
    {"_sysctlnametomib", host_fn<&libc_sysctlnametomib>},
};

constexpr DataSymbolEntry kLimitsData[] = {
    {"_daylight", &build_daylight},
    {"_timezone", &build_daylight},
    {"_tzname", &build_tzname},
};

}  // namespace

std::span<const HostFunctionEntry> libc_limits_functions() { return kLimitsTable; }
std::span<const DataSymbolEntry> libc_limits_data_symbols() { return kLimitsData; }

}  // namespace vh
