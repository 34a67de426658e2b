// The output device under SDL's dummy and disk drivers. Each test runs in its own process (CTest
// runs discovered tests one by one), so each may pick its driver before SDL starts.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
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
  // The driver waits one buffer's time between its calls; a loaded machine only lengthens the
  // waits, so the shortest one gives the rate: the frames of a call over the time since the last.
  // The test waits for a call that comes within a tenth of the rate (a loaded machine delays
  // some waits, not all of them), and every call, that one included, must keep to the rate.
  constexpr double kRate = 44100.0;
  std::mutex mu;
  std::condition_variable called;
  Clock::time_point last{};
  size_t calls = 0;
  double rate = 0;
  auto out = HostAudioOutput::open([&](float*, size_t n, int ch) {
    const Clock::time_point at = Clock::now();
    std::lock_guard lk(mu);
    if (calls++ > 0) {
      const double seconds = std::chrono::duration<double>(at - last).count();
      if (seconds > 0) rate = std::max(rate, static_cast<double>(n / size_t(ch)) / seconds);
    }
    last = at;
    called.notify_all();
  });
  ASSERT_TRUE(out);
  out->start();
  {
    std::unique_lock lk(mu);
    called.wait_for(lk, std::chrono::seconds(60), [&] { return rate >= 0.9 * kRate || calls >= 2000; });
  }
  out.reset();
  EXPECT_NEAR(rate, kRate, 0.1 * kRate) << calls << " calls";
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
    // The driver takes the tone at the device rate, later on a loaded machine (a minute at most).
    const auto until = Clock::now() + std::chrono::seconds(60);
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
