#include "cli/options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace vh;

namespace {

struct Parsed {
  CliParse result;
  std::string out, err;
};

Parsed parse(std::vector<std::string> args) {
  args.insert(args.begin(), "vornhaven");
  std::ostringstream out, err;
  Parsed p{cli_parse_args(args, out, err), "", ""};
  p.out = out.str();
  p.err = err.str();
  return p;
}

}  // namespace

TEST(CliParseTap, Cases) {
  struct Case {
    const char* text;
    float x, y;
    double seconds;
    const char* reason;  // null when accepted
  };
  const Case cases[] = {
      {"100,200,1.5", 100, 200, 1.5, nullptr},
      {" 100 , 200 , 1.5 ", 100, 200, 1.5, nullptr},
      {"+1.5e2,+.5,5.", 150, 0.5, 5, nullptr},
      {"1E3,0,1e-2", 1000, 0, 0.01, nullptr},
      {"-0,0,0", 0, 0, 0, nullptr},
      {"100,200", 0, 0, 0, "expected x,y,seconds in screen points"},
      {"1,2,3,4", 0, 0, 0, "expected x,y,seconds in screen points"},
      {"", 0, 0, 0, "expected x,y,seconds in screen points"},
      // The reason names the number and the tap.
      {"100,,1", 0, 0, 0, "y of the tap \"100,,1\": cannot parse float from empty string"},
      {"1,2, ", 0, 0, 0, "seconds of the tap \"1,2, \": cannot parse float from empty string"},
      {"x,2,3", 0, 0, 0, "x of the tap \"x,2,3\": invalid float literal"},
      {"10,20,x", 0, 0, 0, "seconds of the tap \"10,20,x\": invalid float literal"},
      {"1,2,0x10", 0, 0, 0, "seconds of the tap \"1,2,0x10\": invalid float literal"},
      {"1,.,3", 0, 0, 0, "y of the tap \"1,.,3\": invalid float literal"},
      {"1,2,1e", 0, 0, 0, "seconds of the tap \"1,2,1e\": invalid float literal"},
      {"1,2 5,3", 0, 0, 0, "y of the tap \"1,2 5,3\": invalid float literal"},
      {"a,,3", 0, 0, 0, "x of the tap \"a,,3\": invalid float literal"},
      // A point on the screen and a time after the start: finite and not negative.
      {"10,20,-1", 0, 0, 0, "seconds of the tap \"10,20,-1\": must be a finite number, 0 or more"},
      {"-1.5e2,5,1", 0, 0, 0, "x of the tap \"-1.5e2,5,1\": must be a finite number, 0 or more"},
      {"5,-0.1,1", 0, 0, 0, "y of the tap \"5,-0.1,1\": must be a finite number, 0 or more"},
      {"1e999,1,1", 0, 0, 0, "x of the tap \"1e999,1,1\": must be a finite number, 0 or more"},
      {"1,Infinity,1", 0, 0, 0, "y of the tap \"1,Infinity,1\": must be a finite number, 0 or more"},
      {"1,1,inf", 0, 0, 0, "seconds of the tap \"1,1,inf\": must be a finite number, 0 or more"},
      {"1,1,1e999", 0, 0, 0, "seconds of the tap \"1,1,1e999\": must be a finite number, 0 or more"},
      {"NaN,1,1", 0, 0, 0, "x of the tap \"NaN,1,1\": must be a finite number, 0 or more"},
      {"1,1,-nan", 0, 0, 0, "seconds of the tap \"1,1,-nan\": must be a finite number, 0 or more"},
  };
  for (const Case& c : cases) {
    auto got = cli_parse_tap(c.text);
    if (c.reason) {
      ASSERT_TRUE(std::holds_alternative<std::string>(got)) << c.text;
      EXPECT_EQ(std::get<std::string>(got), c.reason) << c.text;
    } else {
      ASSERT_TRUE(std::holds_alternative<ScriptedTap>(got)) << c.text << ": " << std::get<std::string>(got);
      const ScriptedTap& t = std::get<ScriptedTap>(got);
      EXPECT_EQ(t.x, c.x) << c.text;
      EXPECT_EQ(t.y, c.y) << c.text;
      EXPECT_EQ(t.seconds, c.seconds) << c.text;
    }
  }
  // x and y are 32-bit floats, seconds a 64-bit one.
  auto precise = std::get<ScriptedTap>(cli_parse_tap("0.1,0.1,0.1"));
  EXPECT_EQ(precise.x, 0.1f);
  EXPECT_EQ(precise.seconds, 0.1);
}

