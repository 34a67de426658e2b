#include "cli/emulator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "cli/emulation_thread.h"
#include "cli/options.h"
#include "app/app.h"
#include "host/run_module.h"
#include "host/start_marks.h"
#include "runtime/process/env.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/core/stats.h"

namespace vh {

namespace {

// The Environment, or the text of the "error: " line.
std::variant<std::unique_ptr<Environment>, std::string> build(LoadedApp app) {
  auto built = env_new(std::move(app.bundle), std::move(app.image));
  if (auto* e = std::get_if<EmulatorError>(&built)) return e->display();
  return std::move(std::get<std::unique_ptr<Environment>>(built));
}

// Whether the app starts UIKit's application, which opens the window: it imports UIApplicationMain.
bool starts_ui_application(const MachOImage& image) {
  constexpr std::string_view kMain = "_UIApplicationMain";
  auto named = [&](const auto& list) {
    return std::any_of(list.begin(), list.end(), [&](const auto& e) {
      if constexpr (requires { e.symbol_name; }) return e.symbol_name == kMain;
      else return e.name == kMain;
    });
  };
  return named(image.symbols) || named(image.lazy_binds) || named(image.binds);
}

}  // namespace

std::string cli_profile_failure_text(int uc_error) { return "Unicorn(" + cpu_error_name(uc_error) + ")"; }

std::optional<std::string> cli_check_app(LoadedApp app, std::ostream& out) {
  auto built = build(std::move(app));
  if (auto* text = std::get_if<std::string>(&built)) return *text;
  Environment& env = *std::get<0>(built);
  for (const std::string& name : env_unimplemented_imports(env)) out << "not implemented: " << name << "\n";
  for (const std::string& name : env_unanswered_selectors(env)) out << "no method answers: " << name << "\n";
  out << "ok: the app loads\n";
  return std::nullopt;
}

namespace {

std::optional<std::string> run_app_here(LoadedApp app, const CliOptions& options) {
  auto built = build(std::move(app));
  if (auto* text = std::get_if<std::string>(&built)) return *text;
  host_start_mark(HostStartStep::process_built);
  std::unique_ptr<Environment>& owned = std::get<0>(built);
  owned->options.trace = options.trace;
  owned->options.stats = options.stats || options.profile;
  owned->options.profile = options.profile;
  if (options.profile)
    if (int err = cpu_enable_block_profile(*owned->cpu)) return cli_profile_failure_text(err);  // drops it
  // The process ends inside the run, so the Environment is never dropped.
  Environment& env = *owned.release();
  env.options.screenshot = options.screenshot;
  env.options.screenshot_frame = options.screenshot_frame;
  for (const ScriptedTap& t : options.taps) env.options.taps.push_back({t.x, t.y, t.seconds});
  try {
    env_run_app(env);
  } catch (const GuestProcessExit& exit) {
    if (env.options.stats) {
      host_start_report();  // a run that ends before its first frame
      env_write_closing_stats(env);
    }
    std::cout.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exit.status);
  }
}

}  // namespace

std::optional<std::string> cli_run_app(LoadedApp app, const CliOptions& options) {
  // The window, audio and notification code is loaded only by a run, when the app first asks for
  // one of them; that it is there is checked before the process is built.
  if (std::optional<std::string> missing = host_run_check()) return missing;
  // With statistics, the moments of the start's steps are written at the first frame.
  if (options.stats || options.profile) host_start_report_to(&host_write_stderr);
  // An app that starts UIKit's application opens the window: its module and the GL display's
  // driver load beside the building of the process, off the way to the first frame.
  if (!env_plain_engine_requested() && starts_ui_application(app.image)) host_start_preparing_display();
  // The process is built and run on the one thread that then owns the CPU.
  std::optional<std::string> failure;
  cli_run_on_emulation_thread([&] { failure = run_app_here(std::move(app), options); });
  // A run that stops (a guest crash, a failure) ends the process through its exit handlers.
  host_finish_preparing_display();
  return failure;
}

}  // namespace vh
