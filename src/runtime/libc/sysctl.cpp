/*
 * Answers sysctl queries with fixed figures for a phone or a tablet, chosen by env_ipad on each
 * call. A MIB lookup finds the matching row in kMibs and passes its name to the lookup by name,
 * which tries the 32-bit table first and then the texts and computed values. The result is a byte
 * vector ready to copy out; the kind Unknown means that nothing answers to the key.
 */
#include "runtime/libc/sysctl.h"

#include <chrono>
#include <cmath>
#include <string>

#include "runtime/libc/inet.h"
#include "runtime/libc/libc_env.h"

namespace vh {

namespace {

constexpr std::string_view kKernelVersion =
    "Darwin Kernel Version 11.0.0: Sun Apr  8 21:52:26 PDT 2012; root:xnu-1878.11.10~1/RELEASE_ARM_S5L8930X";

// A row's name must also have a case in libc_sysctl_value_by_name or special handling in
// libc_sysctl_value_by_mib; otherwise its MIB comes back Unknown.
constexpr SysctlMib kMibs[] = {
    {6, 1, "hw.machine"},      {6, 2, "hw.model"},          {6, 3, "hw.ncpu"},          {6, 4, "hw.byteorder"},
    {6, 5, "hw.physmem"},      {6, 6, "hw.usermem"},        {6, 7, "hw.pagesize"},      {6, 14, "hw.busfrequency"},
    {6, 15, "hw.cpufrequency"}, {6, 24, "hw.memsize"},      {6, 25, "hw.availcpu"},     {1, 1, "kern.ostype"},
    {1, 2, "kern.osrelease"},  {1, 4, "kern.version"},      {1, 6, "kern.maxproc"},     {1, 7, "kern.maxfiles"},
    {1, 8, "kern.argmax"},     {1, 10, "kern.hostname"},    {1, 21, "kern.boottime"},   {1, 65, "kern.osversion"},
};

struct Int32Entry {
  std::string_view name;
  uint32_t value;
};

// These values are the same in both device modes. Other functions repeat some of them as literals,
// such as the page size and memory size in system.cpp, so change them together.
constexpr Int32Entry kInt32s[] = {
    {"hw.ncpu", 1},
    {"hw.byteorder", 1234},
    {"hw.physmem", 0x20000000},
    {"hw.usermem", 0x20000000},
    {"hw.pagesize", 4096},
    {"hw.busfrequency", 100000000},
    {"hw.cpufrequency", 1000000000},
    {"hw.cputype", 12},
    {"hw.cpusubtype", 9},
    {"hw.activecpu", 1},
    {"hw.logicalcpu", 1},
    {"hw.physicalcpu", 1},
    {"hw.logicalcpu_max", 1},
    {"hw.physicalcpu_max", 1},
    {"hw.tbfrequency", 24000000},
    {"hw.l1icachesize", 32768},
    {"hw.l1dcachesize", 32768},
    {"hw.l2cachesize", 524288},
    {"hw.cachelinesize", 64},
    {"hw.cpufrequency_max", 1000000000},
    {"hw.busfrequency_max", 100000000},
    {"kern.maxproc", 512},
    {"kern.maxfiles", 12288},
    {"kern.argmax", 262144},
};

SysctlValue text_value(std::string_view text) {
  // The NUL is part of bytes and so counts in the length reported to the guest: "Darwin" takes 7
  // bytes.
  SysctlValue v{SysctlValue::Kind::String, {text.begin(), text.end()}};
  v.bytes.push_back(0);
  return v;
}

SysctlValue word_value(SysctlValue::Kind kind, uint64_t value, int bytes) {
  SysctlValue v{kind, {}};
  // Low byte first, whatever the host's byte order: 4096 in 4 bytes becomes 00 10 00 00.
  for (int i = 0; i < bytes; i++) v.bytes.push_back(uint8_t(value >> (8 * i)));
  return v;
}

// One hour before the emulator started, in wall-clock seconds since 1970, saturated to i32.
int32_t boot_time(Environment& env) {
  double wall = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  // A clock set before 1970 counts as 0. With a wall time of 1000000 and 40 seconds of running,
  // the result is 996360.
  double t = std::max(wall, 0.0) - env_monotonic_seconds(env) - 3600;
  // The NaN and range tests must precede the cast, because converting a double that int32_t cannot
  // hold is undefined.
  if (std::isnan(t)) return 0;
  if (t >= 2147483647.0) return INT32_MAX;
  if (t <= -2147483648.0) return INT32_MIN;
  return int32_t(t);
}

}  // namespace

SysctlValue libc_sysctl_value_by_name(Environment& env, std::string_view name) {
  const bool pad = env_ipad(env);
  for (const Int32Entry& e : kInt32s)
    if (e.name == name) return word_value(SysctlValue::Kind::Int32, e.value, 4);
  if (name == "hw.machine") return text_value(pad ? "iPad2,1" : "iPhone3,1");
  if (name == "hw.model") return text_value(pad ? "K93AP" : "N90AP");
  if (name == "hw.memsize") return word_value(SysctlValue::Kind::Int64, 0x20000000, 8);
  if (name == "kern.ostype") return text_value("Darwin");
  if (name == "kern.osrelease") return text_value("11.0.0");
  if (name == "kern.version") return text_value(kKernelVersion);
  if (name == "kern.hostname") return text_value(pad ? "iPad" : "iPhone");
  if (name == "kern.osversion") return text_value("9B206");
  // Going through uint32_t keeps a negative time from sign-extending, so the upper four of the
  // eight bytes, the microseconds of a 32-bit timeval, stay zero.
  if (name == "kern.boottime") return word_value(SysctlValue::Kind::Raw, uint32_t(boot_time(env)), 8);
  return {};
}

SysctlValue libc_sysctl_value_by_mib(Environment& env, std::span<const uint32_t> mib) {
  if (mib.size() == 2) {
    // hw.availcpu gets its value here because the lookup by name has no case for it.
    for (const SysctlMib& m : kMibs)
      if (m.top == mib[0] && m.second == mib[1])
        return m.name == "hw.availcpu" ? word_value(SysctlValue::Kind::Int32, 1, 4)
                                       : libc_sysctl_value_by_name(env, m.name);
    return {};
  }
  if (mib.size() == 4 && mib[0] == 1 && mib[1] == 14 && mib[2] == 1)
    return {SysctlValue::Kind::Raw, std::vector<uint8_t>(492, 0)};
  // The sixth word selects the interface; when there is no message for it, control falls through
  // to Unknown.
  if (mib.size() == 6 && mib[0] == 4 && mib[1] == 17 && mib[2] == 0 && mib[3] == 18 && mib[4] == 3)
    if (auto message = libc_interface_info_message(mib[5])) return {SysctlValue::Kind::Raw, std::move(*message)};
  return {};
}

std::span<const SysctlMib> libc_sysctl_mibs() { return kMibs; }

}  // namespace vh
