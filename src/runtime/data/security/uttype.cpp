// Type identifiers from one table of declared types, the system's and then the app's own from its
// Info.plist (their conformance, descriptions and tags; dynamic identifiers for the tags none
// lists), and SecRandomCopyBytes.
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/panic.h"
#include "cpu/memory.h"
#include "common/plist.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/url.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/data/security/internal.h"

namespace vh {

namespace {

constexpr std::string_view kMimeClass = "public.mime-type";
constexpr std::string_view kExtensionClass = "public.filename-extension";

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

// A declared type as every function reads it: the system's rows, then the app's own.
struct UtType {
  std::string identifier;
  std::vector<std::string> conforms_to;
  std::string description;  // empty when the declaration gives none
  std::vector<std::string> extensions, mime_types;
  bool from_app = false;
};

struct UtTypesState {
  std::vector<UtType> types;
  bool built = false;
};

// A declaration value that is one text or an array of texts (other elements are skipped).
std::vector<std::string> plist_texts(const PlistValue* v) {
  std::vector<std::string> out;
  auto add = [&](const PlistValue& e) {
    if (const std::string* s = e.as_string()) out.push_back(*s);
  };
  if (!v) return out;
  if (const PlistArray* a = v->as_array())
    for (const PlistValue& e : *a) add(e);
  else
    add(*v);
  return out;
}

// The app's exported, then imported, declarations from its Info.plist; an entry that is no
// dictionary or has no text identifier is skipped. Tags are kept as written.
void add_app_types(std::vector<UtType>& types, const PlistValue& info) {
  const PlistDict* root = info.as_dict();
  if (!root) return;
  for (std::string_view list : {"UTExportedTypeDeclarations", "UTImportedTypeDeclarations"}) {
    const PlistValue* decls = root->find(list);
    const PlistArray* entries = decls ? decls->as_array() : nullptr;
    if (!entries) continue;
    for (const PlistValue& entry : *entries) {
      const PlistDict* d = entry.as_dict();
      const PlistValue* id = d ? d->find("UTTypeIdentifier") : nullptr;
      if (!id || !id->as_string()) continue;
      UtType t;
      t.identifier = *id->as_string();
      t.conforms_to = plist_texts(d->find("UTTypeConformsTo"));
      if (const PlistValue* desc = d->find("UTTypeDescription"); desc && desc->as_string()) t.description = *desc->as_string();
      const PlistValue* spec = d->find("UTTypeTagSpecification");
      if (const PlistDict* tags = spec ? spec->as_dict() : nullptr) {
        t.extensions = plist_texts(tags->find(kExtensionClass));
        t.mime_types = plist_texts(tags->find(kMimeClass));
      }
      t.from_app = true;
      types.push_back(std::move(t));
    }
  }
}

// The table, made on first use: tag lookups scan it in order, so the system's rows answer first.
const std::vector<UtType>& ut_types(Environment& env) {
  UtTypesState& st = env_state<UtTypesState>(env);
  if (!st.built) {
    for (const UtTypeRecord& r : ut_type_table)
      st.types.push_back({std::string(r.identifier), {r.conforms_to.begin(), r.conforms_to.end()},
                          std::string(r.description), {r.extensions.begin(), r.extensions.end()},
                          {r.mime_types.begin(), r.mime_types.end()}, false});
    add_app_types(st.types, env.bundle.info_plist);
    st.built = true;
  }
  return st.types;
}

// The row declaring the identifier: compared byte for byte, or ignoring the case of ASCII letters.
const UtType* find_type(const std::vector<UtType>& types, std::string_view id, bool ignore_case) {
  for (const UtType& t : types)
    if (ignore_case ? ascii_equal_nocase(t.identifier, id) : t.identifier == id) return &t;
  return nullptr;
}

// The declared hierarchy followed transitively; an identifier no row declares (a dynamic one
// among them) conforms to itself alone. Each row is walked once, so an app's declarations that
// conform to each other in a circle end too.
bool conforms(const std::vector<UtType>& types, std::string_view id, std::string_view to) {
  std::vector<std::string_view> pending{id};
  std::vector<const UtType*> seen;
  while (!pending.empty()) {
    std::string_view next = pending.back();
    pending.pop_back();
    if (ascii_equal_nocase(next, to)) return true;
    const UtType* row = find_type(types, next, true);
    if (!row || std::find(seen.begin(), seen.end(), row) != seen.end()) continue;
    seen.push_back(row);
    pending.insert(pending.end(), row->conforms_to.begin(), row->conforms_to.end());
  }
  return false;
}

// A +1 NSArray of new strings.
template <class Texts>
GuestAddr string_array(Environment& env, const Texts& texts) {
  std::vector<GuestAddr> ids;
  for (std::string_view t : texts) ids.push_back(ns_string_from_utf8(env, t));
  GuestAddr array = ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids);
  for (GuestAddr id : ids) objc_release(env, id);
  return array;
}

// Takes over the +1 values of the pairs into a new +1 NSDictionary.
GuestAddr dictionary_taking(Environment& env, const std::vector<NsPair>& pairs) {
  GuestAddr dict = ns_dictionary_from_pairs(env, pairs);
  for (const NsPair& p : pairs) objc_release(env, p.second);
  return dict;
}

// Every row that lists the lower-cased tag under the class, in table order (none for a class
// other than the two); the system's tags are all lower case, the app's are compared ignoring case.
std::vector<std::string_view> identifiers_for_tag(const std::vector<UtType>& types, std::string_view cls,
                                                  std::string_view lowered) {
  std::vector<std::string_view> out;
  const bool mime = cls == kMimeClass;
  if (!mime && cls != kExtensionClass) return out;
  for (const UtType& t : types) {
    const std::vector<std::string>& tags = mime ? t.mime_types : t.extensions;
    if (std::any_of(tags.begin(), tags.end(), [&](std::string_view tag) { return ascii_equal_nocase(tag, lowered); }))
      out.push_back(t.identifier);
  }
  return out;
}

}  // namespace

