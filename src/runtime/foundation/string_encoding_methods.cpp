// NSString to and from bytes: C strings, byte buffers, NSData, UTF-16 buffers, file-system
// representations and text files in the app's folders and at file URLs (every other URL gets the
// offline error, and no network is tried), in the platform's encoding numbers (string_encoding.h
// does the converting), and the test of whether a string converts to an encoding. Initialisers
// install their text with ns_string_replace_text and return the receiver; one that fails
// releases the receiver and returns nil. The no-copy initialisers copy the bytes too, so a buffer
// given with freeWhenDone is freed at once.
#include <algorithm>

#include "common/text.h"
#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/range.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_encoding.h"
#include "runtime/foundation/string_text.h"
#include "runtime/foundation/url.h"
#include "runtime/libc/stdlib.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"

namespace vh {

namespace {

// These two texts go into the errors made by store_error: this one with code 260 when a file
// cannot be read or decoded, the next with 513 when text cannot be encoded or written.
constexpr std::string_view kCannotOpen = "The file couldn't be opened.";
constexpr std::string_view kCannotSave = "The file couldn't be saved.";
// The one bit of getBytes:'s options that is looked at. With it set, a character the encoding
// cannot hold is written as '?' instead of ending the conversion.
constexpr uint32_t kAllowLossy = 1;

// The span shares the storage of s, so it must not outlive it. Unsigned bytes also make tests such
// as b >= 0x80 mean what they say.
std::span<const uint8_t> as_bytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}
// n bytes at the address; none are read for 0, so NULL is fine then.
std::span<const uint8_t> guest_bytes(Environment& env, GuestAddr p, uint64_t n) {
  if (n == 0) return {};
  // The span points into guest memory, not at a copy, so it has to be decoded before anything
  // frees or overwrites the buffer. The count is 64-bit so that callers can pass a doubled 32-bit
  // length.
  return {env_memory(env).check(p, n), size_t(n)};
}
// The bytes of a C string up to its NUL; NULL is a guest memory fault like any bad address.
std::span<const uint8_t> cstring_bytes(Environment& env, GuestAddr p) {
  return as_bytes(env_memory(env).cstr_bytes(p));
}

// With a zero error_out the caller does not want the error, and no error object is made.
void store_error(Environment& env, GuestAddr error_out, int32_t code, std::string_view text) {
  if (error_out) env_memory(env).write_u32(error_out, ns_error_new(env, "NSCocoaErrorDomain", code, text));
}

// The end of an initialiser: the receiver with the text, or nil with the receiver released.
GuestAddr init_result(Environment& env, GuestAddr self, std::optional<std::string> text) {
  // Only a missing text counts as failure. An empty text is a success, so decoding zero bytes ends
  // in an empty string and not in nil.
  if (!text) {
    // An initialiser owns the reference it was sent to, so a failing one has to give it up. The
    // caller must not touch self after this.
    objc_release(env, self);
    return 0;
  }
  ns_string_replace_text(env, self, std::move(*text));
  return self;
}
// The end of a class method that makes a string. The receiver is passed along to choose the class
// of the new string, and a failure has nothing to release.
GuestAddr class_result(Environment& env, GuestAddr receiver, const std::optional<std::string>& text) {
  return text ? ns_string_new_autoreleased_of_class(env, receiver, *text) : 0;
}

// Reads little-endian units. An unpaired surrogate becomes U+FFFD instead of failing, so the
// initialisers built on this have no nil result of their own.
std::string text_of_characters(Environment& env, GuestAddr p, uint32_t length) {
  // The length is widened before it is doubled: 0x80000001 units would come to 2 bytes in 32-bit
  // arithmetic, and only those would be checked.
  std::span<const uint8_t> bytes = guest_bytes(env, p, uint64_t(length) * 2);
  return ns_text_from_utf16_lossy(ns_utf16_units_from_bytes(bytes, false));
}

// A text file's text in the encoding, or the error 260.
std::optional<std::string> read_text_file(Environment& env, GuestAddr path, uint32_t encoding, GuestAddr error_out) {
  std::optional<std::string> text;
  // The text stays missing both when the file cannot be read and when a strict encoding refuses
  // its bytes, such as a lone E9 read as encoding 4. The caller sees the same error for both. On
  // success error_out is not written, so only the returned value tells whether it holds an error.
  if (std::optional<std::vector<uint8_t>> bytes = ns_read_file_at_guest_path(env, path))
    text = ns_string_decode(*bytes, encoding);
  if (!text) store_error(env, error_out, 260, kCannotOpen);
  return text;
}

// The encoded bytes followed by one zero unit of the encoding (the C-string buffer adds the last
// zero byte).
std::optional<std::vector<uint8_t>> encode_with_terminator(Environment& env, GuestAddr self, uint32_t encoding,
                                                           uint32_t zeros) {
  // Encoding 1 refuses a character above 0x7F, and then nothing is returned and no zeros are
  // added. The other encodings put '?' for what they cannot hold.
  std::optional<std::vector<uint8_t>> bytes = ns_string_encode(ns_string_to_utf8(env, self), encoding);
  if (bytes) bytes->insert(bytes->end(), zeros, 0);
  return bytes;
}

// The new data object is autoreleased, so the methods below hand it to the app without ownership.
GuestAddr new_data(Environment& env, std::span<const uint8_t> bytes) {
  return objc_autorelease(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), bytes));
}

