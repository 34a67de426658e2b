#include "runtime/core/interim_pthread.h"

#include <algorithm>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/sched_wait.h"

namespace vh {

namespace {

constexpr uint32_t kEsrch = 3, kEdeadlk = 11, kEbusy = 16, kEperm = 1;
constexpr GuestSize kMutexLocked = 4, kMutexOwner = 8;

uint32_t _pthread_create(Environment& env, GuestAddr out, GuestAddr /*attr*/, GuestAddr entry, uint32_t arg) {
  const uint32_t args[1] = {arg};
  uint32_t id = sched_spawn_thread(env, entry, args);
  if (out) env.mem().write_u32(out, id);
  return 0;
}

std::optional<uint32_t> _pthread_join(Environment& env, uint32_t thread, GuestAddr value_out) {
  GuestThread* t = sched_find_thread(env, thread);
  if (!t || t->detached) return kEsrch;
  uint32_t self = sched_current_thread_id(env);
  if (thread == self) return kEdeadlk;
  if (!t->finished && std::find(t->joiners.begin(), t->joiners.end(), self) == t->joiners.end())
    t->joiners.push_back(self);
  auto finished = [thread](Environment& e) {
    GuestThread* r = sched_find_thread(e, thread);
    return !r || r->finished;
  };
  if (!sched_block_until(env, "a pthread join", finished)) return std::nullopt;
  t = sched_find_thread(env, thread);
  if (!t) return kEsrch;
  if (value_out) env.mem().write_u32(value_out, t->result);
  sched_remove_thread(env, thread);
  return 0;
}

uint32_t _pthread_mutex_init(Environment& env, GuestAddr mutex, GuestAddr /*attr*/) {
  env.mem().write_u32(mutex + kMutexLocked, 0);
  env.mem().write_u32(mutex + kMutexOwner, 0);
  return 0;
}

std::optional<uint32_t> _pthread_mutex_lock(Environment& env, GuestAddr mutex) {
  GuestMemory& mem = env.mem();
  uint32_t self = sched_current_thread_id(env);
  if (mem.read_u32(mutex + kMutexLocked) && mem.read_u32(mutex + kMutexOwner) == self) return kEdeadlk;
  auto unlocked = [mutex](Environment& e) { return e.mem().read_u32(mutex + kMutexLocked) == 0; };
  if (!sched_block_until(env, "a pthread mutex", unlocked)) return std::nullopt;
  mem.write_u32(mutex + kMutexLocked, 1);
  mem.write_u32(mutex + kMutexOwner, self);
  return 0;
}

uint32_t _pthread_mutex_trylock(Environment& env, GuestAddr mutex) {
  if (env.mem().read_u32(mutex + kMutexLocked)) return kEbusy;
  env.mem().write_u32(mutex + kMutexLocked, 1);
  env.mem().write_u32(mutex + kMutexOwner, sched_current_thread_id(env));
  return 0;
}

uint32_t _pthread_mutex_unlock(Environment& env, GuestAddr mutex) {
  GuestMemory& mem = env.mem();
  if (!mem.read_u32(mutex + kMutexLocked) || mem.read_u32(mutex + kMutexOwner) != sched_current_thread_id(env))
    return kEperm;
  mem.write_u32(mutex + kMutexLocked, 0);
  return 0;
}

uint32_t _pthread_mutex_destroy(Environment& env, GuestAddr mutex) {
  return env.mem().read_u32(mutex + kMutexLocked) ? kEbusy : 0;
}

// A secondary thread ends its turn; the main thread gives the others a cycle.
uint32_t _sched_yield(Environment& env) {
  if (env.current_thread)
    sched_yield_current(env);
  else
    sched_run_threads(env);
  return 0;
}

constexpr HostFunctionEntry kTable[] = {
    {"_pthread_create", host_fn<&_pthread_create>},
    {"_pthread_join", host_fn<&_pthread_join>},
    {"_pthread_mutex_init", host_fn<&_pthread_mutex_init>},
    {"_pthread_mutex_lock", host_fn<&_pthread_mutex_lock>},
    {"_pthread_mutex_trylock", host_fn<&_pthread_mutex_trylock>},
    {"_pthread_mutex_unlock", host_fn<&_pthread_mutex_unlock>},
    {"_pthread_mutex_destroy", host_fn<&_pthread_mutex_destroy>},
    {"_sched_yield", host_fn<&_sched_yield>},
};

}  // namespace

std::span<const HostFunctionEntry> interim_pthread_functions() { return kTable; }

}  // namespace vh
