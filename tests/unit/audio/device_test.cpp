// The output device under SDL's dummy and disk drivers. Each test runs in its own process (CTest
// runs discovered tests one by one), so each may pick its driver before SDL starts.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "host/audio.h"
#include "runtime/audio/mixer/mixer.h"

namespace vh {
namespace {

using Clock = std::chrono::steady_clock;

TEST(AudioDevice, DummyDriverDeliversTheDeviceRate) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::mutex mu;
  std::vector<std::pair<Clock::time_point, size_t>> calls;
  int channels = 0;
  auto out = HostAudioOutput::open([&](float*, size_t n, int ch) {
    std::lock_guard lk(mu);
    channels = ch;
    calls.emplace_back(Clock::now(), n);
  });
  ASSERT_TRUE(out);
  out->start();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  out.reset();
  ASSERT_GE(calls.size(), 5u);
  // The driver waits one buffer's time between its calls; a loaded machine only lengthens the
  // waits, so the shortest one gives the rate: the frames of a call over the time since the last.
  double rate = 0;
  for (size_t i = 1; i < calls.size(); ++i) {
    const double seconds = std::chrono::duration<double>(calls[i].first - calls[i - 1].first).count();
    if (seconds > 0) rate = std::max(rate, static_cast<double>(calls[i].second / size_t(channels)) / seconds);
  }
  EXPECT_NEAR(rate, 44100.0, 4410.0);
}

TEST(AudioDevice, ToneReachesTheDiskDriversFile) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("vh_disk_audio_" + std::to_string(getpid()) + ".raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  // The disk driver announces itself with a critical log line.
  SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
  {
    Mixer m = audio_mixer_new();
    ASSERT_TRUE(m.output);
    const uint32_t rate = audio_mixer_output_rate(m);
    auto tone = std::make_shared<MixerSound>();
    tone->sample_rate = rate;
    for (uint32_t i = 0; i < rate / 5; ++i) {  // 200 ms of a full-scale 1 kHz sine
      const float x = static_cast<float>(std::sin(2 * M_PI * 1000.0 * i / rate));
      tone->samples.push_back(x);
      tone->samples.push_back(x);
    }
    const uint64_t v = audio_mixer_add_voice(m, tone);
    audio_mixer_play(m, v);
    const auto until = Clock::now() + std::chrono::milliseconds(500);
    while (audio_mixer_voice_is_playing(m, v) == true && Clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(audio_mixer_voice_is_playing(m, v), false);
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::filesystem::remove(file);
  std::vector<float> s(bytes.size() / 4);
  std::memcpy(s.data(), bytes.data(), s.size() * 4);
  double peak = 0, sum_sq = 0;
  size_t loud = 0;
  for (float x : s) {
    peak = std::max(peak, static_cast<double>(std::fabs(x)));
    if (std::fabs(x) > 0.01f) {
      sum_sq += static_cast<double>(x) * x;
      ++loud;
    }
  }
  EXPECT_NEAR(peak, 1.0, 0.01);
  ASSERT_GT(loud, 1000u);
  EXPECT_NEAR(std::sqrt(sum_sq / loud), std::sqrt(0.5), 0.05);
}

}  // namespace
}  // namespace vh
