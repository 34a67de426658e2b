// Host-side tests of the blocks runtime's counts, weak references and associations, and the
// unwinder's LSDA reading, over the small test Environment.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "common/panic.h"
#include "objc_test_env.h"
#include "runtime/objc/blocks.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/unwind.h"
#include "runtime/objc/weak.h"

namespace vh {

namespace {


struct Objc2 : ::testing::Test {
  ObjcTestEnv env;
  GuestMemory& mem = env.mem();
  void SetUp() override {
    const HostClassTable tables[] = {objc_root_classes(), objc_block_classes()};
    objc_register_host_classes_from(env, tables, {});
    env.cpu->set_sp(0x3FFF0000);
  }

  // Calls a host function of a table by its guest name with r0-r3 and answers r0.
  uint32_t call(std::span<const HostFunctionEntry> table, std::string_view name, std::initializer_list<uint32_t> args) {
    unsigned i = 0;
    for (uint32_t a : args) env.cpu->set_reg(i++, a);
    for (const HostFunctionEntry& e : table)
      if (e.name == name) {
        e.function(env);
        return env.cpu->get_reg(0);
      }
    ADD_FAILURE() << "no " << name;
    return 0;
  }
  std::string panic_text(auto&& f) {
    try {
      f();
    } catch (const Panic& p) {
      return first_line(p.message);
    }
    return "no panic";
  }

