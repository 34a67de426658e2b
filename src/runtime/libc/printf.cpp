/*
 * Expands a printf-style format string into text, reading arguments from a guest argument list and
 * strings from guest memory. The main loop parses flags, width, precision and length modifiers
 * into a PrintfSpec, then the conversion letter picks the argument size and a converter.
 * Converters build an unpadded field, and the padding step applies the width and appends it to the
 * output. Arguments are consumed strictly in format order, so a branch that reads the wrong size
 * shifts the values that follow. The options switch Foundation and SQLite behaviour on, which
 * changes the meaning of some letters.
 */
#include "runtime/libc/printf.h"

#include <bit>
#include <charconv>
#include <cmath>

#include "common/panic.h"
#include "cpu/cpu.h"
#include "runtime/alloc/heap.h"
#include "runtime/libc/libc_env.h"
#include "common/text.h"

namespace vh {

namespace {

// Keeps the output within the engine's limit before anything of that size is built.
void check_output_size(uint64_t size) {
  if (size > kPrintfOutputLimit) panic("printf output of " + std::to_string(size) + " bytes is too large");
}

// Decimal digits of a width or precision, saturating far above any size the engine accepts.
uint32_t read_number(std::string_view f, size_t& i) {
  // The cap keeps v within 32 bits before each multiplication, so the 64-bit sum cannot overflow:
  // "99999999999" yields 4294967295. With no digits at i the result is 0 and i does not move.
  uint64_t v = 0;
  while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
    v = v * 10 + uint64_t(f[i] - '0');
    if (v > 0xFFFFFFFFu) v = 0xFFFFFFFFu;
    i++;
  }
  return uint32_t(v);
}

std::string to_base(uint64_t v, unsigned base, bool upper) {
  char buf[72];
  auto r = std::to_chars(buf, buf + sizeof buf, v, int(base));
  std::string s(buf, r.ptr);
  if (upper)
    for (char& c : s)
      if (c >= 'a' && c <= 'f') c = char(c - 'a' + 'A');
  return s;
}

void check_float_digits(uint64_t digits) {
  // Runs before the precision sizes a buffer or is narrowed to int, so both writers depend on it.
  if (digits > kPrintfMaxFloatDigits) panic("Formatting argument out of range");
}

// Exact decimal writers over the binary value, correctly rounded (ties to even).
std::string write_fixed(double mag, uint64_t precision) {
  check_float_digits(precision);
  // The largest double has 309 digits before the point, so 400 spare bytes cover those digits and
  // the point.
  std::string buf(size_t(precision) + 400, '\0');
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), mag, std::chars_format::fixed, int(precision));
  buf.resize(size_t(r.ptr - buf.data()));
  return buf;
}

std::string write_scientific(double mag, uint64_t precision) {
  check_float_digits(precision);
  // Beyond the fraction there are at most a leading digit, the point and an exponent such as
  // e+308, which fit in the spare 32 bytes.
  std::string buf(size_t(precision) + 32, '\0');
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), mag, std::chars_format::scientific, int(precision));
  buf.resize(size_t(r.ptr - buf.data()));
  return buf;
}

// Expects text that contains an 'e'. The plus is dropped because from_chars accepts only a minus
// sign: "1.5e+03" gives 3 and "1e-05" gives -5.
int exponent_of(std::string_view sci) {
  size_t e = sci.find('e');
  int x = 0;
  std::string_view t = sci.substr(e + 1);
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  std::from_chars(t.data(), t.data() + t.size(), x);
  return x;
}

// Removes trailing zeros, then a trailing point, from the part before the exponent letter.
std::string strip_zeros(std::string s) {
  size_t e = s.find('e');
  std::string tail = e == std::string::npos ? "" : s.substr(e);
  std::string mant = e == std::string::npos ? s : s.substr(0, e);
  // Without a point the zeros are part of the integer, so "100" stays whole while "1.500000e+10"
  // becomes "1.5e+10".
  if (mant.find('.') != std::string::npos) {
    while (!mant.empty() && mant.back() == '0') mant.pop_back();
    if (!mant.empty() && mant.back() == '.') mant.pop_back();
  }
  return mant + tail;
}

