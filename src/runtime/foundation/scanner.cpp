// NSScanner over its own copy of the text. Every scan method first skips, then scans; a failed
// scan writes nothing and keeps the location after the skipping. Number texts accept ASCII only,
// so the units they take are the characters they take.
#include "runtime/foundation/scanner.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/charset.h"
#include "runtime/foundation/decimal.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_search.h"
#include "runtime/foundation/string_text.h"
#include "runtime/libc/numconv.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

NsScannerState& need(Environment& env, GuestAddr self) {
  NsScannerState* s = objc_host_object_get_nsscanner(objc_runtime(env), self);
  if (!s) env_guest_crash(env, "NSScanner method on an uninitialised scanner");
  return *s;
}

bool is_white_space(char16_t u) {
  return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0x85 || u == 0xA0 || u == 0x1680 ||
         (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F || u == 0x3000;
}
bool is_digit(char16_t u) { return u >= '0' && u <= '9'; }
int hex_value(char16_t u) {
  if (is_digit(u)) return u - '0';
  if ((u | 0x20) >= 'a' && (u | 0x20) <= 'f') return (u | 0x20) - 'a' + 10;
  return -1;
}

// The location after the units to be skipped from `from`. A foreign skip set is asked by message,
// so the state is looked up again after every unit.
uint32_t skipped_location(Environment& env, GuestAddr self, uint32_t from) {
  NsScannerState* s = &need(env, self);
  if (s->skip_default) {
    while (from < s->units.size() && is_white_space(s->units[from])) from++;
    return from;
  }
  if (!s->skip_set) return from;
  CharacterSetTester skip(env, s->skip_set);
  while (true) {
    s = &need(env, self);
    if (from >= s->units.size() || !skip.contains(s->units[from])) return from;
    from++;
  }
}
NsScannerState& skip(Environment& env, GuestAddr self) {
  uint32_t at = skipped_location(env, self, need(env, self).location);
  NsScannerState& s = need(env, self);
  s.location = at;
  return s;
}

GuestAddr new_string(Environment& env, std::u16string_view units) {
  return objc_autorelease(env, ns_string_from_utf8(env, ns_text_from_units(units)));
}
void store_string(Environment& env, GuestAddr out, std::u16string_view units) {
  if (out) env_memory(env).write_u32(out, new_string(env, units));
}

// ---- numbers ----

// A decimal integer at the location: its length in units and its value clamped to [lo, hi].
struct Scanned {
  uint32_t length = 0;
  __int128 value = 0;
};
std::optional<Scanned> decimal_integer(std::u16string_view t, __int128 lo, __int128 hi) {
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  size_t digits = i;
  __int128 v = 0;
  const __int128 cap = __int128(1) << 80;  // far past every bound, so saturation keeps the side
  for (; i < t.size() && is_digit(t[i]); i++) v = std::min(cap, v * 10 + (t[i] - '0'));
  if (i == digits) return std::nullopt;
  if (negative) v = -v;
  return Scanned{uint32_t(i), std::clamp(v, lo, hi)};
}
std::optional<Scanned> hex_integer(std::u16string_view t, __int128 hi) {
  size_t i = t.size() >= 2 && t[0] == '0' && (t[1] | 0x20) == 'x' ? 2 : 0;
  size_t digits = i;
  __int128 v = 0;
  for (; i < t.size() && hex_value(t[i]) >= 0; i++) v = std::min(hi + 1, v * 16 + hex_value(t[i]));
  if (i == digits) return std::nullopt;
  return Scanned{uint32_t(i), std::min(v, hi)};
}
// Where a floating-point text whose mantissa ends at i ends: after its exponent (the letter, an
// optional sign and decimal digits), or at i when no whole exponent follows.
size_t exponent_end(std::u16string_view t, size_t i, char letter) {
  if (i >= t.size() || (t[i] | 0x20) != letter) return i;
  size_t j = i + 1;
  if (j < t.size() && (t[j] == '+' || t[j] == '-')) j++;
  size_t exp_digits = j;
  while (j < t.size() && is_digit(t[j])) j++;
  return j > exp_digits ? j : i;
}
// The length of the decimal floating-point text at the start, 0 when there is no mantissa digit.
size_t decimal_float_length(std::u16string_view t) {
  size_t i = 0, mantissa = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) i++;
  for (; i < t.size() && is_digit(t[i]); i++) mantissa++;
  if (i < t.size() && t[i] == '.')
    for (i++; i < t.size() && is_digit(t[i]); i++) mantissa++;
  if (mantissa == 0) return 0;
  return exponent_end(t, i, 'e');
}

