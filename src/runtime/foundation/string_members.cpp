// The rest of NSString's documented members: the older C-string and file forms, encoding
// questions, line, paragraph and composed-character ranges, substring enumeration, folding and
// Unicode normalisation, and the tilde and path-list forms. Most forward to the members the other
// string modules answer; the text work is on the string's UTF-16 units, with ICU's normalisers and
// break iterators where Unicode decides.
#include <unicode/translit.h>
#include <unicode/ubrk.h>
#include <unicode/uscript.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/plist_bridge.h"
#include "runtime/foundation/range.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_encoding.h"
#include "runtime/foundation/string_text.h"
#include "runtime/foundation/strings_table.h"
#include "runtime/foundation/url.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/registry.h"

namespace vh {

namespace {

constexpr uint32_t kNotFound = 0x7FFFFFFF;
// Separate bits of an options mask, each tested by itself, so they combine: 129 asks for both case
// and diacritic folding.
constexpr uint32_t kCaseInsensitive = 1, kDiacriticInsensitive = 128, kWidthInsensitive = 256;

// The list +availableStringEncodings answers, made once in the static region.
struct StringMembersState {
  // Guest address of the list, 0 until the first request. A nonzero value is what later calls
  // return without building the list again.
  GuestAddr encodings = 0;
};

// Returns a copy, so a caller keeps steady text and offsets even if guest code it calls later
// changes a mutable receiver.
std::u16string units_of(Environment& env, GuestAddr str) { return *ns_string_units(env, str); }
GuestAddr new_string(Environment& env, std::u16string_view units) {
  return ns_string_new_autoreleased(env, ns_text_from_units(units));
}
// A zero address means the caller did not ask for this result, so nothing is written.
void write_word(Environment& env, GuestAddr at, uint32_t value) {
  if (!at) return;
  env_memory(env).write_u32(at, value);
}
void write_range(Environment& env, GuestAddr at, NsRange r) {
  if (!at) return;
  // Checks all 8 bytes before the first word is stored, so a failing check comes before half a
  // range has been written. The location goes first, then the length.
  env_memory(env).check_write(at, 8);
  env_memory(env).write_u32(at, r.location);
  env_memory(env).write_u32(at + 4, r.length);
}
// The range's end after the NSRangeException a range past the string raises.
uint32_t checked_end(Environment& env, std::string_view method, NsRange r, size_t length) {
  // Added in 64 bits: in 32 bits, location 0xFFFFFFFF with length 2 would wrap to 1 and pass the
  // test below.
  const uint64_t end = uint64_t(r.location) + r.length;
  // A range that ends exactly at the length is accepted, so {5, 0} is valid in a string of 5
  // units. Callers must therefore cope with a location equal to the length.
  if (end > length)
    objc_raise_exception(env, "NSRangeException",
                         std::string(method) + ": Range {" + std::to_string(r.location) + ", " +
                             std::to_string(r.length) + "} out of bounds; string length " + std::to_string(length));
  // Reached only with an end inside the string, provided the raise above does not return; the
  // callers index the units on the strength of that.
  return uint32_t(end);
}

// ---- encodings and C strings ----

// The encodings this system converts, as a list ending in 0.
GuestAddr NSString_class_availableStringEncodings(Environment& env, GuestAddr, GuestAddr) {
  StringMembersState& s = env_state<StringMembersState>(env);
  // Built on the first call only, so repeated calls give the guest the same address and take no
  // more static memory.
  if (!s.encodings) {
    constexpr uint32_t kList[] = {kNsEncodingAscii,     kNsEncodingUtf8,      kNsEncodingLatin1,    kNsEncodingNonLossyAscii,
                                  kNsEncodingUtf16,     kNsEncodingWindows1252, kNsEncodingMacRoman, kNsEncodingUtf16BE,
                                  kNsEncodingUtf16LE,   kNsEncodingUtf32,     kNsEncodingUtf32BE,   kNsEncodingUtf32LE};
    // One word more than the list has entries, for the closing 0: 12 encodings take 13 words, 52
    // bytes.
    s.encodings = env_static_data(env).alloc(GuestSize(4 * (std::size(kList) + 1)));
    GuestAddr at = s.encodings;
    for (uint32_t e : kList) {
      env_memory(env).write_u32(at, e);
      at += 4;
    }
    env_memory(env).write_u32(at, 0);
  }
  return s.encodings;
}
GuestAddr NSString_class_localizedNameOfStringEncoding(Environment& env, GuestAddr, GuestAddr, uint32_t encoding) {
  struct Name {
    uint32_t encoding;
    const char* name;
  };
  // Names more encodings than +availableStringEncodings lists, Greek and Turkish among them, so
  // finding a name here does not mean that text can be converted.
  static constexpr Name kNames[] = {
      {1, "Western (ASCII)"},
      {2, "Western (NextStep)"},
      {3, "Japanese (EUC)"},
      {4, "Unicode (UTF-8)"},
      {5, "Western (ISO Latin 1)"},
      {6, "Symbol (Mac OS)"},
      {7, "Non-lossy ASCII"},
      {8, "Japanese (Windows, DOS)"},
      {9, "Central European (ISO Latin 2)"},
      {10, "Unicode (UTF-16)"},
      {11, "Cyrillic (Windows)"},
      {12, "Western (Windows Latin 1)"},
      {13, "Greek (Windows)"},
      {14, "Turkish (Windows Latin 5)"},
      {15, "Central European (Windows Latin 2)"},
      {21, "Japanese (ISO 2022-JP)"},
      {30, "Western (Mac OS Roman)"},
      {kNsEncodingUtf16BE, "Unicode (UTF-16BE)"},
      {kNsEncodingUtf16LE, "Unicode (UTF-16LE)"},
      {kNsEncodingUtf32, "Unicode (UTF-32)"},
      {kNsEncodingUtf32BE, "Unicode (UTF-32BE)"},
      {kNsEncodingUtf32LE, "Unicode (UTF-32LE)"},
  };
  for (const Name& n : kNames)
    if (n.encoding == encoding) return ns_string_new_autoreleased(env, n.name);
  // An encoding without an entry gives an empty string, not nil.
  return ns_string_new_autoreleased(env, "");
}
// The most bytes the text could take in the encoding: by its UTF-16 length and the encoding's
// widest unit per UTF-16 unit.
uint32_t NSString_maximumLengthOfBytesUsingEncoding(Environment& env, GuestAddr self, GuestAddr, uint32_t encoding) {
  // Held in 64 bits so that the multiplication at the end cannot wrap before the limit is applied.
  const uint64_t n = units_of(env, self).size();
  uint64_t per = 1;
  switch (encoding) {
    case kNsEncodingUtf8:
    case 3:   // Japanese EUC
    case 8:   // Shift JIS
    case 21:  // ISO 2022-JP
      // In UTF-8 a single UTF-16 unit needs at most 3 bytes. A surrogate pair needs 4 for its two
      // units, which is within the 6 allowed for them.
      per = 3;
      break;
    case kNsEncodingNonLossyAscii:
      per = 6;
      break;
    case kNsEncodingUtf16:
    case kNsEncodingUtf16BE:
    case kNsEncodingUtf16LE:
      per = 2;
      break;
    case kNsEncodingUtf32:
    case kNsEncodingUtf32BE:
    case kNsEncodingUtf32LE:
      // A surrogate pair needs only 4 bytes for its two units, so this is an upper bound and not
      // the exact size.
      per = 4;
      break;
    default:
      break;
  }
  // Limited to the largest signed 32-bit number: 600,000,000 units in UTF-32 would need
  // 2,400,000,000 bytes and are reported as 2147483647.
  return uint32_t(std::min<uint64_t>(n * per, 0x7FFFFFFF));
}
// Whether every character has bytes in the encoding (the encoder itself may stand in "?").
bool encodable(std::string_view text, uint32_t encoding) {
  // The bytes gathered here are thrown away; only the encoder's yes or no for each character
  // counts. The loop stops at the first refusal, and empty text is encodable.
  std::vector<uint8_t> scratch;
  for (char32_t c : ns_scalars_of_utf8(text))
    if (!ns_encode_scalar(scratch, c, encoding)) return false;
  return true;
}
bool all_ascii(std::string_view text) {
  // The cast matters where char is signed: a byte of 0x80 or more would be negative there and pass
  // as less than 0x80.
  return std::all_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x80; });
}
// ASCII text is fastest and smallest in ASCII; other text is kept as UTF-16, and is smallest in
// Mac OS Roman when every character has a byte there.
uint32_t NSString_fastestEncoding(Environment& env, GuestAddr self, GuestAddr) {
  return all_ascii(ns_string_to_utf8(env, self)) ? kNsEncodingAscii : kNsEncodingUtf16;
}
uint32_t NSString_smallestEncoding(Environment& env, GuestAddr self, GuestAddr) {
  const std::string text = ns_string_to_utf8(env, self);
  if (all_ascii(text)) return kNsEncodingAscii;
  return encodable(text, kNsEncodingMacRoman) ? kNsEncodingMacRoman : kNsEncodingUtf16;
}
// The text in the default C-string encoding, Mac OS Roman, characters it lacks given as "?".
std::vector<uint8_t> lossy_c_bytes(Environment& env, GuestAddr self) {
  std::vector<uint8_t> out;
  for (char32_t c : ns_scalars_of_utf8(ns_string_to_utf8(env, self)))
    if (!ns_encode_scalar(out, c, kNsEncodingMacRoman)) out.push_back('?');
  return out;
}
GuestAddr NSString_lossyCString(Environment& env, GuestAddr self, GuestAddr) {
  const std::vector<uint8_t> bytes = lossy_c_bytes(env, self);
  // The size is passed explicitly because the vector holds no closing NUL.
  return ns_string_make_c_buffer(env, self, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
uint32_t NSString_cStringLength(Environment& env, GuestAddr self, GuestAddr) {
  const std::string text = ns_string_to_utf8(env, self);
  // Tested before encoding, so that a "?" standing in for a character is not counted as if the
  // text had been converted.
  if (!encodable(text, kNsEncodingMacRoman))
    objc_raise_exception(env, "NSCharacterConversionException",
                         "-[NSString cStringLength]: the string cannot be converted to the default C-string encoding");
  // Counts the encoded bytes alone, without a closing NUL.
  return uint32_t(ns_string_encode(text, kNsEncodingMacRoman)->size());
}
// The old C-string copies: up to max bytes of the range's characters in the default encoding,
// then a NUL; the characters that did not fit are the remaining range.
void get_c_string(Environment& env, GuestAddr self, std::string_view method, GuestAddr buffer, uint64_t max,
                  std::optional<NsRange> range, GuestAddr remaining_out) {
  const std::u16string units = units_of(env, self);
  // Without a range the whole string is copied, and the check below then passes by construction.
  NsRange r = range.value_or(NsRange{0, uint32_t(units.size())});
  const uint32_t end = checked_end(env, method, r, units.size());
  // Output is collected here and written to the guest in one go at the end, so a character that
  // cannot be converted raises before the buffer has been touched.
  std::vector<uint8_t> out;
  uint32_t i = r.location;
  while (i < end) {
    // A high surrogate with another unit after it inside the range is taken together with that
    // unit, so a pair is converted as one character. At the end of the range it is taken alone.
    uint32_t step = (i + 1 < end && units[i] >= 0xD800 && units[i] < 0xDC00) ? 2 : 1;
    const std::string piece = ns_text_from_units(std::u16string_view(units).substr(i, step));
    std::vector<uint8_t> bytes;
    for (char32_t c : ns_scalars_of_utf8(piece))
      if (!ns_encode_scalar(bytes, c, kNsEncodingMacRoman))
        objc_raise_exception(env, "NSCharacterConversionException",
                             std::string(method) + ": the string cannot be converted to the default C-string encoding");
    // Tested for the character as a whole, so its bytes are not split. Leaving the loop here keeps
    // i at the first character not copied, which is where the remaining range starts.
    if (out.size() + bytes.size() > max) break;
    out.insert(out.end(), bytes.begin(), bytes.end());
    i += step;
  }
  // The NUL is not counted in max, so the buffer needs max + 1 bytes. "hello" with max 3 writes h,
  // e, l and the NUL, and leaves {3, 2} as the remaining range.
  out.push_back(0);
  env_memory(env).write_bytes(buffer, out);
  write_range(env, remaining_out, {i, end - i});
}
void NSString_getCString(Environment& env, GuestAddr self, GuestAddr, GuestAddr buffer) {
  // With no limit given, the guest's buffer must hold the whole converted string and its NUL.
  get_c_string(env, self, "-[NSString getCString:]", buffer, UINT64_MAX, std::nullopt, 0);
}
void NSString_getCString_maxLength(Environment& env, GuestAddr self, GuestAddr, GuestAddr buffer, uint32_t max) {
  get_c_string(env, self, "-[NSString getCString:maxLength:]", buffer, max, std::nullopt, 0);
}
void NSString_getCString_maxLength_range(Environment& env, GuestAddr self, GuestAddr, GuestAddr buffer, uint32_t max,
                                         NsRange range, GuestAddr remaining_out) {
  get_c_string(env, self, "-[NSString getCString:maxLength:range:remainingRange:]", buffer, max, range,
               remaining_out);
}
GuestAddr from_default_c_bytes(Environment& env, GuestAddr self, GuestAddr bytes, uint32_t length) {
  // Sent as a message, so the receiver's class may answer with its own initialiser. The result can
  // differ from self, which is why callers go on with the returned address.
  return objc_send_named(env, self, "initWithBytes:length:encoding:", {bytes, length, kNsEncodingMacRoman});
}
GuestAddr NSString_initWithCString_length(Environment& env, GuestAddr self, GuestAddr, GuestAddr bytes,
                                          uint32_t length) {
  return from_default_c_bytes(env, self, bytes, length);
}
GuestAddr NSString_class_stringWithCString_length(Environment& env, GuestAddr self, GuestAddr, GuestAddr bytes,
                                                  uint32_t length) {
  // The object from alloc is owned by this function and goes into the initialiser. What comes back
  // is autoreleased below, because the caller of a class method does not own the result.
  GuestAddr made = from_default_c_bytes(env, objc_send_named(env, ns_receiver_class(env, self), "alloc"), bytes, length);
  return made ? objc_autorelease(env, made) : 0;
}
bool NSString_getFileSystemRepresentation(Environment& env, GuestAddr self, GuestAddr, GuestAddr buffer,
                                          uint32_t max) {
  const std::string text = ns_string_to_utf8(env, self);
  // The size is in UTF-8 bytes and the NUL has to fit as well: "abc" needs max to be at least 4.
  // When it does not fit, the buffer is left untouched.
  if (text.size() + 1 > max) return false;
  env_memory(env).write_bytes(buffer, {reinterpret_cast<const uint8_t*>(text.c_str()), text.size() + 1});
  return true;
}

// ---- files and URLs ----

// The old readers: UTF-16 after a byte-order mark, otherwise the default C-string encoding.
GuestAddr NSString_initWithContentsOfFile(Environment& env, GuestAddr self, GuestAddr, GuestAddr path) {
  // The bytes are read here only to choose the encoding. The path, not the data, is then passed on
  // to the initialiser that fills the string.
  std::optional<std::vector<uint8_t>> bytes = ns_read_file_at_guest_path(env, path);
  if (!bytes) {
    // A failing initialiser uses up its receiver: the reference from alloc is released here, since
    // the caller gets nil and could no longer do it.
    objc_release(env, self);
    return 0;
  }
  // FE FF marks big-endian and FF FE little-endian UTF-16. The size test comes first, so an empty
  // or one-byte file is not read past its end and counts as unmarked.
  const bool marked = bytes->size() >= 2 && (((*bytes)[0] == 0xFE && (*bytes)[1] == 0xFF) ||
                                             ((*bytes)[0] == 0xFF && (*bytes)[1] == 0xFE));
  return objc_send_named(env, self, "initWithContentsOfFile:encoding:error:",
                         {path, marked ? kNsEncodingUtf16 : kNsEncodingMacRoman, 0});
}
GuestAddr NSString_initWithContentsOfURL_usedEncoding(Environment& env, GuestAddr self, GuestAddr, GuestAddr url,
                                                      GuestAddr encoding_out, GuestAddr error_out) {
  // No path means that this URL cannot be read as a file. error_out goes along so that the helper
  // can report it, and the receiver is then given up as in the other initialisers.
  std::optional<GuestAddr> path = ns_url_require_file_path(env, url, error_out);
  if (!path) {
    objc_release(env, self);
    return 0;
  }
  return objc_send_named(env, self, "initWithContentsOfFile:usedEncoding:error:", {*path, encoding_out, error_out});
}
GuestAddr NSString_initWithContentsOfURL(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr url) {
  std::optional<GuestAddr> path = ns_url_require_file_path(env, url, 0);
  if (!path) {
    objc_release(env, self);
    return 0;
  }
  // Called directly, not by message, with the path in place of the URL, so the byte-order mark
  // rule is the one for files.
  return NSString_initWithContentsOfFile(env, self, cmd, *path);
}
GuestAddr NSString_class_stringWithContentsOfFile_usedEncoding(Environment& env, GuestAddr self, GuestAddr,
                                                               GuestAddr path, GuestAddr encoding_out,
                                                               GuestAddr error_out) {
  GuestAddr obj = objc_send_named(env, ns_receiver_class(env, self), "alloc");
  GuestAddr made = objc_send_named(env, obj, "initWithContentsOfFile:usedEncoding:error:", {path, encoding_out, error_out});
  // nil from the initialiser is returned as it is; only a real object is autoreleased.
  return made ? objc_autorelease(env, made) : 0;
}
GuestAddr NSString_class_stringWithContentsOfURL(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr url) {
  // The initialiser is given this class method's selector as cmd. It only hands cmd on to the file
  // reader, which does not use it.
  GuestAddr made = NSString_initWithContentsOfURL(env, objc_send_named(env, ns_receiver_class(env, self), "alloc"), cmd, url);
  return made ? objc_autorelease(env, made) : 0;
}
// The old writers: Mac OS Roman when every character has a byte there, else UTF-16.
uint32_t old_writer_encoding(Environment& env, GuestAddr self) {
  return encodable(ns_string_to_utf8(env, self), kNsEncodingMacRoman) ? kNsEncodingMacRoman : kNsEncodingUtf16;
}
bool NSString_writeToFile_atomically(Environment& env, GuestAddr self, GuestAddr, GuestAddr path, uint32_t atomically) {
  // A BOOL is one byte in a 32-bit word, so both the argument and the answer are cut to their low
  // byte. Otherwise stray upper bits could turn NO into YES.
  return objc_send_named(env, self, "writeToFile:atomically:encoding:error:",
                         {path, atomically & 0xFF, old_writer_encoding(env, self), 0}) & 0xFF;
}
bool NSString_writeToURL_atomically_encoding(Environment& env, GuestAddr self, GuestAddr, GuestAddr url,
                                             uint32_t atomically, uint32_t encoding, GuestAddr error_out) {
  std::optional<GuestAddr> path = ns_url_require_file_path(env, url, error_out);
  if (!path) return false;
  return objc_send_named(env, self, "writeToFile:atomically:encoding:error:",
                         {*path, atomically & 0xFF, encoding, error_out}) & 0xFF;
}
bool NSString_writeToURL_atomically(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr url, uint32_t atomically) {
  // The encoding is chosen from the text before the path is looked up, and the 0 means that no
  // error object is wanted.
  return NSString_writeToURL_atomically_encoding(env, self, cmd, url, atomically, old_writer_encoding(env, self), 0);
}
// A strings-file text (or a property list whose root is a dictionary) as a dictionary.
GuestAddr NSString_propertyListFromStringsFileFormat(Environment& env, GuestAddr self, GuestAddr) {
  // Kept in a local because the parser is given a view of these bytes, which must stay alive while
  // it runs.
  const std::string text = ns_string_to_utf8(env, self);
  StringsTable table = ns_strings_table_from_bytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  return objc_autorelease(env, ns_object_from_plist_value(env, PlistValue(std::move(table)), true));
}

// ---- case, folding and normalisation ----

GuestAddr NSString_uppercaseStringWithLocale(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  // The locale argument is not used. The work goes to the plain selector as a message, so an
  // override of it in the receiver's class takes effect here too.
  return objc_send_named(env, self, "uppercaseString");
}
GuestAddr NSString_capitalizedStringWithLocale(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return objc_send_named(env, self, "capitalizedString");
}
std::u16string normalized(const UNormalizer2* form, std::u16string_view units) {
  // A missing normaliser gives the text back unchanged, so callers can pass null when the lookup
  // failed.
  if (!form) return std::u16string(units);
  UErrorCode status = U_ZERO_ERROR;
  // The first call has no output buffer and only measures. ICU answers with the length it needs
  // and reports a buffer overflow, which is expected here and not treated as a failure.
  const int32_t n = unorm2_normalize(form, units.data(), int32_t(units.size()), nullptr, 0, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::u16string(units);
  std::u16string out(size_t(n), u'\0');
  // Has to be cleared: ICU functions return at once when they are handed a failing status, and the
  // overflow from the measuring call counts as one.
  status = U_ZERO_ERROR;
  unorm2_normalize(form, units.data(), int32_t(units.size()), out.data(), n, &status);
  // The output fills its buffer exactly, with no room for a NUL. ICU reports that as a warning,
  // which U_SUCCESS accepts.
  return U_SUCCESS(status) ? out : std::u16string(units);
}
// D forms take characters apart and C forms put them together; the K forms also replace
// compatibility characters. The ligature U+FB01 stays whole under NFC but becomes "fi" under NFKC.
enum class Form { NFD, NFKD, NFC, NFKC };
GuestAddr normalize_string(Environment& env, GuestAddr self, Form form) {
  UErrorCode status = U_ZERO_ERROR;
  // These normalisers are shared objects that belong to ICU and must not be closed here.
  const UNormalizer2* n = form == Form::NFD    ? unorm2_getNFDInstance(&status)
                          : form == Form::NFKD ? unorm2_getNFKDInstance(&status)
                          : form == Form::NFC  ? unorm2_getNFCInstance(&status)
                                               : unorm2_getNFKCInstance(&status);
  return new_string(env, normalized(U_SUCCESS(status) ? n : nullptr, units_of(env, self)));
}
GuestAddr NSString_decomposedCanonical(Environment& env, GuestAddr self, GuestAddr) {
  return normalize_string(env, self, Form::NFD);
}
GuestAddr NSString_decomposedCompatibility(Environment& env, GuestAddr self, GuestAddr) {
  return normalize_string(env, self, Form::NFKD);
}
GuestAddr NSString_precomposedCanonical(Environment& env, GuestAddr self, GuestAddr) {
  return normalize_string(env, self, Form::NFC);
}
GuestAddr NSString_precomposedCompatibility(Environment& env, GuestAddr self, GuestAddr) {
  return normalize_string(env, self, Form::NFKC);
}
// Folding: lowercase for case-insensitive, marks dropped for diacritic-insensitive, full-width
// forms made plain for width-insensitive.
std::string fold_text(std::string text, uint32_t options) {
  if (options & kDiacriticInsensitive) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    // Decomposing first turns é into e and U+0301, so the mark becomes a unit of its own that the
    // loop can drop, leaving the e.
    std::u16string units = normalized(U_SUCCESS(status) ? nfd : nullptr, ns_utf16_units(text));
    std::u16string kept;
    for (char16_t u : units)
      if (u_charType(u) != U_NON_SPACING_MARK) kept.push_back(u);
    status = U_ZERO_ERROR;
    // Composing again restores characters that were taken apart but lost nothing: a Hangul
    // syllable decomposes into letters that are not marks, and without this step it would stay in
    // pieces.
    text = ns_text_from_units(normalized(unorm2_getNFCInstance(&status), kept));
  }
  if (options & kWidthInsensitive) {
    std::u16string units = ns_utf16_units(text);
    // The full-width forms lie in the same order as ASCII, so one offset serves for all of them:
    // U+FF21 becomes 0xFF21 - 0xFF01 + 0x21 = 0x41, "A". The ideographic space lies outside that
    // run and is handled separately.
    for (char16_t& u : units)
      if (u >= 0xFF01 && u <= 0xFF5E) u = char16_t(u - 0xFF01 + 0x21);
      else if (u == 0x3000) u = u' ';
    text = ns_text_from_units(units);
  }
  return text;
}
GuestAddr NSString_stringByFoldingWithOptions(Environment& env, GuestAddr self, GuestAddr, uint32_t options,
                                              GuestAddr) {
  std::string text = fold_text(ns_string_to_utf8(env, self), options);
  if (options & kCaseInsensitive) {
    // Case comes last, on text whose marks and widths are already folded. It is done here because
    // lowercaseString is a guest message and needs the environment, which fold_text does not have.
    GuestAddr lower = objc_send_named(env, ns_string_new_autoreleased(env, text), "lowercaseString");
    text = ns_string_to_utf8(env, lower);
  }
  return ns_string_new_autoreleased(env, text);
}
// The longest common start, compared as compare:options: compares single characters.
GuestAddr NSString_commonPrefixWithString(Environment& env, GuestAddr self, GuestAddr, GuestAddr other,
                                          uint32_t options) {
  const std::u16string a = units_of(env, self), b = units_of(env, other);
  size_t n = 0;
  while (n < a.size() && n < b.size()) {
    char16_t x = a[n], y = b[n];
    // This folding maps one character to one character, so a single index serves both strings. For
    // the same reason "ß" does not match "ss".
    if (options & kCaseInsensitive) {
      x = char16_t(u_foldCase(x, U_FOLD_CASE_DEFAULT));
      y = char16_t(u_foldCase(y, U_FOLD_CASE_DEFAULT));
    }
    if (x != y) break;
    n++;
  }
  // Two emoji such as U+1F600 and U+1F601 share their first unit, D83D, and differ in the second.
  // The loop then stops at n = 1 between the halves, and this step takes it back to 0.
  if (n && n < a.size() && a[n - 1] >= 0xD800 && a[n - 1] < 0xDC00) n--;  // never half a pair
  // Cut from the receiver, so with case ignored the result has the receiver's capitals and not the
  // other string's.
  return new_string(env, std::u16string_view(a).substr(0, n));
}

// ---- lines, paragraphs and composed characters ----

bool is_line_end(char16_t u, bool paragraphs) {
  // U+2028 and U+0085 end a line but not a paragraph; the other three end both.
  return u == u'\n' || u == u'\r' || u == 0x2029 || (!paragraphs && (u == 0x2028 || u == 0x85));
}
// Offsets in UTF-16 units. end is exclusive and includes the terminator, so it equals contents_end
// only where the text stops without one.
struct Span {
  uint32_t start, end, contents_end;
};
// The lines (or paragraphs) that the range touches: from the start of the first to the end of
// the last, terminator included; contents_end is where the last one's terminator begins.
Span enclosing_lines(const std::u16string& s, uint32_t from, uint32_t to, bool paragraphs) {
  // Walks back from the start of the range to just after the previous terminator. In "ab\ncd",
  // from = 1 and to = 2 give start 0, end 3 and contents_end 2.
  uint32_t start = from;
  while (start > 0 && !is_line_end(s[start - 1], paragraphs)) start--;
  // A start just after \r of a \r\n pair belongs to that pair's line.
  if (start > 0 && start == from && s[start - 1] == u'\r' && start < s.size() && s[start] == u'\n') {
    // In "a\r\nb" with from = 2, the \n, the first scan stops at once because a \r comes before
    // it. This steps onto the \r, and the next scan goes on to 0.
    start--;
    while (start > 0 && !is_line_end(s[start - 1], paragraphs)) start--;
  }
  // The forward scan starts at the last unit inside the range, not at the one after it. In
  // "ab\ncd", the range {0, 3} ends with the \n and must not take in the line "cd". An empty range
  // starts at its own location.
  uint32_t end = std::max(from, to > from ? to - 1 : from);
  if (to > from && is_line_end(s[to - 1], paragraphs)) end = to - 1;
  while (end < s.size() && !is_line_end(s[end], paragraphs)) end++;
  // The end falls on a terminator; the \n of a \r\n pair belongs to the terminator its \r begins.
  if (end < s.size() && s[end] == u'\n' && end > start && s[end - 1] == u'\r') end--;
  uint32_t contents_end = end;
  // Steps over the terminator: two units for \r\n, one for the others. At the end of the text
  // there is none, and end stays equal to contents_end.
  if (end < s.size()) end += (s[end] == u'\r' && end + 1 < s.size() && s[end + 1] == u'\n') ? 2 : 1;
  return {start, end, contents_end};
}
void get_line_bounds(Environment& env, GuestAddr self, std::string_view method, GuestAddr start_out, GuestAddr end_out,
                     GuestAddr contents_out, NsRange range, bool paragraphs) {
  const std::u16string s = units_of(env, self);
  // The range is checked before any result is written, so the out words are untouched when it
  // raises.
  const uint32_t to = checked_end(env, method, range, s.size());
  const Span sp = enclosing_lines(s, range.location, to, paragraphs);
  // Each of the three out addresses may be 0, and write_word then skips it.
  write_word(env, start_out, sp.start);
  write_word(env, end_out, sp.end);
  write_word(env, contents_out, sp.contents_end);
}
void NSString_getLineStart(Environment& env, GuestAddr self, GuestAddr, GuestAddr start, GuestAddr end,
                           GuestAddr contents, NsRange range) {
  get_line_bounds(env, self, "-[NSString getLineStart:end:contentsEnd:forRange:]", start, end, contents, range, false);
}
void NSString_getParagraphStart(Environment& env, GuestAddr self, GuestAddr, GuestAddr start, GuestAddr end,
                                GuestAddr contents, NsRange range) {
  get_line_bounds(env, self, "-[NSString getParagraphStart:end:contentsEnd:forRange:]", start, end, contents, range,
                  true);
}
NsRange line_range(Environment& env, GuestAddr self, std::string_view method, NsRange range, bool paragraphs) {
  const std::u16string s = units_of(env, self);
  const uint32_t to = checked_end(env, method, range, s.size());
  const Span sp = enclosing_lines(s, range.location, to, paragraphs);
  // The length includes the last line's terminator, so ranges of successive lines join up without
  // a gap.
  return {sp.start, sp.end - sp.start};
}
NsRange NSString_lineRangeForRange(Environment& env, GuestAddr self, GuestAddr, NsRange range) {
  return line_range(env, self, "-[NSString lineRangeForRange:]", range, false);
}
NsRange NSString_paragraphRangeForRange(Environment& env, GuestAddr self, GuestAddr, NsRange range) {
  return line_range(env, self, "-[NSString paragraphRangeForRange:]", range, true);
}

// The boundaries of the kind of text unit ICU breaks at, over the whole string.
std::vector<uint32_t> break_points(const std::u16string& s, UBreakIteratorType kind) {
  // Starts with 0 because ubrk_next reports only boundaries after the first. The list ascends,
  // which the binary searches of its users need, and neighbouring entries bound one piece; empty
  // text gives just {0} and so no piece.
  std::vector<uint32_t> points{0};
  UErrorCode status = U_ZERO_ERROR;
  // The iterator reads the units in place, so s must stay alive and unchanged until ubrk_close.
  UBreakIterator* it = ubrk_open(kind, "en_US", s.data(), int32_t(s.size()), &status);
  if (U_FAILURE(status)) {
    // Without an iterator each UTF-16 unit counts as a piece. The list still runs in order from 0
    // to the length, so callers need no special case.
    for (uint32_t i = 1; i <= s.size(); i++) points.push_back(i);
    return points;
  }
  for (int32_t p = ubrk_next(it); p != UBRK_DONE; p = ubrk_next(it)) points.push_back(uint32_t(p));
  ubrk_close(it);
  return points;
}
// The composed character (a base with its marks, a surrogate pair) around each end of the range.
NsRange composed_range(const std::u16string& s, uint32_t from, uint32_t to) {
  const std::vector<uint32_t> points = break_points(s, UBRK_CHARACTER);
  // Finds the first boundary after from, so the one before it starts the character that from lies
  // in. Stepping back is possible because the list begins with 0, which is not greater than from.
  auto before = std::upper_bound(points.begin(), points.end(), from);
  const uint32_t start = *(before - 1);
  // Looks at least one unit past from, so the result covers a whole character. For e, U+0301, x
  // the boundaries are 0, 2 and 3; from = 1 and to = 2 give start 0 and end 2, the e with its
  // accent.
  auto after = std::lower_bound(points.begin(), points.end(), std::max(to, from + 1));
  const uint32_t end = after == points.end() ? uint32_t(s.size()) : *after;
  return {start, end - start};
}
NsRange NSString_rangeOfComposedCharacterSequenceAtIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  const std::u16string s = units_of(env, self);
  // An index equal to the length raises too, unlike an empty range there: no character exists at
  // that place.
  if (index >= s.size())
    objc_raise_exception(env, "NSRangeException",
                         "-[NSString rangeOfComposedCharacterSequenceAtIndex:]: Index " + std::to_string(index) +
                             " out of bounds; string length " + std::to_string(s.size()));
  return composed_range(s, index, index + 1);
}
NsRange NSString_rangeOfComposedCharacterSequencesForRange(Environment& env, GuestAddr self, GuestAddr, NsRange range) {
  const std::u16string s = units_of(env, self);
  const uint32_t to = checked_end(env, "-[NSString rangeOfComposedCharacterSequencesForRange:]", range, s.size());
  // An empty range stays empty, moved to the start of the character it falls in.
  if (range.length == 0)
    return range.location < s.size() ? NsRange{composed_range(s, range.location, range.location + 1).location, 0}
                                     : range;
  return composed_range(s, range.location, to);
}

// ---- substring enumeration ----

struct Piece {
  // Both are offsets in the whole string, not in the range searched. substring is the text itself,
  // and enclosing adds what belongs to it: the line "ab\n" at the start has {0, 2} and {0, 3}.
  NsRange substring, enclosing;
};
// Numbers, not bits: the low byte of the options holds one of them. pieces_of treats a value it
// does not test for as sentences.
enum : uint32_t { kByLines = 0, kByParagraphs = 1, kByComposed = 2, kByWords = 3, kBySentences = 4 };
// These flags lie above the low byte, so they do not disturb the kind stored there.
constexpr uint32_t kReverse = 1u << 8, kSubstringNotRequired = 1u << 9;

std::vector<Piece> pieces_of(const std::u16string& s, uint32_t from, uint32_t to, uint32_t kind) {
  std::vector<Piece> out;
  if (kind == kByLines || kind == kByParagraphs) {
    // Each round takes the line that holds the offset at, then continues where that line ends. An
    // empty range gives no piece.
    for (uint32_t at = from; at < to;) {
      Span sp = enclosing_lines(s, at, at, kind == kByParagraphs);
      // Clips the line to the range asked for. In "ab\ncd" with the range {1, 3}, the first piece
      // encloses {1, 2} and the second {3, 1}, though both lines reach beyond the range.
      const uint32_t start = std::max(sp.start, from), end = std::min(sp.end, to);
      out.push_back({{start, std::min(sp.contents_end, end) - start}, {start, end - start}});
      // Moves on by at least one unit, so the loop ends even if a line brings no progress.
      at = std::max(end, at + 1);
    }
    return out;
  }
  const UBreakIteratorType type = kind == kByComposed ? UBRK_CHARACTER : kind == kByWords ? UBRK_WORD : UBRK_SENTENCE;
  // ICU sees only the range, so both ends of the range are boundaries whatever lies outside it.
  // Offsets in this part need from added to become offsets in the string.
  const std::u16string part = s.substr(from, to - from);
  const std::vector<uint32_t> points = break_points(part, type);
  // ICU's word boundaries also surround spaces and punctuation. A stretch counts as a word when it
  // holds at least one letter or digit.
  auto is_word = [&](uint32_t a, uint32_t b) {
    for (uint32_t i = a; i < b; i++)
      if (u_isalnum(part[i])) return true;
    return false;
  };
  for (size_t k = 0; k + 1 < points.size(); k++) {
    uint32_t a = points[k], b = points[k + 1];
    if (kind == kByComposed) {
      out.push_back({{from + a, b - a}, {from + a, b - a}});
    } else if (kind == kByWords) {
      if (!is_word(a, b)) {
        // Text between words goes to the word before it. In "Hi, you", the comma and the space
        // widen the enclosing range of "Hi" to {0, 4}. Text before the first word has no such
        // owner and is left out.
        if (!out.empty()) out.back().enclosing.length = from + b - out.back().enclosing.location;
        continue;
      }
      out.push_back({{from + a, b - a}, {from + a, b - a}});
    } else {
      // Trailing white space is cut from the sentence but kept in its enclosing range: in "Hi.
      // Bye." the first sentence is {0, 3} and encloses {0, 4}.
      uint32_t e = b;
      while (e > a && u_isWhitespace(part[e - 1])) e--;
      out.push_back({{from + a, e - a}, {from + a, b - a}});
    }
  }
  return out;
}
void NSString_enumerateSubstrings(Environment& env, GuestAddr self, GuestAddr, NsRange range, uint32_t options,
                                  GuestAddr block) {
  constexpr std::string_view kMethod = "-[NSString enumerateSubstringsInRange:options:usingBlock:]";
  ns_check_block(env, block, kMethod);
  const std::u16string s = units_of(env, self);
  const uint32_t to = checked_end(env, kMethod, range, s.size());
  // The list is complete before the block is first called, and it describes the copy in s. A block
  // that edits a mutable receiver therefore does not shift the ranges still to come.
  std::vector<Piece> list = pieces_of(s, range.location, to, options & 0xFF);
  // Reverses only the order of the pieces; each range stays the same.
  if (options & kReverse) std::reverse(list.begin(), list.end());
  const bool wanted = !(options & kSubstringNotRequired);
  ns_call_block_with_stop(env, block, kMethod, list.size(), [&](uint64_t k) {
    const Piece& p = list[k];
    // Strings are made one per call and not in advance. The block gets nil when it asked for
    // ranges only.
    GuestAddr sub = wanted ? new_string(env, std::u16string_view(s).substr(p.substring.location, p.substring.length)) : 0;
    // The block's arguments as guest words, in the order of its parameters: an NSRange passed by
    // value takes two words, the location and then the length.
    return std::vector<uint32_t>{sub, p.substring.location, p.substring.length, p.enclosing.location,
                                 p.enclosing.length};
  });
}

// ---- linguistic tags ----

// The token-type scheme's tags (and the script scheme's ISO 15924 codes for words) over ICU's
// word boundaries, each token with its enclosing sentence; the other schemes' tags are nil.
constexpr uint32_t kOmitWords = 1, kOmitPunctuation = 2, kOmitWhitespace = 4, kOmitOther = 8;
// Both ranges are offsets in the whole string. A token with an empty tag is still a token: the
// enumeration reports it with nil, while linguisticTags leaves it out.
struct LinguisticToken {
  NsRange token, sentence;
  std::string tag;  // empty: nil
};
std::vector<LinguisticToken> linguistic_tokens(const std::u16string& s, uint32_t from, uint32_t to,
                                               std::string_view scheme, uint32_t options) {
  std::vector<LinguisticToken> out;
  const std::u16string part = s.substr(from, to - from);
  const std::vector<uint32_t> words = break_points(part, UBRK_WORD);
  const std::vector<uint32_t> sentences = break_points(part, UBRK_SENTENCE);
  for (size_t k = 0; k + 1 < words.size(); k++) {
    const uint32_t a = words[k], b = words[k + 1];
    // One letter or digit is enough to make a word, but white space and punctuation must hold for
    // the whole stretch, so those two start as true and are cleared by the first unit that
    // differs.
    bool alnum = false, space = true, punct = true;
    for (uint32_t i = a; i < b; i++) {
      alnum = alnum || u_isalnum(part[i]);
      space = space && u_isWhitespace(part[i]);
      punct = punct && u_ispunct(part[i]);
    }
    const char* type = alnum ? "Word" : space ? "Whitespace" : punct ? "Punctuation" : "Other";
    // Tests the kinds in the same order as the line above, so the omit bit matches the type. "3.5"
    // has digits and falls under the words bit in spite of its point.
    const uint32_t omit = alnum ? kOmitWords : space ? kOmitWhitespace : punct ? kOmitPunctuation : kOmitOther;
    if (options & omit) continue;
    LinguisticToken t;
    t.token = {from + a, b - a};
    // Finds the first sentence boundary after the token's start, with the one before it as the
    // sentence's start. With boundaries 0, 4 and 8, a token at 4 lies in the sentence from 4 to 8,
    // not in the one that ends there.
    auto it = std::upper_bound(sentences.begin(), sentences.end(), a);
    const uint32_t s_end = it == sentences.end() ? uint32_t(part.size()) : *it;
    const uint32_t s_start = it == sentences.begin() ? 0 : *(it - 1);
    t.sentence = {from + s_start, s_end - s_start};
    if (scheme == "TokenType") {
      t.tag = type;
    } else if (scheme == "Script" && alnum) {
      UErrorCode status = U_ZERO_ERROR;
      // The first character stands for the whole word. A leading surrogate is joined with the unit
      // after it, since half a pair has no script of its own.
      UChar32 c = part[a];
      if (U16_IS_LEAD(part[a]) && a + 1 < b) c = U16_GET_SUPPLEMENTARY(part[a], part[a + 1]);
      UScriptCode code = uscript_getScript(c, &status);
      // Gives the four-letter code, such as "Latn". If the lookup fails the tag stays empty, and
      // the token is kept.
      if (U_SUCCESS(status)) t.tag = uscript_getShortName(code);
    }
    out.push_back(std::move(t));
  }
  return out;
}
void NSString_enumerateLinguisticTags(Environment& env, GuestAddr self, GuestAddr, NsRange range, GuestAddr scheme,
                                      uint32_t options, GuestAddr, GuestAddr block) {
  constexpr std::string_view kMethod =
      "-[NSString enumerateLinguisticTagsInRange:scheme:options:orthography:usingBlock:]";
  ns_check_block(env, block, kMethod);
  const std::u16string s = units_of(env, self);
  const uint32_t to = checked_end(env, kMethod, range, s.size());
  // Without a scheme an empty name is passed. It matches neither scheme that has tags, so the
  // block still gets every token not omitted, each with a nil tag.
  const std::vector<LinguisticToken> list =
      linguistic_tokens(s, range.location, to, scheme ? ns_string_to_utf8(env, scheme) : std::string(), options);
  ns_call_block_with_stop(env, block, kMethod, list.size(), [&](uint64_t k) {
    const LinguisticToken& t = list[k];
    GuestAddr tag = t.tag.empty() ? 0 : ns_string_intern(env, t.tag);
    return std::vector<uint32_t>{tag, t.token.location, t.token.length, t.sentence.location, t.sentence.length};
  });
}
// The tokens' tags in order (tokens without a tag left out of both lists), and their ranges as
// NSValues through tokenRanges when it is given.
GuestAddr NSString_linguisticTags(Environment& env, GuestAddr self, GuestAddr, NsRange range, GuestAddr scheme,
                                  uint32_t options, GuestAddr, GuestAddr ranges_out) {
  constexpr std::string_view kMethod = "-[NSString linguisticTagsInRange:scheme:options:orthography:tokenRanges:]";
  const std::u16string s = units_of(env, self);
  const uint32_t to = checked_end(env, kMethod, range, s.size());
  std::vector<GuestAddr> tags, ranges;
  for (const LinguisticToken& t :
       linguistic_tokens(s, range.location, to, scheme ? ns_string_to_utf8(env, scheme) : std::string(), options)) {
    // Skipped before either list grows, so entry i of the tags and entry i of the ranges describe
    // the same token.
    if (t.tag.empty()) continue;
    tags.push_back(ns_string_intern(env, t.tag));
    // The NSValue objects are made only when the caller wants them.
    if (ranges_out) {
      const uint32_t words[] = {t.token.location, t.token.length};
      ranges.push_back(objc_send_class_message(env, "NSValue", "valueWithRange:", words).first);
    }
  }
  GuestAddr array_cls = objc_class_by_name(env, "NSArray");
  // The out array is stored even when no token was found, so the caller then reads an empty array.
  // Both arrays are autoreleased, as the caller owns neither.
  if (ranges_out)
    env_memory(env).write_u32(ranges_out, objc_autorelease(env, ns_array_new_with_objects(env, array_cls, ranges)));
  return objc_autorelease(env, ns_array_new_with_objects(env, array_cls, tags));
}

// ---- transforms ----

// An ICU transform by its identifier ("Any-Latin", "Latin-ASCII", "Any-Hex/Unicode", ...; the
// platform's transform names are such identifiers) over the range, in place: NO for an identifier
// ICU does not know; the range the result takes through updatedRange when it is given.
bool NSMutableString_applyTransform(Environment& env, GuestAddr self, GuestAddr, GuestAddr transform, bool reverse,
                                    NsRange range, GuestAddr updated_out) {
  constexpr std::string_view kMethod = "-[NSMutableString applyTransform:reverse:range:updatedRange:]";
  const std::u16string s = units_of(env, self);
  const uint32_t to = checked_end(env, kMethod, range, s.size());
  // Comes after the range check, so a bad range raises even when no transform is given.
  if (!transform) return false;
  const std::u16string id = units_of(env, transform);
  UErrorCode status = U_ZERO_ERROR;
  // createInstance hands over ownership, and the smart pointer frees the object on each of the
  // returns below.
  std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(
      icu::UnicodeString(id.data(), int32_t(id.size())), reverse ? UTRANS_REVERSE : UTRANS_FORWARD, status));
  if (U_FAILURE(status) || !t) return false;
  // Only the slice is copied, so the transform does not see the characters around the range.
  icu::UnicodeString text(s.data() + range.location, int32_t(to - range.location));
  t->transliterate(text);
  // Copied by length, since the buffer of a UnicodeString need not end in a NUL.
  const std::u16string out(text.getBuffer(), size_t(text.length()));
  // The edit goes through the receiver's own replace method, using the original range. The result
  // can have another length: "Any-Hex/Unicode" turns "A" at {2, 1} into "U+0041", and the updated
  // range is {2, 6}.
  objc_send_named(env, self, "replaceCharactersInRange:withString:", {range.location, to - range.location, new_string(env, out)});
  if (updated_out) write_range(env, updated_out, {range.location, uint32_t(out.size())});
  return true;
}

