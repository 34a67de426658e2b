// The guest-code send fast paths of _objc_msgSend and _objc_msgSendSuper2, run by the CPU: once
// the host path has answered a send to a guest method, the fast path answers it again in guest
// code with the arguments, the callee-saved registers and the stack as the method expects them,
// and with statistics on each answered send counts as a call of the send function.
#include "runtime/objc/msgsend_fast.h"

#include <gtest/gtest.h>

#include "common/panic.h"
#include "common/text.h"
#include "objc_test_env.h"
#include "runtime/core/dyld.h"
#include "runtime/core/run_loop.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/objc_hooks.h"
#include "runtime/objc/registry.h"

namespace vh {
namespace {

constexpr HostClassDescriptor kClasses[] = {{"Root", {}, {}, {}}, {"Child", {}, {}, "Root"}, {"Plain", {}, {}, "NSObject"}};

// The send functions' host sides, each behind a wrapper that counts the sends reaching the host.
HostFn g_host[2];
unsigned g_host_sends[2];
template <int I>
void counted(Environment& env) {
  g_host_sends[I]++;
  g_host[I](env);
}

constexpr GuestAddr kMethod = 0x8000;
constexpr GuestAddr kStackTop = 0x3FFF0000;

struct SendFastPath : ::testing::Test {
  ObjcTestEnv env;
  GuestAddr paths[2] = {0, 0};  // _objc_msgSend, _objc_msgSendSuper2
  uint32_t trampolines[2] = {0, 0};
  GuestAddr sel = 0;

  void SetUp() override {
    const HostClassTable tables[] = {objc_root_classes(), kClasses};
    objc_register_host_classes_from(env, tables, {});
    for (const HostFunctionEntry& e : objc_msgsend_functions()) {
      int i = e.name == "_objc_msgSend" ? 0 : e.name == "_objc_msgSendSuper2" ? 1 : -1;
      if (i < 0) continue;
      g_host[i] = e.function;
      g_host_sends[i] = 0;
      trampolines[i] = dyld_register_host_trampoline(env, e.name, i ? &counted<1> : &counted<0>, e.kind);
      paths[i] = *objc_send_fast_path(env, e.name, trampolines[i]);
    }
    // The method: r0 = (r0 + r2 + r3) ^ r1, so the answer shows the receiver and every argument.
    const uint32_t method[] = {0xE0800002, 0xE0800003, 0xE0200001, 0xE12FFF1E};
    for (uint32_t i = 0; i < 4; i++) env.mem().write_u32(kMethod + 4 * i, method[i]);
    env.cpu->mark_executable(kMethod, 0x1000);
    sel = objc_intern_selector(env, "mix:with:");
    objc_runtime(env).record(cls("Root"))->methods[sel] = MethodEntry{kMethod, 0};
  }
  GuestAddr cls(std::string_view n) { return *objc_find_class_by_name(objc_runtime(env), n); }

