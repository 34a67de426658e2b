// The CF text rules that read app-given text, kept free of guest memory so unit tests and the
// fuzz target call them directly: UUID text, host literals, percent escapes, version numbers,
// FTP listing lines.
#include "common/text.h"
#include "runtime/cf/parse_rules.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "runtime/foundation/string_text.h"

namespace vh {

std::array<uint8_t, 16> cf_uuid_bytes_from_text(std::string_view utf8) {
  std::string digits;
  size_t points = 0;
  for (size_t i = 0; i < utf8.size() && points < 100 && digits.size() < 32; i++) {
    unsigned char c = uint8_t(utf8[i]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: part of the code point before
    points++;
    if (std::isxdigit(c) && c < 0x80) digits += char(c);
  }
  digits.resize(32, '0');
  std::array<uint8_t, 16> out{};
  auto value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  for (size_t i = 0; i < 16; i++) out[i] = uint8_t(value(digits[2 * i]) * 16 + value(digits[2 * i + 1]));
  return out;
}

std::optional<std::array<uint8_t, 4>> cf_host_literal_address(std::string_view name) {
  if (name == "localhost") return std::array<uint8_t, 4>{127, 0, 0, 1};
  std::array<uint8_t, 4> out{};
  size_t part = 0, at = 0;
  for (;;) {
    size_t end = name.find('.', at);
    std::string_view piece = name.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (part >= 4) return std::nullopt;
    if (!piece.empty() && piece[0] == '+') piece.remove_prefix(1);
    if (piece.empty()) return std::nullopt;
    uint32_t v = 0;
    for (char c : piece) {
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + uint32_t(c - '0');
      if (v > 255) return std::nullopt;
    }
    out[part++] = uint8_t(v);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  if (part != 4) return std::nullopt;
  return out;
}

std::optional<std::string> cf_replace_percent_escapes(std::string_view text, std::u32string_view keep) {
  std::string out;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
    return -1;
  };
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    char a = text[i + 1], b = text[i + 2];
    int value;
    if (a == '+' && digit(b) >= 0) value = digit(b);
    else if (digit(a) >= 0 && digit(b) >= 0) value = digit(a) * 16 + digit(b);
    else return std::nullopt;
    if (keep.find(char32_t(value)) != std::u32string_view::npos) out.append(text.substr(i, 3));
    else out += char(value);
    i += 2;
  }
  if (!utf8_is_valid(out)) return std::nullopt;
  return out;
}

uint32_t cf_bundle_version_number(std::string_view version) {
  uint32_t parts[3] = {0, 0, 0};
  size_t at = 0;
  for (int p = 0; p < 3 && at <= version.size(); p++) {
    size_t end = version.find('.', at);
    std::string_view piece = version.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    while (!piece.empty() && std::isspace(uint8_t(piece.front()))) piece.remove_prefix(1);
    while (!piece.empty() && std::isspace(uint8_t(piece.back()))) piece.remove_suffix(1);
    if (!piece.empty() && piece[0] == '+') piece.remove_prefix(1);
    bool ok = !piece.empty();
    uint64_t v = 0;
    for (char c : piece) {
      if (c < '0' || c > '9' || v > 0xFFFFFFFFull) {
        ok = false;
        break;
      }
      v = v * 10 + uint64_t(c - '0');
    }
    if (v > 0xFFFFFFFFull) ok = false;
    parts[p] = ok ? uint32_t(v) : 0;
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  uint32_t major = std::min(parts[0], 99u), minor = std::min(parts[1], 9u), patch = std::min(parts[2], 9u);
  return (major / 10) << 28 | (major % 10) << 24 | minor << 20 | patch << 16 | 0x8000;
}

namespace {

std::vector<std::string_view> words_of(std::string_view line, std::vector<size_t>* starts) {
  std::vector<std::string_view> out;
  for (size_t at = 0; at < line.size();) {
    while (at < line.size() && line[at] == ' ') at++;
    size_t end = at;
    while (end < line.size() && line[end] != ' ') end++;
    if (end > at) {
      out.push_back(line.substr(at, end - at));
      if (starts) starts->push_back(at);
    }
    at = end;
  }
  return out;
}

std::optional<uint64_t> number_of(std::string_view text, size_t max_digits = 20) {
  if (text.empty() || text.size() > max_digits) return std::nullopt;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    uint64_t next = v * 10 + uint64_t(c - '0');
    if (next / 10 != v) return std::nullopt;
    v = next;
  }
  return v;
}

unsigned month_of(std::string_view word) {
  static constexpr std::string_view kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                  "jul", "aug", "sep", "oct", "nov", "dec"};
  if (word.size() != 3) return 0;
  for (unsigned m = 0; m < 12; m++) {
    bool same = true;
    for (size_t i = 0; i < 3; i++) same = same && char(word[i] | 0x20) == kMonths[m][i];
    if (same) return m + 1;
  }
  return 0;
}

// "HH:MM" as hour and minute.
bool time_of(std::string_view word, unsigned& hour, unsigned& minute) {
  size_t colon = word.find(':');
  if (colon == std::string_view::npos) return false;
  auto h = number_of(word.substr(0, colon), 2), m = number_of(word.substr(colon + 1), 2);
  if (!h || !m || *h > 23 || *m > 59) return false;
  hour = unsigned(*h), minute = unsigned(*m);
  return true;
}

uint32_t type_of(char c) {
  switch (c) {
    case '-': return 8;
    case 'd': return 4;
    case 'l': return 10;
    case 'c': return 2;
    case 'b': return 6;
    case 'p': return 1;
    case 's': return 12;
    default: return 0;
  }
}

// The nine permission letters: r, w and x (or s, S, t, T in the execute places) per triad.
std::optional<uint32_t> mode_of(std::string_view letters) {
  uint32_t mode = 0;
  for (size_t t = 0; t < 3; t++) {
    char r = letters[t * 3], w = letters[t * 3 + 1], x = letters[t * 3 + 2];
    if ((r != 'r' && r != '-') || (w != 'w' && w != '-')) return std::nullopt;
    uint32_t shift = uint32_t(6 - 3 * t);
    if (r == 'r') mode |= 4u << shift;
    if (w == 'w') mode |= 2u << shift;
    uint32_t special = t == 0 ? 04000 : t == 1 ? 02000 : 01000;
    char lower_special = t == 2 ? 't' : 's', upper_special = t == 2 ? 'T' : 'S';
    if (x == 'x' || x == lower_special) mode |= 1u << shift;
    if (x == lower_special || x == upper_special) mode |= special;
    else if (x != 'x' && x != '-') return std::nullopt;
  }
  return mode;
}

std::optional<FtpListingEntry> long_entry(std::string_view line) {
  std::vector<size_t> starts;
  std::vector<std::string_view> w = words_of(line, &starts);
  if (w.size() < 7 || w[0].size() < 10) return std::nullopt;
  FtpListingEntry e;
  e.type = type_of(w[0][0]);
  std::optional<uint32_t> mode = mode_of(w[0].substr(1, 9));
  if (!e.type || !mode) return std::nullopt;
  e.mode = *mode;
  // The date is the month word followed by a day and a time or year; the size stands before it.
  size_t m = 0;
  for (size_t i = 3; i + 2 < w.size() && !m; i++) {
    auto day = number_of(w[i + 1], 2);
    if (month_of(w[i]) && day && *day >= 1 && *day <= 31 && number_of(w[i - 1])) m = i;
  }
  if (!m || m + 3 > w.size()) return std::nullopt;
  e.size = *number_of(w[m - 1]);
  e.owner = m - 1 >= 3 ? std::string(w[2]) : std::string();
  e.group = m - 1 >= 4 ? std::string(w[3]) : std::string();
  e.month = month_of(w[m]);
  e.day = unsigned(*number_of(w[m + 1], 2));
  if (!time_of(w[m + 2], e.hour, e.minute)) {
    auto year = number_of(w[m + 2], 4);
    if (!year) return std::nullopt;
    e.year = int64_t(*year);
  }
  if (m + 3 >= w.size()) return std::nullopt;
  std::string_view name = line.substr(starts[m + 3]);
  if (e.type == 10) {
    if (size_t arrow = name.find(" -> "); arrow != std::string_view::npos) {
      e.link = name.substr(arrow + 4);
      name = name.substr(0, arrow);
    }
  }
  e.name = name;
  return e;
}

// "MM-DD-YY  HH:MMAM  <DIR>  name" or with a size in place of "<DIR>".
std::optional<FtpListingEntry> dos_entry(std::string_view line) {
  std::vector<size_t> starts;
  std::vector<std::string_view> w = words_of(line, &starts);
  if (w.size() < 4 || w[0].size() < 8 || w[0][2] != '-' || w[0][5] != '-') return std::nullopt;
  auto month = number_of(w[0].substr(0, 2), 2), day = number_of(w[0].substr(3, 2), 2), year = number_of(w[0].substr(6), 4);
  if (!month || !day || !year || *month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
  FtpListingEntry e;
  e.month = unsigned(*month), e.day = unsigned(*day);
  e.year = w[0].size() == 8 ? int64_t(*year < 70 ? 2000 + *year : 1900 + *year) : int64_t(*year);
  std::string_view t = w[1];
  bool pm = t.ends_with("PM") || t.ends_with("pm"), am = t.ends_with("AM") || t.ends_with("am");
  if (pm || am) t.remove_suffix(2);
  if (!time_of(t, e.hour, e.minute)) return std::nullopt;
  if ((pm || am) && (e.hour < 1 || e.hour > 12)) return std::nullopt;
  if (pm && e.hour != 12) e.hour += 12;
  if (am && e.hour == 12) e.hour = 0;
  if (w[2] == "<DIR>") {
    e.type = 4;
  } else if (auto size = number_of(w[2])) {
    e.type = 8;
    e.size = *size;
  } else {
    return std::nullopt;
  }
  e.name = line.substr(starts[3]);
  return e;
}

}  // namespace

std::optional<FtpListingEntry> cf_ftp_listing_entry(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
  if (line.empty()) return std::nullopt;
  if (auto e = long_entry(line)) return e;
  return dos_entry(line);
}

}  // namespace vh