std::u16string_view rest(const NsScannerState& s) { return std::u16string_view(s.units).substr(s.location); }

// The end of an integer scan: past the text and the value written (one or two words, two's
// complement for negative values), or NO with nothing written.
bool finish_integer(Environment& env, NsScannerState& s, std::optional<Scanned> n, GuestAddr out, bool wide) {
  if (!n) return false;
  s.location += n->length;
  if (out && wide) env_memory(env).write_u64(out, uint64_t(n->value));
  else if (out) env_memory(env).write_u32(out, uint32_t(n->value));
  return true;
}
bool NSScanner_scanInt(Environment& env, GuestAddr self, GuestAddr, GuestAddr out) {
  NsScannerState& s = skip(env, self);
  return finish_integer(env, s, decimal_integer(rest(s), INT32_MIN, INT32_MAX), out, false);
}
bool NSScanner_scanLongLong(Environment& env, GuestAddr self, GuestAddr, GuestAddr out) {
  NsScannerState& s = skip(env, self);
  return finish_integer(env, s, decimal_integer(rest(s), INT64_MIN, INT64_MAX), out, true);
}
bool NSScanner_scanHexInt(Environment& env, GuestAddr self, GuestAddr, GuestAddr out) {
  NsScannerState& s = skip(env, self);
  return finish_integer(env, s, hex_integer(rest(s), UINT32_MAX), out, false);
}
bool NSScanner_scanHexLongLong(Environment& env, GuestAddr self, GuestAddr, GuestAddr out) {
  NsScannerState& s = skip(env, self);
  return finish_integer(env, s, hex_integer(rest(s), UINT64_MAX), out, true);
}
// The floating-point text at the location, converted correctly rounded; nothing without one.
std::optional<double> scan_real(Environment& env, GuestAddr self) {
  NsScannerState& s = skip(env, self);
  std::u16string_view t = rest(s);
  size_t n = decimal_float_length(t);
  if (n == 0) return std::nullopt;
  std::string ascii(t.begin(), t.begin() + n);
  s.location += uint32_t(n);
  return libc_parse_float_prefix(ascii).value;
}
bool NSScanner_scanDouble(Environment& env, GuestAddr self, GuestAddr, GuestAddr out) {
  std::optional<double> v = scan_real(env, self);
  if (v && out) env_memory(env).write_f64(out, *v);
  return v.has_value();
}
// A decimal number (the floating-point text's form) as an NSDecimal, rounded to fit its mantissa.
bool NSScanner_scanDecimal(Environment& env, GuestAddr self, GuestAddr, GuestAddr out) {
  NsScannerState& s = skip(env, self);
  std::u16string_view t = rest(s);
  size_t n = decimal_float_length(t);
  if (n == 0) return false;
  std::optional<DecimalDigits> d = ns_decimal_parse(std::string(t.begin(), t.begin() + n));
  if (!d) return false;
  s.location += uint32_t(n);
  if (out) {
    NsDecimal x = ns_decimal_pack(*d);
    uint8_t bytes[sizeof x.words];
    std::memcpy(bytes, x.words, sizeof bytes);
    env_memory(env).write_bytes(out, bytes);
  }
  return true;
}
bool NSScanner_scanFloat(Environment& env, GuestAddr self, GuestAddr, GuestAddr out) {
  std::optional<double> v = scan_real(env, self);
  if (v && out) env_memory(env).write_f32(out, float(*v));
  return v.has_value();
}

