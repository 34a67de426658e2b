// The launcher's only contact with the emulator program: finding and fingerprinting it, running
// its `check` command to completion, starting its `run` command as a child whose standard output
// and standard error are read line by line into one shared text, polling and stopping that child.
// Nothing here looks at what the emulator printed; report.h does.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <variant>

namespace vh {

// A run's log grows past this many bytes, then keeps its last kRunLogKeep bytes behind the marker.
inline constexpr size_t kRunLogLimit = 4194304;
inline constexpr size_t kRunLogKeep = 2097152;
inline constexpr std::string_view kRunLogTrimmedMarker = "[... earlier output trimmed ...]\n";
// A line without a break is cut into pieces of at most this many bytes, each stored as a line.
inline constexpr size_t kRunLogMaxLine = 65536;

// The combined output of one run, shared by the two readers and the launcher.
struct RunLog {
  std::mutex mutex;
  std::condition_variable readers_done;
  std::string text;
  bool poisoned = false;  // a reader failed while holding the lock; copies are then empty
  int open_readers = 0;   // readers that have not reached the end of their stream
};

// Appends one line and a "\n" to the text, then trims it when it has grown past kRunLogLimit.
void launcher_run_log_append(std::string& text, std::string_view line);

// Splits a byte stream into lines: "\n" ends a line and goes with a "\r" right before it; a line
// reaching kRunLogMaxLine bytes without a break is cut at a character boundary. Each line is
// handed over as UTF-8, invalid sequences replaced by U+FFFD.
class LauncherLineSplitter {
 public:
  explicit LauncherLineSplitter(std::function<void(std::string_view)> on_line) : on_line_(std::move(on_line)) {}
  void feed(std::string_view bytes);
  void finish();  // hands over a last line without a break

 private:
  void emit(std::string_view raw);
  std::function<void(std::string_view)> on_line_;
  std::string pending_;
};

// The emulator next to the running launcher ("vornhaven" in the folder of /proc/self/exe), or
// the bare name, started from PATH, when that folder cannot be learnt.
std::filesystem::path launcher_find_emulator();

// Size + "-" + modification seconds (0 before 1970) of a file, following links; empty when its
// metadata cannot be read. A bare name is looked up on PATH.
std::string launcher_file_identity(const std::filesystem::path& path);

struct CheckResult {
  bool passed = false;
  std::string output;  // standard output, then standard error, both lossily decoded
};

// Runs `<emulator> check <app> --work <work>` and waits for it to end.
CheckResult launcher_run_check(const std::filesystem::path& emulator, const std::filesystem::path& app,
                               const std::filesystem::path& work);

// The running emulator. Dropping it leaves the process alone.
struct RunningApp {
  pid_t pid = -1;
  bool reaped = false;
  std::chrono::steady_clock::time_point started;
  std::shared_ptr<RunLog> log;
  size_t entry = 0;
};

struct FinishedRun {
  std::string output;
  size_t entry = 0;
  bool clean_exit = false;
  bool stopped = false;
};

// Starts `<emulator> run <app> --work <work>` with two output readers; or the error text.
// `environment` holds NAME=value texts given to the emulator besides the launcher's own.
std::variant<RunningApp, std::string> launcher_start_run(const std::filesystem::path& emulator, size_t entry,
                                                         const std::filesystem::path& app,
                                                         const std::filesystem::path& work,
                                                         const std::vector<std::string>& environment = {});

// Reads one pipe to its end into the log (the body of a reader thread); closes the descriptor.
void launcher_read_output(std::shared_ptr<RunLog> log, int fd);

// Nothing while the child runs; once it has ended, its output (after both readers reached the end
// of their streams, at most 2 s later) and whether it exited with status 0.
std::optional<FinishedRun> launcher_poll_run(RunningApp& run);

// Kills the child unless it was reaped already, waits for it and returns its output.
FinishedRun launcher_stop_run(RunningApp& run);

// The argument the emulator gets for the app: a relative path beginning with "-" becomes "./" + path.
std::string launcher_app_argument(const std::filesystem::path& app);

}  // namespace vh
