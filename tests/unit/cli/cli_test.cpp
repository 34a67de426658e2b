#include "cli/cli.h"

#include "app/test_apps.h"
#include "cli/emulator.h"
#include "cli/options.h"
#include "app/app.h"
#include "common/panic.h"

#include <gtest/gtest.h>

#include <sstream>

#include <unicorn/unicorn.h>

using namespace vh;
using namespace vh::test;

namespace {

struct Outcome {
  int status;
  std::string out, err;
};

Outcome execute(CliCommand command, const fs::path& input, const fs::path& work) {
  CliOptions o;
  o.command = command;
  o.input = input;
  o.work = work;
  std::ostringstream out, err;
  int status = cli_execute(o, out, err);
  return {status, out.str(), err.str()};
}

// Wraps a fixture executable into an app folder with a generated Info.plist.
std::optional<fs::path> fixture_app(const TempDir& t, const std::string& name) {
  fs::path file = fs::path(VH_FIXTURES_DIR) / "macho" / name;
  if (!fs::exists(file)) return std::nullopt;
  PlistDict info = info_dict("exe", "com.example." + name);
  info.set("CFBundleVersion", PlistValue::integer(3));  // a number: printed as nothing
  fs::path app = t / (name + ".app");
  fs::create_directories(app);
  write_file(app / "Info.plist", plist_bytes(info));
  fs::copy_file(file, app / "exe");
  return app;
}

}  // namespace

TEST(CliInfo, DescribesTheAppLineByLineAndMakesNoSandbox) {
  TempDir t;
  make_app(t / "Game.app");
  Outcome o = execute(CliCommand::Info, t / "Game.app", t / "work");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out, "bundle: " + (t / "Game.app").string() + "\n" +
                       "identifier: com.example.game\n"
                       "version: 1.2\n"
                       "minimum os: 4.3\n"
                       "executable: " + (t / "Game.app" / "Game").string() + "\n" +
                       "cpu: ArmV7\n"
                       "entry: 0x5234\n"
                       "segment __TEXT           0x00004000 size 0x2000\n"
                       "symbols: 0 (0 imported), binds 0, lazy binds 0\n");
  EXPECT_FALSE(fs::exists(t / "work"));
}

TEST(CliInfo, OtherProcessorsAreDescribed) {
  TempDir t;
  make_app(t / "X86.app", tiny_macho(7, 3));
  Outcome o = execute(CliCommand::Info, t / "X86.app", t / "work");
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.out.find("\ncpu: Other(7, 3)\n"), std::string::npos) << o.out;
}

