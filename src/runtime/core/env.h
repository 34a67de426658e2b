// The Environment: the one record of the emulated process. Everything the app can observe lives
// in it and every host function receives it as Environment&. The process floor builds it around
// a loaded app and runs the app (runtime/process/env.h).
//
// Groups and their owners: the CPU and guest memory (cpu/), the guest file system (fs), the heap
// and the static data pointer (alloc/), the runtime-made code (guestcode/), the Linker (dyld),
// the call state of host and guest calls (run_loop), guest threads (thread), the Objective-C
// runtime (objc/, held through a box of its own type) and the libraries' states (one slot per
// state type, which only its library declares: env_state<T>, state_slots.h).
#pragma once
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "app/bundle.h"
#include "cpu/cpu.h"
#include "macho/macho.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/dyld.h"
#include "runtime/core/env_core.h"
#include "runtime/core/pending_frees.h"
#include "runtime/core/fs.h"
#include "runtime/core/hooks.h"
#include "runtime/guestcode/guest_code.h"
#include "runtime/core/state_box.h"
#include "runtime/core/state_slots.h"
#include "runtime/core/stats.h"
#include "runtime/core/thread.h"

namespace vh {

struct ObjcRuntime;  // runtime/objc/

// One scripted tap of `run`: a press at (x, y) in screen points, `seconds` after start.
struct RunTap {
  float x = 0;
  float y = 0;
  double seconds = 0;
};

// What the command line sets before the run.
struct RunOptions {
  bool trace = false;
  bool stats = false;  // also set by the profile flag
  bool profile = false;
  // Every shortcut of the engine and the runtime off (env_plain_engine_requested): each guest call
  // keeps and brings back the whole CPU state, each run reads the PC, sends take no guest-code
  // fast path and no call is answered in the CPU's hook, and NSObject's -init and -dealloc (and
  // host code's retains and releases) are sent like any other method. For tests and for finding
  // a fault; nothing a program can observe differs. Fixed when env_new binds the imports.
  bool plain_engine = false;
  std::optional<std::filesystem::path> screenshot;
  uint64_t screenshot_frame = 120;
  std::vector<RunTap> taps;
};

// Whether the process environment asks for the plain engine: VORNHAVEN_PLAIN_ENGINE set, and
// neither empty nor "0".
bool env_plain_engine_requested();

struct Environment {
  std::unique_ptr<Cpu> cpu;
  AppBundle bundle;
  GuestFileSystem fs;
  GuestHeap heap;
  StaticDataRegion static_data;
  GuestCodeCache guest_code;
  Linker linker;

  // Host and guest calls (run_loop.h).
  std::optional<uint32_t> current_host_call;  // trampoline being dispatched, innermost
  std::vector<GuestAddr> nested_calls;        // guest SP at each host-to-guest call, innermost last
  uint32_t host_call_counter = 0;
  std::chrono::steady_clock::time_point last_thread_turn;
  uint32_t host_call_depth = 0;               // dispatches running (env_dispatch_host_call)
  uint32_t host_walk_depth = 0;               // levels of host walks over guest graphs (HostNestingLevel)
  // Leaf calls answered inside the CPU's interrupt hook (run_loop.cpp): whether one is running
  // and at which dispatch depth, whether it asked to run again on the ordinary path, whether it
  // left a main-thread turn due, and what it threw, thrown again once the run ended.
  bool in_svc_hook = false;
  uint32_t svc_hook_depth = 0;
  bool hook_retry = false;
  bool turn_pending = false;
  std::exception_ptr hook_failure;

  // Guest threads (thread.h).
  std::vector<GuestThread> threads;
  std::optional<size_t> current_thread;  // index into threads; absent while the main thread runs
  SchedulerState sched;

  // The device is an iPad: decided once from Info.plist's UIDeviceFamily when env_new makes the
  // Environment (device_family.h); the screen, the device's names and sizes read it.
  bool ipad = false;

  RunOptions options;
  RunStats stats;  // counted while options.stats is on (stats.h)
  std::chrono::steady_clock::time_point start_instant;
  bool backtrace_printed = false;

  StateBox<ObjcRuntime> objc;
  // The libraries' states, one slot per state type (state_slots.h, env_state<T> below).
  StateSlots states;
  // C library: the guest's environment vector (a 0-terminated list of addresses of name=value
  // strings), read by _getenv and -[NSProcessInfo environment]; 0 until the process start sets it.
  GuestAddr guest_environ = 0;
  // The libraries' answers to the core's calls (hooks.h).
  CoreHooks hooks;
  // Guest blocks freed later: by a run-loop pass or an autorelease pool's pop (pending_frees.h).
  PendingGuestFrees pending_frees;

  GuestMemory& mem() { return cpu->memory(); }
};

// A library's state in the Environment, made with its default value on the first use (call where
// T is complete); its library names its accessor after it (env_libc, env_foundation, ...).
template <class T>
T& env_state(Environment& env) {
  return env.states.get<T>();
}
// The state if it was made, else nullptr (for the paths that must not make it).
template <class T>
T* env_state_if(Environment& env) {
  return env.states.find<T>();
}
// Makes the state afresh from the arguments (a state that needs them to start).
template <class T, class... A>
T& env_state_emplace(Environment& env, A&&... args) {
  return env.states.emplace<T>(std::forward<A>(args)...);
}

}  // namespace vh