// Plus wins when both the plus and the space flag are set.
std::string positive_sign(const PrintfSpec& spec) { return spec.plus ? "+" : spec.space ? " " : ""; }

// Wide text for %S, %ls and %C: 32-bit code points (invalid ones become "?"), or with the
// Foundation flag 16-bit UTF-16 units (unpaired surrogates become U+FFFD). Reading stops at a 0
// unit or once `limit` output bytes exist.
std::string read_wide(const GuestMemory& mem, GuestAddr a, bool utf16, uint64_t limit) {
  std::string out;
  // The limit is tested before each read, so a limit of 0 touches no memory. The last character
  // may overshoot by a few bytes, which the caller trims.
  while (out.size() < limit) {
    if (!utf16) {
      uint32_t u = mem.read_u32(a);
      if (u == 0) break;
      utf8_append(out, u, "?");
      a += 4;
      continue;
    }
    uint32_t u = mem.read_u16(a);
    if (u == 0) break;
    a += 2;
    if (u >= 0xD800 && u <= 0xDBFF) {
      uint32_t lo = mem.read_u16(a);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        // For example D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The second unit is
        // consumed only when it completes a pair; otherwise the next pass reads it as a character
        // of its own.
        u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
        a += 2;
      } else {
        u = 0xFFFD;
      }
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      u = 0xFFFD;
    }
    utf8_append(out, u);
  }
  return out;
}

}  // namespace

// Gives the exponent a sign and at least two digits, so "1e5" becomes "1e+05". Only a lowercase
// 'e' is recognised, so this must run before any uppercasing; text without one comes back
// unchanged.
std::string libc_fix_exponent(std::string_view text, bool upper) {
  size_t e = text.find('e');
  if (e == std::string_view::npos) return std::string(text);
  std::string out(text.substr(0, e));
  std::string_view rest = text.substr(e + 1);
  char sign = '+';
  if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) {
    sign = rest[0];
    rest.remove_prefix(1);
  }
  out += upper ? 'E' : 'e';
  out += sign;
  if (rest.size() < 2) out += '0';
  out += rest;
  return out;
}

std::string libc_format_integer(uint64_t magnitude, bool negative, unsigned base, bool upper,
                                const PrintfSpec& spec) {
  std::string digits;
  // Zero with an explicit precision of 0 produces no digits at all.
  if (!(magnitude == 0 && spec.precision == 0u)) digits = to_base(magnitude, base, upper);
  if (spec.precision && digits.size() < *spec.precision) {
    check_output_size(*spec.precision);
    digits.insert(0, *spec.precision - digits.size(), '0');
  }
  // Comes after the precision zeros so that it adds a 0 only when none leads: 8 prints as "010"
  // under both %#o and %#.3o. It also restores a "0" for zero under %#.0o.
  if (base == 8 && spec.alternate && (digits.empty() || digits[0] != '0')) digits.insert(0, "0");
  std::string prefix = negative ? "-" : positive_sign(spec);
  if (base == 16 && spec.alternate && magnitude != 0) prefix += upper ? "0X" : "0x";
  return prefix + digits;
}

