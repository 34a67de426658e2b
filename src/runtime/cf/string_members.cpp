// The rest of the CFString functions: Pascal and file-system strings, the NoCopy and va_list
// creators, finding (ranges, a character set, every occurrence) and replacing, the line,
// paragraph and composed-character bounds, padding, folding, normalising and transforming a
// mutable string, and the encoding queries (names, Windows code pages, the available list). They
// work on the same NSString objects as the rest of CF, through the equivalent NSString message
// where one exists and over the UTF-16 units otherwise. A CFRange is two words, location then
// length; kCFNotFound is -1.
#include <unicode/utrans.h>

#include <algorithm>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/env.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_search.h"
#include "runtime/foundation/string_text.h"
#include "runtime/libc/format.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/encoding_text.h"
#include "runtime/cf/internal.h"
#include "runtime/cf/state.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"

namespace vh {

using namespace cf_detail;

namespace {

constexpr int32_t kCfNotFound = -1;
// Doubles as the answer for an encoding or code page without a counterpart and as the terminator
// of the list of available encodings.
constexpr uint32_t kCfInvalidEncoding = 0xFFFFFFFFu;

// The by-value finders answer this for "nothing found". The finders that return a bool leave the
// app's result range unwritten instead.
constexpr CfRange kNoRange{kCfNotFound, 0};

// The span borrows the text's bytes and is valid only as long as they are, so callers build it
// inside the call that consumes it.
std::span<const uint8_t> byte_span(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// The string's UTF-16 units.
std::u16string units_of(Environment& env, GuestAddr str) { return ns_utf16_units(ns_string_to_utf8(env, str)); }

// Replaces a mutable string's text.
void set_text(Environment& env, GuestAddr str, std::string_view text) {
  // The text is changed in place through a message, so the app's reference to str keeps its
  // identity. The temporary belongs to this function and is released once the message has
  // returned.
  GuestAddr temporary = ns_string_from_utf8(env, text);
  send(env, str, "setString:", {temporary});
  objc_release(env, temporary);
}
void append_text(Environment& env, GuestAddr str, std::string_view text) {
  // The counterpart of set_text that keeps the present text and adds to its end, with the same
  // ownership of the temporary.
  GuestAddr temporary = ns_string_from_utf8(env, text);
  send(env, str, "appendString:", {temporary});
  objc_release(env, temporary);
}

// A message that answers an NSRange, through a scratch block of the guest heap.
CfRange send_range(Environment& env, GuestAddr receiver, std::string_view selector, std::initializer_list<uint32_t> args) {
  // An NSRange comes back through memory rather than in registers, so the message needs a guest
  // address to write its two words to. The block is zeroed first, so a message that writes nothing
  // reads back as {0, 0}.
  GuestAddr scratch = env_heap(env).alloc(8);
  mem(env).fill(scratch, 0, 8);
  objc_send_message_stret(env, scratch, receiver, objc_intern_selector(env, selector),
                          std::span<const uint32_t>(args.begin(), args.size()));
  // Both words are copied out before the block is freed.
  CfRange r{int32_t(mem(env).read_u32(scratch)), int32_t(mem(env).read_u32(scratch + 4))};
  env_heap(env).free(scratch);
  // NSNotFound is 0x7FFFFFFF in a 32-bit process, while CF's value is -1. The unsigned comparison
  // catches both, since -1 reads as 0xFFFFFFFF, and any such location becomes {-1, 0}, so callers
  // need to test only for kCfNotFound.
  if (uint32_t(r.location) >= 0x7FFFFFFFu) return kNoRange;
  return r;
}
void write_range(Environment& env, GuestAddr out, CfRange r) {
  // A NULL out pointer means the app does not want the range, so finders can pass their result
  // argument on unchecked.
  if (!out) return;
  mem(env).write_u32(out, uint32_t(r.location));
  mem(env).write_u32(out + 4, uint32_t(r.length));
}

// ---- C, Pascal and file-system strings

// The Pascal string's bytes: its length byte, then that many bytes.
std::vector<uint8_t> pascal_bytes(Environment& env, GuestAddr pstr) {
  // NULL reads as an empty string, the same as a length byte of 0.
  if (!pstr) return {};
  // The bytes 03 61 62 63 give the three bytes 61 62 63. The length byte bounds the read, so there
  // is no search for a terminating zero and a zero may be part of the text.
  return read_bytes(env, pstr + 1, mem(env).read_u8(pstr));
}
void CFStringAppendCString(Environment& env, GuestAddr str, GuestAddr cstr, uint32_t encoding) {
  GuestAddr piece = cf_string_from_encoded_bytes(env, byte_span(mem(env).cstr_bytes(cstr)), encoding, false,
                                                 "CFStringAppendCString");
  // Without a converted piece str stays as it was; the function has no result through which to
  // tell the app.
  if (!piece) return;
  send(env, str, "appendString:", {piece});
  objc_release(env, piece);
}
void CFStringAppendPascalString(Environment& env, GuestAddr str, GuestAddr pstr, uint32_t encoding) {
  // The same path as CFStringAppendCString, except that the length byte and not a terminating zero
  // ends the text.
  GuestAddr piece = cf_string_from_encoded_bytes(env, pascal_bytes(env, pstr), encoding, false, "CFStringAppendPascalString");
  if (!piece) return;
  send(env, str, "appendString:", {piece});
  objc_release(env, piece);
}
GuestAddr CFStringCreateWithPascalString(Environment& env, GuestAddr, GuestAddr pstr, uint32_t encoding) {
  return cf_string_from_encoded_bytes(env, pascal_bytes(env, pstr), encoding, false, "CFStringCreateWithPascalString");
}
GuestAddr CFStringCreateWithPascalStringNoCopy(Environment& env, GuestAddr, GuestAddr pstr, uint32_t encoding,
                                               GuestAddr deallocator) {
  // The string is made from a host copy of the bytes, not from the app's buffer, so later writes
  // to that buffer do not show in the string.
  GuestAddr str = cf_string_from_encoded_bytes(env, pascal_bytes(env, pstr), encoding, false,
                                               "CFStringCreateWithPascalStringNoCopy");
  // The buffer and its deallocator are handed over only after the bytes have been read. This
  // happens even when the conversion gave no string.
  cf_take_app_buffer(env, str, pstr, deallocator);
  return str;
}
// The text as a Pascal string: a length byte (at most 255, and below the buffer's size) and
// the bytes in the encoding; false, the buffer untouched, when it does not fit or the encoding
// lacks a character.
bool CFStringGetPascalString(Environment& env, GuestAddr str, GuestAddr buffer, int32_t size, uint32_t encoding) {
  cf_check_encoding(env, encoding, "CFStringGetPascalString");
  // The conversion reports how many units it got through. A count below the string's length means
  // that it stopped early, at a character the encoding lacks.
  CfConvertedUnits c = cf_convert_units(units_of(env, str), encoding, 0, false, std::nullopt);
  const std::u16string all = units_of(env, str);
  // The buffer has to hold the length byte as well, so the byte count must be strictly below size:
  // 5 bytes fit in a size of 6 but not of 5. The size is tested for being positive before the
  // cast, since -1 would otherwise become a huge unsigned room.
  if (c.units != all.size() || c.bytes.size() > 255 || size <= 0 || c.bytes.size() >= uint32_t(size)) return false;
  // The check spans the length byte and the text together, before either is written.
  mem(env).check_write(buffer, GuestSize(c.bytes.size() + 1));
  mem(env).write_u8(buffer, uint8_t(c.bytes.size()));
  mem(env).write_bytes(buffer + 1, c.bytes);
  return true;
}
// No string keeps its text as a Pascal string, so there is no inner pointer to give.
GuestAddr CFStringGetPascalStringPtr(Environment&, GuestAddr, uint32_t) { return 0; }
GuestAddr CFStringCreateWithFileSystemRepresentation(Environment& env, GuestAddr, GuestAddr buffer) {
  // NULL gives no string here, unlike a NULL Pascal string, which reads as empty.
  if (!buffer) return 0;
  return cf_string_from_encoded_bytes(env, byte_span(mem(env).cstr_bytes(buffer)), kCfUtf8, false,
                                      "CFStringCreateWithFileSystemRepresentation");
}
bool CFStringGetFileSystemRepresentation(Environment& env, GuestAddr str, GuestAddr buffer, int32_t size) {
  // A negative size has to be refused before the cast, which would turn it into a very large
  // maxLength.
  if (!str || size <= 0) return false;
  // The message answers a BOOL, which is one byte, so only the low byte of the result word counts.
  return send(env, str, "getFileSystemRepresentation:maxLength:", {buffer, uint32_t(size)}) & 0xFF;
}
// Three UTF-8 bytes for each UTF-16 unit at most, and the terminating zero.
int32_t CFStringGetMaximumSizeOfFileSystemRepresentation(Environment& env, GuestAddr str) {
  // The product is taken in 64 bits and then cut to the largest int32_t. Four units give 13; above
  // 715827882 units the result stays at 0x7FFFFFFF. A surrogate pair needs 4 bytes for its two
  // units, which is within the 6 counted for it.
  int64_t n = int64_t(ns_utf16_length(ns_string_to_utf8(env, str))) * 3 + 1;
  return int32_t(std::min<int64_t>(n, 0x7FFFFFFF));
}
GuestAddr CFStringCreateWithBytesNoCopy(Environment& env, GuestAddr, GuestAddr bytes, int32_t count, uint32_t encoding,
                                        bool external, GuestAddr deallocator) {
  // Here the app chooses the external flag, while the C, Pascal and file-system creators pass
  // false.
  GuestAddr str = cf_string_from_encoded_bytes(env, read_bytes(env, bytes, count), encoding, external,
                                               "CFStringCreateWithBytesNoCopy");
  cf_take_app_buffer(env, str, bytes, deallocator);
  return str;
}
GuestAddr CFStringCreateWithCharactersNoCopy(Environment& env, GuestAddr, GuestAddr characters, int32_t count,
                                             GuestAddr deallocator) {
  // The count is in UTF-16 units, not bytes. The units are read and turned into UTF-8 text before
  // the buffer is handed over below.
  GuestAddr str = ns_string_from_utf8(env, ns_text_from_units(read_units(env, characters, count)));
  cf_take_app_buffer(env, str, characters, deallocator);
  return str;
}

// ---- formats

GuestAddr CFStringCreateWithFormatAndArguments(Environment& env, GuestAddr, GuestAddr, GuestAddr format,
                                               GuestAddr va_list) {
  // The va_list is turned into the same GuestVarArgs that the variadic functions receive, so
  // ns_string_format serves both forms.
  GuestVarArgs args = libc_va_list_args(env, va_list);
  return ns_string_from_utf8(env, ns_string_format(env, format, args));
}
void CFStringAppendFormatAndArguments(Environment& env, GuestAddr str, GuestAddr, GuestAddr format, GuestAddr va_list) {
  GuestVarArgs args = libc_va_list_args(env, va_list);
  append_text(env, str, ns_string_format(env, format, args));
}
GuestAddr CFStringCreateByCombiningStrings(Environment& env, GuestAddr, GuestAddr array, GuestAddr separator) {
  // A NULL array gives a new empty string rather than NULL, so the caller owns a result to release
  // here too.
  if (!array) return ns_string_from_utf8(env, "");
  // A NULL separator joins the pieces with nothing between them: "a" and "b" become "ab".
  GuestAddr sep = separator ? separator : ns_string_intern(env, "");
  // The joined string comes back autoreleased, and the retain gives the caller the reference that
  // a Create function promises.
  return objc_retain(env, send(env, array, "componentsJoinedByString:", {sep}));
}

// ---- comparing and finding

// The range of the string's units, checked: fatal under the function's name when it is not inside.
std::pair<uint32_t, uint32_t> checked_range(Environment& env, GuestAddr str, int32_t location, int32_t length,
                                            std::string_view function) {
  // Called only for its check; the units it returns are dropped.
  cf_string_units_in_range(env, str, location, length, function);
  // The second value is the end of the range, not its length: location 2 and length 3 give {2, 5}.
  // The sum cannot overflow, because the check has already held it to the string's length.
  return {uint32_t(location), uint32_t(location) + uint32_t(length)};
}
int32_t CFStringCompareWithOptions(Environment& env, GuestAddr a, GuestAddr b, int32_t location, int32_t length,
                                   uint32_t options) {
  // The range belongs to a alone, and b is compared whole. Checking it first makes a bad range
  // fail under the CF function's name and not inside the message.
  checked_range(env, a, location, length, "CFStringCompareWithOptions");
  return int32_t(send(env, a, "compare:options:range:", {b, options, uint32_t(location), uint32_t(length)}));
}
// The device's one locale is en_US: a locale changes nothing.
int32_t CFStringCompareWithOptionsAndLocale(Environment& env, GuestAddr a, GuestAddr b, int32_t location,
                                            int32_t length, uint32_t options, GuestAddr) {
  return CFStringCompareWithOptions(env, a, b, location, length, options);
}
std::optional<CfRange> find_in(Environment& env, GuestAddr str, GuestAddr find, uint32_t start, uint32_t end,
                               uint32_t options) {
  // The bounds are a start and an exclusive end, as checked_range gives them, and not a location
  // and a length. The finders that take a string to look for come through here, so an empty one is
  // found nowhere in all of them.
  const std::u16string needle = units_of(env, find);
  if (needle.empty()) return std::nullopt;
  std::optional<NsUnitsMatch> m = ns_string_find_range(units_of(env, str), needle, options, start, end);
  if (!m) return std::nullopt;
  // The length is the match's own, which callers must use to step past it, rather than the length
  // of the searched-for text.
  return CfRange{int32_t(m->location), int32_t(m->length)};
}
CfRange CFStringFind(Environment& env, GuestAddr str, GuestAddr find, uint32_t options) {
  const uint32_t n = ns_utf16_length(ns_string_to_utf8(env, str));
  return find_in(env, str, find, 0, n, options).value_or(kNoRange);
}
bool CFStringFindWithOptions(Environment& env, GuestAddr str, GuestAddr find, int32_t location, int32_t length,
                             uint32_t options, GuestAddr result) {
  auto [start, end] = checked_range(env, str, location, length, "CFStringFindWithOptions");
  std::optional<CfRange> r = find_in(env, str, find, start, end, options);
  // Without a match the app's range keeps its old contents, and only the returned false tells the
  // app so.
  if (r) write_range(env, result, *r);
  return r.has_value();
}
bool CFStringFindWithOptionsAndLocale(Environment& env, GuestAddr str, GuestAddr find, int32_t location,
                                      int32_t length, uint32_t options, GuestAddr, GuestAddr result) {
  return CFStringFindWithOptions(env, str, find, location, length, options, result);
}
bool CFStringFindCharacterFromSet(Environment& env, GuestAddr str, GuestAddr set, int32_t location, int32_t length,
                                  uint32_t options, GuestAddr result) {
  checked_range(env, str, location, length, "CFStringFindCharacterFromSet");
  CfRange r = send_range(env, str, "rangeOfCharacterFromSet:options:range:",
                         {set, options, uint32_t(location), uint32_t(length)});
  // Testing for kCfNotFound is enough because send_range has already turned NSNotFound into it.
  if (r.location == kCfNotFound) return false;
  write_range(env, result, r);
  return true;
}
// Every occurrence within the range, first to last (last to first with kCFCompareBackwards), as
// a CFArray whose values point at CFRanges kept with the array; NULL when there is none.
GuestAddr CFStringCreateArrayWithFindResults(Environment& env, GuestAddr, GuestAddr str, GuestAddr find,
                                             int32_t location, int32_t length, uint32_t options) {
  auto [start, end] = checked_range(env, str, location, length, "CFStringCreateArrayWithFindResults");
  std::vector<CfRange> found;
  const bool backwards = options & kNsBackwards;
  // Each match shrinks the bounds, so matches never overlap. Finding "aa" in "aaaa" gives {0, 2},
  // moves start to 2, gives {2, 2}, moves start to 4 and ends. Backwards it gives {2, 2}, moves
  // end to 2, gives {0, 2} and ends.
  while (start < end) {
    std::optional<CfRange> r = find_in(env, str, find, start, end, options);
    // A match of length zero would leave start where it is, and the loop would not end.
    if (!r || r->length == 0) break;
    found.push_back(*r);
    if (backwards) end = uint32_t(r->location);
    else start = uint32_t(r->location + r->length);
    // An anchored search can match only at the edge of the range, so it must not go on from the
    // edge the first match has just moved.
    if (options & kNsAnchored) break;
  }
  // Leaving before the allocation means that no block exists when there is no array to keep it.
  if (found.empty()) return 0;
  // One block holds all the ranges, 8 bytes each, so the third range lies at offset 16. The
  // array's values are raw addresses into this block, not objects.
  GuestAddr block = env_heap(env).alloc(GuestSize(found.size() * 8));
  std::vector<uint32_t> pointers;
  for (size_t i = 0; i < found.size(); ++i) {
    write_range(env, block + GuestAddr(8 * i), found[i]);
    pointers.push_back(block + GuestAddr(8 * i));
  }
  GuestAddr array = cf_raw_array_new(env, std::move(pointers));
  // The block has to live as long as the array, whose values point into it, so it is tied to the
  // array and not freed here.
  cf_take_app_buffer(env, array, block, 0);
  return array;
}
// Replaces every occurrence within the range; the number replaced.
int32_t CFStringFindAndReplace(Environment& env, GuestAddr str, GuestAddr find, GuestAddr replacement, int32_t location,
                               int32_t length, uint32_t options) {
  checked_range(env, str, location, length, "CFStringFindAndReplace");
  // The result holds the units of the whole string, not just of the range, which is why it can
  // replace the entire text below.
  NsUnitsReplaced r = ns_units_replace_in_range(units_of(env, str), units_of(env, find), units_of(env, replacement),
                                                options, uint32_t(location), uint32_t(length));
  // With nothing replaced, the string is sent no message at all.
  if (r.count) set_text(env, str, ns_text_from_units(r.units));
  return int32_t(r.count);
}

// ---- bounds

void CFStringGetLineBounds(Environment& env, GuestAddr str, int32_t location, int32_t length, GuestAddr begin,
                           GuestAddr end, GuestAddr contents_end) {
  checked_range(env, str, location, length, "CFStringGetLineBounds");
  // The three out pointers are guest addresses that the message itself fills in, and NSString
  // accepts NULL for those the app does not want.
  send(env, str, "getLineStart:end:contentsEnd:forRange:", {begin, end, contents_end, uint32_t(location), uint32_t(length)});
}
void CFStringGetParagraphBounds(Environment& env, GuestAddr str, int32_t location, int32_t length, GuestAddr begin,
                                GuestAddr end, GuestAddr contents_end) {
  checked_range(env, str, location, length, "CFStringGetParagraphBounds");
  send(env, str, "getParagraphStart:end:contentsEnd:forRange:",
       {begin, end, contents_end, uint32_t(location), uint32_t(length)});
}
CfRange CFStringGetRangeOfComposedCharactersAtIndex(Environment& env, GuestAddr str, int32_t index) {
  // Asking for one unit at the index makes an index equal to the length fatal: in a string of 3
  // units, index 3 needs 3 + 1 units.
  cf_string_units_in_range(env, str, index, 1, "CFStringGetRangeOfComposedCharactersAtIndex");
  // The range may begin before the index: for a surrogate pair at units 0 and 1, index 1 gives {0,
  // 2}.
  return send_range(env, str, "rangeOfComposedCharacterSequenceAtIndex:", {uint32_t(index)});
}

// ---- changing a mutable string

// Cut to the length, or padded to it with the pad's characters from the index on.
void CFStringPad(Environment& env, GuestAddr str, GuestAddr pad, int32_t length, int32_t index) {
  const std::u16string s = units_of(env, str);
  if (length < 0) return;
  const std::u16string pad_units = pad ? units_of(env, pad) : std::u16string();
  // Only lengthening needs a pad and an index inside it; when they are missing or out of range the
  // string stays unchanged. With the pad "xy", index 2 is already outside. Cutting passes this
  // test with any pad, NULL included.
  if (uint32_t(length) > s.size() && (pad_units.empty() || index < 0 || uint32_t(index) >= pad_units.size())) return;
  // A negative index gets this far only when the text is cut or keeps its length, and it is raised
  // to 0 so that the cast stays small.
  set_text(env, str, ns_text_from_units(ns_string_pad_units(s, pad_units, uint32_t(length), uint32_t(std::max(index, 0)))));
}
void CFStringFold(Environment& env, GuestAddr str, uint32_t options, GuestAddr locale) {
  // The message answers a new string and leaves str alone, so the folded text is copied back into
  // str.
  GuestAddr folded = send(env, str, "stringByFoldingWithOptions:locale:", {options, locale});
  set_text(env, str, ns_string_to_utf8(env, folded));
}
// kCFStringNormalizationFormD, KD, C, KC.
void CFStringNormalize(Environment& env, GuestAddr str, int32_t form) {
  static constexpr std::string_view kSelectors[] = {
      "decomposedStringWithCanonicalMapping", "decomposedStringWithCompatibilityMapping",
      "precomposedStringWithCanonicalMapping", "precomposedStringWithCompatibilityMapping"};
  // The form indexes the table directly, so the table's order must stay that of the constants, and
  // other values leave the string unchanged.
  if (form < 0 || form > 3) return;
  set_text(env, str, ns_string_to_utf8(env, send(env, str, kSelectors[form])));
}
// The ICU transform the identifier names: the kCFStringTransform constants' own texts, and any
// other identifier ICU knows. True when the transform ran; the range (NULL: the whole string)
// then covers the transformed text.
bool CFStringTransform(Environment& env, GuestAddr str, GuestAddr range, GuestAddr transform, bool reverse) {
  if (!str || !transform) return false;
  std::u16string units = units_of(env, str);
  uint32_t start = 0, limit = uint32_t(units.size());
  if (range) {
    const int32_t location = int32_t(mem(env).read_u32(range)), length = int32_t(mem(env).read_u32(range + 4));
    cf_string_units_in_range(env, str, location, length, "CFStringTransform");
    // These are bounds within the whole string. ICU gets all the text but changes only what lies
    // between them, so it can use the text around the range as context.
    start = uint32_t(location), limit = uint32_t(location) + uint32_t(length);
  }
  std::u16string id = units_of(env, transform);
  // ICU's name for this transform is Han-Latin; other identifiers go to ICU as they are.
  if (id == u"Mandarin-Latin") id = u"Han-Latin";
  UErrorCode status = U_ZERO_ERROR;
  UParseError parse{};
  UTransliterator* t = utrans_openU(reinterpret_cast<const UChar*>(id.data()), int32_t(id.size()),
                                    reverse ? UTRANS_REVERSE : UTRANS_FORWARD, nullptr, 0, &parse, &status);
  // An identifier ICU cannot open, or cannot open in reverse, ends here with the string and the
  // range untouched.
  if (U_FAILURE(status) || !t) return false;
  // The transformed text may grow: room for four times the range, more when ICU asks for it.
  std::u16string buffer = units;
  int32_t text_length = int32_t(buffer.size()), new_limit = int32_t(limit);
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Each attempt starts again from the original text, since one that overflowed may have left
    // the buffer partly transformed.
    buffer = units;
    // The room is added to the string's full length and is at least 64 units. A range of 10 units
    // gets 64 more and then 160; one of 100 units gets 400 and then 1600.
    buffer.resize(units.size() + std::max<size_t>(64, size_t(limit - start) * (attempt ? 16 : 4)));
    // ICU updates both values in place, so they must be set back before a second attempt.
    text_length = int32_t(units.size()), new_limit = int32_t(limit);
    status = U_ZERO_ERROR;
    utrans_transUChars(t, reinterpret_cast<UChar*>(buffer.data()), &text_length, int32_t(buffer.size()), int32_t(start),
                       &new_limit, &status);
    // Only an overflow is worth another attempt. If the second one overflows too, the status stays
    // a failure and the function answers false below.
    if (status != U_BUFFER_OVERFLOW_ERROR) break;
  }
  // Closed before the status is looked at, so that success and failure both release the
  // transliterator.
  utrans_close(t);
  if (U_FAILURE(status)) return false;
  // Drops the spare room, which would otherwise end up in the string as zero units.
  buffer.resize(size_t(text_length));
  set_text(env, str, ns_text_from_units(buffer));
  // Only the end of the range moves. If the range {2, 3} grows to 5 units, new_limit is 7 and the
  // app reads back {2, 5}.
  if (range) write_range(env, range, CfRange{int32_t(start), new_limit - int32_t(start)});
  return true;
}

// ---- encodings

// The Windows code page of each encoding that has one.
struct CodePage {
  uint32_t encoding;
  uint32_t code_page;
};
// Both lookups scan from the top and take the first match. Several encodings share a code page, as
// kCfUnicode and kCfUtf16LE share 1200, so the order of the rows matters when looking up by code
// page.
constexpr CodePage kCodePages[] = {
    {kCfWindowsLatin1, 1252}, {kCfLatin1, 28591}, {kCfAscii, 20127},    {kCfMacRoman, 10000},
    {kCfUtf8, 65001},         {kCfUnicode, 1200}, {kCfUtf16LE, 1200},   {kCfUtf16BE, 1201},
    {kCfUtf32LE, 12000},      {kCfUtf32, 12000},  {kCfUtf32BE, 12001},
};
uint32_t CFStringConvertEncodingToWindowsCodepage(Environment&, uint32_t encoding) {
  for (const CodePage& c : kCodePages)
    if (c.encoding == encoding) return c.code_page;
  return kCfInvalidEncoding;
}
// The code pages of UTF-16 and UTF-32 are their little-endian forms.
uint32_t CFStringConvertWindowsCodepageToEncoding(Environment&, uint32_t code_page) {
  // Without this test the scan would meet the kCfUnicode row first. For 12000 the table already
  // has kCfUtf32LE ahead of kCfUtf32, and the test below makes that answer independent of the
  // order.
  if (code_page == 1200) return kCfUtf16LE;
  if (code_page == 12000) return kCfUtf32LE;
  for (const CodePage& c : kCodePages)
    if (c.code_page == code_page) return c.encoding;
  return kCfInvalidEncoding;
}
// The encodings the byte conversions serve.
constexpr uint32_t kAvailable[] = {kCfMacRoman, kCfUnicode, kCfLatin1, kCfWindowsLatin1, kCfAscii, kCfUtf8,
                                   kCfUtf32,    kCfUtf16BE, kCfUtf16LE, kCfUtf32BE,      kCfUtf32LE};
// This asks the converter and not kAvailable, so a change to the supported encodings has to be
// made in both for the list and this answer to agree.
bool CFStringIsEncodingAvailable(Environment&, uint32_t encoding) { return cf_encoding_supported(encoding); }
// A permanent block of the available encodings ended by kCFStringEncodingInvalidId.
GuestAddr CFStringGetListOfAvailableEncodings(Environment& env) {
  CfState& s = cf_state(env);
  // The block is built on the first call and its address kept in the CF state; later calls give
  // the same address, so the app must not free it.
  if (!s.available_encodings) {
    // Eleven encodings take 44 bytes, and the terminator follows at offset 44, making 48 in all.
    GuestAddr block = env_heap(env).alloc(GuestSize(sizeof kAvailable + 4));
    for (size_t i = 0; i < std::size(kAvailable); ++i) mem(env).write_u32(block + GuestAddr(4 * i), kAvailable[i]);
    mem(env).write_u32(block + GuestAddr(sizeof kAvailable), kCfInvalidEncoding);
    cf_state(env).available_encodings = block;
  }
  return cf_state(env).available_encodings;
}
uint32_t CFStringGetSystemEncoding(Environment&) { return kCfMacRoman; }
// The system encoding when it holds every character, else Unicode.
uint32_t CFStringGetSmallestEncoding(Environment& env, GuestAddr str) {
  const std::u16string units = units_of(env, str);
  // As in CFStringGetPascalString, a conversion that got through every unit means the encoding
  // holds them all. "abc" therefore gives Mac OS Roman, and one character outside it turns the
  // answer to Unicode.
  return cf_convert_units(units, kCfMacRoman, 0, false, std::nullopt).units == units.size() ? kCfMacRoman : kCfUnicode;
}
// The Mac OS encoding of the same script: Mac OS Roman for the Western ones, Unicode for the
// Unicode forms.
uint32_t CFStringGetMostCompatibleMacStringEncoding(Environment&, uint32_t encoding) {
  switch (encoding) {
    case kCfMacRoman: case kCfLatin1: case kCfWindowsLatin1: case kCfAscii: return kCfMacRoman;
    case kCfUnicode: case kCfUtf8: case kCfUtf32: case kCfUtf16BE: case kCfUtf16LE: case kCfUtf32BE: case kCfUtf32LE:
      return kCfUnicode;
    // An encoding outside the two groups has no Mac counterpart here, so a newly supported one
    // needs its own case.
    default: return kCfInvalidEncoding;
  }
}
// The encoding's name as NSString gives it ("Unicode (UTF-8)"); NULL for an encoding this system
// does not know.
GuestAddr CFStringGetNameOfEncoding(Environment& env, uint32_t encoding) {
  const uint32_t ns = cf_ns_encoding_of(encoding);
  // NSString gives encodings it has no small constant for as the CF value with the top bit set.
  // Only those are tested for support; an encoding with a constant of its own goes straight to the
  // name lookup.
  if (ns & 0x80000000u && !cf_encoding_supported(encoding)) return 0;
  GuestAddr name =
      objc_send_class_message(env, "NSString", "localizedNameOfStringEncoding:", std::initializer_list<uint32_t>{ns}).first;
  // An empty name counts as no name and becomes NULL. The name is not retained, so the caller does
  // not own it, as usual for a Get function.
  return name && send(env, name, "length") ? name : 0;
}

// Each row ties the symbol the app imports, with its leading underscore, to the adapter for its
// function, so a new function needs a row here to be found. The rows marked leaf are functions
// that do not use their Environment, so they send no messages and touch no guest memory.
constexpr HostFunctionEntry kStringMemberFunctions[] = {
    {"_CFStringAppendCString", host_fn<&CFStringAppendCString>},
    {"_CFStringAppendPascalString", host_fn<&CFStringAppendPascalString>},
    {"_CFStringAppendFormatAndArguments", host_fn<&CFStringAppendFormatAndArguments>},
    {"_CFStringCreateWithPascalString", host_fn<&CFStringCreateWithPascalString>},
    {"_CFStringCreateWithPascalStringNoCopy", host_fn<&CFStringCreateWithPascalStringNoCopy>},
    {"_CFStringGetPascalString", host_fn<&CFStringGetPascalString>},
    {"_CFStringGetPascalStringPtr", host_fn<&CFStringGetPascalStringPtr>, HostCallKind::leaf},
    {"_CFStringCreateWithFileSystemRepresentation", host_fn<&CFStringCreateWithFileSystemRepresentation>},
    {"_CFStringGetFileSystemRepresentation", host_fn<&CFStringGetFileSystemRepresentation>},
    {"_CFStringGetMaximumSizeOfFileSystemRepresentation", host_fn<&CFStringGetMaximumSizeOfFileSystemRepresentation>},
    {"_CFStringCreateWithBytesNoCopy", host_fn<&CFStringCreateWithBytesNoCopy>},
    {"_CFStringCreateWithCharactersNoCopy", host_fn<&CFStringCreateWithCharactersNoCopy>},
    {"_CFStringCreateWithFormatAndArguments", host_fn<&CFStringCreateWithFormatAndArguments>},
    {"_CFStringCreateByCombiningStrings", host_fn<&CFStringCreateByCombiningStrings>},
    {"_CFStringCompareWithOptions", host_fn<&CFStringCompareWithOptions>},
    {"_CFStringCompareWithOptionsAndLocale", host_fn<&CFStringCompareWithOptionsAndLocale>},
    {"_CFStringFind", host_fn<&CFStringFind>},
    {"_CFStringFindWithOptions", host_fn<&CFStringFindWithOptions>},
    {"_CFStringFindWithOptionsAndLocale", host_fn<&CFStringFindWithOptionsAndLocale>},
    {"_CFStringFindCharacterFromSet", host_fn<&CFStringFindCharacterFromSet>},
    {"_CFStringCreateArrayWithFindResults", host_fn<&CFStringCreateArrayWithFindResults>},
    {"_CFStringFindAndReplace", host_fn<&CFStringFindAndReplace>},
    {"_CFStringGetLineBounds", host_fn<&CFStringGetLineBounds>},
    {"_CFStringGetParagraphBounds", host_fn<&CFStringGetParagraphBounds>},
    {"_CFStringGetRangeOfComposedCharactersAtIndex", host_fn<&CFStringGetRangeOfComposedCharactersAtIndex>},
    {"_CFStringPad", host_fn<&CFStringPad>},
    {"_CFStringFold", host_fn<&CFStringFold>},
    {"_CFStringNormalize", host_fn<&CFStringNormalize>},
    {"_CFStringTransform", host_fn<&CFStringTransform>},
    {"_CFStringConvertEncodingToWindowsCodepage", host_fn<&CFStringConvertEncodingToWindowsCodepage>, HostCallKind::leaf},
    {"_CFStringConvertWindowsCodepageToEncoding", host_fn<&CFStringConvertWindowsCodepageToEncoding>, HostCallKind::leaf},
    {"_CFStringIsEncodingAvailable", host_fn<&CFStringIsEncodingAvailable>, HostCallKind::leaf},
    {"_CFStringGetListOfAvailableEncodings", host_fn<&CFStringGetListOfAvailableEncodings>},
    {"_CFStringGetSystemEncoding", host_fn<&CFStringGetSystemEncoding>, HostCallKind::leaf},
    {"_CFStringGetSmallestEncoding", host_fn<&CFStringGetSmallestEncoding>},
    {"_CFStringGetMostCompatibleMacStringEncoding", host_fn<&CFStringGetMostCompatibleMacStringEncoding>,
     HostCallKind::leaf},
    {"_CFStringGetNameOfEncoding", host_fn<&CFStringGetNameOfEncoding>},
};

}  // namespace

// The span refers to a constant table that lasts as long as the program, so callers may keep it.
std::span<const HostFunctionEntry> cf_string_member_functions() { return kStringMemberFunctions; }

}  // namespace vh
