// Methods Foundation adds to classes implemented elsewhere: index-set access to arrays, deep
// copies, locale-free descriptions, file attributes, reading file URLs, joining path components,
// choosing a localization, two NSDate constructors and the NSFormatter parsing entry points.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// The bytes of the file a file URL names; nothing for nil, other schemes (never a network
// attempt), unmapped paths, folders and unreadable files.
std::optional<std::vector<uint8_t>> ns_read_file_url(Environment& env, GuestAddr url);
// The path "joined" from components as pathWithComponents: does it.
std::string ns_path_from_components(std::span<const std::string> components);
// The localization chosen among the candidates (index), given the development region.
std::optional<size_t> ns_preferred_localization(std::span<const std::string> candidates, std::string_view region);

std::span<const HostCategoryDescriptor> foundation_more_categories();

}  // namespace vh
