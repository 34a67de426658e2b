// The built `vornhaven` program as a whole process: exit statuses and which stream gets what.
#include "app/test_apps.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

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

ProcessResult vornhaven(const TempDir& t, const std::vector<std::string>& args) {
  std::string command = quote(VH_VORNHAVEN_BIN);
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
