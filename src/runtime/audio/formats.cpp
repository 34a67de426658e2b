/*
 * Turns PCM bytes and whole sound files into interleaved stereo floats, a mono source being copied
 * to both sides. audio_decode_file picks the route: RIFF WAVE goes to decode_wave, bare MPEG audio
 * or ADTS AAC is split into frames, and other data goes to the container parser through
 * decode_parsed. Linear PCM passes through audio_lpcm_to_stereo, while compressed packets run
 * through decode_with and its PacketDecoder. File decoding keeps to the kAudioDecodeMaxFloats cap
 * and reports failures as text in the returned variant. The descriptor walk at the end shares no
 * state with the decoders.
 */
#include "runtime/audio/formats.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/text.h"
#include "host/audio_codec.h"
#include "runtime/audio/audiofile/parser.h"
#include "runtime/audio/mp4.h"

namespace vh {

// Puts the bytes in little-endian order in b, joins them into one word and divides by the width's
// full range, so integers land between -1 and 1. An empty span gives 0. is_signed matters for
// one-byte samples alone; wider integers are read as signed whatever it says.
float audio_pcm_sample_to_f32(std::span<const uint8_t> bytes, bool big_endian, bool is_float,
                              bool is_signed) {
  uint8_t b[4] = {0, 0, 0, 0};
  const size_t w = std::min<size_t>(bytes.size(), 4);
  for (size_t j = 0; j < w; ++j) b[big_endian ? w - 1 - j : j] = bytes[j];
  const uint32_t word = b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24);
  switch (bytes.size()) {
    // Unsigned 8-bit sound is centred on 128: 0 gives -1, 128 gives 0 and 255 gives about 0.992.
    case 1:
      return is_signed ? static_cast<int8_t>(b[0]) / 128.0f : (static_cast<int>(b[0]) - 128) / 128.0f;
    case 2: return static_cast<int16_t>(word & 0xFFFF) / 32768.0f;
    case 3: {
      int32_t v = static_cast<int32_t>(word & 0xFFFFFF);
      // Extends the sign of 24 bits: big-endian C0 00 00 forms 12582912, less 16777216 is
      // -4194304, and the division gives -0.5.
      if (b[2] & 0x80) v -= 1 << 24;
      return static_cast<float>(v) / 8388608.0f;
    }
    case 4:
      if (is_float) {
        float f;
        std::memcpy(&f, b, 4);
        return f;
      }
      [[fallthrough]];
    default: return static_cast<float>(static_cast<int32_t>(word)) * (1.0f / 2147483648.0f);
  }
}

// Needs at least 4 bytes; audio_lpcm_to_stereo sends it widths above 4.
float audio_pcm_wide_sample_to_f32(std::span<const uint8_t> bytes, bool big_endian, bool is_float) {
  const uint8_t* p = bytes.data();
  const uint64_t w = bytes.size();
  if (is_float && w == 8) {
    uint8_t b[8];
    for (int j = 0; j < 8; ++j) b[big_endian ? 7 - j : j] = p[j];
    double v;
    std::memcpy(&v, b, 8);
    return static_cast<float>(v);
  }
  // The most significant bytes come first in big-endian order and last in little-endian, so a
  // 6-byte little-endian sample is read from p + 2.
  const uint8_t* top = big_endian ? p : p + (w - 4);
  return audio_pcm_sample_to_f32(std::span(top, 4), big_endian, false, true);
}

// Takes the samples as packed, with a stride worked out from bits and channels; bytes_per_frame is
// not consulted. A trailing partial frame is dropped.
std::vector<float> audio_lpcm_to_stereo(const AudioStreamBasicDescription& f,
                                        std::span<const uint8_t> bytes) {
  const bool big = f.format_flags & 0x2, flt = f.format_flags & 0x1, sgn = f.format_flags & 0x4;
  // Rounds up to whole bytes: 12 bits take 2 and 20 bits take 3. The minimum of 1 here and on the
  // channel count keeps frame from being 0 in the division below.
  const uint64_t w = std::max<uint64_t>((uint64_t{f.bits_per_channel} + 7) / 8, 1);
  const uint64_t c = std::max<uint32_t>(f.channels_per_frame, 1);
  const uint64_t frame = w * c;
  const uint64_t frames = bytes.size() / frame;
  std::vector<float> out;
  out.reserve(frames * 2);
  auto sample = [&](const uint8_t* p) {
    return w <= 4 ? audio_pcm_sample_to_f32(std::span(p, w), big, flt, sgn)
                  : audio_pcm_wide_sample_to_f32(std::span(p, w), big, flt);
  };
  for (uint64_t i = 0; i < frames; ++i) {
    const uint8_t* p = bytes.data() + i * frame;
    const float left = sample(p);
    out.push_back(left);
    out.push_back(c >= 2 ? sample(p + w) : left);
  }
  return out;
}

