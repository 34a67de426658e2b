// The run's diagnostics: a trace line before every host call (`trace`), and with `stats` the
// accounting of every host call, the guest PCs sampled at the end of each slice and a "[stats]"
// block on standard error every 5 seconds and one as the process ends, which with `profile` ends with the code blocks that
// executed the most instruction bytes.
//
// The dispatcher calls env_trace_host_call and env_account_host_call only while their flag is on,
// so with both off a host call reads no clock and allocates nothing.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vh {

struct Environment;

struct HostFnStats {
  uint64_t calls = 0;
  double seconds = 0;
};

struct RunStats {
  uint64_t host_calls = 0;
  std::unordered_map<uint32_t, HostFnStats> functions;  // by trampoline index
  double guest_cpu_seconds = 0;  // summed CPU runs of the run loop
  uint64_t frames = 0;           // frame slots, composed or skipped (the presentation path counts them)
  uint64_t skipped_frames = 0;   // slots that drew nothing: nothing shown had changed
  uint64_t frames_at_last_report = 0;
  double last_report_time = 0;   // seconds since the start instant
  std::unordered_map<uint32_t, uint64_t> pc_samples;
};

// "[trace] <name> <- <caller>" (" T<id>" after "[trace" on a secondary thread).
std::string env_trace_line(Environment& env, uint32_t index);
void env_trace_host_call(Environment& env, uint32_t index);
// Counts one call of trampoline `index` that took `elapsed`, then writes the block when 5 seconds
// passed since the last one.
void env_account_host_call(Environment& env, uint32_t index, std::chrono::steady_clock::duration elapsed);
// The whole "[stats]" block at `now` seconds since start; its fps are the frames since the last
// block over the time since it. Makes `now` the time of the last block.
std::string env_stats_block(Environment& env, double now);
// The block of the process's end: what the time since the last block held, however short.
void env_write_closing_stats(Environment& env);
// The end of a slice: one sample of the current guest PC.
void env_sample_pc(Environment& env);

}  // namespace vh
