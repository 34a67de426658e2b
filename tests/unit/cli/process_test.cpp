// The built `vornhaven` program as a whole process: exit statuses and which stream gets what.
#include "app/test_apps.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <sstream>

using namespace vh::test;

namespace {

struct ProcessResult {
  int status;
  std::string out, err;
};

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs the program (VH_VORNHAVEN_BIN unless `program` names another) with `env` assignments before it.
ProcessResult vornhaven(const TempDir& t, const std::vector<std::string>& args, const std::string& env = "",
                        const std::string& program = VH_VORNHAVEN_BIN) {
  std::string command = env + quote(program);
  for (const auto& a : args) command += " " + quote(a);
  command += " >" + quote((t / "stdout").string()) + " 2>" + quote((t / "stderr").string()) + " </dev/null";
  int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(t / "stdout"), slurp(t / "stderr")};
}

constexpr const char* kAbout = "Vornhaven: high-level emulator for 32-bit iPhone OS apps";

}  // namespace

TEST(VornhavenProcess, UsageStatuses) {
  TempDir t;
  ProcessResult none = vornhaven(t, {});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.out, "");
  EXPECT_NE(none.err.find(kAbout), std::string::npos);

  for (std::vector<std::string> args : {std::vector<std::string>{"help"}, {"--help"}, {"-h"}}) {
    ProcessResult help = vornhaven(t, args);
    EXPECT_EQ(help.status, 0) << args[0];
    EXPECT_NE(help.out.find(kAbout), std::string::npos) << args[0];
    EXPECT_EQ(help.err, "") << args[0];
  }

  // Each --tap takes one tap and is given once per tap.
  ProcessResult run_help = vornhaven(t, {"help", "run"});
  EXPECT_NE(run_help.out.find(" [--tap X,Y,SECONDS]...\n"), std::string::npos) << run_help.out;
  EXPECT_NE(run_help.out.find("  --tap X,Y,SECONDS "), std::string::npos) << run_help.out;
  EXPECT_EQ(run_help.out.find("TAPS"), std::string::npos) << run_help.out;

  ProcessResult tap = vornhaven(t, {"run", "Game.ipa", "--tap", "100,200"});
  EXPECT_EQ(tap.status, 2);
  EXPECT_EQ(tap.out, "");
  EXPECT_NE(tap.err.find("expected x,y,seconds in screen points"), std::string::npos) << tap.err;
}

TEST(VornhavenProcess, InfoOfAnIpaAndOneErrorLineForEachFailure) {
  TempDir t;
  game_ipa().write(t / "Game.ipa");
  std::string work = (t / "work").string();
  ProcessResult info = vornhaven(t, {"info", (t / "Game.ipa").string(), "--work", work});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_EQ(info.err, "");
  EXPECT_EQ(info.out.rfind("bundle: " + (t / "work" / "Game" / "Payload" / "Game.app").string() + "\n", 0), 0u)
      << info.out;
  EXPECT_FALSE(fs::exists(t / "work" / "sandbox"));

  write_file(t / "Bad.ipa", std::string(64, 'x'));
  for (const char* command : {"info", "check", "run"}) {
    ProcessResult bad = vornhaven(t, {command, (t / "Bad.ipa").string(), "--work", work});
    EXPECT_EQ(bad.status, 1) << command;
    EXPECT_EQ(bad.out, "") << command;
    EXPECT_EQ(bad.err.rfind("error: zip: ", 0), 0u) << command << ": " << bad.err;
    EXPECT_EQ(bad.err.find('\n'), bad.err.size() - 1) << command << ": " << bad.err;
  }
  ProcessResult check = vornhaven(t, {"check", (t / "Game.ipa").string(), "--work", work});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out, "ok: the app loads\n");
}

