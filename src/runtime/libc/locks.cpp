/*
 * Serves the guest's spin lock, bit test-and-change and stream lock calls with ordinary reads and
 * writes of guest memory and of a table of FILE owners. A lock call that must wait hands
 * sched_block_until a condition to test and takes the lock once that returns true. The stream
 * calls share one ownership test and one step that takes the lock, so the waiting and the trying
 * form follow the same rules.
 */
#include "runtime/libc/locks.h"

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/sched_wait.h"
#include "runtime/libc/pthread.h"
#include "runtime/libc/pthread_state.h"

namespace vh {

namespace {

uint32_t _OSSpinLockTry(Environment& env, GuestAddr lock) {
  if (env.mem().read_u32(lock) != 0) return 0;
  env.mem().write_u32(lock, 1);
  return 1;
}

void _OSSpinLockLock(Environment& env, GuestAddr lock) {
  // On false the wait did not end with the lock free, so the word must stay untouched.
  if (!sched_block_until(env, "an OSSpinLock", [lock](Environment& e) { return e.mem().read_u32(lock) == 0; })) return;
  env.mem().write_u32(lock, 1);
}

void _OSSpinLockUnlock(Environment& env, GuestAddr lock) { env.mem().write_u32(lock, 0); }

// Bit n counts from the most significant bit of the first byte; the answer is the bit's old value.
uint32_t test_and_change(Environment& env, uint32_t n, GuestAddr address, bool set) {
  // For n = 10 the byte is address + 1 and the mask 0x80 >> 2 = 0x20.
  GuestAddr byte = address + n / 8;
  uint8_t mask = uint8_t(0x80 >> (n % 8));
  uint8_t old = env.mem().read_u8(byte);
  env.mem().write_u8(byte, set ? uint8_t(old | mask) : uint8_t(old & ~mask));
  return (old & mask) != 0;
}

uint32_t _OSAtomicTestAndSet(Environment& env, uint32_t n, GuestAddr address) {
  return test_and_change(env, n, address, true);
}
uint32_t _OSAtomicTestAndClear(Environment& env, uint32_t n, GuestAddr address) {
  return test_and_change(env, n, address, false);
}

// The stream is free for the caller: nobody holds it, or the caller does.
bool stream_free_for(Environment& env, GuestAddr file, uint32_t thread) {
  auto& table = libc_pthread_state(env).file_locks;
  auto it = table.find(file);
  return it == table.end() || it->second.owner == thread;
}

// Call it after stream_free_for has said yes: try_emplace keeps an existing entry whoever owns it.
// A new entry starts at 0, so the first take makes the count 1 and a nested one 2.
void take_stream(Environment& env, GuestAddr file, uint32_t thread) {
  FileLockEntry& e = libc_pthread_state(env).file_locks.try_emplace(file, FileLockEntry{thread, 0}).first->second;
  e.count++;
}

void _flockfile(Environment& env, GuestAddr file) {
  uint32_t self = sched_current_thread_id(env);
  if (!sched_block_until(env, "a FILE lock", [file, self](Environment& e) { return stream_free_for(e, file, self); }))
    return;
  take_stream(env, file, self);
}

int32_t _ftrylockfile(Environment& env, GuestAddr file) {
  uint32_t self = sched_current_thread_id(env);
  if (!stream_free_for(env, file, self)) return -1;
  take_stream(env, file, self);
  return 0;
}

void _funlockfile(Environment& env, GuestAddr file) {
  auto& table = libc_pthread_state(env).file_locks;
  auto it = table.find(file);
  // A thread that does not hold the stream changes nothing.
  if (it == table.end() || it->second.owner != sched_current_thread_id(env)) return;
  // The entry goes with the last unlock, because stream_free_for reads a missing entry as free.
  if (--it->second.count == 0) table.erase(it);
}

// The Barrier names share the plain functions.
constexpr HostFunctionEntry kLocksTable[] = {
    {"_OSSpinLockTry", host_fn<&_OSSpinLockTry>},
    {"_OSSpinLockLock", host_fn<&_OSSpinLockLock>},
    {"_OSSpinLockUnlock", host_fn<&_OSSpinLockUnlock>},
    {"_OSAtomicTestAndSet", host_fn<&_OSAtomicTestAndSet>},
    {"_OSAtomicTestAndSetBarrier", host_fn<&_OSAtomicTestAndSet>},
    {"_OSAtomicTestAndClear", host_fn<&_OSAtomicTestAndClear>},
    {"_OSAtomicTestAndClearBarrier", host_fn<&_OSAtomicTestAndClear>},
    {"_flockfile", host_fn<&_flockfile>},
    {"_ftrylockfile", host_fn<&_ftrylockfile>},
    {"_funlockfile", host_fn<&_funlockfile>},
};

}  // namespace

std::span<const HostFunctionEntry> libc_locks_functions() { return kLocksTable; }

}  // namespace vh
