// Foundation collection figures, measured from guest code: the bench loads the guest program of
// collections_loops.m, calls its setup and loop functions with env_call_guest and times the
// loops on the host.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "../guest_program.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "../bench_report.h"

namespace vh {
namespace {

// The same lookups of the same key texts in a host map, in seconds per lookup.
double host_map_per_lookup(uint32_t keys, uint32_t n) {
  std::unordered_map<std::string, uint32_t> map;
  std::vector<std::string> texts;
  for (uint32_t i = 0; i < keys; i++) {
    texts.push_back("key" + std::to_string(i));
    map.emplace(texts.back(), i);
  }
  double best = 1e9;
  volatile uint32_t found = 0;
  for (int r = 0; r < 3; r++) {
    auto t0 = Clock::now();
    for (uint32_t i = 0; i < n; i++)
      if (map.find(texts[i % keys]) != map.end()) found = found + 1;
    best = std::min(best, seconds_since(t0));
  }
  return best / n;
}

}  // namespace
}  // namespace vh

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-collections-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("collections", VH_COLLECTIONS_BENCH_APP, work);

  p.call("setup_dict", 10'000);
  double guest = p.per_op("bench_dict_lookup", 200'000);
  report("foundation.dict_lookup_vs_host_map", guest / host_map_per_lookup(10'000, 200'000), "x");

  p.call("setup_set", 1'000);
  double small = p.per_op("bench_set_lookup", 200'000);
  auto t0 = Clock::now();
  if (p.call("setup_set", 100'000) != 100'000) p.fail("the 100,000-word set lost members");
  double build = seconds_since(t0);
  double big = p.per_op("bench_set_lookup", 200'000);
  report("foundation.set_lookup_100k_vs_1k", big / small, "x");
  report("foundation.set_build_100k_words_s", build, "s");

  p.call("setup_array", 1'000);
  double forin_small = p.per_op("bench_forin", 2'000'000);
  p.call("setup_array", 100'000);
  double forin_big = p.per_op("bench_forin", 2'000'000);
  report("foundation.forin_100k_vs_1k", forin_big / forin_small, "x");

  double append = p.per_op("bench_append", 100'000);
  double copy = p.per_op("bench_memcpy", 100'000);
  report("foundation.data_append_vs_memcpy", append / copy, "x");

  // Filtering 10,000 objects with a case-insensitive prefix predicate, per element, against one
  // valueForKey: per element.
  if (p.call("setup_named", 10'000) != 10'000) p.fail("the named objects were not made");
  double filter = p.per_op("bench_filter_named", 3);
  double kvc = p.per_op("bench_kvc_named", 3);
  report("foundation.predicate_filter_vs_kvc", filter / kvc, "x");

  std::filesystem::remove_all(work);
  return 0;
}
