// Foundation's lock figures, measured from guest code (foundation_loops.m loaded into a full
// Environment): NSLock and @synchronized lock-and-unlock pairs against pthread mutex pairs, and
// block operations per second through a created queue of limit 1 (each on a thread of its own,
// started by the pump of the main thread's wait), and an NSCondition ping-pong between two
// threads against the same ping-pong through a pthread mutex and condition variable; and NSThread
// churn, the resident memory after 100,000 threads against after the first 10,000.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../guest_program.h"
#include "../bench_report.h"

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-foundation-threads-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("foundation_threads", VH_FOUNDATION_THREADS_BENCH_APP, work);
  p.call("bench_setup", 0);
  const uint32_t pairs = bench_count<uint32_t>(200'000);
  double mutex = p.per_op("bench_mutex_pairs", pairs);
  report("foundation.nslock_pair_vs_mutex_pair", p.per_op("bench_nslock_pairs", pairs) / mutex, "x");
  report("foundation.synchronized_pair_vs_mutex_pair", p.per_op("bench_synchronized_pairs", pairs) / mutex, "x");
  const uint32_t ops = bench_count<uint32_t>(1000);
  auto t0 = Clock::now();
  uint32_t ran = p.call("bench_queue_ops", ops);
  double s = seconds_since(t0);
  if (ran != ops) p.fail("the queue ran " + std::to_string(ran) + " of " + std::to_string(ops) + " operations");
  report("foundation.queue_1000_ops_per_s", ops / s, "/s");
  const uint32_t rounds = 200;
  double pthread_pp = p.per_op("bench_pthread_ping_pong", rounds);
  report("foundation.condition_ping_pong_vs_pthread", p.per_op("bench_condition_ping_pong", rounds) / pthread_pp, "x");
  // NSThread churn: the resident memory after 100,000 threads started and ended, against after the
  // first 10,000 (the host keeps nothing per ended thread, so it stays within a few percent).
  const uint32_t first = bench_count<uint32_t>(10'000), all = bench_count<uint32_t>(100'000);
  if (p.call("bench_thread_churn", first) != first) p.fail("the first threads did not all end");
  const double after_first = resident_bytes();
  t0 = Clock::now();
  if (p.call("bench_thread_churn", all - first) != all - first) p.fail("the later threads did not all end");
  report("foundation.thread_churn_threads_per_s", (all - first) / seconds_since(t0), "/s");
  report("foundation.thread_churn_rss_growth_100k_vs_10k", resident_bytes() / after_first, "x");
  std::filesystem::remove_all(work);
  return 0;
}
