// NSProcessInfo: the emulated process's fixed identity (its number, name, host name, system,
// memory, uptime and its one argument), its environment as the guest's start block holds it, and
// the unique strings numbered by the I/O counter.
#include "runtime/foundation/process_info.h"

#include <time.h>

#include <cstdio>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "cpu/cpu.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/io.h"
#include "runtime/foundation/string.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"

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
  return ns_string_new_autoreleased(env, set ? *set : env_fs(env).executable_name);
}

void NSProcessInfo_setProcessName(Environment& env, GuestAddr, GuestAddr, GuestAddr name) {
  env_foundation_io(env).process_name = ns_string_to_utf8(env, name);
}

GuestAddr NSProcessInfo_hostName(Environment& env, GuestAddr, GuestAddr) {
  return ns_string_new_autoreleased(env, env_ipad(env) ? "iPad" : "iPhone");
}

uint64_t NSProcessInfo_physicalMemory(Environment&, GuestAddr, GuestAddr) { return kNsPhysicalMemory; }

double NSProcessInfo_systemUptime(Environment& env, GuestAddr, GuestAddr) { return env_monotonic_seconds(env) + 3600.0; }

GuestAddr NSProcessInfo_globallyUniqueString(Environment& env, GuestAddr, GuestAddr) {
  uint64_t c = ns_io_next_counter(env);
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  bool before = now.tv_sec < 0;
  uint64_t t = before ? 0 : uint64_t(now.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec);
  return ns_string_new_autoreleased(env, ns_unique_string_text(t, before, c));
}

uint32_t NSProcessInfo_operatingSystem(Environment&, GuestAddr, GuestAddr) { return 5; }  // NSMACHOperatingSystem
GuestAddr NSProcessInfo_operatingSystemName(Environment& env, GuestAddr, GuestAddr) {
  return ns_string_new_autoreleased(env, "NSMACHOperatingSystem");
}
GuestAddr NSProcessInfo_operatingSystemVersionString(Environment& env, GuestAddr, GuestAddr) {
  return ns_string_new_autoreleased(env, "Version 5.1.1 (Build 9B206)");
}

// The process's one argument: the executable's guest path.
GuestAddr NSProcessInfo_arguments(Environment& env, GuestAddr, GuestAddr) {
  const GuestFileSystem& fs = env_fs(env);
  GuestAddr path = ns_string_new_autoreleased(env, fs.bundle_path + "/" + fs.executable_name);
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), {&path, 1}));
}

// The guest's environment array, read afresh at every call: what the app changed in it is seen,
// and a pointer it broke is a guest memory fault. A text without "=" is left out.
GuestAddr NSProcessInfo_environment(Environment& env, GuestAddr, GuestAddr) {
  const GuestMemory& mem = env_cpu(env).memory();
  std::vector<std::pair<GuestAddr, GuestAddr>> pairs;
  if (GuestAddr at = env_start_envp(env)) {
    for (;; at += 4) {
      GuestAddr text_at = mem.read_u32(at);
      if (!text_at) break;
      std::string text = mem.read_cstring(text_at);
      size_t eq = text.find('=');
      if (eq == std::string::npos) continue;
      pairs.emplace_back(ns_string_new_autoreleased(env, std::string_view(text).substr(0, eq)),
                         ns_string_new_autoreleased(env, std::string_view(text).substr(eq + 1)));
    }
  }
  return objc_autorelease(env, ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), pairs));
}

constexpr HostMethod kProcessInfoClassMethods[] = {
    {"processInfo", host_fn<&NSProcessInfo_class_processInfo>},
};
constexpr HostMethod kProcessInfoInstanceMethods[] = {
    {"processIdentifier", host_fn<&NSProcessInfo_processIdentifier>, HostCallKind::leaf},
    {"processName", host_fn<&NSProcessInfo_processName>},
    {"setProcessName:", host_fn<&NSProcessInfo_setProcessName>},
    {"hostName", host_fn<&NSProcessInfo_hostName>},
    {"physicalMemory", host_fn<&NSProcessInfo_physicalMemory>, HostCallKind::leaf},
    {"processorCount", &host_stub_return_yes, HostCallKind::leaf},  // the device's one CPU
    {"activeProcessorCount", &host_stub_return_yes, HostCallKind::leaf},
    {"systemUptime", host_fn<&NSProcessInfo_systemUptime>, HostCallKind::leaf},
    {"globallyUniqueString", host_fn<&NSProcessInfo_globallyUniqueString>},
    {"operatingSystem", host_fn<&NSProcessInfo_operatingSystem>, HostCallKind::leaf},
    {"operatingSystemName", host_fn<&NSProcessInfo_operatingSystemName>},
    {"operatingSystemVersionString", host_fn<&NSProcessInfo_operatingSystemVersionString>},
    {"arguments", host_fn<&NSProcessInfo_arguments>},
    {"environment", host_fn<&NSProcessInfo_environment>},
};
constexpr HostClassDescriptor kProcessInfoClasses[] = {
    {"NSProcessInfo", kProcessInfoClassMethods, kProcessInfoInstanceMethods, "NSObject"},
};

}  // namespace

std::span<const HostClassDescriptor> foundation_process_info_classes() { return kProcessInfoClasses; }

}  // namespace vh
