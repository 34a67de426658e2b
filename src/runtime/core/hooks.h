// What the core asks of the libraries above it. The core names no library: each library fills
// its entries when the process is assembled (runtime/process/env.cpp calls their install
// functions), and an empty entry does nothing.
#pragma once
#include <cstdint>
#include <vector>

namespace vh {

struct Environment;
struct ThreadCells;

struct CoreHooks {
  // The end of the process when the main thread leaves through the thread exit or its entry
  // returns: the C library's exit (atexit handlers, stream flushes). Does not return; without
  // it the process ends with the status at once.
  void (*exit_process)(Environment& env, uint32_t status) = nullptr;
  // A thread change: each library exchanges its per-thread values (errno, the SjLj chain, the
  // current GL context, ...) between where the running thread sees them and the thread's cells.
  std::vector<void (*)(Environment& env, ThreadCells& cells)> swap_thread_cells;
  // The audio pump, run on every step of a main-thread guest sleep (thread_sleep_for), so that
  // queued sound keeps playing while the app sleeps.
  void (*audio_pump_tick)(Environment& env) = nullptr;
};

}  // namespace vh
