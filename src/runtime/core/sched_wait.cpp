#include "runtime/core/sched_wait.h"

#include <algorithm>
#include <string>
#include <thread>

#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"

namespace vh {

namespace {

constexpr auto kRetryAfter = std::chrono::milliseconds(1);
constexpr auto kLongestSleep = std::chrono::milliseconds(1);
constexpr auto kSleepStep = std::chrono::milliseconds(2);

// Where the running host call came from: its trampoline and the guest's LR and SP at the call.
// A re-run after PC - 4 has the same three.
WaitRecord call_site(Environment& env) {
  WaitRecord site;
  site.thread_id = sched_current_thread_id(env);
  site.site_call = env.current_host_call.value_or(0);
  site.site_lr = env.cpu->get_lr();
  site.site_sp = env.cpu->get_sp();
  return site;
}

bool same_site(const WaitRecord& a, const WaitRecord& b) {
  return a.site_call == b.site_call && a.site_lr == b.site_lr && a.site_sp == b.site_sp;
}

WaitRecord* record_of(Environment& env, uint32_t thread_id) {
  for (WaitRecord& w : env.sched.waits)
    if (w.thread_id == thread_id) return &w;
  return nullptr;
}

void pump_operation_queues(Environment& env) {
  if (env.sched.operation_queues_pump) env.sched.operation_queues_pump(env, false);
}

}  // namespace

WaitRecord& sched_wait_record(Environment& env) {
  WaitRecord site = call_site(env);
  WaitRecord* rec = record_of(env, site.thread_id);
  if (!rec) rec = &env.sched.waits.emplace_back(site);
  if (!(rec->pending && same_site(*rec, site))) {
    *rec = site;
    rec->began = SchedClock::now();
  }
  // Pending again only when this run yields too.
  rec->pending = false;
  return *rec;
}

SchedClock::time_point sched_time_point(const Environment& env, double seconds) {
  using Seconds = std::chrono::duration<double>;
  const double latest = Seconds(SchedClock::time_point::max() - env.start_instant).count();
  const double earliest = -Seconds(env.start_instant.time_since_epoch()).count();
  // A second's margin keeps the conversion below clear of the integer's end despite rounding.
  if (!(seconds < latest - 1)) return SchedClock::time_point::max();  // NaN included
  if (seconds <= earliest) return SchedClock::time_point{};  // long past: the clock's epoch
  return env.start_instant + std::chrono::duration_cast<SchedClock::duration>(Seconds(seconds));
}

bool sched_block_until(Environment& env, std::string_view what, WaitCondition condition, const void* context,
                       std::optional<double> deadline) {
  if (condition(env, context)) return true;
  env_require_full_dispatch(env);

  if (env.current_thread) {
    if (!env.nested_calls.empty())
      env_guest_crash(env, "cannot block on " + std::string(what) + " from a nested guest call on a secondary thread");
    Cpu& cpu = *env.cpu;
    cpu.set_pc(cpu.get_pc() - 4);  // back to the SVC: the call runs again next turn
    GuestThread& t = env.threads[*env.current_thread];
    t.wake_up = SchedClock::now() + kRetryAfter;
    env.sched.yield_requested = true;
    WaitRecord site = call_site(env);
    if (WaitRecord* rec = record_of(env, t.id); rec && same_site(*rec, site)) rec->pending = true;
    return false;
  }

  pump_operation_queues(env);
  if (condition(env, context)) return true;
  std::optional<SchedClock::time_point> until;
  if (deadline) until = sched_time_point(env, *deadline);
  for (;;) {
    bool others = sched_any_unfinished(env);
    // The deadline may have passed since the last look (a slow look, or a pause of the host
    // thread between the two): the condition decides once more before the wait is a deadlock.
    if (!others && (!until || SchedClock::now() >= *until)) {
      if (condition(env, context)) return true;
      env_guest_crash(env, "deadlock: the main thread waits on " + std::string(what) + " and no other thread can run");
    }
    if (others) {
      sched_run_threads(env);
      if (condition(env, context)) return true;
    }
    auto now = SchedClock::now();
    auto next = others ? sched_next_wakeup(env) : until;
    auto pause = next ? std::min<SchedClock::duration>(*next - now, kLongestSleep) : SchedClock::duration(kLongestSleep);
    if (pause > SchedClock::duration::zero()) std::this_thread::sleep_for(pause);
    pump_operation_queues(env);
    if (condition(env, context)) return true;
  }
}

void thread_sleep_for(Environment& env, uint64_t seconds, uint32_t nanoseconds) {
  const double now_seconds = std::chrono::duration<double>(SchedClock::now() - env.start_instant).count();
  const SchedClock::time_point until = sched_time_point(env, now_seconds + double(seconds) + nanoseconds / 1e9);
  if (env.current_thread && env.nested_calls.empty()) {
    env.threads[*env.current_thread].wake_up = until;
    env.sched.yield_requested = true;
    return;
  }
  for (;;) {
    if (auto pump = env.hooks.audio_pump_tick) pump(env);
    sched_run_threads(env);
    // Operation queues go on while the main thread sleeps: a finished operation leaves its slot
    // and the next one starts, as when it blocks on a wait.
    pump_operation_queues(env);
    auto now = SchedClock::now();
    if (now >= until) return;
    auto target = until;
    if (auto w = sched_next_wakeup(env)) target = std::min(target, *w);
    if (target > now) std::this_thread::sleep_for(std::min<SchedClock::duration>(target - now, kSleepStep));
  }
}

}  // namespace vh
