// The CFString functions that create, copy, combine, compare, measure and escape strings, on
// NSString objects: text is read with ns_string_to_utf8 (NULL reads as empty), new strings are
// made with Foundation's constructors, and the rest is the equivalent NSString message.
#include <algorithm>
#include <bit>

#include "runtime/abi/adapter.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_search.h"
#include "runtime/foundation/string_text.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/cf/text.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"

namespace vh {

using namespace cf_detail;

namespace {

// Sends the selector with a temporary string of the text, then releases the temporary.
void send_with_temporary(Environment& env, GuestAddr receiver, std::string_view selector, std::string_view text) {
  GuestAddr temporary = ns_string_from_utf8(env, text);
  send(env, receiver, selector, {temporary});
  objc_release(env, temporary);
}

GuestAddr CFStringCreateMutable(Environment& env, GuestAddr, int32_t) { return ns_string_mutable_from_utf8(env, ""); }

GuestAddr CFStringCreateCopy(Environment& env, GuestAddr, GuestAddr str) { return send(env, str, "copy"); }

GuestAddr CFStringCreateMutableCopy(Environment& env, GuestAddr, int32_t, GuestAddr str) {
  return ns_string_mutable_from_utf8(env, ns_string_to_utf8(env, str));
}

GuestAddr CFStringCreateWithSubstring(Environment& env, GuestAddr, GuestAddr str, uint32_t location, uint32_t length) {
  return objc_retain(env, send(env, str, "substringWithRange:", {location, length}));
}

GuestAddr CFStringCreateWithFormat(Environment& env, GuestAddr, GuestAddr, GuestAddr format, GuestVarArgs args) {
  return ns_string_from_utf8(env, ns_string_format(env, format, args));
}

void CFStringAppendFormat(Environment& env, GuestAddr str, GuestAddr, GuestAddr format, GuestVarArgs args) {
  send_with_temporary(env, str, "appendString:", ns_string_format(env, format, args));
}

void CFStringAppend(Environment& env, GuestAddr str, GuestAddr appended) {
  send(env, str, "appendString:", {appended});
}

void CFStringAppendCharacters(Environment& env, GuestAddr str, GuestAddr characters, int32_t count) {
  send_with_temporary(env, str, "appendString:", ns_text_from_units(read_units(env, characters, count)));
}

int32_t CFStringCompare(Environment& env, GuestAddr a, GuestAddr b, uint32_t options) {
  return int32_t(send(env, a, "compare:options:", {b, options}));
}

bool CFStringHasPrefix(Environment& env, GuestAddr str, GuestAddr prefix) {
  return ns_string_to_utf8(env, str).starts_with(ns_string_to_utf8(env, prefix));
}

bool CFStringHasSuffix(Environment& env, GuestAddr str, GuestAddr suffix) {
  return ns_string_to_utf8(env, str).ends_with(ns_string_to_utf8(env, suffix));
}

// The UTF-16 length; for the valid UTF-8 every string holds this is the count over its bytes
// (1 per byte below 0x80 or lead byte below 0xF0, 2 per lead byte from 0xF0), kept by the string.
int32_t CFStringGetLength(Environment& env, GuestAddr str) {
  if (!str) return 0;
  return int32_t(ns_string_units(env, str)->size());
}

void CFStringGetCharacters(Environment& env, GuestAddr str, int32_t location, int32_t length, GuestAddr buffer) {
  std::u16string units = cf_string_units_in_range(env, str, location, length, "CFStringGetCharacters");
  if (units.empty()) return;
  mem(env).write_bytes(buffer, std::span(reinterpret_cast<const uint8_t*>(units.data()), units.size() * 2));
}

// The platform may answer NULL whenever the units are not stored as one array; the text here is
// UTF-8, so the answer is always NULL and the app copies with CFStringGetCharacters.
GuestAddr CFStringGetCharactersPtr(Environment&, GuestAddr) { return 0; }

// A mutable string over the app's buffer of UTF-16 units: edits through the string are written to
// the buffer while they fit in its capacity.
GuestAddr CFStringCreateMutableWithExternalCharactersNoCopy(Environment& env, GuestAddr, GuestAddr chars,
                                                            int32_t length, int32_t capacity, GuestAddr) {
  GuestAddr str = ns_string_mutable_from_utf8(env, "");
  ns_string_set_external_units(env, str, chars, uint32_t(std::max(length, 0)), uint32_t(std::max(capacity, 0)));
  return str;
}
void CFStringSetExternalCharactersNoCopy(Environment& env, GuestAddr str, GuestAddr chars, int32_t length,
                                         int32_t capacity) {
  ns_string_set_external_units(env, str, chars, uint32_t(std::max(length, 0)), uint32_t(std::max(capacity, 0)));
}

// The edits of a mutable string, each the NSMutableString message of the same meaning.
void CFStringReplace(Environment& env, GuestAddr str, uint32_t location, uint32_t length, GuestAddr with) {
  send(env, str, "replaceCharactersInRange:withString:", {location, length, with});
}
void CFStringInsert(Environment& env, GuestAddr str, uint32_t index, GuestAddr with) {
  send(env, str, "insertString:atIndex:", {with, index});
}
void CFStringDelete(Environment& env, GuestAddr str, uint32_t location, uint32_t length) {
  send(env, str, "deleteCharactersInRange:", {location, length});
}
void CFStringReplaceAll(Environment& env, GuestAddr str, GuestAddr with) { send(env, str, "setString:", {with}); }

void CFStringLowercase(Environment& env, GuestAddr str, GuestAddr) {
  send_with_temporary(env, str, "setString:", ns_text_lowercase(ns_string_to_utf8(env, str)));
}

void CFStringUppercase(Environment& env, GuestAddr str, GuestAddr) {
  send_with_temporary(env, str, "setString:", ns_text_uppercase(ns_string_to_utf8(env, str)));
}
void CFStringCapitalize(Environment& env, GuestAddr str, GuestAddr) {
  send_with_temporary(env, str, "setString:", ns_text_capitalized(ns_string_to_utf8(env, str)));
}
int32_t CFStringGetIntValue(Environment& env, GuestAddr str) { return int32_t(send(env, str, "intValue")); }
double CFStringGetDoubleValue(Environment& env, GuestAddr str) {
  const auto words = objc_send_message(env, str, objc_intern_selector(env, "doubleValue"), {});
  return std::bit_cast<double>(uint64_t(words.first) | uint64_t(words.second) << 32);
}
uint32_t CFStringGetCharacterAtIndex(Environment& env, GuestAddr str, int32_t index) {
  return send(env, str, "characterAtIndex:", {uint32_t(index)}) & 0xFFFF;
}
// White space and line ends leave both ends of the string.
void CFStringTrimWhitespace(Environment& env, GuestAddr str) {
  const GuestAddr set = objc_send_class_message(env, "NSCharacterSet", "whitespaceAndNewlineCharacterSet", {}).first;
  send(env, str, "setString:", {send(env, str, "stringByTrimmingCharactersInSet:", {set})});
}
// Every whole occurrence of the trim string leaves the start, then the end.
void CFStringTrim(Environment& env, GuestAddr str, GuestAddr trim) {
  std::u16string text = *ns_string_units(env, str);
  const std::u16string cut = *ns_string_units(env, trim);
  if (cut.empty()) return;
  size_t from = 0, to = text.size();
  while (to - from >= cut.size() && text.compare(from, cut.size(), cut) == 0) from += cut.size();
  while (to - from >= cut.size() && text.compare(to - cut.size(), cut.size(), cut) == 0) to -= cut.size();
  send_with_temporary(env, str, "setString:", ns_text_from_units(std::u16string_view(text).substr(from, to - from)));
}

GuestAddr CFStringCreateArrayBySeparatingStrings(Environment& env, GuestAddr, GuestAddr str, GuestAddr separator) {
  return objc_retain(env, send(env, str, "componentsSeparatedByString:", {separator}));
}

GuestAddr CFURLCreateStringByAddingPercentEscapes(Environment& env, GuestAddr, GuestAddr str, GuestAddr leave,
                                                  GuestAddr escape, uint32_t) {
  return ns_string_from_utf8(env, cf_percent_escape(ns_string_to_utf8(env, str), ns_string_to_utf8(env, leave),
                                                    ns_string_to_utf8(env, escape)));
}

constexpr HostFunctionEntry kStringFunctions[] = {
    {"_CFStringCreateMutable", host_fn<&CFStringCreateMutable>},
    {"_CFStringCreateCopy", host_fn<&CFStringCreateCopy>},
    {"_CFStringCreateMutableCopy", host_fn<&CFStringCreateMutableCopy>},
    {"_CFStringCreateWithSubstring", host_fn<&CFStringCreateWithSubstring>},
    {"_CFStringCreateWithFormat", host_fn<&CFStringCreateWithFormat>},
    {"_CFStringAppendFormat", host_fn<&CFStringAppendFormat>},
    {"_CFStringAppend", host_fn<&CFStringAppend>},
    {"_CFStringAppendCharacters", host_fn<&CFStringAppendCharacters>},
    {"_CFStringCompare", host_fn<&CFStringCompare>},
    {"_CFStringReplace", host_fn<&CFStringReplace>},
    {"_CFStringInsert", host_fn<&CFStringInsert>},
    {"_CFStringDelete", host_fn<&CFStringDelete>},
    {"_CFStringReplaceAll", host_fn<&CFStringReplaceAll>},
    {"_CFStringGetCharactersPtr", host_fn<&CFStringGetCharactersPtr>, HostCallKind::leaf},
    {"_CFStringCreateMutableWithExternalCharactersNoCopy", host_fn<&CFStringCreateMutableWithExternalCharactersNoCopy>},
    {"_CFStringSetExternalCharactersNoCopy", host_fn<&CFStringSetExternalCharactersNoCopy>},
    {"_CFStringHasPrefix", host_fn<&CFStringHasPrefix>},
    {"_CFStringHasSuffix", host_fn<&CFStringHasSuffix>},
    {"_CFStringGetLength", host_fn<&CFStringGetLength>, HostCallKind::leaf},
    {"_CFStringGetCharacters", host_fn<&CFStringGetCharacters>},
    {"_CFStringLowercase", host_fn<&CFStringLowercase>},
    {"_CFStringUppercase", host_fn<&CFStringUppercase>},
    {"_CFStringCapitalize", host_fn<&CFStringCapitalize>},
    {"_CFStringGetIntValue", host_fn<&CFStringGetIntValue>},
    {"_CFStringGetDoubleValue", host_fn<&CFStringGetDoubleValue>},
    {"_CFStringGetCharacterAtIndex", host_fn<&CFStringGetCharacterAtIndex>},
    {"_CFStringTrimWhitespace", host_fn<&CFStringTrimWhitespace>},
    {"_CFStringTrim", host_fn<&CFStringTrim>},
    {"_CFStringCreateArrayBySeparatingStrings", host_fn<&CFStringCreateArrayBySeparatingStrings>},
    {"_CFURLCreateStringByAddingPercentEscapes", host_fn<&CFURLCreateStringByAddingPercentEscapes>},
};

}  // namespace

std::u16string cf_string_units_in_range(Environment& env, GuestAddr str, int32_t location, int32_t length,
                                        std::string_view function) {
  std::shared_ptr<const std::u16string> units = ns_string_units(env, str);
  int64_t count = units ? int64_t(units->size()) : 0;
  // A negative location or length is beyond the string as well: it would read before its start.
  if (location < 0 || length < 0 || int64_t(location) + length > count)
    env_guest_crash(env, std::string(function) + ": range {" + std::to_string(location) + ", " +
                             std::to_string(length) + "} beyond string length " + std::to_string(count));
  return units->substr(size_t(location), size_t(length));
}

std::span<const HostFunctionEntry> cf_string_functions() { return kStringFunctions; }

}  // namespace vh
