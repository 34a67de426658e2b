// The audio pump's unit half over an Environment whose mixer has no device, with the test's own
// clock. And the render chain's
// sample conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "audio_env.h"
#include "runtime/audio/audioqueue/pump.h"
#include "runtime/audio/audiounit/audiounit.h"
#include "runtime/audio/audiounit/state.h"

namespace vh {
namespace {

using namespace vh::test;

constexpr uint32_t kRemoteIo = 0x72696F63;

class AudioUnitPump : public ::testing::Test {
 protected:
  void SetUp() override {
    auto r = make_audio_env(app);
    ASSERT_EQ(r.index(), 0u) << std::get<std::string>(r);
    env = std::move(std::get<0>(r));
  }
  // A started RemoteIO unit without a render callback: it renders silence.
  uint32_t running_unit() {
    const uint32_t u = audio_unit_new(*env, kRemoteIo);
    EXPECT_EQ(audio_unit_initialize(*env, u), 0);
    EXPECT_EQ(audio_unit_start(*env, u), 0);
    return u;
  }
  const MixerStream& stream_of(uint32_t unit) {
    return env_state<AudioState>(*env).mixer->shared->streams.at(audio_unit_find(*env, unit)->mixer_stream);
  }
  uint64_t queued(uint32_t unit) {
    uint64_t n = 0;
    for (const StreamBuffer& b : stream_of(unit).queue) n += b.frames();
    return n;
  }

  TempApp app;
  std::unique_ptr<Environment> env;
};

TEST_F(AudioUnitPump, LeadGapCapAndSliceLimits) {
  const uint32_t u = running_unit();
  audio_pump_tick_at(*env, 10.0);  // the first call sees no interval: 5292 frames, in 11 slices of 512
  EXPECT_EQ(stream_of(u).queue.size(), 11u);
  EXPECT_EQ(queued(u), 5632u);
  audio_pump_tick_at(*env, 10.0 + 1.0 / 60);  // full: no slice
  EXPECT_EQ(queued(u), 5632u);
  // A 1 s gap counts as 0.5 s: a 1.0 s target (44100 frames), of which one call renders 64 slices.
  audio_pump_tick_at(*env, 11.0 + 1.0 / 60);
  EXPECT_EQ(queued(u), 5632u + 32768u);
  EXPECT_EQ(audio_pump_target_frames(44100, 0.5), 44100u);
  EXPECT_EQ(audio_pump_target_frames(22050, 0.01), 2646u);
  EXPECT_EQ(audio_pump_target_frames(std::nan(""), 0.5), 0u);
  EXPECT_EQ(audio_pump_target_frames(1e300, 0.5), UINT64_MAX);
}

TEST_F(AudioUnitPump, SliceSizesAndTheInputRateTag) {
  const uint32_t small = running_unit(), large = running_unit(), slow = running_unit();
  audio_unit_find(*env, small)->max_frames_per_slice = 256;
  audio_unit_find(*env, large)->max_frames_per_slice = 4096;
  AudioStreamBasicDescription f = audio_unit_stream_format(*env, slow, 1, 0);
  f.sample_rate = 22050.4;
  audio_unit_find(*env, slow)->stream_formats[{1, 0}] = f;
  const uint32_t stopped = audio_unit_new(*env, kRemoteIo);
  audio_pump_tick_at(*env, 5.0);
  EXPECT_EQ(stream_of(small).queue.front().frames(), 256u);
  EXPECT_EQ(queued(small), 5376u);  // 21 slices of 256
  EXPECT_EQ(stream_of(large).queue.front().frames(), 512u);
  EXPECT_EQ(queued(slow), 3072u);  // 2646 frames at 22050.4 Hz, tagged 22050
  EXPECT_EQ(stream_of(slow).queue.front().sample_rate, 22050u);
  EXPECT_EQ(queued(stopped), 0u);
  EXPECT_DOUBLE_EQ(audio_unit_find(*env, slow)->sample_time, 3072.0);
}

TEST(AudioUnitSamples, EncodeAndDecode) {
  struct Case {
    float x;
    uint32_t flags;
    std::vector<uint8_t> bytes;
  } encodes[] = {
      {1.0f, 0x8, {255}},
      {-1.0f, 0x8, {1}},
      {std::nanf(""), 0x8, {128}},
      {-1.0f, 0xC, {0x81}},
      {0.5f, 0xC, {0x00, 0x40}},
      {0.5f, 0xE, {0x40, 0x00}},
      {2.0f, 0xC, {0xFF, 0x7F}},
      {0.5f, 0xC2C, {0x00, 0x00, 0x80, 0x00}},  // 8.24 fixed point
      {-1.0f, 0xC, {0x01, 0x00, 0x80}},
      {0.5f, 0x9, {0x00, 0x00, 0x00, 0x3F}},
      // Wider than 4 bytes: the 4-byte integer in the first bytes, the rest zero.
      {1.0f, 0x9, {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}},
  };
  for (const Case& c : encodes) {
    std::vector<uint8_t> out(c.bytes.size(), 0xEE);
    audio_unit_encode_sample(c.x, c.flags, out);
    EXPECT_EQ(out, c.bytes) << c.x << " flags " << c.flags;
  }
  struct Decode {
    std::vector<uint8_t> bytes;
    uint32_t flags;
    float x;
  } decodes[] = {
      {{0xFF, 0x7F}, 0xC, 32767.0f / 32768.0f},
      {{0x00, 0x00, 0x80, 0x00}, 0xC2C, 0.5f},
      {{0x80, 0x00}, 0xE, -1.0f},
      {{0x00}, 0x8, -1.0f},
      {{0x80}, 0xC, -1.0f},
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F}, 0x9, 0.5f},  // an f64
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40}, 0xC, 0.5f},  // the top four bytes
  };
  for (const Decode& d : decodes) EXPECT_FLOAT_EQ(audio_unit_decode_sample(d.bytes, d.flags), d.x) << d.flags;
}

}  // namespace
}  // namespace vh