// ---- paths ----

// A path without a tilde to expand comes back as a new string the caller does not own, so it
// outlives a receiver released after the call and keeps its text when a mutable receiver changes.
GuestAddr NSString_stringByExpandingTildeInPath(Environment& env, GuestAddr self, GuestAddr) {
  const std::string path = ns_string_to_utf8(env, self);
  // "~user" names another user's home, which the phone's one user lacks: left as it is.
  if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/'))
    return ns_string_new_autoreleased(env, path);
  // Only the tilde is removed, so the slash in "~/x" joins the rest to the home path, and "~"
  // alone gives the home path itself.
  return ns_string_new_autoreleased(env, env_fs(env).home_path + path.substr(1));
}
GuestAddr NSString_stringByAbbreviatingWithTildeInPath(Environment& env, GuestAddr self, GuestAddr) {
  // Standardised first, so that a path written in a roundabout way can still be compared with the
  // home path as plain text.
  GuestAddr standard = objc_send_named(env, self, "stringByStandardizingPath");
  const std::string path = ns_string_to_utf8(env, standard);
  const std::string& home = env_fs(env).home_path;
  if (path == home) return ns_string_new_autoreleased(env, "~");
  // The slash right after the prefix is required: with a home of /a/b, the path /a/bc starts with
  // the same text but lies outside it.
  if (path.size() > home.size() && path.compare(0, home.size(), home) == 0 && path[home.size()] == '/')
    return ns_string_new_autoreleased(env, "~" + path.substr(home.size()));
  // Even when nothing is shortened, the answer is the standardised path and not the receiver.
  return standard;
}
GuestAddr NSString_stringsByAppendingPaths(Environment& env, GuestAddr self, GuestAddr, GuestAddr paths) {
  // Looked up once before the loop. Each path is joined to the unchanged receiver, so the results
  // stand side by side in the order given and do not build on each other.
  GuestAddr append = objc_intern_selector(env, "stringByAppendingPathComponent:");
  std::vector<GuestAddr> out;
  for (GuestAddr p : ns_array_to_vec(env, paths)) out.push_back(objc_send_message(env, self, append, {p}).first);
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), out));
}
// The names in the receiver's folder that start with its last component (of the given
// extensions, when a list is given): their number, the matches as full paths and, in the out
// string, the longest start they share.
uint32_t NSString_completePathIntoString(Environment& env, GuestAddr self, GuestAddr, GuestAddr out_string,
                                         uint32_t case_sensitive, GuestAddr matches_out, GuestAddr filter_types) {
  const std::string path = ns_string_to_utf8(env, objc_send_named(env, self, "stringByExpandingTildeInPath"));
  const size_t slash = path.rfind('/');
  // Without a slash the current folder is searched. A slash at the very start must stay, or "/etc"
  // would leave an empty folder name: it splits into "/" and "etc", while "/usr/lo" splits into
  // "/usr" and "lo".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  // Empty when the path ends in a slash, and then each name in the folder matches.
  const std::string stem = slash == std::string::npos ? path : path.substr(slash + 1);
  GuestAddr manager = objc_send_class_message(env, "NSFileManager", "defaultManager", {}).first;
  GuestAddr names = objc_send_named(env, manager, "contentsOfDirectoryAtPath:error:",
                                    {ns_string_new_autoreleased(env, folder), 0});
  std::vector<std::string> types;
  for (GuestAddr t : ns_array_to_vec(env, filter_types)) types.push_back(ns_string_to_utf8(env, t));
  auto lower = [](std::string t) {
    // The cast is needed because tolower is undefined for negative values other than EOF. It works
    // byte by byte, so the length stays the same and the prefix comparison below remains valid.
    for (char& c : t) c = char(std::tolower(uint8_t(c)));
    return t;
  };
  std::vector<std::string> found;
  for (GuestAddr n : ns_array_to_vec(env, names)) {
    const std::string name = ns_string_to_utf8(env, n);
    const bool starts = case_sensitive & 0xFF ? name.compare(0, stem.size(), stem) == 0
                                              : lower(name).compare(0, stem.size(), lower(stem)) == 0;
    if (!starts || name.size() < stem.size()) continue;
    // An empty list of types filters nothing.
    if (!types.empty()) {
      const size_t dot = name.rfind('.');
      // The text after the last dot, without the dot. It is compared exactly, even when the name
      // itself was matched without regard to case.
      const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
      if (std::find(types.begin(), types.end(), ext) == types.end()) continue;
    }
    // The root is dropped before the slash is added, which gives "/etc" and not "//etc".
    found.push_back((folder == "/" ? "" : folder) + "/" + name);
  }
  // Sorting makes the order of the matches independent of the order in which the folder was
  // listed.
  std::sort(found.begin(), found.end());
  if (matches_out) {
    std::vector<GuestAddr> list;
    for (const std::string& f : found) list.push_back(ns_string_new_autoreleased(env, f));
    write_word(env, matches_out, objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), list)));
  }
  // With no match the out string is left as the caller had it, although the matches array above is
  // still written, empty.
  if (out_string && !found.empty()) {
    std::string common = found.front();
    for (const std::string& f : found) {
      size_t n = 0;
      while (n < common.size() && n < f.size() && common[n] == f[n]) n++;
      // Shrinks to what this path shares with those before it: "/a/read.me" and then "/a/ready"
      // leave "/a/read".
      common.resize(n);
    }
    write_word(env, out_string, ns_string_new_autoreleased(env, common));
  }
  return uint32_t(found.size());
}

