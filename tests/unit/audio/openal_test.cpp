// OpenAL over a real Environment whose mixer has no device: the tests render by hand, so what the
// mixer consumes is exact. The mix arithmetic is checked on its own.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string_view>

#include "audio_env.h"
#include "runtime/audio/openal.h"
#include "runtime/audio/state.h"

namespace vh {
namespace {

using namespace vh::test;

constexpr float kRoot2 = 1.4142135f;

struct MixCase {
  const char* what;
  AlVec3 position;
  uint32_t model;  // 0xFFFF: none set
  float reference = 1, rolloff = 1, max_distance = 3.4028235e38f;
  bool mono = true;
  float gain, left, right;
};

TEST(OpenAlMix, DistanceModelsAndPans) {
  const MixCase cases[] = {
      {"mono on the right", {1, 0, 0}, 0xFFFF, 1, 1, 3.4028235e38f, true, 1.0f, 0.0f, kRoot2},
      {"mono on the left", {-1, 0, 0}, 0xFFFF, 1, 1, 3.4028235e38f, true, 1.0f, kRoot2, 0.0f},
      {"mono ahead", {0, 0, -5}, 0xFFFF, 1, 1, 3.4028235e38f, true, 0.2f, 1.0f, 1.0f},
      {"stereo on the right", {1, 0, 0}, 0xFFFF, 1, 1, 3.4028235e38f, false, 1.0f, 1.0f, 1.0f},
      {"default model at 4", {0, 4, 0}, 0xFFFF, 1, 1, 3.4028235e38f, false, 0.25f, 1, 1},
      {"default model at 0.5 clamps up", {0, 0.5f, 0}, 0xFFFF, 1, 1, 3.4028235e38f, false, 1.0f, 1, 1},
      {"inverse unclamped at 0.5", {0, 0.5f, 0}, 0xD001, 1, 1, 3.4028235e38f, false, 1.0f, 1, 1},
      {"none", {0, 100, 0}, 0, 1, 1, 3.4028235e38f, false, 1.0f, 1, 1},
      {"linear halfway", {0, 6, 0}, 0xD003, 1, 1, 11, false, 0.5f, 1, 1},
      {"linear past the end", {0, 20, 0}, 0xD003, 1, 1, 11, false, 0.0f, 1, 1},
      {"linear clamped at the reference", {0, 0.2f, 0}, 0xD004, 1, 1, 11, false, 1.0f, 1, 1},
      {"exponent at 2", {0, 2, 0}, 0xD005, 1, 1, 3.4028235e38f, false, 0.5f, 1, 1},
      {"exponent with reference 0", {0, 2, 0}, 0xD005, 0, 1, 3.4028235e38f, false, 1.0f, 1, 1},
      {"exponent clamped at the max", {0, 8, 0}, 0xD006, 1, 2, 4, false, 1.0f / 16, 1, 1},
  };
  for (const MixCase& c : cases) {
    OpenAlState al;
    auto sound = std::make_shared<MixerSound>();
    sound->mono = c.mono;
    al.buffers[1] = sound;
    if (c.model != 0xFFFF) al.distance_model = c.model;
    AlSource s;
    s.buffer = 1;
    s.position = c.position;
    s.reference_distance = c.reference;
    s.rolloff_factor = c.rolloff;
    s.max_distance = c.max_distance;
    const AlMix m = audio_al_compute_mix(al, s);
    EXPECT_NEAR(m.gain, c.gain, 1e-6) << c.what;
    EXPECT_NEAR(m.left, c.left, 1e-6) << c.what;
    EXPECT_NEAR(m.right, c.right, 1e-6) << c.what;
  }
}

TEST(OpenAlMix, GainLimitsAndTheListenerGain) {
  OpenAlState al;
  al.listener_gain = 0.5f;
  AlSource s;
  s.min_gain = 0.8f;
  s.max_gain = 0.3f;  // crossed: the max gain wins
  EXPECT_FLOAT_EQ(audio_al_compute_mix(al, s).gain, 0.15f);
  s.min_gain = NAN;  // a NaN limit is skipped
  s.max_gain = 1.0f;
  s.gain = 0.6f;
  EXPECT_FLOAT_EQ(audio_al_compute_mix(al, s).gain, 0.3f);
}

class OpenAlCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    auto r = make_audio_env(app);
    ASSERT_EQ(r.index(), 0u) << std::get<std::string>(r);
    env = std::move(std::get<0>(r));
    scratch = 0x3FF02000;  // above the guard page at the bottom of the main stack
  }
  AudioState& audio() { return env_state<AudioState>(*env); }
  // Calls the OpenAL function with the argument words; the words past the fourth go on the stack.
  uint32_t call(std::string_view name, std::initializer_list<uint32_t> words) {
    for (const HostFunctionEntry& e : openal_functions()) {
      if (e.name != name) continue;
      size_t i = 0;
      for (uint32_t w : words) {
        if (i < 4) env->cpu->set_reg(unsigned(i), w);
        else env->cpu->memory().write_u32(env->cpu->get_sp() + 4 * uint32_t(i - 4), w);
        i++;
      }
      e.function(*env);
      return env->cpu->get_reg(0);
    }
    ADD_FAILURE() << "no function " << name;
    return 0;
  }
  uint32_t word(uint32_t i) { return env->cpu->memory().read_u32(scratch + 4 * i); }
  void set_word(uint32_t i, uint32_t v) { env->cpu->memory().write_u32(scratch + 4 * i, v); }
  uint32_t geti(uint32_t source, uint32_t param) {
    call("_alGetSourcei", {source, param, scratch + 64});
    return word(16);
  }
  // A buffer of `frames` frames of 16-bit mono silence at the mixer's rate.
  uint32_t buffer(uint32_t frames) {
    call("_alGenBuffers", {1, scratch});
    const uint32_t b = word(0);
    call("_alBufferData", {b, 0x1101, scratch + 0x1000, frames * 2, 44100});
    return b;
  }
  void render(size_t frames) {
    std::vector<float> out(frames * 2);
    audio_mixer_render(*audio().mixer->shared, out, 2);
  }

