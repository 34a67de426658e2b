/*
 * Answers the guest's Mach calls from the emulator's own state, with no host kernel port behind
 * them. Memory calls take blocks from the guest heap and record them in mach_allocations, which
 * vm_deallocate consults. A port is a name with a queue of messages in PosixState: mach_msg copies
 * a message into the destination's queue and later out of it, and clocks and reply ports draw
 * their names from the same new_port. Thread calls turn a port back into a thread id, where 0 is
 * the main thread. Calls that fill an array take its room in words from the count argument and
 * write back the number used.
 */
#include "runtime/libc/mach.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/env.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/posix_state.h"
#include "runtime/libc/posix_util.h"
#include "runtime/libc/pthread.h"
#include "runtime/libc/pthread_state.h"
#include "runtime/libc/time.h"
#include "common/text.h"

namespace vh {

namespace {

constexpr uint32_t kKernSuccess = 0, kKernInvalidAddress = 1, kKernNoSpace = 3, kKernInvalidArgument = 4,
                   kKernInvalidName = 15, kKernInvalidValue = 18;
constexpr uint32_t kSendInvalidDest = 0x10000003, kRcvInvalidName = 0x10004002, kRcvTimedOut = 0x10004003,
                   kRcvTooLarge = 0x10004004;
constexpr uint32_t kTaskPort = 0x103;
// A blocked receive on a secondary thread runs again this often.
constexpr auto kReceiveRetry = std::chrono::milliseconds(5);

// The thread id behind a thread port, from the thread-port table.
std::optional<uint32_t> thread_of_port(Environment& env, uint32_t port) {
  // The table runs from id to name, so the way back is a scan. thread_suspend and thread_get_state
  // turn an unknown name into KERN_INVALID_ARGUMENT.
  for (const auto& [id, name] : libc_pthread_state(env).thread_ports)
    if (name == port) return id;
  return std::nullopt;
}

// Memory a Mach call hands out: a guest heap block that vm_deallocate gives back.
GuestAddr mach_allocate(Environment& env, GuestSize size) {
  GuestAddr a = env.heap.alloc(size);
  // Without this record vm_deallocate would leave the block allocated.
  libc_posix_state(env).mach_allocations[a] = size;
  return a;
}

uint32_t libc_task_threads(Environment& env, uint32_t, GuestAddr list, GuestAddr count) {
  // The main thread has no entry in env.threads, so its port is put in by hand, first. With two
  // unfinished secondary threads the list holds three ports in a 12-byte block, which the caller
  // gives back with vm_deallocate.
  std::vector<uint32_t> ports{thread_mach_port_name(env, 0)};
  std::vector<uint32_t> ids;
  for (const GuestThread& t : env.threads)
    if (!t.finished) ids.push_back(t.id);
  for (uint32_t id : ids) ports.push_back(thread_mach_port_name(env, id));
  GuestAddr block = mach_allocate(env, GuestSize(4 * ports.size()));
  for (size_t i = 0; i < ports.size(); i++) env.mem().write_u32(block + GuestAddr(4 * i), ports[i]);
  env.mem().write_u32(list, block);
  env.mem().write_u32(count, uint32_t(ports.size()));
  return kKernSuccess;
}

uint32_t libc_vm_deallocate(Environment& env, uint32_t, GuestAddr address, uint32_t) {
  auto& allocations = libc_posix_state(env).mach_allocations;
  // The size argument is ignored: a block goes as a whole, by its start address. The lookup keeps
  // an address that was not handed out here, or was already given back, away from the heap; the
  // call still reports success.
  if (auto it = allocations.find(address); it != allocations.end()) {
    env.heap.free(address);
    allocations.erase(it);
  }
  return kKernSuccess;
}

uint32_t new_port(Environment& env);

// vm_allocate: zero-filled pages anywhere (VM_FLAGS_ANYWHERE, 1) from the guest heap, given back
// by vm_deallocate; a fixed address cannot be kept (KERN_NO_SPACE), nor a size the heap lacks.
uint32_t libc_vm_allocate(Environment& env, uint32_t, GuestAddr address, uint32_t size, uint32_t flags) {
  if (size == 0) return kKernInvalidArgument;
  if (!(flags & 1)) return kKernNoSpace;
  // Rounds up to whole pages in 64 bits, so a size near 4 GB cannot wrap to a small one: 1 becomes
  // 4096 and 5000 becomes 8192.
  const uint64_t pages = (uint64_t(size) + 4095) / 4096 * 4096;
  // The extra page leaves room for aligning the block. The 64-bit comparison must come before the
  // cast to GuestSize.
  if (pages + 4096 > kHeapEnd - kHeapBase || !env.heap.can_alloc(GuestSize(pages + 4096))) return kKernNoSpace;
  const GuestAddr a = env.heap.alloc_aligned(GuestSize(pages), 4096);
  // Heap memory may hold old bytes, while vm_allocate promises zeroes.
  env.mem().fill(a, 0, GuestSize(pages));
  libc_posix_state(env).mach_allocations[a] = GuestSize(pages);
  env.mem().write_u32(address, a);
  return kKernSuccess;
}

// Every page of guest memory stays readable and writable as it was mapped.
uint32_t libc_vm_protect(Environment&, uint32_t, GuestAddr, uint32_t, uint32_t, uint32_t) { return kKernSuccess; }

// An empty range is refused too. The end is computed in 64 bits: 0xFFFFF000 + 0x2000 would wrap to
// 0x1000 in 32 bits and pass.
bool guest_range(GuestAddr address, uint32_t size) {
  return address >= kGuestLowLimit && size > 0 && uint64_t(address) + size <= kGuestMemorySize;
}

// vm_read: a copy of the range in memory handed out like vm_allocate's.
uint32_t libc_vm_read(Environment& env, uint32_t, GuestAddr address, uint32_t size, GuestAddr data, GuestAddr count) {
  if (!guest_range(address, size)) return kKernInvalidAddress;
  // The same room for alignment as in vm_allocate, with the sum tested in 64 bits before the
  // 32-bit one is used.
  if (uint64_t(size) + 4096 > kHeapEnd - kHeapBase || !env.heap.can_alloc(GuestSize(size + 4096))) return kKernNoSpace;
  const GuestAddr copy = env.heap.alloc_aligned(size, 4096);
  libc_posix_state(env).mach_allocations[copy] = size;
  env.mem().copy_within(address, copy, size);
  env.mem().write_u32(data, copy);
  env.mem().write_u32(count, size);
  return kKernSuccess;
}

// vm_write: the bytes over the range; a page the app may not write is KERN_PROTECTION_FAILURE.
uint32_t libc_vm_write(Environment& env, uint32_t, GuestAddr address, GuestAddr data, uint32_t count) {
  if (!guest_range(address, count) || !guest_range(data, count)) return kKernInvalidAddress;
  // Tested over the whole range before the copy, so a refused write leaves no part of the range
  // changed.
  if (env.mem().first_read_only(address, count)) return 2;
  env.mem().copy_within(data, address, count);
  return kKernSuccess;
}

// The clocks: SYSTEM_CLOCK (0) and REALTIME_CLOCK (2) count from the boot, an hour before the
// emulator started; CALENDAR_CLOCK (1) is the wall clock. Each has one port.
struct ClockPorts {
  // Filled on the first request for each clock; clock_get_time looks up the port here to learn
  // which clock it reads.
  std::map<uint32_t, uint32_t> ids;  // port -> clock id
};

uint32_t libc_host_get_clock_service(Environment& env, uint32_t, int32_t id, GuestAddr port) {
  if (id < 0 || id > 2) return kKernInvalidArgument;
  auto& ids = env_state<ClockPorts>(env).ids;
  // A clock that already has a port answers with the same one, so repeated requests do not use up
  // port names.
  for (const auto& [p, clock] : ids)
    if (clock == uint32_t(id)) return env.mem().write_u32(port, p), kKernSuccess;
  const uint32_t p = new_port(env);
  ids[p] = uint32_t(id);
  env.mem().write_u32(port, p);
  return kKernSuccess;
}

uint32_t libc_clock_get_time(Environment& env, uint32_t port, GuestAddr time) {
  const auto& ids = env_state<ClockPorts>(env).ids;
  auto it = ids.find(port);
  if (it == ids.end()) return kKernInvalidArgument;
  int64_t sec = 0, nsec = 0;
  if (it->second == 1) {
    libc_wall_clock(sec, nsec);
  } else {
    // The 3600 is the hour since boot. After 1.5 seconds of running, up is 3601.5, which gives sec
    // 3601 and nsec 500000000.
    const double up = env_monotonic_seconds(env) + 3600;
    sec = int64_t(up);
    nsec = int64_t((up - double(sec)) * 1e9);
  }
  env.mem().write_u32(time, uint32_t(sec));
  env.mem().write_u32(time + 4, uint32_t(nsec));
  return kKernSuccess;
}

// thread_policy_get: every thread keeps the default policies (the set calls change nothing):
// extended (1) timeshare, time constraint (2) all zero but preemptible, precedence (3) 0.
uint32_t libc_thread_policy_get(Environment& env, uint32_t port, uint32_t flavor, GuestAddr info, GuestAddr count,
                                GuestAddr get_default) {
  // The second test accepts the calling thread by its own port name even if the table scan did not
  // find it.
  if (!thread_of_port(env, port) && port != thread_mach_port_name(env, sched_current_thread_id(env)))
    return kKernInvalidArgument;
  // Both tables are indexed by flavor, so slot 0 is a filler: kWords is the number of words a
  // flavor returns, kValues the words themselves.
  static constexpr uint32_t kWords[4] = {0, 1, 4, 1};
  static constexpr uint32_t kValues[4][4] = {{}, {1}, {0, 0, 0, 1}, {0}};
  if (flavor < 1 || flavor > 3) return kKernInvalidArgument;
  const uint32_t room = env.mem().read_u32(count);
  if (room < kWords[flavor]) return kKernInvalidArgument;
  for (GuestAddr i = 0; i < kWords[flavor]; i++) env.mem().write_u32(info + 4 * i, kValues[flavor][i]);
  env.mem().write_u32(count, kWords[flavor]);
  // The values are the defaults whatever the caller asked for, so the flag is set to 1.
  if (get_default) env.mem().write_u32(get_default, 1);
  return kKernSuccess;
}

uint32_t libc_thread_suspend(Environment& env, uint32_t port) {
  auto id = thread_of_port(env, port);
  if (!id) return kKernInvalidArgument;
  if (*id == 0 || *id == sched_current_thread_id(env))
    env_guest_crash(env, "thread_suspend of thread " + std::to_string(*id) + " (main or current thread) is not implemented");
  // Suspensions nest: after two of them the thread needs two thread_resume calls.
  if (GuestThread* t = sched_find_thread(env, *id)) t->suspend_count++;
  return kKernSuccess;
}

uint32_t libc_thread_resume(Environment& env, uint32_t port) {
  auto id = thread_of_port(env, port);
  GuestThread* t = id && *id != 0 ? sched_find_thread(env, *id) : nullptr;
  // A thread that is not suspended is refused before the decrement, so the count cannot go below
  // zero. The main thread is refused as well, since thread_suspend never suspends it.
  if (!t || t->suspend_count == 0) return kKernInvalidArgument;
  t->suspend_count--;
  return kKernSuccess;
}

uint32_t libc_thread_get_state(Environment& env, uint32_t port, uint32_t flavor, GuestAddr state, GuestAddr count) {
  if (flavor != 1)
    env_guest_crash(env, "thread_get_state flavor " + std::to_string(flavor) + " is not implemented (only ARM_THREAD_STATE)");
  auto id = thread_of_port(env, port);
  if (!id) return kKernInvalidArgument;
  GuestMemory& mem = env.mem();
  // The state is 17 words: r0 to r12, sp, lr, pc and cpsr. A smaller buffer is refused before
  // anything is written.
  if (mem.read_u32(count) < 17) return kKernInvalidArgument;
  uint32_t words[17];
  // The running thread's registers are live in the CPU; another thread's are in the context saved
  // when it last stopped running.
  if (*id == sched_current_thread_id(env)) {
    for (unsigned r = 0; r < 16; r++) words[r] = env.cpu->get_reg(r);
    words[16] = env.cpu->get_cpsr();
  } else if (*id == 0) {
    env_guest_crash(env, "thread_get_state of the main thread from a secondary thread is not implemented");
  } else {
    GuestThread* t = sched_find_thread(env, *id);
    if (!t || t->finished) return kKernInvalidArgument;
    const CpuContext& c = t->context;
    std::copy(c.r.begin(), c.r.end(), words);
    // The saved context keeps sp, lr, pc and cpsr in fields of their own, so they are placed at
    // words 13 to 16 by hand.
    words[13] = c.sp;
    words[14] = c.lr;
    words[15] = c.pc;
    words[16] = c.cpsr;
  }
  for (GuestAddr i = 0; i < 17; i++) mem.write_u32(state + 4 * i, words[i]);
  mem.write_u32(count, 17);
  return kKernSuccess;
}

uint32_t libc_thread_set_state(Environment& env, uint32_t port, uint32_t flavor) {
  env_guest_crash(env, "thread_set_state(port " + hex_text(port) + ", flavor " + std::to_string(flavor) +
                           ") is not implemented");
}

// Unlike vm_read this copies into a buffer the caller already has, so nothing is allocated or
// recorded. Both ranges are checked before the copy, and out_size may be null.
uint32_t libc_vm_read_overwrite(Environment& env, uint32_t, GuestAddr address, uint32_t size, GuestAddr data,
                                GuestAddr out_size) {
  if (address < kGuestLowLimit || data < kGuestLowLimit || size == 0 || uint64_t(address) + size > kGuestMemorySize ||
      uint64_t(data) + size > kGuestMemorySize)
    return kKernInvalidAddress;
  env.mem().copy_within(address, data, size);
  if (out_size) env.mem().write_u32(out_size, size);
  return kKernSuccess;
}

uint32_t new_port(Environment& env) {
  uint32_t name = libc_next_mach_port_name(env);
  // The subscript is there for its effect: it creates the empty queue that makes the name a valid
  // destination and a valid port to receive on.
  libc_posix_state(env).ports[name];
  return name;
}

uint32_t libc_mach_port_allocate(Environment& env, uint32_t, uint32_t right, GuestAddr name) {
  // The right is checked for range and then dropped: a port set or dead name gets the same queue
  // as a receive right.
  if (right > 4) return kKernInvalidArgument;
  env.mem().write_u32(name, new_port(env));
  return kKernSuccess;
}

uint32_t libc_mach_port_insert_right(Environment& env, uint32_t, uint32_t name, uint32_t poly) {
  // Rights are not tracked, so this confirms that the port exists and that the right is inserted
  // under the port's own name.
  return libc_posix_state(env).ports.contains(name) && poly == name ? kKernSuccess : kKernInvalidName;
}

uint32_t libc_mach_port_mod_refs(Environment&, uint32_t, uint32_t name, uint32_t right) {
  if (name != kTaskPort) return kKernInvalidName;
  return right < 5 ? kKernSuccess : kKernInvalidValue;
}

uint32_t libc_mach_port_deallocate(Environment&, uint32_t, uint32_t name) {
  return name == kTaskPort ? kKernSuccess : kKernInvalidName;
}

// mach_port_destroy: a port the app made goes with its queued messages.
uint32_t libc_mach_port_destroy(Environment& env, uint32_t, uint32_t name) {
  if (name == kTaskPort) return kKernSuccess;
  return libc_posix_state(env).ports.erase(name) ? kKernSuccess : kKernInvalidName;
}

uint32_t libc_mach_make_memory_entry_64(Environment& env, uint32_t, GuestAddr, uint64_t, uint32_t, GuestAddr handle) {
  // Memory entries are always refused; clearing the handle keeps the caller from picking up
  // whatever was in it.
  if (handle) env.mem().write_u32(handle, 0);
  return kKernNoSpace;
}

// Each thread gets one reply port, made on its first request and returned again until
// mig_dealloc_reply_port drops it.
uint32_t libc_mig_get_reply_port(Environment& env) {
  PosixState& st = libc_posix_state(env);
  const uint32_t t = sched_current_thread_id(env);
  if (auto it = st.reply_ports.find(t); it != st.reply_ports.end()) return it->second;
  uint32_t port = new_port(env);
  st.reply_ports[t] = port;
  return port;
}

void libc_mig_dealloc_reply_port(Environment& env, uint32_t port) {
  PosixState& st = libc_posix_state(env);
  auto it = st.reply_ports.find(sched_current_thread_id(env));
  // A thread can drop just its own current reply port; another name, or a second call, does
  // nothing. Both tables lose the port together, so the next mig_get_reply_port makes a new one.
  if (it == st.reply_ports.end() || it->second != port) return;
  st.reply_ports.erase(it);
  st.ports.erase(port);
}

// Nothing to do: the port stays with the thread for its next request.
void libc_mig_put_reply_port(Environment&, uint32_t) {}

// Takes the new mask's bits away from older entries before adding the new one, so an exception
// type has one handler at a time. With an old entry of mask 6 and a new mask of 2, the old one
// keeps 4; an entry left with no bits is removed.
void set_exception_ports(PosixState& st, uint32_t mask, uint32_t port, uint32_t behavior, uint32_t flavor) {
  for (ExceptionPortEntry& e : st.exception_ports) e.mask &= ~mask;
  std::erase_if(st.exception_ports, [](const ExceptionPortEntry& e) { return e.mask == 0; });
  st.exception_ports.push_back({mask, port, behavior, flavor});
}

uint32_t libc_task_set_exception_ports(Environment& env, uint32_t, uint32_t mask, uint32_t port, uint32_t behavior,
                                       uint32_t flavor) {
  set_exception_ports(libc_posix_state(env), mask, port, behavior, flavor);
  return kKernSuccess;
}

uint32_t libc_task_swap_exception_ports(Environment& env, uint32_t, uint32_t mask, uint32_t port, uint32_t behavior,
                                        uint32_t flavor, GuestAddr masks, GuestAddr count, GuestAddr ports,
                                        GuestAddr behaviors, GuestAddr flavors) {
  PosixState& st = libc_posix_state(env);
  GuestMemory& mem = env.mem();
  const uint32_t room = mem.read_u32(count);
  uint32_t n = 0;
  // The old handlers must be read before set_exception_ports clears their bits. Each is reported
  // with just the bits being replaced: an entry of mask 6 swapped with mask 2 is listed as 2.
  // Entries beyond the caller's room are left out.
  for (const ExceptionPortEntry& e : st.exception_ports) {
    if (!(e.mask & mask) || n >= room) continue;
    mem.write_u32(masks + 4 * n, e.mask & mask);
    mem.write_u32(ports + 4 * n, e.port);
    mem.write_u32(behaviors + 4 * n, e.behavior);
    mem.write_u32(flavors + 4 * n, e.flavor);
    n++;
  }
  mem.write_u32(count, n);
  set_exception_ports(st, mask, port, behavior, flavor);
  return kKernSuccess;
}

// Send and receive inside the process. A receive that must wait keeps its (thread, port) record
// while it waits, so that the call's re-run neither sends again nor moves its deadline.
std::optional<uint32_t> libc_mach_msg(Environment& env, GuestAddr msg, uint32_t option, uint32_t send_size,
                                      uint32_t receive_size, uint32_t receive_port, uint32_t timeout) {
  PosixState& st = libc_posix_state(env);
  GuestMemory& mem = env.mem();
  const uint32_t t = sched_current_thread_id(env);
  const std::pair key{t, receive_port};
  // A record for this thread and port means the call is running again after a wait, and its send
  // part is already done.
  const bool retry = st.receive_waits.contains(key);
  if (!retry && (option & 1)) {
    // The word at offset 8 of the message header names the destination port.
    auto dest = st.ports.find(mem.read_u32(msg + 8));
    if (dest == st.ports.end()) return kSendInvalidDest;
    auto bytes = mem.bytes(msg, send_size);
    // The queue holds a copy, so the sender may reuse its buffer at once.
    dest->second.emplace_back(bytes.begin(), bytes.end());
  }
  if (!(option & 2)) return kKernSuccess;
  auto port = st.ports.find(receive_port);
  if (port == st.ports.end()) {
    // The port may have been destroyed during the wait. A record left behind would make the
    // thread's next call on this port look like a re-run and skip its send.
    st.receive_waits.erase(key);
    return kRcvInvalidName;
  }
  auto& queue = port->second;
  if (!queue.empty()) {
    st.receive_waits.erase(key);
    // The message stays at the head of the queue, so a later receive with a larger buffer can
    // still take it.
    if (queue.front().size() > receive_size) return kRcvTooLarge;
    std::vector<uint8_t> m = std::move(queue.front());
    queue.pop_front();
    mem.write_bytes(msg, m);
    // The header's size word, at offset 4, is set to the size actually delivered.
    if (m.size() >= 8) mem.write_u32(msg + 4, uint32_t(m.size()));
    return kKernSuccess;
  }
  const double now = env_monotonic_seconds(env);
  if (option & 0x100) {
    // try_emplace keeps the first deadline across re-runs: a 250 ms timeout begun at 10.0 stays at
    // 10.25 when the call runs again at 10.005. A timeout of 0 meets its deadline at once and
    // returns without waiting.
    auto [it, fresh] = st.receive_waits.try_emplace(key, now + timeout / 1000.0);
    if (now >= it->second) {
      st.receive_waits.erase(it);
      return kRcvTimedOut;
    }
  } else {
    // Without a timeout the record is still needed, to mark the re-run so that it does not send
    // twice; infinity is a deadline that never comes.
    st.receive_waits.try_emplace(key, std::numeric_limits<double>::infinity());
  }
  // The wait below works by putting off a secondary thread, and the main thread has no entry in
  // env.threads to put off.
  if (!env.current_thread)
    env_guest_crash(env, "mach_msg on the main thread would block waiting for port " + hex_text(receive_port));
  // Steps back over the 4-byte instruction that made the call, so the thread makes it again when
  // it next runs. The empty result means there is no return code yet.
  env.cpu->set_pc(env.cpu->get_pc() - 4);
  if (!env.nested_calls.empty()) env_guest_crash(env, "mach_msg cannot block from a nested guest call on a secondary thread");
  // The wait is a poll: a message queued meanwhile is found on the next re-run, not by a wake-up
  // from the sender.
  env.threads[*env.current_thread].wake_up = SchedClock::now() + kReceiveRetry;
  env.sched.yield_requested = true;
  return std::nullopt;
}

uint32_t libc_task_info(Environment& env, uint32_t, uint32_t flavor, GuestAddr info, GuestAddr count) {
  // The heap's live bytes are reported as resident memory, but never less than 8 MiB.
  const uint64_t resident = std::max<uint64_t>(env.heap.live_bytes(), 0x800000);
  const double elapsed = std::max(env_monotonic_seconds(env), 0.0);
  // Clamped because converting a double too large for uint32_t is undefined. An elapsed time of
  // 12.25 gives 12 seconds and 250000 microseconds.
  const uint32_t seconds = elapsed >= 4294967295.0 ? UINT32_MAX : uint32_t(elapsed);
  const uint32_t micros = uint32_t(std::fmod(elapsed, 1.0) * 1e6);
  // Running time is reported as user time and system time stays zero; the virtual size is a fixed
  // 256 MiB. Flavor 4 has 8 words with 32-bit sizes, flavor 20 has 12 words with each size split
  // into low and high halves.
  std::vector<uint32_t> words;
  if (flavor == 4)
    words = {0, 0x10000000, uint32_t(resident), seconds, micros, 0, 0, 1};
  else if (flavor == 20)
    words = {0x10000000, 0, uint32_t(resident), uint32_t(resident >> 32), uint32_t(resident), uint32_t(resident >> 32),
             seconds, micros, 0, 0, 1, 0};
  else
    env_guest_crash(env, "task_info flavor " + std::to_string(flavor) + " is not implemented yet");
  GuestMemory& mem = env.mem();
  // The caller's room must hold the whole flavor; a partial answer is never written.
  if (mem.read_u32(count) < words.size()) return kKernInvalidArgument;
  for (size_t i = 0; i < words.size(); i++) mem.write_u32(info + GuestAddr(4 * i), words[i]);
  mem.write_u32(count, uint32_t(words.size()));
  return kKernSuccess;
}

GuestAddr libc_mach_error_string(Environment& env, uint32_t code) {
  // Codes without a case below keep this text, so the app gets a string for any code.
  std::string_view text = "unknown error code";
  switch (code) {
    case 0: text = "(os/kern) successful"; break;
    case 1: text = "(os/kern) invalid address"; break;
    case 2: text = "(os/kern) protection failure"; break;
    case 3: text = "(os/kern) no space available"; break;
    case 4: text = "(os/kern) invalid argument"; break;
    case 5: text = "(os/kern) failure"; break;
    case 14: text = "(os/kern) object terminated"; break;
    case 15: text = "(os/kern) invalid name"; break;
    case 16: text = "(os/kern) invalid task"; break;
    case 17: text = "(os/kern) invalid right"; break;
    case 46: text = "(os/kern) not supported"; break;
    case 49: text = "(os/kern) operation timed out"; break;
  }
  return libc_posix_static_text(env, text);
}

// The app reads this record as data through its symbol, so it must lie in guest memory rather than
// in a host constant.
GuestAddr build_ndr_record(Environment& env) {
  GuestAddr a = mem_static_alloc(env, 8);
  const uint8_t bytes[8] = {0, 0, 0, 0, 1, 0, 0, 0};
  env.mem().write_bytes(a, bytes);
  return a;
}

constexpr HostFunctionEntry kMachTable[] = {
    {"_task_threads", host_fn<&libc_task_threads>},
    {"_vm_deallocate", host_fn<&libc_vm_deallocate>},
    {"_vm_allocate", host_fn<&libc_vm_allocate>},
    {"_vm_protect", host_fn<&libc_vm_protect>},
    {"_vm_read", host_fn<&libc_vm_read>},
    {"_vm_write", host_fn<&libc_vm_write>},
    {"_mach_port_destroy", host_fn<&libc_mach_port_destroy>},
    {"_host_get_clock_service", host_fn<&libc_host_get_clock_service>},
    {"_clock_get_time", host_fn<&libc_clock_get_time>},
    {"_thread_policy_get", host_fn<&libc_thread_policy_get>},
    {"_thread_suspend", host_fn<&libc_thread_suspend>},
    {"_thread_resume", host_fn<&libc_thread_resume>},
    {"_thread_get_state", host_fn<&libc_thread_get_state>},
    {"_thread_set_state", host_fn<&libc_thread_set_state>},
    {"_vm_read_overwrite", host_fn<&libc_vm_read_overwrite>},
    {"_mach_port_allocate", host_fn<&libc_mach_port_allocate>},
    {"_mach_port_insert_right", host_fn<&libc_mach_port_insert_right>},
    {"_mach_port_mod_refs", host_fn<&libc_mach_port_mod_refs>},
    {"_mach_port_deallocate", host_fn<&libc_mach_port_deallocate>},
    {"_mach_make_memory_entry_64", host_fn<&libc_mach_make_memory_entry_64>},
    {"_mig_get_reply_port", host_fn<&libc_mig_get_reply_port>},
    {"_mig_dealloc_reply_port", host_fn<&libc_mig_dealloc_reply_port>},
    {"_mig_put_reply_port", host_fn<&libc_mig_put_reply_port>},
    {"_task_set_exception_ports", host_fn<&libc_task_set_exception_ports>},
    {"_task_swap_exception_ports", host_fn<&libc_task_swap_exception_ports>},
    {"_mach_msg", host_fn<&libc_mach_msg>},
    {"_task_info", host_fn<&libc_task_info>},
    {"_mach_error_string", host_fn<&libc_mach_error_string>},
};

// A data symbol is paired with the function that builds it and returns its guest address.
constexpr DataSymbolEntry kMachData[] = {
    {"_NDR_record", &build_ndr_record},
};

}  // namespace

std::span<const HostFunctionEntry> libc_mach_functions() { return kMachTable; }
std::span<const DataSymbolEntry> libc_mach_data_symbols() { return kMachData; }

}  // namespace vh
