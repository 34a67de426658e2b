// File-tree walks over the guest file system: fts and, on top of it, ftw and nftw.
#pragma once
#include <span>
#include <string>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

// The host side of fts_open for paths given as host text; the FTS address, or 0 with errno.
GuestAddr libc_fts_open_paths(Environment& env, const std::vector<std::string>& paths, uint32_t options,
                              GuestAddr compare);
GuestAddr libc_fts_read(Environment& env, GuestAddr fts);
int32_t libc_fts_close(Environment& env, GuestAddr fts);

std::span<const HostFunctionEntry> libc_walk_functions();

}  // namespace vh
