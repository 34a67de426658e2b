// AudioFormat's properties over the formats the system reads and converts: linear PCM, IMA4,
// AAC and MPEG layer 3.
#include <algorithm>
#include <cstring>
#include <string>

#include "cpu/memory.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/audio/audioconverter/audioconverter.h"
#include "runtime/audio/audiofile/parser.h"
#include "runtime/audio/formats.h"
#include "runtime/audio/status.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"

namespace vh {

namespace {

namespace code = audio_code;

constexpr int32_t kUnsupportedProperty = 0x70726F70;  // 'prop'
constexpr int32_t kBadSpecifierSize = 0x21737063;     // '!spc'
constexpr int32_t kUnknownFormat = 0x21666D74;        // '!fmt'

// Decides what `known` accepts and what the format list and decoder queries report. A format added
// here also needs its cases in `complete` and `format_name`.
constexpr uint32_t kDecodable[] = {code::lpcm, code::ima4, code::aac, code::mp3};
constexpr uint32_t kEncodable[] = {code::lpcm};
bool known(uint32_t id) { return std::find(std::begin(kDecodable), std::end(kDecodable), id) != std::end(kDecodable); }

// The fields a format fixes, filled in as the platform fills them: linear PCM's frame and packet
// sizes from its channels and bits, the compressed formats' frames per packet.
AudioStreamBasicDescription complete(AudioStreamBasicDescription f) {
  // Linear PCM keeps the sizes the app has set and gets only the missing ones, while the
  // compressed formats have theirs overwritten. An unknown format comes back unchanged.
  const uint32_t ch = f.channels_per_frame;
  switch (f.format_id) {
    case code::lpcm:
      // Bits are rounded up to whole bytes per sample: 16-bit stereo gives 4 bytes a frame, 12-bit
      // mono gives 2.
      if (f.bits_per_channel && ch && !f.bytes_per_frame) f.bytes_per_frame = (f.bits_per_channel + 7) / 8 * ch;
      if (!f.frames_per_packet) f.frames_per_packet = 1;
      // Has to follow the two lines above, since it multiplies the values they fill in.
      if (!f.bytes_per_packet) f.bytes_per_packet = f.bytes_per_frame * f.frames_per_packet;
      break;
    // An IMA4 packet packs 64 frames into 34 bytes per channel, so stereo takes 68. AAC and MP3
    // below get 0 bytes per packet because their packets vary in size.
    case code::ima4: f.frames_per_packet = 64, f.bytes_per_packet = 34 * ch, f.bytes_per_frame = 0, f.bits_per_channel = 0; break;
    case code::aac: f.frames_per_packet = 1024, f.bytes_per_packet = 0, f.bytes_per_frame = 0, f.bits_per_channel = 0; break;
    case code::mp3: f.frames_per_packet = 1152, f.bytes_per_packet = 0, f.bytes_per_frame = 0, f.bits_per_channel = 0; break;
  }
  return f;
}

std::string format_name(const AudioStreamBasicDescription& f) {
  switch (f.format_id) {
    case code::lpcm: {
      // The float bit takes precedence over the signed bit. Flags 0xC with 16 bits read as "Linear
      // PCM, 16-bit little-endian signed integer".
      const bool is_float = f.format_flags & 1, big = f.format_flags & 2, is_signed = f.format_flags & 4;
      std::string s = std::to_string(f.bits_per_channel) + "-bit " + (big ? "big-endian " : "little-endian ") +
                      (is_float ? "float" : is_signed ? "signed integer" : "unsigned integer");
      return "Linear PCM, " + s;
    }
    case code::ima4: return "IMA 4:1";
    case code::aac: return "AAC";
    case code::mp3: return "MPEG Layer 3";
    default: return audio_fourcc_text(f.format_id);
  }
}

// For an object value `bytes` is only a 4-byte placeholder that gives the size, and `text` holds
// the contents. A size query therefore creates no string.
struct FormatValue {
  int32_t status = 0;
  std::vector<uint8_t> bytes;
  bool object = false;  // a CFString the caller owns, made when asked for the value
  std::string text;
};

void put_words(std::vector<uint8_t>& b, std::initializer_list<uint32_t> w) {
  for (uint32_t x : w)
    for (int k = 0; k < 4; k++) b.push_back(uint8_t(x >> (8 * k)));
}
// Appends the 40-byte format record at the current end, so further words such as a layout tag can
// follow it.
void put_asbd(std::vector<uint8_t>& b, const AudioStreamBasicDescription& f) {
  const size_t at = b.size();
  b.resize(at + 8);
  std::memcpy(b.data() + at, &f.sample_rate, 8);
  put_words(b, {f.format_id, f.format_flags, f.bytes_per_packet, f.frames_per_packet, f.bytes_per_frame,
                f.channels_per_frame, f.bits_per_channel, 0});
}

// Builds the value for both the size query and the read. The two specifier readers set the error
// status themselves and return nothing, so a case can skip its work and return `v` as it is.
FormatValue format_value(Environment& env, uint32_t id, uint32_t spec_size, GuestAddr spec) {
  FormatValue v;
  const GuestMemory& mem = env_memory(env);
  auto spec_asbd = [&]() -> std::optional<AudioStreamBasicDescription> {
    // 40 bytes is the full size of a format record; a shorter specifier is refused before any of
    // it is read.
    if (spec_size < 40 || !spec) {
      v.status = kBadSpecifierSize;
      return std::nullopt;
    }
    return audio_asbd_read(mem, spec);
  };
  auto spec_id = [&]() -> std::optional<uint32_t> {
    if (spec_size < 4 || !spec) {
      v.status = kBadSpecifierSize;
      return std::nullopt;
    }
    return mem.read_u32(spec);
  };
  switch (id) {
    case audio_fourcc("fmti"): {  // the specifier is the magic cookie; the value, in and out, the format
      // Only the size of these zero bytes counts: the read call handles this property itself,
      // because its input lies in the output buffer.
      v.bytes.resize(40);
      return v;
    }
    case audio_fourcc("fnam"):
      if (auto f = spec_asbd()) {
        v.object = true;
        v.text = format_name(*f);
        put_words(v.bytes, {0});
      }
      return v;
    case audio_fourcc("fvbr"):
    case audio_fourcc("fexf"):
      if (auto f = spec_asbd()) {
        if (!known(f->format_id)) {
          v.status = kUnknownFormat;
          return v;
        }
        // Both properties get the same answer: 1 for AAC and MP3, whose packets vary in size, and
        // 0 for linear PCM and IMA4, whose packets are constant.
        const bool compressed_vbr = f->format_id == code::aac || f->format_id == code::mp3;
        put_words(v.bytes, {compressed_vbr ? 1u : 0u});
      }
      return v;
    case audio_fourcc("cryp"):
      if (spec_asbd()) put_words(v.bytes, {0});
      return v;
    case audio_fourcc("flst"):
    case audio_fourcc("ofls"):
      if (auto f = spec_asbd()) {
        // The list has a single item of 44 bytes: the completed format and a channel layout tag.
        // The low 16 bits of the tag are the channel count, and anything other than mono gets the
        // stereo tag.
        put_asbd(v.bytes, complete(*f));
        put_words(v.bytes, {f->channels_per_frame == 1 ? 0x00640001u : 0x00650002u});
      }
      return v;
    case audio_fourcc("acif"):
      for (uint32_t k : kDecodable) put_words(v.bytes, {k});
      return v;
    case audio_fourcc("acof"):
      for (uint32_t k : kEncodable) put_words(v.bytes, {k});
      return v;
    case audio_fourcc("avde"):
    case audio_fourcc("aven"):
      if (auto f = spec_id()) {
        // Decoders are looked up among the readable formats and encoders among the writable ones,
        // so an AAC encoder query fails while an AAC decoder query succeeds.
        const bool can = id == audio_fourcc("avde") ? known(*f) : std::find(std::begin(kEncodable), std::end(kEncodable), *f) != std::end(kEncodable);
        if (!can) {
          v.status = kUnknownFormat;
          return v;
        }
        // One software codec: its type, subtype (the format) and maker.
        put_words(v.bytes, {id == audio_fourcc("avde") ? audio_fourcc("adec") : audio_fourcc("aenc"), *f, audio_fourcc("appl")});
      }
      return v;
    case audio_fourcc("nchm"): {  // the specifier is a channel layout
      if (spec_size < 12 || !spec) {
        v.status = kBadSpecifierSize;
        return v;
      }
      const uint32_t tag = mem.read_u32(spec);
      uint32_t n;
      // Tag 0 means the layout lists its channels, with their number at +8. Tag 0x10000 means a
      // bitmap at +4 with one bit per channel, so 0x3 gives 2. Other tags carry the count in their
      // low 16 bits: 0x00650002 gives 2.
      if (tag == 0) n = mem.read_u32(spec + 8);
      else if (tag == 0x10000) n = uint32_t(__builtin_popcount(mem.read_u32(spec + 4)));
      else n = tag & 0xFFFF;
      put_words(v.bytes, {n});
      return v;
    }
    case audio_fourcc("id3s"): {  // the specifier holds the tag's first 10 bytes
      if (spec_size < 10 || !spec) {
        v.status = kBadSpecifierSize;
        return v;
      }
      std::span<const uint8_t> h = mem.bytes(spec, 10);
      if (std::memcmp(h.data(), "ID3", 3) != 0) {
        v.status = kParamErr;
        return v;
      }
      // An ID3 size has 7 bits in each of its four bytes. The bytes 0, 0, 2, 1 give 2 * 128 + 1 =
      // 257.
      const uint32_t size = (uint32_t(h[6] & 0x7F) << 21) | ((h[7] & 0x7F) << 14) | ((h[8] & 0x7F) << 7) | (h[9] & 0x7F);
      // The stored size leaves out the 10-byte header and the optional 10-byte footer, so 257
      // becomes 267, or 277 with the footer flag set.
      put_words(v.bytes, {10 + size + ((h[5] & 0x10) ? 10u : 0u)});
      return v;
    }
    default:
      v.status = kUnsupportedProperty;
      return v;
  }
}

int32_t _AudioFormatGetPropertyInfo(Environment& env, uint32_t id, uint32_t spec_size, GuestAddr spec, GuestAddr size_ptr) {
  FormatValue v = format_value(env, id, spec_size, spec);
  if (v.status) return v.status;
  if (size_ptr) env_memory(env).write_u32(size_ptr, uint32_t(v.bytes.size()));
  return 0;
}

// The specifier is checked before the size pointer, so a bad specifier is the error reported when
// both are wrong.
int32_t _AudioFormatGetProperty(Environment& env, uint32_t id, uint32_t spec_size, GuestAddr spec, GuestAddr size_ptr,
                                GuestAddr out) {
  FormatValue v = format_value(env, id, spec_size, spec);
  if (v.status) return v.status;
  if (!size_ptr) return kParamErr;
  const GuestMemory& mem = env_memory(env);
  const uint32_t capacity = mem.read_u32(size_ptr);
  // The app passes a partly filled format in `out` and gets it back completed in place. The cookie
  // in the specifier is not consulted, and an unknown format leaves the record unchanged.
  if (id == audio_fourcc("fmti")) {
    if (capacity < 40 || !out) return kBadPropertySizeErr;
    const AudioStreamBasicDescription f = audio_asbd_read(mem, out);
    if (!known(f.format_id)) return kUnknownFormat;
    std::vector<uint8_t> b;
    put_asbd(b, complete(f));
    mem.write_bytes(out, b);
    mem.write_u32(size_ptr, 40);
    return 0;
  }
  if (v.object) {
    if (capacity < 4) return kBadPropertySizeErr;
    // The new string is autoreleased, so the extra retain gives the caller a reference of its own,
    // which it has to release.
    mem.write_u32(out, objc_retain(env, ns_string_new_autoreleased(env, v.text)));
    mem.write_u32(size_ptr, 4);
    return 0;
  }
  // Lists give as many whole items as fit; a single value needs its whole size.
  const bool list = id == audio_fourcc("acif") || id == audio_fourcc("acof");
  // Rounds the capacity down to whole 4-byte identifiers: 10 bytes of room take two of the four
  // readable formats, and 20 bytes take all 16 bytes of the list.
  const uint32_t n = list ? std::min<uint32_t>(capacity / 4 * 4, uint32_t(v.bytes.size())) : uint32_t(v.bytes.size());
  if (!list && capacity < n) return kBadPropertySizeErr;
  mem.write_bytes(out, std::span<const uint8_t>(v.bytes).first(n));
  mem.write_u32(size_ptr, n);
  return 0;
}

// The property read lacks the leaf kind; unlike the size query it creates and retains an
// Objective-C string.
constexpr HostFunctionEntry kAudioformatTable[] = {
    {"_AudioFormatGetPropertyInfo", host_fn<&_AudioFormatGetPropertyInfo>, HostCallKind::leaf},
    {"_AudioFormatGetProperty", host_fn<&_AudioFormatGetProperty>},
};

}  // namespace

std::span<const HostFunctionEntry> audioformat_functions() { return kAudioformatTable; }

}  // namespace vh
