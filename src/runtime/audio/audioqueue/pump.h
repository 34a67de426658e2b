// The audio pump: the emulator thread's regular service for callback-driven audio, run by the
// frame tick and by every pass of the main thread's sleep loop.
#pragma once

namespace vh {

struct Environment;
struct AudioPumpState;

void audio_pump_tick(Environment& env);
// Fills the audio pump's entry of the core's hooks (core/hooks.h): the main thread's sleeps run it.
void audio_install_core_hooks(Environment& env);
// The same at a given monotonic time: the queues' buffers handed back, then every running output
// unit rendered ahead of the device.
void audio_pump_tick_at(Environment& env, double now);

// One call's clock step at monotonic time `now`: the interval since the previous call (capped at
// 0.5 s, 0 on the first call) raises the lag estimate, which otherwise halves every 2 seconds.
// Returns the new lag.
double audio_pump_advance_clock(AudioPumpState& s, double now);

}  // namespace vh
