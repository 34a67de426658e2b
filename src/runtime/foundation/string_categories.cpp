// Methods NSString gains as host categories: the initialisers over C strings, raw bytes and UTF-16
// buffers that the app may hand over (the bytes are copied, so a buffer given with freeWhenDone
// is freed at once), strings from files and file URLs (every other URL gets the offline error, and
// no network is tried), the encoding test, padding, percent decoding, the symbolic-link resolution
// of paths, the substring test, strings from file-system representations, joining path components
// and line enumeration.
#include "runtime/foundation/string_categories.h"

#include <sys/stat.h>

#include <algorithm>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/fs.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_encoding.h"
#include "runtime/foundation/string_path.h"
#include "runtime/foundation/string_text.h"
#include "runtime/foundation/url.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/stdlib.h"
#include "common/text.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"

namespace vh {

namespace {

// The longest padded string: more UTF-16 units than this could not exist in the guest's memory.
constexpr uint64_t kMaxPaddedUnits = uint64_t(1) << 28;

// A copy of n guest bytes; none are read for 0, so NULL is fine then.
std::vector<uint8_t> guest_bytes(Environment& env, GuestAddr p, uint64_t n) {
  if (n == 0) return {};
  const uint8_t* bytes = env_memory(env).check(p, n);
  return std::vector<uint8_t>(bytes, bytes + n);
}
void free_buffer(Environment& env, GuestAddr p, uint32_t free_when_done) {
  if (p && (free_when_done & 0xff)) libc_free_checked(env, p, "free");
}

// The text of bytes in an encoding, strictly: nothing for bytes the encoding does not allow and
// for encodings this initialiser does not read.
std::optional<std::string> decode_strict(std::span<const uint8_t> bytes, uint32_t encoding) {
  bool big_endian = false;
  switch (encoding) {
    case kNsEncodingAscii:
      for (uint8_t b : bytes) {
        if (b >= 0x80) return std::nullopt;
      }
      return std::string(bytes.begin(), bytes.end());
    case kNsEncodingUtf8: return ns_text_from_utf8_strict(bytes);
    case kNsEncodingLatin1:
    case kNsEncodingWindows1252: return ns_text_from_latin1(bytes);
    case kNsEncodingMacRoman: return ns_text_from_mac_roman(bytes);
    case kNsEncodingUtf16:
      if (bytes.size() >= 2 && ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0xFF && bytes[1] == 0xFE))) {
        big_endian = bytes[0] == 0xFE;
        bytes = bytes.subspan(2);
      }
      break;
    case kNsEncodingUtf16BE: big_endian = true; break;
    case kNsEncodingUtf16LE: break;
    default: return std::nullopt;
  }
  return ns_text_from_utf16_strict(ns_utf16_units_from_bytes(bytes, big_endian));
}

// ---- initialisers ----

GuestAddr NSString_initWithCString(Environment& env, GuestAddr self, GuestAddr, GuestAddr cstr) {
  if (!cstr) {
    objc_release(env, self);
    objc_raise_exception(env, "NSInvalidArgumentException", "-[NSString initWithCString:]: NULL cString");
  }
  const std::string_view bytes = env_memory(env).cstr_bytes(cstr);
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
  free_buffer(env, bytes, free_when_done);
  ns_string_replace_text(env, self, std::move(*text));
  return self;
}
GuestAddr NSString_initWithCharactersNoCopy(Environment& env, GuestAddr self, GuestAddr, GuestAddr characters,
                                            uint32_t count, uint32_t free_when_done) {
  const std::vector<uint8_t> bytes = guest_bytes(env, characters, uint64_t(count) * 2);
  free_buffer(env, characters, free_when_done);
  ns_string_replace_text(env, self, ns_text_from_utf16_lossy(ns_utf16_units_from_bytes(bytes, false)));
  return self;
}
uint32_t NSString_class_defaultCStringEncoding(Environment&, GuestAddr, GuestAddr) { return kNsEncodingMacRoman; }

// ---- conversions ----

