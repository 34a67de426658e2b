// Small helpers shared by the C library's POSIX modules (descriptors, directories, paths,
// sockets, system information, Mach, the loader): errno numbers beyond process_control.h's, the failure
// return, the path-pointer test and guest memory.
#pragma once
#include <cstdint>
#include <string>

#include "cpu/cpu.h"
#include "runtime/core/env_core.h"
#include "runtime/libc/process_control.h"

namespace vh {

inline constexpr uint32_t kEmfile = 24, kEnotty = 25, kEagain = 35, kEinprogress = 36, kEnotsock = 38, kEafnosupport = 47,
                          kEnetunreach = 51, kEnotconn = 57, kEnametoolong = 63, kEnotempty = 66, kEnoattr = 93;

inline const GuestMemory& posix_memory(Environment& env) { return env_cpu(env).memory(); }

// Stores the error number and answers -1.
inline int32_t posix_fail(Environment& env, uint32_t error) {
  libc_set_errno(env, error);
  return -1;
}

// A path pointer outside [0x1000, end of guest memory): the EFAULT case.
inline bool posix_bad_path_pointer(GuestAddr a) { return a < kGuestLowLimit || a >= kGuestMemorySize; }

// The guest's path text (invalid UTF-8 becomes U+FFFD).
inline std::string posix_read_path(Environment& env, GuestAddr path) { return posix_memory(env).read_cstring(path); }

}  // namespace vh
