// Regular-expression and attributed-string figures, measured from guest code (regex_loops.m):
// counting the matches over 1 MiB of text against the same ICU search on the host, and 200
// one-character appends to a 10,000-unit mutable attributed string against a 100-unit one.
#include <unicode/uregex.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../bench_report.h"
#include "../guest_program.h"
#include "runtime/core/env.h"

namespace vh {
namespace {

// The same text the guest program's bench_setup makes.
std::u16string make_text(unsigned n) {
  std::u16string out(n, u' ');
  unsigned x = 12345;
  for (unsigned i = 0; i < n; i++) {
    x = x * 1103515245u + 12345u;
    unsigned r = (x >> 16) % 40;
    out[i] = r < 6 ? u' ' : r < 32 ? char16_t(u'a' + r - 6) : char16_t(u'0' + r - 32);
  }
  return out;
}

}  // namespace
}  // namespace vh

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-regex-" + std::to_string(getpid()));
  auto loaded = bench_load_guest_program(VH_REGEX_BENCH_APP, work);
  if (auto* text = std::get_if<std::string>(&loaded)) bench_fail("regex", *text);
  auto& program = std::get<LoadedGuestProgram>(loaded);
  Environment& env = *program.env;
  auto function = [&](const char* name) {
    auto it = program.functions.find(std::string("_") + name);
    if (it == program.functions.end()) bench_fail("regex", std::string("the guest program has no ") + name);
    return it->second;
  };
  auto call = [&](const char* name) { return uint32_t(env_call_guest(env, function(name), {})); };
  auto time = [&](const char* name, const char* before = nullptr) {
    return best_of(5, [&] {
      if (before) call(before);
      auto t0 = Clock::now();
      call(name);
      return seconds_since(t0);
    });
  };
  call("bench_setup");

  const std::u16string text = make_text(1 << 20);
  const std::u16string pattern = u"\\b[a-f]\\w*[0-9]\\b";
  UErrorCode status = U_ZERO_ERROR;
  URegularExpression* re = uregex_open(pattern.data(), int32_t(pattern.size()), 0, nullptr, &status);
  if (U_FAILURE(status)) bench_fail("regex", u_errorName(status));
  uint32_t host_count = 0;
  const double host = best_of(5, [&] {
    auto t0 = Clock::now();
    UErrorCode st = U_ZERO_ERROR;
    uregex_setText(re, text.data(), int32_t(text.size()), &st);
    host_count = 0;
    while (uregex_findNext(re, &st) && U_SUCCESS(st)) host_count++;
    return seconds_since(t0);
  });
  uregex_close(re);
  const double guest = time("bench_search");
  if (call("bench_search") != host_count) bench_fail("regex", "the guest and the host count different matches");
  report("foundation.regex_search_vs_host_icu", guest / host, "x");

  const double short_append = time("bench_append", "bench_reset_100");
  const double long_append = time("bench_append", "bench_reset_10k");
  report("foundation.attributed_append_10k_vs_100", long_append / short_append, "x");
  std::filesystem::remove_all(work);
  return 0;
}
