// The launcher's state record and every change it makes to the library: adding apps on
// background threads, merging re-added apps, re-checking failed apps at start-up, launching an
// app and turning the end of its run into a status. All of it runs on the window's thread except
// the workers, which only send messages; nothing here draws.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "launcher/library.h"
#include "launcher/report.h"
#include "launcher/runner.h"

namespace vh {

// An unbounded queue with many senders and one receiver; sends never block.
template <class T>
class LauncherChannel {
 public:
  void send(T value) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(value));
  }
  std::deque<T> take_all() {
    std::lock_guard lock(mutex_);
    return std::exchange(queue_, {});
  }

 private:
  std::mutex mutex_;
  std::deque<T> queue_;
};

struct AddOutcome {
  std::filesystem::path path;
  std::variant<LibraryEntry, std::string> result;  // the entry, or the error text
  // The add's place in the order the files were given (from 1); outcomes are applied in that order
  // whichever thread ends first. 0 applies as it comes.
  uint64_t order = 0;
  // The emulator's `check` of the added app, run on the add's thread: an app that cannot start
  // (a framework or class the system lacks, a damaged file) shows so before any launch.
  std::optional<CheckResult> check = std::nullopt;
};

struct CheckOutcome {
  std::filesystem::path path;
  std::string output;
  bool ok = false;
};

struct ReportView {
  std::string app_name;
  EmulatorReport report;
  std::string log_text;
  // The file the report is of: a card that moves to another file, or whose file changed, drops it.
  std::filesystem::path path;
  // The log of a run that ended normally (exit status 0 or stopped by the user) with no failure in
  // it: shown as such, not as a failure without a report.
  bool normal_end = false;
};

// Whether the status is that of an app whose executable is 64-bit only (Unsupported with
// kLauncher64BitReason).
bool launcher_is_64bit_status(const AppStatus& status);

// Wakes the window from any thread.
using LauncherRepaint = std::function<void()>;

// Runs add jobs on at most four threads; the others wait in order.
class LauncherAddPool;

// Watches whether the library's files exist, on a thread of its own: every period it looks at the
// paths last given and wakes the window when one of them has come or gone, so a card's "Missing
// file" shows without input. Stops when destroyed.
class LauncherFileWatch {
 public:
  LauncherFileWatch(LauncherRepaint wake, std::chrono::milliseconds period);
  ~LauncherFileWatch();
  LauncherFileWatch(const LauncherFileWatch&) = delete;
  LauncherFileWatch& operator=(const LauncherFileWatch&) = delete;
  // The paths to watch from now on (the window's thread gives them when the library changes). A
  // new list is looked at once here, so a change after the call always wakes the window.
  void watch(std::vector<std::filesystem::path> paths);

 private:
  void run();
  LauncherRepaint wake_;
  std::chrono::milliseconds period_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::filesystem::path> paths_;
  std::vector<bool> seen_;  // whether each path existed when last looked at
  bool stop_ = false;
  std::thread thread_;
};

struct LauncherState {
  std::shared_ptr<LauncherChannel<AddOutcome>> adds = std::make_shared<LauncherChannel<AddOutcome>>();
  std::optional<RunningApp> running;
  std::shared_ptr<LauncherChannel<CheckOutcome>> checks = std::make_shared<LauncherChannel<CheckOutcome>>();
  std::filesystem::path data_folder;
  std::filesystem::path emulator;
  std::vector<LibraryEntry> library;
  std::string identity;
  std::optional<ReportView> report;
  // The footer's lines, oldest first: each notice is added below the last (at most
  // kLauncherNoticeLines are kept), and a new drop or dialog choice clears them.
  std::vector<std::string> notices;
  // When each notice came (one per notice): a notice goes after kLauncherNoticeSeconds.
  std::vector<std::chrono::steady_clock::time_point> notice_times;
  // Every notice since the launcher started, the newest first, the last kLauncherNoticeHistory:
  // what left the footer can be read again.
  std::deque<std::string> notice_history;
  std::optional<std::filesystem::path> pending_play;
  std::vector<std::filesystem::path> checking;
  size_t pending_adds = 0;
  // Add outcomes that came before an earlier add's, by order; the orders given and applied so far.
  std::map<uint64_t, AddOutcome> adds_waiting;
  uint64_t adds_ordered = 0, adds_applied = 0;
  // Set when saving is off this session: the text each save reports, empty for a silent refusal
  // (another launcher holds the data folder's lock and was named once in the notice).
  std::optional<std::string> save_refusal;
  std::vector<std::filesystem::path> stale_icons;  // icon files rewritten since the window last looked
  std::shared_ptr<LauncherAddPool> pool;
  LauncherRepaint repaint = [] {};
  int lock_fd = -1;
  // Started by launcher_start; the paths it was last given.
  std::unique_ptr<LauncherFileWatch> file_watch;
  std::vector<std::filesystem::path> watched;
  // The launcher window's outer frame on the screen, "x,y,width,height", asked of the window when
  // a run starts: the run gets it as VORNHAVEN_LAUNCHER_WINDOW, so the app's window opens beside it.
  std::function<std::string()> window_geometry;
};

