/*
 * Starts real child processes through the launcher and checks the captured output and how each run
 * ended. Most tests drive a test child with a script of steps joined by colons, which carry their
 * output as hex so that any byte can be sent. A started run is polled until it ends, or stopped,
 * and either way yields a FinishedRun. The log and line splitter tests call those parts directly,
 * without a process.
 */
#include "launcher/runner.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "launcher_test_util.h"
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <utime.h>

namespace vh {
namespace {
namespace fs = std::filesystem;
using test::hex;
constexpr auto temp_dir = test::fresh_folder;

// Runs the test child with a script and waits for its end.
FinishedRun run_child(const std::string& script) {
  auto started = launcher_start_run(VH_TEST_CHILD, 7, script, "/nonexistent-work");
  EXPECT_TRUE(std::holds_alternative<RunningApp>(started));
  // A failed expectation above does not end the function; if the start gave an error text instead,
  // std::get throws here.
  RunningApp run = std::get<RunningApp>(std::move(started));
  for (int i = 0; i < 2000; ++i) {
    if (auto finished = launcher_poll_run(run)) return *finished;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ADD_FAILURE() << "child did not end";
  // Stopping the child keeps it from outliving the test and still gives the caller a result.
  return launcher_stop_run(run);
}

TEST(LauncherRunner, IdentityIsSizeAndSeconds) {
  fs::path dir = temp_dir("identity");
  fs::path file = dir / "vornhaven";
  { std::ofstream(file).put('x'); }
  fs::resize_file(file, 10485760);
  utimbuf times{1700000000, 1700000000};
  ASSERT_EQ(utime(file.c_str(), &times), 0);
  EXPECT_EQ(launcher_file_identity(file), "10485760-1700000000");
  // A time before 1970 is negative and counts as 0 in the identity.
  times = {-100, -100};
  ASSERT_EQ(utime(file.c_str(), &times), 0);
  EXPECT_EQ(launcher_file_identity(file), "10485760-0");
  EXPECT_EQ(launcher_file_identity(dir / "missing"), "");
  EXPECT_EQ(launcher_find_emulator().filename(), "vornhaven");
  fs::remove_all(dir);
}

TEST(LauncherRunner, AppArgumentNeverReadsAsAnOption) {
  EXPECT_EQ(launcher_app_argument("-Game.ipa"), "./-Game.ipa");
  EXPECT_EQ(launcher_app_argument("/x/-Game.ipa"), "/x/-Game.ipa");
  EXPECT_EQ(launcher_app_argument("Game.ipa"), "Game.ipa");
}

TEST(LauncherRunner, CheckJoinsOutputThenErrorLossily) {
  CheckResult r = launcher_run_check(VH_TEST_CHILD, "o" + hex("out\nno break") + ":e" + hex("err\xff!\n") + ":x0", "w");
  EXPECT_TRUE(r.passed);
  // All of the standard output comes before the error output with nothing put between, hence
  // "breakerr". The byte 0xFF is no valid UTF-8 and becomes the three bytes of U+FFFD.
  EXPECT_EQ(r.output, "out\nno breakerr\xEF\xBF\xBD!\n");
  EXPECT_FALSE(launcher_run_check(VH_TEST_CHILD, "x3", "w").passed);
  CheckResult missing = launcher_run_check("/nonexistent/vornhaven", "a.ipa", "w");
  EXPECT_FALSE(missing.passed);
  EXPECT_EQ(missing.output, "error: could not start the emulator: No such file or directory");
}

TEST(LauncherRunner, CheckRunsTheRealEmulator) {
  if (!fs::exists(VH_HELLO_APP)) GTEST_SKIP() << "Hello.app not built";
  fs::path work = temp_dir("check_work");
  CheckResult r = launcher_run_check(VH_EMULATOR, VH_HELLO_APP, work);
  EXPECT_TRUE(r.passed) << r.output;
  EXPECT_EQ(r.output, "ok: the app loads\n");
  fs::remove_all(work);
}

TEST(LauncherRunner, RunReadsLinesOfBothStreams) {
  // A "\r" goes only as part of "\r\n", so the one inside "b\rc" stays. 0xC3 opens a two-byte
  // character but "(" cannot continue it, so 0xC3 alone is replaced. The unfinished "last" gets a
  // break.
  FinishedRun r = run_child("o" + hex("a\r\nb\rc\nbad\xc3(\nlater\nlast") + ":x101");
  EXPECT_EQ(r.output, "a\nb\rc\nbad\xEF\xBF\xBD(\nlater\nlast\n");
  EXPECT_EQ(r.entry, 7u);
  EXPECT_FALSE(r.clean_exit);
  EXPECT_FALSE(r.stopped);
  FinishedRun err = run_child("e" + hex("guest crash: x\n") + ":x0");
  EXPECT_EQ(err.output, "guest crash: x\n");
  EXPECT_TRUE(err.clean_exit);
}

TEST(LauncherRunner, OutputJustBeforeExitIsAllInTheCopy) {
  // The child ends right after writing, so the run may count as finished only once the pipe is
  // read to its end.
  FinishedRun r = run_child("r131072x61:o0a:x0");
  // One 128 KiB line, stored as two 64 KiB pieces.
  EXPECT_EQ(r.output, std::string(65536, 'a') + "\n" + std::string(65536, 'a') + "\n");
}

TEST(LauncherRunner, StoppingEndsARunningOrAnExitedChild) {
  auto started = launcher_start_run(VH_TEST_CHILD, 1, "o" + hex("hi\n") + ":L", "w");
  RunningApp run = std::get<RunningApp>(std::move(started));
  auto output = [&] {
    // The log is shared with the running capture, so the text is copied under its lock.
    std::lock_guard lock(run.log->mutex);
    return run.log->text;
  };
  test::await_true([&] { return output() == "hi\n"; }, std::chrono::milliseconds(5), 6000);
  EXPECT_FALSE(launcher_poll_run(run));
  FinishedRun stopped = launcher_stop_run(run);
  EXPECT_TRUE(stopped.clean_exit && stopped.stopped);
  EXPECT_EQ(stopped.output, "hi\n");

  started = launcher_start_run(VH_TEST_CHILD, 1, "x5", "w");
  RunningApp exited = std::get<RunningApp>(std::move(started));
  // Ended, and not reaped yet.
  test::await_true(
      [&] {
        siginfo_t info{};
        // WNOWAIT leaves the ended child unreaped, so launcher_stop_run still finds it. With
        // WNOHANG the call also returns 0 while the child runs, so the zeroed info must be checked
        // for its pid.
        return waitid(P_PID, id_t(exited.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == exited.pid;
      },
      std::chrono::milliseconds(5), 6000);
  FinishedRun late = launcher_stop_run(exited);
  // A requested stop counts as clean even though the child had already ended with code 5.
  EXPECT_TRUE(late.clean_exit && late.stopped);
}

TEST(LauncherRunner, MissingEmulatorIsNamed) {
  auto started = launcher_start_run("/nonexistent/vornhaven", 0, "a.ipa", "w");
  EXPECT_EQ(std::get<std::string>(started),
            "the emulator executable was not found next to the launcher (/nonexistent/vornhaven)");
}

TEST(LauncherRunLog, TrimsPastFourMiBToTheMarkerAndACharacterBoundary) {
  std::string text;
  // 4,194,304 bytes without the final break: the line passing the limit triggers the trim, whose
  // cut falls inside a two-byte character and moves forward to its end.
  std::string filler(4194304 - 2 - 1, 'a');
  launcher_run_log_append(text, filler);  // filler + "\n" stays below the limit
  EXPECT_EQ(text.size(), 4194302u);
  // The append adds 3 bytes, making 4194305, one over the limit. The kept part would start on the
  // second byte of the "é" planted here, so the cut moves on by one and one byte less than
  // kRunLogKeep remains.
  size_t cut = text.size() + 3 - kRunLogKeep;  // where the trim cuts once "é" + "\n" is appended
  text[cut - 1] = '\xC3';
  text[cut] = '\xA9';
  launcher_run_log_append(text, "é");
  ASSERT_TRUE(text.starts_with(kRunLogTrimmedMarker));
  EXPECT_EQ(kRunLogTrimmedMarker.size(), 33u);
  EXPECT_EQ(text.size(), kRunLogTrimmedMarker.size() + kRunLogKeep - 1);
  EXPECT_EQ(text[kRunLogTrimmedMarker.size()], 'a');
  EXPECT_TRUE(text.ends_with("é\n"));

  std::string exact;
  launcher_run_log_append(exact, std::string(4194303, 'b'));  // 4,194,304 bytes with the break: kept
  EXPECT_EQ(exact.size(), kRunLogLimit);
}

TEST(LauncherRunLog, ARunPrintingPastTheLimitStaysBounded) {
  // 5 MiB in 1 KiB lines.
  FinishedRun r = run_child("r5120x" + hex(std::string(1023, 'z') + "\n") + ":x0");
  ASSERT_TRUE(r.output.starts_with(kRunLogTrimmedMarker));
  // The 5120 lines of 1024 bytes exceed the limit of 4194304, and the bound leaves room for one
  // more line.
  EXPECT_LE(r.output.size(), kRunLogLimit + kRunLogMaxLine);
  EXPECT_TRUE(r.output.ends_with(std::string(1023, 'z') + "\n"));
}

TEST(LauncherLineSplitter, CutsLongLinesAtCharacterBoundaries) {
  std::vector<std::string> lines;
  LauncherLineSplitter split([&](std::string_view l) { lines.emplace_back(l); });
  std::string mb(1048576, 'a');
  mb.replace(65535, 2, "é");  // would straddle the first 64 KiB cut
  // Byte 65536 opens the ninth chunk of 8192, so the "é" is also split between two feeds.
  for (size_t at = 0; at < mb.size(); at += 8192) split.feed(std::string_view(mb).substr(at, 8192));
  split.feed("\n");
  split.finish();
  // The first line stops at 65535 bytes to keep "é" whole. The other 983041 bytes fill 15 lines of
  // 65536 and leave one byte for the 17th; finish adds no empty line after the break.
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[0].size(), 65535u);
  EXPECT_TRUE(lines[1].starts_with("é"));
  size_t total = 0;
  for (auto& l : lines) total += l.size();
  EXPECT_EQ(total, mb.size());
}

}  // namespace
}  // namespace vh
