// Type identifiers from one fixed table of 26 well-known types (dynamic identifiers for the rest)
// and SecRandomCopyBytes.
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/panic.h"
#include "cpu/memory.h"
#include "runtime/core/env.h"
#include "runtime/foundation/string.h"
#include "runtime/data/security/internal.h"

namespace vh {

namespace {

struct UtTypeRecord {
  std::string_view identifier;
  std::initializer_list<std::string_view> extensions;
  std::initializer_list<std::string_view> mime_types;
};

const UtTypeRecord ut_type_table[] = {
    {"public.png", {"png"}, {"image/png"}},
    {"public.jpeg", {"jpg", "jpeg", "jpe"}, {"image/jpeg", "image/jpg"}},
    {"com.compuserve.gif", {"gif"}, {"image/gif"}},
    {"public.tiff", {"tif", "tiff"}, {"image/tiff"}},
    {"com.microsoft.bmp", {"bmp"}, {"image/bmp"}},
    {"com.microsoft.ico", {"ico"}, {"image/vnd.microsoft.icon"}},
    {"public.plain-text", {"txt", "text"}, {"text/plain"}},
    {"public.html", {"html", "htm"}, {"text/html"}},
    {"public.xml", {"xml"}, {"application/xml", "text/xml"}},
    {"public.json", {"json"}, {"application/json"}},
    {"public.css", {"css"}, {"text/css"}},
    {"com.netscape.javascript-source", {"js"}, {"text/javascript", "application/javascript"}},
    {"public.rtf", {"rtf"}, {"text/rtf"}},
    {"public.vcard", {"vcf", "vcard"}, {"text/vcard", "text/x-vcard"}},
    {"com.adobe.pdf", {"pdf"}, {"application/pdf"}},
    {"public.mp3", {"mp3"}, {"audio/mpeg", "audio/mp3"}},
    {"com.apple.m4a-audio", {"m4a"}, {"audio/x-m4a", "audio/mp4"}},
    {"public.mpeg-4", {"mp4", "mpeg4"}, {"video/mp4"}},
    {"com.apple.quicktime-movie", {"mov", "qt"}, {"video/quicktime"}},
    {"com.microsoft.waveform-audio", {"wav", "wave"}, {"audio/wav", "audio/x-wav"}},
    {"public.aiff-audio", {"aif", "aiff"}, {"audio/aiff", "audio/x-aiff"}},
    {"com.apple.coreaudio-format", {"caf"}, {"audio/x-caf"}},
    {"com.pkware.zip-archive", {"zip"}, {"application/zip"}},
    {"org.gnu.gnu-zip-archive", {"gz", "gzip"}, {"application/x-gzip"}},
    {"com.apple.property-list", {"plist"}, {}},
    {"public.comma-separated-values-text", {"csv"}, {"text/csv"}},
};
static_assert(std::size(ut_type_table) == 26);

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

GuestAddr ut_type_copy_preferred_tag(Environment& env, GuestAddr uti, GuestAddr tag_class) {
  std::string id = ns_string_to_utf8(env, uti);
  std::string cls = ns_string_to_utf8(env, tag_class);
  auto row = std::find_if(std::begin(ut_type_table), std::end(ut_type_table),
                          [&](const UtTypeRecord& r) { return r.identifier == id; });
  if (row == std::end(ut_type_table)) return 0;
  const std::initializer_list<std::string_view>* tags = nullptr;
  if (cls == kMimeClass) tags = &row->mime_types;
  else if (cls == kExtensionClass) tags = &row->extensions;
  if (!tags || tags->size() == 0) return 0;
  return ns_string_from_utf8(env, *tags->begin());
}

GuestAddr ut_type_create_preferred_identifier(Environment& env, GuestAddr tag_class, GuestAddr tag, GuestAddr) {
  std::string cls = ns_string_to_utf8(env, tag_class);
  std::string lowered = ns_string_to_utf8(env, tag);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  const bool mime = cls == kMimeClass;
  if (mime || cls == kExtensionClass) {
    for (const UtTypeRecord& r : ut_type_table)
      for (std::string_view t : mime ? r.mime_types : r.extensions)
        if (t == lowered) return ns_string_from_utf8(env, r.identifier);
  }
  return ns_string_from_utf8(env, ut_dynamic_identifier(mime, lowered));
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