// Reads 8 bits as unsigned bytes and any other depth as signed 16-bit little-endian, while the
// stride still follows bits: 16-bit stereo advances 4 bytes a frame.
MixerSound audio_sound_from_pcm(std::span<const uint8_t> pcm, uint32_t channels, uint32_t bits,
                                uint32_t sample_rate) {
  uint64_t frame = uint64_t{channels} * (bits / 8);
  // The product is 0 for depths under 8 or for no channels; a stride of 1 then avoids a division
  // by zero.
  if (frame == 0) frame = 1;
  const uint64_t frames = pcm.size() / frame;
  // Reads that a frame too small for its format would take past the data give 0.
  auto byte_at = [&](uint64_t i) -> int { return i < pcm.size() ? pcm[i] : 0; };
  auto s16_at = [&](uint64_t i) {
    return static_cast<int16_t>(byte_at(i) | (byte_at(i + 1) << 8)) / 32768.0f;
  };
  MixerSound s;
  s.sample_rate = sample_rate;
  s.mono = channels == 1;
  s.samples.reserve(frames * 2);
  for (uint64_t i = 0; i < frames; ++i) {
    const uint64_t p = i * frame;
    float l, r;
    if (bits == 8) {
      l = (byte_at(p) - 128) / 128.0f;
      r = channels >= 2 ? (byte_at(p + 1) - 128) / 128.0f : l;
    } else {
      l = s16_at(p);
      r = channels >= 2 ? s16_at(p + 2) : l;
    }
    s.samples.push_back(l);
    s.samples.push_back(r);
  }
  return s;
}

namespace {

// Past the end this gives 0 instead of failing, so a header field can be probed without a length
// check first.
uint16_t le16(std::span<const uint8_t> d, uint64_t at) {
  return at + 2 <= d.size() ? static_cast<uint16_t>(d[at] | (d[at + 1] << 8)) : 0;
}
uint32_t le32(std::span<const uint8_t> d, uint64_t at) {
  return at + 4 <= d.size()
             ? d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (uint32_t(d[at + 3]) << 24)
             : 0;
}
bool tag_at(std::span<const uint8_t> d, uint64_t at, const char* tag) {
  return at + 4 <= d.size() && std::memcmp(d.data() + at, tag, 4) == 0;
}

}  // namespace

// Walks the chunks from offset 12, behind the RIFF tag, its size and the WAVE tag, none of which
// it checks. Other chunks are stepped over. The least length of 20 is those 12 bytes plus one
// chunk header.
std::variant<WaveChunks, std::string> audio_wave_chunks(std::span<const uint8_t> d) {
  const uint64_t n = d.size();
  if (n < 20) return std::string("WAVE file without fmt chunk");
  WaveChunks w;
  bool have_fmt = false, have_data = false;
  for (uint64_t pos = 12; pos + 8 <= n;) {
    // Held in 64 bits, so a huge declared size carries pos past the end and stops the walk instead
    // of wrapping round.
    const uint64_t size = le32(d, pos + 4);
    const uint64_t payload = pos + 8;
    if (tag_at(d, pos, "fmt ")) {
      w.fmt_offset = payload;
      w.fmt_size = std::min(size, n - payload);
      have_fmt = true;
    } else if (tag_at(d, pos, "data")) {
      w.data_offset = payload;
      w.data_size = std::min(size, n - payload);
      have_data = true;
    }
    // Chunks are padded to an even length: a payload of 5 bytes at 44 puts the next header at 50.
    pos = payload + size + (size & 1);
  }
  if (!have_fmt) return std::string("WAVE file without fmt chunk");
  if (!have_data) return std::string("WAVE file without data chunk");
  // The format's fields lie inside its chunk: a shorter chunk is a damaged file, whose tag and
  // sizes would otherwise be read from the bytes that follow it.
  const uint64_t needed = w.fmt_size >= 2 && le16(d, w.fmt_offset) == 0xFFFE ? 26 : 16;
  // 16 bytes reach through the bit depth at offset 14; 26 adds the two bytes at offset 24, where
  // decode_wave finds the tag of an extensible format.
  if (w.fmt_size < needed)
    return "damaged WAVE file: a fmt chunk of " + std::to_string(w.fmt_size) + " bytes";
  return w;
}

