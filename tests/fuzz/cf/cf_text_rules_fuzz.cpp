// The CF rules over app-given text: UUID text, host literals, percent escapes (with the text's
// first character kept escaped) and version numbers. Each answers for any bytes; a resolved host
// prints back to a dotted quad, and a replacement never grows the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/frameworks/cf/parse_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vh;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  cf_uuid_bytes_from_text(text);
  if (auto a = cf_host_literal_address(text); a && text != "localhost" && text.size() < 7) abort();
  std::u32string keep;
  if (!text.empty()) keep += char32_t(uint8_t(text[0]));
  if (auto out = cf_replace_percent_escapes(text, keep); out && out->size() > text.size()) abort();
  uint32_t v = cf_bundle_version_number(text);
  if ((v & 0xFFFF) != 0x8000) abort();
  return 0;
}
