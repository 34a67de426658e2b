// Directory streams: a snapshot of a folder taken at opendir, walked by readdir.
#pragma once
#include <span>
#include <string_view>
#include <vector>

#include "runtime/abi/host_fn.h"

namespace vh {

struct DirectoryListingEntry;
struct GuestFileSystem;

// A snapshot of a folder as readdir gives it: ".", "..", the host entries in byte order, then
// the links lying in it.
std::vector<DirectoryListingEntry> libc_list_folder(const GuestFileSystem& fs, std::string_view path);

std::span<const HostFunctionEntry> libc_dirent_functions();

}  // namespace vh
