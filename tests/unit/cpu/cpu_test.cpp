#include "cpu/cpu.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

namespace vh {
namespace {

class CpuRun : public ::testing::Test {
 protected:
  std::unique_ptr<Cpu> cpu = Cpu::create();

  void arm(GuestAddr at, std::initializer_list<uint32_t> words) {
    for (uint32_t w : words) cpu->memory().write_u32(at, w), at += 4;
  }
  void thumb(GuestAddr at, std::initializer_list<uint16_t> halves) {
    for (uint16_t h : halves) cpu->memory().write_u16(at, h), at += 2;
  }
  std::string error_of(const CpuRunResult& r) {
    auto* e = std::get_if<CpuError>(&r);
    return e ? e->text : "(no error)";
  }
};

constexpr uint32_t kSvc1 = 0xEF000001;

TEST_F(CpuRun, ArmSvcIsAHostCallAndResumesAfterIt) {
  arm(0x2000, {0xEF000005, 0xEF123456});
  cpu->set_lr(0x1234);
  cpu->set_pc(0x2000);
  auto r = cpu->run_unbounded();
  ASSERT_TRUE(std::holds_alternative<CpuSvc>(r)) << error_of(r);
  EXPECT_EQ(std::get<CpuSvc>(r).number, 5u);
  EXPECT_EQ(cpu->get_pc(), 0x2004u);
  EXPECT_EQ(cpu->get_lr(), 0x1234u);  // the SVC leaves the caller's link register alone
  r = cpu->run_unbounded();
  ASSERT_TRUE(std::holds_alternative<CpuSvc>(r));
  EXPECT_EQ(std::get<CpuSvc>(r).number, 0x123456u);
}

TEST_F(CpuRun, ThumbSvcIsAnErrorNamingTheSvcItself) {
  thumb(0x4000, {0x2001, 0xDF05});  // movs r0, #1; svc #5
  cpu->set_pc(0x4001);
  EXPECT_EQ(error_of(cpu->run_unbounded()), "thumb svc #5 at pc 0x4002");
}

TEST_F(CpuRun, UnmappedAccessesUseTheEngineErrorNames) {
  struct Case {
    uint32_t insn;
    uint32_t r1;
    std::string text;
  } cases[] = {
      {0xE5910000, 0x10, "READ_UNMAPPED at pc 0x3000"},         // ldr r0, [r1]
      {0xE5810000, 0xFFC, "WRITE_UNMAPPED at pc 0x3000"},       // str r0, [r1]
      {0xE1C100F0, 0x0, "WRITE_UNMAPPED at pc 0x3000"},         // strd r0, r1, [r1]
      {0xE5910000, 0x40000000, "READ_UNMAPPED at pc 0x3000"},   // past the end of guest memory
      {0xE12FFF11, 0x20, "FETCH_UNMAPPED at pc 0x20"},          // bx r1
      {0xFFFFFFFF, 0x0, "INSN_INVALID at pc 0x3000"},           // undefined instruction
  };
  for (const auto& c : cases) {
    auto fresh = Cpu::create();
    fresh->memory().write_u32(0x3000, c.insn);
    fresh->set_reg(1, c.r1);
    fresh->set_pc(0x3000);
    EXPECT_EQ(error_of(fresh->run_unbounded()), c.text) << std::hex << c.insn;
  }
}

TEST_F(CpuRun, StoresToReadOnlyPagesFaultWhileLoadsAndTheHostGoOn) {
  // Two pages of the MiB above the code, and a whole MiB section further up.
  cpu->protect_read_only(0x5000, 0x2000);
  cpu->protect_read_only(0x300000, 0x100000);
  struct Case {
    uint32_t insn;
    uint32_t r1;
    std::string text;
  } cases[] = {
      {0xE5810000, 0x5ffc, "WRITE_PROTECTED to 0x5ffc at pc 0x3000"},      // str r0, [r1]
      {0xE5810000, 0x3ffff0, "WRITE_PROTECTED to 0x3ffff0 at pc 0x3000"},
      {0xE1C100F0, 0x4ffc, "WRITE_PROTECTED to 0x5000 at pc 0x3000"},      // strd r0, r1, [r1]
      {0xE5910000, 0x5000, "stop"},                                              // ldr r0, [r1]
      {0xE5810000, 0x7000, "stop"},                                              // the page after the range
      {0xE5810000, 0x0, "WRITE_UNMAPPED at pc 0x3000"},                          // page 0
  };
  for (const auto& c : cases) {
    arm(0x3000, {c.insn, 0xEF000001});
    cpu->invalidate_code(0x3000, 8);
    cpu->set_reg(0, 0x12345678);
    cpu->set_reg(1, c.r1);
    cpu->set_pc(0x3000);
    CpuRunResult r = cpu->run_unbounded();
    EXPECT_EQ(std::holds_alternative<CpuSvc>(r) ? std::string("stop") : error_of(r), c.text) << std::hex << c.r1;
  }
  // Finding the address stored nothing; the system's memory still writes there.
  for (GuestAddr a : {0x5000u, 0x5ffcu, 0x3ffff0u}) EXPECT_NE(cpu->memory().read_u32(a), 0x12345678u) << std::hex << a;
  cpu->system_memory().write_u32(0x5000, 7);
  EXPECT_EQ(cpu->memory().read_u32(0x5000), 7u);
  // The app's memory refuses every write that reaches a read-only byte, naming the first one, and
  // writes around the ranges; without a refusal installed the stop is the fatal report itself.
  const GuestMemory& mem = cpu->memory();
  struct Refused {
    const char* what;
    std::function<void()> write;
    std::string text;
  } refused[] = {
      {"write_u32", [&] { mem.write_u32(0x4ffe, 1); }, "WRITE_PROTECTED to 0x5000"},
      {"write_u8", [&] { mem.write_u8(0x6fff, 1); }, "WRITE_PROTECTED to 0x6fff"},
      {"write_bytes", [&] { mem.write_bytes(0x4ff0, std::string_view("0123456789abcdef0123")); }, "WRITE_PROTECTED to 0x5000"},
      {"fill", [&] { mem.fill(0x200000, 0, 0x100001); }, "WRITE_PROTECTED to 0x300000"},
      {"copy_within", [&] { mem.copy_within(0x1000, 0x4800, 0x1000); }, "WRITE_PROTECTED to 0x5000"},
      {"write_cstr", [&] { mem.write_cstr(0x4ffc, "four"); }, "WRITE_PROTECTED to 0x5000"},
      {"writable", [&] { (void)mem.writable(0x3fffff, 2); }, "WRITE_PROTECTED to 0x3fffff"},
      {"check_write", [&] { (void)mem.check_write(0x5000, 1); }, "WRITE_PROTECTED to 0x5000"},
  };
  for (auto& r : refused) {
    try {
      r.write();
      ADD_FAILURE() << r.what << " wrote a read-only byte";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(r.text), std::string::npos) << r.what << ": " << e.what();
    }
  }
  EXPECT_EQ(cpu->memory().read_u32(0x5000), 7u);
  mem.write_u32(0x4ffc, 1);
  mem.fill(0x7000, 1, 0x1000);
  mem.write_u32(0x400000, 2);
  EXPECT_EQ(mem.read_u32(0x4ffc) + mem.read_u8(0x7fff) + mem.read_u32(0x400000), 4u);
  // An installed refusal is called with the first read-only address.
  static GuestAddr refused_at;
  cpu->set_write_refusal([](void*, GuestAddr at) {
    refused_at = at;
    throw std::runtime_error("refused");
  }, nullptr);
  EXPECT_THROW(mem.write_u16(0x3ffffe, 0), std::runtime_error);
  EXPECT_EQ(refused_at, 0x3ffffeu);
  // What host code asks before it writes for the app: the first read-only byte of a range, or 0.
  struct Query {
    GuestAddr addr;
    uint64_t len;
    GuestAddr first;
  } queries[] = {
      {0x4000, 0x1000, 0},           // ends where the range starts
      {0x4fff, 2, 0x5000},           // one byte into it
      {0x6fff, 0x10, 0x6fff},        // from its last byte on
      {0x7000, 0x1000, 0},           // the page after it
      {0x5800, 0, 0},                // nothing written
      {0x2000, UINT64_MAX, 0x5000},  // a length that would overflow the end address
      {0x200000, 0x100001, 0x300000},
  };
  for (const auto& q : queries) EXPECT_EQ(cpu->memory().first_read_only(q.addr, q.len), q.first) << std::hex << q.addr;
}

TEST_F(CpuRun, TimeSliceEndsAnEndlessLoopAndTheNextRunContinuesIt) {
  arm(0x3000, {0xE2800001, 0xEAFFFFFD});  // loop: add r0, r0, #1; b loop
  cpu->set_reg(0, 0);
  cpu->set_pc(0x3000);
  // A slice is wall-clock time: on a loaded machine a 4 ms slice may pass before the loop's first
  // block is translated, so slices run until the loop has gone round a thousand times.
  for (int i = 0; i < 100000 && cpu->get_reg(0) <= 1000u; ++i)
    ASSERT_TRUE(std::holds_alternative<CpuSliceExpired>(cpu->run(4000)));
  uint32_t first = cpu->get_reg(0);
  EXPECT_GT(first, 1000u);
  uint32_t pc = cpu->get_pc();
  EXPECT_TRUE(pc == 0x3000 || pc == 0x3004);
  // The next runs go on from there (again as many slices as a loaded machine needs to go round).
  for (int i = 0; i < 100000 && cpu->get_reg(0) == first; ++i)
    ASSERT_TRUE(std::holds_alternative<CpuSliceExpired>(cpu->run(4000)));
  EXPECT_GT(cpu->get_reg(0), first);
}

TEST_F(CpuRun, DeadlineBeforeTheEngineRunsStillEndsTheSlice) {
  // With a 1 us limit the watchdog regularly fires before the engine counts itself running.
  arm(0x3000, {0xEAFFFFFE});  // b .
  cpu->set_pc(0x3000);
  for (int i = 0; i < 300; i++) ASSERT_TRUE(std::holds_alternative<CpuSliceExpired>(cpu->run(1))) << i;
}

TEST_F(CpuRun, LimitedRunThatStopsAtAnSvcReportsTheSvc) {
  arm(0x3000, {0xEF000009});
  cpu->set_pc(0x3000);
  // A generous limit: on a loaded machine translating the first block can take longer than a
  // 4 ms slice, and the test is about what a limited run reports when it meets an SVC.
  auto r = cpu->run(2'000'000);
  ASSERT_TRUE(std::holds_alternative<CpuSvc>(r));
  EXPECT_EQ(std::get<CpuSvc>(r).number, 9u);
}

TEST_F(CpuRun, DivideAndFloatingPointAreEnabled) {
  // sdiv r0, r0, r1; vmov s0, r0; vcvt.f32.s32 s0, s0; vmov r0, s0; svc #1
  arm(0x5000, {0xE710F110, 0xEE000A10, 0xEEB80AC0, 0xEE100A10, kSvc1});
  cpu->set_reg(0, uint32_t(-100));
  cpu->set_reg(1, 7);
  cpu->set_pc(0x5000);
  ASSERT_TRUE(std::holds_alternative<CpuSvc>(cpu->run_unbounded()));
  EXPECT_EQ(cpu->get_reg(0), 0xC1600000u);  // -14.0f
}

TEST_F(CpuRun, ContextRoundTripsEveryRegister) {
  CpuContext want;
  for (unsigned i = 0; i < 13; i++) want.r[i] = 0x1000 + i;
  for (unsigned i = 0; i < 32; i++) want.d[i] = 0x0102030405060708ull * (i + 1);
  want.sp = 0x3FFF0000;
  want.lr = 0x0F000000;
  want.pc = 0x6000;
  want.cpsr = cpu->get_cpsr() | 0xF0000000;
  want.fpscr = 0x03000000;
  cpu->restore_context(want);
  EXPECT_EQ(cpu->save_context(), want);
  // The doubles reach the engine in pairs: each must land in its own register.
  for (unsigned i = 0; i < 32; i++) EXPECT_EQ(cpu->get_d(i), want.d[i]) << "d" << i;
}

TEST_F(CpuRun, RestoringAThumbContextResumesInThumbState) {
  thumb(0x4000, {0x202A, 0x4708});  // movs r0, #42; bx r1
  arm(0x5000, {kSvc1});
  arm(0x6000, {kSvc1});
  cpu->set_pc(0x6000);
  ASSERT_TRUE(std::holds_alternative<CpuSvc>(cpu->run_unbounded()));
  CpuContext ctx = cpu->save_context();
  ctx.pc = 0x4000;
  ctx.cpsr |= 0x20;
  ctx.r[1] = 0x5000;
  cpu->restore_context(ctx);
  auto r = cpu->run_unbounded();
  ASSERT_TRUE(std::holds_alternative<CpuSvc>(r)) << error_of(r);
  EXPECT_EQ(cpu->get_reg(0), 42u);
  EXPECT_EQ(cpu->get_pc(), 0x5004u);
}

// A kept state comes back whatever changed the CPU in between, also when the same state is kept
// again right after it came back (the push that needs no copy) and when a state was dropped.
TEST_F(CpuRun, KeptStatesComeBackAfterEveryKindOfChange) {
  arm(0x2000, {0xE3A0400B, 0xEEB01A40, kSvc1});  // mov r4, #11; vmov.f32 s2, s0 (d1); svc #1
  const std::function<void()> changes[] = {
      [&] { cpu->set_reg(4, 99); },
      [&] { cpu->set_pc(0x2001); },
      [&] { cpu->set_cpsr(cpu->get_cpsr() | 0x80000020); },
      [&] {
        CpuContext c = cpu->save_context();
        c.d[7] = 5, c.r[12] = 6;
        cpu->restore_context(c);
      },
      [&] {
        const uint32_t args[] = {1, 2, 3};
        cpu->enter_call(0x2000, args, 0x3FFE0000, 0x1234);
        ASSERT_TRUE(std::holds_alternative<CpuSvc>(cpu->run_unbounded()));
      },
  };
  CpuContext start;
  for (unsigned i = 0; i < 13; i++) start.r[i] = 0x700 + i;
  start.d[1] = 0x1111, start.sp = 0x3FFF0000, start.pc = 0x6000, start.cpsr = cpu->get_cpsr(), start.fpscr = 0;
  cpu->restore_context(start);
  CpuContext want = cpu->save_context();
  for (const auto& change : changes) {
    for (int round = 0; round < 2; round++) {
      {
        CpuKeptState outer(*cpu);
        change();
        {
          CpuKeptState inner(*cpu);  // dropped: the outer state must still come back whole
          change();
        }
        outer.restore_at_end();
      }
      EXPECT_EQ(cpu->save_context(), want);
    }
  }
  // A dropped state leaves the registers as they are, and the next kept state is those.
  { CpuKeptState dropped(*cpu); cpu->set_reg(5, 55); }
  want.r[5] = 55;
  {
    CpuKeptState kept(*cpu);
    cpu->set_reg(5, 1);
    kept.restore_at_end();
  }
  EXPECT_EQ(cpu->save_context(), want);
}

// Calls made one after another from one kept state (a sort's comparator): between them and after
// them the host reads the caller's registers, each call finds the caller's floating-point modes
// although the previous one changed them, and the caller's state is whole when it runs again.
TEST_F(CpuRun, CallsFromOneKeptStateEachFindTheCallersStateBack) {
  for (bool plain : {false, true}) {
    cpu = Cpu::create();
    cpu->set_plain(plain);
    // The callee: r0 = FPSCR as it found it; then FPSCR, r4 and d9 changed; svc #1.
    arm(0x2000, {0xEEF10A10, 0xE3A01000, 0xEEE11A10, 0xE3A04005, 0xEEB09B40, kSvc1});
    arm(0x6000, {0xEEF10A10, 0xEF000002});  // the caller: r0 = FPSCR; svc #2
    CpuContext caller;
    for (unsigned i = 0; i < 13; i++) caller.r[i] = 0x900 + i;
    caller.d[9] = 0x99, caller.sp = 0x3FFF0000, caller.pc = 0x6000, caller.cpsr = cpu->get_cpsr();
    caller.fpscr = 0x00C00000;  // round towards zero
    cpu->restore_context(caller);
    for (int call = 0; call < 3; call++) {
      {
        CpuKeptState kept(*cpu);
        const uint32_t args[] = {7};
        cpu->enter_call(0x2000, args, 0x3FFE0000, 0x1234);
        auto r = cpu->run_unbounded();
        ASSERT_TRUE(std::holds_alternative<CpuSvc>(r)) << error_of(r);
        EXPECT_EQ(uint32_t(cpu->get_result()), 0x00C00000u) << "call " << call << (plain ? ", plain" : "");
        kept.restore_at_end();
      }
      EXPECT_EQ(cpu->get_reg(4), 0x904u);
      EXPECT_EQ(cpu->get_sp(), 0x3FFF0000u);
    }
    EXPECT_EQ(cpu->save_context(), caller);
    auto r = cpu->run_unbounded();
    ASSERT_TRUE(std::holds_alternative<CpuSvc>(r)) << error_of(r);
    EXPECT_EQ(std::get<CpuSvc>(r).number, 2u);
    EXPECT_EQ(cpu->get_reg(0), 0x00C00000u);
    EXPECT_EQ(cpu->get_reg(4), 0x904u);
    EXPECT_EQ(cpu->get_d(9), 0x99u);
  }
}

// A call answered inside the engine may keep and bring back a state of its own; the guest goes
// on from there, so the host's next kept state is the CPU's state at the stop, not that one.
TEST_F(CpuRun, AStateKeptInsideTheEngineIsNotTheOneAfterTheRun) {
  arm(0x2000, {kSvc1, 0xE3A0404D, 0xEF000002, 0xEF000004});  // svc #1; mov r4, #77; svc #2; svc #4
  arm(0x3000, {0xE3A04001, 0xEF000003});                     // mov r4, #1; svc #3
  cpu->set_svc_hook(
      [](void* context, uint32_t number, uint32_t) {
        if (number != 1) return CpuSvcAnswer::stop;
        Cpu& c = *static_cast<Cpu*>(context);
        CpuKeptState kept(c);
        c.set_reg(4, 5);
        kept.restore_at_end();
        return CpuSvcAnswer::answered;
      },
      cpu.get());
  cpu->set_pc(0x2000);
  auto r = cpu->run_unbounded();
  ASSERT_TRUE(std::holds_alternative<CpuSvc>(r)) << error_of(r);
  ASSERT_EQ(std::get<CpuSvc>(r).number, 2u);
  CpuContext at_stop = cpu->save_context();
  {
    CpuKeptState kept(*cpu);
    const uint32_t args[] = {0};
    cpu->enter_call(0x3000, args, 0x3FFE0000, 0);
    r = cpu->run_unbounded();
    ASSERT_TRUE(std::holds_alternative<CpuSvc>(r)) << error_of(r);
    EXPECT_EQ(std::get<CpuSvc>(r).number, 3u);
    kept.restore_at_end();
  }
  EXPECT_EQ(cpu->save_context(), at_stop);
  EXPECT_EQ(cpu->get_reg(4), 77u);
  r = cpu->run_unbounded();
  ASSERT_TRUE(std::holds_alternative<CpuSvc>(r)) << error_of(r);
  EXPECT_EQ(std::get<CpuSvc>(r).number, 4u);
}

// Two calls answered inside one run each keep and bring back a state at the same depth, the
// guest changing registers between them: the second keeps the guest's registers at its own SVC,
// not the state the first brought back (which would send the guest back after the first SVC).
TEST_F(CpuRun, EachCallAnsweredInARunKeepsTheRegistersOfItsOwnStop) {
  arm(0x2000, {kSvc1, 0xE3A0404D, kSvc1, 0xE2844001, 0xEF000002});  // svc #1; mov r4, #77; svc #1; add r4, r4, #1; svc #2
  struct Hook {
    Cpu* cpu;
    int calls = 0;
  } hook{cpu.get()};
  cpu->set_svc_hook(
      [](void* context, uint32_t number, uint32_t) {
        auto& h = *static_cast<Hook*>(context);
        if (number != 1 || ++h.calls > 2) return CpuSvcAnswer::stop;
        CpuKeptState kept(*h.cpu);
        h.cpu->set_reg(5, 5);
        kept.restore_at_end();
        return CpuSvcAnswer::answered;
      },
      &hook);
  cpu->set_reg(4, 0);
  cpu->set_pc(0x2000);
  auto r = cpu->run_unbounded();
  ASSERT_TRUE(std::holds_alternative<CpuSvc>(r)) << error_of(r);
  EXPECT_EQ(std::get<CpuSvc>(r).number, 2u);
  EXPECT_EQ(hook.calls, 2);
  EXPECT_EQ(cpu->get_reg(4), 78u);
  EXPECT_EQ(cpu->get_pc(), 0x2014u);
}

// A run goes on after the SVC it stopped at unless the host moved the PC or changed the
// instruction set, or a kept state came back.
TEST_F(CpuRun, TheRunAfterAnSvcStartsWhereTheHostLeftTheCpu) {
  arm(0x2000, {kSvc1, 0xEF000002});
  arm(0x3000, {0xEF000003});
  thumb(0x4000, {0x2007, 0x4708});  // movs r0, #7; bx r1
  arm(0x5000, {0xEF000004});
  auto next = [&] {
    auto r = cpu->run_unbounded();
    return std::holds_alternative<CpuSvc>(r) ? std::get<CpuSvc>(r).number : ~0u;
  };
  cpu->set_pc(0x2000);
  EXPECT_EQ(next(), 1u);
  cpu->set_reg(0, 9);  // other registers leave the resume address alone
  EXPECT_EQ(next(), 2u);
  cpu->set_pc(0x2000);
  EXPECT_EQ(next(), 1u);
  cpu->set_pc(0x3000);
  EXPECT_EQ(next(), 3u);
  cpu->set_pc(0x2000);
  EXPECT_EQ(next(), 1u);
  cpu->set_reg(1, 0x5000);
  cpu->set_reg(15, 0x4000);
  cpu->set_cpsr(cpu->get_cpsr() | 0x20);
  EXPECT_EQ(next(), 4u);
  EXPECT_EQ(cpu->get_reg(0), 7u);
  cpu->set_pc(0x2000);
  EXPECT_EQ(next(), 1u);
  {
    CpuKeptState kept(*cpu);  // kept after the stop at 0x2004
    const uint32_t args[] = {0};
    cpu->enter_call(0x3000, args, 0x3FFE0000, 0);
    EXPECT_EQ(next(), 3u);
    kept.restore_at_end();
  }
  EXPECT_EQ(next(), 2u);
}

TEST_F(CpuRun, HostWrittenCodeRunsAfterInvalidation) {
  arm(0x9000, {0xE3A00001, kSvc1});  // mov r0, #1; svc #1
  cpu->set_pc(0x9000);
  ASSERT_TRUE(std::holds_alternative<CpuSvc>(cpu->run_unbounded()));
  EXPECT_EQ(cpu->get_reg(0), 1u);
  arm(0x9000, {0xE3A00002});
  cpu->invalidate_code(0x9000, 4);
  cpu->set_pc(0x9000);
  ASSERT_TRUE(std::holds_alternative<CpuSvc>(cpu->run_unbounded()));
  EXPECT_EQ(cpu->get_reg(0), 2u);
}

TEST_F(CpuRun, CodeAndDataMaySharePagesMarkedExecutable) {
  // The code stores into its own MiB and into its own page; both keep working once marked.
  arm(0x7000, {0xE5810000, 0xE5812010, kSvc1});  // str r0, [r1]; str r2, [r1, #16]; svc #1
  cpu->mark_executable(0x7000, 12);
  cpu->set_reg(0, 0xAB);
  cpu->set_reg(1, 0x7100);
  cpu->set_reg(2, 0xCD);
  cpu->set_pc(0x7000);
  ASSERT_TRUE(std::holds_alternative<CpuSvc>(cpu->run_unbounded()));
  EXPECT_EQ(cpu->memory().read_u32(0x7100), 0xABu);
  EXPECT_EQ(cpu->memory().read_u32(0x7110), 0xCDu);
}

}  // namespace
}  // namespace vh