struct LauncherSetup {
  std::filesystem::path data_folder;
  std::filesystem::path emulator;
  std::vector<std::filesystem::path> arguments;  // after the program name
  LauncherRepaint repaint = [] {};
};

inline constexpr size_t kLauncherNoticeLines = 4;
inline constexpr size_t kLauncherNoticeHistory = 50;
inline constexpr std::chrono::seconds kLauncherNoticeSeconds{10};
// Adds a line to the footer's notices (an equal last line is not repeated, but shown anew) and to
// the history.
void launcher_notify(LauncherState& state, std::string text);
// Drops the notices shown for kLauncherNoticeSeconds by `now`; all of them with `all` (the user's
// next action).
void launcher_expire_notices(LauncherState& state, std::chrono::steady_clock::time_point now, bool all = false);

// Loads the library, takes the data folder's lock, fingerprints the emulator, starts the start-up
// re-check and adds the command line's apps ("--play" first makes the next one the pending play).
void launcher_start(LauncherState& state, LauncherSetup setup);

// One frame's work without drawing: applies add and check outcomes and polls the run. True while
// something is pending (a run, adds or re-checks), when the window should come back in 250 ms
// (the window also does while a notice shows, and takes it away when its time is up).
bool launcher_tick(LauncherState& state);

// Called when the window closes: a running app is stopped and recorded as played.
void launcher_on_exit(LauncherState& state);

// Equal component by component, ignoring repeated and trailing separators; case counts.
bool launcher_same_path(const std::filesystem::path& a, const std::filesystem::path& b);
// The extension of the last component ("Game.app/" has "app"), without the dot; none without one.
std::optional<std::string> launcher_path_extension(const std::filesystem::path& path);
// The extension in lower-case ASCII letters, empty for none.
std::string launcher_lower_extension(const std::filesystem::path& path);

void launcher_add_files(LauncherState& state, const std::vector<std::filesystem::path>& paths);
std::variant<LibraryEntry, std::string> launcher_add_app(const std::filesystem::path& path,
                                                         const std::filesystem::path& data_folder);
void launcher_apply_add(LauncherState& state, AddOutcome outcome);
// Applies one check result; true when an entry was updated (the caller saves once).
bool launcher_apply_check(LauncherState& state, CheckOutcome outcome);
std::vector<std::filesystem::path> launcher_recheck_paths(const std::vector<LibraryEntry>& library,
                                                          const std::string& identity);
void launcher_check_thread(std::vector<std::filesystem::path> paths, std::filesystem::path emulator,
                           std::filesystem::path work, std::weak_ptr<LauncherChannel<CheckOutcome>> sender,
                           LauncherRepaint repaint);
// Starts the entry's app when nothing runs; an entry whose file has gone is named in the notice
// ("the file PATH is missing") instead. A file that changed since the entry was read from it is
// read again first (an add of it, then played), so the card, log and icon follow the new app.
void launcher_launch(LauncherState& state, size_t entry);
// The card's Details: the report of the entry's log file, into the report slot.
void launcher_show_details(LauncherState& state, size_t entry);
// "the file PATH is missing" when the entry's file has gone, otherwise nothing.
std::optional<std::string> launcher_missing_file(const LibraryEntry& entry);
void launcher_on_run_exit(LauncherState& state, FinishedRun finished);
void launcher_save_and_report(LauncherState& state);
// The status a failed check or run leaves.
AppStatus launcher_status_from_report(const EmulatorReport& report);

// Entry indices by max(added, last_played), largest first; equal keys keep library order.
std::vector<size_t> launcher_list_order(const std::vector<LibraryEntry>& library);
// The order the list keeps while the pointer is over it: the entries in the order of `shown`
// (their paths as last listed), then any others in launcher_list_order's order.
std::vector<size_t> launcher_held_order(const std::vector<LibraryEntry>& library,
                                        const std::vector<std::filesystem::path>& shown);

}  // namespace vh
