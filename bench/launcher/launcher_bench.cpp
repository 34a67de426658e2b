// launcher_launch_first_line: ms from launcher_launch to the greeter's first line in the run log;
// launcher_launch_overhead: that against posix_spawn of the same command reading its first line
// directly; launcher_held_order_100k_vs_10k: the list order held under the pointer for a library
// of 100,000 entries against one of 10,000 (10 for a cost linear in the entries); launcher_runlog_ingest: MB/s of a child printing 64 MiB in 100-byte lines through the
// readers, and that against a plain loop draining the pipe.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "../bench_report.h"
#include "launcher/launcher.h"

extern char** environ;

namespace vh {
namespace {
namespace fs = std::filesystem;

const fs::path kWork = fs::temp_directory_path() / ("vh_bench_launcher_" + std::to_string(getpid()));

double launch_first_line() {
  LauncherState s;
  s.data_folder = kWork;
  s.emulator = VH_EMULATOR;
  LibraryEntry e;
  e.path = VH_GREETER_APP;
  e.bundle_id = "bench";
  s.library = {e};
  auto t0 = Clock::now();
  launcher_launch(s, 0);
  if (!s.running) return 0;
  double first = 0;
  for (;;) {
    {
      std::lock_guard lock(s.running->log->mutex);
      if (s.running->log->text.find('\n') != std::string::npos) break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  first = seconds_since(t0);
  while (launcher_tick(s)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return first * 1000;
}

// Spawns a command with its standard output on a pipe; the read end.
int spawn_reading(std::vector<std::string> args, pid_t& pid) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  return fds[0];
}

double direct_first_line() {
  auto t0 = Clock::now();
  pid_t pid = -1;
  int fd = spawn_reading({VH_EMULATOR, "run", VH_GREETER_APP, "--work", (kWork / "work").string()}, pid);
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') {
  }
  double ms = seconds_since(t0) * 1000;
  char buffer[8192];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
  close(fd);
  waitpid(pid, nullptr, 0);
  return ms;
}

const std::string kIngestScript = "r671089x" + [] {
  std::string hex;
  for (int i = 0; i < 99; ++i) hex += "61";
  return hex + "0a";
}();
constexpr double kIngestMB = 671089.0 * 100 / 1e6;

double ingest_runlog() {
  auto t0 = Clock::now();
  auto started = launcher_start_run(VH_TEST_CHILD, 0, kIngestScript, "w");
  RunningApp run = std::get<RunningApp>(std::move(started));
  while (!launcher_poll_run(run)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return kIngestMB / seconds_since(t0);
}

double ingest_plain() {
  auto t0 = Clock::now();
  pid_t pid = -1;
  int fd = spawn_reading({VH_TEST_CHILD, "run", kIngestScript, "--work", "w"}, pid);
  char buffer[8192];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
  close(fd);
  waitpid(pid, nullptr, 0);
  return kIngestMB / seconds_since(t0);
}

// Seconds for one held order of n entries, every shown path its entry's (the pointer stayed).
double held_order(size_t n) {
  std::vector<LibraryEntry> library(n);
  std::vector<fs::path> shown;
  for (size_t i = 0; i < n; ++i) {
    library[i].path = "/home/user/Games/Game " + std::to_string(i * 7919 % n) + ".ipa";
    library[i].added = i % 977;
  }
  for (size_t i : launcher_list_order(library)) shown.push_back(library[i].path);
  return best_of(5, [&] {
    auto t0 = Clock::now();
    std::vector<size_t> order = launcher_held_order(library, shown);
    if (order.size() != n) std::abort();
    return seconds_since(t0);
  });
}

}  // namespace
}  // namespace vh

int main() {
  using namespace vh;
  report("launcher_held_order_100k_vs_10k", held_order(bench_count(100000)) / held_order(bench_count(10000)), "x");
  fs::create_directories(kWork);
  direct_first_line();  // unpacks and warms the caches once
  double launched = best_of(5, launch_first_line);
  double direct = best_of(5, direct_first_line);
  report("launcher_launch_first_line", launched, "ms");
  report("launcher_launch_overhead", launched / direct, "x");
  double runlog = 0, plain = 0;
  for (int i = 0; i < 3; ++i) runlog = std::max(runlog, ingest_runlog()), plain = std::max(plain, ingest_plain());
  report("launcher_runlog_ingest", runlog, "MB/s");
  report("launcher_runlog_ingest_ratio", runlog / plain, "x");
  fs::remove_all(kWork);
  return 0;
}