// Mac OS Roman is answered from its table: whether every character has a byte there.
bool NSString_canBeConvertedToEncoding(Environment& env, GuestAddr self, GuestAddr, uint32_t encoding) {
  const std::string text = ns_string_to_utf8(env, self);
  switch (encoding) {
    case kNsEncodingAscii:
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
      return std::all_of(scalars.begin(), scalars.end(),
                         [](char32_t c) { return ns_mac_roman_from_scalar(c).has_value(); });
    }
    default:
      env_guest_crash(env, "-[NSString canBeConvertedToEncoding:] with NSStringEncoding " + std::to_string(encoding) +
                               " is not implemented");
  }
}
GuestAddr NSString_stringByPaddingToLength(Environment& env, GuestAddr self, GuestAddr, uint32_t length,
                                           GuestAddr pad, uint32_t pad_index) {
  constexpr std::string_view kMethod = "-[NSString stringByPaddingToLength:withString:startingAtIndex:]";
  const std::u16string units = *ns_string_units(env, self);
  const std::u16string pad_units = *ns_string_units(env, pad);
  if (units.size() < length) {
    if (pad_units.empty() || pad_index >= pad_units.size())
      objc_raise_exception(env, "NSRangeException", std::string(kMethod) + ": out of range padIndex");
    if (length > kMaxPaddedUnits)
      env_guest_crash(env, std::string(kMethod) + ": length " + std::to_string(length) + " is too large");
  }
  return ns_string_new_autoreleased(env, ns_text_from_units(ns_string_pad_units(units, pad_units, length, pad_index)));
}
GuestAddr NSString_stringByRemovingPercentEncoding(Environment& env, GuestAddr self, GuestAddr) {
  std::optional<std::string> text = ns_percent_decode(ns_string_to_utf8(env, self));
  return text ? ns_string_new_autoreleased(env, *text) : 0;
}
// The answer is the standardised path itself: the guest's own link table applies only inside
// the mapping. A host symbolic link under the app's folders is not followed.
GuestAddr NSString_stringByResolvingSymlinksInPath(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr standardized = objc_send_named(env, self, "stringByStandardizingPath");
  if (std::optional<MappedPath> host = fs_host_path(env_fs(env), ns_string_to_utf8(env, standardized))) {
    struct stat st{};
    if (::lstat(host->host.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      env_guest_crash(env, "-[NSString stringByResolvingSymlinksInPath] on the host symbolic link " +
                               ns_string_to_utf8(env, self) + " is not implemented");
    }
  }
  return standardized;
}
bool NSString_containsString(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  if (!other) objc_raise_exception(env, "NSInvalidArgumentException", "-[NSString containsString:]: nil argument");
  return ns_string_to_utf8(env, self).find(ns_string_to_utf8(env, other)) != std::string::npos;
}
GuestAddr NSString_lowercaseStringWithLocale(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return objc_send_named(env, self, "lowercaseString");
}
GuestAddr NSString_class_stringWithFileSystemRepresentation(Environment& env, GuestAddr, GuestAddr, GuestAddr bytes,
                                                            uint32_t length) {
  return ns_string_from_file_system_representation(env, bytes, length);
}

// ---- strings from files and URLs ----

GuestAddr NSString_class_stringWithContentsOfURL_encoding(Environment& env, GuestAddr self, GuestAddr, GuestAddr url,
                                                          uint32_t encoding, GuestAddr error_out) {
  std::optional<GuestAddr> path = ns_url_require_file_path(env, url, error_out);
  if (!path) return 0;
  return objc_send_named(env, self, "stringWithContentsOfFile:encoding:error:", {*path, encoding, error_out});
}
GuestAddr NSString_class_stringWithContentsOfURL_usedEncoding(Environment& env, GuestAddr self, GuestAddr,
                                                              GuestAddr url, GuestAddr encoding_out,
                                                              GuestAddr error_out) {
  std::optional<GuestAddr> path = ns_url_require_file_path(env, url, error_out);
  if (!path) return 0;
  GuestAddr obj = objc_send_named(env, self, "alloc");
  GuestAddr result = ns_string_init_with_file_guessing_encoding(env, obj, *path, encoding_out, error_out);
  return result ? objc_autorelease(env, result) : 0;
}
// The text in the default C-string encoding, Mac OS Roman, as cStringUsingEncoding: gives it.
GuestAddr NSString_cString(Environment& env, GuestAddr self, GuestAddr) {
  return objc_send_named(env, self, "cStringUsingEncoding:", {kNsEncodingMacRoman});
}
GuestAddr NSString_initWithContentsOfFile_usedEncoding(Environment& env, GuestAddr self, GuestAddr, GuestAddr path,
                                                       GuestAddr encoding_out, GuestAddr error_out) {
  return ns_string_init_with_file_guessing_encoding(env, self, path, encoding_out, error_out);
}
GuestAddr NSString_initWithContentsOfURL_encoding(Environment& env, GuestAddr self, GuestAddr, GuestAddr url,
                                                  uint32_t encoding, GuestAddr error_out) {
  std::optional<GuestAddr> path = ns_url_require_file_path(env, url, error_out);
  if (!path) {
    objc_release(env, self);
    return 0;
  }
  return objc_send_named(env, self, "initWithContentsOfFile:encoding:error:", {*path, encoding, error_out});
}

// ---- paths and lines ----

GuestAddr NSString_class_pathWithComponents(Environment& env, GuestAddr, GuestAddr, GuestAddr components) {
  std::vector<std::string> texts;
  for (GuestAddr c : ns_array_to_vec(env, components)) texts.push_back(ns_string_to_utf8(env, c));
  return objc_autorelease(env, ns_string_from_utf8(env, ns_path_from_components(texts)));
}
// Each line is made inside an autorelease pool of its own, pushed before the block's call and
// popped right after it, so a long text does not pile up its lines.
void NSString_enumerateLinesUsingBlock(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  constexpr std::string_view kMethod = "-[NSString enumerateLinesUsingBlock:]";
  ns_check_block(env, block, kMethod);
  const std::vector<std::string> lines = ns_text_lines(ns_string_to_utf8(env, self));
  ns_call_block_with_stop(
      env, block, kMethod, lines.size(),
      [&](uint64_t i) {
        objc_autorelease_pool_push(env);
        return std::vector<uint32_t>{objc_autorelease(env, ns_string_from_utf8(env, lines[i]))};
      },
      [&](uint64_t) {
        objc_autorelease_pool_pop(env);
        return false;
      });
}

constexpr HostMethod kStringExtrasClassMethods[] = {
    {"defaultCStringEncoding", host_fn<&NSString_class_defaultCStringEncoding>, HostCallKind::leaf},
    {"stringWithFileSystemRepresentation:length:", host_fn<&NSString_class_stringWithFileSystemRepresentation>},
    {"stringWithContentsOfURL:encoding:error:", host_fn<&NSString_class_stringWithContentsOfURL_encoding>},
    {"stringWithContentsOfURL:usedEncoding:error:", host_fn<&NSString_class_stringWithContentsOfURL_usedEncoding>},
    {"pathWithComponents:", host_fn<&NSString_class_pathWithComponents>},
};
constexpr HostMethod kStringExtrasInstanceMethods[] = {
    {"initWithCString:", host_fn<&NSString_initWithCString>},
    {"initWithBytesNoCopy:length:encoding:freeWhenDone:", host_fn<&NSString_initWithBytesNoCopy>},
    {"initWithCharactersNoCopy:length:freeWhenDone:", host_fn<&NSString_initWithCharactersNoCopy>},
    {"canBeConvertedToEncoding:", host_fn<&NSString_canBeConvertedToEncoding>},
    {"stringByPaddingToLength:withString:startingAtIndex:", host_fn<&NSString_stringByPaddingToLength>},
    {"stringByRemovingPercentEncoding", host_fn<&NSString_stringByRemovingPercentEncoding>},
    {"stringByResolvingSymlinksInPath", host_fn<&NSString_stringByResolvingSymlinksInPath>},
    {"containsString:", host_fn<&NSString_containsString>},
    {"lowercaseStringWithLocale:", host_fn<&NSString_lowercaseStringWithLocale>},
    {"cString", host_fn<&NSString_cString>},
    {"initWithContentsOfFile:usedEncoding:error:", host_fn<&NSString_initWithContentsOfFile_usedEncoding>},
    {"initWithContentsOfURL:encoding:error:", host_fn<&NSString_initWithContentsOfURL_encoding>},
    {"enumerateLinesUsingBlock:", host_fn<&NSString_enumerateLinesUsingBlock>},
};
constexpr HostCategoryDescriptor kStringCategories[] = {
    {"NSString", kStringExtrasClassMethods, kStringExtrasInstanceMethods},
};

}  // namespace