namespace vh {
namespace {

// A leaf trampoline (SVC #n; BX LR, in the region's upper half): its calls are answered once
// whichever word they arrive at, by a branch, by the run starting on the return word, or at the
// SVC (whose BX LR then only returns), and a return-word call the hook leaves for the ordinary
// path goes on at LR once answered there. The BX LR of a trampoline in the lower half only
// returns: the hook never sees it.
TEST_F(CpuRun, ATrampolineCallIsAnsweredOnceAtEitherWord) {
  constexpr uint32_t kNumber = (kLeafTrampolineBase - kTrampolineBase) / 8 + 1;
  constexpr GuestAddr kTramp = kTrampolineBase + 8 * kNumber, kLower = kTrampolineBase + 8;
  for (GuestAddr t : {kTramp, kLower}) {
    cpu->system_memory().write_u32(t, 0xEF000000 | ((t - kTrampolineBase) / 8));
    cpu->system_memory().write_u32(t + 4, 0xE12FFF1E);
    cpu->invalidate_code(t, 8);
  }
  // blx r5 (return word); blx r6 (SVC word); blx r7 (the lower trampoline's return word); svc #2
  arm(0x2000, {0xE12FFF35, 0xE12FFF36, 0xE12FFF37, 0xEF000002});
  arm(0x3000, {0xEF000003});
  struct Count {
    int at_svc = 0, at_return_word = 0, others = 0;
    bool stop_return_word = false;
  } count;
  cpu->set_svc_hook(
      [](void* context, uint32_t number, uint32_t) {
        if (number != kNumber) return CpuSvcAnswer::stop;
        static_cast<Count*>(context)->at_svc++;
        return CpuSvcAnswer::answered;
      },
      &count);
  cpu->set_return_word_hook([](void* context, uint32_t number) {
    auto& c = *static_cast<Count*>(context);
    if (number != kNumber) {
      c.others++;
      return CpuSvcAnswer::pass;
    }
    if (c.stop_return_word) return CpuSvcAnswer::stop;
    c.at_return_word++;
    return CpuSvcAnswer::answered;
  });
  cpu->set_reg(5, kTramp + 4);
  cpu->set_reg(6, kTramp);
  cpu->set_reg(7, kLower + 4);
  cpu->set_pc(0x2000);
  auto r = cpu->run_unbounded();
  ASSERT_TRUE(std::holds_alternative<CpuSvc>(r)) << error_of(r);
  EXPECT_EQ(std::get<CpuSvc>(r).number, 2u);
  EXPECT_EQ(count.at_svc, 1);
  EXPECT_EQ(count.at_return_word, 1);
  EXPECT_EQ(count.others, 0);

  cpu->set_lr(0x3000);
  cpu->set_pc(kTramp + 4);  // the engine runs no block hook for the block a run starts with
  r = cpu->run_unbounded();
  ASSERT_TRUE(std::holds_alternative<CpuSvc>(r)) << error_of(r);
  EXPECT_EQ(std::get<CpuSvc>(r).number, 3u);
  EXPECT_EQ(count.at_return_word, 2);

  count.stop_return_word = true;
  cpu->set_lr(0x3000);
  cpu->set_pc(0x2000);
  r = cpu->run_unbounded();
  ASSERT_TRUE(std::holds_alternative<CpuSvc>(r)) << error_of(r);
  EXPECT_EQ(std::get<CpuSvc>(r).number, kNumber);
  EXPECT_EQ(std::get<CpuSvc>(r).pc, kTramp + 4);
  cpu->forget_jump();
  cpu->return_from_call(kTramp);
  EXPECT_EQ(cpu->get_pc(), 0x2004u);  // the LR of the blx
}

}  // namespace
}  // namespace vh
