// The CFString functions that turn strings into bytes in a CFStringEncoding and back: C strings
// with their buffer rules, external representations with byte-order marks, CFStringGetBytes with
// loss bytes and a bounded buffer, and the size and encoding queries.
#include <algorithm>

#include "runtime/abi/adapter.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_encoding.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/encoding_text.h"
#include "runtime/cf/internal.h"
#include "common/text.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"

namespace vh {

using namespace cf_detail;

namespace {

// Only a view: nothing is copied, so the span is valid no longer than the memory behind the string
// view.
std::span<const uint8_t> as_bytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Each factor is the worst case for one UTF-16 unit. UTF-8 needs 3 and not 4, because a character
// of 4 bytes already takes two units. Neither a byte-order mark nor a terminating zero is counted.
int32_t CFStringGetMaximumSizeForEncoding(Environment&, int32_t length, uint32_t encoding) {
  int64_t per_unit = 1;
  switch (encoding) {
    case kCfUnicode: case kCfUtf16BE: case kCfUtf16LE: per_unit = 2; break;
    case kCfUtf8: per_unit = 3; break;
    case kCfUtf32: case kCfUtf32BE: case kCfUtf32LE: per_unit = 4; break;
    default: break;
  }
  // The product is made in 64 bits and then clamped, so 0x7FFFFFFF units in UTF-32 give INT32_MAX
  // and not a wrapped number.
  return int32_t(std::clamp<int64_t>(int64_t(length) * per_unit, INT32_MIN, INT32_MAX));
}

uint32_t CFStringGetFastestEncoding(Environment&, GuestAddr) { return kCfUnicode; }

// All or nothing: the text is converted in full into a local vector first, so a false answer
// leaves the guest's buffer untouched.
bool CFStringGetCString(Environment& env, GuestAddr str, GuestAddr buffer, int32_t size, uint32_t encoding) {
  std::string text = ns_string_to_utf8(env, str);
  std::vector<uint8_t> bytes;
  if (encoding == kCfUtf8) {
    bytes.assign(text.begin(), text.end());
  } else {
    char32_t below;
    if (encoding == kCfMacRoman || encoding == kCfLatin1 || encoding == kCfWindowsLatin1) below = 0x100;
    else if (encoding == 1 || encoding == kCfAscii) below = 0x80;
    else return false;
    for (char32_t c : ns_scalars_of_utf8(text)) {
      if (c >= below) return false;
      bytes.push_back(uint8_t(c));
    }
  }
  // The terminating zero needs a byte of its own, hence >= and not >: "abc" fails with size 3 and
  // fits with size 4. The test for size <= 0 comes first, since a negative size would turn into a
  // huge one in the cast.
  if (size <= 0 || bytes.size() >= uint32_t(size)) return false;
  // The check spans the text and its terminator before the first byte is written.
  mem(env).check(buffer, bytes.size() + 1);
  mem(env).write_bytes(buffer, bytes);
  mem(env).write_u8(GuestAddr(buffer + bytes.size()), 0);
  return true;
}

GuestAddr CFStringGetCStringPtr(Environment& env, GuestAddr str, uint32_t encoding) {
  if (encoding != kCfMacRoman && encoding != kCfLatin1 && encoding != kCfWindowsLatin1 && encoding != kCfAscii &&
      encoding != kCfUtf8)
    return 0;
  std::string text = ns_string_to_utf8(env, str);
  // The pointer answered is to UTF-8 bytes. They are also right for the other accepted encodings
  // only while each byte is below 0x80, where all of these agree, so one byte above that makes the
  // answer 0.
  if (std::any_of(text.begin(), text.end(), [](char c) { return uint8_t(c) >= 0x80; })) return 0;
  return send(env, str, "UTF8String");
}

GuestAddr CFStringCreateWithCString(Environment& env, GuestAddr, GuestAddr cstr, uint32_t encoding) {
  std::string_view bytes = mem(env).cstr_bytes(cstr);
  // Malformed UTF-8 goes through utf8_lossy here, while the NoCopy variant decodes strictly and
  // can answer 0.
  if (encoding == kCfUtf8) return ns_string_from_utf8(env, utf8_lossy(bytes));
  return ns_string_from_utf8(env, ns_text_from_latin1(as_bytes(bytes)));
}

GuestAddr CFStringCreateWithCStringNoCopy(Environment& env, GuestAddr, GuestAddr cstr, uint32_t encoding,
                                          GuestAddr deallocator) {
  std::string_view bytes = mem(env).cstr_bytes(cstr);
  // The bytes still view the caller's buffer, so the decoding must come before the buffer is
  // handed over with its deallocator.
  GuestAddr str = cf_string_from_encoded_bytes(env, as_bytes(bytes), encoding, false, "CFStringCreateWithCStringNoCopy");
  cf_take_app_buffer(env, str, cstr, deallocator);
  return str;
}

GuestAddr CFStringCreateWithBytes(Environment& env, GuestAddr, GuestAddr bytes, int32_t count, uint32_t encoding,
                                  bool external) {
  std::vector<uint8_t> in = read_bytes(env, bytes, count);
  return cf_string_from_encoded_bytes(env, in, encoding, external, "CFStringCreateWithBytes");
}

GuestAddr CFStringCreateFromExternalRepresentation(Environment& env, GuestAddr, GuestAddr data, uint32_t encoding) {
  std::vector<uint8_t> in = ns_data_bytes(env, data);
  // Passing true for external drops a leading UTF-8 mark: EF BB BF 41 becomes "A".
  return cf_string_from_encoded_bytes(env, in, encoding, true, "CFStringCreateFromExternalRepresentation");
}

GuestAddr CFStringCreateExternalRepresentation(Environment& env, GuestAddr, GuestAddr str, uint32_t encoding,
                                               uint8_t loss) {
  cf_check_encoding(env, encoding, "CFStringCreateExternalRepresentation");
  // The mark goes in first, so an empty string in an encoding that has one still gives data
  // holding the mark.
  std::span<const uint8_t> mark = cf_byte_order_mark(encoding);
  std::vector<uint8_t> out(mark.begin(), mark.end());
  for (char32_t c : ns_scalars_of_utf8(ns_string_to_utf8(env, str))) {
    if (cf_encode_character(out, c, encoding)) continue;
    // One character without bytes gives up the whole result, unlike cf_convert_units, which keeps
    // what it made up to there. With loss '?', an "é" in ASCII becomes the byte 3F.
    if (!loss) return 0;
    out.push_back(loss);
  }
  return ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), out);
}

