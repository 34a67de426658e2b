// TXT record entries read and written (see txt_record.h).
#include "runtime/foundation/txt_record.h"

#include <string_view>

namespace vh {

std::optional<TxtRecordEntries> txt_record_entries(std::span<const uint8_t> record) {
  TxtRecordEntries entries;
  for (size_t at = 0; at < record.size();) {
    size_t n = record[at++];
    // The length byte is checked against the bytes left after it, so a cut-off entry rejects the
    // whole record: the bytes 5, 'a', 'b' announce 5 with 2 left.
    if (n > record.size() - at) return std::nullopt;
    std::string_view entry(reinterpret_cast<const char*>(record.data() + at), n);
    at += n;
    size_t eq = entry.find('=');
    std::string key(entry.substr(0, eq));
    if (key.empty()) continue;
    bool seen = false;
    for (const auto& e : entries) seen = seen || e.first == key;
    if (seen) continue;
    // The first "=" splits, so "a=b=c" gives key "a" and value "b=c"; "a" and "a=" both end with
    // an empty value.
    std::string_view value = eq == std::string_view::npos ? std::string_view() : entry.substr(eq + 1);
    entries.emplace_back(std::move(key), std::vector<uint8_t>(value.begin(), value.end()));
  }
  return entries;
}

bool txt_record_append(std::vector<uint8_t>& record, const std::string& key,
                       const std::optional<std::vector<uint8_t>>& value) {
  if (key.empty()) return false;
  for (unsigned char c : key)
    if (c < 0x20 || c > 0x7E || c == '=') return false;
  // The "=" counts too: key "ab" with 3 value bytes takes 2 + 1 + 3 = 6. Both refusals come before
  // the first push, so a refused entry leaves the record unchanged.
  size_t size = key.size() + (value ? 1 + value->size() : 0);
  if (size > 255) return false;
  record.push_back(uint8_t(size));
  record.insert(record.end(), key.begin(), key.end());
  if (value) {
    record.push_back('=');
    record.insert(record.end(), value->begin(), value->end());
  }
  return true;
}

}  // namespace vh
