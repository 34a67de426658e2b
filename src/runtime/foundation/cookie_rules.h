// The cookie rules over host text, without guest objects (so the unit tests and the fuzz target
// drive them): the Set-Cookie field split, one cookie text's attributes, the four expiry-date
// forms, the numbers of Max-Age and Version, and the domain and path matches of stored cookies.
// Times are seconds since 2001-01-01 00:00:00 UTC.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

// What a cookie holds besides its properties dictionary.
struct CookieRecord {
  std::optional<double> expiry;  // none: a session cookie
  std::string name;
  std::string value;
  std::string domain;
  std::string path;
  std::optional<std::string> comment;
  uint32_t version = 0;
  bool secure = false;
  bool http_only = false;
};

// A Set-Cookie field split at its commas into cookie texts, a piece that continues an "expires="
// date (it starts with a digit and the text so far has no " gmt") glued back on.
std::vector<std::string> cookie_split_set_cookie(std::string_view field);
// The default path of a request path: up to its last "/", or "/" when that is the first or none.
std::string cookie_default_path(std::string_view request_path);
// One cookie text parsed for a request host and default path at the time `now`; none when its
// first segment has no "=", or when a domain attribute names a domain the host is not in.
std::optional<CookieRecord> cookie_parse(std::string_view text, std::string_view host, std::string_view default_path,
                                         double now);
// A date in one of the four forms cookies use ("Wed, 09 Jun 2021 10:18:14 GMT",
// "Wed, 09-Jun-2021 ...", "Wednesday, 09-Jun-21 ...", "Wed Jun  9 10:18:14 2021"), read as UTC
// in whole seconds; white space around it is ignored, anything else left over fails.
std::optional<double> cookie_parse_date(std::string_view text);
// A decimal floating-point number (sign, digits, a fraction, an exponent), trimmed; no inf, nan or hex.
std::optional<double> cookie_parse_decimal(std::string_view text);
// An unsigned 32-bit decimal ("+" allowed, no "-", no overflow); anything else gives 0.
uint32_t cookie_parse_version(std::string_view text);
// Whether a cookie domain covers the host (ASCII case ignored): ".n" covers n and x.n, not xn;
// a domain without a leading dot only itself.
bool cookie_domain_matches(std::string_view domain, std::string_view host);

}  // namespace vh