std::string libc_format_float(double value, char conversion, const PrintfSpec& spec) {
  bool upper = conversion >= 'A' && conversion <= 'Z';
  char kind = char(upper ? conversion - 'A' + 'a' : conversion);
  if (std::isnan(value)) return positive_sign(spec) + (upper ? "NAN" : "nan");
  // The sign bit is used rather than a comparison with zero, so -0.0 keeps its minus.
  std::string sign = std::signbit(value) ? "-" : positive_sign(spec);
  if (std::isinf(value)) return sign + (upper ? "INF" : "inf");
  double mag = std::fabs(value);
  uint64_t p = spec.precision.value_or(6);
  std::string body;
  switch (kind) {
    case 'f':
      body = write_fixed(mag, p);
      break;
    case 'e':
      body = libc_fix_exponent(write_scientific(mag, p), false);
      break;
    case 'g': {
      uint64_t pg = p == 0 ? 1 : p;
      // The exponent is taken after rounding, because rounding can raise it: 999999.5 at precision
      // 6 becomes 1.00000e+06, so x is 6 and the scientific form is chosen.
      std::string sci = write_scientific(mag, pg - 1);
      int64_t x = mag == 0 ? 0 : exponent_of(sci);
      // Converts significant digits into decimals. For 0.0001 at precision 6, x is -4 and 9
      // decimals are written, "0.000100000", which then strips to "0.0001".
      if (int64_t(pg) > x && x >= -4) body = write_fixed(mag, uint64_t(int64_t(pg) - 1 - x));
      else body = libc_fix_exponent(sci, false);
      if (!spec.alternate) body = strip_zeros(body);
      break;
    }
    default: {  // 'a': the shortest decimal digits that read back to the same double
      char buf[64];
      auto r = std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::scientific);
      body = libc_fix_exponent(std::string_view(buf, size_t(r.ptr - buf)), false);
      break;
    }
  }
  if (upper)
    for (char& c : body)
      if (c == 'e') c = 'E';
  return sign + body;
}

void libc_pad_field(std::string& out, std::string_view field, const PrintfSpec& spec, bool numeric) {
  // Fields as long as a %@ or %s of a grown text are the output's growth too.
  check_output_size(uint64_t(out.size()) + field.size());
  // Width is only a minimum; a longer field is never cut.
  if (!spec.width || field.size() >= *spec.width) {
    out += field;
    return;
  }
  size_t n = *spec.width - field.size();
  check_output_size(out.size() + *spec.width);
  if (spec.left) {
    out += field;
    out.append(n, ' ');
  } else if (numeric && spec.zero) {
    // Zeros go after the sign and any 0x prefix: width 6 turns "-5" into "-00005", and width 8
    // turns "0xff" into "0x0000ff". The left flag is tested earlier, so it overrides zero padding.
    size_t p = 0;
    if (!field.empty() && (field[0] == '-' || field[0] == '+' || field[0] == ' ')) p = 1;
    if (field.size() >= p + 2 && field[p] == '0' && (field[p + 1] == 'x' || field[p + 1] == 'X')) p += 2;
    out += field.substr(0, p);
    out.append(n, '0');
    out += field.substr(p);
  } else {
    out.append(n, ' ');
    out += field;
  }
}