// Each refusal names its cause, on one "error: " line or in the parser's message, with its status.
TEST(VornhavenProcess, RefusalsNameTheirCause) {
  TempDir t;
  make_app(t / "Game.app");
  make_app(t / "Arm64.app", tiny_macho(0x0100000C, 0));
  make_app(t / "Long.app", tiny_macho(), info_dict("Game", std::string(5000, 'x')));
  write_file(t / "file", "x");
  const std::string game = (t / "Game.app").string(), work = (t / "work").string(), file = (t / "file").string();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string text;  // a piece of standard error
  };
  const Case cases[] = {
      {{"run", game, "--tap", "10,20,-1"}, 2, "--tap: seconds of the tap \"10,20,-1\": must be a finite number, 0 or more"},
      {{"run", game, "--tap", "10,20,x"}, 2, "--tap: seconds of the tap \"10,20,x\": invalid float literal"},
      {{"run", game, "--tap", "nan,20,1"}, 2, "--tap: x of the tap \"nan,20,1\""},
      {{"run", game, "--work", work, "--screenshot", ""}, 2, "--screenshot: the path is empty"},
      {{"run", game, "--screenshot", (t / "none" / "shot.png").string()}, 2,
       "--screenshot: the folder " + (t / "none").string() + " does not exist"},
      {{"run", game, "--work", work, "--tap", "10,20,0", "--tap", "5000,5000,0.5"}, 2,
       "error: the tap at 5000,5000 (0.5 s) lies outside the 320 x 480 point screen, upright and turned\n"},
      {{"info", (t / "Gone.app").string()}, 1, "error: the folder " + (t / "Gone.app").string() + " does not exist\n"},
      {{"info", (t / "Gone.ipa").string()}, 1, "error: the file " + (t / "Gone.ipa").string() + " does not exist\n"},
      {{"check", game, "--work", file}, 1,
       "error: cannot make the sandbox folder " + file + "/sandbox/com.example.game: Not a directory\n"},
      {{"run", game, "--work", file}, 1, "error: cannot make the sandbox folder " + file + "/sandbox/"},
      {{"info", game, "--work", file}, 0, ""},  // info writes nothing for an .app
      {{"check", (t / "Arm64.app").string(), "--work", (t / "work64").string()}, 1,
       "error: " + (t / "Arm64.app" / "Game").string() +
           " is a 64-bit (arm64) executable: only 32-bit ARM apps (armv6, armv7, armv7s) run\n"},
      {{"info", (t / "Long.app").string()}, 1, "error: the bundle identifier is too long (5000 characters)\n"},
  };
  for (const Case& c : cases) {
    ProcessResult r = vornhaven(t, c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.text << ": " << r.err;
    EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
    if (c.status == 1) {
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
  }
  EXPECT_FALSE(fs::exists(t / "work" / "sandbox")) << "no refused run made a sandbox";
}

namespace {

// The shared objects a process had loaded by its end, from the dynamic loader's own log of the
// files it mapped (at start and by dlopen), as their names.
std::vector<std::string> loaded_objects(const TempDir& t, const std::vector<std::string>& args,
                                        ProcessResult& result) {
  fs::path log = t / "ld";
  fs::remove_all(log);
  fs::create_directory(log);
  result = vornhaven(t, args, "LD_DEBUG=files LD_DEBUG_OUTPUT=" + quote((log / "l").string()) + " ");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(log)) {
    std::istringstream lines(slurp(entry.path()));
    for (std::string line; std::getline(lines, line);) {
      size_t at = line.find("file=");
      if (at == std::string::npos || line.find("generating link map") == std::string::npos) continue;
      std::string file = line.substr(at + 5, line.find(' ', at) - at - 5);
      names.push_back(fs::path(file).filename().string());
    }
  }
  return names;
}

bool loads(const std::vector<std::string>& names, const std::string& prefix) {
  for (const std::string& n : names)
    if (n.rfind(prefix, 0) == 0) return true;
  return false;
}

}  // namespace

