/*
 * Keeps the launcher's library: adds apps, checks them with the emulator, starts one at a time and
 * records how each run ended. Apps are read and checked on background threads, which work on
 * copies, send their outcomes through the channels in LauncherState and ask for a repaint.
 * launcher_tick takes the outcomes and merges them into the library, so the entries need no lock
 * of their own. launcher_start comes first, since it sets the folder, emulator and repaint call
 * the threads copy; launcher_tick then runs repeatedly, and launcher_on_exit ends a run still
 * going.
 */
#include "launcher/launcher.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

#include "app/app.h"
#include "app/app_icon.h"
#include "app/bundle.h"
#include "common/host_file.h"
#include "common/png.h"
#include "common/text.h"

namespace vh {
namespace fs = std::filesystem;

// Runs jobs on up to four detached threads, with the surplus waiting in a queue. active_ counts
// threads, not jobs: a thread that finishes a job takes the next one and gives up its place only
// when the queue is empty. A job must not throw, as an exception leaving a detached thread ends
// the process.
class LauncherAddPool {
 public:
  static constexpr int kThreads = 4;

  // Runs the job now on a new thread, or later when four are busy; the error text of a thread
  // that could not be made.
  std::optional<std::string> submit(std::shared_ptr<LauncherAddPool> self, std::function<void()> job) {
    {
      // The place is counted under the same lock as the test and before the thread exists, so two
      // callers cannot both take the last one.
      std::lock_guard lock(mutex_);
      if (active_ >= kThreads) {
        jobs_.push_back(std::move(job));
        return std::nullopt;
      }
      ++active_;
    }
    try {
      // The thread holds `self`, so the pool lives until its last thread has ended, even after the
      // state that made it is gone.
      std::thread([self, job = std::move(job)]() mutable { self->work(std::move(job)); }).detach();
    } catch (const std::exception& e) {
      // No thread was made, so the place is given back. The job is lost with the lambda, and the
      // caller has to account for it.
      std::lock_guard lock(mutex_);
      --active_;
      return std::string(e.what());
    }
    return std::nullopt;
  }

