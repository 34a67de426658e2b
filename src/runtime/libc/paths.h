// POSIX paths and metadata: stat, access, folders, the current directory, links of the guest file
// system's table, times, file-system statistics, extended attributes kept in memory, and the
// process's fixed identity (ids, page size, executable path).
#pragma once
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

class GuestMemory;

// The 2168-byte struct statfs (64-bit inode layout) and the 44-byte struct statvfs of the
// device's data volume; the same for every path.
inline constexpr GuestSize kStatfsSize = 2168;
void libc_write_statfs(const GuestMemory& mem, GuestAddr addr);
void libc_write_statvfs(const GuestMemory& mem, GuestAddr addr);

std::span<const HostFunctionEntry> libc_paths_functions();

}  // namespace vh