// The length of the hexadecimal floating-point text at the start ([sign] [0x] digits [. digits]
// [p [sign] decimal digits]), 0 without a mantissa digit.
size_t hex_float_length(std::u16string_view t) {
  size_t i = 0, mantissa = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) i++;
  if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] | 0x20) == 'x') i += 2;
  for (; i < t.size() && hex_value(t[i]) >= 0; i++) mantissa++;
  if (i < t.size() && t[i] == '.')
    for (i++; i < t.size() && hex_value(t[i]) >= 0; i++) mantissa++;
  if (mantissa == 0) return 0;
  return exponent_end(t, i, 'p');
}
// The hexadecimal floating-point text at the location, converted correctly rounded by the host's
// reader (the 0x prefix added when the text has none); nothing without one.
std::optional<double> scan_hex_real(Environment& env, GuestAddr self) {
  NsScannerState& s = skip(env, self);
  std::u16string_view t = rest(s);
  size_t n = hex_float_length(t);
  if (n == 0) return std::nullopt;
  std::string ascii(t.begin(), t.begin() + n);
  size_t sign = ascii[0] == '+' || ascii[0] == '-' ? 1 : 0;
  if (ascii.size() < sign + 2 || ascii[sign] != '0' || (ascii[sign + 1] | 0x20) != 'x') ascii.insert(sign, "0x");
  s.location += uint32_t(n);
  return std::strtod(ascii.c_str(), nullptr);
}
bool NSScanner_scanHexDouble(Environment& env, GuestAddr self, GuestAddr, GuestAddr out) {
  std::optional<double> v = scan_hex_real(env, self);
  if (v && out) env_memory(env).write_f64(out, *v);
  return v.has_value();
}
bool NSScanner_scanHexFloat(Environment& env, GuestAddr self, GuestAddr, GuestAddr out) {
  std::optional<double> v = scan_hex_real(env, self);
  if (v && out) env_memory(env).write_f32(out, float(*v));
  return v.has_value();
}

// ---- strings and sets ----

bool matches_at(const NsScannerState& s, size_t at, std::u16string_view target) {
  if (target.empty() || s.units.size() - at < target.size()) return false;
  std::u16string_view here = std::u16string_view(s.units).substr(at, target.size());
  if (s.case_sensitive) return here == target;
  return ns_text_lowercase(ns_text_from_units(here)) == ns_text_lowercase(ns_text_from_units(target));
}

bool NSScanner_scanString(Environment& env, GuestAddr self, GuestAddr, GuestAddr target, GuestAddr out) {
  std::u16string t = *ns_string_units(env, target);
  NsScannerState& s = skip(env, self);
  if (!matches_at(s, s.location, t)) return false;
  std::u16string taken = s.units.substr(s.location, t.size());
  s.location += uint32_t(t.size());
  store_string(env, out, taken);
  return true;
}
bool NSScanner_scanUpToString(Environment& env, GuestAddr self, GuestAddr, GuestAddr target, GuestAddr out) {
  std::u16string t = *ns_string_units(env, target);
  NsScannerState& s = skip(env, self);
  size_t at = s.location;
  if (t.empty()) {
    at = s.units.size();
  } else if (s.case_sensitive) {
    at = std::min(s.units.find(t, at), s.units.size());
  } else {
    while (at < s.units.size() && !matches_at(s, at, t)) at++;
  }
  if (at == s.location) return false;
  std::u16string taken = s.units.substr(s.location, at - s.location);
  s.location = uint32_t(at);
  store_string(env, out, taken);
  return true;
}
// Takes units while their membership equals `member`; a foreign set is asked by message, so the
// state is looked up again after each unit.
bool scan_run(Environment& env, GuestAddr self, GuestAddr set, bool member, GuestAddr out) {
  uint32_t start = skip(env, self).location, at = start;
  CharacterSetTester tester(env, set);
  while (true) {
    NsScannerState& s = need(env, self);
    if (at >= s.units.size() || (set && tester.contains(s.units[at])) != member) break;
    at++;
  }
  if (at == start) return false;
  NsScannerState& s = need(env, self);
  std::u16string taken = s.units.substr(start, at - start);
  s.location = at;
  store_string(env, out, taken);
  return true;
}
bool NSScanner_scanCharactersFromSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr set, GuestAddr out) {
  return scan_run(env, self, set, true, out);
}
bool NSScanner_scanUpToCharactersFromSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr set, GuestAddr out) {
  return scan_run(env, self, set, false, out);
}

