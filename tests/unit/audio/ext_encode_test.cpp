/*
 * Checks how the extended audio file code turns a float into PCM bytes of a given width, and how
 * it writes a sample rate as text.
 */
#include <gtest/gtest.h>

#include "runtime/audio/extaudiofile/extaudiofile.h"

namespace vh {
namespace {

// Signed output scales by the largest positive value, so -1 in 16 bits is -32767 (0x8001), not
// 0x8000. A 12-bit sample takes two bytes: the 8-bit value 255, then a zero.
TEST(ExtAudioFileEncode, SamplesInEveryWidth) {
  struct Case {
    float x;
    uint32_t flags, bits;
    std::vector<uint8_t> want;
  } cases[] = {
      {1.0f, 0x6, 16, {0x7F, 0xFF}},           // big-endian signed
      {-1.0f, 0x6, 16, {0x80, 0x01}},
      {2.0f, 0x4, 16, {0xFF, 0x7F}},           // limited to 1
      {0.0f, 0x0, 8, {128}},                   // unsigned
      {1.0f, 0x0, 8, {255}},
      {-1.0f, 0x0, 8, {1}},
      {-1.0f, 0x4, 8, {0x81}},                 // signed: -127
      {0.5f, 0x9, 32, {0x00, 0x00, 0x00, 0x3F}},  // float
      {-1.0f, 0x4, 32, {0x01, 0x00, 0x00, 0x80}},
      {1.0f, 0x4, 24, {0xFF, 0xFF, 0x7F}},     // without a client format
      {-0.5f, 0x1, 64, {0, 0, 0, 0, 0, 0, 0xE0, 0xBF}},
      {1.0f, 0x0, 12, {255, 0}},               // other widths: zero-padded
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    audio_ext_encode_sample(c.x, c.flags, c.bits, out);
    EXPECT_EQ(out, c.want) << c.x << " flags " << c.flags << " bits " << c.bits;
  }
}

TEST(ExtAudioFileEncode, RatesInTheShortestForm) {
  // A whole rate has no decimal point, and 44100.4, which binary cannot hold exactly, must not
  // show its rounding digits.
  EXPECT_EQ(audio_rate_text(44100), "44100");
  EXPECT_EQ(audio_rate_text(22050.5), "22050.5");
  EXPECT_EQ(audio_rate_text(44100.4), "44100.4");
}

}  // namespace
}  // namespace vh