  // A block literal without helpers: isa, flags, reserved, invoke, descriptor {0, size}.
  GuestAddr block(uint32_t flags) {
    GuestAddr desc = env.heap.alloc(8);
    mem.write_u32(desc, 0);
    mem.write_u32(desc + 4, 24);
    GuestAddr b = env.heap.alloc(24);
    mem.write_u32(b, *objc_find_class_by_name(objc_runtime(env), "__NSStackBlock__"));
    mem.write_u32(b + 4, flags);
    mem.write_u32(b + 8, 0);
    mem.write_u32(b + 12, 0x2001);
    mem.write_u32(b + 16, desc);
    mem.write_u32(b + 20, 0xABCD);
    return b;
  }
  uint32_t flags(GuestAddr b) { return mem.read_u32(b + 4); }
  GuestAddr object() { return objc_alloc_instance(env, *objc_find_class_by_name(objc_runtime(env), "NSObject")); }
};

TEST_F(Objc2, BlockCopiesAndReleases) {
  GuestAddr global = block(kBlockIsGlobal | 0x40000000);
  EXPECT_EQ(objc_block_copy(env, global), global);
  EXPECT_EQ(flags(global), kBlockIsGlobal | 0x40000000);
  objc_block_release(env, global);
  EXPECT_EQ(objc_block_copy(env, 0), 0u);

  GuestAddr stack = block(0x40000000 | 0x20000000 | 0x00000007);
  GuestAddr heap = objc_block_copy(env, stack);
  ASSERT_NE(heap, stack);
  EXPECT_EQ(mem.read_u32(heap), *objc_find_class_by_name(objc_runtime(env), "__NSMallocBlock__"));
  EXPECT_EQ(flags(heap), 0x40000000u | 0x20000000 | kBlockOnHeap | 2);  // count 1, the low bits cleared
  EXPECT_EQ(mem.read_u32(heap + 20), 0xABCDu);
  EXPECT_EQ(objc_block_copy(env, heap), heap);
  EXPECT_EQ(flags(heap) & kBlockRefCountMask, 4u);
  objc_block_release(env, heap);
  EXPECT_TRUE(env.heap.block_size(heap));
  objc_block_release(env, heap);
  EXPECT_FALSE(env.heap.block_size(heap));  // the last release frees it
}

TEST_F(Objc2, BlockAndByrefCountsSaturateInsteadOfWrapping) {
  GuestAddr heap = objc_block_copy(env, block(0));
  mem.write_u32(heap + 4, kBlockOnHeap | kBlockRefCountMask);
  EXPECT_EQ(objc_block_copy(env, heap), heap);
  EXPECT_EQ(flags(heap), kBlockOnHeap | kBlockRefCountMask);  // no wrap to a small count
  for (int i = 0; i < 3; i++) objc_block_release(env, heap);
  EXPECT_EQ(flags(heap), kBlockOnHeap | kBlockRefCountMask);
  EXPECT_TRUE(env.heap.block_size(heap));  // never freed

  // A byref record {isa, forwarding, flags, size} already on the heap at the largest count.
  GuestAddr rec = env.heap.alloc(28);
  mem.write_u32(rec + 4, rec);
  mem.write_u32(rec + 8, kBlockOnHeap | kBlockRefCountMask);
  mem.write_u32(rec + 12, 28);
  GuestAddr dest = env.heap.alloc(4);
  call(objc_blocks_functions(), "__Block_object_assign", {dest, rec, 8});
  EXPECT_EQ(mem.read_u32(dest), rec);
  EXPECT_EQ(mem.read_u32(rec + 8), kBlockOnHeap | kBlockRefCountMask);
  call(objc_blocks_functions(), "__Block_object_dispose", {rec, 8});
  EXPECT_TRUE(env.heap.block_size(rec));
}

TEST_F(Objc2, ByrefMovesToTheHeapOnceAndIsFreedByTheLastDispose) {
  GuestAddr rec = env.heap.alloc(28);
  mem.write_u32(rec + 4, rec);
  mem.write_u32(rec + 8, 0);
  mem.write_u32(rec + 12, 28);
  mem.write_u32(rec + 24, 5);
  GuestAddr d1 = env.heap.alloc(4), d2 = env.heap.alloc(4);
  call(objc_blocks_functions(), "__Block_object_assign", {d1, rec, 8});
  GuestAddr copy = mem.read_u32(d1);
  ASSERT_NE(copy, rec);
  EXPECT_EQ(mem.read_u32(rec + 4), copy);
  EXPECT_EQ(mem.read_u32(copy + 4), copy);
  EXPECT_EQ(mem.read_u32(copy + 8), kBlockOnHeap | 4);
  EXPECT_EQ(mem.read_u32(copy + 24), 5u);
  call(objc_blocks_functions(), "__Block_object_assign", {d2, rec, 8});
  EXPECT_EQ(mem.read_u32(d2), copy);
  EXPECT_EQ(mem.read_u32(copy + 8), kBlockOnHeap | 6);
  call(objc_blocks_functions(), "__Block_object_dispose", {rec, 8});
  call(objc_blocks_functions(), "__Block_object_dispose", {rec, 8});
  EXPECT_TRUE(env.heap.block_size(copy));
  call(objc_blocks_functions(), "__Block_object_dispose", {rec, 8});
  EXPECT_FALSE(env.heap.block_size(copy));
}

TEST_F(Objc2, LoadWeakOfAnObjectInItsDeallocAnswersNil) {
  GuestAddr obj = object(), slot = env.heap.alloc(4);
  call(objc_weak_functions(), "_objc_initWeak", {slot, obj});
  objc_runtime(env).retain_counts[obj] = 0;  // its final release has begun
  EXPECT_EQ(call(objc_weak_functions(), "_objc_loadWeak", {slot}), 0u);
  EXPECT_EQ(call(objc_weak_functions(), "_objc_loadWeakRetained", {slot}), 0u);
  EXPECT_EQ(objc_runtime(env).retain_counts[obj], 0u);
  EXPECT_TRUE(objc_runtime(env).pools.levels.empty() || objc_runtime(env).pools.levels.back().objects.empty());
}

TEST_F(Objc2, WeakClearZeroesOnlySlotsThatStillHoldTheObject) {
  GuestAddr b = object(), slots = env.heap.alloc(12);
  for (GuestAddr s : {slots, slots + 4, slots + 8}) call(objc_weak_functions(), "_objc_initWeak", {s, b});
  mem.write_u32(slots + 4, 0x1234);
  objc_weak_clear(env, b);
  EXPECT_EQ(mem.read_u32(slots), 0u);
  EXPECT_EQ(mem.read_u32(slots + 4), 0x1234u);
  EXPECT_EQ(mem.read_u32(slots + 8), 0u);
  EXPECT_FALSE(objc_weak_tables(env).weak_slots.contains(b));
}

TEST_F(Objc2, AssociationPoliciesAndKeyZero) {
  GuestAddr owner = object(), value = object();
  call(objc_weak_functions(), "_objc_setAssociatedObject", {owner, 0, value, 0x301});
  EXPECT_EQ(objc_runtime(env).retain_counts[value], 2u);
  EXPECT_EQ(call(objc_weak_functions(), "_objc_getAssociatedObject", {owner, 0}), value);
  call(objc_weak_functions(), "_objc_setAssociatedObject", {owner, 0, 0, 1});
  EXPECT_EQ(objc_runtime(env).retain_counts[value], 1u);
  EXPECT_EQ(call(objc_weak_functions(), "_objc_getAssociatedObject", {owner, 0}), 0u);
  EXPECT_EQ(panic_text([&] { call(objc_weak_functions(), "_objc_setAssociatedObject", {owner, 4, 0, 0x302}); }),
            "guest crash: objc_setAssociatedObject with policy 0x2 is not a valid association policy");
  call(objc_weak_functions(), "_objc_setAssociatedObject", {0, 4, 0, 0x302});  // a nil object: nothing checked
}

// ---- the unwinder's reading of guest data ----

struct Lsda : Objc2 {
  GuestAddr at = 0x20000000;
  GuestAddr put(std::initializer_list<uint8_t> bytes) {
    GuestAddr start = at;
    for (uint8_t b : bytes) mem.write_u8(at++, b);
    return start;
  }
};

TEST_F(Lsda, EncodedPointers) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint8_t encoding;
    uint32_t value;
    uint32_t length;
  };
  const Case cases[] = {
      {{0x78, 0x56, 0x34, 0x12}, 0x00, 0x12345678, 4},
      {{0xE5, 0x8E, 0x26}, 0x01, 624485, 3},
      {{0xFE, 0xFF}, 0x02, 0xFFFE, 2},
      {{0x7F}, 0x09, 0xFFFFFFFF, 1},
      {{0xFE, 0xFF}, 0x0A, 0xFFFFFFFE, 2},
      {{0x00, 0x00, 0x00, 0x00}, 0x90, 0, 4},  // 0 stays 0: no adjustment, no indirection
  };
  for (const Case& c : cases) {
    GuestAddr start = at;
    for (uint8_t b : c.bytes) mem.write_u8(at++, b);
    GuestAddr pos = start;
    EXPECT_EQ(unwind_read_encoded_pointer(env, pos, c.encoding), c.value) << int(c.encoding);
    EXPECT_EQ(pos - start, c.length) << int(c.encoding);
  }
  GuestAddr target = put({0x44, 0x33, 0x22, 0x11});
  GuestAddr rel = put({0, 0, 0, 0});
  mem.write_u32(rel, target - rel);
  GuestAddr pos = rel;
  EXPECT_EQ(unwind_read_encoded_pointer(env, pos, 0x10), target);  // PC-relative
  pos = rel;
  EXPECT_EQ(unwind_read_encoded_pointer(env, pos, 0x90), 0x11223344u);  // and indirect
  pos = rel;
  EXPECT_EQ(panic_text([&] { unwind_read_encoded_pointer(env, pos, 0x04); }),
            "guest crash: unsupported DWARF pointer encoding 0x4");
  EXPECT_EQ(panic_text([&] { unwind_read_encoded_pointer(env, pos, 0x30); }),
            "guest crash: unsupported DWARF pointer application 0x30");
}

