// The conversions between CFStringEncoding numbers, NSStringEncoding numbers and IANA character-set
// names, from one fixed table; and the small value functions of the CFNetwork table: strings from
// UTF-16 units, the type of a CFNumber, the CFData basics and CFMakeCollectable.
#include <algorithm>

#include "runtime/abi/adapter.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_text.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"

namespace vh {

using namespace cf_detail;

namespace {

// Names are compared with text already turned to lower case, so a row whose iana_name held a
// capital letter would never be found by name.
struct CfEncodingEntry {
  uint32_t ns_encoding;
  uint32_t cf_encoding;
  std::string_view iana_name;
};

// No value occurs twice within a column, so the first match is the only one and row order does not
// affect results. A new row must keep that in all three columns, or one direction of conversion
// will stop round-tripping.
constexpr CfEncodingEntry kEncodings[] = {
    {4, 0x08000100, "utf-8"},
    {1, 0x0600, "us-ascii"},
    {5, 0x0201, "iso-8859-1"},
    {30, 0x0000, "macintosh"},
    {10, 0x0100, "utf-16"},
    {12, 0x0500, "windows-1252"},
    {7, 0x0BFF, "x-nonlossyascii"},
    {3, 0x0920, "euc-jp"},
    {8, 0x0A01, "shift_jis"},
    {9, 0x0202, "iso-8859-2"},
    {11, 0x0501, "windows-1250"},
    {13, 0x0503, "windows-1253"},
    {14, 0x0504, "windows-1254"},
    {15, 0x0502, "windows-1251"},
    {21, 0x0821, "iso-2022-jp"},
    {0x90000100, 0x10000100, "utf-16be"},
    {0x94000100, 0x14000100, "utf-16le"},
    {0x8C000100, 0x0C000100, "utf-32"},
    {0x98000100, 0x18000100, "utf-32be"},
    {0x9C000100, 0x1C000100, "utf-32le"},
};

// Aliases are read only on the way from name to number. "latin1" gives 0x0201, which converts back
// to "iso-8859-1", not to the alias.
struct Alias {
  std::string_view name;
  uint32_t cf_encoding;
};
constexpr Alias kAliases[] = {
    {"utf8", 0x08000100}, {"ascii", 0x0600},  {"latin1", 0x0201}, {"iso_8859-1", 0x0201},
    {"cp1252", 0x0500},   {"sjis", 0x0A01},   {"x-sjis", 0x0A01},
};

// Zero cannot signal failure here, because 0x0000 is the number of the "macintosh" row.
constexpr uint32_t kInvalidEncoding = 0xFFFFFFFF;

// The pointer leads into the constant table and stays valid; an unknown number gives nullptr,
// which callers must test.
const CfEncodingEntry* entry_for_cf(uint32_t cf) {
  for (const CfEncodingEntry& e : kEncodings)
    if (e.cf_encoding == cf) return &e;
  return nullptr;
}

GuestAddr CFStringConvertEncodingToIANACharSetName(Environment& env, uint32_t encoding) {
  const CfEncodingEntry* e = entry_for_cf(encoding);
  // An unknown number gives a null guest address, not an empty string.
  return e ? ns_string_intern(env, e->iana_name) : 0;
}

uint32_t CFStringConvertIANACharSetNameToEncoding(Environment& env, GuestAddr name) {
  std::string text = ns_string_to_utf8(env, name);
  // Only ASCII A to Z are folded, whatever the host locale, so "UTF-8" and "Utf-8" both match and
  // other bytes stay as they are.
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  for (const CfEncodingEntry& e : kEncodings)
    if (e.iana_name == text) return e.cf_encoding;
  for (const Alias& a : kAliases)
    if (a.name == text) return a.cf_encoding;
  return kInvalidEncoding;
}

uint32_t CFStringConvertEncodingToNSStringEncoding(Environment&, uint32_t encoding) {
  const CfEncodingEntry* e = entry_for_cf(encoding);
  // A number without a row is carried across by setting its top bit: 0x0421 becomes 0x80000421.
  return e ? e->ns_encoding : encoding | 0x80000000u;
}

uint32_t CFStringConvertNSStringEncodingToEncoding(Environment&, uint32_t encoding) {
  for (const CfEncodingEntry& e : kEncodings)
    if (e.ns_encoding == encoding) return e.cf_encoding;
  // Undoes the top-bit rule: 0x80000421 has no row and gives 0x0421, while 2 has neither a row nor
  // the top bit and is invalid.
  return encoding & 0x80000000u ? encoding & 0x7FFFFFFFu : kInvalidEncoding;
}

GuestAddr CFStringCreateWithCharacters(Environment& env, GuestAddr, GuestAddr characters, int32_t count) {
  return ns_string_from_utf8(env, ns_text_from_units(read_units(env, characters, count)));
}

uint32_t CFNumberGetType(Environment& env, GuestAddr number) {
  std::optional<NumberValue> v = ns_number_value_of(env, number);
  if (!v) return 3;
  switch (v->kind) {
    case NumberValue::Kind::Bool: return 7;
    // The value fits 32 bits if narrowing leaves it unchanged: 5 gives 3, but 2147483648 wraps to
    // a negative number and gives 4.
    case NumberValue::Kind::Int: return v->i == int32_t(v->i) ? 3 : 4;
    case NumberValue::Kind::UInt: return 4;
    case NumberValue::Kind::Float: return 5;
    case NumberValue::Kind::Double: return 6;
  }
  return 3;
}

GuestAddr CFDataCreate(Environment& env, GuestAddr, GuestAddr bytes, int32_t length) {
  return ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), read_bytes(env, bytes, length));
}

