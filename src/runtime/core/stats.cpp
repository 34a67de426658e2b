#include "runtime/core/stats.h"

#include <algorithm>
#include <cstdio>

#include "common/text.h"
#include "runtime/core/env.h"

namespace vh {

namespace {

constexpr double kReportEvery = 5.0;
constexpr size_t kFunctionLines = 12, kSampleLines = 10, kProfileLines = 25;

std::string trampoline_name(const Environment& env, uint32_t index, std::string_view missing) {
  const HostTrampoline* t = dyld_trampoline(env.linker, index);
  return t ? t->name : std::string(missing);
}

template <class... A>
std::string format(const char* f, A... args) {
  char buf[96];
  int n = std::snprintf(buf, sizeof buf, f, args...);
  return std::string(buf, size_t(std::clamp(n, 0, int(sizeof buf) - 1)));
}

// The entries of a map sorted by a key, largest first, at most n of them.
template <class Map, class Key>
auto largest(const Map& map, size_t n, Key key) {
  using Entry = std::pair<typename Map::key_type, typename Map::mapped_type>;
  std::vector<Entry> out(map.begin(), map.end());
  size_t keep = std::min(n, out.size());
  std::partial_sort(out.begin(), out.begin() + ptrdiff_t(keep), out.end(),
                    [&](const auto& a, const auto& b) { return key(a) > key(b); });
  out.resize(keep);
  return out;
}

}  // namespace

std::string env_trace_line(Environment& env, uint32_t index) {
  std::string tag;
  if (env.current_thread) tag = " T" + std::to_string(sched_current_thread_id(env));
  return "[trace" + tag + "] " + trampoline_name(env, index, "") + " <- " +
         dyld_symbolize(env.linker, env.cpu->get_lr()) + "\n";
}

void env_trace_host_call(Environment& env, uint32_t index) { env_write_trace(env, env_trace_line(env, index)); }

void env_account_host_call(Environment& env, uint32_t index, std::chrono::steady_clock::duration elapsed) {
  RunStats& s = env.stats;
  s.host_calls++;
  HostFnStats& f = s.functions[index];
  f.calls++;
  f.seconds += std::chrono::duration<double>(elapsed).count();
  double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - env.start_instant).count();
  if (now - s.last_report_time >= kReportEvery) env_write_trace(env, env_stats_block(env, now));
}

std::string env_stats_block(Environment& env, double now) {
  RunStats& s = env.stats;
  // Sends the guest-code fast paths answered count as calls of their host functions.
  if (env.hooks.take_fast_send_counts)
    for (const FastSendCount& f : env.hooks.take_fast_send_counts(env)) {
      s.host_calls += f.sends;
      s.functions[f.trampoline].calls += f.sends;
    }
  size_t live = 0;
  for (const GuestThread& t : env.threads) live += !t.finished;
  // The frames since the last block over the time since it: a block covers 5 s or more (blocks
  // are written from host calls, so a still app that makes none writes its next block at its
  // next call, covering the whole pause).
  const double interval = now - s.last_report_time;
  double fps = interval > 0 ? double(s.frames - s.frames_at_last_report) / interval : 0.0;
  s.frames_at_last_report = s.frames;
  s.last_report_time = now;
  std::string out = "[stats] t=" + format("%.1f", now) + "s calls=" + std::to_string(s.host_calls) +
                    " guest=" + format("%.2f", s.guest_cpu_seconds) + "s threads=" + std::to_string(live) +
                    " thread_time=" + format("%.2f", env.sched.thread_time) + "s frames=" + std::to_string(s.frames) +
                    " fps=" + format("%.1f", fps) + " composed=" + std::to_string(s.frames - s.skipped_frames) +
                    " skipped=" + std::to_string(s.skipped_frames) + "\n";
  for (const auto& [index, f] : largest(s.functions, kFunctionLines, [](const auto& e) { return e.second.seconds; }))
    out += "[stats]   " + format("%9llu", (unsigned long long)f.calls) + " calls " + format("%8.3f", f.seconds) +
           "s " + trampoline_name(env, index, "?") + "\n";
  uint64_t total = 0;
  for (const auto& e : s.pc_samples) total += e.second;
  if (total == 0) total = 1;
  for (const auto& [pc, count] : largest(s.pc_samples, kSampleLines, [](const auto& e) { return e.second; }))
    out += "[sample] " + format("%5.1f", double(count) * 100.0 / double(total)) + "% " + hex_text(pc, 8) + " " +
           dyld_symbolize(env.linker, pc) + "\n";
  for (const auto& [addr, bytes] : cpu_block_profile_report(*env.cpu, kProfileLines))
    out += "[profile] " + format("%12llu", (unsigned long long)bytes) + " insn-bytes " + hex_text(addr, 8) + " " +
           dyld_symbolize(env.linker, addr) + "\n";
  return out;
}

void env_write_closing_stats(Environment& env) {
  double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - env.start_instant).count();
  env_write_trace(env, env_stats_block(env, now));
}

void env_sample_pc(Environment& env) { env.stats.pc_samples[env.cpu->get_pc()]++; }

}  // namespace vh