// ---- the scanner itself ----

GuestAddr NSScanner_initWithString(Environment& env, GuestAddr self, GuestAddr, GuestAddr string) {
  std::u16string units = *ns_string_units(env, string);
  GuestAddr copy = string ? objc_send_message(env, string, objc_intern_selector(env, "copy")).first : 0;
  NsScannerState* old = objc_host_object_get_nsscanner(objc_runtime(env), self);
  GuestAddr old_string = old ? old->string : 0, old_skip = old ? old->skip_set : 0;
  objc_host_object_insert_nsscanner(objc_runtime(env), self, NsScannerState{std::move(units), 0, copy, 0, true, false});
  if (old_string) objc_release(env, old_string);
  if (old_skip) objc_release(env, old_skip);
  return self;
}
GuestAddr NSScanner_class_scannerWithString(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr string) {
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, self));
  return objc_autorelease(env, NSScanner_initWithString(env, obj, cmd, string));
}
void NSScanner_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (NsScannerState* s = objc_host_object_get_nsscanner(objc_runtime(env), self)) {
    GuestAddr string = s->string, skip_set = s->skip_set, locale = s->locale;
    if (string) objc_release(env, string);
    if (skip_set) objc_release(env, skip_set);
    if (locale) objc_release(env, locale);
  }
  objc_free_object(env, self);
}
GuestAddr NSScanner_string(Environment& env, GuestAddr self, GuestAddr) { return need(env, self).string; }
uint32_t NSScanner_scanLocation(Environment& env, GuestAddr self, GuestAddr) { return need(env, self).location; }
void NSScanner_setScanLocation(Environment& env, GuestAddr self, GuestAddr, uint32_t location) {
  NsScannerState& s = need(env, self);
  if (location > s.units.size())
    objc_raise_exception(env, "NSRangeException", "-[NSScanner setScanLocation:]: Index out of bounds");
  s.location = location;
}
GuestAddr NSScanner_charactersToBeSkipped(Environment& env, GuestAddr self, GuestAddr) {
  if (need(env, self).skip_default)
    return objc_send_class_message(env, "NSCharacterSet", "whitespaceAndNewlineCharacterSet", {}).first;
  return need(env, self).skip_set;
}
void NSScanner_setCharactersToBeSkipped(Environment& env, GuestAddr self, GuestAddr, GuestAddr set) {
  need(env, self);
  if (set) objc_retain(env, set);
  NsScannerState& s = need(env, self);
  GuestAddr previous = s.skip_set;
  s.skip_set = set;
  s.skip_default = false;
  if (previous) objc_release(env, previous);
}
// The locale is kept and reported; the device's en_US reads numbers as the scans do without one.
GuestAddr NSScanner_locale(Environment& env, GuestAddr self, GuestAddr) { return need(env, self).locale; }
void NSScanner_setLocale(Environment& env, GuestAddr self, GuestAddr, GuestAddr locale) {
  need(env, self);
  if (locale) objc_retain(env, locale);
  NsScannerState& s = need(env, self);
  GuestAddr previous = std::exchange(s.locale, locale);
  if (previous) objc_release(env, previous);
}
// A new scanner of the receiver's class at the same place with the same settings.
GuestAddr NSScanner_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  NsScannerState copy = need(env, self);
  GuestAddr obj = objc_alloc_instance(env, env_memory(env).read_u32(self));
  for (GuestAddr held : {copy.string, copy.skip_set, copy.locale})
    if (held) objc_retain(env, held);
  objc_host_object_insert_nsscanner(objc_runtime(env), obj, std::move(copy));
  return obj;
}
bool NSScanner_caseSensitive(Environment& env, GuestAddr self, GuestAddr) { return need(env, self).case_sensitive; }
void NSScanner_setCaseSensitive(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  need(env, self).case_sensitive = (flag & 0xFF) != 0;
}
bool NSScanner_isAtEnd(Environment& env, GuestAddr self, GuestAddr) {
  uint32_t at = skipped_location(env, self, need(env, self).location);
  return at >= need(env, self).units.size();
}

