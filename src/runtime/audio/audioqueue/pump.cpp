#include "runtime/audio/audioqueue/pump.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/env.h"
#include "runtime/audio/audioqueue/audioqueue.h"
#include "runtime/audio/audioqueue/state.h"
#include "runtime/audio/audiounit/audiounit.h"
#include "runtime/libc/libc_env.h"

namespace vh {

double audio_pump_advance_clock(AudioPumpState& s, double now) {
  const double dt = s.last_time > 0 ? std::min(now - s.last_time, 0.5) : 0.0;
  s.last_time = now;
  s.lag = std::max(s.lag * std::exp2(-0.5 * dt), dt);
  return s.lag;
}

void audio_install_core_hooks(Environment& env) { env.hooks.audio_pump_tick = &audio_pump_tick; }

void audio_pump_tick(Environment& env) { audio_pump_tick_at(env, env_monotonic_seconds(env)); }

void audio_pump_tick_at(Environment& env, double now) {
  AudioPumpState& s = env_state<AudioPumpState>(env);
  // Guest callbacks run inside the pump; one that sleeps reaches the sleep loop, which calls the
  // pump again: that nested call does nothing.
  if (s.busy) return;
  s.busy = true;
  struct Clear {
    AudioPumpState& s;
    ~Clear() { s.busy = false; }
  } clear{s};
  const double lag = audio_pump_advance_clock(s, now);
  audio_queue_pump(env);
  audio_unit_pump(env, lag);
}

}  // namespace vh
