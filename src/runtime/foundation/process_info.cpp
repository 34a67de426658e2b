// NSProcessInfo: the emulated process's fixed identity (its number, name, host name, memory and
// uptime) and the unique strings numbered by the I/O counter.
#include "runtime/foundation/process_info.h"

#include <time.h>

#include <cstdio>

#include "runtime/abi/adapter.h"
#include "runtime/core/fs.h"
#include "runtime/foundation/io.h"
#include "runtime/foundation/string.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/uikit/device_family.h"

namespace vh {

std::string ns_unique_string_text(uint64_t wall_nanoseconds, bool before_1970, uint64_t counter) {
  uint64_t t = before_1970 ? 0 : wall_nanoseconds;
  uint64_t last = before_1970 ? counter : t ^ counter;
  char buf[80];
  std::snprintf(buf, sizeof buf, "%08X-%04X-%04X-%04X-%012llX-4242-%016llX", unsigned(t >> 32),
                unsigned((t >> 16) & 0xFFFF), unsigned(t & 0xFFFF), unsigned(counter & 0xFFFF),
                static_cast<unsigned long long>((counter * 0x9E3779B9ull) & 0xFFFFFFFFFFFFull),
                static_cast<unsigned long long>(last));
  return buf;
}

namespace {

GuestAddr autoreleased_string(Environment& env, std::string_view text) {
  return objc_autorelease(env, ns_string_from_utf8(env, text));
}

GuestAddr NSProcessInfo_class_processInfo(Environment& env, GuestAddr self, GuestAddr) {
  if (!env_foundation_io(env).process_info) {
    GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, self));
    objc_make_permanent(env, obj);
    env_foundation_io(env).process_info = obj;
  }
  return env_foundation_io(env).process_info;
}

int32_t NSProcessInfo_processIdentifier(Environment&, GuestAddr, GuestAddr) { return 4242; }

GuestAddr NSProcessInfo_processName(Environment& env, GuestAddr, GuestAddr) {
  const std::optional<std::string>& set = env_foundation_io(env).process_name;
  return autoreleased_string(env, set ? *set : env_fs(env).executable_name);
}

void NSProcessInfo_setProcessName(Environment& env, GuestAddr, GuestAddr, GuestAddr name) {
  env_foundation_io(env).process_name = ns_string_to_utf8(env, name);
}

GuestAddr NSProcessInfo_hostName(Environment& env, GuestAddr, GuestAddr) {
  return autoreleased_string(env, ui_ipad_mode() ? "iPad" : "iPhone");
}

uint64_t NSProcessInfo_physicalMemory(Environment&, GuestAddr, GuestAddr) { return 536870912; }

double NSProcessInfo_systemUptime(Environment& env, GuestAddr, GuestAddr) { return env_monotonic_seconds(env) + 3600.0; }

GuestAddr NSProcessInfo_globallyUniqueString(Environment& env, GuestAddr, GuestAddr) {
  uint64_t c = ns_io_next_counter(env);
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  bool before = now.tv_sec < 0;
  uint64_t t = before ? 0 : uint64_t(now.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec);
  return autoreleased_string(env, ns_unique_string_text(t, before, c));
}

constexpr HostMethod kClassMethods[] = {
    {"processInfo", host_fn<&NSProcessInfo_class_processInfo>},
};
constexpr HostMethod kInstanceMethods[] = {
    {"processIdentifier", host_fn<&NSProcessInfo_processIdentifier>, HostCallKind::leaf},
    {"processName", host_fn<&NSProcessInfo_processName>},
    {"setProcessName:", host_fn<&NSProcessInfo_setProcessName>},
    {"hostName", host_fn<&NSProcessInfo_hostName>},
    {"physicalMemory", host_fn<&NSProcessInfo_physicalMemory>, HostCallKind::leaf},
    {"systemUptime", host_fn<&NSProcessInfo_systemUptime>, HostCallKind::leaf},
    {"globallyUniqueString", host_fn<&NSProcessInfo_globallyUniqueString>},
};
constexpr HostClassDescriptor kClasses[] = {
    {"NSProcessInfo", kClassMethods, kInstanceMethods, "NSObject"},
};

}  // namespace

std::span<const HostClassDescriptor> foundation_process_info_classes() { return kClasses; }

}  // namespace vh
