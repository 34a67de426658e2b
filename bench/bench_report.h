// What every benchmark program shares: the clock it times with and the one line format
// `bench <name> <value> <unit>` that `make bench` prints and scripts read.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace vh {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The suite runs every benchmark once in its short mode (VH_BENCH_SHORT set): one timing of a
// thousandth of each count (at least one), which shows that the program builds and runs, not
// what it measures.
inline bool bench_short() {
  static const bool on = std::getenv("VH_BENCH_SHORT") != nullptr;
  return on;
}
// A count of operations: itself, or in the short mode a thousandth of it (at least 1).
template <class N>
N bench_count(N n) {
  return bench_short() ? std::max<N>(N(1), N(n / 1000)) : n;
}
// How many times to repeat a timing: itself, or once in the short mode.
inline int bench_runs(int runs) { return bench_short() ? 1 : runs; }

// The shortest of several timings (each call of f runs once and returns its seconds).
template <class F>
double best_of(int runs, F&& f) {
  double best = 1e9;
  for (int i = 0; i < bench_runs(runs); i++) best = std::min(best, f());
  return best;
}

// CPU seconds (user and system) of the children that have ended and been waited for.
inline double cpu_of_children() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return s(u.ru_utime) + s(u.ru_stime);
}

// The process's resident memory now, in bytes (/proc/self/statm's second field, in pages).
inline double resident_bytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  unsigned long size = 0, resident = 0;
  if (f) {
    if (std::fscanf(f, "%lu %lu", &size, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE));
}

inline void report(const char* name, double value, const char* unit) {
  std::printf("bench %s %.3f %s\n", name, value, unit);
  std::fflush(stdout);
}

}  // namespace vh
