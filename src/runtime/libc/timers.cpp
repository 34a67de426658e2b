// The interval timers and the waits for a signal: alarm, ualarm, setitimer and getitimer keep
// the process's three timers; the real one's SIGALRM comes to a thread that waits for a signal
// (pause, sigsuspend, sigwait) when it falls due. The virtual and profiling timers count no CPU
// time here: they keep the values they were given and never fire.
#include "runtime/libc/timers.h"

#include <cmath>
#include <map>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/sched_wait.h"
#include "runtime/core/thread.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/posix_util.h"
#include "runtime/libc/signal.h"
#include "runtime/libc/state.h"

namespace vh {

namespace {

constexpr uint32_t kSigalrm = 14, kEintr = 4;
constexpr uint32_t kSaRestart = 0x2;

struct Itimer {
  double deadline = -1;  // run-loop seconds; < 0: disarmed (the real timer)
  int64_t interval_us = 0;
  int64_t value_us = 0;  // the virtual and profiling timers' kept value
};

struct TimerState {
  Itimer timers[3];
  // The signal count each waiting thread saw when its wait began, by thread id.
  std::map<uint32_t, uint64_t> waits;
};

TimerState& timer_state(Environment& env) { return env_state<TimerState>(env); }

int64_t remaining_us(Environment& env, const Itimer& t) {
  if (t.deadline < 0) return 0;
  return std::max<int64_t>(int64_t(std::ceil((t.deadline - env_monotonic_seconds(env)) * 1e6)), 1);
}

// Arms (value > 0) or disarms the real timer; the old remaining time and interval.
std::pair<int64_t, int64_t> set_real(Environment& env, int64_t value_us, int64_t interval_us) {
  Itimer& t = timer_state(env).timers[0];
  std::pair<int64_t, int64_t> old{remaining_us(env, t), t.interval_us};
  t.deadline = value_us > 0 ? env_monotonic_seconds(env) + double(value_us) / 1e6 : -1;
  t.interval_us = value_us > 0 ? interval_us : 0;
  return old;
}

bool real_due(Environment& env) {
  const Itimer& t = timer_state(env).timers[0];
  return t.deadline >= 0 && env_monotonic_seconds(env) >= t.deadline;
}

// The real timer's expiry: re-armed by its interval, or disarmed.
void expire_real(Environment& env) {
  Itimer& t = timer_state(env).timers[0];
  t.deadline = t.interval_us > 0 ? t.deadline + double(t.interval_us) / 1e6 : -1;
}

// alarm: seconds until SIGALRM (0 cancels); the seconds left of the last one, rounded up.
uint32_t libc_alarm(Environment& env, uint32_t seconds) {
  auto [left, _] = set_real(env, int64_t(seconds) * 1000000, 0);
  return uint32_t((left + 999999) / 1000000);
}

// ualarm: the same in microseconds, with an interval; the microseconds left.
uint32_t libc_ualarm(Environment& env, uint32_t useconds, uint32_t interval) {
  auto [left, _] = set_real(env, useconds, interval);
  return uint32_t(std::min<int64_t>(left, UINT32_MAX));
}

// struct itimerval: it_interval then it_value, each a struct timeval of 32-bit seconds and
// microseconds.
void write_itimerval(const GuestMemory& mem, GuestAddr at, int64_t interval_us, int64_t value_us) {
  mem.write_u32(at, uint32_t(interval_us / 1000000));
  mem.write_u32(at + 4, uint32_t(interval_us % 1000000));
  mem.write_u32(at + 8, uint32_t(value_us / 1000000));
  mem.write_u32(at + 12, uint32_t(value_us % 1000000));
}

std::optional<int64_t> read_timeval_us(const GuestMemory& mem, GuestAddr at) {
  const int32_t sec = int32_t(mem.read_u32(at)), usec = int32_t(mem.read_u32(at + 4));
  if (sec < 0 || usec < 0 || usec >= 1000000) return std::nullopt;
  return int64_t(sec) * 1000000 + usec;
}

int32_t libc_getitimer(Environment& env, int32_t which, GuestAddr value) {
  if (which < 0 || which > 2) return posix_fail(env, kEinval);
  const Itimer& t = timer_state(env).timers[which];
  write_itimerval(posix_memory(env), value, t.interval_us, which == 0 ? remaining_us(env, t) : t.value_us);
  return 0;
}

int32_t libc_setitimer(Environment& env, int32_t which, GuestAddr value, GuestAddr old) {
  if (which < 0 || which > 2) return posix_fail(env, kEinval);
  const GuestMemory& mem = posix_memory(env);
  std::optional<int64_t> interval = 0, v = 0;
  if (value) {
    interval = read_timeval_us(mem, value);
    v = read_timeval_us(mem, value + 8);
    if (!interval || !v) return posix_fail(env, kEinval);
  }
  if (old) libc_getitimer(env, which, old);
  if (which == 0) {
    set_real(env, *v, *interval);
  } else {
    Itimer& t = timer_state(env).timers[which];
    t.value_us = *v;
    t.interval_us = *v ? *interval : 0;
  }
  return 0;
}

// The common wait of pause and sigsuspend: until a signal comes from another thread or the real
// timer falls due (its SIGALRM is then delivered here); -1 with EINTR. A wait no thread and no
// timer can end is the core's deadlock.
std::optional<int32_t> wait_for_signal(Environment& env, std::string_view what) {
  TimerState& st = timer_state(env);
  const uint32_t self = sched_current_thread_id(env);
  if (!sched_wait_record(env).pending) st.waits[self] = libc_signal_count(env);
  const uint64_t since = st.waits[self];
  std::optional<double> deadline;
  if (st.timers[0].deadline >= 0) deadline = st.timers[0].deadline;
  auto over = [since](Environment& e) { return libc_signal_count(e) != since || real_due(e); };
  if (!sched_block_until(env, what, over, deadline)) return std::nullopt;
  timer_state(env).waits.erase(self);
  if (libc_signal_count(env) == since && real_due(env)) {
    expire_real(env);
    libc_send_signal_to_self(env, kSigalrm);
  }
  return posix_fail(env, kEintr);
}

std::optional<int32_t> libc_pause(Environment& env) { return wait_for_signal(env, "pause()"); }

// sigsuspend: the mask given for the wait, the old one back after it.
std::optional<int32_t> libc_sigsuspend(Environment& env, GuestAddr mask) {
  uint32_t& current = env_libc(env).signal_mask;
  const uint32_t kept = current;
  current = posix_memory(env).read_u32(mask);
  std::optional<int32_t> r = wait_for_signal(env, "sigsuspend()");
  env_libc(env).signal_mask = kept;
  return r;
}

// sigwait: signals are delivered as they are sent, so only the real timer's SIGALRM can be
// waited for; it is taken without its handler. The number in *sig, 0 returned.
std::optional<uint32_t> libc_sigwait(Environment& env, GuestAddr set, GuestAddr sig) {
  const GuestMemory& mem = posix_memory(env);
  const uint32_t bits = mem.read_u32(set);
  if (bits == 0) return kEinval;
  const bool alarm = bits & (1u << (kSigalrm - 1));
  std::optional<double> deadline;
  if (alarm && timer_state(env).timers[0].deadline >= 0) deadline = timer_state(env).timers[0].deadline;
  auto over = [alarm](Environment& e) { return alarm && real_due(e); };
  if (!sched_block_until(env, "sigwait()", over, deadline)) return std::nullopt;
  expire_real(env);
  mem.write_u32(sig, kSigalrm);
  return 0;
}

// siginterrupt: whether the signal interrupts a waiting call (clears SA_RESTART) or not.
int32_t libc_siginterrupt(Environment& env, int32_t sig, int32_t flag) {
  if (sig < 1 || sig > 31) return posix_fail(env, kEinval);
  SignalAction& action = env_libc(env).signal_actions[sig];
  if (flag) action.flags &= ~kSaRestart;
  else action.flags |= kSaRestart;
  return 0;
}

constexpr HostFunctionEntry kTimersTable[] = {
    {"_alarm", host_fn<&libc_alarm>},
    {"_ualarm", host_fn<&libc_ualarm>},
    {"_getitimer", host_fn<&libc_getitimer>},
    {"_setitimer", host_fn<&libc_setitimer>},
    {"_pause", host_fn<&libc_pause>},
    {"_sigsuspend", host_fn<&libc_sigsuspend>},
    {"_sigwait", host_fn<&libc_sigwait>},
    {"_siginterrupt", host_fn<&libc_siginterrupt>},
};

}  // namespace

std::span<const HostFunctionEntry> libc_timers_functions() { return kTimersTable; }

}  // namespace vh
