// Path and percent-escape text work on UTF-8 texts: no file system is looked at. Used by NSString's
// path methods and by the bundle, file-manager, image and URL code.
//
//   ns_path_join("/a/", "/b") == "/a/b";  ns_path_extension("x/a.tar.gz") == "gz"
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vh {

// The base without trailing slashes, one '/', the component without leading slashes; an empty
// side gives the other unchanged.
std::string ns_path_join(std::string_view base, std::string_view component);
// stringByAppendingPathComponent:'s join: ns_path_join with the component's trailing slashes
// dropped ("usr" and "bin/" give "usr/bin").
std::string ns_path_append_component(std::string_view base, std::string_view component);
// The part after the last '/' once trailing slashes are gone; "/" for a path of slashes only.
std::string ns_path_last_component(std::string_view path);
// The text after the last '.' of the last component, unless that dot is its first character.
std::string ns_path_extension(std::string_view path);
// The path without trailing slashes and without its last component's extension (and dot).
std::string ns_path_delete_extension(std::string_view path);
// The path without trailing slashes and without its last component ("/" stays "/").
std::string ns_path_delete_last_component(std::string_view path);
// The text without its trailing run of '/'.
std::string_view ns_path_strip_trailing_slashes(std::string_view path);
// Every byte but ASCII letters, digits and !$&'()*+,-./:;=?@_~# as %XX.
std::string ns_percent_encode(std::string_view text);
// %XX escapes decoded; nothing for a '%' without two hex digits or a result that is not UTF-8.
std::optional<std::string> ns_percent_decode(std::string_view text);

// The path "joined" from components as pathWithComponents: does it.
std::string ns_path_from_components(std::span<const std::string> components);

}  // namespace vh