 private:
  void work(std::function<void()> job) {
    for (;;) {
      job();
      std::lock_guard lock(mutex_);
      // The queue is tested and the place given up under one lock. A submit at that moment either
      // queues its job before the test, and this thread finds it, or sees the lowered count and
      // starts a thread.
      if (jobs_.empty()) {
        --active_;
        return;
      }
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
  }

  std::mutex mutex_;
  std::deque<std::function<void()>> jobs_;
  int active_ = 0;
};

LauncherFileWatch::LauncherFileWatch(LauncherRepaint wake, std::chrono::milliseconds period)
    : wake_(std::move(wake)), period_(period), thread_([this] { run(); }) {}

// stop_ is set under the mutex, so the thread cannot test it, miss the notification and sleep a
// whole period more. The join also waits for a wake_ call under way, so wake_ must not wait for
// the thread that destroys the watch.
LauncherFileWatch::~LauncherFileWatch() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

namespace {

// One flag per path, at the same index. A path that cannot be looked at counts as missing.
std::vector<bool> existing(const std::vector<fs::path>& paths) {
  std::vector<bool> exist;
  for (const fs::path& path : paths) {
    std::error_code ec;
    exist.push_back(fs::exists(path, ec));
  }
  return exist;
}

}  // namespace

// The disk is read before the lock is taken, so a slow one does not hold up the watching thread.
// The state found now becomes the one to compare with, so a file already missing wakes nobody. The
// same list given again keeps the old seen_, so a change not yet reported is not swallowed.
void LauncherFileWatch::watch(std::vector<fs::path> paths) {
  std::vector<bool> exist = existing(paths);
  std::lock_guard lock(mutex_);
  if (paths == paths_) return;
  paths_ = std::move(paths);
  seen_ = std::move(exist);
}

// Looks at the files once per period until stop_ is set; wait_for gives true only then. The lock
// is released while the disk is read and while wake_ runs, so watch can be called meanwhile, even
// from wake_.
void LauncherFileWatch::run() {
  std::unique_lock lock(mutex_);
  while (!changed_.wait_for(lock, period_, [&] { return stop_; })) {
    std::vector<fs::path> paths = paths_;
    lock.unlock();
    std::vector<bool> exist = existing(paths);
    lock.lock();
    // A list given meanwhile was looked at when it was given.
    if (paths != paths_ || exist == seen_) continue;
    // Stored before the wake, so one change wakes once and not again each period.
    seen_ = std::move(exist);
    lock.unlock();
    wake_();
    lock.lock();
  }
}

namespace {

// A failed time call gives -1, which would become a huge unsigned number; it counts as 0.
uint64_t now_seconds() {
  std::time_t t = std::time(nullptr);
  return t < 0 ? 0 : static_cast<uint64_t>(t);
}

// A trailing slash makes an empty last component, which is passed over: "/apps/Foo.app/" gives
// "Foo.app".
std::string last_component(const fs::path& path) {
  std::string last;
  for (const fs::path& part : path)
    if (!part.empty()) last = part.native();
  return last;
}

void write_log(const fs::path& file, std::string_view text) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (!ec) launcher_write_file_atomic(file, text);  // a log that cannot be written is left out
}

// The pointer leads into state.library and holds only until the list grows or shrinks. `index` is
// left as it was when nothing matches.
LibraryEntry* find_by_path(LauncherState& state, const fs::path& path, size_t* index = nullptr) {
  for (size_t i = 0; i < state.library.size(); ++i)
    if (launcher_same_path(state.library[i].path, path)) {
      if (index) *index = i;
      return &state.library[i];
    }
  return nullptr;
}

// The entry's icon: the app's largest square icon at most 128 pixels wide, written through a
// temporary file (several add threads of one identifier may write it at once).
std::optional<fs::path> store_icon(const AppBundle& bundle, const LibraryEntry& entry, const fs::path& data_folder) {
  std::optional<CgImageState> icon = app_icon_find(bundle);
  if (!icon || icon->width == 0) return std::nullopt;
  // An icon is never enlarged: one 60 pixels wide stays at 60, one of 512 becomes 128.
  uint32_t side = std::min<uint32_t>(icon->width, 128);
  CgImageState small = app_icon_shrink(*icon, side);
  fs::path file = launcher_icon_path(entry, data_folder);
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) return std::nullopt;
  std::vector<uint8_t> png = png_encode(side, side, small.pixels);
  if (launcher_write_file_atomic(file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size())))
    return std::nullopt;
  return file;
}

// A file that could not be added: named in the notice, and its pending play is cancelled.
void add_failed(LauncherState& state, const fs::path& path, const std::string& error) {
  if (state.pending_play && launcher_same_path(*state.pending_play, path)) state.pending_play.reset();
  launcher_notify(state, "could not add " + path_text(path) + ": " + error);
}

// The check made when the file was added. Only a verdict on the app itself (a feature the system
// lacks, a damaged file) sets the status; a check that could not run says nothing of the app.
void apply_add_check(LauncherState& state, const fs::path& path, const CheckResult& check) {
  LibraryEntry* entry = find_by_path(state, path);
  if (!entry) return;
  // A pass leaves the status alone and only notes the emulator that made the check.
  if (check.passed) {
    entry->checked_with = state.identity;
    return;
  }
  EmulatorReport report = launcher_build_report(check.output);
  // checked_with stays as it was too, so an inconclusive check does not count as one made with
  // this emulator.
  if (!report.unsupported && !report.damaged) return;
  entry->status = launcher_status_from_report(report);
  entry->checked_with = state.identity;
  write_log(launcher_log_path(*entry, state.data_folder), check.output);
}

// Starts the entry's app as it stands, when nothing runs.
void start_run(LauncherState& state, size_t index) {
  // The index is not tested here: launcher_launch tests it, and launcher_apply_add has it from
  // find_by_path.
  if (state.running) return;
  LibraryEntry& entry = state.library[index];
  std::vector<std::string> environment;
  // The emulator's window reads this to open beside the launcher. Without a geometry the variable
  // is left out, and that window is placed as if no launcher had started it.
  if (std::string geometry = state.window_geometry ? state.window_geometry() : ""; !geometry.empty())
    environment.push_back("VORNHAVEN_LAUNCHER_WINDOW=" + geometry);
  auto started = launcher_start_run(state.emulator, index, entry.path, state.data_folder / "work", environment);
  if (auto* error = std::get_if<std::string>(&started)) {
    launcher_notify(state, *error);
    return;
  }
  state.running = std::move(std::get<RunningApp>(started));
  // Set and saved at the start rather than at the end, so the time is on record even if the
  // launcher is killed during the run.
  entry.last_played = now_seconds();
  launcher_save_and_report(state);
}

}  // namespace

