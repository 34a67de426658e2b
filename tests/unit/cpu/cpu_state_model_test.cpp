// The CPU's stack of kept states against a model that always copies and always reads.
//
// Two CPUs take the same seeded random steps: kept states pushed and popped (with and without
// restore, past the depth whose storage goes back), register, PC, CPSR, batch and whole-context
// writes, calls set up with enter_call, and short runs of a small guest routine whose SVCs the
// CPUs' hooks answer inside the engine (keeping and bringing back states of their own, writing a
// result, moving the PC) or stop at. The CPU under test keeps its states with push_state and
// pop_state; the reference keeps host copies (save_context, restore_context) in a stack of its
// own and makes every run read its start from the PC. After every step both hold the same
// registers, and every run and read answers the same; only a call entered right after a state
// came back may find the registers it does not set as the previous call left them (the
// shortcuts' engine), and the reference takes those over.
//
// A jump out of nested calls (a longjmp from a callback past the host frames below its target)
// is one more step: calls kept inside each other and run, the jump's registers loaded, then the
// kept states of the abandoned calls dropped without restore while the states below them stay
// kept, to be brought back later as their calls return.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/text.h"
#include "cpu/cpu.h"

namespace vh {
namespace {

// The guest routine, ARM state unless said otherwise. No instruction touches memory, so the
// registers are all the state there is to compare.
constexpr GuestAddr kRoutine = 0x10000;  // A: the routine's entry
constexpr GuestAddr kTail = 0x10080;     // C: where SVC #6's answer sends the PC
constexpr GuestAddr kStub = 0x10100;     // S: svc #0, the return to the host; then svc #4; b A
constexpr GuestAddr kThumb = 0x10200;    // T: a Thumb leaf that returns through LR
constexpr GuestAddr kMoved = 0x10180;    // svc #9, then svc #4
// A stop whose next word runs in either instruction set: as ARM a branch to kDualArm, as Thumb a
// branch to kDualThumb, each a leaf that returns through LR. The T bit can change there while
// the PC after the stop is known.
constexpr GuestAddr kDualStop = 0x10300, kDual = kDualStop + 4, kDualThumb = 0x10280, kDualArm = 0x4A1FC;

constexpr uint32_t svc(uint32_t n) { return 0xEF000000 | n; }
constexpr uint32_t branch(GuestAddr from, GuestAddr to) { return 0xEA000000 | (((to - from - 8) >> 2) & 0xFFFFFF); }

// SVC numbers and what the hooks do with them (answer_call).
enum : uint32_t {
  kReturn = 0,        // stop: the guest returned to the host
  kKeepAndBack = 1,   // keep a state, change r5, bring the state back
  kResult = 2,        // r0 += 0x100, nothing kept
  kNested = 3,        // two states kept inside each other, both brought back
  kStop = 4,          // stop: a call for the ordinary path
  kDropped = 5,       // keep a state, change r8, drop the state (r8 stays changed)
  kTailCall = 6,      // go on at C, as a send to a guest method does
  kAnsweredStop = 7,  // answered, and the run ends
  kMovedStop = 9,     // the PC moved to C, then the run ends as if the hook had not answered
};

void place_routine(Cpu& cpu) {
  const uint32_t a[] = {
      0xE2844001,           // add r4, r4, #1
      svc(kKeepAndBack),
      0xE0844000,           // add r4, r4, r0
      svc(kResult),
      0xE1A06004,           // mov r6, r4
      svc(kKeepAndBack),    // a second call kept at the same depth in the same run
      0xEC454B13,           // vmov d3, r4, r5
      svc(kNested),
      0xEE311B03,           // vadd.f64 d1, d1, d3
      svc(kDropped),
      0xE0277004,           // eor r7, r7, r4
      svc(kStop),
      0xE0988001,           // adds r8, r8, r1
      svc(kTailCall),
      0,                    // not reached: C branches past it
      svc(kAnsweredStop),
      0xE12FFF1E,           // bx lr
  };
  GuestMemory& mem = cpu.memory();
  for (uint32_t i = 0; i < std::size(a); i++) mem.write_u32(kRoutine + 4 * i, a[i]);
  const GuestAddr after_tail = kRoutine + 4 * 15;
  const uint32_t c[] = {0xE1B09089, svc(kResult), svc(kKeepAndBack), 0};  // movs r9, r9, lsl #1; ...; b
  for (uint32_t i = 0; i < 3; i++) mem.write_u32(kTail + 4 * i, c[i]);
  mem.write_u32(kTail + 12, branch(kTail + 12, after_tail));
  mem.write_u32(kStub, svc(kReturn));
  mem.write_u32(kStub + 4, svc(kStop));
  mem.write_u32(kStub + 8, branch(kStub + 8, kRoutine));
  const uint16_t t[] = {0x3401, 0x4620, 0x4770};  // adds r4, #1; mov r0, r4; bx lr
  for (uint32_t i = 0; i < 3; i++) mem.write_u16(kThumb + 2 * i, t[i]);
  mem.write_u32(kMoved, svc(kMovedStop));
  mem.write_u32(kMoved + 4, svc(kStop));
  mem.write_u32(kDualStop, svc(kStop));
  mem.write_u32(kDual, 0xEA00E7BC);  // ARM: b kDualArm; Thumb: b.n kDualThumb, then the ARM word's high half
  static_assert(kDual + 8 + 4 * 0xE7BC == kDualArm && kDual + 4 - 2 * 0x44 == kDualThumb);
  mem.write_u16(kDualThumb, 0x3402);  // adds r4, #2
  mem.write_u16(kDualThumb + 2, 0x4770);
  mem.write_u32(kDualArm, 0xE2844005);  // add r4, r4, #5
  mem.write_u32(kDualArm + 4, 0xE12FFF1E);
  cpu.mark_executable(kRoutine, 0x1000);
  cpu.mark_executable(kDualArm, 8);
}

// Where a PC may point: instruction starts that reach a stop in a few SVCs (bit 0: Thumb).
constexpr GuestAddr kEntries[] = {kRoutine, kRoutine + 8, kRoutine + 20, kRoutine + 36, kRoutine + 48,
                                  kRoutine + 60, kTail, kStub, kStub + 4, kThumb | 1, kMoved, kDualStop};
// Link registers the routine may return through.
constexpr GuestAddr kLinks[] = {kStub, kStub + 4};
constexpr uint32_t kFlagBits = 0xF80F0000;  // NZCVQ and GE: what the host may change in CPSR

// One CPU and the way it keeps states: the engine's stack, or host copies.
struct Side {
  std::unique_ptr<Cpu> cpu = Cpu::create();
  bool reference = false;
  std::vector<CpuContext> kept;  // the reference's stack
  size_t depth = 0;              // the kept states of either side
  int hook_calls = 0;            // calls answered in the current run

