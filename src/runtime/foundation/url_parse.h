// The URL grammar every URL-handling part of the system shares, on UTF-8 texts: cutting a URL
// text into its five components, the path percent-encoding set, the validity test of string
// constructors and the plain-text resolution of a relative reference. No file system or network
// is looked at; nothing here fails or reads past its text.
//
//   ParsedUrl p = ns_url_parse("x://u@h:8080/a%20b?q=1#f");  // host "u@h:8080", path "/a%20b"
//   ns_url_host_name(p.host) == "h"
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vh {

// The five components of a URL text; an absent component is empty (a scheme is never empty).
struct ParsedUrl {
  std::string scheme;
  std::string host;  // as written: user information and port included
  std::string path;  // still percent-encoded
  std::string query;
  std::string fragment;
};

// The position of the ':' that ends the text's scheme (an ASCII letter, then letters, digits, '+',
// '-' or '.'), or npos when the text does not begin with one.
size_t ns_url_scheme_end(std::string_view text);

// Scheme up to the scheme's ':'; a host only after "//" right behind it, ending at the first '/',
// '?' or '#'; then fragment after the first '#', query after the first '?', the rest is the path.
// A text without a scheme is all path, query and fragment.
ParsedUrl ns_url_parse(std::string_view text);

// The path without the parameters of its last segment (what follows that segment's first ';').
std::string_view ns_url_path_without_parameters(std::string_view path);

// The host getter's rule: the text after the host's last '@', cut at its first ':'; nothing when
// that leaves the empty text.
std::optional<std::string> ns_url_host_name(std::string_view host);

// The path getter's rule: the path component percent-decoded (nothing when that fails), with a
// trailing run of '/' removed from a path longer than one byte ("/" stays, "//" becomes "").
std::optional<std::string> ns_url_path_text(std::string_view path);

// Every byte but ASCII letters, digits and /-._~!$&'()*+,;=:@ as '%' and two upper-case hex digits.
std::string ns_url_percent_encode(std::string_view text);

// False for the empty text and for a text holding a space, '"', '<' or '>'.
bool ns_url_text_is_valid(std::string_view text);

// The text of a reference resolved against a base URL text (empty when there is no base): a
// reference with a scheme of its own ("mailto:", "file:") or an empty base stays as it is; one beginning with '/' replaces the
// base's path; any other replaces what follows the base's last '/'.
std::string ns_url_resolve(std::string_view reference, std::string_view base);

// Whether the text is a file URL: longer than four bytes and beginning with "file:" exactly.
bool ns_url_text_is_file(std::string_view text);

// The pieces of a URL text that NSURL's port, user, password, parameter string and resource
// specifier answer and that its path-component methods build on, cut byte by byte on the text.
//
//   ns_url_text_port("http://u:p@h:8080/x") == 8080
//   ns_url_standardized_path("/a/./b/../c/") == "/a/c/"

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

}  // namespace vh
