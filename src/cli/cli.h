// The emulator program's entry: installs the panic hook, parses the command line, loads the app
// and carries out `info`, `check` or `run`, turning the outcome into the exit status
// (0 done or help, 1 after an "error: " line, 2 refused command line or a tap off the app's
// screen, 101 fatal error).
#pragma once
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace vh {

struct Panic;
struct CliOptions;
struct LoadedApp;
struct ScriptedTap;

int cli_main(int argc, char** argv);

// Prints "vornhaven: <message> (<file>:<line>)" on standard error, then the host backtrace when
// the environment variable VORNHAVEN_BACKTRACE is set to anything but "0".
void cli_panic_hook(const Panic& panic);

// Carries out parsed options: results on `out`, one "error: " line on `err` for a failure.
// Returns the exit status. A panic passes through.
int cli_execute(const CliOptions& options, std::ostream& out, std::ostream& err);

// Why the taps of `run` cannot play on the app's screen (the iPad's or the iPhone's): a point that
// lies outside it both upright and turned. Checked before the run, with status 2.
std::optional<std::string> cli_check_taps(const std::vector<ScriptedTap>& taps, bool ipad);

// The `info` description of a loaded app, one line per fact.
void cli_print_info(const LoadedApp& app, std::ostream& out);

}  // namespace vh