// ---- making strings ----

void free_buffer(Environment& env, GuestAddr p, uint32_t free_when_done) {
  // The flag is a BOOL in a 32-bit argument and only its low byte counts: 0x100 means no and 0x101
  // means yes.
  if (p && (free_when_done & 0xff)) libc_free_checked(env, p, "free");
}

// The text of bytes in an encoding, strictly: nothing for bytes the encoding does not allow and
// for encodings this initialiser does not read.
std::optional<std::string> decode_strict(std::span<const uint8_t> bytes, uint32_t encoding) {
  // Used by the UTF-16 cases alone, which break out of the switch to the shared decoding at the
  // end. The other cases return from inside it.
  bool big_endian = false;
  switch (encoding) {
    case kNsEncodingAscii:
      for (uint8_t b : bytes) {
        // One byte outside ASCII refuses the whole buffer. What passes is already valid UTF-8, so
        // it can be copied unchanged.
        if (b >= 0x80) return std::nullopt;
      }
      return std::string(bytes.begin(), bytes.end());
    case kNsEncodingUtf8: return ns_text_from_utf8_strict(bytes);
    case kNsEncodingLatin1:
    case kNsEncodingWindows1252: return ns_text_from_latin1(bytes);
    case kNsEncodingMacRoman: return ns_text_from_mac_roman(bytes);
    case kNsEncodingUtf16:
      // A leading mark chooses the order and is dropped: FE FF 00 41 and FF FE 41 00 both read as
      // "A". Without a mark the order stays little-endian. The size is tested first because two
      // bytes are looked at.
      if (bytes.size() >= 2 && ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0xFF && bytes[1] == 0xFE))) {
        big_endian = bytes[0] == 0xFE;
        bytes = bytes.subspan(2);
      }
      break;
    // With an explicit order no mark is looked for, so a leading one stays in the text as U+FEFF.
    case kNsEncodingUtf16BE: big_endian = true; break;
    case kNsEncodingUtf16LE: break;
    default: return std::nullopt;
  }
  // An odd last byte is dropped before the units are checked, so little-endian 41 00 42 reads as
  // "A". An unpaired surrogate refuses the whole buffer.
  return ns_text_from_utf16_strict(ns_utf16_units_from_bytes(bytes, big_endian));
}

