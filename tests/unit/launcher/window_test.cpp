// The real launcher as a child on a private X display, with a fresh data folder and the real
// emulator beside it, playing the small apps of tests/guest/launcher.
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <fstream>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "common/host_file.h"
#include "common/png.h"
#include "host/private_display.h"
#include "host/x_input.h"
#include "launcher/launcher.h"
#include "launcher/library.h"
#include "launcher/look.h"
#include "launcher/runner.h"
#include "launcher_test_util.h"
#include "x_close.h"

namespace vh {
namespace {
namespace fs = std::filesystem;
using test::await_true;
const fs::path kApps = VH_LAUNCHER_APPS;

struct Child {
  pid_t pid = -1;
  std::string err;
};

class LauncherWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error = display_.start();
    if (!error.empty()) GTEST_SKIP() << error;
  }
  static void TearDownTestSuite() { display_.stop(); }

  void SetUp() override {
    if (!fs::exists(kApps / "LauncherGreeter.ipa")) GTEST_SKIP() << "guest apps not built";
    dir_ = fs::temp_directory_path() / ("vh_launcher_window_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    data_ = dir_ / "xdg" / "Vornhaven";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Starts the launcher; screenshot is the value of VORNHAVEN_LAUNCHER_SCREENSHOT, if any.
  pid_t start(std::vector<std::string> args, std::optional<std::string> screenshot) {
    pid_t pid = fork();
    if (pid == 0) {
      setenv("XDG_DATA_HOME", (dir_ / "xdg").c_str(), 1);
      if (screenshot) setenv("VORNHAVEN_LAUNCHER_SCREENSHOT", screenshot->c_str(), 1);
      int err = open((dir_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      if (chdir(dir_.c_str()) != 0) _exit(126);
      std::vector<char*> argv{const_cast<char*>(VH_LAUNCHER)};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(VH_LAUNCHER, argv.data());
      _exit(127);
    }
    return pid;
  }

  // The exit status, or -1 after the timeout (the child is then killed).
  int wait(pid_t pid, int seconds = 60) {
    for (int i = 0; i < seconds * 50; ++i) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }

  // Starts the launcher and waits for its window. When the private display refuses connections
  // (seen on loaded machines: the launcher then ends at once with "x11 not available"), a fresh
  // display is started and the launcher tried again.
  unsigned long start_with_window(const std::vector<std::string>& args, pid_t& pid);

  std::vector<LibraryEntry> library() { return launcher_load_library(data_).entries; }
  std::string file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }

  static inline test::PrivateDisplay display_;
  fs::path dir_, data_;
};

// A display number that no X server holds: neither its socket nor its lock file exists.
std::string unused_display() {
  for (int n = 57;; ++n)
    if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) && !fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
      return ":" + std::to_string(n);
}

// Without a display, or with one that does not answer, both programs say so in the same one line
// before their window library starts (which would print its own complaints first) and end with 1.
TEST_F(LauncherWindow, WithoutADisplayItSaysWhyAndEnds) {
  const std::string hint = " (set DISPLAY to a running X server, or run under xvfb-run)\n";
  const std::string dead = unused_display();
  const std::string window_app = VH_WINDOW_APP;
  struct Case {
    std::vector<std::string> argv;
    std::optional<std::string> display;
    std::string err;
  };
  const std::vector<std::string> launcher = {VH_LAUNCHER};
  const std::vector<std::string> emulator = {VH_EMULATOR, "run", window_app, "--work", (dir_ / "work").string()};
  const Case cases[] = {
      {launcher, std::nullopt, "error: no X display" + hint},
      {launcher, dead, "error: cannot open the X display " + dead + hint},
      {emulator, std::nullopt, "error: no X display" + hint},
      {emulator, dead, "error: cannot open the X display " + dead + hint},
  };
  for (const Case& c : cases) {
    if (c.argv.size() > 1 && !fs::exists(window_app)) continue;  // guest apps not built
    pid_t pid = fork();
    if (pid == 0) {
      setenv("XDG_DATA_HOME", (dir_ / "xdg").c_str(), 1);
      if (c.display) setenv("DISPLAY", c.display->c_str(), 1);
      else unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      int err = open((dir_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      dup2(open("/dev/null", O_WRONLY), 1);
      std::vector<char*> argv;
      for (const std::string& a : c.argv) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    EXPECT_EQ(wait(pid), 1) << c.argv[0] << " " << c.display.value_or("(none)");
    EXPECT_EQ(file(dir_ / "stderr"), c.err) << c.argv[0];
  }
}

TEST_F(LauncherWindow, ScreenshotModePhotographsTheWindow) {
  fs::path shot = dir_ / "shot.png";
  EXPECT_EQ(wait(start({(kApps / "LauncherGreeter.app").string(), "notes.pdf"}, shot.string())), 0);
  std::vector<uint8_t> bytes = host_read_own_file(shot).value_or(std::vector<uint8_t>());
  auto decoded = png_decode(bytes);
  ASSERT_TRUE(std::holds_alternative<CgImageState>(decoded));
  EXPECT_EQ(std::get<CgImageState>(decoded).width, 960u);
  EXPECT_EQ(std::get<CgImageState>(decoded).height, 660u);
  ASSERT_EQ(library().size(), 1u);
  EXPECT_EQ(library()[0].name, "Greeter");
  EXPECT_EQ(wait(start({}, "")), 0);  // an empty path: the write fails quietly
}

TEST_F(LauncherWindow, PlayRecordsStatusesLogsAndTheIdentity) {
  struct Case {
    const char* app;
    const char* status_prefix;
    const char* log_text;
  } cases[] = {
      {"LauncherGreeter.ipa", "played", "hello from the greeter\n"},
      {"LauncherFault.app", "crashed:WRITE_UNMAPPED at pc ", "storing\n"},
      {"LauncherMissing.app", "unsupported:Function vh_test_never_implemented()", "calling\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wait(start({"--play", (kApps / c.app).string()}, (dir_ / "s.png").string())), 0) << c.app;
  }
  std::vector<LibraryEntry> lib = library();
  ASSERT_EQ(lib.size(), 3u);
  std::string xml = file(data_ / "library.plist");
  EXPECT_LT(xml.find("<key>path</key>"), xml.find("<key>checked_with</key>"));
  std::string identity = launcher_file_identity(VH_EMULATOR);
  for (size_t i = 0; i < 3; ++i) {
    LibraryEntry& e = lib[i];
    EXPECT_TRUE(launcher_status_text(e.status).starts_with(cases[i].status_prefix)) << launcher_status_text(e.status);
    EXPECT_EQ(e.checked_with, identity);
    EXPECT_GT(e.last_played, 0u);
    EXPECT_NE(file(launcher_log_path(e, data_)).find(cases[i].log_text), std::string::npos) << e.bundle_id;
  }
}

TEST_F(LauncherWindow, CrashedAppsOfAnotherEmulatorAreRecheckedAtStartUp) {
  LibraryEntry e;
  e.path = kApps / "LauncherGreeter.app";
  e.bundle_id = "com.vornhaven.test.LauncherGreeter";
  e.status = {AppStatusKind::Crashed, "old"};
  e.checked_with = "1-1";
  ASSERT_FALSE(launcher_save_library(data_, {e}));
  pid_t pid = start({}, std::nullopt);
  await_true([&] { return library()[0].status.kind == AppStatusKind::New; });
  EXPECT_EQ(library()[0].status.kind, AppStatusKind::New);
  EXPECT_EQ(library()[0].checked_with, launcher_file_identity(VH_EMULATOR));
  ASSERT_TRUE(launcher_test_close_window("Vornhaven"));
  EXPECT_EQ(wait(pid), 0);
}

TEST_F(LauncherWindow, ClosingTheWindowStopsTheRunningApp) {
  pid_t pid = start({"--play", (kApps / "LauncherLoop.app").string()}, std::nullopt);
  fs::path log_file = data_ / "logs" / "com.vornhaven.test.LauncherLoop.log";
  // Running: last_played is saved at the launch.
  await_true([&] { return !library().empty() && library()[0].last_played != 0; });
  // The app has printed its line (it then makes a file in its sandbox; a loaded machine may take a
  // while to start it).
  fs::path looping = data_ / "work" / "sandbox" / "com.vornhaven.test.LauncherLoop" / "Documents" / "looping";
  await_true([&] { return fs::exists(looping); });
  ASSERT_TRUE(fs::exists(looping));
  ASSERT_TRUE(launcher_test_close_window("Vornhaven"));
  EXPECT_EQ(wait(pid), 0);
  ASSERT_EQ(library().size(), 1u);
  EXPECT_EQ(library()[0].status.kind, AppStatusKind::Played);
  EXPECT_EQ(file(log_file), "looping\n");
}

}  // namespace
}  // namespace vh

namespace vh {
namespace {

TEST_F(LauncherWindow, DroppedFilesAreAddedAndTheOverlayShowsWhileHovering) {
  pid_t pid = start({}, std::nullopt);
  await_true([] { return launcher_test_find_window("Vornhaven") != 0; });
  std::array<int, 3> stroke{};
  std::string app = (kApps / "LauncherGreeter.app").string(), pdf = (dir_ / "notes.pdf").string();
  // The stroke lies 18 to 20 points in from the left edge: the pixel there is read until it shows.
  ASSERT_TRUE(launcher_test_drag_files("Vornhaven", {app, pdf}, 19, 330, [&](std::array<int, 3> rgb) {
    stroke = rgb;
    return stroke[0] > 120 && stroke[2] > 200;
  }));
  EXPECT_GT(stroke[0], 120);
  EXPECT_GT(stroke[2], 200);
  await_true([&] { return !library().empty(); });
  ASSERT_EQ(library().size(), 1u);
  EXPECT_TRUE(launcher_same_path(library()[0].path, app));
  ASSERT_TRUE(launcher_test_close_window("Vornhaven"));
  EXPECT_EQ(wait(pid), 0);
}

}  // namespace
}  // namespace vh

namespace vh {
namespace {

struct LauncherColorProbe {
  int r, g, b;
};

// One region of the window and the colour every pixel of it must have, within tol per channel.
struct Probe {
  const char* what;
  int x0, y0, x1, y1;  // inclusive
  int r, g, b, tol = 3;
};

struct Grab {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
};

Grab grab(unsigned long window) {
  Grab g;
  g.pixels = launcher_test_grab(window, g.width, g.height);
  return g;
}

// The number of pixels of the probe's region that miss its colour, and the first of them.
int probe_misses(const Grab& g, const Probe& p, std::string* first = nullptr) {
  int bad = 0;
  for (int y = p.y0; y <= p.y1; ++y)
    for (int x = p.x0; x <= p.x1; ++x) {
      if (x >= g.width || y >= g.height) return -1;
      uint32_t v = g.pixels[size_t(y) * size_t(g.width) + size_t(x)];
      int r = int(v >> 16), gr = int((v >> 8) & 255), b = int(v & 255);
      if (std::abs(r - p.r) > p.tol || std::abs(gr - p.g) > p.tol || std::abs(b - p.b) > p.tol) {
        if (!bad++ && first)
          *first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(r) + " " + std::to_string(gr) +
                   " " + std::to_string(b);
      }
    }
  return bad;
}

// Grabs the window until the condition holds of the grab (the launcher draws what it was told a
// frame or more later, and later still on a loaded machine), for a minute at most; the last grab.
Grab await_grab(unsigned long window, const std::function<bool(const Grab&)>& done) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  Grab g = grab(window);
  while (!done(g) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    g = grab(window);
  }
  return g;
}

// Grabs the window until every probe holds (or the minute is over); the last grab.
Grab await_probes(unsigned long window, std::initializer_list<Probe> probes, int width = -1) {
  std::vector<Probe> list(probes);
  return await_grab(window, [&](const Grab& g) {
    if (width >= 0 && g.width != width) return false;
    for (const Probe& p : list)
      if (probe_misses(g, p) != 0) return false;
    return true;
  });
}

void expect_probes(const Grab& g, std::initializer_list<Probe> probes) {
  for (const Probe& p : probes) {
    std::string first;
    int bad = probe_misses(g, p, &first);
    ASSERT_GE(bad, 0) << p.what << " lies outside the window";
    EXPECT_EQ(bad, 0) << p.what << " first at " << first;
  }
}

// Waits for the probes to hold, then checks them (a failure names the probes that never held);
// the grab that held.
Grab expect_probes_soon(unsigned long window, std::initializer_list<Probe> probes, int width = -1) {
  Grab g = await_probes(window, probes, width);
  expect_probes(g, probes);
  return g;
}

// Waits until the window shows up; 0 when the launcher ended first.
unsigned long await_window(pid_t pid) {
  unsigned long w = 0;
  await_true([&] {
    if ((w = launcher_test_find_window("Vornhaven"))) return true;
    siginfo_t info{};
    return waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
  });
  return w;
}

unsigned long LauncherWindow::start_with_window(const std::vector<std::string>& args, pid_t& pid) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    pid = start(args, std::nullopt);
    if (unsigned long w = await_window(pid)) return w;
    if (file(dir_ / "stderr").find("x11 not available") == std::string::npos) return 0;
    wait(pid, 5);
    display_.stop();
    if (!display_.start().empty()) return 0;
  }
  return 0;
}

TEST_F(LauncherWindow, EmptyLibraryProbesAtBothSizes) {
  pid_t pid = -1;
  unsigned long w = start_with_window({}, pid);
  ASSERT_NE(w, 0u) << file(dir_ / "stderr");
  test::x_move(w, 5, 650);  // in the footer, away from the zone
  Grab g = expect_probes_soon(w, {
                       {"header fill", 400, 4, 540, 12, 3, 3, 8},
                       {"gradient left end", 0, 74, 2, 75, 169, 127, 245},
                       {"gradient middle", 479, 74, 480, 75, 212, 64, 176},
                       {"gradient right end", 957, 74, 959, 75, 255, 0, 106},
                       {"footer border", 300, 614, 600, 614, 38, 38, 56},
                       {"zone fill", 100, 150, 300, 200, 9, 9, 17},
                       {"zone border at rest", 50, 200, 50, 400, 38, 38, 56, 6},
                   }, 960);
  ASSERT_EQ(g.width, 960);
  test::x_move(w, 480, 520);
  expect_probes_soon(w, {{"zone border under the pointer", 50, 200, 50, 400, 169, 127, 245, 12}});

  launcher_test_resize(w, 640, 440);
  test::x_move(w, 5, 430);
  g = expect_probes_soon(w, {
                       {"zone fill from y 104", 100, 107, 300, 112, 9, 9, 17},
                       {"zone top border", 100, 104, 300, 104, 38, 38, 56, 6},
                       {"above the zone", 100, 80, 300, 101, 3, 3, 8},
                       {"below the zone (262 high)", 100, 369, 300, 392, 3, 3, 8},
                       {"zone fill above its bottom", 100, 355, 300, 362, 9, 9, 17},
                       {"tray arrow shaft", 319, 145, 320, 155, 255, 255, 255},
                   }, 640);
  ASSERT_EQ(g.width, 640);
  ASSERT_EQ(g.height, 440);
  ASSERT_TRUE(launcher_test_close_window("Vornhaven"));
  EXPECT_EQ(wait(pid), 0);
}


bool near(uint32_t v, LauncherColorProbe c, int tol) {
  return std::abs(int(v >> 16) - c.r) <= tol && std::abs(int((v >> 8) & 255) - c.g) <= tol &&
         std::abs(int(v & 255) - c.b) <= tol;
}

// Runs of pixels of a colour along row y between x0 and x1, as (first, last) pairs.
std::vector<std::pair<int, int>> runs(const Grab& g, int y, LauncherColorProbe c, int tol, int x0 = 0, int x1 = -1) {
  std::vector<std::pair<int, int>> out;
  if (x1 < 0) x1 = g.width - 1;
  for (int x = x0; x <= x1; ++x) {
    if (!near(g.pixels[size_t(y) * size_t(g.width) + size_t(x)], c, tol)) continue;
    if (!out.empty() && out.back().second == x - 1)
      out.back().second = x;
    else
      out.push_back({x, x});
  }
  return out;
}

// The outlined pills between x0 and x1 whose border crosses rows y0..y1, as column spans: a column
// belongs to one when it holds a pixel of the outline colour blended over the dark fill.
std::vector<std::pair<int, int>> pills(const Grab& g, int y0, int y1, int x0, int x1) {
  std::vector<std::pair<int, int>> out;
  for (int x = x0; x <= x1; ++x) {
    bool hit = false;
    for (int y = y0; y <= y1 && !hit; ++y) {
      uint32_t v = g.pixels[size_t(y) * size_t(g.width) + size_t(x)];
      int r = int(v >> 16), gr = int((v >> 8) & 255), b = int(v & 255);
      hit = b >= 40 && b - r >= 15 && std::abs(r - gr) <= 4 && r <= 90;  // text and white edges stay under 12
    }
    if (!hit) continue;
    if (!out.empty() && out.back().second >= x - 3)
      out.back().second = x;
    else
      out.push_back({x, x});
  }
  return out;
}

// The end of the white run around x on row y.
int white_end(const Grab& g, int x, int y) {
  while (x + 1 < g.width && near(g.pixels[size_t(y) * size_t(g.width) + size_t(x + 1)], {255, 255, 255}, 4)) ++x;
  return x;
}

// A click at (x, y). The launcher takes the press and the release in frames of their own; the
// pointer stays there until the caller has waited for what the click does.
void click(unsigned long w, int x, int y) {
  test::x_move(w, x, y);
  test::x_button(1, true);
  test::x_button(1, false);
}

constexpr LauncherColorProbe kWhite{255, 255, 255}, kOutline{72, 72, 100};

// The centre of the first white run at least 60 pixels long on row y.
int white_button(const Grab& g, int y, int x0 = 0, int x1 = -1) {
  for (auto [a, b] : runs(g, y, kWhite, 4, x0, x1))
    if (b - a >= 60) return (a + b) / 2;
  return -1;
}

// The file dialog's fill below its list, beside its buttons, where the window is bare without it.
bool dialog_open(const Grab& g) {
  return probe_misses(g, {"file dialog", 470, 515, 490, 520, 13, 13, 24}) == 0;
}

TEST_F(LauncherWindow, ScriptedAddLaunchReportSearchAndRemove) {
  pid_t pid = -1;
  unsigned long w = start_with_window({(kApps / "LauncherFault.app").string()}, pid);
  ASSERT_NE(w, 0u) << file(dir_ / "stderr");
  auto await_library = [&](const std::function<bool(const std::vector<LibraryEntry>&)>& done) {
    return await_true([&] { return done(library()); });
  };
  ASSERT_TRUE(await_library([](auto& l) { return l.size() == 1; }));

  // "+  Add apps", a typed path once the dialog shows, and Return: the app is added.
  fs::path greeter = kApps / "LauncherGreeter.ipa";
  click(w, 960 - 22 - 75, 38);
  ASSERT_TRUE(dialog_open(await_grab(w, dialog_open)));
  launcher_test_type(greeter.string() + "\n");
  ASSERT_TRUE(await_library([](auto& l) { return l.size() == 2; }));
  auto entry = [&](const std::string& name) {
    for (const LibraryEntry& e : library())
      if (e.name == name) return e;
    return LibraryEntry{};
  };
  EXPECT_TRUE(launcher_same_path(entry("Greeter").path, greeter));

  // Cards are told apart by their number: the second card's outline shows while both are listed,
  // and each search below keeps one of the two apps, from its first letter on.
  const int search_x = 960 - 22 - 150 - 10 - 110, card_mid = 76 + 14 + 48, second_card = 76 + 14 + 96 + 10 + 48;
  auto cards_drawn = [&](size_t n) {
    return [=](const Grab& g) { return runs(g, second_card, kOutline, 6).empty() == (n == 1) && !dialog_open(g); };
  };
  ASSERT_TRUE(cards_drawn(2)(await_grab(w, cards_drawn(2))));

  // A search in capitals keeps only the greeter; Launch plays it.
  click(w, search_x, 38);
  launcher_test_type("GREET");
  Grab g = await_grab(w, cards_drawn(1));
  EXPECT_TRUE(runs(g, second_card, kOutline, 6).empty()) << "one card only";
  int launch = white_button(g, card_mid - 13, 400);
  ASSERT_GT(launch, 0);
  click(w, launch, card_mid);
  ASSERT_TRUE(await_library([&](auto&) { return entry("Greeter").status.kind == AppStatusKind::Played; }));

  // The crashing app opens the report window; "Copy report" puts its text on the clipboard.
  click(w, search_x, 38);
  launcher_test_type("\b\b\b\b\b\b\b");  // more than enough
  ASSERT_TRUE(cards_drawn(2)(await_grab(w, cards_drawn(2))));
  launcher_test_type("fault");
  g = await_grab(w, [&](const Grab& shot) { return cards_drawn(1)(shot) && white_button(shot, card_mid - 13, 400) > 0; });
  launch = white_button(g, card_mid - 13, 400);
  ASSERT_GT(launch, 0);
  click(w, launch, card_mid);
  ASSERT_TRUE(await_library([&](auto&) { return entry("LauncherFault").status.kind == AppStatusKind::Crashed; }));
  g = expect_probes_soon(w, {{"beside the report window", 164, 330, 167, 330, 3, 3, 8},
                             {"report window left", 172, 330, 175, 330, 13, 13, 24},
                             {"report window right", 784, 330, 787, 330, 13, 13, 24},
                             {"beside it on the right", 793, 330, 796, 330, 3, 3, 8}});
  int row = -1, copy = -1;
  for (int y = 640; y > 200 && copy < 0; --y)
    if ((copy = white_button(g, y, 170, 790)) >= 0) row = y;
  ASSERT_GT(copy, 0);
  click(w, copy, row);
  std::string log = file(launcher_log_path(entry("LauncherFault"), data_));
  ReportView view{"LauncherFault", launcher_build_report(log), log, {}};
  std::string report = launcher_report_text(view);
  await_true([&] { return launcher_test_clipboard().value_or("none") == report; });
  EXPECT_EQ(launcher_test_clipboard().value_or("none"), report);
  auto close_report = [&](const Grab& shot, int bottom) {
    auto found = pills(shot, bottom - 28, bottom, white_end(shot, copy, bottom) + 4, 785);
    ASSERT_EQ(found.size(), 2u);  // "Copy full log" and "Close"
    click(w, (found[1].first + found[1].second) / 2, bottom - 12);
  };
  close_report(g, row);
  g = expect_probes_soon(w, {{"report closed", 172, 330, 175, 330, 3, 3, 8}});

  // Details reopens it from the log; Remove takes the entry out.
  launch = white_button(g, card_mid - 13, 400);
  auto buttons = pills(g, card_mid - 16, card_mid + 16, white_end(g, launch, card_mid - 13) + 4, 930);
  ASSERT_EQ(buttons.size(), 2u);  // Details and Remove
  click(w, (buttons[0].first + buttons[0].second) / 2, card_mid);
  g = expect_probes_soon(w, {{"report again", 172, 330, 175, 330, 13, 13, 24}});
  row = -1, copy = -1;
  for (int y = 640; y > 200 && copy < 0; --y)
    if ((copy = white_button(g, y, 170, 790)) >= 0) row = y;
  close_report(g, row);
  expect_probes_soon(w, {{"report closed", 172, 330, 175, 330, 3, 3, 8}});
  click(w, (buttons[1].first + buttons[1].second) / 2, card_mid);
  ASSERT_TRUE(await_library([](auto& l) { return l.size() == 1; }));
  EXPECT_EQ(library()[0].name, "Greeter");

  // Cancel in the dialog changes nothing.
  click(w, 960 - 22 - 75, 38);
  ASSERT_TRUE(dialog_open(await_grab(w, dialog_open)));
  launcher_test_type("\x1b");
  expect_probes_soon(w, {{"file dialog closed", 470, 515, 490, 520, 3, 3, 8}});
  EXPECT_EQ(library().size(), 1u);
  ASSERT_TRUE(launcher_test_close_window("Vornhaven"));
  EXPECT_EQ(wait(pid), 0);
}

// A run that ended normally is no failure: its Details show it in the green of a good end, not the
// red "Stopped" of a run that stopped without a report.
TEST_F(LauncherWindow, DetailsOfANormalEndAreNoFailure) {
  pid_t pid = -1;
  unsigned long w = start_with_window({"--play", (kApps / "LauncherGreeter.ipa").string()}, pid);
  ASSERT_NE(w, 0u) << file(dir_ / "stderr");
  await_true([&] { return !library().empty() && library()[0].status.kind == AppStatusKind::Played; });
  ASSERT_EQ(library()[0].status.kind, AppStatusKind::Played);
  const int card_mid = 76 + 14 + 48;
  std::vector<std::pair<int, int>> buttons;
  await_grab(w, [&](const Grab& g) {
    int launch = white_button(g, card_mid - 13, 400);
    if (launch > 0) buttons = pills(g, card_mid - 16, card_mid + 16, white_end(g, launch, card_mid - 13) + 4, 930);
    return buttons.size() == 2;  // Details and Remove, once the log is there
  });
  ASSERT_EQ(buttons.size(), 2u);
  click(w, (buttons[0].first + buttons[0].second) / 2, card_mid);
  Grab g = expect_probes_soon(w, {{"report window left", 172, 330, 175, 330, 13, 13, 24}});
  int green = 0;
  for (int y = 200; y < 460; ++y)
    for (int x = 180; x < 780; ++x) green += near(g.pixels[size_t(y) * size_t(g.width) + size_t(x)], {96, 214, 150}, 40);
  EXPECT_GT(green, 0) << "the report's badge is the green of a good end";
  ASSERT_TRUE(launcher_test_close_window("Vornhaven"));
  EXPECT_EQ(wait(pid), 0);
}

// A double click on Remove removes one app: the second click lands on the card that slid under
// the pointer, within the double-click interval of the removal, and does nothing.
TEST_F(LauncherWindow, TwoQuickClicksOnRemoveRemoveOneApp) {
  std::vector<LibraryEntry> entries;
  for (const char* name : {"LauncherGreeter", "LauncherFault", "LauncherLoop"}) {
    LibraryEntry e;
    e.path = kApps / (std::string(name) + ".app");
    e.name = name;
    e.bundle_id = std::string("com.vornhaven.test.") + name;
    e.added = 100 - entries.size();  // listed in this order
    entries.push_back(e);
  }
  ASSERT_FALSE(launcher_save_library(data_, entries).has_value());
  pid_t pid = -1;
  unsigned long w = start_with_window({}, pid);
  ASSERT_NE(w, 0u) << file(dir_ / "stderr");
  const int card_mid = 76 + 14 + 48;
  Grab g = await_grab(w, [&](const Grab& shot) { return white_button(shot, card_mid - 13, 400) > 0; });
  int launch = white_button(g, card_mid - 13, 400);
  ASSERT_GT(launch, 0);
  auto remove = pills(g, card_mid - 16, card_mid + 16, white_end(g, launch, card_mid - 13) + 4, 930);
  ASSERT_EQ(remove.size(), 1u);  // no log yet: Remove alone
  // The pointer stays on the button throughout: the launcher reads where it is when it takes a
  // click, which may be after the test has sent more.
  int x = (remove[0].first + remove[0].second) / 2;
  auto double_click = std::chrono::steady_clock::now();
  click(w, x, card_mid);
  click(w, x, card_mid);
  await_true([&] { return library().size() <= 2; });  // the first click was taken where it was made
  // Once the double-click interval (0.3 s) is over, a click on the second card's Remove removes
  // the last app; with it taken, so were the two clicks before it.
  std::this_thread::sleep_until(double_click + std::chrono::milliseconds(600));
  click(w, x, card_mid + 96 + 10);
  auto names = [&] {
    std::vector<std::string> out;
    for (const LibraryEntry& e : library()) out.push_back(e.name);
    return out;
  };
  await_true([&] { return names() == std::vector<std::string>{"LauncherFault"}; });
  EXPECT_EQ(names(), std::vector<std::string>{"LauncherFault"});
  ASSERT_TRUE(launcher_test_close_window("Vornhaven"));
  EXPECT_EQ(wait(pid), 0);
}

// A double click on a card, away from its buttons, launches it.
TEST_F(LauncherWindow, ADoubleClickOnACardLaunchesIt) {
  pid_t pid = -1;
  unsigned long w = start_with_window({(kApps / "LauncherGreeter.ipa").string()}, pid);
  ASSERT_NE(w, 0u) << file(dir_ / "stderr");
  await_true([&] { return !library().empty(); });
  ASSERT_EQ(library().size(), 1u);
  const int card_mid = 76 + 14 + 48;
  await_grab(w, [&](const Grab& g) { return white_button(g, card_mid - 13, 400) > 0; });
  click(w, 200, card_mid);  // on the name column
  click(w, 200, card_mid);
  await_true([&] { return library()[0].status.kind == AppStatusKind::Played; });
  EXPECT_EQ(library()[0].status.kind, AppStatusKind::Played);
  ASSERT_TRUE(launcher_test_close_window("Vornhaven"));
  EXPECT_EQ(wait(pid), 0);
}

TEST_F(LauncherWindow, RunningAppShowsInTheFooterAndItsCardUntilStop) {
  pid_t pid = -1;
  unsigned long w = start_with_window({(kApps / "LauncherLoop.app").string()}, pid);
  ASSERT_NE(w, 0u) << file(dir_ / "stderr");
  await_true([&] { return !library().empty(); });
  ASSERT_EQ(library().size(), 1u);
  const int card_mid = 76 + 14 + 48;
  int launch = white_button(await_grab(w, [&](const Grab& g) { return white_button(g, card_mid - 13, 400) > 0; }),
                            card_mid - 13, 400);
  ASSERT_GT(launch, 0);
  click(w, launch, card_mid);
  // Running (the pointer leaves the card once the click is taken: the running card never gets the
  // hover outline anyway).
  await_probes(w, {{"running card's green border", 300, 90, 600, 90, 96, 214, 150, 6}});
  test::x_move(w, 480, 500);
  Grab g = expect_probes_soon(w, {{"running card's green border", 300, 90, 600, 90, 96, 214, 150, 6},
                                  {"card fill", 300, 95, 600, 100, 13, 13, 24}});
  EXPECT_LT(white_button(g, card_mid - 13, 400), 0) << "the launch button is drawn disabled";
  // Stop: the one outlined pill in the footer's left half.
  auto stop = pills(g, 660 - 46 + 4, 660 - 4, 100, 480);
  ASSERT_EQ(stop.size(), 1u);
  click(w, (stop[0].first + stop[0].second) / 2, 660 - 23);
  await_true([&] { return library()[0].status.kind == AppStatusKind::Played; });
  EXPECT_EQ(library()[0].status.kind, AppStatusKind::Played);
  EXPECT_GT(white_button(await_grab(w, [&](const Grab& shot) { return white_button(shot, card_mid - 13, 400) > 0; }),
                         card_mid - 13, 400),
            0)
      << "launch enabled again";
  ASSERT_TRUE(launcher_test_close_window("Vornhaven"));
  EXPECT_EQ(wait(pid), 0);
}

TEST_F(LauncherWindow, TwoHundredCardsDrawAndOddEntriesKeepTheLayout) {
  std::vector<LibraryEntry> entries(200);
  fs::create_directories(data_);
  for (size_t i = 0; i < entries.size(); ++i) {
    LibraryEntry& e = entries[i];
    e.path = kApps / "LauncherGreeter.app";
    e.name = "Game " + std::to_string(i);
    e.bundle_id = "com.example.g" + std::to_string(i);
    e.added = 1000 + i;
  }
  // The newest entries, on screen: a name far too long, control characters and a new glyph, an
  // empty name, an icon that is no PNG and one that is missing.
  entries[199].name = std::string(400, 'W');
  entries[198].name = "Tab\there\nnewline \u0416";
  entries[197].name = "";
  std::ofstream(dir_ / "broken.png") << "not a png";
  entries[199].icon = dir_ / "broken.png";
  entries[198].icon = dir_ / "missing.png";
  ASSERT_FALSE(launcher_save_library(data_, entries).has_value());
  fs::path shot = dir_ / "shot.png";
  ASSERT_EQ(wait(start({}, shot.string())), 0) << file(dir_ / "stderr");
  auto decoded = png_decode(host_read_own_file(shot).value_or(std::vector<uint8_t>()));
  ASSERT_TRUE(std::holds_alternative<CgImageState>(decoded));
  const CgImageState& image = std::get<CgImageState>(decoded);
  Grab g{{}, int(image.width), int(image.height)};
  for (size_t i = 0; i + 3 < image.pixels.size(); i += 4)
    g.pixels.push_back(uint32_t(image.pixels[i]) << 16 | uint32_t(image.pixels[i + 1]) << 8 | image.pixels[i + 2]);
  // Three cards of one height each, 10 apart, the placeholders' gradient ends on each.
  for (int k = 0; k < 3; ++k) {
    int top = 76 + 14 + k * 106;
    expect_probes(g, {{"placeholder left end", 36, top + 20, 37, top + 60, 169, 127, 245},
                      {"placeholder right end", 102, top + 20, 103, top + 30, 255, 2, 109, 4},
                      {"gap between cards", 300, top + 96 + 2, 600, top + 96 + 7, 3, 3, 8}});
  }
}
}  // namespace
}  // namespace vh
