// The HTTP rules over app-given text, without guest objects (so the fuzz target drives them):
// header names compared with ASCII case folding, the header list's replace rule, challenge
// parsing, the Basic credentials and the serialised request bytes.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vh {

using HttpHeaderFields = std::vector<std::pair<std::string, std::string>>;  // (name, value) in order

// Whether the names are equal once 'A'-'Z' are folded to 'a'-'z' (other bytes as they are).
bool http_name_equal(std::string_view a, std::string_view b);
// The text without the Unicode white space at both ends.
std::string_view http_trim_white_space(std::string_view text);
// The text with 'A'-'Z' folded to 'a'-'z' (other bytes as they are).
std::string http_ascii_lower(std::string_view text);
// The value of the first field named `name` (ignoring ASCII case), if any.
const std::string* http_header_find(const HttpHeaderFields& fields, std::string_view name);
// Removes every field named `name` (ignoring ASCII case), keeping the others' order; then appends
// (name, value) when a value is given.
void http_header_set(HttpHeaderFields& fields, std::string_view name, const std::string* value);

// The first maximal run of characters that are not Unicode white space (empty when none).
std::string http_challenge_scheme(std::string_view challenge);
// The realm of a challenge: the text after the first "realm=" up to the next "realm=", trimmed of
// spaces and double quotes at both ends and cut before the first remaining quote; nothing when
// the challenge has no "realm=".
std::optional<std::string> http_challenge_realm(std::string_view challenge);
// The URIs of a challenge's domain parameter (quoted and separated by spaces, or one bare token
// up to a comma); none when the challenge has no "domain=".
std::vector<std::string> http_challenge_domains(std::string_view challenge);
// The scheme named by an authentication call: a text starting with "kCFHTTPAuthenticationScheme"
// loses that prefix.
std::string http_scheme_without_constant_prefix(std::string scheme);

// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks).
std::string http_base64(std::string_view bytes);
// "Basic " followed by the base64 of user ":" password.
std::string http_basic_authorization(std::string_view user, std::string_view password);

// The head of a message read from bytes: the start line's parts and the header fields, a field
// that comes twice holding both values joined by ", " under its first name.
struct HttpHead {
  std::string method, target, version;  // a request's; a response has only its version
  int32_t status_code = 0;              // a response's three digits
  std::string status_line;              // a response's start line as it came
  HttpHeaderFields fields;
};
enum class HttpHeadRead { incomplete, complete, malformed };
// The most bytes a head may take before its empty line.
inline constexpr size_t kHttpHeadLimit = 1u << 20;
// Reads the head at the start of `bytes` (lines ending in CRLF or LF, empty lines before the
// start line skipped, folded continuation lines joined with one space). Complete: `head` and the
// length of the head, empty line included, in `used`. Incomplete: no empty line yet within the
// limit. Malformed: a start line or header line of no HTTP form, or no empty line within the limit.
HttpHeadRead http_read_head(std::span<const uint8_t> bytes, bool request, HttpHead& head, size_t& used);

// The message bytes: the start line, the header fields, an empty line and the body.
std::vector<uint8_t> http_serialize(std::string_view start_line, const HttpHeaderFields& fields,
                                    std::span<const uint8_t> body);
// The request bytes: request line, the header fields (a "Host" field first when `host` is given
// and no field is named host), an empty line and the body. CRLF ends every line.
std::vector<uint8_t> http_serialize_request(std::string_view method, std::string_view target,
                                            std::string_view version, const HttpHeaderFields& fields,
                                            const std::optional<std::string>& host, std::span<const uint8_t> body);

}  // namespace vh
