/*
 * Checks the path from audio file bytes to a MixerSound, from the inside out. The first tests feed
 * hand-made bytes to the sample, PCM and esds helpers; the later ones decode whole fixture files
 * or damaged copies of them. Decoded samples are interleaved stereo floats even for mono sources,
 * so a frame is two floats. audio_decode_file returns either the sound or an error text, and the
 * tests compare the text as well.
 */
#include "runtime/audio/formats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace vh {
namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives empty bytes and no error here, so a missing fixture shows up
// as a decode failure in the test that uses it.
Bytes fixture(const char* name) {
  std::ifstream in(std::filesystem::path(VH_AUDIO_FIXTURES_DIR) / name, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), {});
}

// Integers are divided by 2^(bits - 1), and unsigned 8-bit samples first lose their offset of 128:
// 0xFF gives 127 / 128 = 0.9921875. Each expected value fits a float exactly, so the comparison
// needs no tolerance. Empty input reads as 0.
TEST(AudioFormats, SampleTable) {
  struct Case {
    Bytes bytes;
    bool big, flt, sgn;
    float want;
  };
  float one = 0.75f;
  Bytes f32(4);
  // The case below declares these bytes little-endian, so copying them in host order relies on a
  // little-endian machine.
  std::memcpy(f32.data(), &one, 4);
  const Case cases[] = {
      {{0x80}, false, false, false, 0.0f},
      {{0x00}, false, false, false, -1.0f},
      {{0xFF}, false, false, false, 0.9921875f},
      {{0x80}, false, false, true, -1.0f},
      {{0x00, 0x80}, false, false, true, -1.0f},
      {{0x80, 0x00}, true, false, true, -1.0f},
      {{0x80, 0x00, 0x00}, true, false, true, -1.0f},
      {{0xFF, 0xFF, 0x7F}, false, false, true, 8388607.0f / 8388608.0f},
      {{0x00, 0x00, 0x00, 0x80}, false, false, true, -1.0f},
      {f32, false, true, true, 0.75f},
      {{}, false, false, true, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(audio_pcm_sample_to_f32(c.bytes, c.big, c.flt, c.sgn), c.want)
        << c.bytes.size() << " bytes, first " << (c.bytes.empty() ? -1 : c.bytes[0]);
  }
}

TEST(AudioFormats, LinearPcmToStereo) {
  AudioStreamBasicDescription f;
  f.bits_per_channel = 8;
  f.channels_per_frame = 2;
  f.format_flags = 0;
  EXPECT_EQ(audio_lpcm_to_stereo(f, Bytes{0x80, 0x80, 0x00, 0xFF}),
            (std::vector<float>{0, 0, -1, 0.9921875f}));
  // 16-bit mono: the fifth byte is a partial frame.
  f = {};
  // Only the width, channel count and flags are set, so the frame size has to come from them: 2
  // bytes here, which leaves the fifth byte over.
  f.bits_per_channel = 16;
  f.channels_per_frame = 1;
  f.format_flags = 0xC;
  EXPECT_EQ(audio_lpcm_to_stereo(f, Bytes{0x00, 0x40, 0x00, 0xC0, 0x11}),
            (std::vector<float>{0.5f, 0.5f, -0.5f, -0.5f}));
  // Three channels: the third is skipped.
  f.channels_per_frame = 3;
  // One frame of six bytes; the dropped third sample, 0x7FFF, would be close to 1.
  EXPECT_EQ(audio_lpcm_to_stereo(f, Bytes{0x00, 0x40, 0x00, 0xC0, 0xFF, 0x7F}),
            (std::vector<float>{0.5f, -0.5f}));
  // Wider than 4 bytes: a 64-bit float as its value, a 64-bit integer from its top bytes.
  f = {};
  f.bits_per_channel = 64;
  f.channels_per_frame = 1;
  f.format_flags = 0x9;
  Bytes d(8);
  const double half = -0.25;
  std::memcpy(d.data(), &half, 8);
  EXPECT_EQ(audio_lpcm_to_stereo(f, d), (std::vector<float>{-0.25f, -0.25f}));
  f.format_flags = 0xC;
  // The top four bytes are 0x40000000, and divided by 2^31 that is 0.5; the low 0xFF has no
  // effect.
  EXPECT_EQ(audio_lpcm_to_stereo(f, Bytes{0xFF, 0, 0, 0, 0, 0, 0, 0x40}),
            (std::vector<float>{0.5f, 0.5f}));
  // Sizes from the app do not overflow the frame size.
  f.bits_per_channel = 0xFFFFFFFF;
  f.channels_per_frame = 0xFFFFFFFF;
  // Rounding these bits up to bytes in 32-bit arithmetic would wrap (0xFFFFFFFF + 7 = 6) and give
  // a sample of zero bytes. At full width a frame is far larger than the 64 bytes given, so there
  // is no whole frame to convert.
  EXPECT_TRUE(audio_lpcm_to_stereo(f, Bytes(64, 1)).empty());
}

TEST(AudioFormats, SoundFromPcm) {
  // Three bytes hold one 8-bit stereo frame, and the odd byte is dropped.
  MixerSound s = audio_sound_from_pcm(Bytes{0x80, 0x00, 0xFF}, 2, 8, 8000);
  EXPECT_EQ(s.samples, (std::vector<float>{0.0f, -1.0f}));
  EXPECT_FALSE(s.mono);
  s = audio_sound_from_pcm(Bytes{0x00, 0x40, 0x00, 0x80, 0x01}, 1, 16, 22050);
  EXPECT_EQ(s.samples, (std::vector<float>{0.5f, 0.5f, -1.0f, -1.0f}));
  // The samples are already doubled to stereo; the flag records that the source had one channel.
  EXPECT_TRUE(s.mono);
  EXPECT_EQ(s.sample_rate, 22050u);
  // A frame too small for 16-bit stereo reads nothing past the data.
  s = audio_sound_from_pcm(Bytes{0x00}, 2, 4, 100);
  // Two channels of 4 bits make a one-byte frame, so the single byte counts as one frame. Both
  // samples come out as silence, where an unsigned 8-bit reading of 0x00 would give -1.
  EXPECT_EQ(s.samples, (std::vector<float>{0.0f, 0.0f}));
}

TEST(AudioFormats, EsdsWalk) {
  // ES descriptor with the URL flag and a 10-byte URL, then the decoder config descriptor and its
  // decoder specific info.
  Bytes d = {0, 0, 0, 0, 0x03, 0x80, 0x80, 0x80, 30, 0x00, 0x01, 0x40, 10};
  d.insert(d.end(), 10, 'u');
  // The length 17 covers 13 fixed bytes, two here and the eleven zeros, plus the four bytes of the
  // nested descriptor with tag 0x05.
  d.insert(d.end(), {0x04, 17, 0x40, 0x15});
  d.insert(d.end(), 11, 0);
  d.insert(d.end(), {0x05, 2, 0x12, 0x10});
  EXPECT_EQ(audio_esds_decoder_specific_info(d), (Bytes{0x12, 0x10}));
  Bytes past = d;
  // This is the length byte of the last descriptor: it now claims three bytes where two remain, so
  // the walk must give up rather than return a shortened result.
  past[past.size() - 3] = 3;
  EXPECT_EQ(audio_esds_decoder_specific_info(past), std::nullopt);
  EXPECT_EQ(audio_esds_decoder_specific_info(Bytes{0, 0, 0, 0}), std::nullopt);
  // The length byte has its continuation bit set, but the data ends before the next one.
  EXPECT_EQ(audio_esds_decoder_specific_info(Bytes{0, 0, 0, 0, 0x03, 0x80}), std::nullopt);
  // A skipped descriptor of an unknown tag.
  EXPECT_EQ(audio_esds_decoder_specific_info(Bytes{0, 0, 0, 0, 0x06, 1, 0, 0x05, 1, 7}), (Bytes{7}));
}

// Records a failure with the error text and returns an empty sound, so the caller goes on to its
// own checks. A function that returns a value cannot use the fatal gtest macros.
MixerSound decoded(std::variant<MixerSound, std::string> r) {
  if (auto* e = std::get_if<std::string>(&r)) ADD_FAILURE() << *e;
  return std::holds_alternative<MixerSound>(r) ? std::get<MixerSound>(std::move(r)) : MixerSound{};
}

TEST(AudioDecode, Fixtures) {
  // A three-channel WAVE plays its first two channels (amplitudes 0.25 and 0.5).
  const MixerSound three = decoded(audio_decode_file(fixture("three_channels.wav"), ""));
  ASSERT_EQ(three.frames(), 80u);
  float peak_l = 0, peak_r = 0;
  for (size_t i = 0; i < three.frames(); ++i) {
    peak_l = std::max(peak_l, three.samples[2 * i]);
    peak_r = std::max(peak_r, three.samples[2 * i + 1]);
  }
  EXPECT_NEAR(peak_l, 0.25f, 0.01f);
  EXPECT_NEAR(peak_r, 0.5f, 0.01f);
  EXPECT_EQ(three.sample_rate, 8000u);
  EXPECT_FALSE(three.mono);

  const MixerSound mp3 = decoded(audio_decode_file(fixture("mono_tone.mp3"), "mp3"));
  EXPECT_EQ(mp3.sample_rate, 44100u);
  // The MP3 is reported as stereo although its tone is mono, so the loop below compares left and
  // right instead.
  EXPECT_FALSE(mp3.mono);
  EXPECT_GT(mp3.frames(), 8000u);
  bool same = true;
  float peak = 0;
  for (size_t i = 0; i < mp3.frames(); ++i) {
    same = same && mp3.samples[2 * i] == mp3.samples[2 * i + 1];
    peak = std::max(peak, mp3.samples[2 * i]);
  }
  EXPECT_TRUE(same);
  EXPECT_NEAR(peak, 0.5f, 0.05f);

  struct Case {
    const char* file;
    const char* hint;
    uint32_t rate;
    size_t min_frames, max_frames;
  };
  // Only the plain PCM file has an exact length, 44100 * 0.05 = 2205 frames. The compressed ones
  // get a range, since codecs work in whole blocks and may add padding. The AAC file must decode
  // alike with and without its hint.
  const Case cases[] = {
      {"tone_50ms.wav", "", 44100, 2205, 2205},
      {"stereo_tone.aac", "", 44100, 8000, 10300},
      {"stereo_tone.aac", "aac", 44100, 8000, 10300},
      {"ima_adpcm.wav", "wav", 22050, 2000, 4100},
      {"ms_adpcm.wav", "", 22050, 2000, 3100},
      {"mono_tone.mp3", "", 44100, 8000, 10500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const MixerSound s = decoded(audio_decode_file(fixture(c.file), c.hint));
    EXPECT_EQ(s.sample_rate, c.rate);
    EXPECT_GE(s.frames(), c.min_frames);
    EXPECT_LE(s.frames(), c.max_frames);
    float p = 0;
    for (float x : s.samples) p = std::max(p, std::fabs(x));
    EXPECT_NEAR(p, 0.5f, 0.08f);
  }
}

TEST(AudioDecode, BadInput) {
  auto error = [](const Bytes& b, const char* hint) {
    auto r = audio_decode_file(b, hint);
    // Success is turned into the text "decoded", so one table can hold both outcomes.
    return std::holds_alternative<std::string>(r) ? std::get<std::string>(r) : std::string("decoded");
  };
  Bytes wav = fixture("tone_50ms.wav");
  Bytes short_fmt = wav;
  short_fmt.resize(30);  // the fmt chunk runs past the end and no data chunk follows
  Bytes tag55 = wav;
  // Offset 20 is the low byte of the WAVE format tag, after the 12-byte RIFF header and the 8-byte
  // fmt chunk header.
  tag55[20] = 0x55;
  // The last four bytes are a size of 7 bits each: 1 * 128 + 0 = 128 bytes, but the file ends with
  // this header.
  Bytes id3 = {'I', 'D', '3', 3, 0, 0, 0, 0, 1, 0};
  // An MP3 frame header with no frame body, which must not be an error.
  Bytes lone = {0xFF, 0xFB, 0x90, 0x64};
  struct Case {
    Bytes bytes;
    const char* hint;
    const char* want_prefix;
  };
  // The hint changes the error: the same unknown bytes are unsupported without one but have no
  // track when named aac. A WAVE file keeps its specific message with a hint too.
  const Case cases[] = {
      {{}, "", "unsupported audio file: "},
      {{}, "mp3", "audio file has no track"},
      {Bytes(100, 0x5A), "", "unsupported audio file: "},
      {Bytes(100, 0x5A), "aac", "audio file has no track"},
      {Bytes(wav.begin(), wav.begin() + 16), "wav", "unsupported audio file: WAVE file without fmt chunk"},
      {short_fmt, "", "unsupported audio file: WAVE file without data chunk"},
      {tag55, "", "unsupported audio codec: WAVE format tag 0x55"},
      {id3, "", "unsupported audio file: ID3 tag runs past the end of the file"},
      {lone, "", "decoded"},
  };
  for (const Case& c : cases) {
    const std::string got = error(c.bytes, c.hint);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(got.rfind(c.want_prefix, 0), 0u) << got;
  }
  // Zero channels in an ADPCM file: the decoder refuses it.
  Bytes ima = fixture("ima_adpcm.wav");
  ima[22] = 0;
  EXPECT_EQ(error(ima, "").rfind("unsupported audio codec: ", 0), 0u);
}

// A file whose decoded sound would pass the cap is refused before any sample is converted: an
// 8-bit mono WAVE one byte beyond 2^27 frames (2^28 floats once stereo).
TEST(AudioDecode, TooLongIsRefusedBeforeConverting) {
  const uint32_t data = (uint32_t{1} << 27) + 1;
  // The header takes 44 bytes: 12 for RIFF, 24 for fmt and 8 for the data chunk's own header. The
  // fill value 0x80 is silence in unsigned 8 bits.
  Bytes wav(44 + size_t{data}, 0x80);
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) wav[at + i] = uint8_t(v >> (8 * i));
  };
  // The explicit length copies the zeros inside the literal too, so the RIFF size has to be
  // written after this.
  std::memcpy(wav.data(), "RIFF\0\0\0\0WAVEfmt ", 16);
  put(4, uint32_t(wav.size() - 8), 4);
  put(16, 16, 4);
  put(20, 1, 2);     // linear PCM
  put(22, 1, 2);     // mono
  put(24, 8000, 4);  // rate
  put(28, 8000, 4);
  put(32, 1, 2);     // block align
  put(34, 8, 2);     // bits
  std::memcpy(wav.data() + 36, "data", 4);
  put(40, data, 4);
  auto r = audio_decode_file(wav, "wav");
  ASSERT_TRUE(std::holds_alternative<std::string>(r));
  // Converting first would take about 2^28 floats, or 1 GiB.
  EXPECT_EQ(std::get<std::string>(r), "audio file is too long");
}

}  // namespace
}  // namespace vh

