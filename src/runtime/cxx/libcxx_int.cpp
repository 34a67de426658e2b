// The LLVM library's int extractor, its two host-side halves: which byte joins the collected
// text, and the value the text gives. Kept apart from the stream code so that both can be checked
// on arbitrary bytes.
#include <cstdint>
#include <string_view>
#include <utility>

#include "runtime/cxx/libcxx_io.h"

namespace vh {

// The int extractor's two halves, host-side so that they can be checked on any bytes.
bool cxx_llvm_int_takes(std::string_view so_far, uint32_t base, char c) {
  bool oct = c >= '0' && c <= '7', dec = c >= '0' && c <= '9';
  bool hexl = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'), x = c == 'x' || c == 'X';
  if (so_far.empty() && (c == '+' || c == '-')) return true;
  switch (base) {
    case 8: return oct;
    case 10: return dec;
    case 16:
      if (x) return (so_far.size() == 1 || so_far.size() == 2) && so_far.back() == '0';
      return dec || hexl;
    default: return dec || hexl || x;
  }
}
// The value and whether it failed (bad digit, no digit, out of the int range).
std::pair<int32_t, bool> cxx_llvm_int_parse(std::string_view text, uint32_t base) {
  bool neg = false;
  size_t i = 0;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    neg = text[0] == '-';
    i = 1;
  }
  if ((base == 0 || base == 16) && text.size() - i >= 3 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  } else if (base == 0) {
    base = text.size() - i >= 2 && text[i] == '0' ? 8 : 10;
  }
  if (i >= text.size()) return {0, true};
  uint64_t v = 0;
  bool over = false;
  for (; i < text.size(); i++) {
    char c = text[i];
    uint32_t d = c >= '0' && c <= '9'   ? uint32_t(c - '0')
                 : c >= 'a' && c <= 'f' ? uint32_t(c - 'a' + 10)
                 : c >= 'A' && c <= 'F' ? uint32_t(c - 'A' + 10)
                                        : 99;
    if (d >= base) return {0, true};
    if (!over) v = v * base + d;
    if (v > 0x80000000ull) over = true;
  }
  if (neg) {
    if (over || v > 0x80000000ull) return {INT32_MIN, true};
    return {int32_t(0 - v), false};
  }
  if (over || v > 0x7FFFFFFFull) return {INT32_MAX, true};
  return {int32_t(v), false};
}

}  // namespace vh
