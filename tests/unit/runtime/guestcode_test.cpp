#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "runtime/abi/adapter.h"
#include "runtime/guestcode/guest_code.h"
#include "runtime/libc/memory.h"
#include "test_env.h"

namespace vh {
namespace {

constexpr GuestAddr kA = 0x20000000, kB = 0x20010000;

class FastPaths : public ::testing::Test {
 protected:
  TestEnv env;
  static inline int host_calls = 0;

  // Places the fast path; a memory routine's literal points at a counting trampoline of its
  // host function.
  GuestAddr place(std::string_view name) {
    const GuestFastPath* p = guestcode_fast_path(name);
    EXPECT_NE(p, nullptr) << name;
    GuestAddr tramp = 0;
    if (p->host_literal) {
      HostFn fn = nullptr;
      for (const auto& e : libc_memory_functions())
        if (e.name == name) fn = e.function;
      EXPECT_NE(fn, nullptr) << name;
      host_calls = 0;
      tramp = env.add_trampoline(fn);
      counted = fn;
      env.trampolines.back() = [](Environment& e) {
        host_calls++;
        counted(e);
      };
    }
    return guestcode_place_fast_path(env, *p, tramp);
  }
  static inline HostFn counted = nullptr;
  uint32_t call(GuestAddr f, uint32_t a, uint32_t b, uint32_t c) { return uint32_t(env.call(f, {a, b, c})); }
};

TEST_F(FastPaths, DivisionRoutinesTruncateAndNeverTrap) {
  Environment& e = env;
  GuestAddr divsi3 = place("___divsi3"), modsi3 = place("___modsi3");
  GuestAddr udivsi3 = place("___udivsi3"), umodsi3 = place("___umodsi3");
  EXPECT_EQ(e.mem().read_u32(divsi3), 0xE710F110u);
  EXPECT_EQ(divsi3 % 16, 0u);
  struct Case {
    GuestAddr fn;
    uint32_t a, b, want;
  } cases[] = {
      {divsi3, 7, uint32_t(-2), uint32_t(-3)},
      {modsi3, uint32_t(-7), 2, uint32_t(-1)},
      {udivsi3, 0xFFFFFFFF, 2, 0x7FFFFFFF},
      {umodsi3, 0xFFFFFFFF, 10, 5},
      {divsi3, 5, 0, 0},
      {udivsi3, 5, 0, 0},
      {modsi3, 5, 0, 5},
      {umodsi3, 0xFFFFFFF0, 0, 0xFFFFFFF0},
      {divsi3, 0x80000000, uint32_t(-1), 0x80000000},
      {modsi3, 0x80000000, uint32_t(-1), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.fn, c.a, c.b, 0), c.want) << c.a << " " << c.b;
  EXPECT_EQ(host_calls, 0);
}

TEST_F(FastPaths, MemcpyCopiesShortCountsOnTheCpuAndHandsLongOnesToTheHost) {
  GuestAddr memcpy = place("_memcpy");
  for (uint32_t i = 0; i < 200; i++) env.mem().write_u8(kA + i, uint8_t(i + 1));
  EXPECT_EQ(call(memcpy, kB, kA, 95), kB);
  EXPECT_EQ(host_calls, 0);
  EXPECT_EQ(env.mem().read_u8(kB + 94), 95);
  EXPECT_EQ(env.mem().read_u8(kB + 95), 0);
  EXPECT_EQ(call(memcpy, kB + 0x1000, kA, 96), kB + 0x1000);
  EXPECT_EQ(host_calls, 1);
  EXPECT_EQ(env.mem().read_u8(kB + 0x1000 + 95), 96);
  EXPECT_EQ(call(memcpy, kB + 0x2000, kA, 0), kB + 0x2000);
  EXPECT_EQ(env.mem().read_u8(kB + 0x2000), 0);
}

TEST_F(FastPaths, MemmoveHandlesOverlapInBothDirections) {
  GuestAddr memmove = place("_memmove");
  for (uint32_t n : {10u, 150u}) {
    for (uint32_t i = 0; i < n + 1; i++) env.mem().write_u8(kA + i, uint8_t(i));
    EXPECT_EQ(call(memmove, kA + 1, kA, n), kA + 1);  // destination above: backward
    for (uint32_t i = 0; i < n; i++) ASSERT_EQ(env.mem().read_u8(kA + 1 + i), uint8_t(i)) << n;
    EXPECT_EQ(call(memmove, kA, kA + 1, n), kA);  // destination below: forward
    for (uint32_t i = 0; i < n; i++) ASSERT_EQ(env.mem().read_u8(kA + i), uint8_t(i)) << n;
  }
  EXPECT_EQ(host_calls, 2);
}

TEST_F(FastPaths, MemsetStoresTheLowByte) {
  GuestAddr memset = place("_memset");
  EXPECT_EQ(call(memset, kA, 0x1234, 5), kA);
  EXPECT_EQ(env.mem().read_u32(kA), 0x34343434u);
  EXPECT_EQ(env.mem().read_u8(kA + 4), 0x34);
  EXPECT_EQ(env.mem().read_u8(kA + 5), 0);
  EXPECT_EQ(call(memset, kB, 0xFFAB, 300), kB);
  EXPECT_EQ(host_calls, 1);
  EXPECT_EQ(env.mem().read_u8(kB + 299), 0xAB);
}

TEST_F(FastPaths, MemcmpAnswersTheDifferenceOfTheFirstUnequalBytes) {
  GuestAddr memcmp = place("_memcmp");
  auto cmp = [&](std::string_view a, std::string_view b, uint32_t n) {
    env.mem().write_bytes(kA, a);
    env.mem().write_bytes(kB, b);
    return int32_t(call(memcmp, kA, kB, n));
  };
  EXPECT_EQ(cmp("a", "b", 1), -1);
  EXPECT_EQ(cmp("\xFF", std::string_view("\0", 1), 1), 255);
  EXPECT_EQ(cmp("abcX", "abcY", 3), 0);
  EXPECT_EQ(cmp("abcX", "abcY", 4), 'X' - 'Y');
  EXPECT_EQ(cmp("q", "r", 0), 0);
  EXPECT_EQ(host_calls, 0);
  std::string longer(120, 'z');
  std::string other = longer;
  other[110] = 'a';
  EXPECT_EQ(cmp(longer, other, 120), 'z' - 'a');
  EXPECT_EQ(host_calls, 1);
}

class FloatRoutines : public ::testing::Test {
 protected:
  TestEnv env;
  GuestAddr addr(std::string_view name) {
    for (const auto& s : guestcode_float_symbols())
      if (s.name == name) return s.build(env);
    ADD_FAILURE() << "no routine " << name;
    return 0;
  }
  static uint32_t f(float v) { return std::bit_cast<uint32_t>(v); }
  static uint32_t lo(double v) { return uint32_t(std::bit_cast<uint64_t>(v)); }
  static uint32_t hi(double v) { return uint32_t(std::bit_cast<uint64_t>(v) >> 32); }
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST_F(FloatRoutines, NamesOfOneRoutineShareOneThumbAddressInStaticData) {
  GuestAddr a = addr("___addsf3"), b = addr("___addsf3vfp");
  EXPECT_EQ(a, b);
  EXPECT_EQ(a & 1, 1u);
  EXPECT_GE(a, kStaticDataBase);
  EXPECT_LT(a, kStaticDataEnd);
  EXPECT_EQ(env.mem().read_u16(a - 1), 0xEE00);
  EXPECT_NE(addr("___eqsf2"), addr("___eqsf2vfp"));
  EXPECT_EQ(addr("___eqsf2"), addr("___nesf2"));
  EXPECT_EQ(guestcode_float_symbols().size(), 64u);
}

TEST_F(FloatRoutines, ComputeOnTheVfp) {
  struct Case {
    const char* name;
    std::vector<uint32_t> args;
    uint64_t want;  // r0 | r1 << 32 for double results
    bool two_words;
  } cases[] = {
      {"___addsf3", {f(1.5f), f(2.25f)}, f(3.75f), false},
      {"___subsf3vfp", {f(1.0f), f(0.1f)}, f(1.0f - 0.1f), false},
      {"___mulsf3", {f(3.0f), f(-0.5f)}, f(-1.5f), false},
      {"___divsf3", {f(1.0f), f(3.0f)}, f(1.0f / 3.0f), false},
      {"___adddf3", {lo(0.1), hi(0.1), lo(0.2), hi(0.2)}, std::bit_cast<uint64_t>(0.1 + 0.2), true},
      {"___divdf3vfp", {lo(1.0), hi(1.0), lo(3.0), hi(3.0)}, std::bit_cast<uint64_t>(1.0 / 3.0), true},
      {"___floatsisf", {uint32_t(-3)}, f(-3.0f), false},
      {"___floatunssisfvfp", {0xFFFFFFFF}, f(4294967296.0f), false},
      {"___floatsidf", {uint32_t(-7)}, std::bit_cast<uint64_t>(-7.0), true},
      {"___floatunsidf", {0x80000000}, std::bit_cast<uint64_t>(2147483648.0), true},
      {"___fixdfsi", {lo(3e10), hi(3e10)}, 0x7FFFFFFF, false},
      {"___fixdfsi", {lo(-3.7), hi(-3.7)}, uint32_t(-3), false},
      {"___fixunsdfsi", {lo(-1.0), hi(-1.0)}, 0, false},
      {"___fixsfsi", {f(std::nanf(""))}, 0, false},
      {"___fixunssfsi", {f(3.9f)}, 3, false},
      {"___extendsfdf2", {f(0.1f)}, std::bit_cast<uint64_t>(double(0.1f)), true},
      {"___truncdfsf2", {lo(0.1), hi(0.1)}, f(float(0.1)), false},
      {"___gedf2", {lo(1.0), hi(1.0), lo(kNaN), hi(kNaN)}, uint32_t(-1), false},
      {"___ledf2", {lo(1.0), hi(1.0), lo(kNaN), hi(kNaN)}, 1, false},
      {"___gedf2vfp", {lo(1.0), hi(1.0), lo(kNaN), hi(kNaN)}, 0, false},
      {"___nedf2vfp", {lo(1.0), hi(1.0), lo(kNaN), hi(kNaN)}, 1, false},
      {"___ltdf2vfp", {lo(1.0), hi(1.0), lo(2.0), hi(2.0)}, 1, false},
      {"___ltdf2", {lo(1.0), hi(1.0), lo(2.0), hi(2.0)}, uint32_t(-1), false},
      {"___ltdf2", {lo(2.0), hi(2.0), lo(2.0), hi(2.0)}, 0, false},
      {"___gtsf2", {f(2.0f), f(1.0f)}, 1, false},
      {"___gesf2", {f(1.0f), f(2.0f)}, uint32_t(-1), false},
      {"___eqsf2", {f(1.0f), f(1.0f)}, 0, false},
      {"___nesf2", {f(1.0f), f(2.0f)}, 1, false},
      {"___lesf2vfp", {f(1.0f), f(1.0f)}, 1, false},
      {"___ltsf2vfp", {f(1.0f), f(1.0f)}, 0, false},
      {"___gtsf2vfp", {f(2.0f), f(1.0f)}, 1, false},
      {"___eqdf2vfp", {lo(0.5), hi(0.5), lo(0.5), hi(0.5)}, 1, false},
      {"___unordsf2", {f(std::nanf("")), f(1.0f)}, 1, false},
      {"___unorddf2vfp", {lo(1.0), hi(1.0), lo(2.0), hi(2.0)}, 0, false},
  };
  for (const auto& c : cases) {
    env.cpu->set_reg(1, 0xEEEEEEEE);
    uint64_t got = env.call(addr(c.name), c.args);
    if (!c.two_words) got &= 0xFFFFFFFF;
    EXPECT_EQ(got, c.want) << c.name;
  }
}

}  // namespace
}  // namespace vh
