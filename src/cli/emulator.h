// Where the emulator core takes over from the command line, once the app has loaded.
//
// `check` builds the emulated process around the app (env_new), prints "not implemented: <name>"
// for each import without a host implementation (env_unimplemented_imports), "no method answers:
// <selector>" for each selector the app sends that no class answers (env_unanswered_selectors),
// then "ok: the app loads"; neither list changes the status. `run` builds the process, sets its trace and statistics flags (profile
// turns statistics on as well), enables the block profile, stores the screenshot and tap options
// and runs the app (env_run_app), which never returns.
#pragma once
#include <iosfwd>
#include <optional>
#include <string>

namespace vh {

struct CliOptions;
struct LoadedApp;

// Each returns the text of the "error: " line on failure, nothing when the command is done.
std::optional<std::string> cli_check_app(LoadedApp app, std::ostream& out);
std::optional<std::string> cli_run_app(LoadedApp app, const CliOptions& options);

// The "error: " text of `run --profile` when the engine refuses the block profile, as
// "Unicorn(HOOK)": the engine error's name in parentheses.
std::string cli_profile_failure_text(int uc_error);

}  // namespace vh
