// The URL parser, resolution, the validity test and the path encoding over any text: every
// component is a piece of the text, the components' lengths never pass its length, resolution
// keeps every byte of the reference, and encoding decodes back to valid UTF-8 text unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/text.h"
#include "runtime/foundation/string_path.h"
#include "runtime/foundation/string_text.h"
#include "runtime/foundation/url_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vh;
  std::string_view all(reinterpret_cast<const char*>(data), size);
  const size_t nul = all.find('\0');
  std::string_view text = all.substr(0, nul);
  std::string_view base = nul == std::string_view::npos ? std::string_view() : all.substr(nul + 1);
  for (std::string_view t : {text, base}) {
    ParsedUrl p = ns_url_parse(t);
    for (const std::string* part : {&p.scheme, &p.host, &p.path, &p.query, &p.fragment})
      if (t.find(*part) == std::string_view::npos) abort();
    if (p.scheme.size() + p.host.size() + p.path.size() + p.query.size() + p.fragment.size() > t.size()) abort();
    if (auto host = ns_url_host_name(p.host); host && (host->empty() || p.host.find(*host) == std::string::npos)) abort();
    if (auto path = ns_url_path_text(p.path); path && !utf8_is_valid(*path)) abort();
    ns_url_text_is_valid(t);
  }
  std::string resolved = ns_url_resolve(text, base);
  if (resolved.size() < text.size() || resolved.compare(resolved.size() - text.size(), text.size(), text) != 0) abort();
  std::string encoded = ns_url_percent_encode(text);
  if (!ns_url_text_is_valid(encoded) && !encoded.empty()) abort();
  if (utf8_is_valid(text) && ns_percent_decode(encoded) != std::string(text)) abort();
  return 0;
}
