#include "runtime/audio/mixer/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace vh {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A sound whose left samples are `left` and whose right samples are their negatives.
SharedSound sound_lr(std::vector<float> left, uint32_t rate = 100) {
  auto s = std::make_shared<MixerSound>();
  s->sample_rate = rate;
  for (float x : left) {
    s->samples.push_back(x);
    s->samples.push_back(-x);
  }
  return s;
}

MixerVoice playing(SharedSound s) {
  MixerVoice v;
  v.sound = std::move(s);
  v.playing = true;
  return v;
}

StreamBuffer buffer(size_t frames, float value, uint32_t tag, uint32_t rate = 100) {
  return {std::make_shared<const std::vector<float>>(frames * 2, value), tag, rate};
}

std::vector<float> render(MixerShared& s, size_t frames, int channels) {
  std::vector<float> out(frames * channels, 99.0f);
  audio_mixer_render(s, out, channels);
  return out;
}

struct RenderCase {
  const char* name;
  std::function<void(MixerShared&)> setup;
  int channels;
  size_t frames;
  std::vector<float> want;
  std::function<void(MixerShared&)> check;
};

TEST(MixerRender, Cases) {
  const std::vector<RenderCase> cases = {
      {"no voices is silence", [](MixerShared&) {}, 2, 2, {0, 0, 0, 0}, nullptr},
      {"a voice not playing is silent",
       [](MixerShared& s) { s.voices[1].sound = sound_lr({0.5f}); }, 2, 1, {0, 0}, nullptr},
      {"the empty sound finishes at once",
       [](MixerShared& s) { s.voices[1] = playing(std::make_shared<MixerSound>()); }, 2, 1, {0, 0},
       [](MixerShared& s) {
         EXPECT_FALSE(s.voices[1].playing);
         EXPECT_TRUE(s.voices[1].finished);
       }},
      {"frames - 0.5 interpolates towards frame 0, then finishes unrewound",
       [](MixerShared& s) {
         s.voices[1] = playing(sound_lr({0.1f, 0.2f, 0.3f, 0.4f}));
         s.voices[1].position = 3.5;
       },
       2, 2, {0.25f, -0.25f, 0, 0},
       [](MixerShared& s) {
         EXPECT_TRUE(s.voices[1].finished);
         EXPECT_DOUBLE_EQ(s.voices[1].position, 4.5);
       }},
      {"loops -1 plays until paused",
       [](MixerShared& s) {
         s.voices[1] = playing(sound_lr({0.1f, 0.2f}));
         s.voices[1].loops_left = -1;
       },
       2, 5, {0.1f, -0.1f, 0.2f, -0.2f, 0.1f, -0.1f, 0.2f, -0.2f, 0.1f, -0.1f},
       [](MixerShared& s) {
         EXPECT_TRUE(s.voices[1].playing);
         EXPECT_EQ(s.voices[1].loops_left, -1);
       }},
      {"rate 0 plays at 0.01",
       [](MixerShared& s) {
         s.voices[1] = playing(sound_lr({0.0f, 1.0f}));
         s.voices[1].rate = 0;
       },
       2, 2, {0, 0, 0.01f, -0.01f}, nullptr},
      {"mono output is (L + R) / 2 x gain whatever the side gains",
       [](MixerShared& s) {
         auto snd = std::make_shared<MixerSound>();
         snd->sample_rate = 100;
         snd->samples = {0.2f, 0.6f};
         s.voices[1] = playing(snd);
         s.voices[1].gain = 0.5f;
         s.voices[1].left_gain = 0;
         s.streams[2].playing = true;
         s.streams[2].queue.push_back(buffer(1, 0.4f, 0));
       },
       1, 1, {0.2f + 0.4f}, nullptr},
      {"four channels leave 2 and 3 silent",
       [](MixerShared& s) { s.voices[1] = playing(sound_lr({0.5f})); }, 4, 1, {0.5f, -0.5f, 0, 0},
       nullptr},
      {"sums clamp to [-1, 1]",
       [](MixerShared& s) {
         s.voices[1] = playing(sound_lr({0.8f}));
         s.voices[2] = playing(sound_lr({0.8f}));
       },
       2, 1, {1.0f, -1.0f}, nullptr},
      {"a NaN gain silences only its own voice",
       [](MixerShared& s) {
         s.voices[1] = playing(sound_lr({0.5f, 0.5f}));
         s.voices[2] = playing(sound_lr({0.9f, 0.9f}));
         s.voices[2].gain = kNaN;
         s.voices[3] = playing(sound_lr({0.9f, 0.9f}));
         s.voices[3].right_gain = INFINITY;
         s.streams[4].playing = true;
         s.streams[4].left_gain = kNaN;
         s.streams[4].queue.push_back(buffer(2, 0.3f, 0));
       },
       2, 2, {0.5f, -0.5f, 0.5f, -0.5f},
       [](MixerShared& s) {
         EXPECT_DOUBLE_EQ(s.voices[2].position, 2.0);  // advances silently
         EXPECT_TRUE(s.consumed.empty());
         EXPECT_DOUBLE_EQ(s.streams[4].position, 2.0);
       }},
      {"an infinite step or a NaN position contributes nothing and stands still",
       [](MixerShared& s) {
         s.voices[1] = playing(sound_lr({0.5f, 0.5f}));
         s.voices[2] = playing(sound_lr({0.9f, 0.9f}));
         s.voices[2].rate = INFINITY;
         s.voices[3] = playing(sound_lr({0.9f, 0.9f}));
         s.voices[3].position = std::nan("");
       },
       2, 1, {0.5f, -0.5f},
       [](MixerShared& s) { EXPECT_DOUBLE_EQ(s.voices[2].position, 0.0); }},
      {"a NaN sample from the app becomes 0",
       [](MixerShared& s) {
         s.streams[1].playing = true;
         s.streams[1].queue.push_back(
             {std::make_shared<const std::vector<float>>(std::vector<float>{kNaN, 0.5f}), 0, 100});
       },
       2, 1, {0, 0.5f}, nullptr},
      {"150 frames over two 100-frame buffers",
       [](MixerShared& s) {
         s.streams[7].playing = true;
         s.streams[7].queue.push_back(buffer(100, 0.25f, 11));
         s.streams[7].queue.push_back(buffer(100, 0.25f, 12));
       },
       1, 150, std::vector<float>(150, 0.25f),
       [](MixerShared& s) {
         EXPECT_EQ(s.consumed, (std::vector<ConsumedEntry>{{7, 11}}));
         EXPECT_DOUBLE_EQ(s.streams[7].position, 50.0);
         EXPECT_NEAR(s.streams[7].played_seconds, 1.5, 1e-9);
       }},
      {"250 frames consume both and end silent",
       [](MixerShared& s) {
         s.streams[7].playing = true;
         s.streams[7].queue.push_back(buffer(100, 0.25f, 11));
         s.streams[7].queue.push_back(buffer(100, 0.25f, 12));
       },
       1, 250,
       [] {
         std::vector<float> v(250, 0.25f);
         std::fill(v.begin() + 200, v.end(), 0.0f);
         return v;
       }(),
       [](MixerShared& s) {
         EXPECT_EQ(s.consumed, (std::vector<ConsumedEntry>{{7, 11}, {7, 12}}));
         EXPECT_DOUBLE_EQ(s.streams[7].position, 0.0);
         EXPECT_TRUE(s.streams[7].playing);
       }},
      {"a 0-frame buffer is reported without output",
       [](MixerShared& s) {
         s.streams[3].playing = true;
         s.streams[3].queue.push_back(buffer(0, 0, 5));
         s.streams[3].queue.push_back(buffer(1, 0.5f, 6));
       },
       2, 1, {0.5f, 0.5f},
       [](MixerShared& s) { EXPECT_EQ(s.consumed, (std::vector<ConsumedEntry>{{3, 5}})); }},
      {"a poisoned state renders silence",
       [](MixerShared& s) {
         s.voices[1] = playing(sound_lr({0.5f}));
         s.poisoned = true;
       },
       2, 1, {0, 0}, [](MixerShared& s) { EXPECT_DOUBLE_EQ(s.voices[1].position, 0.0); }},
  };
  for (const RenderCase& c : cases) {
    SCOPED_TRACE(c.name);
    MixerShared s;
    s.output_rate = 100;
    c.setup(s);
    std::vector<float> got = render(s, c.frames, c.channels);
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 1e-6f) << "sample " << i;
    if (c.check) c.check(s);
  }
}

