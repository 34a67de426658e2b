// A Set-Cookie field (up to the first NUL) split and parsed for the host that follows the NUL:
// every cookie text gives a cookie or none, dates are whole seconds, and a cookie with a domain
// attribute covers the host it was parsed for.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/foundation/cookie_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vh;
  std::string_view all(reinterpret_cast<const char*>(data), size);
  const size_t nul = all.find('\0');
  const std::string_view field = all.substr(0, nul);
  const std::string_view host = nul == std::string_view::npos ? std::string_view() : all.substr(nul + 1);
  for (const std::string& text : cookie_split_set_cookie(field)) {
    std::optional<CookieRecord> c = cookie_parse(text, host, cookie_default_path(host), 0.0);
    if (c && c->domain != host && !cookie_domain_matches(c->domain, host)) std::abort();
  }
  if (std::optional<double> t = cookie_parse_date(field); t && (!std::isfinite(*t) || *t != std::floor(*t)))
    std::abort();
  if (std::optional<double> v = cookie_parse_decimal(field); v && !std::isfinite(*v)) std::abort();
  (void)cookie_parse_version(field);
  return 0;
}