std::string libc_format_printf(Environment& env, std::string_view f, GuestVarArgs& args, PrintfOptions options) {
  const GuestMemory& mem = env_cpu(env).memory();
  std::string out;
  size_t i = 0;
  while (i < f.size()) {
    if (f[i] != '%') {
      size_t next = f.find('%', i);
      if (next == std::string_view::npos) next = f.size();
      out += f.substr(i, next - i);
      i = next;
      continue;
    }
    i++;
    PrintfSpec spec;
    bool star_width = false;
    for (; i < f.size(); i++) {
      char c = f[i];
      if (c == '-') spec.left = true;
      else if (c == '+') spec.plus = true;
      else if (c == ' ') spec.space = true;
      else if (c == '#') spec.alternate = true;
      else if (c == '0') spec.zero = true;
      else if (c == '\'') continue;
      else if (c == '*') {
        int32_t w = int32_t(libc_vararg_word(args));
        // A negative width argument means left alignment with its absolute value, so -8 acts like
        // "-8" in the format. Negating in 64 bits keeps the lowest int32 value from overflowing.
        if (w < 0) spec.left = true;
        spec.width = w < 0 ? uint32_t(-int64_t(w)) : uint32_t(w);
        star_width = true;
        i++;
        break;
      } else break;
    }
    // A leading 0 was already taken as a flag, so "%08d" arrives here at the 8.
    if (!star_width && i < f.size() && f[i] >= '1' && f[i] <= '9') spec.width = read_number(f, i);
    if (i < f.size() && f[i] == '.') {
      i++;
      if (i < f.size() && f[i] == '*') {
        int32_t p = int32_t(libc_vararg_word(args));
        // A negative precision argument counts as none given, whereas a bare "." with no digits
        // means 0.
        if (p >= 0) spec.precision = uint32_t(p);
        i++;
      } else {
        spec.precision = read_number(f, i);
      }
    }
    // Under the SQLite option 'q' and 'z' end this loop and become conversions; otherwise they are
    // length modifiers. 'L', 't' and that 'z' leave the argument size unchanged.
    for (; i < f.size(); i++) {
      char c = f[i];
      if (c == 'h') spec.short_count++;
      else if (c == 'l') spec.long_count++;
      else if (c == 'j' || (c == 'q' && !options.sqlite)) spec.long_count = 2;
      else if (c == 'L' || c == 't' || (c == 'z' && !options.sqlite)) continue;
      else break;
    }
    if (i >= f.size()) break;  // a partial specification at the end produces nothing
    char conv = f[i++];
    switch (conv) {
      case '%':
        out += '%';
        break;
      case 'd':
      case 'i': {
        int64_t v;
        if (spec.long_count >= 2) v = int64_t(libc_vararg_dword(args));
        else {
          uint32_t w = libc_vararg_word(args);
          // Narrowing keeps the low bits, so %hhd of 300 prints 44.
          v = spec.short_count == 1 ? int16_t(w) : spec.short_count == 2 ? int8_t(w) : int32_t(w);
        }
        // Negating as unsigned stays defined for the lowest int64 value, giving 2^63.
        uint64_t mag = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
        std::string field = libc_format_integer(mag, v < 0, 10, false, spec);
        PrintfSpec pad = spec;
        // An explicit precision cancels the zero flag: "%08.3d" of 5 is "005" after five spaces.
        if (spec.precision) pad.zero = false;
        libc_pad_field(out, field, pad, true);
        break;
      }
      case 'o':
      case 'u':
      case 'x':
      case 'X': {
        uint64_t v;
        if (spec.long_count >= 2) v = libc_vararg_dword(args);
        else {
          uint32_t w = libc_vararg_word(args);
          v = spec.short_count == 1 ? uint16_t(w) : spec.short_count == 2 ? uint8_t(w) : w;
        }
        PrintfSpec s = spec;
        // Unsigned conversions ignore the plus and space flags.
        s.plus = s.space = false;
        unsigned base = conv == 'o' ? 8 : conv == 'u' ? 10 : 16;
        std::string field = libc_format_integer(v, false, base, conv == 'X', s);
        if (spec.precision) s.zero = false;
        libc_pad_field(out, field, s, true);
        break;
      }
      case 'c':
      case 'C': {
        uint32_t w = libc_vararg_word(args);
        std::string field;
        if (conv == 'c' && spec.long_count == 0) field = std::string(1, char(w & 0xFF));
        else utf8_append(field, w, "?");
        libc_pad_field(out, field, spec, false);
        break;
      }
      case 's':
      case 'S':
      case '@': {
        // Echoed without consuming an argument.
        if (conv == '@' && !options.foundation) {
          out += "%@";
          break;
        }
        GuestAddr a = libc_vararg_word(args);
        uint64_t limit = spec.precision ? *spec.precision : UINT64_MAX;
        std::string field;
        if (conv == '@') {
          if (a == 0) field = "(null)";
          else if (!options.describe) panic("%@ formatting without Foundation's description hook");
          else field = options.describe(env, a);
        } else if (a == 0) {
          field = options.sqlite ? "" : "(null)";
        } else {
          // Null was handled above, so this stops small nonzero values and addresses past guest
          // memory before they are read.
          if (a < kGuestLowLimit || a >= kGuestMemorySize)
            env_guest_crash(env, "printf %s argument " + hex_text(a) + " is not a valid pointer (format \"" +
                                     utf8_lossy(f) + "\")");
          bool wide = conv == 'S' || spec.long_count > 0;
          if (wide) {
            field = read_wide(mem, a, options.foundation, limit);
          } else if (!spec.precision) {
            field = std::string(mem.cstr_bytes(a));
          } else {
            // Reading byte by byte stops at the precision, so a text of that length needs no
            // terminator.
            for (GuestAddr p = a; field.size() < limit; p++) {
              uint8_t b = mem.read_u8(p);
              if (b == 0) break;
              field += char(b);
            }
          }
        }
        // Precision counts bytes and also applies to the null text: "%.3s" of null gives "(nu".
        if (field.size() > limit) field.resize(size_t(limit));
        libc_pad_field(out, field, spec, false);
        break;
      }
      case 'q':
      case 'Q':
      case 'w':
      case 'z': {
        if (!options.sqlite) {
          out += '%';
          out += conv;
          break;
        }
        GuestAddr a = libc_vararg_word(args);
        std::string text;
        if (a == 0) {
          text = conv == 'Q' ? "NULL" : conv == 'z' ? "" : "(NULL)";
        } else {
          std::string_view raw = mem.cstr_bytes(a);
          // Cuts the source before quoting, so doubled quotes do not count against the precision.
          if (spec.precision && *spec.precision < raw.size()) raw = raw.substr(0, *spec.precision);
          if (conv == 'z') {
            // The text must be copied before its guest block is released; %z takes ownership of
            // its argument.
            text = raw;
            env_heap(env).free(a);
          } else {
            // Embedded quotes are doubled, and %Q also adds the outer pair: it's becomes 'it''s'.
            char quote = conv == 'w' ? '"' : '\'';
            if (conv == 'Q') text += '\'';
            for (char ch : raw) {
              text += ch;
              if (ch == quote) text += ch;
            }
            if (conv == 'Q') text += '\'';
          }
        }
        PrintfSpec pad = spec;
        pad.precision.reset();
        libc_pad_field(out, text, pad, false);
        break;
      }
      case 'p': {
        // A fresh spec carries over width and left alignment only, so the other flags have no
        // effect on pointers.
        PrintfSpec s;
        s.width = spec.width;
        s.left = spec.left;
        libc_pad_field(out, hex_text(libc_vararg_word(args)), s, false);
        break;
      }
      case 'a':
      case 'A':
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G': {
        double v = std::bit_cast<double>(libc_vararg_dword(args));
        std::string field = libc_format_float(v, conv, spec);
        PrintfSpec pad = spec;
        // Infinity and NaN are padded with spaces even when the zero flag is set.
        if (!std::isfinite(v)) pad.zero = false;
        libc_pad_field(out, field, pad, true);
        break;
      }
      case 'n': {
        GuestAddr a = libc_vararg_word(args);
        // Counts the bytes produced so far, padding included, and stores them at the size the
        // length modifier selects.
        uint64_t n = out.size();
        if (spec.short_count == 2) mem.write_u8(a, uint8_t(n));
        else if (spec.short_count == 1) mem.write_u16(a, uint16_t(n));
        else if (spec.long_count >= 2) mem.write_u64(a, n);
        else mem.write_u32(a, uint32_t(n));
        break;
      }
      default:
        // An unknown letter is echoed after a percent sign, while its parsed flags, width and
        // precision are dropped.
        out += '%';
        out += conv;
        break;
    }
  }
  return out;
}

}  // namespace vh
