// Directory streams: a snapshot of a folder taken at opendir, walked by readdir.
#pragma once
#include <span>
#include <string_view>
#include <vector>

#include "runtime/abi/host_fn.h"

namespace vh {

struct GuestFileSystem;
struct DirectoryListingEntry;  // runtime/libc/posix_state.h

// A snapshot of a guest folder: ".", "..", the host entries in byte order (the emulator's own
// files left out of the home), then the links in it. Only ".." and "." outside the places
// guest paths map to.
std::vector<DirectoryListingEntry> libc_list_folder(const GuestFileSystem& fs, std::string_view path);

std::span<const HostFunctionEntry> libc_dirent_functions();

}  // namespace vh
