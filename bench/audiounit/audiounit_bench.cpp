// Audio queue and unit figures from guest code: a 1024-frame buffer's enqueue and callback through
// the offline render, without device timing; a 512-frame slice of a multichannel mixer with eight
// guest render callbacks through AudioUnitRender, over the slice's own 11.6 ms; and one call of the
// audio pump with a running queue and a running output unit that are both full. The mixer has no
// device, so nothing drains while the pump is timed.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../bench_report.h"
#include "../guest_program.h"
#include "runtime/audio/state.h"
#include "runtime/audio/audioqueue/pump.h"
#include "runtime/audio/mixer/mixer.h"

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-audiounit-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("audiounit", VH_AUDIOUNIT_BENCH_APP, work);
  env_state<AudioState>(*p.env).mixer = std::make_unique<Mixer>();

  p.call("setup_queue", 0);
  report("audioqueue.buffer_round_trip_us", p.per_op("bench_queue_round_trip", 20'000) * 1e6, "us");

  if (p.call("setup_mixer", 0) != 0) p.fail("the mixer did not initialise");
  report("audiounit.mixer_slice_vs_realtime", p.per_op("bench_mixer_slice", 500) / (512.0 / 44100.0), "x");

  if (p.call("setup_pump", 0) != 0) p.fail("the output unit did not start");
  for (int i = 0; i < 3; i++) audio_pump_tick(*p.env);  // fills the unit's stream
  const int kTicks = bench_count<int>(200'000);
  const double idle = best_of(5, [&] {
    const auto t0 = Clock::now();
    for (int i = 0; i < kTicks; i++) audio_pump_tick(*p.env);
    return seconds_since(t0) / kTicks;
  });
  report("audio.pump_idle_us", idle * 1e6, "us");
  std::filesystem::remove_all(work);
  return 0;
}
