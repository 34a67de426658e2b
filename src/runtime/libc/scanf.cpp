/*
 * Walks a format string and the input side by side, moving one cursor through each, and writes
 * every converted value to guest memory. A run loop handles whitespace, literals and conversions
 * in turn and stops at the first mismatch; the final result is then worked out from the assignment
 * count, the input cursor and whether the format was finished. Destination pointers are taken from
 * the argument cursor only after a conversion has matched, so a failed or suppressed one uses up
 * no argument.
 */
#include "runtime/libc/scanf.h"

#include <utility>
#include <vector>
#include <limits>
#include <optional>

#include "common/text.h"
#include "cpu/cpu.h"
#include "runtime/libc/numconv.h"

namespace vh {

namespace {

bool scan_space(uint8_t c) { return c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

// Returns -1 for a byte that is no digit in the base: '9' gives 9 in base 10 but -1 in base 8, and
// 99 lies above every base used here.
int digit_in(uint8_t c, unsigned base) {
  int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
  return v < int(base) ? v : -1;
}

// The length modifiers are kept as counts: hh gives short_count 2 (8 bits), ll gives long_count 2
// (64 bits). A single l leaves integers at 32 bits but makes a float conversion store a double.
struct Conversion {
  bool suppress = false;
  size_t width = 0;  // 0: no limit
  unsigned short_count = 0, long_count = 0;
};

void store_integer(const GuestMemory& mem, GuestAddr at, const Conversion& c, uint64_t v) {
  if (c.long_count >= 2) mem.write_u64(at, v);
  else if (c.short_count == 1) mem.write_u16(at, uint16_t(v));
  else if (c.short_count >= 2) mem.write_u8(at, uint8_t(v));
  else mem.write_u32(at, uint32_t(v));
}

// The text of a %s, %c or %[ conversion stored: wide characters (the l forms) as 32-bit units,
// else the input's bytes (multibyte text, UTF-8 in the C locale); %c adds no terminator.
void store_text(const GuestMemory& mem, GuestAddr at, std::string_view text, bool wide_units, bool terminate) {
  if (!wide_units) {
    mem.write_bytes(at, text);
    if (terminate) mem.write_u8(at + GuestAddr(text.size()), 0);
    return;
  }
  GuestAddr p = at;
  for (size_t k = 0; k < text.size(); p += 4) mem.write_u32(p, utf8_next(text, k));
  if (terminate) mem.write_u32(p, 0);
}

// The code point ranges of a %[ scanset, read from fmt at f (past the '[' and a '^'), which moves
// past its ']'; closed tells whether one was found.
std::vector<std::pair<uint32_t, uint32_t>> read_scanset(std::string_view fmt, size_t& f, bool wide, bool& closed) {
  std::vector<std::pair<uint32_t, uint32_t>> set;
  auto next = [&](size_t& k) -> uint32_t { return wide ? utf8_next(fmt, k) : uint8_t(fmt[k++]); };
  closed = false;
  // A ']' in first place is a member, not the end, so "[]a]" holds ']' and 'a'.
  bool first = true;
  while (f < fmt.size()) {
    if (fmt[f] == ']' && !first) {
      closed = true;
      f++;
      break;
    }
    first = false;
    uint32_t lo = next(f), hi = lo;
    // A '-' just before the closing ']' is a plain member: "a-z]" yields one range, "a-]" yields
    // 'a' and '-' separately.
    if (f + 1 < fmt.size() && fmt[f] == '-' && fmt[f + 1] != ']') {
      f++;
      hi = next(f);
    }
    set.emplace_back(lo, hi);
  }
  return set;
}

}  // namespace

ScanResult libc_scan_format(Environment& env, std::string_view in, std::string_view fmt, GuestVarArgs& args,
                            bool wide) {
  const GuestMemory& mem = env_cpu(env).memory();
  size_t i = 0, f = 0;
  const size_t n = in.size();
  int32_t assigned = 0;
  auto skip_space = [&] {
    while (i < n && scan_space(uint8_t(in[i]))) i++;
  };
  // One input character: a byte, or for the wide functions one UTF-8 sequence (the input is the
  // wide text as UTF-8), so widths and %n count characters.
  auto advance = [&](size_t& k) -> uint32_t { return wide ? utf8_next(in, k) : uint8_t(in[k++]); };
  // Runs the format; false when it stopped before the format's end.
  auto run = [&]() -> bool {
    while (f < fmt.size()) {
      char c = fmt[f];
      // Whitespace in the format matches any run of input whitespace, including none.
      if (scan_space(uint8_t(c))) {
        skip_space();
        f++;
        continue;
      }
      if (c != '%') {
        if (i < n && in[i] == c) {
          i++;
          f++;
          continue;
        }
        return false;
      }
      if (f + 1 >= fmt.size()) return false;
      if (fmt[f + 1] == '%') {
        skip_space();
        if (i < n && in[i] == '%') {
          i++;
          f += 2;
          continue;
        }
        return false;
      }
      f++;
      Conversion cv;
      if (fmt[f] == '*') {
        cv.suppress = true;
        f++;
      }
      while (f < fmt.size() && fmt[f] >= '0' && fmt[f] <= '9') {
        // Clamping at each digit keeps a very long width from wrapping, and keeps start + width
        // below from overflowing.
        cv.width = std::min<size_t>(cv.width * 10 + size_t(fmt[f] - '0'), std::numeric_limits<uint32_t>::max());
        f++;
      }
      for (; f < fmt.size(); f++) {
        char m = fmt[f];
        if (m == 'h') cv.short_count++;
        else if (m == 'l') cv.long_count++;
        else if (m == 'L' || m == 'j' || m == 'q') cv.long_count = 2;
        else if (m == 't' || m == 'z') continue;
        else break;
      }
      if (f >= fmt.size()) return false;
      char conv = fmt[f++];
      // The destination word of a stored conversion; a NULL one faults when it is written.
      auto target = [&]() -> std::optional<GuestAddr> {
        if (cv.suppress) return std::nullopt;
        return GuestAddr(args.next_u32());
      };
      switch (conv) {
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'X': {
          skip_space();
          if (i >= n) return false;
          // The width covers the sign and any 0x prefix too: %3d on "-1234" reads "-12" and leaves
          // "34".
          size_t start = i, lim = cv.width ? std::min(n, start + cv.width) : n;
          size_t k = i;
          bool negative = false;
          if (k < lim && (in[k] == '+' || in[k] == '-')) negative = in[k++] == '-';
          unsigned base = conv == 'o' ? 8 : (conv == 'd' || conv == 'u') ? 10 : 16;
          if (base == 16) {
            // For %i the prefix picks the base: "0x1f" is 31, "017" is 15, "17" is 17. The prefix
            // must fit in the width, so %1i on "0x1" reads just the "0" and leaves "x1".
            if (k + 1 < n && in[k] == '0' && (in[k + 1] == 'x' || in[k + 1] == 'X') && k + 2 <= lim) k += 2;
            else if (conv == 'i') base = k < lim && in[k] == '0' ? 8 : 10;
          }
          size_t digits_start = k;
          // 128 bits hold the product before the clamp, so an oversized number saturates at the
          // 64-bit maximum instead of wrapping.
          unsigned __int128 v = 0;
          for (; k < lim && digit_in(uint8_t(in[k]), base) >= 0; k++) {
            v = v * base + unsigned(digit_in(uint8_t(in[k]), base));
            if (v > std::numeric_limits<uint64_t>::max()) v = std::numeric_limits<uint64_t>::max();
          }
          // A sign without digits is no match, and the sign is left unconsumed.
          if (k == digits_start) {
            i = start;
            return false;
          }
          i = k;
          uint64_t value = uint64_t(v);
          // Two's complement negation in 64 bits; a narrower store keeps the low bits, so "-5"
          // lands in a 32-bit word as 0xFFFFFFFB.
          if (negative) value = 0 - value;
          if (std::optional<GuestAddr> at = target()) {
            store_integer(mem, *at, cv, value);
            assigned++;
          }
          break;
        }
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A': {
          skip_space();
          if (i >= n) return false;
          // Cutting the input to the width first keeps the parser from using characters beyond it.
          std::string_view slice = in.substr(i, cv.width ? cv.width : std::string_view::npos);
          FloatPrefix r = libc_parse_float_prefix(slice);
          if (r.used == 0) return false;
          i += r.used;
          if (std::optional<GuestAddr> at = target()) {
            if (cv.long_count == 0) mem.write_f32(*at, r.single);
            else mem.write_f64(*at, r.value);
            assigned++;
          }
          break;
        }
        case 'S':
        case 'C':
        case 's':
        case 'c':
        case '[': {
          bool wide_units = cv.long_count > 0 || conv == 'S' || conv == 'C';
          std::vector<std::pair<uint32_t, uint32_t>> set;
          bool negate = false, closed = true;
          if (conv == '[') {
            if (f < fmt.size() && fmt[f] == '^') {
              negate = true;
              f++;
            }
            set = read_scanset(fmt, f, wide, closed);
          }
          auto in_set = [&](uint32_t ch) {
            bool found = false;
            for (auto [lo, hi] : set) found = found || (ch >= lo && ch <= hi);
            return found != negate;
          };
          bool is_char = conv == 'c' || conv == 'C';
          if (conv == 's' || conv == 'S') skip_space();
          if (i >= n) return false;
          // Here a limit of 0 means unbounded; %c without a width takes exactly one character.
          size_t start = i, count = 0, limit = cv.width ? cv.width : is_char ? 1 : 0;
          while (i < n && (limit == 0 || count < limit)) {
            // Decoding moves a copy of the cursor, so the character that ends the match stays in
            // the input for the next conversion.
            size_t k = i;
            uint32_t ch = advance(k);
            // The check against 0x80 comes before the narrowing to a byte; without it U+0120 would
            // be cut to 0x20 and taken for a space.
            if ((conv == 's' || conv == 'S') && ch < 0x80 && scan_space(uint8_t(ch))) break;
            if (conv == '[' && !in_set(ch)) break;
            i = k;
            count++;
          }
          // %c needs its full count: %5c with three characters left fails and gives them back.
          if (is_char && count < limit) {
            i = start;
            return false;
          }
          if (count == 0) return false;
          if (std::optional<GuestAddr> at = target()) {
            store_text(mem, *at, in.substr(start, i - start), wide_units, !is_char);
            assigned++;
          }
          if (!closed) return false;
          break;
        }
        // Stores how much input has been consumed so far, without counting as an assignment.
        case 'n':
          if (std::optional<GuestAddr> at = target())
            store_integer(mem, *at, cv, wide ? utf8_decode(in.substr(0, i)).size() : i);
          break;
        default:
          return false;
      }
    }
    return true;
  };
  bool format_done = run();
  ScanResult r;
  r.consumed = i;
  // -1 means the input ran out before anything was assigned: "5" against "%*d%d" gives -1, while
  // "abc" against "%d" gives 0 because input remains.
  if (n == 0) r.result = fmt.empty() ? 0 : -1;
  else if (assigned == 0 && i >= n && !format_done) r.result = -1;
  else r.result = assigned;
  return r;
}

}  // namespace vh