TEST(CliParseTap, PointsFitTheScreenUprightOrTurned) {
  struct Case {
    float x, y;
    bool fits;
  } cases[] = {
      {0, 0, true}, {320, 480, true}, {480, 320, true}, {400, 100, true},  // turned only
      {100, 400, true},                                                    // upright only
      {400, 400, false}, {321, 481, false}, {5000, 5000, false}, {0, 481, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cli_tap_fits_screen({c.x, c.y, 0}, 320, 480), c.fits) << c.x << "," << c.y;
}

TEST(CliParse, DefaultsOfEachSubcommand) {
  for (auto [name, command] : {std::pair{"info", CliCommand::Info}, {"check", CliCommand::Check}, {"run", CliCommand::Run}}) {
    Parsed p = parse({name, "Game.ipa"});
    ASSERT_TRUE(p.result.options) << name << p.err;
    const CliOptions& o = *p.result.options;
    EXPECT_EQ(o.command, command);
    EXPECT_EQ(o.input, "Game.ipa");
    EXPECT_EQ(o.work, ".vornhaven-work");
    EXPECT_FALSE(o.trace || o.stats || o.profile);
    EXPECT_FALSE(o.screenshot);
    EXPECT_EQ(o.screenshot_frame, 120u);
    EXPECT_TRUE(o.taps.empty());
    EXPECT_EQ(p.out + p.err, "");
  }
}

TEST(CliParse, RunOptionsAndTapsInOrder) {
  Parsed p = parse({"run", "--work", "w", "--profile", "--tap", "1,2,3", "Game.app", "--screenshot", "shot.png",
                    "--screenshot-frame", "0", "--tap= 4 ,5,6", "--trace"});
  ASSERT_TRUE(p.result.options) << p.err;
  const CliOptions& o = *p.result.options;
  EXPECT_EQ(o.input, "Game.app");
  EXPECT_EQ(o.work, "w");
  EXPECT_TRUE(o.trace);
  EXPECT_FALSE(o.stats);
  EXPECT_TRUE(o.profile);
  EXPECT_EQ(o.screenshot, std::filesystem::path("shot.png"));
  EXPECT_EQ(o.screenshot_frame, 0u);
  ASSERT_EQ(o.taps.size(), 2u);
  EXPECT_EQ(o.taps[0].x, 1);
  EXPECT_EQ(o.taps[1].x, 4);
  EXPECT_EQ(o.taps[1].seconds, 6);
  EXPECT_EQ(parse({"run", "a", "--screenshot-frame", "18446744073709551615"}).result.options->screenshot_frame,
            UINT64_MAX);
}

TEST(CliParse, RefusedCommandLinesGiveStatus2OnStandardError) {
  struct Case {
    std::vector<std::string> args;
    const char* message;  // a piece of the parser's message
  };
  const Case cases[] = {
      {{"run", "a", "--tap", "100,200"}, "expected x,y,seconds in screen points"},
      {{"run", "a", "--tap", "100,,1"}, "cannot parse float from empty string"},
      {{"run", "a", "--tap", "1,1,1", "--tap", "10,20,-1"}, "--tap: seconds of the tap \"10,20,-1\""},
      {{"run", "a", "--screenshot", "/no/such/folder/shot.png"}, "--screenshot: the folder /no/such/folder does not exist"},
      {{"run", "a", "--screenshot", "/etc/passwd/shot.png"}, "--screenshot: the folder /etc/passwd does not exist"},
      {{"run", "a", "--screenshot", "/tmp"}, "--screenshot: the path /tmp is a folder"},
      {{"run", "a", "--screenshot", "/tmp/"}, "--screenshot: the path /tmp/ is a folder"},
      {{"run", "a", "--work", ""}, "--work: the path is empty"},
      {{"info", "a", "--work="}, "--work"},
      {{"run", "a", "--tap", "1,2,3", "4,5,6"}, "4,5,6"},
      {{"run", "a", "--screenshot-frame", "0x10"}, "0x10"},
      {{"run", "a", "--screenshot-frame", "-1"}, ""},
      {{"run", "a", "--screenshot-frame", "+5"}, "+5"},
      {{"run", "a", "--screenshot-frame", "18446744073709551616"}, "18446744073709551616"},
      {{"info", "a", "--trace"}, "--trace"},
      {{"info"}, "INPUT"},
      {{"info", "a", "-w", "x"}, "-w"},
      {{"info", "a", "b"}, "b"},
      {{"launch", "a"}, "launch"},
      {{"--version"}, "--version"},
      {{"--work", "w"}, ""},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.args);
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    EXPECT_FALSE(p.result.options) << line;
    EXPECT_EQ(p.result.status, 2) << line;
    EXPECT_EQ(p.out, "") << line;
    EXPECT_NE(p.err.find(c.message), std::string::npos) << line << ": " << p.err;
  }
}

TEST(CliParse, HelpGoesToStandardOutputWithStatus0) {
  for (std::vector<std::string> args : {std::vector<std::string>{"--help"}, {"-h"}, {"help"}}) {
    Parsed p = parse(args);
    EXPECT_FALSE(p.result.options);
    EXPECT_EQ(p.result.status, 0) << args[0];
    EXPECT_NE(p.out.find("Vornhaven: high-level emulator for 32-bit iPhone OS apps"), std::string::npos) << args[0];
    for (const char* sub : {"info", "check", "run"}) EXPECT_NE(p.out.find(sub), std::string::npos) << args[0];
    EXPECT_EQ(p.err, "");
  }
  for (std::vector<std::string> args : {std::vector<std::string>{"help", "run"}, {"run", "--help"}}) {
    Parsed p = parse(args);
    EXPECT_EQ(p.result.status, 0);
    EXPECT_NE(p.out.find("--screenshot-frame"), std::string::npos) << p.out;
  }
  Parsed unknown = parse({"help", "launch"});
  EXPECT_EQ(unknown.result.status, 2);
}

TEST(CliParse, EmptyCommandLineShowsTheHelpAsAnError) {
  Parsed p = parse({});
  EXPECT_FALSE(p.result.options);
  EXPECT_EQ(p.result.status, 2);
  EXPECT_EQ(p.out, "");
  EXPECT_NE(p.err.find("Vornhaven: high-level emulator for 32-bit iPhone OS apps"), std::string::npos);
}
