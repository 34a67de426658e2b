/*
 * Runs hand-assembled ARM code in a real Environment to check calls between host and guest in both
 * directions. Most tests enter through env_call_guest at kOuterCaller, which calls a host function
 * from kFns; that function may call back through kInner into another one, so dispatches nest. Host
 * functions report through globals such as g_seen and g_deferred, which tests clear where old
 * values would mislead. The rest covers unwinding, leaf calls repeated on the ordinary path, crash
 * reports and process start.
 */
#include <gtest/gtest.h>

#include "core_env.h"
#include "common/text.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/dyld.h"
#include "runtime/core/run_loop.h"

namespace vh {
namespace {

using namespace vh::test;

constexpr uint32_t kBxLr = 0xE12FFF1E, kPushR4Lr = 0xE92D4010, kPopR4Pc = 0xE8BD8010;
constexpr uint32_t kBlxR1 = 0xE12FFF31;

// Guest code of the tests, word indices into ImageSpec::code.
enum : uint32_t { kSpProbe = 0, kOuterCaller = 4, kLanding = 9, kInner = 11, kNull = 15, kRawSvc = 17,
                  kEntry = 19, kInit = 21 };
const std::vector<uint32_t> kCode = {
    // kSpProbe: r0 = SP, r1 = the sixth argument word, r5 clobbered
    0xE1A0000D, 0xE59D1004, 0xE3A05000, kBxLr,
    // kOuterCaller(f, x): returns f(x); kLanding: r0 = 42 and return
    kPushR4Lr, 0xE1A0C000, 0xE1A00001, 0xE12FFF3C, kPopR4Pc, 0xE3A0002A, kPopR4Pc,
    // kInner(x, g): return g(x) + 1
    kPushR4Lr, kBlxR1, 0xE2800001, kPopR4Pc,
    // kNull: jump to address 0
    0xE3A00000, 0xE12FFF10,
    // kRawSvc: the system-call idiom
    0xEF000080, kBxLr,
    // kEntry: return 3
    0xE3A00003, kBxLr,
    // kInit: store r0-r3 at 0x8100
    0xE308C100, 0xE88C000F, kBxLr,
};

// What host functions leave for the test to read; handler_sp instead travels from
// outer_throwing_through to vh_throw.
struct Seen {
  size_t depth = 0;
  std::string name;
  uint32_t handler_sp = 0;
};
Seen g_seen;

uint32_t vh_depth(Environment& env, uint32_t x) {
  // Counts the guest calls in progress: one made by the test plus one made by vh_outer gives 2.
  g_seen.depth = env.nested_calls.size();
  g_seen.name = env_current_host_call_name(env);
  return x * 10;
}
uint32_t vh_outer(Environment& env, uint32_t x) {
  GuestAddr depth = std::get<GuestAddr>(dyld_resolve_symbol(env, "_vh_depth"));
  // kInner calls vh_depth with x and adds 1, so x = 7 gives 70, then 71, and 1071 is returned.
  uint64_t r = env_call_guest(env, code_address({}, kInner), {x, depth});
  return uint32_t(r) + 1000;
}
// Unwinds to the landing pad of kOuterCaller's frame, leaving the inner dispatch on the way.
void vh_throw(Environment& env, uint32_t) {
  // SP and PC must already describe the landing pad when the signal is thrown, since guest
  // execution resumes from them; the signal carries the same SP so that the right dispatch can
  // recognise its own frames.
  env.cpu->set_sp(g_seen.handler_sp);
  env.cpu->set_pc(code_address({}, kLanding));
  throw GuestUnwindSignal{g_seen.handler_sp};
}
// Calls the thrower through guest code; the unwinding never comes back here.
uint32_t outer_throwing_through(Environment& env, uint32_t x, std::string_view thrower) {
  // On entry SP is still what kOuterCaller left after its push, exactly the value the pop at the
  // landing pad needs to find r4 and the return address.
  g_seen.handler_sp = env.cpu->get_sp();
  GuestAddr t = std::get<GuestAddr>(dyld_resolve_symbol(env, thrower));
  env_call_guest(env, code_address({}, kInner), {x, t});
  ADD_FAILURE() << "the unwinding came back";
  return 0;
}
uint32_t vh_outer_throwing(Environment& env, uint32_t x) { return outer_throwing_through(env, x, "_vh_throw"); }
// A leaf that turns out to need guest code: its run in the CPU's hook is abandoned.
int g_leaf_runs = 0;
uint32_t vh_leaf_calls_back(Environment& env, uint32_t x) {
  // Counts on entry, before the guest call that abandons the first run, so both runs are seen.
  // Anything a leaf does before that point happens twice.
  g_leaf_runs++;
  GuestAddr depth = std::get<GuestAddr>(dyld_resolve_symbol(env, "_vh_leaf_depth"));
  return uint32_t(env_call_guest(env, code_address({}, kInner), {x, depth})) + 1000;
}
uint32_t vh_outer_throwing_leaf(Environment& env, uint32_t x) {
  return outer_throwing_through(env, x, "_vh_leaf_throw");
}
// A leaf that hands itself to the ordinary path without unwinding (it writes r0 itself, so the
// deferred run changes nothing), and a leaf whose nested dispatch of it must unwind instead.
std::vector<bool> g_deferred;
int g_nesting_runs = 0;
void vh_leaf_defers(Environment& env, uint32_t x) {
  // Returns true in the hook, where the call is only marked for a second run, and false once that
  // run is under way. The first run must leave r0 alone, because the second reads x from it again.
  g_deferred.push_back(env_defer_to_full_dispatch(env));
  if (!g_deferred.back()) env.cpu->set_reg(0, x * 10);
}
uint32_t vh_leaf_nests_deferring(Environment& env, uint32_t) {
  g_nesting_runs++;
  GuestAddr inner = std::get<GuestAddr>(dyld_resolve_symbol(env, "_vh_leaf_defers"));
  // Trampolines are 8 bytes apart, so the distance from the base divided by 8 is the function's
  // dispatch index. Index 0 is the return trampoline.
  env_dispatch_host_call(env, (inner - kTrampolineBase) / 8);
  return env.cpu->get_reg(0) + 1;
}
uint32_t vh_crash_in_callback(Environment& env) {
  // Guest code that jumps to address 0, so the crash happens while this dispatch is still open.
  env_call_guest(env, code_address({}, kNull), {});
  return 0;
}

// vh_depth and vh_throw are each listed twice, once as an ordinary function and once as a leaf, so
// that the same body can be run on both paths and only the kind of dispatch differs.
constexpr HostFunctionEntry kFns[] = {
    {"_vh_depth", host_fn<&vh_depth>},
    {"_vh_outer", host_fn<&vh_outer>},
    {"_vh_throw", host_fn<&vh_throw>},
    {"_vh_outer_throwing", host_fn<&vh_outer_throwing>},
    {"_vh_crash_in_callback", host_fn<&vh_crash_in_callback>},
    {"_vh_leaf_depth", host_fn<&vh_depth>, HostCallKind::leaf},
    {"_vh_leaf_calls_back", host_fn<&vh_leaf_calls_back>, HostCallKind::leaf},
    {"_vh_leaf_throw", host_fn<&vh_throw>, HostCallKind::leaf},
    {"_vh_outer_throwing_leaf", host_fn<&vh_outer_throwing_leaf>},
    {"_vh_leaf_defers", host_fn<&vh_leaf_defers>, HostCallKind::leaf},
    {"_vh_leaf_nests_deferring", host_fn<&vh_leaf_nests_deferring>, HostCallKind::leaf},
};
std::span<const HostFunctionEntry> fns() { return kFns; }
const ModuleTables kExtra[] = {{"test", &fns, nullptr}};

class Calls : public ::testing::Test {
 protected:
  void SetUp() override {
    ImageSpec spec;
    spec.code = kCode;
    spec.entry_word = kEntry;
    // 0x110 bytes, because kInit stores four words at kData + 0x100, the last of them at 0x10C.
    spec.data = std::vector<uint32_t>(0x110 / 4, 0);
    // The first data word is the one entry of __mod_init_func, which makes kInit an initialiser
    // that runs before the entry point.
    spec.data[0] = code_address(spec, kInit);
    spec.sections = {{"__mod_init_func", 0, 4, 9}};
    spec.symbols = {{"_probe", 0x0F, 1, 0, code_address(spec, kSpProbe)},
                    {"_outer_caller", 0x0F, 1, 0, code_address(spec, kOuterCaller)},
                    {"_inner", 0x0F, 1, 0, code_address(spec, kInner)},
                    {"_null", 0x0F, 1, 0, code_address(spec, kNull)},
                    {"_raw", 0x0F, 1, 0, code_address(spec, kRawSvc)},
                    {"_entry", 0x0F, 1, 0, code_address(spec, kEntry)}};
    auto r = make_env(build_image(spec), app, kExtra);
    ASSERT_EQ(r.index(), 0u) << std::get<std::string>(r);
    env = std::move(std::get<0>(r));
    // Deliberately a multiple of 4 but not of 8, so the tests can see that guest calls align the
    // stack and afterwards restore the odd value.
    env->cpu->set_sp(0x3FFF0004);
  }
  // Names that nothing implements also resolve, to a stub that stops the guest when called;
  // std::get throws if the lookup yields no address.
  GuestAddr fn(std::string_view name) { return std::get<GuestAddr>(dyld_resolve_symbol(*env, name)); }
  // Uses a default ImageSpec, which gives the right address only while SetUp leaves the code's
  // load address at its default.
  GuestAddr code(uint32_t word) { return code_address({}, word); }

