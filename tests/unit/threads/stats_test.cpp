// Trace lines, the statistics block, the block profile and PNG chunks.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "common/png.h"
#include "runtime/core/stats.h"
#include "threads/thread_env.h"

namespace vh::test {
namespace {

std::string* g_line = nullptr;
void note_trace(Environment& env) { *g_line = env_trace_line(env, *env.current_host_call); }

TEST(Trace, LineNamesTheThreadOnlyOffTheMainThread) {
  ThreadEnv env;
  std::string line;
  g_line = &line;
  GuestAddr fn = env.host("_probe", &note_trace);
  env_call_guest(*env, fn, {});
  EXPECT_EQ(line, "[trace] _probe <- host:<return to host> (0xf000000)\n");
  sched_spawn_thread(*env, fn, {});
  sched_spawn_thread(*env, fn, {});
  sched_spawn_thread(*env, fn, {});
  env->threads.erase(env->threads.begin(), env->threads.begin() + 2);  // thread 3 alone
  sched_run_threads(*env);
  EXPECT_EQ(line.rfind("[trace T3] _probe <- host:<thread exit>", 0), 0u) << line;
}

TEST(Stats, BlockFormat) {
  ThreadEnv env;
  uint32_t a = dyld_register_host_trampoline(*env, "_malloc", nullptr);
  uint32_t b = dyld_register_host_trampoline(*env, "-[NSString length]", nullptr);
  RunStats& s = env->stats;
  s.host_calls = 1234;
  s.functions[a] = {1000, 0.25};
  s.functions[b] = {234, 1.5};
  s.functions[9999] = {1, 0.0001};
  s.guest_cpu_seconds = 3.14159;
  s.frames = 30;
  s.skipped_frames = 12;
  s.frames_at_last_report = 5;
  s.last_report_time = 2.04;
  s.pc_samples[0x4000] = 3;
  s.pc_samples[0x4010] = 1;
  env->sched.thread_time = 0.5;
  sched_spawn_thread(*env, 0x4000, {});
  sched_spawn_thread(*env, 0x4000, {});
  env->threads[1].finished = true;
  std::string block = env_stats_block(*env, 7.04);
  EXPECT_EQ(block,
            "[stats] t=7.0s calls=1234 guest=3.14s threads=1 thread_time=0.50s frames=30 fps=5.0 composed=18 skipped=12\n"
            "[stats]         234 calls    1.500s -[NSString length]\n"
            "[stats]        1000 calls    0.250s _malloc\n"
            "[stats]           1 calls    0.000s ?\n"
            "[sample]  75.0% 0x00004000 0x4000\n"
            "[sample]  25.0% 0x00004010 0x4010\n");
  // The fps baseline moved: no new frames, 0 fps.
  EXPECT_NE(env_stats_block(*env, 12.1).find(" fps=0.0 composed=18 "), std::string::npos);
  EXPECT_EQ(s.last_report_time, 12.1);
}

// The frames of a block are divided by the time it covers: a still app's only block, written at
// exit after 40 s, and a block that comes 7 s after the one before it.
TEST(Stats, FpsDivideTheFramesByTheIntervalTheBlockCovers) {
  ThreadEnv env;
  RunStats& s = env->stats;
  s.frames = 2080;
  EXPECT_NE(env_stats_block(*env, 40.0).find(" frames=2080 fps=52.0 "), std::string::npos);
  s.frames += 35;
  EXPECT_NE(env_stats_block(*env, 47.0).find(" frames=2115 fps=5.0 "), std::string::npos);
}

TEST(Stats, FirstBlockAfterFiveSecondsOfCalls) {
  ThreadEnv env;
  uint32_t a = dyld_register_host_trampoline(*env, "_f", nullptr);
  env_account_host_call(*env, a, std::chrono::milliseconds(2));
  EXPECT_EQ(env->stats.last_report_time, 0.0);
  env->start_instant -= std::chrono::seconds(6);
  // The block is stamped with the time of the call that writes it, somewhere between these two.
  const double before = env_monotonic_seconds(*env);
  testing::internal::CaptureStderr();
  env_account_host_call(*env, a, std::chrono::milliseconds(3));
  std::string out = testing::internal::GetCapturedStderr();
  const double after = env_monotonic_seconds(*env);
  EXPECT_GE(env->stats.last_report_time, before);
  EXPECT_LE(env->stats.last_report_time, after);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "t=%.1fs", env->stats.last_report_time);
  EXPECT_EQ(out.rfind("[stats] " + std::string(stamp) + " calls=2 ", 0), 0u) << out;
  EXPECT_NE(out.find("[stats]           2 calls    0.005s _f\n"), std::string::npos) << out;
}

TEST(Stats, DispatchTracesAndAccountsOnlyWithItsFlags) {
  ThreadEnv env;
  GuestAddr fn = env.host("_nothing", [](Environment&) {});
  testing::internal::CaptureStderr();
  env_call_guest(*env, fn, {});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(env->stats.host_calls, 0u);
  env->options.trace = env->options.stats = true;
  testing::internal::CaptureStderr();
  env_call_guest(*env, fn, {});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[trace] _nothing <- host:<return to host> (0xf000000)\n");
  EXPECT_EQ(env->stats.host_calls, 1u);
  EXPECT_GT(env->stats.guest_cpu_seconds, 0.0);
  // A call that ends by a fatal error is accounted too.
  env->options.trace = false;
  uint32_t failing = dyld_register_host_trampoline(*env, "_fails", [](Environment&) { panic("boom"); });
  testing::internal::CaptureStderr();
  EXPECT_THROW(env_dispatch_host_call(*env, failing), Panic);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(env->stats.host_calls, 2u);
  EXPECT_EQ(env->stats.functions[failing].calls, 1u);
}

TEST(Profile, BlocksCountExecutedInstructionBytes) {
  ThreadEnv env;
  Cpu& cpu = *env->cpu;
  EXPECT_TRUE(cpu_block_profile_report(cpu, 25).empty());
  // subs r0, r0, #1; bne (the loop's block, 8 bytes); bx lr
  GuestAddr loop = env.code(kCode, {0xE3A00000 | 100, 0xE2500001, 0x1AFFFFFD, 0xE12FFF1E});
  env_call_guest(*env, loop, {});  // translated before the profile exists
  ASSERT_EQ(cpu_enable_block_profile(cpu), 0);
  env_call_guest(*env, loop, {});
  auto report = cpu_block_profile_report(cpu, 25);
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report[0], std::make_pair(GuestAddr(kCode + 4), uint64_t(99 * 8)));
  EXPECT_EQ(cpu_block_profile_report(cpu, 1).size(), 1u);
  EXPECT_NE(env_stats_block(*env, 5).find("[profile]          792 insn-bytes 0x00004004 0x4004\n"), std::string::npos);
}

TEST(Png, ChunkBytes) {
  std::vector<uint8_t> out;
  png_write_chunk(out, "IEND", {});
  EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));
  const uint8_t data[] = {0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0};
  out.clear();
  png_write_chunk(out, "IHDR", data);
  ASSERT_EQ(out.size(), 25u);
  EXPECT_EQ(out[3], 13u);
  // The CRC of a 1x1 RGBA header, as every PNG file of that size carries it.
  EXPECT_EQ(std::vector<uint8_t>(out.end() - 4, out.end()), (std::vector<uint8_t>{0x1F, 0x15, 0xC4, 0x89}));
}

}  // namespace
}  // namespace vh::test
