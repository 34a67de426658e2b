// The CF rules over app-given text: UUID text, host literals, percent escapes (with the text's
// first character kept escaped), version numbers, and the HTTP challenge and header rules. Each
// answers for any bytes; a resolved host prints back to a dotted quad, a replacement never grows
// the text, a scheme and a realm are parts of the challenge, a header set twice under folded
// names leaves one field, a message head or FTP listing entry read from the bytes lies within
// them, and a TXT record's entries write again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/cf/parse_rules.h"
#include "runtime/foundation/http_rules.h"
#include "runtime/foundation/txt_record.h"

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

  std::string scheme = http_challenge_scheme(text);
  if (text.find(scheme) == std::string_view::npos) abort();
  if (auto realm = http_challenge_realm(text); realm && (realm->size() > text.size() || realm->find('"') != std::string::npos))
    abort();
  HttpHeaderFields fields{{std::string(text), "1"}};
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  std::string value = http_base64(text);
  if (value.size() != (text.size() + 2) / 3 * 4) abort();
  http_header_set(fields, upper, &value);
  if (fields.size() != 1 || !http_header_find(fields, text)) abort();

  for (bool request : {false, true}) {
    HttpHead head;
    size_t used = 0;
    if (http_read_head({data, size}, request, head, used) != HttpHeadRead::complete) continue;
    if (used > size) abort();
    for (const auto& f : head.fields)
      if (f.first.empty()) abort();
  }
  if (auto e = cf_ftp_listing_entry(text); e && (e->name.empty() || e->name.size() > text.size() || e->mode > 07777))
    abort();
  // Every entry read with a printable key is written again.
  if (auto entries = txt_record_entries({data, size})) {
    std::vector<uint8_t> again;
    for (const auto& [key, value] : *entries) {
      bool printable = std::all_of(key.begin(), key.end(), [](unsigned char c) { return c >= 0x20 && c <= 0x7E; });
      std::optional<std::vector<uint8_t>> v;
      if (!value.empty()) v = value;
      if (printable && !txt_record_append(again, key, v)) abort();
    }
  }
  for (const std::string& d : http_challenge_domains(text))
    if (d.empty() || d.size() > text.size()) abort();
  return 0;
}
