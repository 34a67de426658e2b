// What the benchmarks that time guest code share: loading a guest program into a full
// Environment (as `vornhaven run` would, without starting it) with its defined functions by name.
// The bodies are compiled once, in guest_program.cpp, rather than in every driver.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "app/app.h"
#include "runtime/process/env.h"
#include "runtime/core/run_loop.h"
#include "bench_report.h"

namespace vh {

// Prints "bench_<bench>: " and the text and ends the benchmark.
[[noreturn]] void bench_fail(const std::string& bench, const std::string& text);

struct LoadedGuestProgram {
  std::unique_ptr<Environment> env;
  std::map<std::string, GuestAddr> functions;  // defined symbols, Thumb bit set where it applies
};

// The program at app, unpacked into work; the failure's text, or the loaded program whose main
// thread stack the calls use.
std::variant<LoadedGuestProgram, std::string> bench_load_guest_program(const std::filesystem::path& app_path,
                                                                      const std::filesystem::path& work);

// A loaded program whose timed functions take one count argument: what most guest-code
// benchmarks need. A failure prints "bench_<name>: " and the text and ends the benchmark.
struct BenchProgram {
  std::string bench;
  std::unique_ptr<Environment> env;
  std::map<std::string, GuestAddr> functions;

  [[noreturn]] void fail(const std::string& text) const;
  uint32_t call(const std::string& name, uint32_t n);
  // The best of three timed calls with n operations, in seconds per operation (one call of a
  // thousandth of them in the short mode).
  double per_op(const std::string& name, uint32_t n);
};

BenchProgram bench_open_guest_program(std::string bench, const std::filesystem::path& app_path,
                                      const std::filesystem::path& work);

}  // namespace vh
