// What the benchmarks that time guest code share: loading a guest program into a full
// Environment (as `vornhaven run` would, without starting it) with its defined functions by name.
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "common/app.h"
#include "runtime/core/env.h"

namespace vh {

struct LoadedGuestProgram {
  std::unique_ptr<Environment> env;
  std::map<std::string, GuestAddr> functions;  // defined symbols, Thumb bit set where it applies
};

// The program at app, unpacked into work; the failure's text, or the loaded program whose main
// thread stack the calls use.
inline std::variant<LoadedGuestProgram, std::string> bench_load_guest_program(const std::filesystem::path& app_path,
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

}  // namespace vh