// Compares component by component and passes over empty ones, so "/a/b/" equals "/a/b". The disk
// is not consulted: links and ".." are not resolved, and "/a/../b" differs from "/b".
bool launcher_same_path(const fs::path& a, const fs::path& b) {
  auto ia = a.begin(), ib = b.begin();
  for (;;) {
    while (ia != a.end() && ia->empty()) ++ia;
    while (ib != b.end() && ib->empty()) ++ib;
    // Equal only when both end together: "/a" against "/a/b" runs out on one side first and is
    // false.
    if (ia == a.end() || ib == b.end()) return ia == a.end() && ib == b.end();
    if (ia->native() != ib->native()) return false;
    ++ia, ++ib;
  }
}

// The text after the last dot of the last component: "My.Game.ipa" gives "ipa". A name whose only
// dot comes first, like ".ipa", has no extension, while "Game." has an empty one. An extension
// that is not valid UTF-8 counts as none.
std::optional<std::string> launcher_path_extension(const fs::path& path) {
  std::string name = last_component(path);
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  std::string ext = name.substr(dot + 1);
  if (!utf8_is_valid(ext)) return std::nullopt;
  return ext;
}

// Only A to Z are changed, whatever the locale. No extension and an empty one both give "".
std::string launcher_lower_extension(const fs::path& path) {
  std::string ext = launcher_path_extension(path).value_or("");
  for (char& c : ext) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  return ext;
}

// The reason has to match as well, since other unsupported apps share the kind and carry a reason
// from their report.
bool launcher_is_64bit_status(const AppStatus& status) {
  return status.kind == AppStatusKind::Unsupported && status.reason == kLauncher64BitReason;
}

// Called on a pool thread, so it gets paths only and never sees LauncherState. It gives either a
// whole entry or the text that says why the file is refused.
std::variant<LibraryEntry, std::string> launcher_add_app(const fs::path& path, const fs::path& data_folder) {
  // Taken before the file is read: a change made while it is read shows at the next launch.
  std::string stamp = app_input_stamp(path);
  auto opened = app_open_bundle(path, data_folder / "work");
  if (auto* text = std::get_if<std::string>(&opened)) return *text;
  const AppBundle& bundle = std::get<AppBundle>(opened);
  // The executable's processors, read as `info` reads them: a 64-bit-only app gets its card with
  // the status that says why it cannot run, any other executable that does not parse is refused.
  bool only_64bit = false;
  if (auto image = macho_parse(bundle.executable))
    only_64bit = image.value().cpu.kind == CpuKind::Arm64;
  else if (image.error().kind == MachOError::Kind::Arm64Only)
    only_64bit = true;
  else
    return app_executable_error(bundle, image.error());

  LibraryEntry e;
  if (only_64bit) e.status = {AppStatusKind::Unsupported, std::string(kLauncher64BitReason)};
  std::string file_name = last_component(path);
  // Cuts the extension and its dot: "Game.ipa" is 8 long, and 8 - 3 - 1 leaves "Game". This name
  // is used only when the bundle gives none that can be seen.
  if (auto ext = launcher_path_extension(path)) file_name.resize(file_name.size() - ext->size() - 1);
  for (const char* key : {"CFBundleDisplayName", "CFBundleName"})
    if (auto v = bundle_info_string(bundle, key); v && launcher_has_visible(*v)) {
      e.name = *v;
      break;
    }
  if (e.name.empty()) e.name = utf8_lossy(file_name);
  if (auto v = bundle_info_string(bundle, "CFBundleShortVersionString"))
    e.version = *v;
  else if (auto w = bundle_info_string(bundle, "CFBundleVersion"))
    e.version = *w;
  e.min_os = bundle_info_string(bundle, "MinimumOSVersion").value_or("");
  e.bundle_id = bundle_identifier(bundle);
  // The icon's path is made from the entry, so the identifier and name are filled in before this.
  e.icon = store_icon(bundle, e, data_folder);
  e.path = path;
  e.added = now_seconds();
  e.file_stamp = std::move(stamp);
  return e;
}

