// What every benchmark program shares: the clock it times with and the one line format
// `bench <name> <value> <unit>` that `make bench` prints and scripts read.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>

namespace vh {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The shortest of several timings (each call of f runs once and returns its seconds).
template <class F>
double best_of(int runs, F&& f) {
  double best = 1e9;
  for (int i = 0; i < runs; i++) best = std::min(best, f());
  return best;
}

inline void report(const char* name, double value, const char* unit) {
  std::printf("bench %s %.3f %s\n", name, value, unit);
  std::fflush(stdout);
}

}  // namespace vh