int32_t CFStringGetBytes(Environment& env, GuestAddr str, int32_t location, int32_t length, uint32_t encoding,
                         uint8_t loss, bool external, GuestAddr buffer, int32_t max_length, GuestAddr used_length) {
  cf_check_encoding(env, encoding, "CFStringGetBytes");
  std::u16string units = cf_string_units_in_range(env, str, location, length, "CFStringGetBytes");
  std::optional<uint32_t> limit;
  // A negative max_length counts as no room at all. Without a buffer there is no limit, so the
  // same call measures the size the whole range needs.
  if (buffer) limit = uint32_t(std::max(max_length, 0));
  CfConvertedUnits out = cf_convert_units(units, encoding, loss, external, limit);
  if (buffer) mem(env).write_bytes(buffer, out.bytes);
  if (used_length) mem(env).write_u32(used_length, uint32_t(out.bytes.size()));
  // The answer counts UTF-16 units consumed, while used_length receives bytes. For "a€b" in
  // Latin-1 with loss 0 both are 1, as the conversion stops at the euro sign.
  return int32_t(out.units);
}

constexpr HostFunctionEntry kEncodingFunctions[] = {
    {"_CFStringGetMaximumSizeForEncoding", host_fn<&CFStringGetMaximumSizeForEncoding>, HostCallKind::leaf},
    {"_CFStringGetFastestEncoding", host_fn<&CFStringGetFastestEncoding>, HostCallKind::leaf},
    {"_CFStringGetCString", host_fn<&CFStringGetCString>},
    {"_CFStringGetCStringPtr", host_fn<&CFStringGetCStringPtr>},
    {"_CFStringCreateWithCString", host_fn<&CFStringCreateWithCString>},
    {"_CFStringCreateWithCStringNoCopy", host_fn<&CFStringCreateWithCStringNoCopy>},
    {"_CFStringCreateWithBytes", host_fn<&CFStringCreateWithBytes>},
    {"_CFStringCreateFromExternalRepresentation", host_fn<&CFStringCreateFromExternalRepresentation>},
    {"_CFStringCreateExternalRepresentation", host_fn<&CFStringCreateExternalRepresentation>},
    {"_CFStringGetBytes", host_fn<&CFStringGetBytes>},
};

}  // namespace

void cf_check_encoding(Environment& env, uint32_t encoding, std::string_view function) {
  if (!cf_encoding_supported(encoding))
    env_guest_crash(env, std::string(function) + " with CFStringEncoding " + hex_text(encoding) + " is not implemented");
}

// The common end of the decoding functions above. The encoding is checked first, so that 0 stands
// for bytes that are invalid in a supported encoding.
GuestAddr cf_string_from_encoded_bytes(Environment& env, std::span<const uint8_t> bytes, uint32_t encoding,
                                       bool external, std::string_view function) {
  cf_check_encoding(env, encoding, function);
  std::optional<std::string> text = cf_decode_bytes(bytes, encoding, external);
  return text ? ns_string_from_utf8(env, *text) : 0;
}

std::span<const HostFunctionEntry> cf_encoding_functions() { return kEncodingFunctions; }

}  // namespace vh
