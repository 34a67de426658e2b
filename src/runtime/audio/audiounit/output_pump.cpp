// The audio pump's unit half: every running output unit's mixer stream is kept a little ahead of
// the device, by twice the worst recent gap between pump calls and never less than 0.12 s.
#include <algorithm>
#include <cmath>

#include "runtime/core/env.h"
#include "runtime/audio/formats.h"
#include "runtime/audio/audiounit/audiounit.h"
#include "runtime/audio/audiounit/state.h"
#include "runtime/audio/mixer/mixer.h"

namespace vh {

namespace {

constexpr uint32_t kSliceFrames = 512;
constexpr uint32_t kSlicesPerCall = 64;

// The rate of the unit's input format, 44100 when none is stored; the tag of its slices is that
// rate rounded, within 1..4294967295.
struct SourceRate {
  double rate = 44100.0;
  uint32_t tag = 44100;
};

SourceRate source_rate(const AudioUnitState& u) {
  auto it = u.stream_formats.find({1, 0});
  if (it == u.stream_formats.end()) return {};
  const double r = it->second.sample_rate;
  const double rounded = std::round(r);
  const uint32_t tag = !(rounded >= 1) ? 1 : rounded >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(rounded);
  return {r, tag};
}

}  // namespace

uint64_t audio_pump_target_frames(double rate, double lag) {
  const double frames = rate * std::max(2 * lag, 0.12);
  if (!(frames > 0)) return 0;
  if (frames >= 1.8446744073709552e19) return UINT64_MAX;
  return static_cast<uint64_t>(frames);
}

void audio_unit_pump(Environment& env, double lag) {
  AudioUnitTable* t = env_state_if<AudioUnitTable>(env);
  if (!t || t->units.empty()) return;
  struct Entry {
    uint64_t stream;
    uint32_t unit;
    double rate;
  };
  std::vector<Entry> entries;
  for (const auto& [handle, u] : t->units)
    if (u.running && u.kind == AudioUnitKind::Output) entries.push_back({u.mixer_stream, handle, source_rate(u).rate});
  if (entries.empty()) return;
  Mixer& m = audio_mixer_get(env);
  for (const Entry& e : entries) {
    // Output-unit slices are never reported back.
    audio_mixer_forget_consumed(m, e.stream);
    const uint64_t target = audio_pump_target_frames(e.rate, lag);
    uint64_t queued = audio_mixer_stream_queued_frames(m, e.stream).value_or(0);
    // Callbacks run inside the render and may stop or dispose the unit: it is looked up again
    // before and after every slice.
    for (uint32_t slices = 0; queued < target && slices < kSlicesPerCall; ++slices) {
      const AudioUnitState* u = audio_unit_find(env, e.unit);
      if (!u) break;
      const uint32_t frames = std::min(u->max_frames_per_slice, kSliceFrames);
      const uint32_t tag = source_rate(*u).tag;
      std::vector<float> samples = audio_unit_render(env, e.unit, frames, 0);
      audio_mixer_stream_push(m, e.stream, std::move(samples), tag);
      queued += frames;
      u = audio_unit_find(env, e.unit);
      if (!u || !u->running) break;
    }
  }
}

}  // namespace vh