  void push() {
    if (reference) kept.push_back(cpu->save_context());
    else cpu->push_state();
    depth++;
  }
  void pop(bool restore) {
    depth--;
    if (!reference) return cpu->pop_state(restore);
    CpuContext c = kept.back();
    kept.pop_back();
    if (restore) cpu->restore_context(c);
  }
  CpuRunResult run(uint64_t limit_us) {
    // The reference never starts from a resume address the CPU keeps: a PC write drops it.
    if (reference) cpu->set_pc(cpu->get_pc() | ((cpu->get_cpsr() >> 5) & 1));
    hook_calls = 0;
    return cpu->run(limit_us);
  }
};

// More answered calls than the routine makes in a run: a run that goes round again (a state
// brought back from the wrong SVC) ends instead of running for ever.
constexpr int kHookBudget = 40;

CpuSvcAnswer answer_call(void* context, uint32_t number, uint32_t) {
  Side& s = *static_cast<Side*>(context);
  Cpu& cpu = *s.cpu;
  if (++s.hook_calls > kHookBudget) return CpuSvcAnswer::stop;
  switch (number) {
    case kKeepAndBack:
      s.push();
      cpu.set_reg(5, cpu.get_reg(5) * 3 + 1);
      s.pop(true);
      return CpuSvcAnswer::answered;
    case kResult:
      cpu.set_reg(0, cpu.get_reg(0) + 0x100);
      return CpuSvcAnswer::answered;
    case kNested:
      s.push();
      cpu.set_reg(6, 0x66);
      s.push();
      cpu.set_reg(7, 0x77);
      s.pop(true);
      cpu.set_reg(2, 0x22);
      s.pop(true);
      return CpuSvcAnswer::answered;
    case kDropped:
      s.push();
      cpu.set_reg(8, cpu.get_reg(8) ^ 0x8888);
      s.pop(false);
      return CpuSvcAnswer::answered;
    case kTailCall:
      cpu.set_pc(kTail);
      return CpuSvcAnswer::answered;
    case kAnsweredStop:
      return CpuSvcAnswer::answered_stop;
    case kMovedStop:
      cpu.set_pc(kTail);
      return CpuSvcAnswer::stop;
    default:
      return CpuSvcAnswer::stop;
  }
}

std::string describe(const CpuRunResult& r) {
  if (auto* s = std::get_if<CpuSvc>(&r)) return "svc " + std::to_string(s->number) + " at " + hex_text(s->pc);
  if (auto* e = std::get_if<CpuError>(&r)) return "error " + e->text;
  if (std::holds_alternative<CpuSliceExpired>(r)) return "slice expired";
  return "call answered";
}

std::string differences(const CpuContext& got, const CpuContext& want) {
  std::string out;
  auto word = [&](const std::string& name, uint64_t g, uint64_t w) {
    if (g != w) out += " " + name + " " + hex_text(uint32_t(g)) + " (want " + hex_text(uint32_t(w)) + ")";
  };
  for (int i = 0; i < 13; i++) word("r" + std::to_string(i), got.r[i], want.r[i]);
  word("sp", got.sp, want.sp);
  word("lr", got.lr, want.lr);
  word("pc", got.pc, want.pc);
  word("cpsr", got.cpsr, want.cpsr);
  word("fpscr", got.fpscr, want.fpscr);
  for (int i = 0; i < 32; i++)
    if (got.d[i] != want.d[i]) out += " d" + std::to_string(i);
  return out;
}

enum class Step { push, pop_restore, pop_drop, burst_push, burst_pop, set_reg, set_sp_lr, set_pc, to_thumb,
                  set_flags, restore_context, enter_call, run, run_limited, toggle_hook, reads, jump_out };
struct Weighted {
  Step step;
  int weight;
};
constexpr Weighted kSteps[] = {
    {Step::push, 14},          {Step::pop_restore, 10},   {Step::pop_drop, 4},  {Step::burst_push, 1},
    {Step::burst_pop, 1},      {Step::set_reg, 10},       {Step::set_sp_lr, 3}, {Step::set_pc, 5},
    {Step::to_thumb, 2},       {Step::set_flags, 6},      {Step::restore_context, 3},
    {Step::enter_call, 8},     {Step::run, 14},           {Step::run_limited, 3},
    {Step::toggle_hook, 1},    {Step::reads, 3},          {Step::jump_out, 3},
};

class CpuStateModel : public ::testing::TestWithParam<bool> {};

// Every step is taken on both sides with the same random values, then the registers compared.
void run_model(uint32_t seed, int steps, bool plain) {
  Side tested, ref;
  ref.reference = true;
  tested.cpu->set_plain(plain);
  for (Side* s : {&tested, &ref}) {
    place_routine(*s->cpu);
    s->cpu->set_svc_hook(&answer_call, s);
    s->cpu->set_pc(kRoutine);
    s->cpu->set_lr(kStub);
    s->cpu->set_sp(0x00F00000);
  }
  std::mt19937 rng(seed);
  auto pick = [&](uint32_t n) { return uint32_t(rng() % n); };
  int total = 0;
  for (const Weighted& w : kSteps) total += w.weight;
  bool hooked = true;
  for (int i = 0; i < steps; i++) {
    int roll = int(pick(uint32_t(total)));
    Step step = kSteps[0].step;
    for (const Weighted& w : kSteps) {
      if (roll < w.weight) {
        step = w.step;
        break;
      }
      roll -= w.weight;
    }
    std::string what;
    auto both = [&](auto&& f) { f(tested), f(ref); };
    switch (step) {
      case Step::push:
        if (tested.depth > 400) break;
        what = "push";
        both([](Side& s) { s.push(); });
        break;
      case Step::pop_restore:
      case Step::pop_drop:
        if (tested.depth == 0) break;
        what = step == Step::pop_restore ? "pop with restore" : "pop without restore";
        both([&](Side& s) { s.pop(step == Step::pop_restore); });
        break;
      case Step::burst_push: {
        // Past the depth whose storage goes back as its state is popped.
        if (tested.depth > 300) break;
        what = "burst of pushes";
        uint32_t n = 200 + pick(100);
        for (uint32_t k = 0; k < n; k++) {
          uint32_t v = rng();
          both([&](Side& s) {
            s.push();
            s.cpu->set_reg(k % 13, v);
          });
        }
        break;
      }
      case Step::burst_pop: {
        what = "burst of pops";
        size_t n = std::min<size_t>(tested.depth, 150 + pick(150));
        for (size_t k = 0; k < n; k++) {
          bool restore = pick(4) != 0;
          both([&](Side& s) { s.pop(restore); });
        }
        break;
      }
      case Step::set_reg: {
        unsigned n = pick(13);
        uint32_t v = rng();
        what = "set_reg r" + std::to_string(n);
        both([&](Side& s) { s.cpu->set_reg(n, v); });
        break;
      }
      case Step::set_sp_lr: {
        uint32_t sp = 0x00F00000 - 8 * pick(64);
        GuestAddr lr = kLinks[pick(2)];
        what = "set sp and lr";
        both([&](Side& s) {
          s.cpu->set_sp(sp);
          s.cpu->set_reg(14, lr);
        });
        break;
      }
      case Step::set_pc: {
        GuestAddr pc = kEntries[pick(std::size(kEntries))];
        bool via_reg = pick(2);
        what = "set_pc " + hex_text(pc);
        both([&](Side& s) {
          if (via_reg) s.cpu->set_reg(15, pc);
          else s.cpu->set_pc(pc);
        });
        break;
      }
      case Step::to_thumb:
        // An ARM-state PC write, then the T bit through CPSR: where the run starts changes twice.
        what = "thumb through cpsr";
        both([](Side& s) {
          s.cpu->set_pc(kThumb);
          s.cpu->set_cpsr(s.cpu->get_cpsr() | 0x20);
        });
        break;
      case Step::set_flags: {
        // The T bit as well where the PC is the word that runs in both instruction sets.
        uint32_t flip = rng() & (ref.cpu->get_pc() == kDual ? kFlagBits | 0x20 : kFlagBits);
        what = "set_cpsr";
        both([&](Side& s) { s.cpu->set_cpsr(s.cpu->get_cpsr() ^ flip); });
        break;
      }
      case Step::restore_context: {
        CpuContext c = ref.cpu->save_context();
        for (auto& r : c.r)
          if (pick(2)) r = rng();
        for (auto& d : c.d)
          if (pick(4) == 0) d = uint64_t(rng()) << 32 | rng();
        GuestAddr pc = kEntries[pick(std::size(kEntries))];
        c.pc = pc & ~1u;
        c.cpsr = (c.cpsr & ~(0x20u | kFlagBits)) | (pc & 1 ? 0x20 : 0) | (rng() & kFlagBits);
        c.lr = kLinks[pick(2)];
        c.fpscr = rng() & 0xF0000000;
        what = "restore_context";
        both([&](Side& s) { s.cpu->restore_context(c); });
        break;
      }
      case Step::enter_call: {
        GuestAddr target = kEntries[pick(std::size(kEntries))];
        std::vector<uint32_t> args(pick(6));
        for (auto& a : args) a = rng();
        uint32_t sp = 0x00E00000 - 16 * pick(64);
        GuestAddr lr = kLinks[pick(2)];
        what = "enter_call " + hex_text(target);
        both([&](Side& s) { s.cpu->enter_call(target, args, sp, lr); });
        if (!plain) {
          // Entered from a state just popped, a call finds its other registers as the previous
          // call left them: what the call writes and FPSCR's modes and flags must match, the rest
          // is the callee's to set, and the reference takes it over.
          CpuContext got = tested.cpu->save_context(), want = ref.cpu->save_context();
          for (size_t k = 0; k < args.size() && k < 4; k++) ASSERT_EQ(got.r[k], want.r[k]) << "seed " << seed << ", step " << i;
          ASSERT_EQ(got.sp, want.sp) << "seed " << seed << ", step " << i;
          ASSERT_EQ(got.lr, want.lr) << "seed " << seed << ", step " << i;
          ASSERT_EQ(got.pc, want.pc) << "seed " << seed << ", step " << i;
          ASSERT_EQ(got.cpsr & ~kFlagBits, want.cpsr & ~kFlagBits) << "seed " << seed << ", step " << i;
          ASSERT_EQ(got.fpscr & 0x0FFFFFFF, want.fpscr & 0x0FFFFFFF) << "seed " << seed << ", step " << i;
          ref.cpu->restore_context(got);
        }
        break;
      }
      case Step::run:
      case Step::run_limited: {
        // A limit far beyond what the routine takes: the limited run's own rules, never its end.
        uint64_t limit = step == Step::run_limited ? 30'000'000 : 0;
        std::string got = describe(tested.run(limit)), want = describe(ref.run(limit));
        what = "run (" + want + ")";
        ASSERT_EQ(got, want) << "seed " << seed << ", step " << i << ": " << what;
        break;
      }
      case Step::toggle_hook:
        hooked = !hooked;
        what = hooked ? "hook on" : "hook off";
        both([&](Side& s) { s.cpu->set_svc_hook(hooked ? &answer_call : nullptr, &s); });
        break;
      case Step::jump_out: {
        if (tested.depth > 400) break;
        // The calls: each keeps the caller's state, enters guest code and runs it.
        uint32_t calls = 1 + pick(3);
        for (uint32_t k = 0; k < calls; k++) {
          GuestAddr target = kEntries[pick(std::size(kEntries))];
          uint32_t sp = 0x00E00000 - 0x1000 * (k + 1) - 16 * pick(64);
          std::vector<uint32_t> args(pick(5));
          for (auto& a : args) a = rng();
          both([&](Side& s) {
            s.push();
            s.cpu->enter_call(target, args, sp, kStub);
          });
          std::string got = describe(tested.run(0)), want = describe(ref.run(0));
          ASSERT_EQ(got, want) << "seed " << seed << ", step " << i << ": run of nested call " << k;
        }
        // The jump loads the callee-saved registers, SP and LR of a frame below every call.
        CpuContext jump = ref.cpu->save_context();
        for (unsigned r = 4; r <= 11; r++) jump.r[r] = rng();
        for (unsigned d = 8; d <= 15; d++) jump.d[d] = uint64_t(rng()) << 32 | rng();
        jump.sp = 0x00F00000 - 8 * pick(64);
        jump.lr = kLinks[pick(2)];
        jump.r[0] = 1 + pick(9);
        // Then the abandoned calls' states go without restore; at least one stays below when
        // there was one before the calls.
        size_t dropped = calls + (tested.depth > calls + 1 ? pick(uint32_t(tested.depth - calls - 1)) : 0);
        what = "jump out of " + std::to_string(calls) + " calls, " + std::to_string(dropped) + " states dropped";
        both([&](Side& s) {
          s.cpu->restore_context(jump);
          for (size_t k = 0; k < dropped; k++) s.pop(false);
        });
        break;
      }
      case Step::reads: {
        what = "reads";
        std::array<uint32_t, 4> ra, rb;
        uint32_t spa, spb;
        tested.cpu->get_args(ra, spa);
        ref.cpu->get_args(rb, spb);
        ASSERT_EQ(ra, rb) << "seed " << seed << ", step " << i;
        ASSERT_EQ(spa, spb) << "seed " << seed << ", step " << i;
        ASSERT_EQ(tested.cpu->get_result(), ref.cpu->get_result()) << "seed " << seed << ", step " << i;
        break;
      }
    }
    if (what.empty()) continue;
    CpuContext got = tested.cpu->save_context(), want = ref.cpu->save_context();
    ASSERT_EQ(got, want) << "seed " << seed << ", step " << i << " (" << what << "), depth " << ref.depth << ":"
                         << differences(got, want);
  }
  // Every state still kept comes back as the reference's does.
  while (ref.depth) {
    for (Side* s : {&tested, &ref}) s->pop(true);
    ASSERT_EQ(tested.cpu->save_context(), ref.cpu->save_context()) << "seed " << seed << ", final pops";
  }
}

TEST_P(CpuStateModel, KeptStatesAndRunsMatchAlwaysCopyingAndReading) {
  for (uint32_t seed = 1; seed <= 12; seed++) run_model(seed, 4000, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Engine, CpuStateModel, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Plain" : "Shortcuts"; });

}  // namespace
}  // namespace vh