  TempApp app;
  // Declared after app, so it is destroyed first and the app outlives the Environment.
  std::unique_ptr<Environment> env;
};

TEST_F(Calls, GuestCallsPlaceStackWordsBelowTheAlignedSpAndRestoreEveryRegister) {
  Cpu& cpu = *env->cpu;
  cpu.set_reg(5, 0x55);
  cpu.set_reg(0, 0x77);
  uint64_t r = env_call_guest(*env, code(kSpProbe), {1, 2, 3, 4, 0xAA, 0xBB});
  // Two stack words take 8 bytes: 0x3FFF0004 - 8 is 0x3FFEFFFC, rounded down to 0x3FFEFFF8, and 64
  // less is 0x3FFEFFB8. The probe's r1 comes back in the upper half of the result.
  EXPECT_EQ(uint32_t(r), ((0x3FFF0004u - 8) & ~7u) - 64);
  EXPECT_EQ(uint32_t(r >> 32), 0xBBu);
  EXPECT_EQ(cpu.get_reg(5), 0x55u);
  // The probe returned its result in r0, yet the caller's own r0 must be back afterwards.
  EXPECT_EQ(cpu.get_reg(0), 0x77u);
  EXPECT_EQ(cpu.get_sp(), 0x3FFF0004u);
  EXPECT_EQ(uint32_t(env_call_guest(*env, code(kSpProbe), {})), (0x3FFF0004u & ~7u) - 64);
  EXPECT_TRUE(env->nested_calls.empty());
}

TEST_F(Calls, HostFunctionsCallBackIntoTheGuestAtAnyDepth) {
  uint64_t r = env_call_guest(*env, code(kOuterCaller), {fn("_vh_outer"), 7});
  EXPECT_EQ(uint32_t(r), 7u * 10 + 1 + 1000);
  EXPECT_EQ(g_seen.depth, 2u);
  EXPECT_EQ(g_seen.name, "_vh_depth");
  EXPECT_FALSE(env->current_host_call);
  EXPECT_TRUE(env->nested_calls.empty());
}

TEST_F(Calls, ALeafCallThatNeedsGuestCodeRunsAgainOnTheOrdinaryPath) {
  g_leaf_runs = 0;
  g_seen = {};
  uint64_t r = env_call_guest(*env, code(kOuterCaller), {fn("_vh_leaf_calls_back"), 7});
  EXPECT_EQ(uint32_t(r), 7u * 10 + 1 + 1000);
  EXPECT_EQ(g_leaf_runs, 2);  // abandoned in the hook, then dispatched
  EXPECT_EQ(g_seen.depth, 2u);
  EXPECT_EQ(g_seen.name, "_vh_leaf_depth");
  EXPECT_FALSE(env->current_host_call);
  EXPECT_FALSE(env->in_svc_hook);
  EXPECT_TRUE(env->nested_calls.empty());
}

TEST_F(Calls, ALeafDeferredWithoutUnwindingRunsAgainOnTheOrdinaryPath) {
  g_deferred.clear();
  EXPECT_EQ(uint32_t(env_call_guest(*env, code(kOuterCaller), {fn("_vh_leaf_defers"), 7})), 70u);
  // The deferred run returns normally and records true; the full run records false and writes 7 *
  // 10.
  EXPECT_EQ(g_deferred, (std::vector<bool>{true, false}));
  // Nested in another leaf, the deferral unwinds that one too: both run again in full.
  g_deferred.clear();
  g_nesting_runs = 0;
  EXPECT_EQ(uint32_t(env_call_guest(*env, code(kOuterCaller), {fn("_vh_leaf_nests_deferring"), 7})), 71u);
  EXPECT_EQ(g_nesting_runs, 2);
  // Only one entry, although the inner leaf started twice: in the hook env_defer_to_full_dispatch
  // unwinds out of both leaves before its result can be pushed.
  EXPECT_EQ(g_deferred, (std::vector<bool>{false}));
  EXPECT_FALSE(env->in_svc_hook);
  EXPECT_FALSE(env->hook_retry);
  EXPECT_EQ(env->host_call_depth, 0u);
}

TEST_F(Calls, AGuestUnwindStopsAtTheDispatchWhoseGuestFramesHoldTheHandler) {
  // The throwing function dispatched by the run loop, and answered inside the CPU's hook.
  for (const char* outer : {"_vh_outer_throwing", "_vh_outer_throwing_leaf"}) {
    // Must name the function that the chosen outer one passes to outer_throwing_through, since the
    // expected message is built from it.
    std::string thrower = std::string(outer) == "_vh_outer_throwing" ? "_vh_throw" : "_vh_leaf_throw";
    testing::internal::CaptureStderr();
    uint64_t r = env_call_guest(*env, code(kOuterCaller), {fn(outer), 7});
    std::string err = testing::internal::GetCapturedStderr();
    // 42 is set at the landing pad, so it proves that kOuterCaller's frame was resumed there and
    // returned normally to env_call_guest.
    EXPECT_EQ(uint32_t(r), 42u) << outer;
    EXPECT_TRUE(env->nested_calls.empty());
    // kInner's call is its second word, so the return address is _inner+0x8. The dispatch left
    // behind is reported; the outer one, whose caller holds the handler, is not.
    EXPECT_EQ(err.rfind("vornhaven:   in " + thrower + " called from _inner+0x8 (", 0), 0u) << err;
    EXPECT_EQ(err.find(outer), std::string::npos) << err;
  }
}

TEST_F(Calls, TheCrashReportShowsRegistersAndSymbolisedPcAndLr) {
  Cpu& cpu = *env->cpu;
  // Stops before r13: the stack pointer keeps the value from SetUp, which the expected dump shows.
  for (unsigned i = 0; i < 13; i++) cpu.set_reg(i, 0x100 * i);
  cpu.set_pc(code(kRawSvc));
  cpu.set_lr(code(kEntry));
  std::string text = panic_text([&] { env_run_until_return(*env); });
  GuestAddr svc = code(kRawSvc);
  // Compares from the start to the end of the cpsr line; the symbolised lines after it are checked
  // separately. The 0x80 in the instruction is printed in decimal as 128.
  EXPECT_EQ(text.substr(0, text.find('\n', text.find("cpsr"))),
            "guest crash: svc #128 at _raw+0x0 (" + hex_text(svc) + ") is not a host call\n"
            "  r0  = 0x00000000  r1  = 0x00000100  r2  = 0x00000200  r3  = 0x00000300\n"
            "  r4  = 0x00000400  r5  = 0x00000500  r6  = 0x00000600  r7  = 0x00000700\n"
            "  r8  = 0x00000800  r9  = 0x00000900  r10 = 0x00000a00  r11 = 0x00000b00\n"
            "  r12 = 0x00000c00  r13 = 0x3fff0004  r14 = " + hex_text(code(kEntry), 8) + "  r15 = " + hex_text(svc, 8) + "\n"
            "  cpsr = " + hex_text(cpu.get_cpsr(), 8))
      << text;
  EXPECT_NE(text.find("\n  pc   in _raw+0x0 (" + hex_text(svc) + ")\n  lr   in _entry+0x0 ("), std::string::npos) << text;
}

TEST_F(Calls, CrashesInsideCallbacksNameTheDispatchAndPrintTheBacktraceOnce) {
  GuestAddr crash = fn("_vh_crash_in_callback");
  // A frame chain from r7: the second saved frame pointer does not increase, so it ends there.
  GuestMemory& m = env->mem();
  // Each frame holds the next frame pointer and then a return address. The one at 0x3FF02010
  // points back to 0x3FF02000, so a walk without the increasing rule would loop for ever. The + 1
  // sets the Thumb bit.
  m.write_u32(0x3FF02000, 0x3FF02010), m.write_u32(0x3FF02004, code(kEntry));
  m.write_u32(0x3FF02010, 0x3FF02000), m.write_u32(0x3FF02014, code(kInner) + 1);
  for (int round = 0; round < 2; round++) {
    // Set again each round, as the crash abandons the call before its registers are restored.
    env->cpu->set_reg(7, 0x3FF02000);
    testing::internal::CaptureStderr();
    std::string text = panic_text([&] { env_call_guest(*env, code(kOuterCaller), {crash}); });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text.rfind("guest crash: FETCH_UNMAPPED at pc 0x0\n", 0), 0u) << text;
    // The CPU still holds the abandoned callback's state: LR is the return trampoline.
    std::string line = "vornhaven:   in _vh_crash_in_callback called from host:<return to host> (0xf000000) (guest pc 0x0)\n";
    // The Thumb bit is ignored when the symbol is looked up but kept in the printed address, hence
    // _inner+0x0 beside code(kInner) + 1.
    std::string frames = "vornhaven:   frame _entry+0x0 (" + hex_text(code(kEntry)) + ")\n"
                         "vornhaven:   frame _inner+0x0 (" + hex_text(code(kInner) + 1) + ")\n";
    EXPECT_EQ(err, round == 0 ? line + frames : line);
    // The panic skipped the normal return, so the calls it abandoned are still listed and would
    // add to the next round.
    env->nested_calls.clear();
  }
}

TEST_F(Calls, UnimplementedImportsStopWithTheirNameAndCaller) {
  GuestAddr stub = fn("_vh_not_there");
  std::string text = panic_text([&] { env_call_guest(*env, code(kOuterCaller), {stub}); });
  // The call is the fourth word of kOuterCaller, so its return address is 4 * 4 = 0x10 bytes in.
  EXPECT_EQ(text.rfind("guest crash: called unimplemented function _vh_not_there from _outer_caller+0x10 (", 0), 0u)
      << text;
  EXPECT_EQ(panic_text([&] { env_dispatch_host_call(*env, 0); }).rfind(
                "guest crash: return trampoline dispatched as a function\n", 0), 0u);
  EXPECT_EQ(panic_text([&] { env_dispatch_host_call(*env, 99999); }).rfind(
                "guest crash: svc #99999 has no host function\n", 0), 0u);
}

TEST_F(Calls, TheProcessStartsWithItsBlockInitialisersAndEntryAndExitsWithR0) {
  // Stays -1 if env_run_app returns without throwing, so a missing exit fails the check too.
  int status = -1;
  try {
    env_run_app(*env);
  } catch (const GuestProcessExit& e) {
    status = e.status;
  }
  EXPECT_EQ(status, 3);
  GuestMemory& m = env->mem();
  // What kInit received in r0 to r3: argc, then the addresses of argv, the environment and the
  // apple strings. With argc at 0x3FFFEFD0, argv follows at +4, the environment after argv's null
  // at +12, and apple at +32 after four variables and their null.
  const uint32_t want_regs[] = {1, 0x3FFFEFD4, 0x3FFFEFDC, 0x3FFFEFF0};
  for (int i = 0; i < 4; i++) EXPECT_EQ(m.read_u32(kData + 0x100 + 4 * i), want_regs[i]) << i;
  std::string home = env->fs.home_path, exe = home + "/Test.app/Test";
  auto str = [&](GuestAddr word) { return m.read_cstring(m.read_u32(word)); };
  EXPECT_EQ(m.read_u32(0x3FFFEFD0), 1u);
  EXPECT_EQ(str(0x3FFFEFD4), exe);
  EXPECT_EQ(m.read_u32(0x3FFFEFD8), 0u);
  EXPECT_EQ(str(0x3FFFEFDC), "HOME=" + home);
  EXPECT_EQ(str(0x3FFFEFE0), "TMPDIR=" + home + "/tmp/");
  EXPECT_EQ(str(0x3FFFEFE4), "USER=mobile");
  EXPECT_EQ(str(0x3FFFEFE8), "PATH=/usr/bin:/bin:/usr/sbin:/sbin");
  EXPECT_EQ(m.read_u32(0x3FFFEFEC), 0u);
  EXPECT_EQ(str(0x3FFFEFF0), "executable_path=" + exe);
  EXPECT_EQ(m.read_u32(0x3FFFEFF4), 0u);
  // The strings lie in 16-byte blocks of their own, in the order of the start block's table.
  GuestAddr at = m.read_u32(0x3FFFEFD4), apple = m.read_u32(0x3FFFEFF0);
  EXPECT_EQ(at % 16, 0u);
  // The + 1 is the terminating null and the + 15 rounds up: a 20-character path takes 21 bytes and
  // so a 32-byte block.
  EXPECT_EQ(apple, (at + exe.size() + 1 + 15) & ~15u);
  // "executable_path=" is 16 characters, and with the null that makes 17. The HOME string follows
  // the apple string, so the strings are not in the order of the pointers.
  EXPECT_EQ(m.read_u32(0x3FFFEFDC), (apple + exe.size() + 17 + 15) & ~15u);
  EXPECT_EQ(env->guest_environ, 0x3FFFEFDCu);
}

}  // namespace
}  // namespace vh