// info, check and help start without the window system's, audio's, notification service's and
// video decoder's libraries: only a run loads the module that links them.
TEST(VornhavenProcess, OnlyARunLoadsTheWindowAudioNotificationAndVideoLibraries) {
  TempDir t;
  game_ipa().write(t / "Game.ipa");
  const std::string ipa = (t / "Game.ipa").string(), work = (t / "work").string();
  const char* forbidden[] = {"libvornhaven_run", "libSDL2", "libX11", "libxcb", "libEGL", "libGL",
                             "libnotify", "libglib-2.0", "libgobject-2.0", "libgio-2.0", "libasound",
                             "libpulse", "libopenh264", "libavcodec"};
  for (std::vector<std::string> args : {std::vector<std::string>{"info", ipa, "--work", work},
                                        {"check", ipa, "--work", work}, {"help"}, {"--help"}}) {
    ProcessResult r;
    std::vector<std::string> names = loaded_objects(t, args, r);
    EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
    EXPECT_TRUE(loads(names, "libunicorn")) << args[0] << ": the loader's log was not read";
    for (const char* name : forbidden) EXPECT_FALSE(loads(names, name)) << args[0] << " loads " << name;
  }
  // A run checks that the module is there but loads it only when the app asks for the window, the
  // sound device or a notification: one that ends before (here a 64-bit executable, refused) loads
  // none of those libraries. (uikit.start.no_display shows a run that asks for the window.)
  make_app(t / "Arm64.app", tiny_macho(0x0100000C, 0));
  ProcessResult run;
  std::vector<std::string> names = loaded_objects(t, {"run", (t / "Arm64.app").string(), "--work", work}, run);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(loads(names, "libunicorn")) << "run: the loader's log was not read";
  for (const char* name : forbidden) EXPECT_FALSE(loads(names, name)) << "run loads " << name;
}

// Without the module beside it the program still describes and checks apps, and a run stops
// with one error line that names the missing file.
TEST(VornhavenProcess, ARunWithoutTheModuleSaysSo) {
  TempDir t;
  game_ipa().write(t / "Game.ipa");
  const std::string ipa = (t / "Game.ipa").string(), work = (t / "work").string();
  fs::create_directory(t / "bin");
  const fs::path lone = t / "bin" / "vornhaven";
  std::error_code ec;
  fs::create_hard_link(VH_VORNHAVEN_BIN, lone, ec);  // the program's own folder is where it was started from
  if (ec) fs::copy_file(VH_VORNHAVEN_BIN, lone);
  ProcessResult info = vornhaven(t, {"info", ipa, "--work", work}, "", lone.string());
  EXPECT_EQ(info.status, 0) << info.err;
  ProcessResult check = vornhaven(t, {"check", ipa, "--work", work}, "", lone.string());
  EXPECT_EQ(check.status, 0) << check.err;
  ProcessResult run = vornhaven(t, {"run", ipa, "--work", work}, "", lone.string());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("error: cannot load the window, audio and notification module (" +
                              (t / "bin" / "libvornhaven_run.so").string() + ": ", 0),
            0u)
      << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;

  // A shared object of that name that is not this build's module (the C++ library this test
  // runs with) is refused the same way.
  std::string other;
  std::istringstream maps(slurp("/proc/self/maps"));
  for (std::string line; other.empty() && std::getline(maps, line);)
    if (size_t at = line.find('/'); at != std::string::npos && line.find("libstdc++.so") != std::string::npos)
      other = line.substr(at);
  ASSERT_FALSE(other.empty());
  fs::create_symlink(other, t / "bin" / "libvornhaven_run.so");
  ProcessResult foreign = vornhaven(t, {"run", ipa, "--work", work}, "", lone.string());
  EXPECT_EQ(foreign.status, 1);
  EXPECT_EQ(foreign.err, "error: cannot load the window, audio and notification module " +
                             (t / "bin" / "libvornhaven_run.so").string() + ": it belongs to another build of vornhaven\n");
}