int32_t CFDataGetLength(Environment& env, GuestAddr data) { return int32_t(send(env, data, "length")); }

GuestAddr CFDataGetBytePtr(Environment& env, GuestAddr data) { return send(env, data, "bytes"); }

void CFDataGetBytes(Environment& env, GuestAddr data, uint32_t location, uint32_t length, GuestAddr buffer) {
  std::vector<uint8_t> bytes = ns_data_bytes(env, data);
  uint64_t size = bytes.size();
  // Both ends are clamped to the data, in 64 bits so that location + length cannot wrap. With 10
  // bytes, location 8 and length 5, start is 8 and end is 10, so two bytes are written; location
  // 20 writes none and leaves the buffer untouched.
  uint64_t start = std::min<uint64_t>(location, size), end = std::min<uint64_t>(start + length, size);
  if (end > start) mem(env).write_bytes(buffer, std::span<const uint8_t>(bytes).subspan(start, end - start));
}

GuestAddr CFMakeCollectable(Environment&, GuestAddr obj) { return obj; }

// The entries marked leaf are the ones whose functions ignore the environment. One that starts to
// read guest memory or send messages no longer fits that group.
constexpr HostFunctionEntry kValuesFunctions[] = {
    {"_CFStringConvertEncodingToIANACharSetName", host_fn<&CFStringConvertEncodingToIANACharSetName>},
    {"_CFStringConvertIANACharSetNameToEncoding", host_fn<&CFStringConvertIANACharSetNameToEncoding>},
    {"_CFStringConvertEncodingToNSStringEncoding", host_fn<&CFStringConvertEncodingToNSStringEncoding>,
     HostCallKind::leaf},
    {"_CFStringConvertNSStringEncodingToEncoding", host_fn<&CFStringConvertNSStringEncodingToEncoding>,
     HostCallKind::leaf},
    {"_CFStringCreateWithCharacters", host_fn<&CFStringCreateWithCharacters>},
    {"_CFNumberGetType", host_fn<&CFNumberGetType>},
    {"_CFDataCreate", host_fn<&CFDataCreate>},
    {"_CFDataGetLength", host_fn<&CFDataGetLength>},
    {"_CFDataGetBytePtr", host_fn<&CFDataGetBytePtr>},
    {"_CFDataGetBytes", host_fn<&CFDataGetBytes>},
    {"_CFMakeCollectable", host_fn<&CFMakeCollectable>, HostCallKind::leaf},
};

}  // namespace

std::span<const HostFunctionEntry> cf_value_functions() { return kValuesFunctions; }

// Gives callers outside this unit the same mapping as CFStringConvertEncodingToNSStringEncoding;
// the two must change together.
uint32_t cf_ns_encoding_of(uint32_t encoding) { return entry_for_cf(encoding) ? entry_for_cf(encoding)->ns_encoding : encoding | 0x80000000u; }

}  // namespace vh
