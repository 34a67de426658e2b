/*
 * Checks three parts of the audio queue code: the pump clock, the offline render and the encoding
 * of one float sample to PCM bytes. The offline tests fill an AudioQueueState by hand and pass a
 * callback that takes a used buffer's address and returns the queue, or null once the queue is
 * gone. The clock is passed in as plain seconds, so no test waits.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/audio/audioqueue/audioqueue.h"
#include "runtime/audio/audioqueue/pump.h"
#include "runtime/audio/audioqueue/state.h"

namespace vh {
namespace {

TEST(AudioPumpClock, FirstCallSeesNoIntervalAndGapsAreCappedThenDecay) {
  AudioPumpState s;
  EXPECT_EQ(audio_pump_advance_clock(s, 10.0), 0.0);
  EXPECT_NEAR(audio_pump_advance_clock(s, 10.0 + 1.0 / 60), 1.0 / 60, 1e-12);
  EXPECT_EQ(audio_pump_advance_clock(s, 11.5), 0.5);  // a 1.48 s gap counts as 0.5
  double t = 11.5;
  for (int i = 0; i < 120; ++i) audio_pump_advance_clock(s, t += 1.0 / 60);  // 2 s of frames
  // The steady frames leave a lag of 0.25 s, half of what the gap counted for.
  EXPECT_NEAR(s.lag, 0.25, 1e-9);
}

TEST(AudioQueueOffline, HugeStepNeverReadsPastTheSamples) {
  AudioQueueState q;
  // Samples are interleaved stereo: two frames here, and the pending buffer holds a third.
  q.offline_samples = {0.1f, 0.2f, 0.3f, 0.4f};
  q.offline_pending.push_back({0x1000, {0.5f, 0.6f}});
  std::vector<GuestAddr> handed;
  auto out = audio_queue_offline_produce(&q, 16, 1e300, [&](GuestAddr b) {
    handed.push_back(b);
    return &q;
  });
  ASSERT_TRUE(out);
  // Frame 0 interpolated toward frame 1, then the position saturates past all input.
  ASSERT_EQ(out->size(), 2u);
  EXPECT_FLOAT_EQ((*out)[0], 0.1f);
  EXPECT_EQ(handed, std::vector<GuestAddr>{0x1000});
  EXPECT_TRUE(q.offline_samples.empty());
}

TEST(AudioQueueOffline, QueueGoneAfterItsCallbackEndsTheRender) {
  AudioQueueState q;
  q.offline_pending.push_back({0x1000, {0.5f, 0.6f}});
  EXPECT_FALSE(audio_queue_offline_produce(&q, 4, 1.0, [](GuestAddr) { return nullptr; }));
}

// Integers scale symmetrically, so -1 in unsigned 8 bits is 128 - 127 = 1, and NaN becomes silence
// (128 or 0).
TEST(AudioQueueEncode, Table) {
  struct Case {
    float x;
    uint32_t flags, bits;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {1.0f, 0x8, 8, {255}},           {-1.0f, 0x8, 8, {1}},     {std::nanf(""), 0x8, 8, {128}},
      {0.5f, 0xC, 16, {0x00, 0x40}},   {0.5f, 0xE, 16, {0x40, 0x00}},
      {2.0f, 0xC, 16, {0xFF, 0x7F}},   {-1.0f, 0x4, 8, {0x81}},
      {0.5f, 0xC | (24u << 7), 32, {0x00, 0x00, 0x80, 0x00}},  // 8.24 fixed point
      {std::nanf(""), 0xC, 24, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    audio_queue_encode_sample(c.x, c.flags, c.bits, out);
    EXPECT_EQ(out, c.bytes) << c.x << " flags " << c.flags << " bits " << c.bits;
  }
}

}  // namespace
}  // namespace vh
