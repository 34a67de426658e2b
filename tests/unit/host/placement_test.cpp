// Where the windows open under a window manager that frames them with a title bar (openbox, on a
// private Xvfb display of each screen size): the app's window of `vornhaven run` where the fit
// rule puts its frame, and the launcher's at the left of the screen with the app it launches
// beside it.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "host/private_display.h"
#include "host/x_input.h"

namespace vh {
namespace {
namespace fs = std::filesystem;

// A child process, killed and waited for when it goes.
struct Child {
  pid_t pid = -1;
  explicit Child(std::vector<std::string> argv, std::vector<std::pair<std::string, std::string>> env = {}) {
    pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      for (auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      std::vector<char*> args;
      for (auto& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
  }
  ~Child() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

struct Placed {
  int x = 0, y = 0, w = 0, h = 0;       // the client area on the screen
  long left = 0, right = 0, top = 0, bottom = 0;  // the frame the manager reports
  bool operator==(const Placed&) const = default;
};

std::vector<long> cardinals(Display* d, Window w, const char* name) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> out;
  Atom atom = XInternAtom(d, name, False);
  if (XGetWindowProperty(d, w, atom, 0, 64, False, AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
      data && format == 32)
    out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
  if (data) XFree(data);
  return out;
}

std::string window_name(Display* d, Window w) {
  char* name = nullptr;
  std::string out;
  if (XFetchName(d, w, &name) && name) out = name;
  if (name) XFree(name);
  return out;
}

// The manager's client with that title, placed and framed, once its place has held for a moment
// (for a minute at most, or `wait`).
std::optional<Placed> await_client(Display* d, const std::string& title,
                                   std::chrono::seconds wait = std::chrono::seconds(60)) {
  std::optional<Placed> last;
  int same = 0;
  auto until = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < until) {
    std::optional<Placed> now;
    for (long id : cardinals(d, DefaultRootWindow(d), "_NET_CLIENT_LIST")) {
      Window w = Window(id);
      XWindowAttributes a{};
      if (window_name(d, w) != title || !XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) continue;
      std::vector<long> frame = cardinals(d, w, "_NET_FRAME_EXTENTS");
      if (frame.size() != 4) continue;
      int x = 0, y = 0;
      Window child = 0;
      XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
      now = Placed{x, y, a.width, a.height, frame[0], frame[1], frame[2], frame[3]};
    }
    same = now && now == last ? same + 1 : 0;
    last = now;
    if (same >= 10) return last;  // 10 looks 50 ms apart agree
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

Window find_client(Display* d, const std::string& title) {
  for (long id : cardinals(d, DefaultRootWindow(d), "_NET_CLIENT_LIST"))
    if (window_name(d, Window(id)) == title) return Window(id);
  return 0;
}

// Whether the child ends within a minute (it is waited for).
bool exits(pid_t pid) {
  for (int i = 0; i < 3000; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

class WindowPlacement : public ::testing::Test {
 protected:
  // A display of that size with openbox managing it; false when a step fails.
  bool start(const std::string& screen) {
    if (std::string e = display_.start(screen + "x24"); !e.empty()) return error(e);
    wm_.emplace(std::vector<std::string>{"openbox", "--sm-disable"});
    // A window listed by the manager may be gone by the time it is asked about: that is no error.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    x_ = XOpenDisplay(nullptr);
    if (!x_) return error("cannot open the display");
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (cardinals(x_, DefaultRootWindow(x_), "_NET_SUPPORTING_WM_CHECK").empty() ||
           cardinals(x_, DefaultRootWindow(x_), "_NET_WORKAREA").size() < 4) {
      if (std::chrono::steady_clock::now() > until) return error("openbox did not start (is the openbox package installed?)");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    dir_ = fs::temp_directory_path() / ("vh_window_place_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    return true;
  }
  void TearDown() override {
    app_.reset();
    if (x_) XCloseDisplay(x_);
    x_ = nullptr;
    wm_.reset();
    display_.stop();
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  bool error(const std::string& text) {
    ADD_FAILURE() << text;
    return false;
  }
  std::optional<Placed> run_hello(std::vector<std::pair<std::string, std::string>> env = {}) {
    env.push_back({"SDL_AUDIODRIVER", "dummy"});
    env.push_back({"XDG_DATA_HOME", (dir_ / "xdg").string()});
    app_.emplace(std::vector<std::string>{VH_EMULATOR, "run", VH_HELLO_APP, "--work", (dir_ / "work").string()}, env);
    return await_client(x_, "Hello");
  }

  test::PrivateDisplay display_;
  std::optional<Child> wm_, app_;
  Display* x_ = nullptr;
  fs::path dir_;
};

// The frame, not the window inside it, is centred; a window too large with its frame opens at half
// size; from a launcher that leaves no room beside it, the window goes to the screen's right edge
// with its frame's top at the top.
TEST_F(WindowPlacement, TheFrameGoesWhereTheFitRuleSays) {
  struct Case {
    const char* screen;
    std::optional<std::string> launcher;  // VORNHAVEN_LAUNCHER_WINDOW
    int w, h;                             // the window's size
    bool centred;                         // else at the right edge, at the top
  } cases[] = {
      {"1280x990", std::nullopt, 640, 960, true},
      {"1280x1024", std::nullopt, 640, 960, true},
      {"1366x768", std::nullopt, 320, 480, true},
      {"1366x768", "100,0,1100,700", 320, 480, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + (c.launcher ? " from the launcher" : ""));
    if (!start(c.screen)) return;
    std::vector<std::pair<std::string, std::string>> env;
    if (c.launcher) env.push_back({"VORNHAVEN_LAUNCHER_WINDOW", *c.launcher});
    std::optional<Placed> p = run_hello(env);
    ASSERT_TRUE(p) << "no framed Hello window";
    EXPECT_EQ(p->w, c.w);
    EXPECT_EQ(p->h, c.h);
    int W = 0, H = 0;
    std::sscanf(c.screen, "%dx%d", &W, &H);
    long outer_w = c.w + p->left + p->right, outer_h = c.h + p->top + p->bottom;
    long frame_x = c.centred ? (W - outer_w) / 2 : W - outer_w, frame_y = c.centred ? (H - outer_h) / 2 : 0;
    EXPECT_EQ(p->x, frame_x + p->left);
    EXPECT_EQ(p->y, frame_y + p->top);
    // With openbox's frame of this machine, the places as a user measures them.
    if (p->left == 1 && p->right == 1 && p->top == 20 && p->bottom == 1 && !c.launcher) {
      std::pair<int, int> want = std::string(c.screen) == "1280x990"    ? std::pair{320, 24}
                                 : std::string(c.screen) == "1280x1024" ? std::pair{320, 41}
                                                                        : std::pair{523, 153};
      EXPECT_EQ(std::pair(p->x, p->y), want);
    }
    TearDown();
  }
}

// The launcher opens at the left of the screen, nobody having moved it, and the half-size app it
// launches opens beside it, both whole on a 1366 x 768 screen; its place is kept for the next start.
TEST_F(WindowPlacement, TheLauncherOpensAtTheLeftAndItsAppBesideIt) {
  if (!start("1366x768")) return;
  Child launcher({VH_LAUNCHER, VH_HELLO_APP}, {{"XDG_DATA_HOME", (dir_ / "xdg").string()}, {"SDL_AUDIODRIVER", "dummy"}});
  std::optional<Placed> l = await_client(x_, "Vornhaven");
  ASSERT_TRUE(l) << "no framed launcher window";
  EXPECT_EQ(l->x - l->left, 0) << "the frame at the left edge";
  EXPECT_GE(l->y - l->top, 0);
  EXPECT_LE(l->y + l->h + l->bottom, 768);
  // Once the app is in the library (its card drawn), a double click on the card launches it.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(dir_ / "xdg" / "Vornhaven" / "library.plist") && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::optional<Placed> app;
  for (int attempt = 0; attempt < 60 && !app; ++attempt) {
    Window client = find_client(x_, "Vornhaven");
    test::x_move(client, 200, 76 + 14 + 48);
    for (int click = 0; click < 2; ++click) test::x_button(1, true), test::x_button(1, false);
    app = await_client(x_, "Hello", std::chrono::seconds(1));
  }
  ASSERT_TRUE(app) << "no framed Hello window";
  EXPECT_EQ(app->w, 320);
  EXPECT_EQ(app->h, 480);
  EXPECT_EQ(app->x - app->left, l->x + l->w + l->right) << "beside the launcher's frame";
  EXPECT_GE(app->y - app->top, 0);
  EXPECT_LE(app->x + app->w + app->right, 1366);
  EXPECT_LE(app->y + app->h + app->bottom, 768);

  // Moved and closed, it opens where it was at the next start.
  Window client = find_client(x_, "Vornhaven");
  app_.reset();
  ASSERT_NE(client, 0u);
  XMoveWindow(x_, client, 200, 50);
  XFlush(x_);
  auto moved = [&] {
    std::optional<Placed> now = await_client(x_, "Vornhaven");
    return now && now->x - now->left == 200 && now->y - now->top == 50;
  };
  until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!moved() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  test::x_close(client);
  EXPECT_TRUE(exits(launcher.pid)) << "the launcher did not close";
  launcher.pid = -1;
  Child again({VH_LAUNCHER}, {{"XDG_DATA_HOME", (dir_ / "xdg").string()}});
  std::optional<Placed> l2 = await_client(x_, "Vornhaven");
  ASSERT_TRUE(l2);
  EXPECT_EQ(std::pair(l2->x - l2->left, l2->y - l2->top), std::pair(200L, 50L));
}

}  // namespace
}  // namespace vh