// A C++ frame whose LSDA has three call sites: 1 cleanup only, 2 catch of type T then cleanup,
// 3 catch-all; the type table holds T and 0.
struct Personality : Lsda {
  GuestAddr context = 0x20001000, header = 0, type_t = 0x20002000;
  void SetUp() override {
    Lsda::SetUp();
    GuestAddr lsda = put({0xFF, 0x00, 0x16,  // no landing-pad base; type table absolute words, offset 22
                          0x01, 0x06,        // call-site encoding, table length 6
                          0x05, 0x00,        // site 1: pad 5, no action
                          0x06, 0x01,        // site 2: pad 6, action 1
                          0x07, 0x05,        // site 3: pad 7, action 5
                          0x01, 0x01,        // action 1: filter 1 (T), next at +1
                          0x00, 0x00,        // action 3: filter 0 (cleanup), end
                          0x02, 0x00});      // action 5: filter 2 (catch-all), end
    put({0, 0, 0, 0});                       // type entry 2: 0
    GuestAddr t1 = put({0, 0, 0, 0});        // type entry 1: T
    mem.write_u32(t1, type_t);
    ASSERT_EQ(at, lsda + 3 + 22);           // the base lies right after entry 1
    mem.write_u32(context + 28, lsda);
    mem.write_u32(type_t + 4, put({'1', 'T', 0}));
    header = unwind_alloc_exception_header(env, true, 0x20003000);
    GuestAddr other = 0x20002100;
    mem.write_u32(other + 4, put({'1', 'U', 0}));
    mem.write_u32(header + kExcTypeInfo, other);
  }
  PersonalityResult at_site(int32_t site) {
    mem.write_u32(context + 4, uint32_t(site));
    return unwind_personality(env, context, true, 0x20003000, header);
  }
};

