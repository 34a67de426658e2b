/*
 * Feeds hand-built WAVE, AIFF, CAF, MP3 and MPEG-4 bytes to audio_file_parse and checks the record
 * or failure text that comes back. Small builder functions lay out the containers field by field,
 * and outcome flattens a parse result into one line, so that tables of cases can compare strings.
 * Where a line cannot show enough, such as decoded samples, packet tables and cookies, the tests
 * look into AudioFileState directly. The last two tests pass parsed records on to the property and
 * packet-reading functions.
 */
#include "runtime/audio/audiofile/parser.h"

#include <gtest/gtest.h>

#include "audio/bytes_builder.h"
#include "runtime/audio/audiofile/audiofile_props.h"

namespace vh {
namespace {

using test::B;
using test::box;
using test::Bytes;
using test::cat;

// What a parse gave, in one comparable line: "typ?", the failure text, or the record's fields.
std::string outcome(Bytes bytes) {
  AudioFileParse r = audio_file_parse(std::move(bytes));
  if (std::holds_alternative<AudioFileNotRecognised>(r)) return "typ?";
  if (auto* t = std::get_if<std::string>(&r)) return *t;
  const AudioFileState& s = std::get<AudioFileState>(r);
  const auto& f = s.format;
  char line[256];
  // Two spellings in the expected lines come from this format: "aac " keeps its padding space, so
  // two spaces follow it, and %#x prints a zero without the 0x prefix.
  std::snprintf(line, sizeof line, "%s %s flags %#x ch %u bits %u bpp %u fpp %u rate %.1f off %llu size %llu frames %llu",
                audio_fourcc_text(s.file_type).c_str(), audio_fourcc_text(f.format_id).c_str(), f.format_flags,
                f.channels_per_frame, f.bits_per_channel, f.bytes_per_packet, f.frames_per_packet, f.sample_rate,
                (unsigned long long)s.data_offset, (unsigned long long)s.data_size,
                (unsigned long long)s.total_frames);
  return line;
}

// The data starts at byte 44 for a 16-byte fmt chunk: 12 of RIFF header, 8 + 16 of fmt and 8 of
// data header. data_declared and data_len are separate so that a file can claim more than it
// holds.
Bytes wave(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t data_declared, size_t data_len,
           uint32_t fmt_size = 16) {
  B b;
  b.tag("RIFF").le(0, 4).tag("WAVE").tag("fmt ").le(fmt_size, 4);
  b.le(tag, 2).le(channels, 2).le(rate, 4).le(0, 4).le(0, 2).le(bits, 2);
  // RIFF chunks are padded to an even length. A size of 17 adds 1 extra byte and 1 pad byte, which
  // moves the data from 44 to 46.
  b.fill(fmt_size - 16 + (fmt_size & 1));
  return b.tag("data").le(data_declared, 4).fill(data_len);
}

// The 40-byte fmt chunk of tag 0xFFFE keeps the real format tag in the first two bytes of its
// 16-byte subformat; the last fill supplies the other 14. The data therefore starts at 12 + 8 + 40
// + 8 = 68.
Bytes extensible(uint16_t sub) {
  B b;
  b.tag("RIFF").le(0, 4).tag("WAVE").tag("fmt ").le(40, 4);
  b.le(0xFFFE, 2).le(1, 2).le(48000, 4).le(0, 4).le(4, 2).le(32, 2).le(22, 2).le(32, 2).le(0, 4).le(sub, 2).fill(14);
  return b.tag("data").le(8, 4).fill(8);
}

Bytes aiff(const char* form, int16_t bits, double rate, const char* compression, uint32_t block_offset = 0,
           size_t data = 8) {
  B comm;
  // The frame count is fixed at 2 whatever the data length. The 8-bit case expects 4 frames from 8
  // bytes, so the count has to come from the size of the sound data.
  comm.be(2, 2).be(2, 4).be(uint16_t(bits), 2).ext80(rate);
  if (compression) comm.tag(compression);
  B b;
  b.tag("FORM").be(0, 4).tag(form).tag("COMM").be(comm.b.size(), 4).raw(comm);
  // The chunk size includes the 8 bytes of offset and block size ahead of the samples. Samples
  // start at 54 with an 18-byte COMM chunk, and at 58 when a compression code makes it 22.
  b.tag("SSND").be(8 + data, 4).be(block_offset, 4).be(0, 4).fill(data);
  return b;
}

Bytes caf_desc(uint32_t format, uint32_t flags, uint32_t bpp, uint32_t fpp, uint32_t ch, uint32_t bits,
               double rate = 44100) {
  // CAF chunk sizes are 64-bit; the payload is an 8-byte rate and six 4-byte fields, 32 in all.
  return B().tag("desc").be(32, 8).f64(rate).be(format, 4).be(flags, 4).be(bpp, 4).be(fpp, 4).be(ch, 4).be(bits, 4);
}
Bytes caf(const Bytes& desc, const Bytes& chunks) { return cat({B().tag("caff").be(0x00010000, 4), desc, chunks}); }
// The declared size includes the 4-byte edit count, so a consistent file passes len + 4. With the
// 8-byte file header and the 44-byte desc chunk, the samples begin at 8 + 44 + 12 + 4 = 68. A
// declared -1 means that the data runs to the end of the file.
Bytes caf_data(size_t len, int64_t declared) {
  return B().tag("data").be(uint64_t(declared), 8).be(0, 4).fill(len);
}

TEST(AudioFileParser, RecognitionWaveAiffCaf) {
  const uint32_t lpcm = audio_code::lpcm, ima4 = audio_code::ima4;
  // One sample width and rate with a 17-byte fmt chunk, so just the position of the data differs
  // from the plain layout.
  Bytes odd = wave(1, 1, 8000, 16, 4, 4, 17);
  // 80-bit infinity: exponent all ones, mantissa 2^63.
  Bytes inf = aiff("AIFF", 16, 0, nullptr);
  // The rate begins at byte 28: 12 of FORM header, 8 of COMM header, then 2 + 4 + 2 bytes of
  // channels, frames and bits. The parsed rate is expected to stop at 4294967295, the largest
  // 32-bit value.
  inf[28] = 0x7F, inf[29] = 0xFF, inf[30] = 0x80;
  // In the expected flags 1 is float, 2 big-endian, 4 signed integer and 8 packed. CAF files use
  // their own bits, 1 for float and 2 for little-endian, so the endian bit is inverted: CAF flags
  // 3 become 0x9 and CAF flags 1 become 0xb.
  struct Case {
    const char* name;
    Bytes bytes;
    // IMA4 is expected as decoded 16-bit PCM, with offset 0 because the samples no longer lie in
    // the file. A packet is 34 bytes per channel and gives 64 frames: 100 stereo bytes hold one
    // 68-byte packet, so 64 frames of 4 bytes make size 256. The 32 bytes left over are dropped.
    std::string want;
  } cases[] = {
      {"2 bytes", {0xFF, 0xFB}, "typ?"},
      {"8-byte caff", B().tag("caff").fill(4), "CAF file without desc chunk"},
      {"text", Bytes(40, 'a'), "typ?"},
      {"16-byte WAVE", B().tag("RIFF").le(8, 4).tag("WAVE").fill(4), "WAVE file without fmt chunk"},
      {"16-bit WAVE", wave(1, 2, 44100, 16, 8, 8), "WAVE lpcm flags 0xc ch 2 bits 16 bpp 4 fpp 1 rate 44100.0 off 44 size 8 frames 2"},
      {"8-bit WAVE", wave(1, 1, 8000, 8, 3, 3), "WAVE lpcm flags 0x8 ch 1 bits 8 bpp 1 fpp 1 rate 8000.0 off 44 size 3 frames 3"},
      {"odd fmt pad", odd, "WAVE lpcm flags 0xc ch 1 bits 16 bpp 2 fpp 1 rate 8000.0 off 46 size 4 frames 2"},
      {"data past end", wave(1, 1, 8000, 16, 1000, 10), "WAVE lpcm flags 0xc ch 1 bits 16 bpp 2 fpp 1 rate 8000.0 off 44 size 10 frames 5"},
      {"extensible float", extensible(3), "WAVE lpcm flags 0x9 ch 1 bits 32 bpp 4 fpp 1 rate 48000.0 off 68 size 8 frames 2"},
      {"tag 0x11", wave(0x11, 1, 8000, 4, 4, 4), "AudioFile: WAVE format tag 0x11 is not implemented yet"},
      {"no data", B().tag("RIFF").le(0, 4).tag("WAVE").tag("fmt ").le(16, 4).fill(16), "WAVE file without data chunk"},
      {"8-bit AIFF", aiff("AIFF", 8, 8000, nullptr), "AIFF lpcm flags 0xa ch 2 bits 8 bpp 2 fpp 1 rate 8000.0 off 54 size 8 frames 4"},
      {"16-bit AIFF 22050.5", aiff("AIFF", 16, 22050.5, nullptr), "AIFF lpcm flags 0xe ch 2 bits 16 bpp 4 fpp 1 rate 22050.0 off 54 size 8 frames 2"},
      {"AIFC sowt", aiff("AIFC", 16, 8000, "sowt"), "AIFF lpcm flags 0xc ch 2 bits 16 bpp 4 fpp 1 rate 8000.0 off 58 size 8 frames 2"},
      {"AIFC sowt 8-bit", aiff("AIFC", 8, 8000, "sowt"), "AIFF lpcm flags 0x8 ch 2 bits 8 bpp 2 fpp 1 rate 8000.0 off 58 size 8 frames 4"},
      {"AIFC twos", aiff("AIFC", 16, 8000, "twos"), "AIFF lpcm flags 0xe ch 2 bits 16 bpp 4 fpp 1 rate 8000.0 off 58 size 8 frames 2"},
      {"AIFC fl32", aiff("AIFC", 32, 8000, "fl32"), "AIFF lpcm flags 0xb ch 2 bits 32 bpp 8 fpp 1 rate 8000.0 off 58 size 8 frames 1"},
      {"AIFC ima4", aiff("AIFC", 16, 8000, "ima4", 0, 136), "AIFF lpcm flags 0xc ch 2 bits 16 bpp 4 fpp 1 rate 8000.0 off 0 size 512 frames 128"},
      {"AIFC ima4 part packet", aiff("AIFC", 16, 8000, "ima4", 0, 100), "AIFF lpcm flags 0xc ch 2 bits 16 bpp 4 fpp 1 rate 8000.0 off 0 size 256 frames 64"},
      {"AIFC ulaw", aiff("AIFC", 16, 8000, "ulaw"), "AudioFile: AIFC compression ulaw is not implemented yet"},
      {"AIFC invalid UTF-8", aiff("AIFC", 16, 8000, "\xFF" "abc"), "AudioFile: AIFC compression \xEF\xBF\xBD" "abc is not implemented yet"},
      {"AIFC truncated COMM", B().tag("FORM").be(0, 4).tag("AIFC").tag("SSND").be(8, 4).fill(8).tag("COMM").be(18, 4).fill(18), "AIFC file with truncated COMM chunk"},
      {"AIFF rate infinity", inf, "AIFF lpcm flags 0xe ch 2 bits 16 bpp 4 fpp 1 rate 4294967295.0 off 54 size 8 frames 2"},
      {"AIFF block offset past the end", aiff("AIFF", 16, 8000, nullptr, 1000), "AIFF lpcm flags 0xe ch 2 bits 16 bpp 4 fpp 1 rate 8000.0 off 62 size 0 frames 0"},
      {"AIFF no SSND", B().tag("FORM").be(0, 4).tag("AIFF").tag("COMM").be(18, 4).fill(18), "AIFF file without SSND chunk"},
      {"CAF flags 2", caf(caf_desc(lpcm, 2, 4, 1, 2, 16), caf_data(8, 12)), "caff lpcm flags 0x8 ch 2 bits 16 bpp 4 fpp 1 rate 44100.0 off 68 size 8 frames 2"},
      {"CAF flags 0", caf(caf_desc(lpcm, 0, 4, 1, 2, 16), caf_data(8, 12)), "caff lpcm flags 0xa ch 2 bits 16 bpp 4 fpp 1 rate 44100.0 off 68 size 8 frames 2"},
      {"CAF flags 3", caf(caf_desc(lpcm, 3, 4, 1, 1, 32), caf_data(8, 12)), "caff lpcm flags 0x9 ch 1 bits 32 bpp 4 fpp 1 rate 44100.0 off 68 size 8 frames 2"},
      {"CAF flags 1", caf(caf_desc(lpcm, 1, 4, 1, 1, 32), caf_data(8, 12)), "caff lpcm flags 0xb ch 1 bits 32 bpp 4 fpp 1 rate 44100.0 off 68 size 8 frames 2"},
      {"CAF data size -1", caf(caf_desc(lpcm, 2, 2, 1, 1, 16), caf_data(10, -1)), "caff lpcm flags 0x8 ch 1 bits 16 bpp 2 fpp 1 rate 44100.0 off 68 size 10 frames 5"},
      {"CAF data shorter than its edit count", caf(caf_desc(lpcm, 2, 2, 1, 1, 16), B().tag("data").be(2, 8).fill(2)), "caff lpcm flags 0x8 ch 1 bits 16 bpp 2 fpp 1 rate 44100.0 off 66 size 0 frames 0"},
      {"CAF no data", caf(caf_desc(lpcm, 2, 2, 1, 1, 16), {}), "CAF file without data chunk"},
      {"CAF other format", caf(caf_desc(0x616C6163, 0, 0, 4096, 2, 16), caf_data(8, 12)), "AudioFile: CAF data format alac is not implemented yet"},
      {"CAF IMA4 100 bytes", caf(caf_desc(ima4, 0, 34, 64, 1, 0, 22050.7), caf_data(100, 104)), "caff lpcm flags 0xc ch 1 bits 16 bpp 2 fpp 1 rate 22050.0 off 0 size 256 frames 128"},
  };
  // Sizes are cut to what the file holds: 1000 declared with 10 present gives 5 frames of 2 bytes.
  // A start past the end is moved to the end, as with the AIFF block offset of 1000, which gives
  // offset 62 and size 0.
  for (const Case& c : cases) EXPECT_EQ(outcome(c.bytes), c.want) << c.name;
}

TEST(AudioFileParser, Ima4DecodesEachBlockOnItsOwn) {
  // Two channels, one packet: channel 0 starts at 256 with index 0 and nibbles 7 (up), channel 1
  // at -256 with nibbles 0xF (down); nothing carries into the second packet.
  B data;
  // Two identical packets, so a decoder that carried its state across would give different samples
  // for the second. The two header bytes hold the starting sample in the high 9 bits and the step
  // index in the low 7, and 32 bytes of nibbles follow.
  for (int p = 0; p < 2; ++p) {
    data.be(0x0100, 2).fill(32, 0x77);
    data.be(0xFF00, 2).fill(32, 0xFF);
  }
  // The same packets in a CAF file and in an AIFC file (two channels, sound data after the
  // SSND chunk's offset and block size) decode to the same samples.
  B comm;
  comm.be(2, 2).be(128, 4).be(16, 2).ext80(22050).tag("ima4");
  B aifc;
  aifc.tag("FORM").be(0, 4).tag("AIFC").tag("COMM").be(comm.b.size(), 4).raw(comm);
  aifc.tag("SSND").be(8 + data.b.size(), 4).be(0, 4).be(0, 4).raw(data);
  // A CAF packet of 68 bytes is one 34-byte block for each of the two channels, stored one after
  // the other; the decoded output interleaves them by frame.
  const std::pair<const char*, Bytes> files[] = {
      {"CAF", caf(caf_desc(audio_code::ima4, 0, 68, 64, 2, 0), cat({B().tag("data").be(data.b.size() + 4, 8).be(0, 4), data}))},
      {"AIFC", aifc},
  };
  for (const auto& [name, file] : files) {
    auto r = audio_file_parse(file);
    ASSERT_TRUE(std::holds_alternative<AudioFileState>(r)) << name;
    const auto& s = std::get<AudioFileState>(r);
    // 2 packets of 64 frames, 2 channels, 2 bytes per sample: 512 bytes.
    ASSERT_EQ(s.bytes.size(), 2u * 64 * 2 * 2) << name;
    // Reads one little-endian sample from the interleaved output; frame 64 of channel 1 lies at
    // byte (64 * 2 + 1) * 2 = 258.
    auto at = [&](size_t frame, int ch) { return int16_t(s.bytes[(frame * 2 + ch) * 2] | (s.bytes[(frame * 2 + ch) * 2 + 1] << 8)); };
    // First nibble 7 at index 0 (step 7): diff = 0 + 7 + 3 + 1 = 11.
    EXPECT_EQ(at(0, 0), 256 + 11) << name;
    // Nibble 0xF is 7 with the sign bit set, so the same difference of 11 is subtracted.
    EXPECT_EQ(at(0, 1), -256 - 11) << name;
    // Frame 64 is the first of the second packet and has to start again from that packet's own
    // header.
    EXPECT_EQ(at(64, 0), at(0, 0)) << name;
    EXPECT_EQ(at(64, 1), at(0, 1)) << name;
    // Within a block the state does carry over, so repeated 7 nibbles keep raising the signal.
    EXPECT_GT(at(63, 0), at(1, 0)) << name;
    EXPECT_EQ(s.total_frames, 128u) << name;
  }
}

// The fixed part is 24 bytes: packet count, valid frames, priming frames and remainder frames. The
// sizes follow as variable-length numbers with 7 bits per byte, high bits first, where a set top
// bit means another byte follows.
Bytes pakt(int64_t packets, const Bytes& sizes, int64_t valid = 0) {
  B b;
  b.be(uint64_t(packets), 8).be(uint64_t(valid), 8).be(2112, 4).be(288, 4).raw(sizes);
  return cat({B().tag("pakt").be(b.b.size(), 8), b});
}

TEST(AudioFileParser, CafAacPacketTable) {
  // Zero bytes per packet marks a variable packet size, which is why this format cannot do without
  // the pakt chunk.
  const Bytes desc = caf_desc(audio_code::aac, 2, 0, 1024, 2, 0);
  const Bytes kuki = B().tag("kuki").be(2, 8).be(0x1210, 2);
  struct Case {
    const char* name;
    Bytes chunks;
    // The bytes 81 00 48 are two sizes, 1 * 128 + 0 = 128 and 0x48 = 72, which fill the 200 data
    // bytes exactly. Sizes 5 and 6 add up to 11 and overrun 10 bytes. Counts of zero or below give
    // an empty table, not an error.
    std::string want;
  } cases[] = {
      {"no pakt", caf_data(10, 14), "AudioFile: AAC CAF file without a packet table (pakt chunk)"},
      {"short pakt", cat({caf_data(10, 14), B().tag("pakt").be(20, 8).fill(20)}), "AudioFile: truncated CAF packet table"},
      {"0 packets", cat({caf_data(10, 14), pakt(0, {})}), "caff aac  flags 0x2 ch 2 bits 0 bpp 0 fpp 1024 rate 44100.0 off 68 size 10 frames 0"},
      {"-5 packets", cat({caf_data(10, 14), pakt(-5, {})}), "caff aac  flags 0x2 ch 2 bits 0 bpp 0 fpp 1024 rate 44100.0 off 68 size 10 frames 0"},
      {"two packets", cat({caf_data(200, 204), pakt(2, {0x81, 0x00, 0x48}), kuki}), "caff aac  flags 0x2 ch 2 bits 0 bpp 0 fpp 1024 rate 44100.0 off 68 size 200 frames 2048"},
      {"past the data", cat({caf_data(10, 14), pakt(2, {5, 6})}), "AudioFile: CAF packet table points past the audio data"},
      {"varint runs off", cat({caf_data(10, 14), pakt(1, {0x81})}), "AudioFile: truncated CAF packet table"},
      {"huge count, few bytes", cat({caf_data(10, 14), pakt(INT64_MAX, {1, 1})}), "AudioFile: truncated CAF packet table"},
      {"saturating varint", cat({caf_data(10, 14), pakt(1, Bytes(12, 0xFF))}), "AudioFile: truncated CAF packet table"},
      {"saturating varint ends", cat({caf_data(10, 14), pakt(1, cat({Bytes(11, 0xFF), {0x7F}}))}), "AudioFile: CAF packet table points past the audio data"},
  };
  // The twelve-byte sizes carry 84 bits, more than 64. Such a size must not wrap round to a small
  // one that would fit: when its last byte ends the number, the packet has to count as past the
  // data.
  for (const Case& c : cases) EXPECT_EQ(outcome(caf(desc, c.chunks)), c.want) << c.name;

  // The three frame counts are expected just as stored, although 1500 + 2112 + 288 does not match
  // the 2048 frames of two packets. The cookie chunk comes last, after the data and the table.
  auto r = audio_file_parse(caf(desc, cat({caf_data(200, 204), pakt(2, {0x81, 0x00, 0x48}, 1500), kuki})));
  const auto& s = std::get<AudioFileState>(r);
  ASSERT_EQ(s.packets.size(), 2u);
  EXPECT_EQ(s.packets[0].size, 128u);
  EXPECT_EQ(s.packets[1].offset, 128u);
  EXPECT_EQ(s.packets[1].size, 72u);
  EXPECT_EQ(s.largest_packet, 128u);
  EXPECT_EQ(s.cookie, (Bytes{0x12, 0x10}));
  ASSERT_TRUE(s.packet_info);
  EXPECT_EQ(s.packet_info->valid_frames, 1500);
  EXPECT_EQ(s.packet_info->priming_frames, 2112);
  EXPECT_EQ(s.packet_info->remainder_frames, 288);
}

TEST(AudioFileParser, Mp3FrameHeaders) {
  struct Case {
    uint32_t header;
    uint32_t rate, channels, samples, length;  // 0 for none
  } cases[] = {
      {0xFFFB9064, 44100, 2, 1152, 417}, {0xFFFB9264, 44100, 2, 1152, 418}, {0xFFFB90C4, 44100, 1, 1152, 417},
      {0xFFF39064, 22050, 2, 576, 261},  {0xFFE39064, 11025, 2, 576, 522},  {0xFFFD9064, 44100, 2, 1152, 522},
      {0xFFFF9064, 44100, 2, 384, 312},
      {0xFFFB0064, 0, 0, 0, 0}, {0xFFFBF064, 0, 0, 0, 0}, {0xFFFB9C64, 0, 0, 0, 0},
      {0xFFEB9064, 0, 0, 0, 0}, {0xFFF99064, 0, 0, 0, 0}, {0x7FFB9064, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    auto h = audio_mp3_frame_header(c.header);
    if (c.rate == 0) {
      EXPECT_FALSE(h) << std::hex << c.header;
      // A refused header has no fields to compare, so the checks below must be skipped.
      continue;
    }
    ASSERT_TRUE(h) << std::hex << c.header;
    EXPECT_EQ(h->sample_rate, c.rate) << std::hex << c.header;
    EXPECT_EQ(h->channels, c.channels) << std::hex << c.header;
    EXPECT_EQ(h->samples_per_frame, c.samples) << std::hex << c.header;
    EXPECT_EQ(h->frame_length, c.length) << std::hex << c.header;
  }
}

// Exactly one frame of 417 bytes, 4 of header and 413 of filler, so that a following frame starts
// where the length says.
Bytes mp3_frame() { return B().be(0xFFFB9064, 4).fill(413, 0x55); }

TEST(AudioFileParser, Mp3Reader) {
  const Bytes f = mp3_frame();
  // A small MPEG-2 frame (26 bytes) inside an ID3v1 tag must never be taken.
  const Bytes v1 = cat({B().raw({'T', 'A', 'G'}).be(0xFFF31064, 4).fill(121)});
  // Flag 0x10 announces a footer. The whole tag is 10 header bytes, 5 of body and 10 of footer, so
  // the audio starts at 25; ignoring the footer would give 15.
  const Bytes id3 = B().raw({'I', 'D', '3', 4, 0, 0x10, 0, 0, 0, 5}).fill(15);
  // A bare 10-byte tag. Two junk bytes after it are skipped and the audio starts at 12, while the
  // same junk without a tag leaves the file unrecognised.
  const Bytes empty_id3 = B().raw({'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0});
  struct Case {
    const char* name;
    Bytes bytes;
    std::string want;
  } cases[] = {
      {"two frames", cat({f, f}), "MPG3 .mp3 flags 0 ch 2 bits 0 bpp 0 fpp 1152 rate 44100.0 off 0 size 834 frames 2304"},
      {"2 bytes of junk", cat({empty_id3, {0, 1}, f}), "MPG3 .mp3 flags 0 ch 2 bits 0 bpp 0 fpp 1152 rate 44100.0 off 12 size 417 frames 1152"},
      {"junk without a tag", cat({{0, 1}, f}), "typ?"},
      {"ID3v1", cat({f, v1}), "MPG3 .mp3 flags 0 ch 2 bits 0 bpp 0 fpp 1152 rate 44100.0 off 0 size 417 frames 1152"},
      {"ID3v2 with footer", cat({id3, f}), "MPG3 .mp3 flags 0 ch 2 bits 0 bpp 0 fpp 1152 rate 44100.0 off 25 size 417 frames 1152"},
      {"4-byte header only", B().be(0xFFFB9064, 4), "no MPEG audio frames"},
      {"ID3 alone", B().raw({'I', 'D', '3'}), "no MPEG audio frames"},
  };
  // A lone header or the letters ID3 are enough to recognise the type, but a frame that does not
  // fit in the file is not counted, hence the different failure text.
  for (const Case& c : cases) EXPECT_EQ(outcome(c.bytes), c.want) << c.name;
  auto r = audio_file_parse(cat({empty_id3, {0, 1}, f}));
  // Packet offsets count from the start of the audio data, not of the file: the frame at byte 12
  // has offset 0.
  EXPECT_EQ(std::get<AudioFileState>(r).packets[0].offset, 0u);
}

// A minimal MPEG-4 file: one track of the handler and sample entry, 100 samples of 10 bytes.
Bytes mp4_at(uint32_t chunk, const char* brand, const char* handler, const char* entry, const Bytes& esds,
             const Bytes& edts) {
  // The rate is 16.16 fixed point. The unsigned literal matters, since 44100 << 16 does not fit in
  // a signed 32-bit int.
  Bytes entry_payload = cat({B().fill(6).be(1, 2).be(0, 2).fill(6).be(2, 2).be(16, 2).fill(4).be(44100u << 16, 4),
                             esds.empty() ? Bytes{} : box("esds", esds)});
  Bytes stsd = cat({B().be(0, 4).be(1, 4), box(entry, entry_payload)});
  // All 100 samples sit in one chunk, last 1024 frames each and share the size 10, so the tables
  // need one entry apiece and the total is 102400 frames.
  Bytes stbl = cat({box("stsd", stsd), box("stts", B().be(0, 4).be(1, 4).be(100, 4).be(1024, 4)),
                    box("stsc", B().be(0, 4).be(1, 4).be(1, 4).be(100, 4).be(1, 4)),
                    box("stsz", B().be(0, 4).be(10, 4).be(100, 4)), box("stco", B().be(0, 4).be(1, 4).be(chunk, 4))});
  Bytes mdia = cat({box("mdhd", B().be(0, 4).fill(8).be(44100, 4).be(0, 4).fill(4)),
                    box("hdlr", B().be(0, 4).be(0, 4).tag(handler).fill(12)),
                    box("minf", box("stbl", stbl))});
  Bytes trak = cat({edts, box("mdia", mdia)});
  Bytes moov = box("moov", cat({box("mvhd", B().be(0, 4).fill(8).be(44100, 4).fill(80)), box("trak", trak)}));
  // mdat comes last with a payload of 1000 bytes, 100 samples of 10. Callers rely on this to find
  // the payload at the file size minus 1000.
  return cat({box("ftyp", B().tag(brand).be(0, 4).tag("isom")), moov, box("mdat", Bytes(1000, 0))});
}
// The same with the samples at the start of the mdat payload.
Bytes mp4(const char* brand, const char* handler, const char* entry, const Bytes& esds, const Bytes& edts) {
  // The chunk offset depends on the length of everything before it. The field is 4 bytes wide
  // whatever its value, so a first build with 0 has the final length and the second can fill in
  // the real position.
  const Bytes probe = mp4_at(0, brand, handler, entry, esds, edts);
  return mp4_at(static_cast<uint32_t>(probe.size() - 1000), brand, handler, entry, esds, edts);
}

TEST(AudioFileParser, Mpeg4Reader) {
  // Descriptor lengths are nested: 17 covers 2 + 11 bytes and the 4-byte tag 5 descriptor, and 22
  // covers 3 more bytes plus the whole 19-byte tag 4 descriptor.
  const Bytes esds = B().be(0, 4).raw({3, 22, 0, 1, 0, 4, 17, 0x40, 0x15}).fill(11).raw({5, 2, 0x12, 0x10});
  // The edit skips 2112 frames and plays 100000. The movie and the track share the time scale
  // 44100, so both numbers are in the same unit.
  const Bytes edit = box("edts", box("elst", B().be(0, 4).be(1, 4).be(100000, 4).be(2112, 4).be(0x10000, 4)));
  const Bytes m4a = mp4("M4A ", "soun", "mp4a", esds, edit), plain = mp4("isom", "soun", "mp4a", {}, {});
  struct Case {
    const char* name;
    Bytes bytes;
    std::string want;
  } cases[] = {
      {"m4a", m4a, "m4af aac  flags 0x2 ch 2 bits 0 bpp 0 fpp 1024 rate 44100.0 off 0 size " + std::to_string(m4a.size()) + " frames 102400"},
      {"other brand, no DSI", plain, "mp4f aac  flags 0x2 ch 2 bits 0 bpp 0 fpp 1024 rate 44100.0 off 0 size " + std::to_string(plain.size()) + " frames 102400"},
      {"video only", mp4("M4A ", "vide", "avc1", {}, {}), "AudioFile: MPEG-4 file has no sound track"},
      {"alac", mp4("M4A ", "soun", "alac", {}, {}), "AudioFile: MPEG-4 audio codec 'alac' is not implemented yet"},
      {"no moov", cat({box("ftyp", B().tag("M4A ").be(0, 4)), box("mdat", {})}), "AudioFile: movie file has no moov atom"},
      {"moov without tracks", cat({box("ftyp", B().tag("M4A ").be(0, 4)), box("moov", {})}), "AudioFile: MPEG-4 file has no sound track"},
  };
  // The expected size is that of the whole file with offset 0, so packet offsets here are
  // positions in the file.
  for (const Case& c : cases) EXPECT_EQ(outcome(c.bytes), c.want) << c.name;

  auto r = audio_file_parse(m4a);
  const auto& s = std::get<AudioFileState>(r);
  ASSERT_TRUE(s.packet_info);
  EXPECT_EQ(s.packet_info->priming_frames, 2112);
  EXPECT_EQ(s.packet_info->valid_frames, 100000);
  // What the edit leaves over: 102400 - 2112 - 100000 = 288.
  EXPECT_EQ(s.packet_info->remainder_frames, 288);
  EXPECT_EQ(s.packets.size(), 100u);
  EXPECT_EQ(s.packets[1].offset, m4a.size() - 1000 + 10);
  // The cookie is the esds payload without its leading 4 bytes of version and flags.
  EXPECT_EQ(s.cookie.size(), esds.size() - 4);
}

AudioFileState parsed(Bytes b) { return std::get<AudioFileState>(audio_file_parse(std::move(b))); }

TEST(AudioFileProperties, SizesValuesAndTranslations) {
  const AudioFileState w = parsed(wave(1, 2, 44100, 16, 4000, 4000));
  // Two MP3 frames of different length, 417 and 418 bytes, so byte limits can fall between them.
  const AudioFileState m = parsed(cat({mp3_frame(), B().be(0xFFFB9264, 4).fill(414, 0x55)}));
  const AudioFileState six = parsed(caf(caf_desc(audio_code::lpcm, 2, 12, 1, 6, 16), caf_data(12, 16)));
  EXPECT_FALSE(audio_file_property_size(w, 0x6D676963).available);  // mgic
  EXPECT_FALSE(audio_file_property_size(m, 0x706E666F).available);  // pnfo
  EXPECT_FALSE(audio_file_property_size(six, 0x636D6170).available);  // cmap
  // This call takes no file: it asks whether the property exists at all, while the checks above
  // ask whether a given file has it.
  EXPECT_FALSE(audio_file_property_known(0x696E666F));  // info

  // Packs frame, packet and offset as 8 + 8 + 4 little-endian bytes. The result is read with
  // memcpy because a byte vector cannot simply be read as wider integers.
  auto translate = [&](uint32_t id, int64_t frame, int64_t packet, uint32_t offset) {
    B in;
    in.le(uint64_t(frame), 8).le(uint64_t(packet), 8).le(offset, 4);
    Bytes out = audio_file_property_value(m, id, in.b);
    int64_t f, p;
    uint32_t o;
    std::memcpy(&f, out.data(), 8);
    std::memcpy(&p, out.data() + 8, 8);
    std::memcpy(&o, out.data() + 16, 4);
    return std::tuple(f, p, o);
  };
  // Division rounds down, so frame -1 is the last frame, 1151, of packet -1. Frame 2305 is 2 *
  // 1152 + 1, and packet 3 with offset 5 is frame 3461, although the file has just two packets.
  EXPECT_EQ(translate(kAudioFilePropertyFrameToPacket, -1, 0, 0), std::tuple(int64_t(-1), int64_t(-1), 1151u));
  EXPECT_EQ(translate(kAudioFilePropertyFrameToPacket, 2305, 0, 0), std::tuple(int64_t(2305), int64_t(2), 1u));
  EXPECT_EQ(translate(kAudioFilePropertyPacketToFrame, 0, 3, 5), std::tuple(int64_t(3461), int64_t(3), 5u));
  // C++ division rounds towards zero, hence the - 1; the offset left at the lowest 64-bit value is
  // 640.
  EXPECT_EQ(translate(kAudioFilePropertyFrameToPacket, INT64_MIN, 0, 0),
            std::tuple(INT64_MIN, INT64_MIN / 1152 - 1, 640u));

  // The byte-limited packet reads: 417 and 418 bytes.
  EXPECT_EQ(audio_file_packets(m, 0, 10, 800).delivered, 1u);
  EXPECT_EQ(audio_file_packets(m, 0, 10, 835).delivered, 2u);
  EXPECT_EQ(audio_file_packets(m, 0, 10, 100).delivered, 0u);
  // A negative start still delivers both packets, and a start past the end delivers none.
  EXPECT_EQ(audio_file_packets(m, -4, 10, std::nullopt).delivered, 2u);
  EXPECT_EQ(audio_file_packets(m, 5, 10, std::nullopt).delivered, 0u);
  const AudioPacketRead pcm = audio_file_packets(w, 10, 1000, std::nullopt);
  // 4000 bytes are 1000 frames of 4, so 990 remain from frame 10, or 3960 bytes. Packets of
  // constant size need no descriptions.
  EXPECT_EQ(pcm.delivered, 990u);
  EXPECT_EQ(pcm.to - pcm.from, 3960u);
  EXPECT_TRUE(pcm.descriptions.empty());
  EXPECT_EQ(audio_file_packets(w, 0, 1000, 10).delivered, 2u);
}

TEST(AudioFileProperties, Mpeg4PacketsOutsideTheFileEndTheRead) {
  Bytes b = mp4("M4A ", "soun", "mp4a", {}, {});
  b.resize(b.size() - 1000 + 25);  // samples 0-1 whole, sample 2 cut
  AudioFileState s = parsed(b);
  // Parsing keeps the full sample table even though the file is cut short; the missing bytes
  // matter when packets are read, and the read ends before the first packet that is not whole.
  EXPECT_EQ(s.packets.size(), 100u);
  const AudioPacketRead r = audio_file_packets(s, 0, 100, std::nullopt);
  EXPECT_EQ(r.delivered, 2u);
}

}  // namespace
}  // namespace vh
