#include "runtime/libc/pthread.h"

#include <algorithm>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/dyld.h"
#include "runtime/core/env.h"
#include "runtime/core/sched_wait.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/process_control.h"
#include "runtime/libc/pthread_state.h"

namespace vh {

namespace {

constexpr uint32_t kEsrch = 3, kEdeadlk = 11, kEnotsup = 45;
constexpr uint64_t kThreadIdBase = 0x1000;
constexpr GuestAddr kMainStackAddr = 0x3FFFF000;
constexpr GuestSize kMainStackSize = 0x100000;
constexpr GuestSize kRecordSize = 16;
// How many records of gone threads rest before one is handed out again.
constexpr size_t kRecordsResting = 64;
constexpr GuestSize kCleanupHead = 4;
constexpr GuestSize kMinStack = 0x4000;

uint32_t self_id(const Environment& env) { return sched_current_thread_id(env); }

uint64_t specific_key(uint32_t thread, uint32_t key) { return uint64_t(thread) << 32 | key; }

// The thread id of a pthread_t, or none when it is no registered record.
std::optional<uint32_t> id_of(PthreadState& st, GuestAddr handle) {
  auto it = st.thread_of.find(handle);
  if (it == st.thread_of.end()) return std::nullopt;
  return it->second;
}

// A thread's record leaves the thread list (joined, or detached and finished): a stack it took
// from the guest heap goes back, and its pthread_t record and per-thread entries are forgotten,
// the record kept for the next thread, so create/join cycles run in constant memory.
void forget_thread(Environment& env, const GuestThread& thread) {
  PthreadState& st = libc_pthread_state(env);
  if (auto it = st.heap_stacks.find(thread.id); it != st.heap_stacks.end()) {
    env.heap.free(it->second);
    st.heap_stacks.erase(it);
  }
  if (auto it = st.handle_of.find(thread.id); it != st.handle_of.end()) {
    st.thread_of.erase(it->second);
    st.free_records.push_back(it->second);
    st.handle_of.erase(it);
  }
  // Its thread-specific values (ids are never reused, so no later thread could read them).
  if (auto it = st.specific_keys.find(thread.id); it != st.specific_keys.end()) {
    for (uint32_t key : it->second) st.specific.erase(specific_key(thread.id, key));
    st.specific_keys.erase(it);
  }
  st.cancel.erase(thread.id);
  st.pending_cancel.erase(thread.id);
  st.names.erase(thread.id);
  st.sched.erase(thread.id);
  st.thread_ports.erase(thread.id);  // its port no longer names a thread
}

// Marks the running secondary thread finished with a result; it never runs again.
void finish_current(Environment& env, uint32_t result) {
  GuestThread& t = env.threads[*env.current_thread];
  t.result = result;
  t.finished = true;
  env.sched.yield_requested = true;
}

// The ending thread's values of keys with a destructor: each value that is not NULL is set to
// NULL and handed to its key's destructor, again while destructors set new values, at most four
// rounds (the system's PTHREAD_DESTRUCTOR_ITERATIONS). So a block the thread kept under a key is
// freed with the thread.
void thread_run_key_destructors(Environment& env) {
  if (!env.current_thread) return;
  const uint32_t self = self_id(env);
  for (int round = 0; round < 4; round++) {
    std::vector<std::pair<GuestAddr, uint32_t>> calls;
    PthreadState& st = libc_pthread_state(env);
    auto keys = st.specific_keys.find(self);
    if (keys == st.specific_keys.end()) return;
    for (uint32_t key : keys->second) {
      auto d = st.key_destructors.find(key);
      auto v = st.specific.find(specific_key(self, key));
      if (d == st.key_destructors.end() || !d->second || v == st.specific.end() || !v->second) continue;
      calls.emplace_back(d->second, v->second);
      v->second = 0;
    }
    if (calls.empty()) return;
    for (auto [destructor, value] : calls) {
      const uint32_t args[1] = {value};
      env_call_guest(env, destructor, args);
    }
  }
}

// The host function of "<pthread return>", where a start routine returns: its result ends the
// thread as pthread_exit would, after the destructors of its keys.
void pthread_returned(Environment& env) {
  const uint32_t result = env.cpu->get_reg(0);
  thread_run_key_destructors(env);
  finish_current(env, result);
}

// ---- threads

uint32_t _pthread_create(Environment& env, GuestAddr out, GuestAddr attr, GuestAddr entry, uint32_t arg) {
  PthreadState& st = libc_pthread_state(env);
  std::optional<GivenStack> stack;
  GuestAddr heap_stack = 0;
  bool detached = false;
  if (auto it = attr ? st.attrs.find(attr) : st.attrs.end(); it != st.attrs.end()) {
    const PthreadAttrState& a = it->second;
    detached = a.detached;
    if (a.stack_top) {
      stack = GivenStack{a.stack_top - a.stack_size, a.stack_size};
    } else if (a.stack_size > kThreadStackSize) {
      // More than a stack slot holds: a block of the asked size from the guest heap.
      if (!env.heap.can_alloc(a.stack_size)) return kEnomem;
      heap_stack = env.heap.alloc(a.stack_size);
      stack = GivenStack{heap_stack, a.stack_size};
    }
  }
  const uint32_t args[1] = {arg};
  uint32_t id = sched_spawn_thread(env, entry, args, 0, stack);
  // The start routine returns to a trampoline of its own, which ends the thread as pthread_exit.
  if (!st.return_address)
    st.return_address = dyld_trampoline_address(dyld_register_host_trampoline(env, "<pthread return>", &pthread_returned));
  sched_find_thread(env, id)->context.lr = st.return_address;
  if (heap_stack) st.heap_stacks[id] = heap_stack;
  if (detached) sched_find_thread(env, id)->detached = true;
  GuestAddr handle = thread_pthread_handle(env, id);
  if (out) env.mem().write_u32(out, handle);
  return 0;
}

std::optional<uint32_t> _pthread_join(Environment& env, GuestAddr thread, GuestAddr value_out) {
  auto id = id_of(libc_pthread_state(env), thread);
  if (!id) return kEsrch;
  if (*id == self_id(env)) return kEdeadlk;  // it could never finish while it waits
  GuestThread* t = sched_find_thread(env, *id);
  if (!t) return kEsrch;
  if (!t->finished) {
    if (env.current_thread && !env.nested_calls.empty())
      env_guest_crash(env, "pthread_join from a nested guest call on a secondary thread");
    uint32_t self = self_id(env);
    if (std::find(t->joiners.begin(), t->joiners.end(), self) == t->joiners.end()) t->joiners.push_back(self);
    uint32_t target = *id;
    auto finished = [target](Environment& e) {
      GuestThread* r = sched_find_thread(e, target);
      return !r || r->finished;
    };
    if (!sched_block_until(env, "a pthread join", finished)) return std::nullopt;
    t = sched_find_thread(env, target);
    if (!t) return kEsrch;  // reaped meanwhile (it was detached)
  }
  uint32_t result = t->result;
  sched_remove_thread(env, *id);
  if (value_out) env.mem().write_u32(value_out, result);
  return 0;
}

uint32_t _pthread_detach(Environment& env, GuestAddr thread) {
  PthreadState& st = libc_pthread_state(env);
  auto id = id_of(st, thread);
  if (!id) return kEsrch;
  GuestThread* t = sched_find_thread(env, *id);
  if (!t) return 0;
  t->detached = true;
  if (t->finished) sched_remove_thread(env, *id);
  return 0;
}

void _pthread_exit(Environment& env, uint32_t value) {
  thread_run_cleanup_handlers(env);
  thread_run_key_destructors(env);
  if (!env.current_thread) libc_exit_process(env, value);
  finish_current(env, value);
}

uint32_t _pthread_equal(Environment&, uint32_t a, uint32_t b) { return a == b; }

uint32_t _pthread_cancel(Environment& env, GuestAddr thread) {
  PthreadState& st = libc_pthread_state(env);
  auto id = id_of(st, thread);
  if (!id) return kEsrch;
  GuestThread* t = sched_find_thread(env, *id);
  if (!t || t->finished) return kEsrch;
  if (t->wake_up) t->wake_up = SchedClock::now();
  st.pending_cancel.insert(*id);
  return 0;
}

void _pthread_testcancel(Environment& env) {
  if (thread_cancel_requested(env)) thread_exit_cancelled(env);
}

uint32_t _pthread_setcancelstate(Environment& env, uint32_t state, GuestAddr old_state) {
  if (state > 1) return kEinval;
  CancelSettings& c = libc_pthread_state(env).cancel[self_id(env)];
  if (old_state) env.mem().write_u32(old_state, c.state);
  c.state = state;
  return 0;
}

uint32_t _pthread_setcanceltype(Environment& env, uint32_t type, GuestAddr old_type) {
  if (type != 0 && type != 2) return kEinval;
  CancelSettings& c = libc_pthread_state(env).cancel[self_id(env)];
  if (old_type) env.mem().write_u32(old_type, c.type);
  c.type = type;
  return 0;
}

// A secondary thread outside a nested guest call gives up the rest of its turn; the main thread
// and nested calls go on at once.
void yield_turn(Environment& env) {
  if (!env.current_thread || !env.nested_calls.empty()) return;
  env.threads[*env.current_thread].wake_up = SchedClock::now();
  env.sched.yield_requested = true;
}

uint32_t _sched_yield(Environment& env) {
  yield_turn(env);
  return 0;
}

// ---- thread-specific data

uint32_t _pthread_key_create(Environment& env, GuestAddr key_out, GuestAddr destructor) {
  PthreadState& st = libc_pthread_state(env);
  const uint32_t key = st.keys_created + 1;
  env.mem().write_u32(key_out, key);
  st.keys_created = key;
  st.key_destructors[key] = destructor;
  return 0;
}

uint32_t _pthread_key_delete(Environment& env, uint32_t key) {
  PthreadState& st = libc_pthread_state(env);
  if (key < 1 || key > st.keys_created) return kEinval;
  st.key_destructors.erase(key);
  std::erase_if(st.specific, [key](const auto& kv) { return uint32_t(kv.first) == key; });
  for (auto& [thread, keys] : st.specific_keys) std::erase(keys, key);
  return 0;
}

uint32_t _pthread_getspecific(Environment& env, uint32_t key) {
  PthreadState& st = libc_pthread_state(env);
  auto it = st.specific.find(specific_key(self_id(env), key));
  return it == st.specific.end() ? 0 : it->second;
}

uint32_t _pthread_setspecific(Environment& env, uint32_t key, uint32_t value) {
  PthreadState& st = libc_pthread_state(env);
  uint32_t self = self_id(env);
  auto [it, fresh] = st.specific.try_emplace(specific_key(self, key), value);
  if (!fresh) {
    it->second = value;
  } else if (self) {
    st.specific_keys[self].push_back(key);
    env.sched.thread_removed = &forget_thread;  // which drops them with the thread
  }
  return 0;
}

// ---- names and stacks

uint32_t _pthread_getname_np(Environment& env, GuestAddr thread, GuestAddr buffer, uint32_t length) {
  PthreadState& st = libc_pthread_state(env);
  uint32_t id = id_of(st, thread).value_or(0);
  if (length == 0) return kEinval;
  auto it = st.names.find(id);
  std::string_view name = it == st.names.end() ? std::string_view() : std::string_view(it->second);
  size_t n = std::min<size_t>(length - 1, name.size());
  env.mem().write_cstr(buffer, name.substr(0, n));
  return 0;
}

uint32_t _pthread_setname_np(Environment& env, GuestAddr name) {
  libc_pthread_state(env).names[self_id(env)] = env.mem().read_cstring(name);
  return 0;
}

uint32_t _pthread_from_mach_thread_np(Environment& env, uint32_t port) {
  for (const auto& [id, name] : libc_pthread_state(env).thread_ports)
    if (name == port) return thread_pthread_handle(env, id);
  return 0;
}

// The stack (top, size) of a pthread_t: the main thread's, or that of a secondary thread still in
// the thread list; none for anything else.
struct StackSpan {
  GuestAddr top;
  GuestSize size;
};
std::optional<StackSpan> stack_of(Environment& env, GuestAddr thread) {
  auto id = id_of(libc_pthread_state(env), thread);
  if (!id) return std::nullopt;
  if (*id == 0) return StackSpan{kMainStackAddr, kMainStackSize};
  const GuestThread* t = sched_find_thread(env, *id);
  if (!t) return std::nullopt;
  return StackSpan{t->stack_base + t->stack_size, t->stack_size};
}

uint32_t _pthread_get_stackaddr_np(Environment& env, GuestAddr thread) {
  auto s = stack_of(env, thread);
  return s ? s->top : 0;
}

uint32_t _pthread_get_stacksize_np(Environment& env, GuestAddr thread) {
  auto s = stack_of(env, thread);
  return s ? s->size : 0;
}

// ---- identity and scheduling

uint32_t _pthread_main_np(Environment& env) { return self_id(env) == 0; }

uint32_t _pthread_is_threaded_np(Environment& env) {
  return libc_pthread_state(env).threaded || sched_any_unfinished(env);
}

// A thread's 64-bit id, unique for the process's life (scheduler ids are never reused); the
// calling thread's for no thread.
uint32_t _pthread_threadid_np(Environment& env, GuestAddr thread, GuestAddr out) {
  std::optional<uint32_t> id = thread ? id_of(libc_pthread_state(env), thread) : self_id(env);
  if (!id) return kEsrch;
  if (!out) return kEinval;
  env_memory(env).write_u64(out, kThreadIdBase + *id);
  return 0;
}

std::optional<uint32_t> live_id(Environment& env, GuestAddr thread) {
  auto id = id_of(libc_pthread_state(env), thread);
  if (!id || (*id != 0 && !sched_find_thread(env, *id))) return std::nullopt;
  return id;
}

// SCHED_OTHER (1), SCHED_RR (2) and SCHED_FIFO (4) are taken and reported; the threads keep
// taking equal turns whatever they ask.
uint32_t _pthread_setschedparam(Environment& env, GuestAddr thread, uint32_t policy, GuestAddr param) {
  auto id = live_id(env, thread);
  if (!id) return kEsrch;
  if (policy != 1 && policy != 2 && policy != 4) return kEinval;
  libc_pthread_state(env).sched[*id] = SchedSettings{policy, env_memory(env).read_u32(param)};
  return 0;
}

uint32_t _pthread_getschedparam(Environment& env, GuestAddr thread, GuestAddr policy_out, GuestAddr param_out) {
  auto id = live_id(env, thread);
  if (!id) return kEsrch;
  PthreadState& st = libc_pthread_state(env);
  auto it = st.sched.find(*id);
  SchedSettings s = it == st.sched.end() ? SchedSettings{} : it->second;
  if (policy_out) env_memory(env).write_u32(policy_out, s.policy);
  if (param_out) env_memory(env).write_u32(param_out, s.priority);
  return 0;
}

uint32_t _pthread_setconcurrency(Environment& env, int32_t level) {
  if (level < 0) return kEinval;
  libc_pthread_state(env).concurrency = uint32_t(level);
  return 0;
}

uint32_t _pthread_getconcurrency(Environment& env) { return libc_pthread_state(env).concurrency; }

// The app cannot fork, so handlers registered for it never run.
uint32_t _pthread_atfork(Environment&, GuestAddr, GuestAddr, GuestAddr) { return 0; }

uint32_t _sched_get_priority_max(Environment&, uint32_t) { return 47; }
uint32_t _sched_get_priority_min(Environment&, uint32_t) { return 15; }

// ---- attributes

uint32_t _pthread_attr_init(Environment& env, GuestAddr attr) {
  libc_pthread_state(env).attrs[attr] = PthreadAttrState{};
  return 0;
}

uint32_t _pthread_attr_destroy(Environment& env, GuestAddr attr) {
  libc_pthread_state(env).attrs.erase(attr);
  return 0;
}

uint32_t _pthread_attr_setdetachstate(Environment& env, GuestAddr attr, uint32_t state) {
  PthreadAttrState& a = libc_pthread_attr_state(env, attr);
  if (state != 1 && state != 2) return kEinval;
  a.detached = state == 2;
  return 0;
}

uint32_t _pthread_attr_getdetachstate(Environment& env, GuestAddr attr, GuestAddr out) {
  env.mem().write_u32(out, libc_pthread_attr_state(env, attr).detached ? 2 : 1);
  return 0;
}

// Any size from 16 KiB up: sizes above a stack slot are given from the guest heap at creation.
uint32_t _pthread_attr_setstacksize(Environment& env, GuestAddr attr, uint32_t size) {
  PthreadAttrState& a = libc_pthread_attr_state(env, attr);
  if (size < kMinStack) return kEinval;
  a.stack_size = size;
  return 0;
}

uint32_t _pthread_attr_getstacksize(Environment& env, GuestAddr attr, GuestAddr out) {
  env.mem().write_u32(out, libc_pthread_attr_state(env, attr).stack_size);
  return 0;
}

uint32_t _pthread_attr_setstackaddr(Environment& env, GuestAddr attr, GuestAddr address) {
  PthreadAttrState& a = libc_pthread_attr_state(env, attr);
  if (address % 4096) return kEinval;
  a.stack_top = address;
  return 0;
}

uint32_t _pthread_attr_getstackaddr(Environment& env, GuestAddr attr, GuestAddr out) {
  env.mem().write_u32(out, libc_pthread_attr_state(env, attr).stack_top);
  return 0;
}

uint32_t _pthread_attr_setstack(Environment& env, GuestAddr attr, GuestAddr address, uint32_t size) {
  PthreadAttrState& a = libc_pthread_attr_state(env, attr);
  if (address % 4096 || size < kMinStack) return kEinval;
  a.stack_top = address + size;
  a.stack_size = size;
  return 0;
}

uint32_t _pthread_attr_getstack(Environment& env, GuestAddr attr, GuestAddr address_out, GuestAddr size_out) {
  const PthreadAttrState& a = libc_pthread_attr_state(env, attr);
  env.mem().write_u32(address_out, a.stack_top ? a.stack_top - a.stack_size : 0);
  env.mem().write_u32(size_out, a.stack_size);
  return 0;
}

uint32_t _pthread_attr_setschedpolicy(Environment& env, GuestAddr attr, uint32_t policy) {
  libc_pthread_attr_state(env, attr).policy = policy;
  return 0;
}

uint32_t _pthread_attr_getschedpolicy(Environment& env, GuestAddr attr, GuestAddr out) {
  env_memory(env).write_u32(out, libc_pthread_attr_state(env, attr).policy);
  return 0;
}

// Whole pages, none included; the stacks have no guard pages, so the size is only reported.
uint32_t _pthread_attr_setguardsize(Environment& env, GuestAddr attr, uint32_t size) {
  if (size % 4096) return kEinval;
  libc_pthread_attr_state(env, attr).guard_size = size;
  return 0;
}

uint32_t _pthread_attr_getguardsize(Environment& env, GuestAddr attr, GuestAddr out) {
  env_memory(env).write_u32(out, libc_pthread_attr_state(env, attr).guard_size);
  return 0;
}

// Every thread has system contention scope (1); process scope (2) is not supported.
uint32_t _pthread_attr_setscope(Environment&, GuestAddr, uint32_t scope) {
  return scope == 1 ? 0 : scope == 2 ? kEnotsup : kEinval;
}

uint32_t _pthread_attr_getscope(Environment& env, GuestAddr, GuestAddr out) {
  env_memory(env).write_u32(out, 1);
  return 0;
}

uint32_t _pthread_attr_setschedparam(Environment& env, GuestAddr attr, GuestAddr param) {
  PthreadAttrState& a = libc_pthread_attr_state(env, attr);
  a.priority = env.mem().read_u32(param);
  return 0;
}

uint32_t _pthread_attr_getschedparam(Environment& env, GuestAddr attr, GuestAddr param) {
  env.mem().write_u32(param, libc_pthread_attr_state(env, attr).priority);
  return 0;
}

uint32_t _pthread_attr_setinheritsched(Environment& env, GuestAddr attr, uint32_t value) {
  if (value != 1 && value != 2) return kEinval;
  libc_pthread_state(env).inherit_sched[attr] = value;
  return 0;
}

uint32_t _pthread_attr_getinheritsched(Environment& env, GuestAddr attr, GuestAddr out) {
  PthreadState& st = libc_pthread_state(env);
  auto it = st.inherit_sched.find(attr);
  env.mem().write_u32(out, it == st.inherit_sched.end() ? 1 : it->second);
  return 0;
}

// ---- Mach identity

uint32_t _mach_thread_self(Environment& env) { return thread_mach_port_name(env, self_id(env)); }

uint32_t _pthread_mach_thread_np(Environment& env, GuestAddr thread) {
  return thread_mach_port_name(env, id_of(libc_pthread_state(env), thread).value_or(0));
}

constexpr uint32_t kThreadBasicInfo = 3, kThreadBasicInfoCount = 10;

uint32_t _thread_info(Environment& env, uint32_t, uint32_t flavor, GuestAddr info, GuestAddr count_ptr) {
  if (flavor != kThreadBasicInfo)
    env_guest_crash(env, "thread_info: flavor " + std::to_string(flavor) + " is not implemented yet");
  GuestMemory& mem = env.mem();
  uint32_t count = mem.read_u32(count_ptr);
  uint32_t n = std::min(count, kThreadBasicInfoCount);
  mem.fill(info, 0, 4 * n);
  if (count >= kThreadBasicInfoCount) {
    mem.write_u32(info + 16, 1);  // cpu_usage
    mem.write_u32(info + 20, 1);  // policy
    mem.write_u32(info + 24, 1);  // run_state: TH_STATE_RUNNING
  }
  mem.write_u32(count_ptr, n);
  return 0;
}

void _pthread_yield_np(Environment& env) { yield_turn(env); }

// ---- guest code and data

// ldr r0, [pc, #4]; ldr r0, [r0]; bx lr; then the cell's address as the literal.
constexpr uint16_t kPthreadSelf[] = {0x4801, 0x6800, 0x4770};

GuestAddr build_pthread_self(Environment& env) {
  PthreadState& st = libc_pthread_state(env);
  if (!st.self_cell) {
    st.self_cell = mem_static_alloc(env, 4);
    env.mem().write_u32(st.self_cell, thread_pthread_handle(env, self_id(env)));
    env.sched.pthread_self_cell = st.self_cell;
    env.sched.pthread_handle = &thread_pthread_handle;
  }
  return libc_build_code_blob(env, kPthreadSelf, st.self_cell);
}

GuestAddr build_mach_task_self(Environment& env) {
  GuestAddr word = mem_static_alloc(env, 4);
  env.mem().write_u32(word, 0x103);
  return word;
}

constexpr HostFunctionEntry kPthreadTable[] = {
    {"_pthread_create", host_fn<&_pthread_create>},
    {"_pthread_join", host_fn<&_pthread_join>},
    {"_pthread_detach", host_fn<&_pthread_detach>},
    {"_pthread_exit", host_fn<&_pthread_exit>},
    {"_pthread_equal", host_fn<&_pthread_equal>},
    {"_pthread_cancel", host_fn<&_pthread_cancel>},
    {"_pthread_testcancel", host_fn<&_pthread_testcancel>},
    {"_pthread_setcancelstate", host_fn<&_pthread_setcancelstate>},
    {"_pthread_setcanceltype", host_fn<&_pthread_setcanceltype>},
    {"_pthread_key_create", host_fn<&_pthread_key_create>},
    {"_pthread_getspecific", host_fn<&_pthread_getspecific>},
    {"_pthread_setspecific", host_fn<&_pthread_setspecific>},
    {"_sched_yield", host_fn<&_sched_yield>},
    {"_pthread_key_delete", host_fn<&_pthread_key_delete>},
    {"_pthread_getname_np", host_fn<&_pthread_getname_np>},
    {"_pthread_setname_np", host_fn<&_pthread_setname_np>},
    {"_pthread_from_mach_thread_np", host_fn<&_pthread_from_mach_thread_np>},
    {"_pthread_get_stackaddr_np", host_fn<&_pthread_get_stackaddr_np>},
    {"_pthread_get_stacksize_np", host_fn<&_pthread_get_stacksize_np>},
    {"_pthread_attr_setinheritsched", host_fn<&_pthread_attr_setinheritsched>},
    {"_pthread_attr_getinheritsched", host_fn<&_pthread_attr_getinheritsched>},
    {"_sched_get_priority_max", host_fn<&_sched_get_priority_max>},
    {"_sched_get_priority_min", host_fn<&_sched_get_priority_min>},
    {"_pthread_setschedparam", host_fn<&_pthread_setschedparam>},
    {"_pthread_getschedparam", host_fn<&_pthread_getschedparam>},
    {"_pthread_main_np", host_fn<&_pthread_main_np>},
    {"_pthread_is_threaded_np", host_fn<&_pthread_is_threaded_np>},
    {"_pthread_threadid_np", host_fn<&_pthread_threadid_np>},
    {"_pthread_setconcurrency", host_fn<&_pthread_setconcurrency>},
    {"_pthread_getconcurrency", host_fn<&_pthread_getconcurrency>},
    {"_pthread_atfork", host_fn<&_pthread_atfork>},
    {"_pthread_attr_getschedpolicy", host_fn<&_pthread_attr_getschedpolicy>},
    {"_pthread_attr_setguardsize", host_fn<&_pthread_attr_setguardsize>},
    {"_pthread_attr_getguardsize", host_fn<&_pthread_attr_getguardsize>},
    {"_pthread_attr_setscope", host_fn<&_pthread_attr_setscope>},
    {"_pthread_attr_getscope", host_fn<&_pthread_attr_getscope>},
    {"_pthread_attr_init", host_fn<&_pthread_attr_init>},
    {"_pthread_attr_destroy", host_fn<&_pthread_attr_destroy>},
    {"_pthread_attr_setdetachstate", host_fn<&_pthread_attr_setdetachstate>},
    {"_pthread_attr_getdetachstate", host_fn<&_pthread_attr_getdetachstate>},
    {"_pthread_attr_setstacksize", host_fn<&_pthread_attr_setstacksize>},
    {"_pthread_attr_getstacksize", host_fn<&_pthread_attr_getstacksize>},
    {"_pthread_attr_setstackaddr", host_fn<&_pthread_attr_setstackaddr>},
    {"_pthread_attr_getstackaddr", host_fn<&_pthread_attr_getstackaddr>},
    {"_pthread_attr_setstack", host_fn<&_pthread_attr_setstack>},
    {"_pthread_attr_getstack", host_fn<&_pthread_attr_getstack>},
    {"_pthread_attr_setschedpolicy", host_fn<&_pthread_attr_setschedpolicy>},
    {"_pthread_attr_setschedparam", host_fn<&_pthread_attr_setschedparam>},
    {"_pthread_attr_getschedparam", host_fn<&_pthread_attr_getschedparam>},
    {"_pthread_yield_np", host_fn<&_pthread_yield_np>},
    {"_pthread_mach_thread_np", host_fn<&_pthread_mach_thread_np>},
    {"_mach_thread_self", host_fn<&_mach_thread_self>},
    {"_thread_info", host_fn<&_thread_info>},
    {"_thread_policy_set", &host_stub_return_zero},
};

constexpr DataSymbolEntry kPthreadData[] = {
    {"_pthread_self", &build_pthread_self},
    {"_mach_task_self_", &build_mach_task_self},
};

}  // namespace

PthreadState& libc_pthread_state(Environment& env) { return env_state<PthreadState>(env); }

std::optional<uint32_t> thread_id_of(Environment& env, GuestAddr thread) { return live_id(env, thread); }

GuestAddr thread_pthread_handle(Environment& env, uint32_t thread_id) {
  PthreadState& st = libc_pthread_state(env);
  auto [it, fresh] = st.handle_of.try_emplace(thread_id, 0);
  if (fresh) {
    if (st.free_records.size() <= kRecordsResting) {
      it->second = mem_static_alloc(env, kRecordSize);
    } else {
      it->second = st.free_records.front();
      st.free_records.pop_front();
      env.mem().fill(it->second, 0, kRecordSize);
    }
    st.thread_of[it->second] = thread_id;
    if (thread_id != 0) st.threaded = true;
    env.sched.thread_removed = &forget_thread;
  }
  return it->second;
}

std::pair<uint32_t, uint32_t> thread_cancel_state(Environment& env) {
  PthreadState& st = libc_pthread_state(env);
  auto it = st.cancel.find(self_id(env));
  CancelSettings c = it == st.cancel.end() ? CancelSettings{} : it->second;
  return {c.state, c.type};
}

bool thread_cancel_requested(Environment& env) {
  if (!env.current_thread) return false;
  PthreadState& st = libc_pthread_state(env);
  return st.pending_cancel.count(self_id(env)) && thread_cancel_state(env).first == 1;
}

void thread_exit_cancelled(Environment& env) {
  libc_pthread_state(env).pending_cancel.erase(self_id(env));
  thread_run_cleanup_handlers(env);
  thread_run_key_destructors(env);
  finish_current(env, kPthreadCanceled);
}

void thread_run_cleanup_handlers(Environment& env) {
  if (!env.current_thread) return;
  GuestAddr head = thread_pthread_handle(env, self_id(env)) + kCleanupHead;
  GuestMemory& mem = env.mem();
  while (GuestAddr node = mem.read_u32(head)) {
    GuestAddr routine = mem.read_u32(node);
    uint32_t argument = mem.read_u32(node + 4);
    mem.write_u32(head, mem.read_u32(node + 8));
    const uint32_t args[1] = {argument};
    if (routine) env_call_guest(env, routine, args);
  }
}

uint32_t thread_mach_port_name(Environment& env, uint32_t thread_id) {
  PthreadState& st = libc_pthread_state(env);
  auto it = st.thread_ports.find(thread_id);
  if (it != st.thread_ports.end()) return it->second;
  uint32_t name = libc_next_mach_port_name(env);
  st.thread_ports[thread_id] = name;
  return name;
}

uint32_t libc_next_mach_port_name(Environment& env) {
  PthreadState& st = libc_pthread_state(env);
  st.last_port_name = st.last_port_name ? st.last_port_name + 4 : 0x1007;
  return st.last_port_name;
}

PthreadAttrState& libc_pthread_attr_state(Environment& env, GuestAddr attr) {
  return libc_pthread_state(env).attrs[attr];
}

std::span<const HostFunctionEntry> libc_pthread_functions() { return kPthreadTable; }
std::span<const DataSymbolEntry> libc_pthread_data_symbols() { return kPthreadData; }

}  // namespace vh
