/*
 * Checks the converter's sample functions in both directions, PCM bytes to float and float to PCM
 * bytes, then the mixing of a stereo frame into an output buffer. Expected values are exact, so a
 * change of scale or rounding shows up here.
 */
#include "runtime/audio/audioconverter/samples.h"

#include <gtest/gtest.h>

#include <vector>

namespace vh {
namespace {

using Bytes = std::vector<uint8_t>;

// Integers are divided by 2^(bits - 1), so the lowest value is exactly -1. In the 8.24 case the 24
// fraction bits set the divisor instead: 0x01000000 / 2^24 = 1.
TEST(ConverterSamples, InputSamples) {
  struct Case {
    Bytes bytes;
    uint32_t flags;
    float want;
  } cases[] = {
      {{0x00, 0x80}, 0x4, -1.0f},        {{0xFF, 0x7F}, 0x4, 32767.0f / 32768},
      {{0x00, 0x80}, 0x0, -1.0f},        // 16 bits without the signed flag: still signed
      {{0x80}, 0x0, 0.0f},               {{0x00}, 0x0, -1.0f},
      {{0x80}, 0x4, -1.0f},              {{0x80, 0x00, 0x00}, 0x6, -1.0f},
      {{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, 0x1, 0.0f},  // 64-bit float reads as 0
      {{0, 0, 0, 1}, 0x4 | (24 << 7), 1.0f},       // 8.24 fixed point
      {{0, 0, 0, 0x3F}, 0x1, 0.5f},
  };
  for (const Case& c : cases)
    EXPECT_EQ(audio_converter_lpcm_sample_to_f32(c.bytes, c.flags), c.want) << c.flags << " " << c.bytes.size();
}

// Scaling truncates toward zero: 0.5 * 32767 = 16383.5 gives 0x3FFF, and in unsigned 8 bits 63 +
// 128 = 0xBF. Float output is limited to 1 too.
TEST(ConverterSamples, OutputSamplesAndBuffers) {
  struct Case {
    float x;
    uint32_t flags;
    size_t width;
    Bytes want;
  } cases[] = {
      {0.5f, 0x4, 2, {0xFF, 0x3F}}, {0.5f, 0x6, 2, {0x3F, 0xFF}}, {0.5f, 0x0, 1, {0xBF}},
      {-1.0f, 0x0, 1, {1}},         {2.0f, 0x1, 4, {0, 0, 0x80, 0x3F}},
      {-1.0f, 0x4, 4, {0x00, 0x00, 0x00, 0x80}},  // 2147483648 as a float saturates low
      {1.0f, 0x4, 4, {0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const Case& c : cases) {
    Bytes out(c.width);
    audio_converter_f32_to_lpcm_sample(c.x, c.flags, out);
    EXPECT_EQ(out, c.want) << c.x << " " << c.flags;
  }
  const std::vector<float> frame{0.5f, -0.5f};
  AudioStreamBasicDescription mono{44100, 0x6C70636D, 0x9, 4, 1, 4, 1, 32};
  Bytes out(4);
  audio_converter_encode_output(frame, 0, mono, out);
  // Interleaved mono averages both channels: (0.5 - 0.5) / 2 = 0.
  EXPECT_EQ(out, (Bytes{0, 0, 0, 0}));
  // With the non-interleaved flag nothing is mixed, and buffer 0 gets the left sample alone.
  mono.format_flags |= 0x20;
  audio_converter_encode_output(frame, 0, mono, out);
  EXPECT_EQ(out, (Bytes{0, 0, 0, 0x3F}));
}

}  // namespace
}  // namespace vh