// Checked by hand against llvm-objdump-16 --macho --private-headers --bind --lazy-bind and
// llvm-nm-16 of the same files.
TEST(CliInfo, Fixtures) {
  struct Case {
    const char* file;
    const char* expected;  // everything after the executable line
  };
  const Case cases[] = {
      {"hello-objc-arm",
       "cpu: ArmV7\n"
       "entry: 0xbdc5\n"
       "segment __PAGEZERO       0x00000000 size 0x4000\n"
       "segment __TEXT           0x00004000 size 0x8000\n"
       "segment __DATA           0x0000c000 size 0x4000\n"
       "segment __LINKEDIT       0x00010000 size 0x4000\n"
       "dylib /System/Library/Frameworks/CoreFoundation.framework/CoreFoundation\n"
       "dylib /usr/lib/libobjc.A.dylib\n"
       "dylib /System/Library/Frameworks/Foundation.framework/Foundation\n"
       "dylib /usr/lib/libSystem.B.dylib\n"
       "symbols: 20 (8 imported), binds 10, lazy binds 1\n"},
      {"ls-ios",
       "cpu: Other(12, 0)\n"
       "entry: 0x8000\n"
       "segment __PAGEZERO       0x00000000 size 0x4000\n"
       "segment __TEXT           0x00004000 size 0x24000\n"
       "segment __DATA           0x00028000 size 0x4000\n"
       "segment __DATA__         0x0002c000 size 0x4000\n"
       "segment __LINKEDIT       0x00030000 size 0x8000\n"
       "dylib /usr/lib/libgcc_s.1.dylib\n"
       "dylib /usr/lib/libSystem.B.dylib\n"
       "symbols: 575 (139 imported), binds 0, lazy binds 0\n"},
      {"fat-armv7-arm64",
       "cpu: ArmV7\n"
       "entry: 0xbfa9\n"
       "segment __PAGEZERO       0x00000000 size 0x4000\n"
       "segment __TEXT           0x00004000 size 0x8000\n"
       "segment __DATA           0x0000c000 size 0x4000\n"
       "segment __LINKEDIT       0x00010000 size 0x4000\n"
       "dylib /usr/lib/libSystem.B.dylib\n"
       "symbols: 6 (2 imported), binds 1, lazy binds 1\n"},
  };
  TempDir t;
  for (const Case& c : cases) {
    auto app = fixture_app(t, c.file);
    if (!app) GTEST_SKIP() << "fixtures absent";
    Outcome o = execute(CliCommand::Info, *app, t / "work");
    EXPECT_EQ(o.status, 0) << c.file << o.err;
    std::string head = "bundle: " + app->string() + "\nidentifier: com.example." + c.file +
                       "\nversion: \nminimum os: 4.3\nexecutable: " + (*app / "exe").string() + "\n";
    EXPECT_EQ(o.out, head + c.expected) << c.file;
  }
  // A library has no entry point: it loads for no command.
  auto dylib = fixture_app(t, "targetfunctions-ios-arm.dylib");
  ASSERT_TRUE(dylib);
  EXPECT_EQ(execute(CliCommand::Info, *dylib, t / "work").err, "error: missing entry point\n");
}

TEST(CliInfo, SegmentNamesArePaddedByCharactersAndNeverCut) {
  LoadedApp app;
  app.image.entry = 0x1;
  MachOSegment s;
  s.vmaddr = 0x123456789;
  s.vmsize = 0;
  for (const char* name : {"__T\xEF\xBF\xBDXT", "__A_NAME_OF_16__", "__A_LONGER_NAME_X"}) {
    s.name = name;
    app.image.segments.push_back(s);
  }
  std::ostringstream out;
  cli_print_info(app, out);
  EXPECT_NE(out.str().find("segment __T\xEF\xBF\xBDXT           0x123456789 size 0x0\n"
                           "segment __A_NAME_OF_16__ 0x123456789 size 0x0\n"
                           "segment __A_LONGER_NAME_X 0x123456789 size 0x0\n"),
            std::string::npos)
      << out.str();
}

TEST(CliCommands, CheckBuildsTheProcessAndBothRefuseABrokenApp) {
  TempDir t;
  make_app(t / "Game.app");
  write_file(t / "Broken.app" / "Info.plist", "<plist>");
  std::string broken = execute(CliCommand::Info, t / "Broken.app", t / "work").err;
  ASSERT_EQ(broken.rfind("error: " + (t / "Broken.app" / "Info.plist").string() + ": ", 0), 0u) << broken;
  Outcome o = execute(CliCommand::Check, t / "Game.app", t / "work");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "ok: the app loads\n");
  EXPECT_EQ(o.err, "");
  // `run` ends the process, so only its refusal runs in this one.
  for (CliCommand command : {CliCommand::Check, CliCommand::Run}) {
    Outcome failed = execute(command, t / "Broken.app", t / "work");
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, broken);  // the same marker as under info
  }
}

TEST(CliPanicHook, PrintsThePanicLineOnStandardError) {
  Panic p("guest heap exhausted allocating 16 bytes", "src/runtime/heap.cpp", 42);
  testing::internal::CaptureStderr();
  cli_panic_hook(p);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vornhaven: guest heap exhausted allocating 16 bytes (src/runtime/heap.cpp:42)\n");
}

TEST(CliRun, RefusedBlockProfileNamesTheEngineError) {
  EXPECT_EQ(cli_profile_failure_text(UC_ERR_HOOK), "Unicorn(HOOK)");
}
