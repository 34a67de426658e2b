// A stand-in for the bundle lookup that the NSBundle subsystem will own: finding a resource file
// in a bundle folder and its localisation folders. Only what image loading needs; the real
// NSBundle module replaces this file.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vh {

struct Environment;

// The guest path of an existing file name.type (leading dots of the type dropped; an empty type
// means the name alone) in the guest folder itself (or its subdirectory), then in its
// localisation folders in preference order; none when no such file exists.
std::optional<std::string> ns_bundle_find_resource(Environment& env, std::string_view folder, std::string_view name,
                                                   std::string_view type, std::string_view subdirectory);
// The same in the main bundle's folder.
std::optional<std::string> ns_bundle_find_main_resource(Environment& env, std::string_view name,
                                                        std::string_view type, std::string_view subdirectory = {});

}  // namespace vh
