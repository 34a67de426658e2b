// What the core asks of the libraries above it. The core names no library: each library fills
// its entries when the process is assembled (runtime/process/env.cpp calls their install
// functions), and an empty entry does nothing (one that answers something answers nothing).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;
struct ThreadCells;

// For the statistics: the sends a guest-code fast path answered since the last count, counted
// as calls of its host function's trampoline.
struct FastSendCount {
  uint32_t trampoline;
  uint64_t sends;
};

struct CoreHooks {
  // The end of the process when the main thread leaves through the thread exit or its entry
  // returns: the C library's exit (atexit handlers, stream flushes). Does not return; without
  // it the process ends with the status at once.
  void (*exit_process)(Environment& env, uint32_t status) = nullptr;
  // A thread change: each library exchanges its per-thread values (errno, the SjLj chain, the
  // current GL context, the autorelease pools, ...) between where the running thread sees them
  // and the thread's cells.
  std::vector<void (*)(Environment& env, ThreadCells& cells)> swap_thread_cells;
  // The audio pump, run on every step of a main-thread guest sleep (thread_sleep_for), so that
  // queued sound keeps playing while the app sleeps.
  void (*audio_pump_tick)(Environment& env) = nullptr;

  // The Objective-C runtime's answers (runtime/objc/objc_hooks.h).
  // The linker's class symbols: the class, or the metaclass, registered under the name.
  std::optional<GuestAddr> (*class_address)(Environment& env, std::string_view name) = nullptr;
  std::optional<GuestAddr> (*metaclass_address)(Environment& env, std::string_view name) = nullptr;
  // Binding a class import: the class registered under the name, or a placeholder made for it.
  GuestAddr (*class_or_placeholder)(Environment& env, std::string_view name) = nullptr;
  // The exception-type record of an `_OBJC_EHTYPE_$_` import for the class.
  std::optional<GuestAddr> (*ehtype_record)(Environment& env, std::string_view class_name) = nullptr;
  // The guest-code fast path bound in place of a host function's trampoline.
  std::optional<GuestAddr> (*send_fast_path)(Environment& env, std::string_view name, uint32_t trampoline) = nullptr;
  // Before a thread turn that interrupted the running guest code (a send's probe of its cache
  // goes back to the probe's start).
  void (*restart_interrupted_send)(Environment& env) = nullptr;
  // For the crash report: the class name of a live object.
  std::optional<std::string> (*live_object_class_name)(Environment& env, GuestAddr value) = nullptr;
  // For the statistics: the sends the fast paths answered since the last call.
  std::vector<FastSendCount> (*take_fast_send_counts)(Environment& env) = nullptr;
  // The release of a finished thread's NSThread object.
  void (*release_object)(Environment& env, GuestAddr object) = nullptr;
};

// Calls an entry that answers something: its answer, or nothing when the entry is empty.
template <class R, class... P, class... A>
std::optional<R> hook_or_none(std::optional<R> (*hook)(P...), A&&... args) {
  if (!hook) return std::nullopt;
  return hook(std::forward<A>(args)...);
}

}  // namespace vh