GuestAddr ut_type_copy_preferred_tag(Environment& env, GuestAddr uti, GuestAddr tag_class) {
  std::string id = ns_string_to_utf8(env, uti);
  std::string cls = ns_string_to_utf8(env, tag_class);
  const UtType* row = find_type(ut_types(env), id, false);
  if (!row) return 0;
  const std::vector<std::string>* tags = nullptr;
  if (cls == kMimeClass) tags = &row->mime_types;
  else if (cls == kExtensionClass) tags = &row->extensions;
  if (!tags || tags->empty()) return 0;
  return ns_string_from_utf8(env, tags->front());
}

GuestAddr ut_type_create_preferred_identifier(Environment& env, GuestAddr tag_class, GuestAddr tag, GuestAddr) {
  std::string cls = ns_string_to_utf8(env, tag_class);
  std::string lowered = lowered_ascii(ns_string_to_utf8(env, tag));
  std::vector<std::string_view> found = identifiers_for_tag(ut_types(env), cls, lowered);
  if (!found.empty()) return ns_string_from_utf8(env, found.front());
  return ns_string_from_utf8(env, ut_dynamic_identifier(cls == kMimeClass, lowered));
}

GuestAddr ut_type_create_all_identifiers(Environment& env, GuestAddr tag_class, GuestAddr tag, GuestAddr conforming) {
  const std::vector<UtType>& types = ut_types(env);
  std::string cls = ns_string_to_utf8(env, tag_class);
  std::string lowered = lowered_ascii(ns_string_to_utf8(env, tag));
  std::vector<std::string_view> found = identifiers_for_tag(types, cls, lowered);
  if (conforming) {
    std::string to = ns_string_to_utf8(env, conforming);
    std::erase_if(found, [&](std::string_view id) { return !conforms(types, id, to); });
  }
  if (!found.empty()) return string_array(env, found);
  return string_array(env, std::vector<std::string>{ut_dynamic_identifier(cls == kMimeClass, lowered)});
}

bool ut_type_conforms_to(Environment& env, GuestAddr uti, GuestAddr conforms_to_uti) {
  return conforms(ut_types(env), ns_string_to_utf8(env, uti), ns_string_to_utf8(env, conforms_to_uti));
}

bool ut_type_equal(Environment& env, GuestAddr a, GuestAddr b) {
  return ascii_equal_nocase(ns_string_to_utf8(env, a), ns_string_to_utf8(env, b));
}

GuestAddr ut_type_copy_description(Environment& env, GuestAddr uti) {
  const UtType* row = find_type(ut_types(env), ns_string_to_utf8(env, uti), true);
  return row && !row->description.empty() ? ns_string_from_utf8(env, row->description) : 0;
}

// The declaration as a dictionary of the declaration keys; lists are arrays, and a key whose
// list or text is empty is left out.
GuestAddr ut_type_copy_declaration(Environment& env, GuestAddr uti) {
  const UtType* row = find_type(ut_types(env), ns_string_to_utf8(env, uti), true);
  if (!row) return 0;
  std::vector<NsPair> pairs{{ns_string_intern(env, "UTTypeIdentifier"), ns_string_from_utf8(env, row->identifier)}};
  if (!row->description.empty())
    pairs.push_back({ns_string_intern(env, "UTTypeDescription"), ns_string_from_utf8(env, row->description)});
  if (!row->conforms_to.empty())
    pairs.push_back({ns_string_intern(env, "UTTypeConformsTo"), string_array(env, row->conforms_to)});
  std::vector<NsPair> tags;
  if (!row->extensions.empty())
    tags.push_back({ns_string_intern(env, kExtensionClass), string_array(env, row->extensions)});
  if (!row->mime_types.empty())
    tags.push_back({ns_string_intern(env, kMimeClass), string_array(env, row->mime_types)});
  if (!tags.empty()) pairs.push_back({ns_string_intern(env, "UTTypeTagSpecification"), dictionary_taking(env, tags)});
  return dictionary_taking(env, pairs);
}

// The system's types are declared by this framework's bundle, the app's by the app's bundle.
GuestAddr ut_type_copy_declaring_bundle_url(Environment& env, GuestAddr uti) {
  const UtType* row = find_type(ut_types(env), ns_string_to_utf8(env, uti), true);
  if (!row) return 0;
  std::string folder = row->from_app ? env.fs.bundle_path
                                     : std::string(kFsSystemFrameworksPath) + "/MobileCoreServices.framework";
  return objc_retain(env, ns_url_from_file_path(env, folder + "/"));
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
