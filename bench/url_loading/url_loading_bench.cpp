// URL-loading figures, measured from guest code (url_loading_loops.m): cookiesForURL: with 1,000
// stored cookies against one host pass of the same domain and path comparisons over the same
// cookie fields, and an NSURLCache store (and removal) at 10,000 entries against one at 100.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../bench_report.h"
#include "../guest_program.h"
#include "runtime/foundation/cookie_rules.h"

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-url-loading-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("url_loading", VH_URL_LOADING_BENCH_APP, work);
  if (p.call("setup_cookies", 1'000) != 1'000) p.fail("the cookie storage does not hold 1,000 cookies");
  const double guest = p.per_op("bench_cookies", 200);

  std::vector<CookieRecord> cookies(1'000);
  for (size_t i = 0; i < cookies.size(); ++i) {
    cookies[i].name = "c" + std::to_string(i);
    cookies[i].domain = ".example.invalid";
    cookies[i].path = "/p";
  }
  const std::string host = "www.example.invalid", path = "/p/x";
  volatile size_t sink = 0;
  const double host_pass = best_of(5, [&] {
    auto t0 = Clock::now();
    for (int round = 0; round < 200; ++round) {
      size_t matches = 0;
      for (const CookieRecord& c : cookies)
        if (cookie_domain_matches(c.domain, host) && path.starts_with(c.path)) ++matches;
      sink = sink + matches;
    }
    return seconds_since(t0) / 200;
  });
  report("foundation.cookies_for_url_1000_vs_host_pass", guest / host_pass, "x");

  p.call("fill_cache", 100);
  const double small = p.per_op("bench_store", 2'000);
  p.call("fill_cache", 10'000);
  report("foundation.url_cache_store_10000th_vs_100th", p.per_op("bench_store", 2'000) / small, "x");
  std::filesystem::remove_all(work);
  return 0;
}
