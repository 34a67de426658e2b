// NSProcessInfo: the emulated process's fixed answers and its globally unique strings.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "runtime/objc/host_class.h"

namespace vh {

// The device's memory, as physicalMemory and NSRealMemoryAvailable report it.
inline constexpr uint64_t kNsPhysicalMemory = 536870912;

// The unique-string text for a wall-clock time in nanoseconds since 1970 and a counter value:
// six upper-case hexadecimal groups, "-4242-" before the last; 58 characters. A clock before 1970
// zeroes the time groups and leaves the counter alone in the last.
std::string ns_unique_string_text(uint64_t wall_nanoseconds, bool before_1970, uint64_t counter);

std::span<const HostClassDescriptor> foundation_process_info_classes();

}  // namespace vh
