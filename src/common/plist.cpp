// The property-list value tree, format detection, and reading and writing files.
#include "common/plist.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/host_file.h"
#include "common/plist_detail.h"

namespace vh {

PlistDict::PlistDict() = default;
PlistDict::PlistDict(const PlistDict&) = default;
PlistDict::PlistDict(PlistDict&&) noexcept = default;
PlistDict& PlistDict::operator=(const PlistDict&) = default;
PlistDict& PlistDict::operator=(PlistDict&&) noexcept = default;
PlistDict::~PlistDict() = default;

const PlistValue* PlistDict::find(std::string_view key) const {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &entries_[it->second].second;
}

PlistValue* PlistDict::find(std::string_view key) {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &entries_[it->second].second;
}

void PlistDict::set(std::string key, PlistValue value) {
  auto [it, inserted] = index_.try_emplace(key, entries_.size());
  if (inserted)
    entries_.emplace_back(std::move(key), std::move(value));
  else
    entries_[it->second].second = std::move(value);
}

bool PlistDict::erase(std::string_view key) {
  auto it = index_.find(key);
  if (it == index_.end()) return false;
  size_t pos = it->second;
  index_.erase(it);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
  for (auto& [k, i] : index_)
    if (i > pos) --i;
  return true;
}

bool operator==(const PlistDict& a, const PlistDict& b) { return a.entries_ == b.entries_; }

namespace {

bool starts_with(std::span<const uint8_t> b, std::string_view prefix) {
  return b.size() >= prefix.size() && std::memcmp(b.data(), prefix.data(), prefix.size()) == 0;
}

// Text after a UTF-8 byte-order mark and leading white space.
std::span<const uint8_t> skip_bom_and_space(std::span<const uint8_t> b) {
  if (starts_with(b, "\xEF\xBB\xBF")) b = b.subspan(3);
  while (!b.empty() && (b[0] == ' ' || b[0] == '\t' || b[0] == '\r' || b[0] == '\n')) b = b.subspan(1);
  return b;
}

// UTF-16 text with a byte-order mark, as UTF-8; false for an unpaired surrogate.
bool utf16_to_utf8(std::span<const uint8_t> b, std::string& out) {
  bool little = b[0] == 0xFF;
  auto unit = [&](size_t i) -> uint32_t {
    return little ? (b[i] | (b[i + 1] << 8)) : ((b[i] << 8) | b[i + 1]);
  };
  for (size_t i = 2; i + 1 < b.size(); i += 2) {
    uint32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 3 >= b.size()) return false;
      uint32_t lo = unit(i + 2);
      if (lo < 0xDC00 || lo > 0xDFFF) return false;
      u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
      i += 2;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return false;
    }
    utf8_append(out, u);
  }
  return b.size() % 2 == 0;
}

bool is_utf16_bom(std::span<const uint8_t> b) {
  return b.size() >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF));
}

}  // namespace

PlistFormat plist_detect_format(std::span<const uint8_t> bytes) {
  if (starts_with(bytes, "bplist")) return PlistFormat::Binary;
  std::string decoded;
  if (is_utf16_bom(bytes)) {
    utf16_to_utf8(bytes, decoded);
    bytes = std::span(reinterpret_cast<const uint8_t*>(decoded.data()), decoded.size());
  }
  // "<" opens an XML element, unless only hex digits and white space follow up to the ">", which
  // is the text form's data.
  auto rest = skip_bom_and_space(bytes);
  if (rest.empty() || rest[0] != '<') return PlistFormat::Text;
  for (size_t i = 1; i < rest.size(); ++i) {
    uint8_t c = rest[i];
    if (c == '>') return PlistFormat::Text;
    if (!std::isxdigit(c) && c != ' ' && c != '\t' && c != '\r' && c != '\n') return PlistFormat::Xml;
  }
  return PlistFormat::Text;
}

PlistResult plist_parse(std::span<const uint8_t> bytes) {
  if (starts_with(bytes, "bplist")) return plist_parse_binary(bytes);
  if (is_utf16_bom(bytes)) {
    std::string decoded;
    if (!utf16_to_utf8(bytes, decoded)) return plist_detail::failure("invalid UTF-16 text", PlistFormat::Text);
    auto d = std::span(reinterpret_cast<const uint8_t*>(decoded.data()), decoded.size());
    return plist_detect_format(d) == PlistFormat::Xml ? plist_parse_xml(d) : plist_parse_text(d);
  }
  return plist_detect_format(bytes) == PlistFormat::Xml ? plist_parse_xml(bytes) : plist_parse_text(bytes);
}

PlistResult plist_parse(std::string_view bytes) {
  return plist_parse(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

PlistResult plist_read_file(const std::filesystem::path& path, uint64_t max_bytes) {
  auto read = host_read_regular_file(path, std::min(max_bytes, kPlistMaxFileBytes));
  if (auto* error = std::get_if<std::string>(&read)) return plist_detail::failure(*error, PlistFormat::Xml);
  return plist_parse(std::get<std::vector<uint8_t>>(read));
}

std::string plist_write_file(const std::filesystem::path& path, const PlistValue& value, PlistFormat format) {
  if (format == PlistFormat::Text) return "the text form cannot be written";
  PlistWriteResult w = format == PlistFormat::Binary ? plist_write_binary(value) : plist_write_xml(value);
  if (!w) return w.error;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return std::strerror(errno);
  bool ok = std::fwrite(w.bytes.data(), 1, w.bytes.size(), f) == w.bytes.size();
  int err = ok ? 0 : errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  return ok ? std::string() : std::string(std::strerror(err));
}

}  // namespace vh
