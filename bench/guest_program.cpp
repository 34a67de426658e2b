#include "guest_program.h"

#include <algorithm>

namespace vh {

std::variant<LoadedGuestProgram, std::string> bench_load_guest_program(const std::filesystem::path& app_path,
                                                                      const std::filesystem::path& work) {
  auto loaded = app_load(app_path, work);
  if (auto* text = std::get_if<std::string>(&loaded)) return *text;
  LoadedApp& app = std::get<LoadedApp>(loaded);
  LoadedGuestProgram p;
  constexpr uint16_t kThumbDef = 0x0008;
  for (const MachOSymbol& s : app.image.symbols)
    if ((s.type & 0x0E) == 0x0E && !s.name.empty())
      p.functions[s.name] = GuestAddr(s.value) | ((s.desc & kThumbDef) ? 1 : 0);
  auto built = env_new(std::move(app.bundle), std::move(app.image));
  if (auto* e = std::get_if<EmulatorError>(&built)) return e->display();
  p.env = std::move(std::get<std::unique_ptr<Environment>>(built));
  env_write_start_block(*p.env);
  return p;
}

void bench_fail(const std::string& bench, const std::string& text) {
  std::fprintf(stderr, "bench_%s: %s\n", bench.c_str(), text.c_str());
  std::exit(1);
}

void BenchProgram::fail(const std::string& text) const { bench_fail(bench, text); }

uint32_t BenchProgram::call(const std::string& name, uint32_t n) {
  auto it = functions.find("_" + name);
  if (it == functions.end()) fail("the guest program has no " + name);
  return uint32_t(env_call_guest(*env, it->second, {n}));
}

double BenchProgram::per_op(const std::string& name, uint32_t n) {
  n = bench_count(n);
  double best = 1e9;
  for (int i = 0; i < bench_runs(3); i++) {
    auto t0 = Clock::now();
    call(name, n);
    best = std::min(best, seconds_since(t0));
  }
  return best / n;
}

BenchProgram bench_open_guest_program(std::string bench, const std::filesystem::path& app_path,
                                      const std::filesystem::path& work) {
  BenchProgram program{std::move(bench), nullptr, {}};
  auto loaded = bench_load_guest_program(app_path, work);
  if (auto* text = std::get_if<std::string>(&loaded)) program.fail(*text);
  auto& p = std::get<LoadedGuestProgram>(loaded);
  program.env = std::move(p.env);
  program.functions = std::move(p.functions);
  return program;
}

}  // namespace vh