namespace {

struct Track {
  AudioCodec codec;
  uint32_t rate;
  uint32_t channels;
};

// An MPEG audio frame header (any layer) at the start of the bytes.
std::optional<Track> mpeg_header(std::span<const uint8_t> d) {
  if (d.size() < 4) return std::nullopt;
  const uint32_t h = (uint32_t(d[0]) << 24) | (d[1] << 16) | (d[2] << 8) | d[3];
  const uint32_t version = (h >> 19) & 3, layer = (h >> 17) & 3, bitrate = (h >> 12) & 15,
                 rate = (h >> 10) & 3;
  // Besides the 11 sync bits, this turns down the reserved version, layer, rate and emphasis
  // values, the free bitrate and the invalid one. The strictness matters because scan tries every
  // offset, where chance bytes could pass for a sync.
  if ((h >> 21) != 0x7FF || version == 1 || layer == 0 || bitrate == 0 || bitrate == 15 ||
      rate == 3 || (h & 3) == 2)
    return std::nullopt;
  static constexpr uint32_t kRates[] = {44100, 48000, 32000};
  // The table holds MPEG-1 rates; MPEG-2 halves them and MPEG-2.5 quarters them, so index 0 gives
  // 44100, 22050 or 11025.
  const uint32_t shift = version == 3 ? 0 : (version == 2 ? 1 : 2);
  const AudioCodec codec = layer == 1 ? AudioCodec::mp3 : (layer == 2 ? AudioCodec::mp2 : AudioCodec::mp1);
  // Channel mode 3 is mono; the other modes carry two channels.
  return Track{codec, kRates[rate] >> shift, ((h >> 6) & 3) == 3 ? 1u : 2u};
}

// An ADTS header of AAC at the start of the bytes.
std::optional<Track> adts_header(std::span<const uint8_t> d) {
  // The mask leaves out the version and CRC bits but requires the layer bits to be 0, which MPEG
  // audio never has: a second byte of F1 passes, while FB, usual in MP3, masks to F2 and fails.
  if (d.size() < 7 || d[0] != 0xFF || (d[1] & 0xF6) != 0xF0) return std::nullopt;
  static constexpr uint32_t kRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                        22050, 16000, 12000, 11025, 8000,  7350};
  const uint32_t index = (d[2] >> 2) & 15;
  if (index >= 13) return std::nullopt;
  // The channel field straddles two bytes: a low bit of 0 in d[2] and top bits of 10 in d[3] give
  // 2.
  return Track{AudioCodec::aac, kRates[index], static_cast<uint32_t>(((d[2] & 1) << 2) | (d[3] >> 6))};
}

// The first offset at which `header` finds a frame.
template <class F>
std::optional<std::pair<size_t, Track>> scan(std::span<const uint8_t> d, F header) {
  // Four bytes is the least mpeg_header can use; adts_header needs 7 and checks that itself.
  for (size_t i = 0; i + 4 <= d.size(); ++i) {
    if (auto t = header(d.subspan(i))) return std::pair(i, *t);
  }
  return std::nullopt;
}

const char* kTooLong = "audio file is too long";

// Appends a decoded block as stereo; false once the sound would pass the cap.
bool append_stereo(std::vector<float>& out, const float* s, size_t frames, int channels) {
  // Tested before anything is added, so a block goes in whole or not at all. The cap of 2^28
  // floats is 134217728 stereo frames, about 50 minutes at 44100 Hz.
  if (out.size() + frames * 2 > kAudioDecodeMaxFloats) return false;
  for (size_t i = 0; i < frames; ++i) {
    const float l = s[i * channels];
    out.push_back(l);
    out.push_back(channels >= 2 ? s[i * channels + 1] : l);
  }
  return true;
}