GuestAddr NSString_initWithCString(Environment& env, GuestAddr self, GuestAddr, GuestAddr cstr) {
  if (!cstr) {
    // The release has to come first, because raising leaves this function and the receiver would
    // not be given up afterwards.
    objc_release(env, self);
    objc_raise_exception(env, "NSInvalidArgumentException", "-[NSString initWithCString:]: NULL cString");
  }
  const std::string_view bytes = env_memory(env).cstr_bytes(cstr);
  // The table has a character for every byte, so there is no failure to handle: 63 61 66 8E
  // becomes "café".
  ns_string_replace_text(env, self,
                         ns_text_from_mac_roman({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}));
  return self;
}
// The app's buffer is freed only when it became the string's text; after a failure it stays the
// app's, which frees it itself.
GuestAddr NSString_initWithBytesNoCopy(Environment& env, GuestAddr self, GuestAddr, GuestAddr bytes, uint32_t length,
                                       uint32_t encoding, uint32_t free_when_done) {
  std::optional<std::string> text = decode_strict(guest_bytes(env, bytes, length), encoding);
  if (!text) {
    objc_release(env, self);
    return 0;
  }
  // The decoded text is a host copy by now, which is what makes freeing possible. The span from
  // guest_bytes pointed into this buffer, so nothing may read through it from here on.
  free_buffer(env, bytes, free_when_done);
  ns_string_replace_text(env, self, std::move(*text));
  return self;
}
// The old no-copy C-string form: the bytes in the default C-string encoding, Mac OS Roman.
GuestAddr NSString_initWithCStringNoCopy(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr bytes,
                                         uint32_t length, uint32_t free_when_done) {
  // Mac OS Roman decodes every byte, so the refusal path is not taken and the buffer is freed
  // whenever the flag asks for it.
  return NSString_initWithBytesNoCopy(env, self, cmd, bytes, length, kNsEncodingMacRoman, free_when_done);
}
GuestAddr NSString_initWithCharactersNoCopy(Environment& env, GuestAddr self, GuestAddr, GuestAddr characters,
                                            uint32_t count, uint32_t free_when_done) {
  // Converted before the buffer is freed, as in the bytes form. The conversion is lossy and gives
  // a text each time, so there is no failure after which the app would keep its buffer.
  std::string text = text_of_characters(env, characters, count);
  free_buffer(env, characters, free_when_done);
  ns_string_replace_text(env, self, std::move(text));
  return self;
}
// This has to agree with the encoding that initWithCString:, stringWithCString: and cString use,
// or text sent through them and back would change.
uint32_t NSString_class_defaultCStringEncoding(Environment&, GuestAddr, GuestAddr) { return kNsEncodingMacRoman; }

// initWithContentsOfFile:encoding:error: sent to the receiver with the encoding guessed from the
// file's first bytes (10 for a UTF-16 mark, else 4 for valid UTF-8 and 5 for any other bytes; 4
// when the file cannot be read); the guess is stored through encoding_out on success.
GuestAddr init_with_file_guessing_encoding(Environment& env, GuestAddr self, GuestAddr path,
                                           GuestAddr encoding_out, GuestAddr error_out) {
  // Kept when the file cannot be read. The initialiser below is still sent, so that storing the
  // error and releasing the receiver stay in one place.
  uint32_t guess = 4;
  if (std::optional<std::vector<uint8_t>> bytes = ns_read_file_at_guest_path(env, path)) {
    const std::vector<uint8_t>& b = *bytes;
    // FE and FF do not occur in valid UTF-8, so without this test a marked UTF-16 file would be
    // taken for encoding 5.
    if (b.size() >= 2 && ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0xFF && b[1] == 0xFE))) {
      guess = 10;
    } else if (!utf8_is_valid(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()))) {
      // ISO 8859-1 accepts any byte, which makes it the last resort: a file holding just E9 is not
      // valid UTF-8 and reads as "é".
      guess = 5;
    }
  }
  // Sent as a message, so a subclass's own initialiser runs. It takes over self and reads the file
  // again, so only the result may be used afterwards.
  GuestAddr result = objc_send_named(env, self, "initWithContentsOfFile:encoding:error:", {path, guess, error_out});
  // After a failure the caller's variable keeps its old value.
  if (result && encoding_out) env_memory(env).write_u32(encoding_out, guess);
  return result;
}

GuestAddr NSString_class_stringWithFileSystemRepresentation(Environment& env, GuestAddr, GuestAddr, GuestAddr bytes,
                                                            uint32_t length) {
  return ns_string_from_file_system_representation(env, bytes, length);
}

