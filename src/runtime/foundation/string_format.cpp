// NSString's formats and numeric values: strings built by the printf engine with %@, and the
// integer, truth and floating-point values read from the start of a string.
#include <algorithm>

#include "runtime/abi/adapter.h"
#include "runtime/foundation/string.h"
#include "runtime/libc/format.h"
#include "runtime/libc/numconv.h"
#include "runtime/libc/printf.h"
#include "common/text.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"

namespace vh {

namespace {

// This is the callback ns_string_format hands to the printf engine for %@. It sends description to
// the object and reads the string that comes back as UTF-8.
std::string describe(Environment& env, GuestAddr obj) {
  GuestAddr d = objc_send_message(env, obj, objc_intern_selector(env, "description")).first;
  return ns_string_to_utf8(env, d);
}

// Takes decoded code points, not bytes: 0x85 and 0xA0 are white space as characters, but in UTF-8
// those values also occur as trailing bytes inside other characters.
bool is_white_space(uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The characters after the leading Unicode white space.
std::vector<uint32_t> after_white_space(std::string_view text) {
  std::vector<uint32_t> cps = utf8_decode(text);
  size_t i = 0;
  while (i < cps.size() && is_white_space(cps[i])) i++;
  cps.erase(cps.begin(), cps.begin() + ptrdiff_t(i));
  return cps;
}

// After the white space it skips a whole run of signs, then a run of zeros, and lets the next
// character alone decide. "-007" is true through its 7 and "Yes" through its Y, while "0.5" is
// false because the zeros end at the point.
bool truth_value(std::string_view text) {
  std::vector<uint32_t> cps = after_white_space(text);
  size_t i = 0;
  while (i < cps.size() && (cps[i] == '+' || cps[i] == '-')) i++;
  while (i < cps.size() && cps[i] == '0') i++;
  // Empty text, and text of only signs and zeros, ends here.
  if (i == cps.size()) return false;
  uint32_t c = cps[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// One optional sign and the longest run of ASCII digits as a signed 64-bit number; no digits or
// a number outside the 64-bit range gives 0.
int64_t integer_value(std::string_view text) {
  std::vector<uint32_t> cps = after_white_space(text);
  size_t i = 0;
  bool negative = false;
  // Steps over one sign of either kind; only '-' sets negative. A second sign is not a digit, so
  // "--5" has no digits and gives 0.
  if (i < cps.size() && (cps[i] == '+' || cps[i] == '-')) negative = cps[i++] == '-';
  // 128 bits leave room for one more digit before the limit below is applied: the value is at most
  // 2^64 here, and ten times that plus 9 still fits.
  unsigned __int128 magnitude = 0;
  size_t digits = 0;
  for (; i < cps.size() && cps[i] >= '0' && cps[i] <= '9'; i++, digits++) {
    magnitude = magnitude * 10 + (cps[i] - '0');
    // Holding the value at 2^64 keeps a long run of digits from wrapping round to a small number
    // that would look valid. 2^64 lies outside both limits tested below.
    if (magnitude > (unsigned __int128)1 << 64) magnitude = (unsigned __int128)1 << 64;  // out of range anyway
  }
  if (digits == 0) return 0;
  // The negative side reaches one further than the positive: "-9223372036854775808" is INT64_MIN,
  // while the same digits without the sign give 0. The negation is done in 128 bits because 2^63
  // itself does not fit int64_t.
  if (negative) return magnitude <= (unsigned __int128)1 << 63 ? int64_t(-(__int128)magnitude) : 0;
  return magnitude <= uint64_t(INT64_MAX) ? int64_t(magnitude) : 0;
}

GuestAddr NSString_class_stringWithFormat(Environment& env, GuestAddr self, GuestAddr, GuestAddr format,
                                          GuestVarArgs args) {
  // The receiver of this class method is the class, and it is passed on so that the new string is
  // made for that class.
  return ns_string_new_autoreleased_of_class(env, self, ns_string_format(env, format, args));
}
GuestAddr NSString_initWithFormat(Environment& env, GuestAddr self, GuestAddr, GuestAddr format, GuestVarArgs args) {
  // An initialiser fills the object it was sent to and returns the same address, so the caller's
  // ownership from alloc carries over unchanged.
  ns_string_replace_text(env, self, ns_string_format(env, format, args));
  return self;
}
GuestAddr NSString_initWithFormat_arguments(Environment& env, GuestAddr self, GuestAddr, GuestAddr format,
                                            GuestAddr va_list) {
  // Turns the guest's va_list into the argument reader that the variadic forms receive, so both
  // kinds share ns_string_format.
  GuestVarArgs args = libc_va_list_args(env, va_list);
  ns_string_replace_text(env, self, ns_string_format(env, format, args));
  return self;
}
// The device's one locale is en_US, whose numbers read as the plain format's do: the locale
// argument changes nothing.
GuestAddr NSString_initWithFormat_locale(Environment& env, GuestAddr self, GuestAddr, GuestAddr format, GuestAddr,
                                         GuestVarArgs args) {
  ns_string_replace_text(env, self, ns_string_format(env, format, args));
  return self;
}
GuestAddr NSString_initWithFormat_locale_arguments(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr format,
                                                   GuestAddr, GuestAddr va_list) {
  return NSString_initWithFormat_arguments(env, self, cmd, format, va_list);
}
GuestAddr NSString_stringByAppendingFormat(Environment& env, GuestAddr self, GuestAddr, GuestAddr format,
                                           GuestVarArgs args) {
  // The receiver's text is copied out and extended, so the receiver itself stays as it was.
  std::string text = ns_string_to_utf8(env, self);
  text += ns_string_format(env, format, args);
  return objc_autorelease(env, ns_string_from_utf8(env, text));
}
bool NSString_boolValue(Environment& env, GuestAddr self, GuestAddr) {
  return truth_value(ns_string_to_utf8(env, self));
}
int64_t NSString_longLongValue(Environment& env, GuestAddr self, GuestAddr) {
  return integer_value(ns_string_to_utf8(env, self));
}
int32_t NSString_intValue(Environment& env, GuestAddr self, GuestAddr) {
  int64_t v = integer_value(ns_string_to_utf8(env, self));
  // Narrows by clamping, not by dropping high bits: "3000000000" gives 2147483647.
  return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
double NSString_doubleValue(Environment& env, GuestAddr self, GuestAddr) {
  return libc_parse_float_prefix(ns_string_to_utf8(env, self)).value;
}
float NSString_floatValue(Environment& env, GuestAddr self, GuestAddr) {
  // Reads the same value as doubleValue and narrows it afterwards.
  return float(libc_parse_float_prefix(ns_string_to_utf8(env, self)).value);
}

// Both selectors share one function, because the single locale formats numbers as the plain format
// does.
constexpr HostMethod kStringFormatClassMethods[] = {
    {"stringWithFormat:", host_fn<&NSString_class_stringWithFormat>},
    {"localizedStringWithFormat:", host_fn<&NSString_class_stringWithFormat>},
};
// integerValue shares intValue's 32-bit result, as NSInteger is 32 bits wide on a 32-bit guest.
constexpr HostMethod kStringFormatInstanceMethods[] = {
    {"initWithFormat:", host_fn<&NSString_initWithFormat>},
    {"initWithFormat:arguments:", host_fn<&NSString_initWithFormat_arguments>},
    {"initWithFormat:locale:", host_fn<&NSString_initWithFormat_locale>},
    {"initWithFormat:locale:arguments:", host_fn<&NSString_initWithFormat_locale_arguments>},
    {"stringByAppendingFormat:", host_fn<&NSString_stringByAppendingFormat>},
    {"boolValue", host_fn<&NSString_boolValue>},
    {"intValue", host_fn<&NSString_intValue>},
    {"integerValue", host_fn<&NSString_intValue>},
    {"longLongValue", host_fn<&NSString_longLongValue>},
    {"floatValue", host_fn<&NSString_floatValue>},
    {"doubleValue", host_fn<&NSString_doubleValue>},
};
constexpr HostCategoryDescriptor kStringFormatCategories[] = {
    {"NSString", kStringFormatClassMethods, kStringFormatInstanceMethods},
};

}  // namespace

// The engine's output is a run of bytes that need not be valid UTF-8, for instance when a
// precision cuts a character in two, so it passes through utf8_lossy before it is used as text.
std::string ns_string_format(Environment& env, GuestAddr format, GuestVarArgs& args) {
  std::string f = ns_string_to_utf8(env, format);
  return utf8_lossy(libc_format_printf(env, f, args, PrintfOptions{true, &describe}));
}

// The span points at an array with static storage, so it stays valid after the return.
std::span<const HostCategoryDescriptor> foundation_string_format_categories() { return kStringFormatCategories; }

}  // namespace vh
