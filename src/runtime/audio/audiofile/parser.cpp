/*
 * Recognises an audio file by its leading bytes and turns it into an AudioFileState, or into an
 * error text. audio_file_parse hands the byte vector to one reader, which locates the audio, fills
 * in the format and moves the vector into the state. PCM stays where it lies and is described by
 * an offset and size, while AAC and MP3 also get a packet list with offsets relative to
 * data_offset. IMA4 is decoded at once, and the PCM replaces the file's bytes. The readers look
 * through a view of the vector, so they finish reading before they move it.
 */
#include "runtime/audio/audiofile/parser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "common/text.h"
#include "runtime/audio/mp4.h"

namespace vh {

namespace {

using Bytes = std::span<const uint8_t>;
namespace code = audio_code;

// Fixed-position fields: each read only when all its bytes lie inside the file, else 0.
uint64_t be(Bytes d, uint64_t at, int width) {
  // The room left is found by subtraction, since adding width to a huge offset could wrap round
  // and pass the test.
  if (at > d.size() || d.size() - at < static_cast<uint64_t>(width)) return 0;
  uint64_t v = 0;
  for (int k = 0; k < width; ++k) v = (v << 8) | d[at + k];
  return v;
}
uint32_t be32(Bytes d, uint64_t at) { return static_cast<uint32_t>(be(d, at, 4)); }
uint64_t be64(Bytes d, uint64_t at) { return be(d, at, 8); }
uint32_t le16(Bytes d, uint64_t at) { return at + 2 <= d.size() ? d[at] | (d[at + 1] << 8) : 0; }
uint32_t le32(Bytes d, uint64_t at) {
  return at + 4 <= d.size() ? d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (uint32_t(d[at + 3]) << 24) : 0;
}
bool tag_at(Bytes d, uint64_t at, const char* tag) {
  return at + 4 <= d.size() && std::memcmp(d.data() + at, tag, 4) == 0;
}
double f64_of(uint64_t bits) {
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}
uint32_t clamp_rate(double r) {
  // NaN, zero and negative rates give 0. Larger ones lose their fraction and stop at the 32-bit
  // maximum, because converting an out-of-range double is undefined.
  if (!(r > 0)) return 0;
  return static_cast<uint32_t>(std::min(r, 4294967295.0));
}

AudioFileParse fail(std::string text) { return AudioFileParse(std::move(text)); }

// The common tail of the uncompressed readers: one frame per packet.
AudioFileState lpcm_state(std::vector<uint8_t> bytes, uint32_t flags, uint32_t channels, uint32_t bits,
                          double rate, uint64_t data_offset, uint64_t data_size, uint32_t file_type) {
  AudioFileState s;
  // Bits are rounded up to whole bytes per sample, so 12-bit stereo takes 4 bytes a frame. The
  // 64-bit arithmetic keeps the added 7 from wrapping.
  const uint32_t frame = static_cast<uint32_t>((uint64_t{bits} + 7) / 8 * channels);
  s.format = {rate, code::lpcm, flags, frame, 1, frame, channels, bits};
  s.data_offset = data_offset;
  s.data_size = data_size;
  // A frame size of zero, from zero channels or bits, would otherwise divide by zero. An
  // incomplete last frame is not counted.
  s.total_frames = data_size / std::max<uint32_t>(frame, 1);
  s.file_type = file_type;
  s.largest_packet = frame;
  s.bytes = std::move(bytes);
  return s;
}

AudioFileParse read_wave(std::vector<uint8_t> bytes) {
  const Bytes d = bytes;
  auto walked = audio_wave_chunks(d);
  if (auto* text = std::get_if<std::string>(&walked)) return fail(*text);
  const WaveChunks& w = std::get<WaveChunks>(walked);
  const uint64_t f = w.fmt_offset;
  uint32_t tag = le16(d, f);
  // 0xFFFE marks the extensible layout, where the real format tag is the first two bytes of the
  // sub-format at offset 24. If those lie past the end of the file the tag reads as 0 and is
  // refused below.
  if (tag == 0xFFFE) tag = le16(d, f + 24);
  const uint32_t channels = le16(d, f + 2), rate = le32(d, f + 4), bits = le16(d, f + 14);
  uint32_t flags;
  if (tag == 1) {
    // WAVE samples of up to 8 bits are unsigned and wider ones signed, so only the wider ones get
    // the 0x4 flag.
    flags = bits > 8 ? 0xC : 0x8;
  } else if (tag == 3) {
    flags = 0x9;
  } else {
    return fail("AudioFile: WAVE format tag " + hex_text(tag) + " is not implemented yet");
  }
  const uint64_t off = w.data_offset, size = w.data_size;
  return lpcm_state(std::move(bytes), flags, channels, bits, rate, off, size, code::wave);
}

constexpr int16_t kImaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// How far each 4-bit code moves the step index. Bit 3 is only the sign of the difference, so both
// halves are alike.
constexpr int kImaIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// Whole packets of 34-byte blocks (one per channel) to interleaved 16-bit little-endian PCM.
std::vector<uint8_t> decode_ima4(Bytes data, uint64_t c) {
  // c must be at least 1, which the callers ensure. An incomplete last packet is dropped: 70 bytes
  // of mono make two packets.
  const uint64_t packet = 34 * c, packets = data.size() / packet;
  // Each 34-byte block is a 2-byte header and 64 four-bit codes, so it expands to 64 samples, or
  // 128 bytes.
  std::vector<uint8_t> out(packets * 128 * c);
  for (uint64_t p = 0; p < packets; ++p) {
    for (uint64_t ch = 0; ch < c; ++ch) {
      const uint8_t* b = data.data() + p * packet + ch * 34;
      // The header's upper 9 bits are the starting predictor and its lower 7 the step index: 12 85
      // gives predictor 0x1280 and index 5. The index is capped at 88 because 7 bits could point
      // past the step table.
      int predictor = static_cast<int16_t>((b[0] << 8) | (b[1] & 0x80));
      int index = std::min(b[1] & 0x7F, 88);
      for (int i = 0; i < 64; ++i) {
        // The low half of each byte holds the earlier sample.
        const int v = (b[2 + i / 2] >> ((i & 1) * 4)) & 0xF;
        const int step = kImaSteps[index];
        // Builds the difference from shifted parts of the step, starting at an eighth. With step
        // 16 and code 5 it is 2 + 16 + 4 = 22, and the index then moves from 8 to 12.
        int diff = step >> 3;
        if (v & 4) diff += step;
        if (v & 2) diff += step >> 1;
        if (v & 1) diff += step >> 2;
        predictor = std::clamp(v & 8 ? predictor - diff : predictor + diff, -32768, 32767);
        index = std::clamp(index + kImaIndex[v], 0, 88);
        // Samples are interleaved by channel although the blocks are not: in stereo, the second
        // channel's first sample of packet 1 goes to (64 * 2 + 1) * 2 = byte 258.
        const uint64_t at = ((p * 64 + i) * c + ch) * 2;
        out[at] = static_cast<uint8_t>(predictor & 0xFF);
        out[at + 1] = static_cast<uint8_t>((predictor >> 8) & 0xFF);
      }
    }
  }
  return out;
}

AudioFileParse read_aiff(std::vector<uint8_t> bytes) {
  const Bytes d = bytes;
  const uint64_t n = d.size();
  if (n < 20) return fail("AIFF file without COMM chunk");
  const bool aifc = tag_at(d, 8, "AIFC");
  std::optional<uint64_t> comm;
  std::optional<std::pair<uint64_t, uint64_t>> ssnd;
  // Chunks may come in either order, so both are only noted here and judged after the loop. If one
  // is repeated, the last wins.
  for (uint64_t pos = 12; pos + 8 <= n;) {
    const uint64_t p = pos + 8, s = be32(d, pos + 4);
    if (tag_at(d, pos, "COMM")) {
      comm = p;
    } else if (tag_at(d, pos, "SSND")) {
      // The sound data starts after two 4-byte fields, plus the offset held in the first of them.
      const int64_t o = be32(d, p);
      // A block offset past the file leaves an empty data region at its end.
      const uint64_t off = std::min<uint64_t>(p + 8 + o, n);
      // The chunk size also covers those 8 bytes and the offset, so they come off: a size of 108
      // with offset 0 leaves 100. A chunk too small for them counts as empty.
      const int64_t declared = std::max<int64_t>(static_cast<int64_t>(s) - (o + 8), 0);
      ssnd = {off, std::min<uint64_t>(declared, n - off)};
    }
    // Chunks are padded to even length and the pad byte is not in the size: a chunk at 12 of size
    // 5 is followed by one at 26.
    pos = p + s + (s & 1);
  }
  if (!comm) return fail("AIFF file without COMM chunk");
  if (!ssnd) return fail("AIFF file without SSND chunk");
  const uint64_t c = *comm;
  const uint32_t channels = static_cast<uint32_t>(static_cast<int16_t>(be(d, c, 2)));
  const uint32_t bits = static_cast<uint32_t>(static_cast<int16_t>(be(d, c + 6, 2)));
  // The 64-bit mantissa is taken as an integer, so 63 is removed along with the bias of 16383. For
  // 44100 the exponent field 16398 gives -48, and 0xAC44 shifted up by 48 bits comes back as
  // 44100.
  const int e = static_cast<int>((be(d, c + 8, 2) & 0x7FFF)) - 16446;
  const uint64_t m = be64(d, c + 10);
  const double rate = clamp_rate(std::ldexp(static_cast<double>(m), e));
  const bool wide = static_cast<int32_t>(bits) > 8;
  uint32_t flags = wide ? 0xE : 0xA;
  if (aifc) {
    // The compression type occupies bytes 18 to 21 of an AIFC COMM chunk; plain AIFF ends before
    // it.
    if (c + 22 > n) return fail("AIFC file with truncated COMM chunk");
    // Both types are big-endian PCM, so the flags chosen above stand.
    if (tag_at(d, c + 18, "NONE") || tag_at(d, c + 18, "twos")) {
    } else if (tag_at(d, c + 18, "sowt")) {
      // The samples are little-endian here, so the 0x2 flag is left out.
      flags = wide ? 0xC : 0x8;
    } else if (tag_at(d, c + 18, "fl32") || tag_at(d, c + 18, "FL32")) {
      flags = 0xB;
    } else if (tag_at(d, c + 18, "ima4")) {
      // Compressed sound data: decoded at open time to 16-bit PCM, as for a CAF file.
      const auto [off, size] = ssnd.value();
      // At least one channel, since decode_ima4 divides by the packet size this gives.
      const uint64_t ch = std::max<uint32_t>(channels, 1);
      std::vector<uint8_t> pcm = decode_ima4(d.subspan(off, size), ch);
      const uint64_t len = pcm.size();
      // The decoded buffer holds nothing but audio, so the data starts at 0 and the file's own
      // bytes are let go.
      return lpcm_state(std::move(pcm), 0xC, static_cast<uint32_t>(ch), 16, rate, 0, len, code::aiff);
    } else {
      return fail("AudioFile: AIFC compression " + audio_fourcc_text(be32(d, c + 18)) + " is not implemented yet");
    }
  }
  const auto [off, size] = *ssnd;
  return lpcm_state(std::move(bytes), flags, channels, bits, rate, off, size, code::aiff);
}

// Where the chunks of a CAF file lie. Positions count from the start of the file and point at the
// payload, each pair being a position and a length; an empty optional means the chunk was not
// found. The cookie is a copy, so it outlives the file's bytes.
struct CafChunks {
  std::optional<uint64_t> desc;
  std::optional<std::pair<uint64_t, uint64_t>> data, pakt;
  std::vector<uint8_t> cookie;
};

// Starts after the 8-byte file header and steps from chunk to chunk without padding. Unknown
// chunks are passed over, and a repeated one replaces the earlier.
CafChunks walk_caf(Bytes d) {
  const uint64_t n = d.size();
  CafChunks k;
  for (uint64_t pos = 8; pos + 12 <= n;) {
    const uint64_t payload = pos + 12, rest = n - payload;
    const int64_t declared = static_cast<int64_t>(be64(d, pos + 4));
    // A negative size, which CAF uses for audio of unknown length, means up to the end of the
    // file. Larger sizes are cut to what is left, so 500 declared with 100 remaining gives 100 and
    // the position never passes the end.
    const uint64_t extent = declared < 0 ? rest : std::min<uint64_t>(declared, rest);
    if (tag_at(d, pos, "desc")) {
      k.desc = payload;
    } else if (tag_at(d, pos, "data")) {
      // A chunk shorter than its edit count at the very end leaves an empty region at the end.
      k.data = {std::min(payload + 4, n), extent >= 4 ? extent - 4 : 0};
    } else if (tag_at(d, pos, "kuki")) {
      k.cookie.assign(d.begin() + payload, d.begin() + payload + extent);
    } else if (tag_at(d, pos, "pakt")) {
      k.pakt = {payload, extent};
    }
    pos = payload + extent;
  }
  return k;
}

// Needs k.data to be set, which read_caf checks before calling.
AudioFileParse read_caf_aac(std::vector<uint8_t> bytes, const CafChunks& k, AudioStreamBasicDescription f) {
  const Bytes d = bytes;
  const char* truncated = "AudioFile: truncated CAF packet table";
  if (!k.pakt) return fail("AudioFile: AAC CAF file without a packet table (pakt chunk)");
  const auto [p, extent] = *k.pakt;
  // The table's fixed part is 24 bytes: the packet count, the valid frames, and the priming and
  // remainder frames.
  if (extent < 24) return fail(truncated);
  const int64_t count = static_cast<int64_t>(be64(d, p));
  AudioPacketTableInfo info{static_cast<int64_t>(be64(d, p + 8)), static_cast<int32_t>(be32(d, p + 16)),
                            static_cast<int32_t>(be32(d, p + 20))};
  const uint64_t end = std::min<uint64_t>(p + extent, d.size());
  const uint64_t data_size = k.data->second;
  AudioFileState s;
  // The table stores sizes only. Packets lie end to end, so each offset is the sum of the sizes
  // before it.
  uint64_t at = p + 24, offset = 0;
  // The table grows as entries are read: every entry takes at least one byte of the chunk.
  for (int64_t i = 0; i < count; ++i) {
    uint64_t v = 0;
    for (;;) {
      if (at >= end) return fail(truncated);
      const uint8_t b = d[at++];
      // Sizes come seven bits a byte, most significant first: 81 48 is 128 + 72 = 200. One too
      // large for 64 bits sticks at the maximum instead of wrapping to a small number, so the
      // check below refuses it.
      v = v > (std::numeric_limits<uint64_t>::max() >> 7) ? std::numeric_limits<uint64_t>::max()
                                                          : (v << 7) | (b & 0x7F);
      if (!(b & 0x80)) break;
    }
    // This check keeps offset from exceeding data_size, so the subtraction cannot wrap on the next
    // round.
    if (v > data_size - offset || v > 0xFFFFFFFFu)
      return fail("AudioFile: CAF packet table points past the audio data");
    s.packets.push_back({offset, static_cast<uint32_t>(v)});
    s.largest_packet = std::max(s.largest_packet, static_cast<uint32_t>(v));
    offset += v;
  }
  s.packet_info = info;
  s.cookie = k.cookie;
  // Bytes per packet and per frame are 0 because packet sizes vary; the sizes come from the packet
  // list.
  s.format = {f.sample_rate, code::aac, f.format_flags, 0, f.frames_per_packet, 0,
              std::max<uint32_t>(f.channels_per_frame, 1), 0};
  s.data_offset = k.data->first;
  s.data_size = data_size;
  // Counts the frames of all packets, priming and remainder included; packet_info holds the valid
  // number.
  s.total_frames = uint64_t{f.frames_per_packet} * s.packets.size();
  s.file_type = code::caff;
  s.bytes = std::move(bytes);
  return s;
}

AudioFileParse read_caf(std::vector<uint8_t> bytes) {
  const Bytes d = bytes;
  if (d.size() < 20) return fail("CAF file without desc chunk");
  const CafChunks k = walk_caf(d);
  if (!k.desc) return fail("CAF file without desc chunk");
  if (!k.data) return fail("CAF file without data chunk");
  const uint64_t c = *k.desc;
  AudioStreamBasicDescription f;
  f.sample_rate = f64_of(be64(d, c));
  f.format_id = be32(d, c + 8);
  f.format_flags = be32(d, c + 12);
  f.bytes_per_packet = be32(d, c + 16);
  // A missing or zero value becomes 1, so packets hold at least one frame.
  f.frames_per_packet = c + 24 <= d.size() ? std::max<uint32_t>(be32(d, c + 20), 1) : 1;
  f.channels_per_frame = be32(d, c + 24);
  f.bits_per_channel = be32(d, c + 28);
  const auto [off, size] = *k.data;
  switch (f.format_id) {
    case code::lpcm: {
      AudioFileState s;
      s.format = f;
      // CAF sets bit 1 for little-endian where the stream description sets it for big-endian, so
      // the bit is flipped, and the packed flag 0x8 ends up set. Little-endian float 0x3 becomes
      // 0x9, and big-endian float 0x1 becomes 0xB.
      s.format.format_flags = (f.format_flags & ~0x8u) ^ 0xA;
      s.format.bytes_per_frame = f.bytes_per_packet;
      s.data_offset = off;
      s.data_size = size;
      s.total_frames = size / std::max<uint32_t>(f.bytes_per_packet, 1);
      s.file_type = code::caff;
      s.largest_packet = f.bytes_per_packet;
      s.bytes = std::move(bytes);
      return s;
    }
    case code::ima4: {
      const uint64_t channels = std::max<uint32_t>(f.channels_per_frame, 1);
      // Decoding needs the view of the file, so it happens here, and the state then owns only the
      // PCM.
      std::vector<uint8_t> pcm = decode_ima4(d.subspan(off, size), channels);
      const uint64_t len = pcm.size();
      AudioFileState s = lpcm_state(std::move(pcm), 0xC, static_cast<uint32_t>(channels), 16,
                                    clamp_rate(f.sample_rate), 0, len, code::caff);
      return s;
    }
    case code::aac: return read_caf_aac(std::move(bytes), k, f);
    default:
      return fail("AudioFile: CAF data format " + audio_fourcc_text(f.format_id) + " is not implemented yet");
  }
}

AudioFileParse read_mp3(std::vector<uint8_t> bytes) {
  const Bytes d = bytes;
  const uint64_t n = d.size();
  uint64_t start = 0, end = n;
  if (n > 9 && std::memcmp(d.data(), "ID3", 3) == 0) {
    // The tag size has seven bits in each byte: 00 00 02 01 is 257. It leaves out the 10-byte
    // header and the optional 10-byte footer, which are added below.
    const uint64_t size = (uint64_t(d[6] & 0x7F) << 21) | ((d[7] & 0x7F) << 14) | ((d[8] & 0x7F) << 7) | (d[9] & 0x7F);
    start = 10 + size + ((d[5] & 0x10) ? 10 : 0);
  }
  // A 128-byte ID3v1 tag at the very end is kept out of the frame search.
  if (n > 127 && std::memcmp(d.data() + n - 128, "TAG", 3) == 0) end = n - 128;
  AudioFileState s;
  std::optional<Mp3FrameHeader> first;
  for (uint64_t q = start; q + 4 <= end;) {
    const auto h = audio_mp3_frame_header(be32(d, q));
    // A header counts only if its whole frame fits before the end, so a cut-off last frame is
    // dropped. Otherwise the search moves on by one byte until it finds the next frame.
    if (h && h->frame_length > 4 && q + h->frame_length <= end) {
      if (!first) {
        first = h;
        s.data_offset = q;
      }
      // Offsets count from the first frame found, not from the start of the file.
      s.packets.push_back({q - s.data_offset, h->frame_length});
      s.largest_packet = std::max(s.largest_packet, h->frame_length);
      q += h->frame_length;
    } else {
      ++q;
    }
  }
  if (!first) return fail("no MPEG audio frames");
  // Reaches to the end of the last frame, so it includes any bytes skipped between frames. The
  // list cannot be empty here because a first frame was found.
  s.data_size = s.packets.back().offset + s.packets.back().size;
  // The first frame's rate, channels and frame count stand for the whole file; later frames are
  // not compared with it.
  s.format = {static_cast<double>(first->sample_rate), code::mp3, 0, 0, first->samples_per_frame, 0,
              first->channels, 0};
  s.total_frames = uint64_t{first->samples_per_frame} * s.packets.size();
  s.file_type = code::mpg3;
  s.bytes = std::move(bytes);
  return s;
}

AudioFileParse read_mp4(std::vector<uint8_t> bytes) {
  const Bytes d = bytes;
  auto parsed = audio_mp4_parse(d);
  if (auto* text = std::get_if<std::string>(&parsed)) return fail("AudioFile: " + *text);
  const MovieFile& movie = std::get<MovieFile>(parsed);
  const MovieTrack* t = nullptr;
  // Only the first sound track is used.
  for (const MovieTrack& tr : movie.tracks)
    if (tr.handler == 0x736F756E) {  // 'soun'
      t = &tr;
      break;
    }
  if (!t) return fail("AudioFile: MPEG-4 file has no sound track");
  if (t->fourcc != 0x6D703461)  // 'mp4a'
    return fail("AudioFile: MPEG-4 audio codec '" + audio_fourcc_text(t->fourcc) + "' is not implemented yet");
  AudioFileState s;
  // The top five bits of the decoder configuration are the AAC object type: 0x12 gives 2, AAC LC,
  // which is also assumed when there is no configuration.
  const uint32_t object_type = t->config.empty() ? 2 : t->config[0] >> 3;
  const uint32_t rate = std::max<uint32_t>(t->sample_rate, 1), channels = std::max<uint32_t>(t->channels, 1);
  for (const MovieSample& m : t->samples) {
    s.packets.push_back({m.offset, m.size});
    s.largest_packet = std::max(s.largest_packet, m.size);
  }
  const uint64_t total = 1024 * uint64_t{s.packets.size()};
  AudioPacketTableInfo info{static_cast<int64_t>(total), 0, 0};
  // The edit gives the leading frames to skip and the length to play. With 10240 frames in all, a
  // media time of 2112 and a duration of 100 at timescale 600 and 44100 Hz, 7350 frames are valid
  // and 778 remain. The limits make the three parts add up to the total.
  if (t->edit) {
    const uint64_t priming = std::min(t->edit->media_time, total);
    const uint64_t rest = total - priming;
    const double frames = std::round(static_cast<double>(t->edit->segment_duration) * rate /
                                     std::max<uint32_t>(t->movie_timescale, 1));
    uint64_t duration = 0;
    // Capped before the conversion, as the result must also fit the signed 64-bit field.
    if (frames >= 9223372036854775807.0) duration = 9223372036854775807ull;
    else if (frames > 0) duration = static_cast<uint64_t>(frames);
    const uint64_t valid = std::min(rest, duration);
    info = {static_cast<int64_t>(valid), static_cast<int32_t>(priming), static_cast<int32_t>(rest - valid)};
  }
  s.packet_info = info;
  s.cookie = t->esds;
  s.format = {static_cast<double>(rate), code::aac, object_type, 0, 1024, 0, channels, 0};
  // The sample offsets count from the start of the file, so the data region is the whole file.
  s.data_offset = 0;
  s.data_size = d.size();
  s.total_frames = total;
  // The major brand follows the ftyp tag at byte 8 and tells M4A from other MPEG-4 files.
  s.file_type = tag_at(d, 8, "M4A ") ? code::m4af : code::mp4f;
  s.bytes = std::move(bytes);
  return s;
}

}  // namespace

std::optional<Mp3FrameHeader> audio_mp3_frame_header(uint32_t h) {
  const uint32_t version = (h >> 19) & 3, layer = (h >> 17) & 3, bitrate = (h >> 12) & 15,
                 rate_index = (h >> 10) & 3, padding = (h >> 9) & 1;
  // Needs the 11 sync bits and refuses the reserved version, layer and rate values. Bitrate index
  // 0 is refused too, as it names no bitrate from which to work out the length.
  if (h < 0xFFE00000u || rate_index == 3 || bitrate == 0 || bitrate == 15 || version == 1 || layer == 0)
    return std::nullopt;
  static constexpr uint16_t kRows[5][15] = {
      {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG-1 layer I
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG-1 layer II
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG-1 layer III
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG-2/2.5 layer I
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // MPEG-2/2.5 layers II, III
  };
  static constexpr uint32_t kRates[3] = {44100, 48000, 32000};
  const bool mpeg1 = version == 3;
  // MPEG-2 halves the MPEG-1 rates and MPEG-2.5 quarters them: 44100 becomes 22050 or 11025.
  const uint32_t rate = kRates[rate_index] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
  const int layer_no = 4 - static_cast<int>(layer);  // 1, 2 or 3
  const uint32_t kbps = kRows[mpeg1 ? layer_no - 1 : (layer_no == 1 ? 3 : 4)][bitrate];
  Mp3FrameHeader out;
  out.sample_rate = rate;
  out.channels = ((h >> 6) & 3) == 3 ? 1 : 2;
  if (layer_no == 1) {
    out.samples_per_frame = 384;
    out.frame_length = (12000 * kbps / rate + padding) * 4;
  } else if (layer_no == 2 || mpeg1) {
    out.samples_per_frame = 1152;
    // The division rounds down: 128 kbit/s at 44100 Hz gives 417 bytes, or 418 with padding.
    out.frame_length = 144000 * kbps / rate + padding;
  } else {
    out.samples_per_frame = 576;
    out.frame_length = 72000 * kbps / rate + padding;
  }
  return out;
}

// Makes the code printable in error texts. Each byte that is not part of well-formed UTF-8 becomes
// the replacement character, so the result is valid UTF-8 for any input.
std::string audio_fourcc_text(uint32_t c) {
  const uint8_t b[4] = {uint8_t(c >> 24), uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
  std::string out;
  for (int i = 0; i < 4;) {
    // The length of a well-formed UTF-8 sequence at i within the four bytes, or 0.
    int len = 0;
    if (b[i] < 0x80) len = 1;
    else if (b[i] >= 0xC2 && b[i] <= 0xDF) len = 2;
    else if (b[i] >= 0xE0 && b[i] <= 0xEF) len = 3;
    else if (b[i] >= 0xF0 && b[i] <= 0xF4) len = 4;
    if (len > 1) {
      // A sequence that would run past the fourth byte is malformed. Clearing len also skips the
      // checks below, which keeps their reads inside the array.
      if (i + len > 4) len = 0;
      for (int k = 1; len && k < len; ++k)
        if ((b[i + k] & 0xC0) != 0x80) len = 0;
      // Refuses overlong forms and surrogates; the next line does the same for overlong forms and
      // values above U+10FFFF.
      if (len == 3 && ((b[i] == 0xE0 && b[i + 1] < 0xA0) || (b[i] == 0xED && b[i + 1] >= 0xA0))) len = 0;
      if (len == 4 && ((b[i] == 0xF0 && b[i + 1] < 0x90) || (b[i] == 0xF4 && b[i + 1] >= 0x90))) len = 0;
    }
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(reinterpret_cast<const char*>(b + i), len);
      i += len;
    }
  }
  return out;
}

// Each comparison makes sure the next subtraction cannot wrap, and nothing is added that could
// overflow. With 100 bytes, a data offset of 40 and a packet offset of 50, a size of 10 fits and
// 11 does not.
bool audio_packet_in_file(const AudioFileState& f, const AudioPacketEntry& e) {
  const uint64_t n = f.bytes.size();
  return e.offset <= n && f.data_offset <= n - e.offset && e.size <= n - f.data_offset - e.offset;
}

AudioFileParse audio_file_parse(std::vector<uint8_t> bytes) {
  const Bytes d = bytes;
  const uint64_t n = d.size();
  // Files under 12 bytes cannot hold the form type at byte 8, but a short CAF still gets its own
  // error text.
  if (n < 12) {
    if (n >= 8 && tag_at(d, 0, "caff")) return fail("CAF file without desc chunk");
  } else {
    if (tag_at(d, 0, "RIFF") && tag_at(d, 8, "WAVE")) return read_wave(std::move(bytes));
    if (tag_at(d, 0, "FORM") && (tag_at(d, 8, "AIFF") || tag_at(d, 8, "AIFC"))) return read_aiff(std::move(bytes));
    if (tag_at(d, 0, "caff")) return read_caf(std::move(bytes));
    if (tag_at(d, 4, "ftyp")) return read_mp4(std::move(bytes));
  }
  if (n >= 3 && std::memcmp(d.data(), "ID3", 3) == 0) return read_mp3(std::move(bytes));
  // Without an ID3 tag the very first bytes must be a valid MPEG frame header, since there is no
  // other signature to go by. Anything else is reported as not recognised, which is a separate
  // result from an error text.
  if (n < 4 || !audio_mp3_frame_header(be32(d, 0))) return AudioFileNotRecognised{};
  return read_mp3(std::move(bytes));
}

}  // namespace vh