GuestAddr NSString_class_stringWithContentsOfURL_encoding(Environment& env, GuestAddr self, GuestAddr, GuestAddr url,
                                                          uint32_t encoding, GuestAddr error_out) {
  // error_out is handed on for a URL that gives no file path, so the early return stores nothing
  // itself.
  std::optional<GuestAddr> path = ns_url_require_file_path(env, url, error_out);
  if (!path) return 0;
  // The class method is sent to self, so a subclass that overrides it is respected.
  return objc_send_named(env, self, "stringWithContentsOfFile:encoding:error:", {*path, encoding, error_out});
}
GuestAddr NSString_class_stringWithContentsOfURL_usedEncoding(Environment& env, GuestAddr self, GuestAddr,
                                                              GuestAddr url, GuestAddr encoding_out,
                                                              GuestAddr error_out) {
  std::optional<GuestAddr> path = ns_url_require_file_path(env, url, error_out);
  if (!path) return 0;
  // Allocated after the path is known, so the early return has nothing to release. The initialiser
  // takes over the object and gives it up on failure, which is why only a nonzero result is
  // autoreleased.
  GuestAddr obj = objc_send_named(env, self, "alloc");
  GuestAddr result = init_with_file_guessing_encoding(env, obj, *path, encoding_out, error_out);
  return result ? objc_autorelease(env, result) : 0;
}
// The text in the default C-string encoding, Mac OS Roman, as cStringUsingEncoding: gives it.
GuestAddr NSString_cString(Environment& env, GuestAddr self, GuestAddr) {
  // Characters without a Mac OS Roman byte come out as '?', since that encoding does not refuse
  // text.
  return objc_send_named(env, self, "cStringUsingEncoding:", {kNsEncodingMacRoman});
}
GuestAddr NSString_initWithContentsOfFile_usedEncoding(Environment& env, GuestAddr self, GuestAddr, GuestAddr path,
                                                       GuestAddr encoding_out, GuestAddr error_out) {
  return init_with_file_guessing_encoding(env, self, path, encoding_out, error_out);
}
GuestAddr NSString_initWithContentsOfURL_encoding(Environment& env, GuestAddr self, GuestAddr, GuestAddr url,
                                                  uint32_t encoding, GuestAddr error_out) {
  std::optional<GuestAddr> path = ns_url_require_file_path(env, url, error_out);
  if (!path) {
    // No initialiser has taken over the receiver yet, so it is released here. On the other path
    // that duty passes to the message sent below.
    objc_release(env, self);
    return 0;
  }
  return objc_send_named(env, self, "initWithContentsOfFile:encoding:error:", {*path, encoding, error_out});
}