  // Calls a send function as guest code does and checks that the callee-saved registers and the
  // stack pointer come back as they were; the answer is r0.
  uint32_t call(GuestAddr fn, GuestAddr r0, GuestAddr r1, uint32_t r2 = 2, uint32_t r3 = 3) {
    Cpu& cpu = *env.cpu;
    cpu.set_reg(0, r0);
    cpu.set_reg(1, r1);
    cpu.set_reg(2, r2);
    cpu.set_reg(3, r3);
    for (unsigned r = 4; r <= 11; r++) cpu.set_reg(r, 0x0B0B0000 + r);
    cpu.set_sp(kStackTop);
    cpu.set_lr(kReturnToHost);
    cpu.set_pc(fn);
    env_run_until_return(env);
    for (unsigned r = 4; r <= 11; r++) EXPECT_EQ(cpu.get_reg(r), 0x0B0B0000 + r) << "r" << r;
    EXPECT_EQ(cpu.get_sp(), kStackTop);
    return cpu.get_reg(0);
  }
};

TEST_F(SendFastPath, HitsRunInGuestCodeAndCountOnlyWithStatistics) {
  GuestAddr obj = objc_alloc_instance(env, cls("Child"));
  GuestAddr super_rec = 0x20000000;  // {receiver, the class the send starts above}
  env.mem().write_u32(super_rec, obj);
  env.mem().write_u32(super_rec + 4, cls("Child"));
  for (bool stats : {false, true}) {
    SCOPED_TRACE(stats ? "statistics on" : "statistics off");
    env.options.stats = stats;
    objc_send_cache_clear(objc_runtime(env));  // the next send fills the cache under this setting
    objc_take_fast_send_counts(env);
    for (int i : {0, 1}) {
      g_host_sends[i] = 0;
      GuestAddr r0 = i ? super_rec : obj;
      for (uint32_t k = 0; k < 5; k++) EXPECT_EQ(call(paths[i], r0, sel, k, 7), (obj + k + 7) ^ sel);
      EXPECT_EQ(g_host_sends[i], 1u);  // the first send only
    }
    std::vector<FastSendCount> counts = objc_take_fast_send_counts(env);
    if (!stats) {
      EXPECT_TRUE(counts.empty());
      continue;
    }
    ASSERT_EQ(counts.size(), 2u);
    for (int i : {0, 1}) {
      EXPECT_EQ(counts[i].trampoline, trampolines[i]);
      EXPECT_EQ(counts[i].sends, 4u);
    }
  }
}

// NSObject's -init answers its receiver: once cached, plain and super sends of it return in
// guest code with every argument register as it was, except while statistics count its calls.
TEST_F(SendFastPath, NSObjectInitAnswersInGuestCodeUnlessStatisticsCountIt) {
  GuestAddr obj = objc_alloc_instance(env, cls("Plain"));
  GuestAddr init = objc_intern_selector(env, "init");
  GuestAddr super_rec = 0x20000000;
  env.mem().write_u32(super_rec, obj);
  env.mem().write_u32(super_rec + 4, cls("Plain"));
  for (bool stats : {false, true}) {
    SCOPED_TRACE(stats ? "statistics on" : "statistics off");
    env.options.stats = stats;
    objc_send_cache_clear(objc_runtime(env));
    for (int i : {0, 1}) {
      g_host_sends[i] = 0;
      for (uint32_t k = 0; k < 4; k++) {
        EXPECT_EQ(call(paths[i], i ? super_rec : obj, init, k, 7), obj);
        EXPECT_EQ(env.cpu->get_reg(1), init);
        EXPECT_EQ(env.cpu->get_reg(2), k);
        EXPECT_EQ(env.cpu->get_reg(3), 7u);
      }
      EXPECT_EQ(g_host_sends[i], stats ? 4u : 1u);
    }
  }
  env.options.stats = false;
  objc_take_fast_send_counts(env);
  EXPECT_EQ(objc_retain_count(env, obj), 1u);
}

// Once cached, a leaf host method is entered at its own trampoline without the send's host
// function; one that is not a leaf, and every send while statistics count host calls, still
// reaches it.
TEST_F(SendFastPath, LeafHostMethodsSkipTheSendsHostFunction) {
  GuestAddr obj = objc_alloc_instance(env, cls("Plain"));
  const GuestAddr hash = objc_intern_selector(env, "hash");
  const GuestAddr responds = objc_intern_selector(env, "respondsToSelector:");
  const struct {
    bool stats;
    GuestAddr sel;
    uint32_t arg, answer, host_sends;
  } cases[] = {{false, hash, 0, obj, 1}, {true, hash, 0, obj, 4}, {false, responds, hash, 1, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(objc_selector_name(env, c.sel) + (c.stats ? ", statistics on" : ""));
    env.options.stats = c.stats;
    objc_send_cache_clear(objc_runtime(env));
    g_host_sends[0] = 0;
    for (int k = 0; k < 4; k++) EXPECT_EQ(call(paths[0], obj, c.sel, c.arg), c.answer);
    EXPECT_EQ(g_host_sends[0], c.host_sends);
  }
  env.options.stats = false;
  objc_take_fast_send_counts(env);
}

// NSObject's -autorelease: once cached, sends append to the guest buffer, which the innermost
// level takes over when host code next uses the levels, after what it held already and before
// what host code adds; without a level the object is registered nowhere.
TEST_F(SendFastPath, NSObjectAutoreleaseFillsTheInnermostLevelInGuestCode) {
  GuestAddr a = objc_alloc_instance(env, cls("Plain")), b = objc_alloc_instance(env, cls("Plain"));
  const GuestAddr autorelease = objc_intern_selector(env, "autorelease");
  AutoreleaseStack& pools = objc_runtime(env).pools;
  for (bool stats : {false, true}) {
    SCOPED_TRACE(stats ? "statistics on" : "statistics off");
    env.options.stats = stats;
    objc_send_cache_clear(objc_runtime(env));
    g_host_sends[0] = 0;
    EXPECT_EQ(call(paths[0], a, autorelease), a);  // no level yet
    objc_autorelease_pool_push(env);
    for (int k = 0; k < 3; k++) EXPECT_EQ(call(paths[0], k == 1 ? b : a, autorelease), k == 1 ? b : a);
    objc_autorelease_reference(env, b);
    EXPECT_EQ(call(paths[0], a, autorelease), a);
    EXPECT_EQ(g_host_sends[0], stats ? 5u : 1u);
    ASSERT_EQ(pools.levels.size(), 1u);
    objc_autorelease_pool_push(env);  // takes the buffer's entries into the outer level first
    EXPECT_EQ(call(paths[0], b, autorelease), b);
    AutoreleaseStack parked;
    objc_swap_autorelease_stack(env, parked);  // a thread change takes them too
    ASSERT_EQ(parked.levels.size(), 2u);
    EXPECT_EQ(parked.levels[0].objects, (std::vector<GuestAddr>{a, b, a, b, a}));
    EXPECT_EQ(parked.levels[1].objects, std::vector<GuestAddr>{b});
    EXPECT_EQ(call(paths[0], b, autorelease), b);  // this thread has no level
    objc_swap_autorelease_stack(env, parked);
    EXPECT_TRUE(parked.levels.empty());
    for (AutoreleasePool& level : pools.levels) level.objects.clear();
    objc_autorelease_pool_pop(env);
    objc_autorelease_pool_pop(env);
  }
  env.options.stats = false;
  objc_take_fast_send_counts(env);
  EXPECT_EQ(objc_retain_count(env, a), 1u);
}

TEST_F(SendFastPath, OtherSendsTakeTheHostPath) {
  GuestAddr obj = objc_alloc_instance(env, cls("Child"));
  call(paths[0], obj, sel);  // fills the cache
  GuestAddr other = objc_intern_selector(env, "other");
  EXPECT_EQ(call(paths[0], 0, other, 5, 6), 0u);  // nil: (0, 0) in guest code
  EXPECT_EQ(env.cpu->get_reg(1), 0u);
  EXPECT_EQ(g_host_sends[0], 1u);

  // A nil receiver in the objc_super goes to the host, which answers (0, 0).
  GuestAddr super_rec = 0x20000000;
  env.mem().write_u32(super_rec, 0);
  env.mem().write_u32(super_rec + 4, cls("Child"));
  unsigned before = g_host_sends[1];
  EXPECT_EQ(call(paths[1], super_rec, sel), 0u);
  EXPECT_EQ(g_host_sends[1], before + 1);
  // After an invalidation the next send asks the host again.
  objc_invalidate_method_cache(objc_runtime(env));
  before = g_host_sends[0];
  call(paths[0], obj, sel);
  call(paths[0], obj, sel);
  EXPECT_EQ(g_host_sends[0], before + 1);

  // A receiver whose first word lies outside guest memory never faults in guest code: the host
  // path reports it.
  for (GuestAddr bad : {0x800u, 0x3FFFFFFDu, 0x40000000u, 0xFFFFFFF0u}) {
    try {
      call(paths[0], bad, sel);
      ADD_FAILURE() << hex_text(bad);
    } catch (const Panic& p) {
      EXPECT_EQ(first_line(p.message), "guest crash: message mix:with: sent to invalid object pointer " + hex_text(bad));
    }
  }
}

// An empty slot matches no send: an object whose isa word is 1 sent a NULL selector, and a super
// send from class 0 with a NULL selector, reach the host (which reports them) and never jump to
// an empty slot's IMP, whether the cache was never filled or was filled and emptied.
TEST_F(SendFastPath, NoSendMatchesAnEmptySlot) {
  GuestAddr bogus = 0x20000100, super_rec = 0x20000000;
  env.mem().write_u32(bogus, 1);
  env.mem().write_u32(super_rec, objc_alloc_instance(env, cls("Child")));
  env.mem().write_u32(super_rec + 4, 0);
  for (bool filled : {false, true}) {
    SCOPED_TRACE(filled ? "after a fill and an invalidation" : "never filled");
    if (filled) {
      call(paths[0], objc_alloc_instance(env, cls("Child")), sel);
      objc_invalidate_method_cache(objc_runtime(env));
    }
    for (int i : {0, 1}) {
      unsigned before = g_host_sends[i];
      try {
        call(paths[i], i ? super_rec : bogus, 0);
      } catch (...) {
        // the host's report of the bad send
      }
      EXPECT_EQ(g_host_sends[i], before + 1) << (i ? "super send" : "send");
    }
  }
  try {
    call(paths[0], bogus, 0);
    ADD_FAILURE() << "the send of a NULL selector to an invalid object returned";
  } catch (const Panic& p) {
    EXPECT_EQ(first_line(p.message), "guest crash: message <sel 0x0> sent to invalid object " + hex_text(bogus) + " (isa 0x1)");
  }
}

}  // namespace
}  // namespace vh
