#include "runtime/objc/msgsend.h"

#include <gtest/gtest.h>

#include "common/panic.h"
#include "common/text.h"
#include "objc_test_env.h"
#include "runtime/abi/adapter.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"

namespace vh {
namespace {

size_t g_nested_seen = 0;

// A host method that must wait: on a secondary thread it moves the PC back onto the SVC so that
// its host call runs again later, asks to end the thread's turn, and writes no result.
void blocking_wait(Environment& env) {
  g_nested_seen = env.nested_calls.size();
  if (!env_on_secondary_thread(env)) return;
  env.cpu->set_pc(env.cpu->get_pc() - 4);
  env.sched.yield_requested = true;
}
uint32_t answer(Environment& env, GuestAddr, GuestAddr, uint32_t a) {
  g_nested_seen = env.nested_calls.size();
  env.cpu->set_reg(5, 0xDEAD);  // host code may use any register; the caller sees none of it
  return a + 1;
}

// A host method that ends in a send of its own through _objc_msgSend's trampoline, as
// -[NSThread main] hands its thread to the target: the new receiver and selector in r0 and r1.
GuestAddr g_hand_off_to = 0, g_send_tramp = 0;
void hand_off(Environment& env) {
  env.cpu->set_reg(0, g_hand_off_to);
  env.cpu->set_reg(1, objc_intern_selector(env, "answer:"));
  env.cpu->set_pc(g_send_tramp);
}

constexpr HostMethod kParentMethods[] = {
    {"wait", &blocking_wait}, {"answer:", host_fn<&answer>}, {"handOff", &hand_off}};
constexpr HostClassDescriptor kClasses[] = {
    {"Root", {}, kParentMethods, {}},
    {"Child", {}, {}, "Root"},
};
constexpr HostClassTable kTables[] = {kClasses};

struct Dispatch : ::testing::Test {
  ObjcTestEnv env;
  GuestAddr send_super_tramp = 0;
  void SetUp() override {
    objc_register_host_classes_from(env, kTables, {});
    for (const HostFunctionEntry& e : objc_msgsend_functions()) {
      if (e.name == "_objc_msgSendSuper")
        send_super_tramp = kTrampolineBase + 8 * dyld_register_host_trampoline(env, e.name, e.function);
      if (e.name == "_objc_msgSend")
        g_send_tramp = kTrampolineBase + 8 * dyld_register_host_trampoline(env, e.name, e.function);
    }
  }
  GuestAddr cls(std::string_view n) { return *objc_find_class_by_name(objc_runtime(env), n); }
  // Runs the send function's host side as the run loop would after the SVC of its trampoline.
  void run_send_super(GuestAddr super_rec, GuestAddr sel) {
    env.cpu->set_reg(0, super_rec);
    env.cpu->set_reg(1, sel);
    env.cpu->set_pc(send_super_tramp + 4);
    env.trampoline_at(send_super_tramp).function(env);
  }
};

TEST_F(Dispatch, BlockedSuperSendRunsAgainWithTheAppsObjcSuper) {
  GuestAddr obj = objc_alloc_instance(env, cls("Child"));
  GuestAddr super_rec = 0x20000000;
  env.mem().write_u32(super_rec, obj);
  env.mem().write_u32(super_rec + 4, cls("Root"));

  env.set_secondary_thread(true);
  run_send_super(super_rec, objc_intern_selector(env, "wait"));
  EXPECT_EQ(env.cpu->get_pc(), send_super_tramp);  // the send's own SVC runs again
  EXPECT_EQ(env.cpu->get_reg(0), super_rec);      // with the objc_super pointer, not the receiver

  env.set_secondary_thread(false);
  run_send_super(super_rec, objc_intern_selector(env, "wait"));
  EXPECT_EQ(env.cpu->get_reg(0), obj);  // a completed super send leaves the receiver in r0
}

// The hand-off moves the PC onto the send's own trampoline as a wait does, but asks for no end of
// the thread's turn: the send it starts keeps its receiver.
TEST_F(Dispatch, HostMethodEndingInASendOnASecondaryThreadKeepsTheNewReceiver) {
  GuestAddr obj = objc_alloc_instance(env, cls("Child"));
  g_hand_off_to = objc_alloc_instance(env, cls("Root"));
  env.set_secondary_thread(true);
  env.cpu->set_reg(0, obj);
  env.cpu->set_reg(1, objc_intern_selector(env, "handOff"));
  env.cpu->set_pc(g_send_tramp + 4);
  env.trampoline_at(g_send_tramp).function(env);
  EXPECT_EQ(env.cpu->get_pc(), g_send_tramp);
  EXPECT_EQ(env.cpu->get_reg(0), g_hand_off_to);
  env.set_secondary_thread(false);
}

TEST_F(Dispatch, HostMethodRunInPlaceCountsAsANestedCallAndRestoresTheCpu) {
  GuestAddr obj = objc_alloc_instance(env, cls("Child"));
  Cpu& cpu = *env.cpu;
  cpu.set_sp(0x3FFF0000);
  cpu.set_pc(0x8000);
  cpu.set_reg(5, 0x1234);
  cpu.set_reg(2, 0x77);
  auto [r0, r1] = objc_send_message(env, obj, objc_intern_selector(env, "answer:"), {41});
  EXPECT_EQ(r0, 42u);
  EXPECT_EQ(g_nested_seen, 1u);  // a blocking wait there gives the nested-call fatal error
  EXPECT_TRUE(env.nested_calls.empty());
  EXPECT_EQ(cpu.get_sp(), 0x3FFF0000u);
  EXPECT_EQ(cpu.get_pc(), 0x8000u);
  EXPECT_EQ(cpu.get_reg(5), 0x1234u);
  EXPECT_EQ(cpu.get_reg(2), 0x77u);
  // Nil answers (0, 0) without a lookup.
  EXPECT_EQ(objc_send_message(env, 0, objc_intern_selector(env, "nothing")), GuestWords(0, 0));
}

TEST_F(Dispatch, CacheEntersHitsUnderTheSearchedClassAndEmptiesOnInvalidation) {
  ObjcRuntime& rt = objc_runtime(env);
  GuestAddr sel = objc_intern_selector(env, "answer:");
  auto imp = objc_cached_method_lookup(rt, cls("Child"), sel);
  ASSERT_TRUE(imp.has_value());
  EXPECT_EQ(*rt.method_cache.find((uint64_t(cls("Child")) << 32) | sel), *imp);
  EXPECT_FALSE(objc_cached_method_lookup(rt, cls("Child"), objc_intern_selector(env, "missing")).has_value());
  EXPECT_EQ(rt.method_cache.size(), 1u);  // misses are not cached
  objc_invalidate_method_cache(rt);
  EXPECT_TRUE(rt.method_cache.empty());
}

// The unrecognized-selector exception is raised in the guest; its reason is checked by the
// guest tests, where NSException exists.
TEST_F(Dispatch, MissPathTexts) {
  GuestAddr stray = objc_alloc_instance(env, cls("Child"));
  env.cpu->memory().write_u32(stray, 0x1234);  // an isa that is no registered class
  struct Case {
    GuestAddr receiver;
    GuestAddr sel;  // 0: the interned "foo"
    std::string text;
  } cases[] = {
      {0x800, 0, "guest crash: message foo sent to invalid object pointer 0x800"},
      {0x800, 0x10, "guest crash: message 0x10 sent to invalid object pointer 0x800"},
      {stray, 0, "guest crash: message foo sent to invalid object " + hex_text(stray) + " (isa 0x1234)"},
  };
  for (const Case& c : cases) {
    try {
      objc_send_message(env, c.receiver, c.sel ? c.sel : objc_intern_selector(env, "foo"));
      ADD_FAILURE() << c.text;
    } catch (const Panic& p) {
      EXPECT_EQ(first_line(p.message), c.text);
    }
  }
  // A subclass of a placeholder that does not implement the message names the placeholder.
  GuestAddr placeholder = objc_class_by_name_or_placeholder(env, "UIFooView");
  GuestAddr mine = objc_alloc_instance(env, cls("Child"));
  objc_runtime(env).record(cls("Child"))->superclass = placeholder;  // re-parented for the test
  try {
    objc_send_message(env, mine, objc_intern_selector(env, "layoutSubviews"));
    ADD_FAILURE();
  } catch (const Panic& p) {
    EXPECT_EQ(first_line(p.message),
              "guest crash: Objective-C class UIFooView is not implemented (the app called -[Child layoutSubviews])");
  }
}

TEST(AutoreleaseStacks, EachThreadHasItsOwnLevelsAndPoolObjects) {
  ObjcTestEnv env;
  objc_autorelease_pool_push(env);
  objc_runtime(env).pools.pool_objects.push_back(0x10000100);
  AutoreleaseStack thread = objc_new_thread_autorelease_stack();
  EXPECT_EQ(thread.levels.size(), 1u);
  objc_swap_autorelease_stack(env, thread);  // the secondary thread's turn
  EXPECT_EQ(objc_runtime(env).pools.levels.size(), 1u);
  EXPECT_TRUE(objc_runtime(env).pools.pool_objects.empty());
  EXPECT_EQ(objc_autorelease_pool_push(env), 2u);
  objc_swap_autorelease_stack(env, thread);  // back to the main thread
  EXPECT_EQ(objc_runtime(env).pools.levels.size(), 1u);
  EXPECT_EQ(objc_runtime(env).pools.pool_objects.size(), 1u);
  EXPECT_EQ(thread.levels.size(), 2u);
}

}  // namespace
}  // namespace vh
