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
#include "launcher/launcher.h"
#include "launcher/library.h"
#include "launcher/runner.h"
#include "x_close.h"

namespace vh {
namespace {
namespace fs = std::filesystem;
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
  pid_t start(std::vector<std::string> args, std::optional<std::string> screenshot, bool display = true) {
    pid_t pid = fork();
    if (pid == 0) {
      setenv("XDG_DATA_HOME", (dir_ / "xdg").c_str(), 1);
      if (screenshot) setenv("VORNHAVEN_LAUNCHER_SCREENSHOT", screenshot->c_str(), 1);
      if (!display) unsetenv("DISPLAY");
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

  std::vector<LibraryEntry> library() { return launcher_load_library(data_).entries; }
  std::string file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }

  static inline test::PrivateDisplay display_;
  fs::path dir_, data_;
};

TEST_F(LauncherWindow, WithoutADisplayItSaysWhyAndEnds) {
  EXPECT_EQ(wait(start({}, std::nullopt, false)), 1);
  std::string err = file(dir_ / "stderr");
  EXPECT_TRUE(err.starts_with("Error: ")) << err;
  EXPECT_TRUE(err.ends_with("\n"));
}

TEST_F(LauncherWindow, ScreenshotModePhotographsTheWindow) {
  fs::path shot = dir_ / "shot.png";
  EXPECT_EQ(wait(start({(kApps / "LauncherGreeter.app").string(), "notes.pdf"}, shot.string())), 0);
  std::vector<uint8_t> bytes = host_read_file(shot).value_or(std::vector<uint8_t>());
  auto decoded = ui_png_decode(bytes);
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
  for (int i = 0; i < 500 && library()[0].status.kind != AppStatusKind::New; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(library()[0].status.kind, AppStatusKind::New);
  EXPECT_EQ(library()[0].checked_with, launcher_file_identity(VH_EMULATOR));
  ASSERT_TRUE(launcher_test_close_window("Vornhaven"));
  EXPECT_EQ(wait(pid), 0);
}

TEST_F(LauncherWindow, ClosingTheWindowStopsTheRunningApp) {
  pid_t pid = start({"--play", (kApps / "LauncherLoop.app").string()}, std::nullopt);
  fs::path log_file = data_ / "logs" / "com.vornhaven.test.LauncherLoop.log";
  // Running: last_played is saved at the launch.
  for (int i = 0; i < 500 && (library().empty() || library()[0].last_played == 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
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
  std::this_thread::sleep_for(std::chrono::milliseconds(800));  // the window comes up
  std::array<int, 3> stroke{};
  std::string app = (kApps / "LauncherGreeter.app").string(), pdf = (dir_ / "notes.pdf").string();
  // The stroke lies 18 to 20 points in from the left edge.
  ASSERT_TRUE(launcher_test_drag_files("Vornhaven", {app, pdf}, 19, 330, [&](std::array<int, 3> rgb) { stroke = rgb; }));
  EXPECT_GT(stroke[0], 120);
  EXPECT_GT(stroke[2], 200);
  for (int i = 0; i < 500 && library().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(library().size(), 1u);
  EXPECT_TRUE(launcher_same_path(library()[0].path, app));
  ASSERT_TRUE(launcher_test_close_window("Vornhaven"));
  EXPECT_EQ(wait(pid), 0);
}

}  // namespace
}  // namespace vh