// Each selector is tied to a function whose parameters after self and the selector follow the
// selector's colons in order, so a new entry must keep the two in step.
constexpr HostMethod kClassMethods[] = {
    {"availableStringEncodings", host_fn<&NSString_class_availableStringEncodings>},
    {"localizedNameOfStringEncoding:", host_fn<&NSString_class_localizedNameOfStringEncoding>},
    {"stringWithCString:length:", host_fn<&NSString_class_stringWithCString_length>},
    {"stringWithContentsOfFile:usedEncoding:error:", host_fn<&NSString_class_stringWithContentsOfFile_usedEncoding>},
    {"stringWithContentsOfURL:", host_fn<&NSString_class_stringWithContentsOfURL>},
};
constexpr HostMethod kInstanceMethods[] = {
    {"maximumLengthOfBytesUsingEncoding:", host_fn<&NSString_maximumLengthOfBytesUsingEncoding>},
    {"fastestEncoding", host_fn<&NSString_fastestEncoding>},
    {"smallestEncoding", host_fn<&NSString_smallestEncoding>},
    {"lossyCString", host_fn<&NSString_lossyCString>},
    {"cStringLength", host_fn<&NSString_cStringLength>},
    {"getCString:", host_fn<&NSString_getCString>},
    {"getCString:maxLength:", host_fn<&NSString_getCString_maxLength>},
    {"getCString:maxLength:range:remainingRange:", host_fn<&NSString_getCString_maxLength_range>},
    {"initWithCString:length:", host_fn<&NSString_initWithCString_length>},
    {"getFileSystemRepresentation:maxLength:", host_fn<&NSString_getFileSystemRepresentation>},
    {"initWithContentsOfFile:", host_fn<&NSString_initWithContentsOfFile>},
    {"initWithContentsOfURL:", host_fn<&NSString_initWithContentsOfURL>},
    {"initWithContentsOfURL:usedEncoding:error:", host_fn<&NSString_initWithContentsOfURL_usedEncoding>},
    {"writeToFile:atomically:", host_fn<&NSString_writeToFile_atomically>},
    {"writeToURL:atomically:", host_fn<&NSString_writeToURL_atomically>},
    {"writeToURL:atomically:encoding:error:", host_fn<&NSString_writeToURL_atomically_encoding>},
    {"propertyListFromStringsFileFormat", host_fn<&NSString_propertyListFromStringsFileFormat>},
    {"uppercaseStringWithLocale:", host_fn<&NSString_uppercaseStringWithLocale>},
    {"capitalizedStringWithLocale:", host_fn<&NSString_capitalizedStringWithLocale>},
    {"decomposedStringWithCanonicalMapping", host_fn<&NSString_decomposedCanonical>},
    {"decomposedStringWithCompatibilityMapping", host_fn<&NSString_decomposedCompatibility>},
    {"precomposedStringWithCanonicalMapping", host_fn<&NSString_precomposedCanonical>},
    {"precomposedStringWithCompatibilityMapping", host_fn<&NSString_precomposedCompatibility>},
    {"stringByFoldingWithOptions:locale:", host_fn<&NSString_stringByFoldingWithOptions>},
    {"commonPrefixWithString:options:", host_fn<&NSString_commonPrefixWithString>},
    {"getLineStart:end:contentsEnd:forRange:", host_fn<&NSString_getLineStart>},
    {"getParagraphStart:end:contentsEnd:forRange:", host_fn<&NSString_getParagraphStart>},
    {"lineRangeForRange:", host_fn<&NSString_lineRangeForRange>},
    {"paragraphRangeForRange:", host_fn<&NSString_paragraphRangeForRange>},
    {"rangeOfComposedCharacterSequenceAtIndex:", host_fn<&NSString_rangeOfComposedCharacterSequenceAtIndex>},
    {"rangeOfComposedCharacterSequencesForRange:", host_fn<&NSString_rangeOfComposedCharacterSequencesForRange>},
    {"enumerateSubstringsInRange:options:usingBlock:", host_fn<&NSString_enumerateSubstrings>},
    {"stringByExpandingTildeInPath", host_fn<&NSString_stringByExpandingTildeInPath>},
    {"stringByAbbreviatingWithTildeInPath", host_fn<&NSString_stringByAbbreviatingWithTildeInPath>},
    {"stringsByAppendingPaths:", host_fn<&NSString_stringsByAppendingPaths>},
    {"completePathIntoString:caseSensitive:matchesIntoArray:filterTypes:", host_fn<&NSString_completePathIntoString>},
    {"enumerateLinguisticTagsInRange:scheme:options:orthography:usingBlock:", host_fn<&NSString_enumerateLinguisticTags>},
    {"linguisticTagsInRange:scheme:options:orthography:tokenRanges:", host_fn<&NSString_linguisticTags>},
};
// Held apart from the NSString methods because it changes the receiver, which only a mutable
// string allows.
constexpr HostMethod kMutableInstanceMethods[] = {
    {"applyTransform:reverse:range:updatedRange:", host_fn<&NSMutableString_applyTransform>},
};
constexpr HostCategoryDescriptor kCategories[] = {
    {"NSString", kClassMethods, kInstanceMethods},
    {"NSMutableString", {}, kMutableInstanceMethods},
};

}  // namespace

// The table has static storage, so the span remains valid for as long as the program runs.
std::span<const HostCategoryDescriptor> foundation_string_member_categories() { return kCategories; }

}  // namespace vh