// The scans are leaf calls: the only guest code they can reach (a foreign skip set's
// characterIsMember:) comes before anything the guest can see changes.
constexpr HostMethod kScannerClassMethods[] = {
    {"scannerWithString:", host_fn<&NSScanner_class_scannerWithString>},
    {"localizedScannerWithString:", host_fn<&NSScanner_class_scannerWithString>},
};
constexpr HostMethod kScannerMethods[] = {
    {"initWithString:", host_fn<&NSScanner_initWithString>},
    {"dealloc", host_fn<&NSScanner_dealloc>},
    {"string", host_fn<&NSScanner_string>},
    {"scanLocation", host_fn<&NSScanner_scanLocation>, HostCallKind::leaf},
    {"setScanLocation:", host_fn<&NSScanner_setScanLocation>},
    {"charactersToBeSkipped", host_fn<&NSScanner_charactersToBeSkipped>},
    {"setCharactersToBeSkipped:", host_fn<&NSScanner_setCharactersToBeSkipped>},
    {"caseSensitive", host_fn<&NSScanner_caseSensitive>, HostCallKind::leaf},
    {"setCaseSensitive:", host_fn<&NSScanner_setCaseSensitive>, HostCallKind::leaf},
    {"isAtEnd", host_fn<&NSScanner_isAtEnd>, HostCallKind::leaf},
    {"locale", host_fn<&NSScanner_locale>},
    {"setLocale:", host_fn<&NSScanner_setLocale>},
    {"copyWithZone:", host_fn<&NSScanner_copyWithZone>},
    {"scanInt:", host_fn<&NSScanner_scanInt>, HostCallKind::leaf},
    {"scanInteger:", host_fn<&NSScanner_scanInt>, HostCallKind::leaf},
    {"scanLongLong:", host_fn<&NSScanner_scanLongLong>, HostCallKind::leaf},
    {"scanHexInt:", host_fn<&NSScanner_scanHexInt>, HostCallKind::leaf},
    {"scanHexLongLong:", host_fn<&NSScanner_scanHexLongLong>, HostCallKind::leaf},
    {"scanFloat:", host_fn<&NSScanner_scanFloat>, HostCallKind::leaf},
    {"scanDouble:", host_fn<&NSScanner_scanDouble>, HostCallKind::leaf},
    {"scanDecimal:", host_fn<&NSScanner_scanDecimal>, HostCallKind::leaf},
    {"scanHexDouble:", host_fn<&NSScanner_scanHexDouble>, HostCallKind::leaf},
    {"scanHexFloat:", host_fn<&NSScanner_scanHexFloat>, HostCallKind::leaf},
    {"scanString:intoString:", host_fn<&NSScanner_scanString>},
    {"scanUpToString:intoString:", host_fn<&NSScanner_scanUpToString>},
    {"scanCharactersFromSet:intoString:", host_fn<&NSScanner_scanCharactersFromSet>},
    {"scanUpToCharactersFromSet:intoString:", host_fn<&NSScanner_scanUpToCharactersFromSet>},
};
constexpr HostClassDescriptor kScannerClasses[] = {
    {"NSScanner", kScannerClassMethods, kScannerMethods, "NSObject"},
};

}  // namespace

std::span<const HostClassDescriptor> foundation_scanner_classes() { return kScannerClasses; }

}  // namespace vh