// Feeds packets through a decoder, keeping what decodes: malformed packets are skipped, any
// other error ends the sound.
class PacketDecoder {
 public:
  explicit PacketDecoder(AudioDecoder& d) : d_(d) {}
  void packet(std::span<const uint8_t> p) {
    if (stopped_) return;
    // One packet may yield several blocks. The callback has no way to end the decode, so too_long_
    // keeps later blocks out until it returns.
    auto err = d_.decode(p, [&](const float* s, size_t frames, int channels, int) {
      if (!too_long_ && !append_stereo(samples_, s, frames, channels)) too_long_ = true;
    });
    if (too_long_ || (err && !err->invalid_data)) stopped_ = true;
  }
  // Sends a last empty packet, keeping whatever it yields, unless decoding has stopped. Passing
  // the cap is the one failure reported here; after another decoder error, the samples gathered so
  // far are still returned as a sound.
  std::variant<MixerSound, std::string> finish(uint32_t rate) {
    if (!stopped_) packet({});
    if (too_long_) return std::string(kTooLong);
    MixerSound s;
    s.samples = std::move(samples_);
    s.sample_rate = rate;
    s.mono = false;
    return s;
  }

 private:
  AudioDecoder& d_;
  std::vector<float> samples_;
  bool stopped_ = false;
  bool too_long_ = false;
};

std::variant<MixerSound, std::string> decode_with(const AudioCodecParams& params, uint32_t rate,
                                                  const std::function<void(PacketDecoder&)>& feed) {
  auto made = AudioDecoder::create(params);
  if (auto* text = std::get_if<std::string>(&made)) return "unsupported audio codec: " + *text;
  // made owns the decoder and dec merely refers to it, so made has to live until finish returns.
  PacketDecoder dec(*std::get<std::unique_ptr<AudioDecoder>>(made));
  feed(dec);
  return dec.finish(rate);
}

// Records what the sound was made from, for the players that report it.
std::variant<MixerSound, std::string> from_source(std::variant<MixerSound, std::string> decoded,
                                                  uint32_t channels, uint32_t format) {
  if (auto* s = std::get_if<MixerSound>(&decoded)) {
    s->source_channels = channels;
    s->source_format = format;
  }
  return decoded;
}

// WAVE's ADPCM codecs are known by their format tag under a fixed prefix ('ms' then the tag).
constexpr uint32_t kWaveTagFormat = 0x6D730000;

// Linear PCM is converted directly and the two ADPCM tags go through a decoder; other tags are
// refused by name.
std::variant<MixerSound, std::string> decode_wave(std::span<const uint8_t> d) {
  auto walked = audio_wave_chunks(d);
  if (auto* text = std::get_if<std::string>(&walked)) return "unsupported audio file: " + *text;
  const WaveChunks& w = std::get<WaveChunks>(walked);
  const uint64_t f = w.fmt_offset;
  uint16_t tag = le16(d, f);
  if (tag == 0xFFFE) tag = le16(d, f + 24);
  const uint32_t channels = le16(d, f + 2), rate_read = le32(d, f + 4);
  const uint32_t block_align = le16(d, f + 12), bits = le16(d, f + 14);
  const uint32_t rate = rate_read ? rate_read : 44100;
  const auto data = d.subspan(w.data_offset, w.data_size);
  if (tag == 1 || tag == 3) {
    AudioStreamBasicDescription fmt;
    // WAVE keeps samples of up to 8 bits unsigned and wider integers signed. Bit 0x1 marks float,
    // 0x4 signed and 0x8 packed; big-endian, 0x2, stays clear.
    fmt.format_flags = tag == 3 ? 0x9 : (bits > 8 ? 0xC : 0x8);
    fmt.bits_per_channel = bits;
    fmt.channels_per_frame = channels;
    const uint64_t frame = std::max<uint64_t>((uint64_t{bits} + 7) / 8, 1) * std::max(channels, 1u);
    // Checked before converting, so an overlong file is refused without allocating its floats.
    // frame is computed the same way as in audio_lpcm_to_stereo.
    if (data.size() / frame * 2 > kAudioDecodeMaxFloats) return std::string(kTooLong);
    MixerSound s;
    s.samples = audio_lpcm_to_stereo(fmt, data);
    s.sample_rate = rate;
    s.source_channels = channels;
    s.source_format = audio_code::lpcm;
    return s;
  }
  if (tag != 0x11 && tag != 0x2) {
    return "unsupported audio codec: WAVE format tag " + hex_text(tag);
  }
  // The packet loop below advances by block_align and would never end with 0.
  if (block_align == 0) return std::string("damaged audio file: ADPCM data with a block align of 0");
  AudioCodecParams p;
  p.codec = tag == 0x11 ? AudioCodec::adpcm_ima_wav : AudioCodec::adpcm_ms;
  p.sample_rate = rate;
  p.channels = channels;
  p.block_align = block_align;
  p.bits_per_coded_sample = bits;
  // The fmt extension (after its 2-byte size) is the decoder's configuration.
  if (w.fmt_size > 18) {
    // The declared size is clipped to what the chunk holds: 32 declared in a 20-byte chunk gives 2
    // bytes, which keeps the copy inside the file.
    const uint64_t ext = std::min<uint64_t>(le16(d, f + 16), w.fmt_size - 18);
    p.extra.assign(d.begin() + f + 18, d.begin() + f + 18 + ext);
  }
  return from_source(decode_with(p, rate, [&](PacketDecoder& dec) {
    // Each block is one packet; the last may be shorter.
    for (uint64_t at = 0; at < data.size(); at += block_align)
      dec.packet(data.subspan(at, std::min<uint64_t>(block_align, data.size() - at)));
  }), channels, kWaveTagFormat | tag);
}

