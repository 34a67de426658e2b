// The process assembly above the libraries: env_new builds the Environment around the app from
// the libraries' catalogs and lets each library fill its hooks; env_run_app runs the app.
#pragma once
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "runtime/core/env.h"

namespace vh {

// What building the Environment reports to the command line.
struct EmulatorError {
  enum class Kind { MachO, Engine, Message };
  Kind kind = Kind::Message;
  MachOError macho;
  int engine_code = 0;
  std::string message;

  static EmulatorError from_message(std::string m) { return {Kind::Message, {}, 0, std::move(m)}; }
  // The Mach-O error's text, "unicorn: <NAME>" for the engine, or the message.
  std::string display() const;
};

// Test seams of env_new: extra module tables (host functions of a test's own).
struct EnvExtras {
  std::span<const ModuleTables> modules;
  // The plain engine on or off (RunOptions::plain_engine); none: as the process environment says.
  std::optional<bool> plain_engine;
};

// Builds the process around the app; takes both parts over. No guest code runs.
std::variant<std::unique_ptr<Environment>, EmulatorError> env_new(AppBundle bundle, MachOImage image,
                                                                  const EnvExtras& extras = {});

// The selectors the app sends that no class of the app or of the system answers, sorted (after
// env_new, before any guest code runs).
std::vector<std::string> env_unanswered_selectors(Environment& env);

// Lays out the start block, runs the +load methods, the module initialisers and the entry point;
// never returns (the process ends in libc_exit_process or through the fatal path).
[[noreturn]] void env_run_app(Environment& env);

// The six start strings and the ten words of the process start block, and the entry registers
// r0-r3 and SP (the first steps of env_run_app).
void env_write_start_block(Environment& env);

// The start block's layout.
inline constexpr GuestAddr kStartArgv = kMainStackTop + 4;
inline constexpr GuestAddr kStartEnvp = kMainStackTop + 12;
inline constexpr GuestAddr kStartApple = kMainStackTop + 32;

// Lets every library fill its entries of the core's hooks (core/hooks.h). env_new calls it;
// tests that build an Environment of their own call it too.
void process_install_hooks(Environment& env);

}  // namespace vh
