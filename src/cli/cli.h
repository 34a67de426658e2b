// The emulator program's entry: installs the panic hook, parses the command line, loads the app
// and carries out `info`, `check` or `run`, turning the outcome into the exit status
// (0 done or help, 1 after an "error: " line, 2 refused command line, 101 fatal error).
#pragma once
#include <iosfwd>

namespace vh {

struct Panic;
struct CliOptions;
struct LoadedApp;

int cli_main(int argc, char** argv);

// Prints "vornhaven: <message> (<file>:<line>)" on standard error, then the host backtrace when
// the environment variable VORNHAVEN_BACKTRACE is set to anything but "0".
void cli_panic_hook(const Panic& panic);

// Carries out parsed options: results on `out`, one "error: " line on `err` for a failure.
// Returns the exit status. A panic passes through.
int cli_execute(const CliOptions& options, std::ostream& out, std::ostream& err);

// The `info` description of a loaded app, one line per fact.
void cli_print_info(const LoadedApp& app, std::ostream& out);

}  // namespace vh