// Files of the container parser (CAF, AIFF, MPEG-4, MP3 after junk): linear PCM and decoded
// IMA4 as they are, AAC and MPEG audio packets through the decoder.
std::variant<MixerSound, std::string> decode_parsed(std::span<const uint8_t> d) {
  AudioFileParse parsed = audio_file_parse(std::vector<uint8_t>(d.begin(), d.end()));
  if (auto* text = std::get_if<std::string>(&parsed)) return "unsupported audio file: " + *text;
  if (std::holds_alternative<AudioFileNotRecognised>(parsed))
    return std::string("unsupported audio file: not a WAVE, MPEG audio or ADTS AAC file");
  const AudioFileState& f = std::get<AudioFileState>(parsed);
  const double r = f.format.sample_rate;
  // Clamped because converting a double outside the range of uint32_t is undefined. A NaN rate
  // fails the comparison and gets 44100.
  const uint32_t rate = r >= 1 ? static_cast<uint32_t>(std::min(r, 4294967295.0)) : 44100;
  const auto data = std::span(f.bytes).subspan(f.data_offset, f.data_size);
  if (f.format.format_id == audio_code::lpcm) {
    const uint64_t frame = std::max<uint64_t>((uint64_t{f.format.bits_per_channel} + 7) / 8, 1) *
                           std::max<uint32_t>(f.format.channels_per_frame, 1);
    if (data.size() / frame * 2 > kAudioDecodeMaxFloats) return std::string(kTooLong);
    MixerSound s;
    s.samples = audio_lpcm_to_stereo(f.format, data);
    s.sample_rate = rate;
    s.mono = f.format.channels_per_frame == 1;
    s.source_channels = f.format.channels_per_frame;
    s.source_format = f.format.format_id;
    return s;
  }
  AudioCodecParams p;
  // Whatever is neither linear PCM nor AAC is handed to the MP3 decoder.
  p.codec = f.format.format_id == audio_code::aac ? AudioCodec::aac : AudioCodec::mp3;
  p.sample_rate = rate;
  p.channels = f.format.channels_per_frame;
  if (p.codec == AudioCodec::aac)
    if (auto config = audio_aac_config_from_cookie(f.cookie)) p.extra = std::move(*config);
  return from_source(decode_with(p, rate, [&](PacketDecoder& dec) {
    for (const AudioPacketEntry& e : f.packets) {
      // Ends at the first packet lying outside the file, keeping the ones before it, so a cut-off
      // file still plays its start.
      if (!audio_packet_in_file(f, e)) break;
      dec.packet(std::span(f.bytes).subspan(f.data_offset + e.offset, e.size));
    }
  }), f.format.channels_per_frame, f.format.format_id);
}

bool hint_is(std::string_view hint, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), hint) != names.end();
}

}  // namespace

