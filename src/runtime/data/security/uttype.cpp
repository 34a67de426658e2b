// Type identifiers from one table of the system's declared types (their conformance, descriptions
// and tags; dynamic identifiers for the tags it lacks) and SecRandomCopyBytes.
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/panic.h"
#include "cpu/memory.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/url.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/data/security/internal.h"

namespace vh {

namespace {

// One declared type of the system: what it conforms to directly, its description and its tags.
struct UtTypeRecord {
  std::string_view identifier;
  std::initializer_list<std::string_view> conforms_to;
  std::string_view description;
  std::initializer_list<std::string_view> extensions;
  std::initializer_list<std::string_view> mime_types;
};

// Tag lookups scan rows and lists in this order, so the tagged types come first and the abstract
// types of the hierarchy after them.
const UtTypeRecord ut_type_table[] = {
    {"public.png", {"public.image"}, "PNG image", {"png"}, {"image/png"}},
    {"public.jpeg", {"public.image"}, "JPEG image", {"jpg", "jpeg", "jpe"}, {"image/jpeg", "image/jpg"}},
    {"com.compuserve.gif", {"public.image"}, "GIF image", {"gif"}, {"image/gif"}},
    {"public.tiff", {"public.image"}, "TIFF image", {"tif", "tiff"}, {"image/tiff"}},
    {"com.microsoft.bmp", {"public.image"}, "Windows bitmap image", {"bmp"}, {"image/bmp"}},
    {"com.microsoft.ico", {"public.image"}, "Windows icon image", {"ico"}, {"image/vnd.microsoft.icon"}},
    {"public.plain-text", {"public.text"}, "plain text", {"txt", "text"}, {"text/plain"}},
    {"public.html", {"public.text"}, "HTML text", {"html", "htm"}, {"text/html"}},
    {"public.xml", {"public.text"}, "XML text", {"xml"}, {"application/xml", "text/xml"}},
    {"public.json", {"public.text"}, "JSON text", {"json"}, {"application/json"}},
    {"public.css", {"public.text"}, "CSS style sheet", {"css"}, {"text/css"}},
    {"com.netscape.javascript-source", {"public.script"}, "JavaScript script", {"js"},
     {"text/javascript", "application/javascript"}},
    {"public.rtf", {"public.text"}, "rich text", {"rtf"}, {"text/rtf"}},
    {"public.vcard", {"public.text"}, "vCard", {"vcf", "vcard"}, {"text/vcard", "text/x-vcard"}},
    {"com.adobe.pdf", {"public.data", "public.composite-content"}, "PDF document", {"pdf"}, {"application/pdf"}},
    {"public.mp3", {"public.audio"}, "MP3 audio", {"mp3"}, {"audio/mpeg", "audio/mp3"}},
    {"com.apple.m4a-audio", {"public.mpeg-4-audio"}, "MPEG-4 audio", {"m4a"}, {"audio/x-m4a", "audio/mp4"}},
    {"public.mpeg-4", {"public.movie"}, "MPEG-4 movie", {"mp4", "mpeg4"}, {"video/mp4"}},
    {"com.apple.quicktime-movie", {"public.movie"}, "QuickTime movie", {"mov", "qt"}, {"video/quicktime"}},
    {"com.microsoft.waveform-audio", {"public.audio"}, "Waveform audio", {"wav", "wave"},
     {"audio/wav", "audio/x-wav"}},
    {"public.aiff-audio", {"public.audio"}, "AIFF audio", {"aif", "aiff"}, {"audio/aiff", "audio/x-aiff"}},
    {"com.apple.coreaudio-format", {"public.audio"}, "Core Audio audio", {"caf"}, {"audio/x-caf"}},
    {"com.pkware.zip-archive", {"public.data", "public.archive"}, "Zip archive", {"zip"}, {"application/zip"}},
    {"org.gnu.gnu-zip-archive", {"public.data", "public.archive"}, "gzip archive", {"gz", "gzip"},
     {"application/x-gzip"}},
    {"com.apple.property-list", {"public.data"}, "property list", {"plist"}, {}},
    {"public.comma-separated-values-text", {"public.text"}, "comma-separated values", {"csv"}, {"text/csv"}},
    {"public.mpeg", {"public.movie"}, "MPEG movie", {"mpg", "mpeg"}, {"video/mpeg"}},
    {"public.item", {}, "item", {}, {}},
    {"public.content", {}, "content", {}, {}},
    {"public.composite-content", {"public.content"}, "composite content", {}, {}},
    {"public.data", {"public.item"}, "data", {}, {}},
    {"public.directory", {"public.item"}, "directory", {}, {}},
    {"public.folder", {"public.directory"}, "folder", {}, {}},
    {"public.executable", {"public.item"}, "executable", {}, {}},
    {"com.apple.application", {"public.executable"}, "application", {}, {}},
    {"public.url", {"public.data"}, "URL", {}, {}},
    {"public.file-url", {"public.url"}, "file URL", {}, {}},
    {"public.archive", {}, "archive", {}, {}},
    {"public.image", {"public.data", "public.content"}, "image", {}, {}},
    {"public.text", {"public.data", "public.content"}, "text", {}, {}},
    {"public.utf8-plain-text", {"public.plain-text"}, "Unicode (UTF-8) text", {}, {}},
    {"public.source-code", {"public.plain-text"}, "source code", {}, {}},
    {"public.script", {"public.source-code"}, "script", {}, {}},
    {"public.audiovisual-content", {"public.data", "public.content"}, "audiovisual content", {}, {}},
    {"public.audio", {"public.audiovisual-content"}, "audio", {}, {}},
    {"public.mpeg-4-audio", {"public.mpeg-4", "public.audio"}, "MPEG-4 audio", {}, {}},
    {"public.movie", {"public.audiovisual-content"}, "movie", {}, {}},
    {"public.video", {"public.movie"}, "video", {}, {}},
};

constexpr std::string_view kMimeClass = "public.mime-type";
constexpr std::string_view kExtensionClass = "public.filename-extension";

}  // namespace

std::string ut_dynamic_identifier(bool mime, std::string_view lowered_tag) {
  static constexpr char kAlphabet[] = "abcdefghkmnpqrstuvwxyz0123456789";
  std::string text = std::string("?0=") + (mime ? "7" : "1") + ":1=" + std::string(lowered_tag);
  std::string out = "dyn.a";
  uint32_t acc = 0;
  int bits = 0;
  for (unsigned char c : text) {
    acc = (acc << 8) | c;
    bits += 8;
    while (bits >= 5) {
      bits -= 5;
      out += kAlphabet[(acc >> bits) & 31];
    }
  }
  if (bits > 0) out += kAlphabet[(acc << (5 - bits)) & 31];
  return out;
}

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool ascii_equal_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

std::string lowered_ascii(std::string text) {
  for (char& c : text) c = ascii_lower(c);
  return text;
}

// The row declaring the identifier: compared byte for byte, or ignoring the case of ASCII letters.
const UtTypeRecord* find_type(std::string_view id, bool ignore_case) {
  for (const UtTypeRecord& r : ut_type_table)
    if (ignore_case ? ascii_equal_nocase(r.identifier, id) : r.identifier == id) return &r;
  return nullptr;
}

// The declared hierarchy followed transitively; an identifier no row declares (a dynamic one
// among them) conforms to itself alone. The table has no cycles, so the walk ends.
bool conforms(std::string_view id, std::string_view to) {
  if (ascii_equal_nocase(id, to)) return true;
  const UtTypeRecord* row = find_type(id, true);
  if (!row) return false;
  return std::any_of(row->conforms_to.begin(), row->conforms_to.end(),
                     [&](std::string_view parent) { return conforms(parent, to); });
}

// A +1 NSArray of new strings.
GuestAddr string_array(Environment& env, std::span<const std::string_view> texts) {
  std::vector<GuestAddr> ids;
  for (std::string_view t : texts) ids.push_back(ns_string_from_utf8(env, t));
  GuestAddr array = ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids);
  for (GuestAddr id : ids) objc_release(env, id);
  return array;
}

