// A real Environment around no app, for the scheduler's tests: the CPU, the return trampoline,
// ARM code written where the tests say, and host functions registered as trampolines.
#pragma once
#include <initializer_list>
#include <memory>
#include <string>

#include "cpu/panic_text.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"

namespace vh::test {

inline constexpr GuestAddr kCode = 0x4000;
inline constexpr GuestAddr kData = 0x20000000;

struct ThreadEnv {
  std::unique_ptr<Environment> env;
  ThreadEnv();
  ~ThreadEnv();
  Environment& operator*() { return *env; }
  Environment* operator->() { return env.get(); }
  // Writes ARM words at `at` as code; returns `at`.
  GuestAddr code(GuestAddr at, std::initializer_list<uint32_t> words);
  // Registers a host function; returns its trampoline address.
  GuestAddr host(const std::string& name, HostFn fn);
  // Cycles until no thread is unfinished (at most `cycles`, with 1 ms between idle cycles).
  void run_until_done(int cycles = 5000);
};

}  // namespace vh::test