// Refuses unsuitable files at once and gives each other file the next order number and a job. Each
// number must bring exactly one outcome to the channel, failed or not: launcher_tick holds back
// later numbers until it comes, and pending_adds goes down by one for each.
void launcher_add_files(LauncherState& state, const std::vector<fs::path>& paths) {
  if (!state.pool) state.pool = std::make_shared<LauncherAddPool>();
  for (const fs::path& path : paths) {
    std::string ext = launcher_lower_extension(path);
    if (ext != "ipa" && ext != "app") {
      launcher_notify(state, path_text(path) + " is not an .ipa or .app");
      continue;
    }
    // Stored absolute, so that the entry still works from another working folder.
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) absolute = path;
    if (!launcher_path_storable(path)) {
      add_failed(state, absolute, "its name cannot be kept in the library");
      continue;
    }
    ++state.pending_adds;
    uint64_t order = ++state.adds_ordered;
    // Held weakly, so a job that outlives the state finds no channel and drops its outcome.
    std::weak_ptr<LauncherChannel<AddOutcome>> sender = state.adds;
    auto job = [absolute, order, data = state.data_folder, emulator = state.emulator, sender, repaint = state.repaint] {
      AddOutcome outcome{absolute, launcher_add_app(absolute, data), order};
      auto* entry = std::get_if<LibraryEntry>(&outcome.result);
      // A 64-bit-only app already has its verdict, so the emulator is not started for it.
      if (entry && !emulator.empty() && !launcher_is_64bit_status(entry->status))
        outcome.check = launcher_run_check(emulator, absolute, data / "work");
      if (auto channel = sender.lock()) channel->send(std::move(outcome));
      repaint();
    };
    // The failure goes through the channel under the number already given, so the adds after it
    // are not held up.
    if (auto error = state.pool->submit(state.pool, std::move(job)))
      state.adds->send({absolute, "could not start a thread: " + *error, order});
  }
}

// A refusal set at the start stands in for the save, and nothing is written. An empty refusal also
// keeps this silent: launcher_start sets it after showing its own notice.
void launcher_save_and_report(LauncherState& state) {
  std::optional<std::string> error =
      state.save_refusal ? state.save_refusal : launcher_save_library(state.data_folder, state.library);
  if (error && !error->empty()) launcher_notify(state, "could not save the library: " + *error);
}

// Entry i of notice_times belongs to notice i, so both lists change together. The history runs
// newest first and outlasts the notices shown.
void launcher_notify(LauncherState& state, std::string text) {
  state.notice_times.resize(state.notices.size());
  auto now = std::chrono::steady_clock::now();
  if (state.notice_history.empty() || state.notice_history.front() != text) {
    state.notice_history.push_front(text);
    if (state.notice_history.size() > kLauncherNoticeHistory) state.notice_history.pop_back();
  }
  // The last notice repeated only has its time renewed, so a failure met again and again does not
  // push the others out.
  if (!state.notices.empty() && state.notices.back() == text) {
    state.notice_times.back() = now;
    return;
  }
  state.notices.push_back(std::move(text));
  state.notice_times.push_back(now);
  if (state.notices.size() > kLauncherNoticeLines) {
    state.notices.erase(state.notices.begin(), state.notices.end() - kLauncherNoticeLines);
    state.notice_times.erase(state.notice_times.begin(), state.notice_times.end() - kLauncherNoticeLines);
  }
}