GuestAddr string_array(Environment& env, std::initializer_list<std::string_view> texts) {
  return string_array(env, std::span<const std::string_view>(texts.begin(), texts.size()));
}

// Takes over the +1 values of the pairs into a new +1 NSDictionary.
GuestAddr dictionary_taking(Environment& env, const std::vector<NsPair>& pairs) {
  GuestAddr dict = ns_dictionary_from_pairs(env, pairs);
  for (const NsPair& p : pairs) objc_release(env, p.second);
  return dict;
}

}  // namespace

GuestAddr ut_type_copy_preferred_tag(Environment& env, GuestAddr uti, GuestAddr tag_class) {
  std::string id = ns_string_to_utf8(env, uti);
  std::string cls = ns_string_to_utf8(env, tag_class);
  const UtTypeRecord* row = find_type(id, false);
  if (!row) return 0;
  const std::initializer_list<std::string_view>* tags = nullptr;
  if (cls == kMimeClass) tags = &row->mime_types;
  else if (cls == kExtensionClass) tags = &row->extensions;
  if (!tags || tags->size() == 0) return 0;
  return ns_string_from_utf8(env, *tags->begin());
}

namespace {

// Every row that lists the lower-cased tag under the class, in table order (none for a class
// other than the two).
std::vector<std::string_view> identifiers_for_tag(std::string_view cls, std::string_view lowered) {
  std::vector<std::string_view> out;
  const bool mime = cls == kMimeClass;
  if (!mime && cls != kExtensionClass) return out;
  for (const UtTypeRecord& r : ut_type_table)
    for (std::string_view t : mime ? r.mime_types : r.extensions)
      if (t == lowered) {
        out.push_back(r.identifier);
        break;
      }
  return out;
}

}  // namespace

