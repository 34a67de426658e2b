// JSON and base64 figures, measured from guest code (json_loops.m) against host work on the same
// bytes: the read against the host parse to a JsonValue alone, the write against the read, and
// base64 of 1 MiB against a guest memcpy of it.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../bench_report.h"
#include "../guest_program.h"
#include "runtime/core/env.h"
#include "runtime/foundation/json_text.h"

namespace vh {
namespace {

// The same document the guest program's bench_setup makes.
std::string make_document() {
  std::string s = "[";
  char buf[128];
  for (int i = 0; i < 20000; i++) {
    std::snprintf(buf, sizeof buf, "%s{\"id\":%d,\"name\":\"item %d\",\"v\":%d.5,\"t\":true}", i ? "," : "", i, i, i);
    s += buf;
  }
  return s + "]";
}

}  // namespace
}  // namespace vh

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-json-" + std::to_string(getpid()));
  auto loaded = bench_load_guest_program(VH_JSON_BENCH_APP, work);
  if (auto* text = std::get_if<std::string>(&loaded)) bench_fail("json", *text);
  auto& program = std::get<LoadedGuestProgram>(loaded);
  Environment& env = *program.env;
  auto time = [&](const char* name) {
    auto it = program.functions.find(std::string("_") + name);
    if (it == program.functions.end()) bench_fail("json", std::string("the guest program has no ") + name);
    return best_of(5, [&] {
      auto t0 = Clock::now();
      env_call_guest(env, it->second, {});
      return seconds_since(t0);
    });
  };
  time("bench_setup");
  const std::string doc = make_document();
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(doc.data()), doc.size());
  const double host_parse = best_of(5, [&] {
    auto t0 = Clock::now();
    auto parsed = json_parse(bytes, false);
    if (!std::holds_alternative<JsonValue>(parsed)) bench_fail("json", "host parse failed");
    return seconds_since(t0);
  });
  const double read = time("bench_read");
  const double write = time("bench_write");
  report("json.read_1mib_vs_host_parse", read / host_parse, "x");
  report("json.write_vs_read", write / read, "x");
  const double copy = time("bench_memcpy");
  report("json.base64_encode_1mib_vs_memcpy", time("bench_base64_encode") / copy, "x");
  report("json.base64_decode_1mib_vs_memcpy", time("bench_base64_decode") / copy, "x");
  std::filesystem::remove_all(work);
  return 0;
}