void launcher_expire_notices(LauncherState& state, std::chrono::steady_clock::time_point now, bool all) {
  // Notices set directly (a cleared list refilled) count from now.
  state.notice_times.resize(state.notices.size(), now);
  // Goes from the back, so an erase moves only notices already looked at and the indices still to
  // come stay right.
  for (size_t i = state.notices.size(); i-- > 0;)
    if (all || now - state.notice_times[i] >= kLauncherNoticeSeconds) {
      state.notices.erase(state.notices.begin() + static_cast<std::ptrdiff_t>(i));
      state.notice_times.erase(state.notice_times.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Merges one finished add: a new card, a new file for a known app, or a refusal. The steps after
// the merge depend on it: the check finds its entry by path, and a waiting play needs the entry in
// the library.
void launcher_apply_add(LauncherState& state, AddOutcome outcome) {
  if (state.pending_adds > 0) --state.pending_adds;
  if (auto* error = std::get_if<std::string>(&outcome.result)) return add_failed(state, outcome.path, *error);
  LibraryEntry& added = std::get<LibraryEntry>(outcome.result);
  // An empty identifier names no app: such entries match by path only.
  auto match = std::find_if(state.library.begin(), state.library.end(), [&](const LibraryEntry& e) {
    return (!added.bundle_id.empty() && e.bundle_id == added.bundle_id) || launcher_same_path(e.path, added.path);
  });
  if (match == state.library.end()) {
    // store_icon may have written over a picture already at this path, so the path is listed even
    // for a new card.
    if (added.icon) state.stale_icons.push_back(*added.icon);
    state.library.push_back(std::move(added));
  } else {
    bool same_file = launcher_same_path(match->path, added.path);
    // A 64-bit-only file cannot take the place of another file of the app that runs; the card stays.
    if (!same_file && launcher_is_64bit_status(added.status) && !launcher_is_64bit_status(match->status) &&
        !launcher_missing_file(*match)) {
      launcher_notify(state, match->name + " keeps " + path_text(match->path) + ": " + path_text(added.path) +
                                 " is a " + std::string(kLauncher64BitReason));
      // This file does not enter the library, so a play waiting for it would wait for good.
      if (state.pending_play && launcher_same_path(*state.pending_play, added.path)) state.pending_play.reset();
      return;
    }
    if (added.icon) state.stale_icons.push_back(*added.icon);
    // A status belongs to the file it came from: the same file added again unchanged keeps it;
    // another file of the app, or the file changed since it was read, starts afresh, without the
    // old run's log and report. A 64-bit-only status is the file's own either way.
    bool unchanged = same_file && (match->file_stamp.empty() || match->file_stamp == added.file_stamp);
    // An entry without a recorded stamp counts as unchanged too. If either status is the
    // 64-bit-only one, the status just read stands.
    if (unchanged && !launcher_is_64bit_status(added.status) && !launcher_is_64bit_status(match->status)) {
      added.status = std::move(match->status);
    } else if (!unchanged) {
      std::error_code ec;
      // Removed while the match is still the old entry, as the log's path is made from it. A log
      // that was never written is no error.
      fs::remove(launcher_log_path(*match, state.data_folder), ec);
      if (state.report && launcher_same_path(state.report->path, match->path)) state.report.reset();
    }
    if (!same_file)
      launcher_notify(state, match->name + " now uses " + path_text(added.path) + " in place of " + path_text(match->path));
    // The entry just read has no play time, so the old one is carried over before the whole entry
    // is replaced.
    added.last_played = match->last_played;
    *match = std::move(added);
  }
  if (outcome.check) apply_add_check(state, outcome.path, *outcome.check);
  launcher_save_and_report(state);
  size_t index = 0;
  if (state.pending_play && find_by_path(state, *state.pending_play, &index)) {
    // Cleared before the start, so a start that fails is not tried again at the next add.
    state.pending_play.reset();
    start_run(state, index);
  }
}

// The order decides: damage goes before anything else, and the 64-bit message counts as
// unsupported even when the report does not say so. An unsupported app is named by its first
// listed item, or by the message when there is none; whatever remains is a crash.
AppStatus launcher_status_from_report(const EmulatorReport& report) {
  if (report.damaged) return {AppStatusKind::Damaged, {}};
  if (report.message == kLauncher64BitReason) return {AppStatusKind::Unsupported, report.message};
  if (report.unsupported)
    return {AppStatusKind::Unsupported, report.items.empty() ? report.message : report.items.front()};
  return {AppStatusKind::Crashed, report.message};
}

// Gives whether an entry changed, so that launcher_tick saves once for a whole batch. The path
// leaves `checking` even when its entry is gone, since launcher_tick reports work under way while
// any path is left there.
bool launcher_apply_check(LauncherState& state, CheckOutcome outcome) {
  std::erase_if(state.checking, [&](const fs::path& p) { return launcher_same_path(p, outcome.path); });
  LibraryEntry* entry = find_by_path(state, outcome.path);
  if (!entry) return false;
  entry->checked_with = state.identity;
  if (outcome.ok) {
    // Only entries with a failed status are picked for this check, so a pass puts the status back
    // to its default.
    entry->status = {};
  } else {
    entry->status = launcher_status_from_report(launcher_build_report(outcome.output));
    write_log(launcher_log_path(*entry, state.data_folder), outcome.output);
  }
  return true;
}

// Picks the entries whose failure was found by a different emulator; a verdict of the present one
// is not asked for twice.
std::vector<fs::path> launcher_recheck_paths(const std::vector<LibraryEntry>& library, const std::string& identity) {
  std::vector<fs::path> paths;
  for (const LibraryEntry& e : library) {
    AppStatusKind k = e.status.kind;
    bool failed = k == AppStatusKind::Unsupported || k == AppStatusKind::Crashed || k == AppStatusKind::Damaged;
    if (failed && e.checked_with != identity) paths.push_back(e.path);
  }
  return paths;
}

// Runs detached, one app after another, so its arguments are copies. The channel is locked only
// after each check: once the state is gone, the thread ends after the check under way.
void launcher_check_thread(std::vector<fs::path> paths, fs::path emulator, fs::path work,
                           std::weak_ptr<LauncherChannel<CheckOutcome>> sender, LauncherRepaint repaint) {
  for (fs::path& path : paths) {
    CheckResult r = launcher_run_check(emulator, path, work);
    auto channel = sender.lock();
    if (!channel) return;
    channel->send({std::move(path), std::move(r.output), r.passed});
    // Let go before the repaint, so this thread does not keep the channel alive during that call.
    channel.reset();
    repaint();
  }
}

// Only "no such file" and "not a directory" mean missing. Any other error, such as a denied
// permission, says nothing of the file, so nothing is returned and the start may go ahead.
std::optional<std::string> launcher_missing_file(const LibraryEntry& entry) {
  std::error_code ec;
  if (fs::exists(entry.path, ec) || (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory))
    return std::nullopt;
  return "the file " + path_text(entry.path) + " is missing";
}

void launcher_launch(LauncherState& state, size_t index) {
  if (state.running || index >= state.library.size()) return;
  LibraryEntry& entry = state.library[index];
  if (auto missing = launcher_missing_file(entry)) {
    launcher_notify(state, *missing);
    return;
  }
  // A file being read again starts when it has been read.
  if (state.pending_play && launcher_same_path(*state.pending_play, entry.path)) return;
  // The file changed since it was read, so it is read again first. The play waits in pending_play
  // until launcher_apply_add has merged the new entry and starts it.
  if (app_input_stamp(entry.path) != entry.file_stamp) {
    fs::path path = entry.path;
    // Set before the add, because add_failed may cancel it within that call.
    state.pending_play = path;
    launcher_add_files(state, {path});
    return;
  }
  start_run(state, index);
}

// The entry is found by the index noted at the start, so entries must keep their places during a
// run. launcher_apply_add does so: it replaces in place or appends.
void launcher_on_run_exit(LauncherState& state, FinishedRun finished) {
  if (finished.entry >= state.library.size()) return;
  LibraryEntry& entry = state.library[finished.entry];
  write_log(launcher_log_path(entry, state.data_folder), finished.output);
  entry.checked_with = state.identity;
  // A run the user stopped counts as played, not as a crash.
  if (finished.clean_exit || finished.stopped) {
    entry.status = {AppStatusKind::Played, {}};
  } else {
    EmulatorReport report = launcher_build_report(finished.output);
    // Taken from the report before it is moved into the view.
    entry.status = launcher_status_from_report(report);
    state.report = ReportView{entry.name, std::move(report), std::move(finished.output), entry.path};
  }
  launcher_save_and_report(state);
}

// Rebuilds the report from the stored log; a log that cannot be read gives an empty text. The
// normal-end message needs both a played status and a log that names no failure.
void launcher_show_details(LauncherState& state, size_t index) {
  if (index >= state.library.size()) return;
  const LibraryEntry& e = state.library[index];
  std::string text;
  if (auto bytes = host_read_own_file(launcher_log_path(e, state.data_folder))) text.assign(bytes->begin(), bytes->end());
  EmulatorReport report = launcher_build_report(text);
  bool normal = e.status.kind == AppStatusKind::Played && !launcher_report_names_failure(report);
  if (normal) report.message = std::string(kLauncherNormalEndMessage);
  state.report = ReportView{e.name, std::move(report), std::move(text), e.path, normal};
}

namespace {

// The path as launcher_same_path compares it: its non-empty components, each ended by a NUL
// (which no component holds), so equal keys are the same path.
std::string path_key(const fs::path& path) {
  std::string key;
  for (const fs::path& part : path)
    if (!part.empty()) key.append(part.native()).push_back('\0');
  return key;
}

}  // namespace

// Keeps rows where the user sees them though the fresh order has changed: shown paths first, in
// their shown order, then the rest in fresh order. With a fresh order of 2, 0, 1 and the paths of
// 0 and 1 shown, the result is 0, 1, 2.
std::vector<size_t> launcher_held_order(const std::vector<LibraryEntry>& library, const std::vector<fs::path>& shown) {
  std::vector<size_t> order, fresh = launcher_list_order(library);
  order.reserve(fresh.size());
  // Each path's entries in the fresh order: a shown path takes the first of its entries not taken
  // yet, so entries of one path keep their places too.
  std::unordered_map<std::string, std::vector<size_t>> by_path;
  by_path.reserve(fresh.size());
  // Filled from the end, so the back of each list is that path's first entry in the fresh order
  // and is cheap to take off.
  for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) by_path[path_key(library[*it].path)].push_back(*it);
  std::vector<bool> taken(library.size(), false);
  for (const fs::path& path : shown) {
    auto found = by_path.find(path_key(path));
    // A shown path with no entry left is passed over.
    if (found == by_path.end() || found->second.empty()) continue;
    size_t i = found->second.back();
    found->second.pop_back();
    order.push_back(i);
    taken[i] = true;
  }
  for (size_t i : fresh)
    if (!taken[i]) order.push_back(i);
  return order;
}

// Newest first by the later of the two times: an app added at 100 and played at 300 comes before
// one added at 200 and not played. Equal times keep the library's order.
std::vector<size_t> launcher_list_order(const std::vector<LibraryEntry>& library) {
  std::vector<size_t> order(library.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto key = [&](size_t i) { return std::max(library[i].added, library[i].last_played); };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) > key(b); });
  return order;
}

