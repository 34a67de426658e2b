/*
 * Builds a complete CAF, WAVE or AIFF file in memory from an AudioFileState. audio_file_can_store
 * decides whether a format fits a file type, and audio_file_serialize picks the writer for the
 * record's type. The writers append fields to one growing byte vector, so each chunk's size is
 * worked out before its header goes out. The audio is the first data_size bytes of the record's
 * buffer, so data_size must not exceed that buffer's length.
 */
#include "runtime/audio/audiofile/container_writer.h"

#include <cmath>
#include <cstring>

namespace vh {

namespace {

namespace code = audio_code;

// Appends the low width bytes of v, highest first, and drops any bits above them: 0x1234 at width
// 2 gives 12 34.
void be(std::vector<uint8_t>& b, uint64_t v, int width) {
  for (int k = width - 1; k >= 0; --k) b.push_back(uint8_t(v >> (8 * k)));
}
void le(std::vector<uint8_t>& b, uint64_t v, int width) {
  for (int k = 0; k < width; ++k) b.push_back(uint8_t(v >> (8 * k)));
}
void tag(std::vector<uint8_t>& b, const char* t) {
  for (int k = 0; k < 4; ++k) b.push_back(uint8_t(t[k]));
}
uint64_t f64_bits(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  return bits;
}

constexpr uint32_t kFloat = 0x1, kBigEndian = 0x2, kSigned = 0x4;

// The variable-length integers of a CAF packet table: 7 bits a byte, most significant first.
void ber(std::vector<uint8_t>& b, uint64_t v) {
  // Seven-bit groups are collected lowest first and pushed in reverse, with the top bit set on all
  // but the last byte: 300 becomes 82 2C. Ten bytes hold the 64 bits, and the do loop still gives
  // zero one byte.
  uint8_t tmp[10];
  int n = 0;
  do {
    tmp[n++] = uint8_t(v & 0x7F);
    v >>= 7;
  } while (v);
  while (n > 1) b.push_back(uint8_t(tmp[--n] | 0x80));
  b.push_back(tmp[0]);
}

std::vector<uint8_t> caf(const AudioFileState& f, const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& user) {
  const AudioStreamBasicDescription& a = f.format;
  std::vector<uint8_t> b;
  tag(b, "caff");
  be(b, 1, 2);
  be(b, 0, 2);
  tag(b, "desc");
  be(b, 32, 8);
  be(b, f64_bits(a.sample_rate), 8);
  be(b, a.format_id, 4);
  // Linear PCM's own flags: bit 0 float, bit 1 little-endian.
  be(b, a.format_id == code::lpcm ? (a.format_flags & ~0x8u) ^ kBigEndian : a.format_flags, 4);
  be(b, a.bytes_per_packet, 4);
  be(b, a.frames_per_packet, 4);
  be(b, a.channels_per_frame, 4);
  be(b, a.bits_per_channel, 4);
  if (!f.cookie.empty()) {
    tag(b, "kuki");
    be(b, f.cookie.size(), 8);
    b.insert(b.end(), f.cookie.begin(), f.cookie.end());
  }
  // A format with variable packet sizes gets its table even when no packet was written, because
  // the reader refuses an AAC file that has no pakt chunk.
  if (!f.packets.empty() || a.bytes_per_packet == 0) {
    std::vector<uint8_t> table;
    // Without explicit packet info all frames count as valid: 10 packets of 1024 frames give
    // 10240, with no priming or remainder.
    AudioPacketTableInfo info = f.packet_info.value_or(
        AudioPacketTableInfo{int64_t(uint64_t(a.frames_per_packet) * f.packets.size()), 0, 0});
    be(table, f.packets.size(), 8);
    be(table, uint64_t(info.valid_frames), 8);
    be(table, uint32_t(info.priming_frames), 4);
    be(table, uint32_t(info.remainder_frames), 4);
    for (const AudioPacketEntry& e : f.packets) ber(table, e.size);
    tag(b, "pakt");
    be(b, table.size(), 8);
    b.insert(b.end(), table.begin(), table.end());
  }
  for (const auto& [id, bytes] : user) {
    be(b, id, 4);
    be(b, bytes.size(), 8);
    b.insert(b.end(), bytes.begin(), bytes.end());
  }
  tag(b, "data");
  // The chunk size includes the four-byte edit count that comes before the audio.
  be(b, f.data_size + 4, 8);
  be(b, 0, 4);  // edit count
  b.insert(b.end(), f.bytes.begin(), f.bytes.begin() + std::ptrdiff_t(f.data_size));
  return b;
}

std::vector<uint8_t> wave(const AudioFileState& f) {
  const AudioStreamBasicDescription& a = f.format;
  std::vector<uint8_t> b;
  uint64_t pad = f.data_size & 1;
  tag(b, "RIFF");
  // 4 bytes for the form type, 24 for the whole fmt chunk and 8 for the data header. The pad byte
  // counts here but not in the data chunk's own size: 3 audio bytes give 40 here and 3 there.
  le(b, 4 + 24 + 8 + f.data_size + pad, 4);
  tag(b, "WAVE");
  tag(b, "fmt ");
  le(b, 16, 4);
  le(b, (a.format_flags & kFloat) ? 3 : 1, 2);
  le(b, a.channels_per_frame, 2);
  le(b, uint32_t(std::lround(a.sample_rate)), 4);
  le(b, uint64_t(std::lround(a.sample_rate)) * a.bytes_per_frame, 4);
  le(b, a.bytes_per_frame, 2);
  le(b, a.bits_per_channel, 2);
  tag(b, "data");
  le(b, f.data_size, 4);
  b.insert(b.end(), f.bytes.begin(), f.bytes.begin() + std::ptrdiff_t(f.data_size));
  if (pad) b.push_back(0);
  return b;
}

// The sample rate as the 80-bit extended float of AIFF's COMM chunk.
void extended(std::vector<uint8_t>& b, double rate) {
  // Written as a negated test so that NaN is caught too; such rates are stored as zero.
  if (!(rate > 0) || !std::isfinite(rate)) {
    be(b, 0, 2);
    be(b, 0, 8);
    return;
  }
  int exponent;
  double mantissa = std::frexp(rate, &exponent);  // rate = mantissa × 2^exponent, 0.5 ≤ mantissa < 1
  // The exponent is biased by 16383, less one because frexp's mantissa is below 1. Scaling by 2^64
  // puts the leading one in the top bit: 44100 gives exponent 0x400E and mantissa 0xAC44 followed
  // by zeros.
  be(b, uint64_t(16383 + exponent - 1), 2);
  be(b, uint64_t(std::ldexp(mantissa, 64)), 8);
}

std::vector<uint8_t> aiff(const AudioFileState& f) {
  const AudioStreamBasicDescription& a = f.format;
  std::vector<uint8_t> b;
  uint64_t pad = f.data_size & 1;
  tag(b, "FORM");
  // 4 bytes for the form type, 26 for the whole COMM chunk, and 16 for the SSND header with its
  // offset and block size fields.
  be(b, 4 + 26 + 16 + f.data_size + pad, 4);
  tag(b, "AIFF");
  tag(b, "COMM");
  be(b, 18, 4);
  be(b, a.channels_per_frame, 2);
  be(b, f.data_size / std::max<uint32_t>(a.bytes_per_frame, 1), 4);
  be(b, a.bits_per_channel, 2);
  extended(b, a.sample_rate);
  tag(b, "SSND");
  be(b, 8 + f.data_size, 4);
  be(b, 0, 4);
  be(b, 0, 4);
  b.insert(b.end(), f.bytes.begin(), f.bytes.begin() + std::ptrdiff_t(f.data_size));
  if (pad) b.push_back(0);
  return b;
}

// Accepts only samples that fill their bytes with one frame per packet: 16-bit stereo needs 4
// bytes per frame, and 24-bit samples held in 4 bytes are refused.
bool packed_pcm(const AudioStreamBasicDescription& f) {
  uint32_t bits = f.bits_per_channel;
  return f.format_id == code::lpcm && f.channels_per_frame > 0 && (bits == 8 || bits == 16 || bits == 24 || bits == 32) &&
         f.bytes_per_frame == bits / 8 * f.channels_per_frame && f.bytes_per_packet == f.bytes_per_frame &&
         f.frames_per_packet == 1;
}

}  // namespace

bool audio_file_can_store(uint32_t file_type, const AudioStreamBasicDescription& f) {
  switch (file_type) {
    case code::wave:
      return packed_pcm(f) && !(f.format_flags & kBigEndian) && (!(f.format_flags & kFloat) || f.bits_per_channel == 32);
    case code::aiff:
      // Eight-bit samples have no byte order, so the big-endian flag is not demanded of them.
      return packed_pcm(f) && !(f.format_flags & kFloat) && ((f.format_flags & kBigEndian) || f.bits_per_channel == 8) &&
             ((f.format_flags & kSigned) || f.bits_per_channel == 8);
    case code::caff:
      return packed_pcm(f) || (f.format_id == code::ima4 && f.channels_per_frame > 0) ||
             (f.format_id == code::aac && f.channels_per_frame > 0 && f.frames_per_packet > 0);
    default: return false;
  }
}

// Types other than WAVE and AIFF are written as CAF without an error, so the type has to be
// checked with audio_file_can_store beforehand. User chunks are ignored for WAVE and AIFF.
std::vector<uint8_t> audio_file_serialize(const AudioFileState& f,
                                          const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& user_chunks) {
  switch (f.file_type) {
    case code::wave: return wave(f);
    case code::aiff: return aiff(f);
    default: return caf(f, user_chunks);
  }
}

}  // namespace vh