GuestAddr ut_type_create_preferred_identifier(Environment& env, GuestAddr tag_class, GuestAddr tag, GuestAddr) {
  std::string cls = ns_string_to_utf8(env, tag_class);
  std::string lowered = lowered_ascii(ns_string_to_utf8(env, tag));
  std::vector<std::string_view> found = identifiers_for_tag(cls, lowered);
  if (!found.empty()) return ns_string_from_utf8(env, found.front());
  return ns_string_from_utf8(env, ut_dynamic_identifier(cls == kMimeClass, lowered));
}

GuestAddr ut_type_create_all_identifiers(Environment& env, GuestAddr tag_class, GuestAddr tag, GuestAddr conforming) {
  std::string cls = ns_string_to_utf8(env, tag_class);
  std::string lowered = lowered_ascii(ns_string_to_utf8(env, tag));
  std::vector<std::string_view> found = identifiers_for_tag(cls, lowered);
  if (conforming) {
    std::string to = ns_string_to_utf8(env, conforming);
    std::erase_if(found, [&](std::string_view id) { return !conforms(id, to); });
  }
  if (!found.empty()) return string_array(env, found);
  std::string dynamic = ut_dynamic_identifier(cls == kMimeClass, lowered);
  return string_array(env, {std::string_view(dynamic)});
}

bool ut_type_conforms_to(Environment& env, GuestAddr uti, GuestAddr conforms_to_uti) {
  return conforms(ns_string_to_utf8(env, uti), ns_string_to_utf8(env, conforms_to_uti));
}

bool ut_type_equal(Environment& env, GuestAddr a, GuestAddr b) {
  return ascii_equal_nocase(ns_string_to_utf8(env, a), ns_string_to_utf8(env, b));
}

GuestAddr ut_type_copy_description(Environment& env, GuestAddr uti) {
  const UtTypeRecord* row = find_type(ns_string_to_utf8(env, uti), true);
  return row ? ns_string_from_utf8(env, row->description) : 0;
}

GuestAddr ut_type_copy_declaration(Environment& env, GuestAddr uti) {
  const UtTypeRecord* row = find_type(ns_string_to_utf8(env, uti), true);
  if (!row) return 0;
  std::vector<NsPair> pairs{{ns_string_intern(env, "UTTypeIdentifier"), ns_string_from_utf8(env, row->identifier)},
                            {ns_string_intern(env, "UTTypeDescription"), ns_string_from_utf8(env, row->description)}};
  if (row->conforms_to.size())
    pairs.push_back({ns_string_intern(env, "UTTypeConformsTo"), string_array(env, row->conforms_to)});
  std::vector<NsPair> tags;
  if (row->extensions.size()) tags.push_back({ns_string_intern(env, kExtensionClass), string_array(env, row->extensions)});
  if (row->mime_types.size()) tags.push_back({ns_string_intern(env, kMimeClass), string_array(env, row->mime_types)});
  if (!tags.empty()) pairs.push_back({ns_string_intern(env, "UTTypeTagSpecification"), dictionary_taking(env, tags)});
  return dictionary_taking(env, pairs);
}

GuestAddr ut_type_copy_declaring_bundle_url(Environment& env, GuestAddr uti) {
  if (!find_type(ns_string_to_utf8(env, uti), true)) return 0;
  return objc_retain(env, ns_url_from_file_path(env, "/System/Library/Frameworks/MobileCoreServices.framework/"));
}

int32_t sec_random_copy_bytes(Environment& env, GuestAddr, uint32_t count, GuestAddr bytes) {
  const GuestMemory& mem = env.mem();
  uint8_t chunk[4096];
  uint64_t at = bytes;
  uint64_t left = count;
  while (left) {
    size_t n = size_t(std::min<uint64_t>(left, sizeof chunk));
    for (size_t got = 0; got < n;) {
      ssize_t r = ::getrandom(chunk + got, n - got, 0);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) panic("SecRandomCopyBytes: the host random source failed");
      got += size_t(r);
    }
    // The valid part of this chunk is written before the first byte outside guest memory faults.
    uint64_t end = std::min<uint64_t>(at + n, mem.size());
    if (at >= kGuestLowLimit && end > at) mem.write_bytes(GuestAddr(at), std::span<const uint8_t>(chunk, end - at));
    // Touching the first byte outside is the guest memory fault.
    if (at < kGuestLowLimit) mem.write_u8(GuestAddr(at), 0);
    if (end < at + n) mem.write_u8(GuestAddr(end), 0);
    at += n;
    left -= n;
  }
  return 0;
}

}  // namespace vh
