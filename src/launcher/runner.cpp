// Child processes are made with posix_spawn from an argument vector (no shell), standard input
// from /dev/null and both outputs on pipes made close-on-exec, so that a check started by another
// thread at the same moment never inherits the write ends of a run's pipes (the run's readers
// would then see the end of their streams only when that check ends).
#include "launcher/runner.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <string_view>
#include <unistd.h>

#include "app/bundle.h"
#include "common/text.h"
#include "macho/macho.h"

extern char** environ;

namespace vh {
namespace fs = std::filesystem;

namespace {

std::string lossy(std::string_view bytes) {
  return utf8_lossy(bytes);
}

bool is_bare_name(const fs::path& p) { return p.native().find('/') == std::string::npos; }

// The first executable of that name in a folder of PATH, or the name itself.
fs::path resolve_on_path(const fs::path& name) {
  if (!is_bare_name(name)) return name;
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "";
  while (!dirs.empty()) {
    size_t colon = dirs.find(':');
    std::string_view dir = dirs.substr(0, colon);
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    fs::path candidate = fs::path(dir.empty() ? "." : std::string(dir)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return name;
}

struct Spawned {
  pid_t pid = -1;
  int out = -1, err = -1;
};

void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Starts the emulator with one command; the error is the system's text.
std::variant<Spawned, std::string> spawn_emulator(const fs::path& emulator, const char* command, const fs::path& app,
                                                  const fs::path& work, const std::vector<std::string>& extra = {}) {
  // The launcher's environment with the given names replaced: built here, so no thread changes
  // the process's own environment while another starts a child.
  std::vector<std::string> texts = extra;
  std::vector<char*> envp;
  for (std::string& t : texts) envp.push_back(t.data());
  for (char** e = environ; *e; ++e) {
    std::string_view entry(*e);
    bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string& x) {
      size_t eq = x.find('=');
      return eq != std::string::npos && entry.substr(0, eq + 1) == std::string_view(x).substr(0, eq + 1);
    });
    if (!replaced) envp.push_back(*e);
  }
  envp.push_back(nullptr);
  int out[2] = {-1, -1}, err[2] = {-1, -1};
  if (pipe2(out, O_CLOEXEC) != 0) return std::string(std::strerror(errno));
  if (pipe2(err, O_CLOEXEC) != 0) {
    std::string text = std::strerror(errno);
    close_fd(out[0]), close_fd(out[1]);
    return text;
  }
  std::string exe = emulator.native(), app_arg = launcher_app_argument(app), work_arg = work.native();
  std::string cmd = command, work_opt = "--work";
  char* argv[] = {exe.data(), cmd.data(), app_arg.data(), work_opt.data(), work_arg.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  pid_t pid = -1;
  int rc = is_bare_name(emulator) ? posix_spawnp(&pid, exe.c_str(), &actions, nullptr, argv, envp.data())
                                  : posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close_fd(out[1]), close_fd(err[1]);
  if (rc != 0) {
    close_fd(out[0]), close_fd(err[0]);
    return std::string(std::strerror(rc));
  }
  return Spawned{pid, out[0], err[0]};
}

int wait_child(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

bool clean(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// The log's text once both readers are done (at most 2 s); empty when the lock is poisoned.
std::string copy_log(RunLog& log) {
  std::unique_lock lock(log.mutex);
  log.readers_done.wait_for(lock, std::chrono::seconds(2), [&] { return log.open_readers <= 0; });
  return log.poisoned ? std::string() : log.text;
}

}  // namespace

void launcher_run_log_append(std::string& text, std::string_view line) {
  text.append(line);
  text.push_back('\n');
  size_t length = text.size();
  if (length <= kRunLogLimit) return;
  size_t start = length - kRunLogKeep;
  while (start < length && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) ++start;
  text.replace(0, start, kRunLogTrimmedMarker);
}

void LauncherLineSplitter::emit(std::string_view raw) {
  if (utf8_is_valid(raw))
    on_line_(raw);  // the usual case needs no copy
  else
    on_line_(lossy(raw));
}

void LauncherLineSplitter::feed(std::string_view bytes) {
  pending_.append(bytes);
  size_t begin = 0;
  for (;;) {
    std::string_view rest(pending_.data() + begin, pending_.size() - begin);
    size_t nl = rest.find('\n');
    if (nl != std::string_view::npos && nl <= kRunLogMaxLine) {
      std::string_view line = rest.substr(0, nl);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      emit(line);
      begin += nl + 1;
      continue;
    }
    if (rest.size() <= kRunLogMaxLine) break;
    // A piece ends before a byte that starts a character (looking back at most three bytes).
    size_t cut = kRunLogMaxLine;
    while (cut > kRunLogMaxLine - 3 && (static_cast<unsigned char>(rest[cut]) & 0xC0) == 0x80) --cut;
    if ((static_cast<unsigned char>(rest[cut]) & 0xC0) == 0x80) cut = kRunLogMaxLine;
    emit(rest.substr(0, cut));
    begin += cut;
  }
  pending_.erase(0, begin);
}

void LauncherLineSplitter::finish() {
  if (!pending_.empty()) emit(pending_);
  pending_.clear();
}

std::string launcher_app_argument(const fs::path& app) {
  const std::string& s = app.native();
  if (app.is_relative() && !s.empty() && s[0] == '-') return "./" + s;
  return s;
}

fs::path launcher_find_emulator() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) return "vornhaven";
  return self.parent_path() / "vornhaven";
}

std::string launcher_file_identity(const fs::path& path) {
  struct stat st;
  if (stat(resolve_on_path(path).c_str(), &st) != 0) return {};
  long long seconds = st.st_mtim.tv_sec < 0 ? 0 : static_cast<long long>(st.st_mtim.tv_sec);
  return std::to_string(static_cast<unsigned long long>(st.st_size)) + "-" + std::to_string(seconds);
}

CheckResult launcher_run_check(const fs::path& emulator, const fs::path& app, const fs::path& work) {
  auto spawned = spawn_emulator(emulator, "check", app, work);
  if (auto* text = std::get_if<std::string>(&spawned))
    return {false, "error: could not start the emulator: " + *text};
  Spawned child = std::get<Spawned>(spawned);
  std::string out, err;
  pollfd fds[2] = {{child.out, POLLIN, 0}, {child.err, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  char buffer[8192];
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;  // poll skips negative descriptors
        continue;
      }
      sinks[i]->append(buffer, static_cast<size_t>(n));
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = wait_child(child.pid);
  return {clean(status), lossy(out) + lossy(err)};
}

void launcher_read_output(std::shared_ptr<RunLog> log, int fd) {
  // The lines of one read are appended under one lock: a line is never split or mixed, and the
  // lock is taken once per read instead of once per line.
  bool discard = false;
  LauncherLineSplitter split([&](std::string_view line) {
    if (discard) return;
    try {
      launcher_run_log_append(log->text, line);
    } catch (...) {
      log->poisoned = true;
      discard = true;
    }
  });
  auto locked = [&](auto&& step) {
    std::lock_guard lock(log->mutex);
    discard = discard || log->poisoned;
    try {
      step();
    } catch (...) {
      discard = true;
    }
  };
  // The stream is read to its end even when its lines are discarded: a child writing to a closed
  // pipe would die of SIGPIPE.
  char buffer[8192];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    locked([&] { split.feed(std::string_view(buffer, static_cast<size_t>(n))); });
  }
  locked([&] { split.finish(); });
  close(fd);
  {
    std::lock_guard lock(log->mutex);
    --log->open_readers;
  }
  log->readers_done.notify_all();
}

std::variant<RunningApp, std::string> launcher_start_run(const fs::path& emulator, size_t entry, const fs::path& app,
                                                         const fs::path& work, const std::vector<std::string>& environment) {
  if (launcher_file_identity(emulator).empty())
    return "the emulator executable was not found next to the launcher (" + path_text(emulator) + ")";
  auto spawned = spawn_emulator(emulator, "run", app, work, environment);
  if (auto* text = std::get_if<std::string>(&spawned)) return "could not start " + path_text(emulator) + ": " + *text;
  Spawned child = std::get<Spawned>(spawned);
  auto log = std::make_shared<RunLog>();
  log->open_readers = 2;
  int fds[2] = {child.out, child.err};
  for (int i = 0; i < 2; ++i) {
    try {
      std::thread(launcher_read_output, log, fds[i]).detach();
    } catch (const std::exception& e) {
      kill(child.pid, SIGKILL);
      for (int k = i; k < 2; ++k) close(fds[k]);
      wait_child(child.pid);
      return "could not start " + path_text(emulator) + ": could not start a thread: " + e.what();
    }
  }
  RunningApp run;
  run.pid = child.pid;
  run.started = std::chrono::steady_clock::now();
  run.log = std::move(log);
  run.entry = entry;
  return run;
}

std::optional<FinishedRun> launcher_poll_run(RunningApp& run) {
  int status = 0;
  if (run.reaped) return std::nullopt;  // its end was handed over already
  pid_t r = waitpid(run.pid, &status, WNOHANG);
  if (r == 0 || (r < 0 && errno == EINTR)) return std::nullopt;
  if (r < 0) return FinishedRun{"could not query the emulator process: " + std::string(std::strerror(errno)), run.entry};
  run.reaped = true;
  return FinishedRun{copy_log(*run.log), run.entry, clean(status), false};
}

FinishedRun launcher_stop_run(RunningApp& run) {
  if (!run.reaped) {
    kill(run.pid, SIGKILL);
    wait_child(run.pid);
    run.reaped = true;
  }
  return FinishedRun{copy_log(*run.log), run.entry, true, true};
}

}  // namespace vh
