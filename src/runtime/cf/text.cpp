#include "runtime/cf/text.h"

#include <cstdint>

#include "common/text.h"
namespace vh {

namespace {

// The length of the UTF-8 character that starts with this byte (1 for a stray byte).
size_t char_length(uint8_t lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

bool unreserved(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-._~!$&'()*+,;=:@/?#[]").find(c) != std::string_view::npos;
}

// Whether the set text holds the character as one of its own characters.
bool set_holds(std::string_view set, std::string_view ch) {
  for (size_t i = 0; i < set.size();) {
    size_t n = char_length(uint8_t(set[i]));
    if (set.substr(i, n) == ch) return true;
    i += n;
  }
  return false;
}

}  // namespace

std::string cf_percent_escape(std::string_view text, std::string_view leave, std::string_view escape) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    std::string_view ch = text.substr(i, char_length(uint8_t(text[i])));
    i += ch.size();
    bool escaped = ch.size() == 1 && unreserved(ch[0]) ? set_holds(escape, ch) && !set_holds(leave, ch)
                                                       : !set_holds(leave, ch);
    if (!escaped) {
      out += ch;
      continue;
    }
    for (char c : ch) {
      out += '%';
      hex_append_byte(out, uint8_t(c), true);
    }
  }
  return out;
}

}  // namespace vh