// Tries the surest signs first: the WAVE tags, then a frame header right at the start or behind
// ID3 tags. Failing those, an ID3 tag or the hint permits a search for a first frame, and without
// either the container parser decides.
std::variant<MixerSound, std::string> audio_decode_file(std::span<const uint8_t> d,
                                                        std::string_view hint) {
  if (d.size() >= 12 && tag_at(d, 0, "RIFF") && tag_at(d, 8, "WAVE")) return decode_wave(d);
  // MPEG audio may follow ID3v2 tags; their sizes are syncsafe (7 bits a byte).
  size_t start = 0;
  bool tagged = false;
  while (d.size() - start >= 10 && std::memcmp(d.data() + start, "ID3", 3) == 0) {
    const uint8_t* h = d.data() + start;
    // Seven bits a byte: 00 00 02 01 means 2 * 128 + 1 = 257 bytes.
    const uint64_t size = (uint64_t(h[6] & 0x7F) << 21) | ((h[7] & 0x7F) << 14) |
                          ((h[8] & 0x7F) << 7) | (h[9] & 0x7F);
    // The size excludes the 10-byte header and the footer, another 10 bytes when flag 0x10 is set.
    const uint64_t end = start + 10 + size + ((h[5] & 0x10) ? 10 : 0);
    if (end > d.size()) return std::string("unsupported audio file: ID3 tag runs past the end of the file");
    start = end;
    tagged = true;
  }
  const auto body = d.subspan(start);
  std::optional<Track> track;
  size_t offset = 0;
  // The order of these two tests does not matter, as ADTS needs layer bits of 0 and mpeg_header
  // rejects them.
  if ((track = adts_header(body))) {
  } else if ((track = mpeg_header(body))) {
  } else {
    const bool mpeg = tagged || hint_is(hint, {"mp3", "mp2", "mp1", "mpga", "mpeg"});
    const bool aac = hint_is(hint, {"aac", "adts"});
    // A tagged file never gets here, since tagged sets mpeg; so no ID3 bytes have been skipped and
    // d equals body.
    if (!mpeg && !aac) return decode_parsed(d);
    auto found = mpeg ? scan(body, mpeg_header) : scan(body, adts_header);
    if (!found) return std::string("audio file has no track");
    offset = found->first;
    track = found->second;
  }
  const uint32_t rate = track->rate ? track->rate : 44100;
  AudioCodecParams p;
  p.codec = track->codec;
  p.sample_rate = rate;
  p.channels = track->channels;
  return from_source(decode_with(p, rate, [&](PacketDecoder& dec) {
    host_audio_split_frames(track->codec, body.subspan(offset),
                            [&](std::span<const uint8_t> frame) { dec.packet(frame); });
  }), track->channels, track->codec == AudioCodec::aac ? audio_code::aac : audio_code::mp3);
}

// Steps into the nested descriptors 3 and 4 and skips others until it meets tag 5, whose payload
// it returns. The first 4 bytes, version and flags, are passed over. Data that ends early or holds
// no tag 5 gives nullopt.
std::optional<std::vector<uint8_t>> audio_esds_decoder_specific_info(std::span<const uint8_t> d) {
  const uint64_t n = d.size();
  if (n < 5) return std::nullopt;
  uint64_t p = 4;
  while (p + 1 < n) {
    const uint8_t tag = d[p];
    uint64_t len = 0, q = p;
    // Lengths take up to 4 bytes of 7 bits, the high bit meaning that more follow: 80 80 80 22 is
    // 34. q ends on the last length byte, so the payload starts at q + 1.
    for (int k = 0; k < 4; ++k) {
      ++q;
      if (q >= n) return std::nullopt;
      len = (len << 7) | (d[q] & 0x7F);
      if (!(d[q] & 0x80)) break;
    }
    if (tag == 3) {
      if (q + 3 >= n) return std::nullopt;
      // Flags sit behind a 2-byte id. They announce optional fields to step over before the nested
      // descriptors: 2 bytes for 0x80, a length-prefixed string for 0x40 and 2 bytes for 0x20.
      const uint8_t flags = d[q + 3];
      uint64_t next = q + 4;
      if (flags & 0x80) next += 2;
      if (flags & 0x40) {
        if (next >= n) return std::nullopt;
        next += 1 + uint64_t{d[next]};
      }
      if (flags & 0x20) next += 2;
      p = next;
    } else if (tag == 4) {
      // Skips the 13 bytes of fixed fields after q to reach the descriptors nested inside, so len
      // goes unused.
      p = q + 14;
    } else if (tag == 5) {
      if (q + 1 + len > n) return std::nullopt;
      return std::vector<uint8_t>(d.begin() + q + 1, d.begin() + q + 1 + len);
    } else {
      p = q + 1 + len;
    }
  }
  return std::nullopt;
}

}  // namespace vh