// The folder, emulator and repaint call are set first because the threads started below copy them.
// The library is loaded before the recheck list is drawn from it, and the arguments are added
// last.
void launcher_start(LauncherState& state, LauncherSetup setup) {
  state.data_folder = std::move(setup.data_folder);
  state.emulator = std::move(setup.emulator);
  state.repaint = std::move(setup.repaint);
  state.pool = std::make_shared<LauncherAddPool>();
  try {
    state.file_watch = std::make_unique<LauncherFileWatch>(state.repaint, std::chrono::seconds(1));
  } catch (const std::exception&) {
    // Without the watch a gone file shows at the next input.
  }

  LibraryLoad load = launcher_load_library(state.data_folder);
  state.library = std::move(load.entries);
  if (load.notice) launcher_notify(state, std::move(*load.notice));
  if (load.save_blocked) state.save_refusal = std::string(kLibraryBlockedText);

  // One launcher at a time writes a data folder's library; a second one keeps its hands off.
  std::error_code ec;
  fs::create_directories(state.data_folder, ec);
  // The lock lasts as long as this descriptor is open, so it is kept in the state. O_CLOEXEC keeps
  // it from a started emulator, which could otherwise hold the lock after the launcher has ended.
  state.lock_fd = open((state.data_folder / "launcher.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  const bool held = state.lock_fd >= 0 && flock(state.lock_fd, LOCK_EX | LOCK_NB) == 0;
  // Only EWOULDBLOCK means that another launcher holds the lock. A folder that cannot be locked
  // for another reason still has its library saved.
  if (!held && state.lock_fd >= 0 && errno == EWOULDBLOCK) {
    state.save_refusal = std::string();
    launcher_notify(state, "another launcher is using this library; changes made in this window are not saved");
  }
  // Only the launcher that holds the lock rewrites the library, so a temporary beside it is what
  // a killed launcher left half-written, never a save under way.
  if (held) host_remove_stale_temporaries(state.data_folder, "library.plist");

  state.identity = launcher_file_identity(state.emulator);
  std::vector<fs::path> recheck = launcher_recheck_paths(state.library, state.identity);
  if (!recheck.empty()) {
    // Filled before the thread starts, so each outcome finds its path here.
    state.checking = recheck;
    try {
      std::thread(launcher_check_thread, std::move(recheck), state.emulator, state.data_folder / "work",
                  std::weak_ptr(state.checks), state.repaint)
          .detach();
    } catch (const std::exception& e) {
      // No outcomes will come, and launcher_tick would otherwise report checks under way for good.
      state.checking.clear();
      launcher_notify(state, std::string("could not start a thread: ") + e.what());
    }
  }

  std::vector<fs::path> args = std::move(setup.arguments);
  // The flag counts only as the first argument. The file after it is added like the others and
  // also noted as the one to play.
  bool play = !args.empty() && args.front() == "--play";
  if (play) args.erase(args.begin());
  if (play && !args.empty()) {
    fs::path absolute = fs::absolute(args.front(), ec);
    // Made absolute as launcher_add_files does it, so the two paths compare equal.
    state.pending_play = ec ? args.front() : absolute;
  }
  launcher_add_files(state, args);
}

// Takes in whatever the threads have finished, then looks at the run. The result is true while a
// run, an add or a check is under way.
bool launcher_tick(LauncherState& state) {
  if (state.file_watch) {
    // Compared in place: a new list is made only when the library's paths changed.
    bool same = state.watched.size() == state.library.size();
    for (size_t i = 0; same && i < state.library.size(); ++i) same = state.watched[i].native() == state.library[i].path.native();
    if (!same) {
      std::vector<fs::path> paths;
      paths.reserve(state.library.size());
      for (const LibraryEntry& e : state.library) paths.push_back(e.path);
      state.file_watch->watch(state.watched = std::move(paths));
    }
  }
  // In the order the files were given: of files of one app, the one given last wins.
  for (AddOutcome& outcome : state.adds->take_all()) {
    // Numbers given by launcher_add_files are counted up before use, so 0 marks an outcome outside
    // the sequence, applied at once.
    if (outcome.order == 0) {
      launcher_apply_add(state, std::move(outcome));
      continue;
    }
    uint64_t order = outcome.order;
    state.adds_waiting.emplace(order, std::move(outcome));
  }
  // Applies only what follows without a gap. With adds_applied at 0, outcome 2 arriving first
  // waits, as 2 is above 0 + 1; once 1 is applied, 2 is within 1 + 1 and follows in the same loop.
  while (!state.adds_waiting.empty() && state.adds_waiting.begin()->first <= state.adds_applied + 1) {
    auto next = state.adds_waiting.extract(state.adds_waiting.begin());
    state.adds_applied = std::max(state.adds_applied, next.key());
    launcher_apply_add(state, std::move(next.mapped()));
  }
  bool checked = false;
  // The call stands on the right of |=, so it is made for every outcome, even after one has given
  // true.
  for (CheckOutcome& outcome : state.checks->take_all()) checked |= launcher_apply_check(state, std::move(outcome));
  if (checked) launcher_save_and_report(state);
  if (state.running) {
    if (std::optional<FinishedRun> finished = launcher_poll_run(*state.running)) {
      state.running.reset();
      launcher_on_run_exit(state, std::move(*finished));
    }
  }
  return state.running || state.pending_adds > 0 || !state.checking.empty();
}

// A run still going is stopped here and recorded and saved like any other end, so its log and
// status are not lost.
void launcher_on_exit(LauncherState& state) {
  if (!state.running) return;
  RunningApp run = std::move(*state.running);
  state.running.reset();
  launcher_on_run_exit(state, launcher_stop_run(run));
}

}  // namespace vh