  TempApp app;
  std::unique_ptr<Environment> env;
  GuestAddr scratch = 0;
};

TEST_F(OpenAlCalls, AQueueOfThreeWithTwoConsumed) {
  call("_alGenSources", {1, scratch});
  const uint32_t s = word(0);
  const uint32_t a = buffer(100), b = buffer(100), c = buffer(1000);
  set_word(0, a);
  set_word(1, b);
  set_word(2, c);
  call("_alSourceQueueBuffers", {s, 3, scratch});
  call("_alSourcePlay", {s});
  render(250);  // through a and b, into c
  EXPECT_EQ(geti(s, 0x1016), 2u);
  EXPECT_EQ(geti(s, 0x1010), 0x1012u);  // still playing
  call("_alSourceUnqueueBuffers", {s, 1, scratch + 128});
  EXPECT_EQ(word(32), a);
  EXPECT_EQ(geti(s, 0x1016), 1u);
  EXPECT_EQ(geti(s, 0x1015), 2u);
  call("_alSourceUnqueueBuffers", {s, 2, scratch + 128});
  EXPECT_EQ(call("_alGetError", {}), 0xA003u);
  render(2000);  // the rest: drained, so the next look stops it
  EXPECT_EQ(geti(s, 0x1010), 0x1014u);
  EXPECT_EQ(geti(s, 0x1016), 2u);
}

TEST_F(OpenAlCalls, RefillingAPlayingBufferLeavesWhatPlays) {
  call("_alGenSources", {1, scratch});
  const uint32_t s = word(0);
  const uint32_t b = buffer(100);
  call("_alSourcei", {s, 0x1009, b});
  call("_alSourcePlay", {s});
  const uint64_t voice = *audio().openal.sources.at(s).voice;
  const SharedSound before = audio().mixer->shared->voices.at(voice).sound;
  call("_alBufferData", {b, 0x1101, scratch + 0x1000, 400, 44100});
  EXPECT_EQ(audio().mixer->shared->voices.at(voice).sound, before);
  EXPECT_NE(audio().openal.buffers.at(b), before);
  // A queued buffer shares the sound's samples rather than copying them.
  call("_alGenSources", {1, scratch});
  const uint32_t q = word(0);
  set_word(0, b);
  call("_alSourceQueueBuffers", {q, 1, scratch});
  call("_alSourcePlay", {q});
  const uint64_t stream = *audio().openal.sources.at(q).stream;
  EXPECT_EQ(audio().mixer->shared->streams.at(stream).queue.front().samples.get(),
            &audio().openal.buffers.at(b)->samples);
}

TEST_F(OpenAlCalls, TheFinishedVoicePollStopsOnlyPlayingSourcesOfThatVoice) {
  call("_alGenSources", {2, scratch});
  const uint32_t s = word(0), t = word(1);
  const uint32_t b = buffer(10);
  call("_alSourcei", {s, 0x1009, b});
  call("_alSourcei", {t, 0x1009, b});
  call("_alSourcePlay", {s});
  call("_alSourcePlay", {t});
  call("_alSourcePause", {t});
  const uint64_t vs = *audio().openal.sources.at(s).voice, vt = *audio().openal.sources.at(t).voice;
  audio_al_voice_finished(audio().openal, vs);
  audio_al_voice_finished(audio().openal, vt);
  EXPECT_EQ(geti(s, 0x1010), 0x1014u);
  EXPECT_EQ(geti(t, 0x1010), 0x1013u);
}

}  // namespace
}  // namespace vh