TEST(MixerRender, LoopsTwoPlaysThreeTimesThenStops) {
  MixerShared s;
  s.output_rate = 100;
  s.voices[1] = playing(sound_lr({0.1f, 0.2f}));
  s.voices[1].loops_left = 2;
  std::vector<float> got = render(s, 4, 2);
  const std::vector<float> want = {0.1f, -0.1f, 0.2f, -0.2f, 0.1f, -0.1f, 0.2f, -0.2f};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6f);
  EXPECT_TRUE(s.voices[1].playing);
  got = render(s, 4, 2);
  EXPECT_NEAR(got[0], 0.1f, 1e-6f);
  EXPECT_NEAR(got[2], 0.2f, 1e-6f);
  EXPECT_EQ(got[4], 0.0f);
  EXPECT_FALSE(s.voices[1].playing);
  EXPECT_TRUE(s.voices[1].finished);
}

TEST(MixerOps, EndOfSoundRewindAndIds) {
  Mixer m;  // no output device: nothing renders on its own
  m.shared->output_rate = 100;
  EXPECT_EQ(audio_mixer_add_voice(m, sound_lr({0.1f, 0.2f})), 1u);
  EXPECT_EQ(audio_mixer_add_stream(m), 2u);
  const uint64_t v = audio_mixer_add_voice(m, sound_lr({0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(v, 3u);

  ASSERT_TRUE(audio_mixer_set_position(m, v, 3.5, 1.0));
  ASSERT_TRUE(audio_mixer_play(m, v));
  std::vector<float> out(4);
  audio_mixer_render(*m.shared, out, 2);
  EXPECT_EQ(audio_mixer_take_finished(m), std::vector<uint64_t>{v});
  EXPECT_TRUE(audio_mixer_take_finished(m).empty());
  // play does not rewind: it finishes again at the next render.
  audio_mixer_play(m, v);
  audio_mixer_render(*m.shared, out, 2);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(audio_mixer_take_finished(m), std::vector<uint64_t>{v});
  // play_looped does.
  audio_mixer_play_looped(m, v, 1.0f, 0);
  EXPECT_EQ(audio_mixer_voice_time(m, v), 0.0);

  // Without a device a playing voice stays playing.
  EXPECT_EQ(audio_mixer_voice_is_playing(m, v), true);
  EXPECT_EQ(audio_mixer_voice_is_playing(m, 99), std::nullopt);
  EXPECT_FALSE(audio_mixer_set_gain(m, 99, 0.5f));

  // Gain clamps but keeps NaN; set_time takes NaN as 0 and stops at the end.
  audio_mixer_set_gain(m, v, 1.5f);
  EXPECT_EQ(m.shared->voices[v].gain, 1.0f);
  audio_mixer_set_gain(m, v, kNaN);
  EXPECT_TRUE(std::isnan(m.shared->voices[v].gain));
  audio_mixer_set_time(m, v, 10.0);
  EXPECT_EQ(m.shared->voices[v].position, 4.0);
  audio_mixer_set_time(m, v, std::nan(""));
  EXPECT_EQ(m.shared->voices[v].position, 0.0);
}

TEST(MixerOps, ConsumedEntries) {
  Mixer m;
  const uint64_t a = audio_mixer_add_stream(m);
  const uint64_t b = audio_mixer_add_stream(m);
  m.shared->consumed = {{a, 1}, {b, 2}, {a, 3}};
  const uint64_t want[] = {a};
  EXPECT_EQ(audio_mixer_take_consumed(m, want), (std::vector<ConsumedEntry>{{a, 1}, {a, 3}}));
  EXPECT_EQ(m.shared->consumed, (std::vector<ConsumedEntry>{{b, 2}}));

  // stop and restart drop buffers unreported; remove also forgets reported ones.
  std::vector<StreamBuffer> q;
  q.push_back(buffer(10, 0.1f, 7));
  audio_mixer_stream_enqueue(m, a, q);
  EXPECT_EQ(audio_mixer_stream_queued_frames(m, a), 10u);
  audio_mixer_stream_stop(m, a);
  EXPECT_EQ(audio_mixer_stream_is_drained(m, a), true);
  audio_mixer_stream_restart(m, a, q);
  audio_mixer_stream_restart(m, a, {});
  EXPECT_EQ(m.shared->consumed.size(), 1u);
  audio_mixer_remove_stream(m, b);
  EXPECT_TRUE(m.shared->consumed.empty());
  EXPECT_EQ(audio_mixer_stream_is_drained(m, b), std::nullopt);
}

TEST(MixerOps, PoisonedAnswersAsAbsent) {
  Mixer m;
  const uint64_t v = audio_mixer_add_voice(m, sound_lr({0.1f}));
  m.shared->output_rate = 48000;
  m.shared->voices[v].finished = true;
  m.shared->poisoned = true;
  EXPECT_EQ(audio_mixer_output_rate(m), 44100u);
  EXPECT_EQ(audio_mixer_voice_is_playing(m, v), std::nullopt);
  EXPECT_FALSE(audio_mixer_play(m, v));
  EXPECT_TRUE(audio_mixer_take_finished(m).empty());
  EXPECT_EQ(audio_mixer_add_voice(m, sound_lr({0.1f})), v + 1);
}

}  // namespace
}  // namespace vh
