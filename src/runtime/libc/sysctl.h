// The device's sysctl table: one entry list serves names and MIBs (a MIB answers by looking up
// its entry's name), so both always give the same value.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vh {

struct Environment;

struct SysctlValue {
  enum class Kind : uint8_t { Unknown, String, Int32, Int64, Raw };
  Kind kind = Kind::Unknown;
  std::vector<uint8_t> bytes;  // what is copied out (a text with its NUL)
};

// The entry of a name (exact, case-sensitive), made for the current device mode.
SysctlValue libc_sysctl_value_by_name(Environment& env, std::string_view name);
// The entry of a MIB of up to 12 words.
SysctlValue libc_sysctl_value_by_mib(Environment& env, std::span<const uint32_t> mib);

// The two-word MIBs the table answers and the names they stand for (for the tests of the table).
struct SysctlMib {
  uint32_t top, second;
  std::string_view name;
};
std::span<const SysctlMib> libc_sysctl_mibs();

}  // namespace vh