std::u16string ns_string_pad_units(std::u16string_view s, std::u16string_view pad, uint32_t n, uint32_t i) {
  if (s.size() >= n || pad.empty()) return std::u16string(s.substr(0, n));
  std::u16string out(s);
  out.reserve(n);
  for (size_t k = i % pad.size(); out.size() < n; k = (k + 1) % pad.size()) out.push_back(pad[k]);
  return out;
}

GuestAddr ns_string_from_file_system_representation(Environment& env, GuestAddr bytes, uint32_t length) {
  const std::vector<uint8_t> raw = guest_bytes(env, bytes, length);
  return ns_string_new_autoreleased(env, utf8_lossy(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size())));
}

GuestAddr ns_string_init_with_file_guessing_encoding(Environment& env, GuestAddr self, GuestAddr path,
                                                     GuestAddr encoding_out, GuestAddr error_out) {
  uint32_t guess = 4;
  if (std::optional<std::vector<uint8_t>> bytes = ns_read_file_at_guest_path(env, path)) {
    const std::vector<uint8_t>& b = *bytes;
    if (b.size() >= 2 && ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0xFF && b[1] == 0xFE))) {
      guess = 10;
    } else if (!utf8_is_valid(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()))) {
      guess = 5;
    }
  }
  GuestAddr result = objc_send_named(env, self, "initWithContentsOfFile:encoding:error:", {path, guess, error_out});
  if (result && encoding_out) env_memory(env).write_u32(encoding_out, guess);
  return result;
}

std::vector<std::string> ns_text_lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t feed = text.find('\n', start);
    if (feed == std::string_view::npos) {
      if (start < text.size() || lines.empty()) lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, feed - start));
    start = feed + 1;
  }
  for (std::string& line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  return lines;
}

std::string ns_path_from_components(std::span<const std::string> components) {
  std::string result;
  for (const std::string& c : components) {
    if (c.empty()) continue;
    if (c == "/" && result.empty()) {
      result = "/";
      continue;
    }
    if (result.empty()) {
      result = std::string(ns_path_strip_trailing_slashes(c));
      continue;
    }
    size_t a = c.find_first_not_of('/');
    if (a == std::string::npos) continue;
    size_t b = c.find_last_not_of('/');
    result = ns_path_join(result, std::string_view(c).substr(a, b - a + 1));
  }
  return result;
}

std::span<const HostCategoryDescriptor> foundation_string_categories() { return kStringCategories; }

}  // namespace vh