namespace vh {
namespace {

// Files of the container parser decode for players and system sounds too.
TEST(AudioFormats, DecodesParsedContainers) {
  struct Case {
    const char* name;
    uint32_t rate;
    bool mono;
    size_t min_frames;
  } cases[] = {
      {"tone_16bit.caf", 44100, true, 22050}, {"tone_ima4.caf", 22050, true, 11000},
      {"tone_aac.caf", 44100, false, 20000},  {"tone.m4a", 44100, false, 20000},
  };
  for (const Case& c : cases) {
    auto r = audio_decode_file(fixture(c.name), "");
    // The error text is read only when the assertion fails; on success the variant holds no string
    // and std::get would throw.
    ASSERT_TRUE(std::holds_alternative<MixerSound>(r)) << c.name << ": " << std::get<std::string>(r);
    const MixerSound& s = std::get<MixerSound>(r);
    EXPECT_EQ(s.sample_rate, c.rate) << c.name;
    EXPECT_EQ(s.mono, c.mono) << c.name;
    // Mono sources are stored as stereo too, so halving the float count gives frames in each case.
    EXPECT_GE(s.samples.size() / 2, c.min_frames) << c.name;
    float peak = 0;
    for (float v : s.samples) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.3f) << c.name;
  }
  auto caf = audio_decode_file(fixture("six_channels.caf"), "caf");
  // Only acceptance is checked here: a file with more than two channels must not be refused.
  EXPECT_TRUE(std::holds_alternative<MixerSound>(caf));
}

}  // namespace
}  // namespace vh
