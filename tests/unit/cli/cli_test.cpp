#include "cli/cli.h"

#include "app/test_apps.h"
#include "macho/objdump_view.h"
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

// Wraps a guest toolchain app's executable into an app folder with a generated Info.plist.
fs::path fixture_app(const TempDir& t, const std::string& name) {
  PlistDict info = info_dict("exe", "com.example." + name);
  info.set("CFBundleVersion", PlistValue::integer(3));  // a number: printed as nothing
  fs::path app = t / (name + ".app");
  fs::create_directories(app);
  write_file(app / "Info.plist", plist_bytes(info));
  fs::copy_file(toolchain_executable(name), app / "exe");
  return app;
}

std::string hex(uint64_t v, int width = 0) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%0*llx", width, static_cast<unsigned long long>(v));
  return buf;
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

// The lines of `info` for the guest toolchain's apps, against what the disassembler reads in them.
TEST(CliInfo, Fixtures) {
  TempDir t;
  for (const char* name : {"ToolObjc", "ToolOld", "ToolThread"}) {
    if (std::string why = toolchain_fixture_missing(name); !why.empty()) GTEST_SKIP() << why;
    fs::path app = fixture_app(t, name);
    ObjdumpView v = objdump_view(app / "exe");
    uint64_t text = 0;
    std::string segments, dylibs;
    for (const ObjdumpSegment& s : v.segments) {
      if (s.name == "__TEXT") text = s.vmaddr;
      segments += "segment " + s.name + std::string(s.name.size() < 16 ? 16 - s.name.size() : 0, ' ') + " " +
                  hex(s.vmaddr, 8) + " size " + hex(s.vmsize) + "\n";
    }
    for (const std::string& d : v.dylibs) dylibs += "dylib " + d + "\n";
    uint64_t entry = v.entryoff ? text + *v.entryoff : v.thread_pc.value_or(0);
    Outcome o = execute(CliCommand::Info, app, t / "work");
    EXPECT_EQ(o.status, 0) << name << o.err;
    std::string expected = "bundle: " + app.string() + "\nidentifier: com.example." + name +
                           "\nversion: \nminimum os: 4.3\nexecutable: " + (app / "exe").string() +
                           "\ncpu: ArmV7\nentry: " + hex(entry) + "\n" + segments + dylibs;
    EXPECT_EQ(o.out.substr(0, expected.size()), expected) << name;
    std::string counts = " imported), binds " + std::to_string(v.binds.size()) + ", lazy binds " +
                         std::to_string(v.lazy_binds.size()) + "\n";
    EXPECT_TRUE(o.out.ends_with(counts)) << name << ": " << o.out;
  }
  // A library has no entry point: it loads for no command.
  Bytes library = tiny_macho();
  library.resize(28 + 56);  // the header and __TEXT, without LC_MAIN
  library[12] = 6;          // MH_DYLIB
  library[16] = 1;          // ncmds
  library[20] = 56;         // sizeofcmds
  make_app(t / "Library.app", library);
  EXPECT_EQ(execute(CliCommand::Info, t / "Library.app", t / "work").err, "error: missing entry point\n");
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
  // A folder without an Info.plist is no app bundle, for every command.
  fs::create_directories(t / "Empty.app");
  for (CliCommand command : {CliCommand::Info, CliCommand::Check, CliCommand::Run}) {
    Outcome empty = execute(command, t / "Empty.app", t / "work");
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "error: " + (t / "Empty.app").string() + " is not an app bundle (no Info.plist)\n");
  }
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
