// The methods NSURL gains as host categories: building from components or from scheme, host and
// path, appending, deleting and standardising path components, the port, user, password,
// parameter string and resource specifier, and the reachability of a file URL. The texts are cut
// here by the functions below (byte by byte on the UTF-8 text); results are made through NSURL's
// class methods, so every method works for any NSURL the app holds.
//
//   ns_url_text_port("http://u:p@h:8080/x") == 8080
//   ns_url_standardized_path("/a/./b/../c/") == "/a/c/"
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// The text after "://" up to the first "/", "?" or "#"; nothing without "://".
std::optional<std::string_view> ns_url_text_authority(std::string_view url);
// The offset of the first "/" after the authority (of the whole text without "://").
std::optional<size_t> ns_url_text_path_start(std::string_view url);
// The user (password false) or password piece of the user-info, percent-decoded when it decodes.
std::optional<std::string> ns_url_text_user_info_part(std::string_view url, bool password);
// The signed decimal port after the last ":" of the host-and-port part (after a "]" when bracketed).
std::optional<int64_t> ns_url_text_port(std::string_view url);
// The text after the first ";" of the path (cut at "?" or "#").
std::optional<std::string> ns_url_text_parameter_string(std::string_view url);
// The text after the scheme's ":", or the whole text when it has no scheme.
std::string ns_url_text_resource_specifier(std::string_view url);
// "/" + the pieces with "." and empty ones skipped and ".." removing one, a trailing "/" kept.
std::string ns_url_standardized_path(std::string_view path);
// The path without its last component, ending with "/".
std::string ns_url_path_without_last_component(std::string_view path);

// The path of a file URL: the URL's absolute string must begin with the five bytes "file:";
// otherwise (another scheme, nil, an object that is no URL) the offline error NSURLErrorDomain
// -1009 is stored through error_out when it is not NULL and the answer is nothing.
std::optional<GuestAddr> ns_url_require_file_path(Environment& env, GuestAddr url, GuestAddr error_out);

std::span<const HostCategoryDescriptor> foundation_url_categories();

}  // namespace vh