GuestAddr NSString_initWithUTF8String(Environment& env, GuestAddr self, GuestAddr, GuestAddr cstr) {
  // NULL becomes an exception here instead of reaching cstring_bytes, where it would be a memory
  // fault.
  if (!cstr)
    objc_raise_exception(env, "NSInvalidArgumentException", "-[NSString initWithUTF8String:]: NULL cString");
  // The decoding is strict, so malformed bytes such as C3 28 give nil and not a string with U+FFFD
  // in it.
  return init_result(env, self, ns_text_from_utf8_strict(cstring_bytes(env, cstr)));
}
// Without an encoding, C strings are in the default C-string encoding, Mac OS Roman.
GuestAddr NSString_class_stringWithCString(Environment& env, GuestAddr self, GuestAddr, GuestAddr cstr) {
  return class_result(env, self, ns_text_from_mac_roman(cstring_bytes(env, cstr)));
}
GuestAddr NSString_class_stringWithCString_encoding(Environment& env, GuestAddr self, GuestAddr, GuestAddr cstr,
                                                    uint32_t encoding) {
  if (!cstr)
    objc_raise_exception(env, "NSInvalidArgumentException", "+[NSString stringWithCString:encoding:]: NULL cString");
  // Nil comes from the two strict encodings: 1 for a byte of 0x80 or above and 4 for invalid
  // UTF-8.
  return class_result(env, self, ns_string_decode(cstring_bytes(env, cstr), encoding));
}
GuestAddr NSString_initWithCString_encoding(Environment& env, GuestAddr self, GuestAddr, GuestAddr cstr,
                                            uint32_t encoding) {
  if (!cstr)
    objc_raise_exception(env, "NSInvalidArgumentException", "-[NSString initWithCString:encoding:]: NULL cString");
  return init_result(env, self, ns_string_decode(cstring_bytes(env, cstr), encoding));
}
GuestAddr NSString_initWithBytes_length_encoding(Environment& env, GuestAddr self, GuestAddr, GuestAddr bytes,
                                                 uint32_t length, uint32_t encoding) {
  // More lenient than the no-copy form: ns_string_decode puts U+FFFD for malformed UTF-16 and
  // reads unknown numbers as ISO 8859-1, where decode_strict gives nothing.
  return init_result(env, self, ns_string_decode(guest_bytes(env, bytes, length), encoding));
}
GuestAddr NSString_initWithData_encoding(Environment& env, GuestAddr self, GuestAddr, GuestAddr data,
                                         uint32_t encoding) {
  // Without this test an unknown number would fall back to ISO 8859-1 and give some text. Here it
  // gives nil, and init_result releases the receiver.
  if (!ns_string_decoder_exists(encoding)) return init_result(env, self, std::nullopt);
  return init_result(env, self, ns_string_decode(ns_data_bytes(env, data), encoding));
}
GuestAddr NSString_initWithCharacters_length(Environment& env, GuestAddr self, GuestAddr, GuestAddr chars,
                                             uint32_t length) {
  return init_result(env, self, text_of_characters(env, chars, length));
}
GuestAddr NSString_class_stringWithCharacters_length(Environment& env, GuestAddr self, GuestAddr, GuestAddr chars,
                                                     uint32_t length) {
  return class_result(env, self, text_of_characters(env, chars, length));
}
GuestAddr NSString_class_stringWithContentsOfFile(Environment& env, GuestAddr self, GuestAddr, GuestAddr path) {
  std::optional<std::vector<uint8_t>> bytes = ns_read_file_at_guest_path(env, path);
  // This selector has no error argument, so nil is all the caller learns about a file that cannot
  // be read.
  if (!bytes) return 0;
  std::string_view raw(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  return class_result(env, self, ns_text_from_utf8_or_latin1(raw));
}
GuestAddr NSString_class_stringWithContentsOfFile_encoding_error(Environment& env, GuestAddr self, GuestAddr,
                                                                 GuestAddr path, uint32_t encoding,
                                                                 GuestAddr error_out) {
  return class_result(env, self, read_text_file(env, path, encoding, error_out));
}
GuestAddr NSString_initWithContentsOfFile_encoding_error(Environment& env, GuestAddr self, GuestAddr, GuestAddr path,
                                                         uint32_t encoding, GuestAddr error_out) {
  // When the text is missing, read_text_file has already stored the error, and init_result only
  // has to release the receiver.
  return init_result(env, self, read_text_file(env, path, encoding, error_out));
}

// ---- giving bytes back ----

GuestAddr NSString_cStringUsingEncoding(Environment& env, GuestAddr self, GuestAddr, uint32_t encoding) {
  // One zero fewer than the terminator needs, because the C-string buffer adds the last: 0 for
  // single-byte encodings, 1 for UTF-16 and 3 for UTF-32.
  auto bytes = encode_with_terminator(env, self, encoding, ns_encoding_terminator_size(encoding) - 1);
  if (!bytes) return 0;
  // Passed with its size, because the bytes can hold zeros before the end: "A" in UTF-16 is 41 00.
  return ns_string_make_c_buffer(env, self,
                                 std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}
bool NSString_getCString_maxLength_encoding(Environment& env, GuestAddr self, GuestAddr, GuestAddr buffer,
                                            uint32_t max_length, uint32_t encoding) {
  // The whole terminator is added here and counts against max_length: "abc" needs 4 bytes in
  // encoding 4 and 8 in encoding 10.
  auto bytes = encode_with_terminator(env, self, encoding, ns_encoding_terminator_size(encoding));
  // Tested before anything is written, so a buffer that is too small is left untouched and does
  // not receive cut-off text.
  if (!bytes || bytes->size() > max_length) return false;
  env_memory(env).write_bytes(buffer, *bytes);
  return true;
}
uint32_t NSString_lengthOfBytesUsingEncoding(Environment& env, GuestAddr self, GuestAddr, uint32_t encoding) {
  auto bytes = ns_string_encode(ns_string_to_utf8(env, self), encoding);
  // The terminator is not counted, so a caller sizing a C-string buffer has to add it. "café"
  // gives 4 in encoding 30 and 5 in encoding 4. Zero stands both for an empty string and for text
  // that encoding 1 refuses.
  return bytes ? uint32_t(std::min<size_t>(bytes->size(), 0xFFFFFFFFu)) : 0;
}
GuestAddr NSString_dataUsingEncoding(Environment& env, GuestAddr self, GuestAddr, uint32_t encoding) {
  auto bytes = ns_string_encode(ns_string_to_utf8(env, self), encoding);
  // An empty string gives an empty data object. Nil is kept for text the encoding refuses.
  return bytes ? new_data(env, *bytes) : 0;
}
GuestAddr NSString_dataUsingEncoding_allowLossy(Environment& env, GuestAddr self, GuestAddr, uint32_t encoding,
                                                bool) {
  std::string text = ns_string_to_utf8(env, self);
  auto bytes = ns_string_encode(text, encoding);
  // Only encoding 1 refuses text, so the fallback writes ASCII. It goes by characters and not by
  // UTF-8 bytes, so "é" costs one '?' although it is two bytes there: "café" gives 63 61 66 3F.
  if (!bytes) {
    bytes.emplace();
    for (char32_t c : ns_scalars_of_utf8(text)) bytes->push_back(c < 0x80 ? uint8_t(c) : uint8_t('?'));
  }
  return new_data(env, *bytes);
}

// Converts character by character from the range's start until the range ends, a character does
// not fit the buffer or (without the lossy option) cannot be encoded.
bool NSString_getBytes(Environment& env, GuestAddr self, GuestAddr, GuestAddr buffer, uint32_t max_length,
                       GuestAddr used_length_out, uint32_t encoding, uint32_t options, NsRange range,
                       GuestAddr remaining_out) {
  // u refers to what units holds, so units has to stay alive until the loop is done.
  auto units = ns_string_units(env, self);
  const std::u16string& u = *units;
  uint64_t n = u.size();
  // A range past the end is cut to the string and raises nothing: with 5 units, location 3 and
  // length 10 give 3 up to 5. A location beyond the end makes both values n, so at does not exceed
  // end and end - at cannot wrap.
  uint64_t at = std::min<uint64_t>(n, range.location);
  // The sum is made in 64 bits, because location plus length can pass the 32-bit limit.
  uint64_t end = std::min<uint64_t>(n, uint64_t(range.location) + range.length);
  std::vector<uint8_t> out, one;
  uint32_t converted = 0;
  while (at < end) {
    char32_t c = u[at];
    uint64_t width = 1;
    // A pair is joined only when both halves lie inside the range. A range that ends between them
    // leaves the first half alone, and it becomes U+FFFD.
    if (c >= 0xD800 && c < 0xDC00 && at + 1 < end && u[at + 1] >= 0xDC00 && u[at + 1] < 0xE000) {
      // For example D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (u[at + 1] - 0xDC00);
      width = 2;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    one.clear();
    if (!ns_encode_scalar(one, c, encoding)) {
      // at has not moved yet, so the remaining range starts at the refused character.
      if (!(options & kAllowLossy)) break;
      one.assign(1, '?');
    }
    // A character goes in whole or not at all: "abcé" in encoding 4 with max_length 4 stops after
    // 3 bytes, since "é" needs two. Without a buffer there is no limit, so the same loop measures
    // the space the range needs.
    if (buffer && uint64_t(out.size()) + one.size() > max_length) break;
    out.insert(out.end(), one.begin(), one.end());
    converted++;
    // Counted in UTF-16 units, 2 for a pair, so that at stays an index in the terms of the
    // caller's range.
    at += width;
  }
  GuestMemory& mem = env_memory(env);
  // No terminator is written, so the caller has to go by the used length.
  if (buffer) mem.write_bytes(buffer, out);
  if (used_length_out) mem.write_u32(used_length_out, uint32_t(std::min<size_t>(out.size(), 0xFFFFFFFFu)));
  if (remaining_out) {
    // The remaining range is two 32-bit words, location and then length. After a full conversion
    // the length is 0 and the location is the end of the range as cut to the string.
    mem.write_u32(remaining_out, uint32_t(at));
    mem.write_u32(remaining_out + 4, uint32_t(end - at));
  }
  // A partial conversion also gives true, so the caller has to look at the remaining range to see
  // whether it is finished. A nonempty range wholly past the end converts nothing and gives false.
  return range.length == 0 || converted > 0;
}

// ---- conversions ----

// Mac OS Roman is answered from its table: whether every character has a byte there.
bool NSString_canBeConvertedToEncoding(Environment& env, GuestAddr self, GuestAddr, uint32_t encoding) {
  const std::string text = ns_string_to_utf8(env, self);
  switch (encoding) {
    case kNsEncodingAscii:
      // Looking at UTF-8 bytes is enough, because each byte of a character outside ASCII is 0x80
      // or above. The cast is needed where char is signed.
      return std::all_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x80; });
    case kNsEncodingUtf8:
    case kNsEncodingNonLossyAscii:
    case kNsEncodingUtf16:
    case kNsEncodingUtf32:
    case kNsEncodingUtf16BE:
    case kNsEncodingUtf16LE:
    case kNsEncodingUtf32BE:
    case kNsEncodingUtf32LE: return true;
    case kNsEncodingLatin1:
    case kNsEncodingWindows1252: {
      const std::u32string scalars = ns_scalars_of_utf8(text);
      return std::all_of(scalars.begin(), scalars.end(), [](char32_t c) { return c <= 0xFF; });
    }
    case kNsEncodingMacRoman: {
      const std::u32string scalars = ns_scalars_of_utf8(text);
      // One character without a byte makes the answer false, and an empty string gives true.
      return std::all_of(scalars.begin(), scalars.end(),
                         [](char32_t c) { return ns_mac_roman_from_scalar(c).has_value(); });
    }
    default:
      // An unknown number stops the guest with that number in the message instead of answering yes
      // or no. No return follows, so this call must not come back.
      env_guest_crash(env, "-[NSString canBeConvertedToEncoding:] with NSStringEncoding " + std::to_string(encoding) +
                               " is not implemented");
  }
}
bool NSString_writeToFile_atomically_encoding_error(Environment& env, GuestAddr self, GuestAddr, GuestAddr path,
                                                    bool atomically, uint32_t encoding, GuestAddr error_out) {
  auto bytes = ns_string_encode(ns_string_to_utf8(env, self), encoding);
  // The encoding comes first, so text that encoding 1 refuses does not reach the file and an
  // existing one keeps its contents. Both failures end in the same error.
  if (bytes && ns_write_guest_file(env, path, *bytes, atomically)) return true;
  store_error(env, error_out, 513, kCannotSave);
  return false;
}

// Each row ties a selector to its function through host_fn, so the parameters after the receiver
// and the selector have to follow the selector's arguments in order and type. The row marked leaf
// only returns a constant and uses neither the environment nor the guest.
constexpr HostMethod kStringEncodingMethodsClassMethods[] = {
    {"stringWithCString:", host_fn<&NSString_class_stringWithCString>},
    {"stringWithCString:encoding:", host_fn<&NSString_class_stringWithCString_encoding>},
    {"stringWithCharacters:length:", host_fn<&NSString_class_stringWithCharacters_length>},
    {"stringWithContentsOfFile:", host_fn<&NSString_class_stringWithContentsOfFile>},
    {"stringWithContentsOfFile:encoding:error:", host_fn<&NSString_class_stringWithContentsOfFile_encoding_error>},
    {"defaultCStringEncoding", host_fn<&NSString_class_defaultCStringEncoding>, HostCallKind::leaf},
    {"stringWithFileSystemRepresentation:length:", host_fn<&NSString_class_stringWithFileSystemRepresentation>},
    {"stringWithContentsOfURL:encoding:error:", host_fn<&NSString_class_stringWithContentsOfURL_encoding>},
    {"stringWithContentsOfURL:usedEncoding:error:", host_fn<&NSString_class_stringWithContentsOfURL_usedEncoding>},
};
// The selectors sent by name in the functions above, such as
// initWithContentsOfFile:encoding:error: and cStringUsingEncoding:, are looked up by these
// strings, so a renamed row has to be changed there too.
constexpr HostMethod kStringEncodingMethodsInstanceMethods[] = {
    {"initWithUTF8String:", host_fn<&NSString_initWithUTF8String>},
    {"initWithCString:encoding:", host_fn<&NSString_initWithCString_encoding>},
    {"initWithBytes:length:encoding:", host_fn<&NSString_initWithBytes_length_encoding>},
    {"initWithData:encoding:", host_fn<&NSString_initWithData_encoding>},
    {"initWithCharacters:length:", host_fn<&NSString_initWithCharacters_length>},
    {"initWithContentsOfFile:encoding:error:", host_fn<&NSString_initWithContentsOfFile_encoding_error>},
    {"writeToFile:atomically:encoding:error:", host_fn<&NSString_writeToFile_atomically_encoding_error>},
    {"cStringUsingEncoding:", host_fn<&NSString_cStringUsingEncoding>},
    {"getCString:maxLength:encoding:", host_fn<&NSString_getCString_maxLength_encoding>},
    {"getBytes:maxLength:usedLength:encoding:options:range:remainingRange:", host_fn<&NSString_getBytes>},
    {"lengthOfBytesUsingEncoding:", host_fn<&NSString_lengthOfBytesUsingEncoding>},
    {"dataUsingEncoding:", host_fn<&NSString_dataUsingEncoding>},
    {"dataUsingEncoding:allowLossyConversion:", host_fn<&NSString_dataUsingEncoding_allowLossy>},
    {"initWithCString:", host_fn<&NSString_initWithCString>},
    {"initWithBytesNoCopy:length:encoding:freeWhenDone:", host_fn<&NSString_initWithBytesNoCopy>},
    {"initWithCStringNoCopy:length:freeWhenDone:", host_fn<&NSString_initWithCStringNoCopy>},
    {"initWithCharactersNoCopy:length:freeWhenDone:", host_fn<&NSString_initWithCharactersNoCopy>},
    {"canBeConvertedToEncoding:", host_fn<&NSString_canBeConvertedToEncoding>},
    {"cString", host_fn<&NSString_cString>},
    {"initWithContentsOfFile:usedEncoding:error:", host_fn<&NSString_initWithContentsOfFile_usedEncoding>},
    {"initWithContentsOfURL:encoding:error:", host_fn<&NSString_initWithContentsOfURL_encoding>},
};
constexpr HostCategoryDescriptor kStringEncodingMethodsCategories[] = {
    {"NSString", kStringEncodingMethodsClassMethods, kStringEncodingMethodsInstanceMethods},
};

}  // namespace

std::optional<std::vector<uint8_t>> ns_read_file_at_guest_path(Environment& env, GuestAddr path) {
  return ns_data_read_file(env, path);
}

GuestAddr ns_string_from_file_system_representation(Environment& env, GuestAddr bytes, uint32_t length) {
  const std::span<const uint8_t> raw = guest_bytes(env, bytes, length);
  // Malformed UTF-8 is replaced and not refused, so a path with a stray byte still gives a string.
  // The length sets the end, not a zero byte, and length 0 gives an empty string whatever the
  // address.
  return ns_string_new_autoreleased(env, utf8_lossy(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size())));
}

// The span refers to a constant array of static lifetime, so the caller may keep it.
std::span<const HostCategoryDescriptor> foundation_string_encoding_categories() { return kStringEncodingMethodsCategories; }

}  // namespace vh
