// The URL forms of NSFileManager, NSData and NSDictionary methods that took paths, and the
// file-manager methods for attributes, directory URLs and file-system representations. File URLs
// become paths through [url path]; the path methods they forward to do the file work.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// The bytes of the file a file URL names; nothing for nil, other schemes (never a network
// attempt), unmapped paths, folders and unreadable files.
std::optional<std::vector<uint8_t>> ns_read_file_url(Environment& env, GuestAddr url);

std::span<const HostCategoryDescriptor> foundation_file_url_categories();

}  // namespace vh
