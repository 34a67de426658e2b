// POSIX paths and metadata: stat, access, folders, the current directory, links of the guest file
// system's table, times, file-system statistics and the process's fixed identity (ids, page
// size, executable path).
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

class GuestMemory;

// The 2168-byte struct statfs (64-bit inode layout) and the 44-byte struct statvfs of the
// device's data volume; the same for every path.
inline constexpr GuestSize kStatfsSize = 2168;
void libc_write_statfs(const GuestMemory& mem, GuestAddr addr);
void libc_write_statvfs(const GuestMemory& mem, GuestAddr addr);

// Makes one folder through the checked road of creating calls (libc_write_target): 0, or EACCES
// where the path maps nowhere or read-only, EEXIST where something is there, ENOENT for another
// host failure (a missing parent).
uint32_t libc_make_folder(Environment& env, std::string_view guest_path, uint32_t host_mode);

std::span<const HostFunctionEntry> libc_paths_functions();

}  // namespace vh
