// The mixer's render against a plain host sum of the same sample arrays, and the speed of
// whole-file MP3 decoding in seconds of sound per second of wall time.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "../bench_report.h"
#include "runtime/audio/formats.h"
#include "runtime/audio/audiofile/parser.h"
#include "runtime/audio/mixer/mixer.h"

namespace vh {
namespace {

constexpr int kVoices = 32;
constexpr size_t kFrames = 1024;

double render_vs_host_sum() {
  MixerShared shared;
  shared.output_rate = 44100;
  std::vector<SharedSound> sounds;
  for (int v = 0; v < kVoices; ++v) {
    auto s = std::make_shared<MixerSound>();
    s->sample_rate = 44100;
    s->samples.resize(kFrames * 2 * 64);
    for (size_t i = 0; i < s->samples.size(); ++i) s->samples[i] = 0.01f * std::sin(0.001f * (i + v));
    sounds.push_back(s);
    MixerVoice voice;
    voice.sound = s;
    voice.playing = true;
    voice.loops_left = -1;
    shared.voices[static_cast<uint64_t>(v + 1)] = voice;
  }
  std::vector<float> out(kFrames * 2);
  const int kRounds = bench_count<int>(2000);
  const double mixer = best_of(5, [&] {
    const auto t0 = Clock::now();
    for (int r = 0; r < kRounds; ++r) audio_mixer_render(shared, out, 2);
    return seconds_since(t0);
  });
  volatile float sink = out[0];
  size_t at = 0;
  const double host = best_of(5, [&] {
    const auto t0 = Clock::now();
    for (int r = 0; r < kRounds; ++r) {
      std::fill(out.begin(), out.end(), 0.0f);
      for (const SharedSound& s : sounds) {
        const float* src = s->samples.data() + at;
        for (size_t i = 0; i < out.size(); ++i) out[i] += src[i];
      }
      at = (at + out.size()) % (sounds[0]->samples.size() - out.size());
    }
    return seconds_since(t0);
  });
  sink = sink + out[0];
  return mixer / host;
}

double decode_mp3_x_realtime() {
  std::ifstream in(std::filesystem::path(VH_AUDIO_FIXTURES_DIR) / "tone_10s.mp3", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  double sound_seconds = 0;
  const double wall = best_of(3, [&] {
    const auto t0 = Clock::now();
    auto r = audio_decode_file(bytes, "mp3");
    const double t = seconds_since(t0);
    if (auto* s = std::get_if<MixerSound>(&r)) sound_seconds = static_cast<double>(s->frames()) / s->sample_rate;
    return t;
  });
  return sound_seconds / wall;
}

// Opening a 10-second stereo IMA4 .caf, its decoding at open included: audio seconds per second.
double open_ima4_caf_x_realtime() {
  std::ifstream in(std::filesystem::path(VH_AUDIO_FIXTURES_DIR) / "tone_ima4_10s.caf", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  double sound_seconds = 0;
  const double wall = best_of(5, [&] {
    const auto t0 = Clock::now();
    auto r = audio_file_parse(bytes);
    const double t = seconds_since(t0);
    if (auto* s = std::get_if<AudioFileState>(&r))
      sound_seconds = static_cast<double>(s->total_frames) / std::max(s->format.sample_rate, 1.0);
    return t;
  });
  return sound_seconds / wall;
}

}  // namespace
}  // namespace vh

int main() {
  vh::report("audio.render_32_voices_vs_host_sum", vh::render_vs_host_sum(), "x");
  vh::report("audio.decode_mp3_x_realtime", vh::decode_mp3_x_realtime(), "x");
  vh::report("audiofile.open_ima4_caf_x_realtime", vh::open_ima4_caf_x_realtime(), "x");
  return 0;
}
