/*
 * Finds a resource file by trying candidate guest paths in a fixed order and returning the first
 * that is a regular file on the host.
 */
#include "runtime/foundation/minimal_bundle.h"

#include <filesystem>
#include <system_error>

#include "runtime/core/env.h"
#include "runtime/core/fs.h"

namespace vh {

namespace {

// The localisation folders searched after the folder itself, most preferred first: the
// development language and the base localisation.
constexpr std::string_view kLocalisations[] = {"en.lproj", "English.lproj", "Base.lproj"};

bool is_file(Environment& env, const std::string& guest_path) {
  std::optional<MappedPath> host = fs_host_path(env.fs, guest_path);
  std::error_code ec;
  // A path with no host mapping or a folder answers false, and the error code keeps the file
  // system call from throwing.
  return host && std::filesystem::is_regular_file(host->host, ec);
}

std::string join(std::string_view a, std::string_view b) {
  // An empty second part adds no slash, so an omitted subdirectory leaves the folder unchanged.
  if (b.empty()) return std::string(a);
  std::string out(a);
  if (out.empty() || out.back() != '/') out += '/';
  out += b;
  return out;
}

}  // namespace

std::optional<std::string> ns_bundle_find_resource(Environment& env, std::string_view folder, std::string_view name,
                                                   std::string_view type, std::string_view subdirectory) {
  while (!type.empty() && type.front() == '.') type.remove_prefix(1);
  std::string file(name);
  if (!type.empty()) file += "." + std::string(type);
  // Without name and type there is nothing to look for.
  if (file.empty()) return std::nullopt;
  std::string base = join(folder, subdirectory);
  std::string direct = join(base, file);
  if (is_file(env, direct)) return direct;
  for (std::string_view lproj : kLocalisations) {
    // The localisation folder goes above the subdirectory: "Icon", "png" and "img" in "/App" try
    // "/App/img/Icon.png", then "/App/en.lproj/img/Icon.png".
    std::string candidate = join(join(join(folder, lproj), subdirectory), file);
    if (is_file(env, candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> ns_bundle_find_main_resource(Environment& env, std::string_view name,
                                                        std::string_view type, std::string_view subdirectory) {
  return ns_bundle_find_resource(env, env.fs.bundle_path, name, type, subdirectory);
}

}  // namespace vh