TEST_F(Personality, CallSitesAndActions) {
  EXPECT_EQ(at_site(-1).kind, PersonalityKind::None);
  PersonalityResult r = at_site(1);
  EXPECT_EQ(r.kind, PersonalityKind::Cleanup);
  EXPECT_EQ(r.landing_pad, 5u);
  r = at_site(2);  // U is not T: the cleanup clause after it
  EXPECT_EQ(r.kind, PersonalityKind::Cleanup);
  EXPECT_EQ(r.landing_pad, 6u);
  r = at_site(3);
  EXPECT_EQ(r.kind, PersonalityKind::Handler);
  EXPECT_EQ(r.landing_pad, 7u);
  EXPECT_EQ(r.filter, 2);
  EXPECT_EQ(r.catch_pointer, 0x20003000u);
  mem.write_u32(header + kExcTypeInfo, type_t);  // now a T is thrown
  r = at_site(2);
  EXPECT_EQ(r.kind, PersonalityKind::Handler);
  EXPECT_EQ(r.filter, 1);
  EXPECT_EQ(panic_text([&] { at_site(0); }), "guest crash: exception reached a no-throw region (std::terminate)");
  EXPECT_EQ(at_site(1).kind, PersonalityKind::Cleanup);
  mem.write_u32(context + 28, 0);
  EXPECT_EQ(at_site(2).kind, PersonalityKind::None);  // no LSDA
}

TEST_F(Objc2, EndCatchBookkeeping) {
  EXPECT_EQ(panic_text([&] { unwind_end_catch(env); }),
            "guest crash: __cxa_end_catch with no exception being handled");
  EXPECT_EQ(panic_text([&] { unwind_rethrow_current(env, "__cxa_rethrow"); }),
            "guest crash: __cxa_rethrow with no exception being handled (std::terminate)");
  GuestAddr obj = object();
  GuestAddr h = unwind_alloc_exception_header(env, false, obj);
  EXPECT_EQ(mem.read_u64(h), kObjcExceptionClass);
  EXPECT_EQ(unwind_begin_catch(env, h), obj);
  EXPECT_EQ(unwind_begin_catch(env, h), obj);  // caught again before its catch ended
  auto& caught = unwind_state(env).thread.caught;
  ASSERT_EQ(caught.size(), 1u);
  EXPECT_EQ(caught.back().handlers, 2u);
  unwind_end_catch(env);
  EXPECT_TRUE(env.heap.block_size(h));  // still caught once
  unwind_end_catch(env);
  EXPECT_TRUE(caught.empty());
  EXPECT_FALSE(env.heap.block_size(h));  // the header goes with its last catch, the object stays
  EXPECT_TRUE(env.heap.block_size(obj));
}

}  // namespace
}  // namespace vh
