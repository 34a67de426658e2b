#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "cpu/panic_text.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "test_env.h"

namespace vh {
namespace {

struct CGPoint {
  float x, y;
  static constexpr bool guest_words = true;
};
struct CGSize {
  float width, height;
  static constexpr bool guest_words = true;
};
struct CGRect {
  CGPoint origin;
  CGSize size;
  static constexpr bool guest_words = true;
};

constexpr GuestAddr kSp = 0x3FFF0000;

class Abi : public ::testing::Test {
 protected:
  TestEnv env;
  // Sets r0-r3 and the stack words from kSp as a caller would.
  void words(std::initializer_list<uint32_t> w) {
    unsigned i = 0;
    for (uint32_t v : w) {
      if (i < 4) env.cpu->set_reg(i, v);
      else env.mem().write_u32(kSp + 4 * (i - 4), v);
      i++;
    }
    env.cpu->set_sp(kSp);
  }
  static uint32_t lo(double d) { return uint32_t(std::bit_cast<uint64_t>(d)); }
  static uint32_t hi(double d) { return uint32_t(std::bit_cast<uint64_t>(d) >> 32); }
};

// What the functions under test received.
std::vector<double> g_seen;

void int_double(Environment&, int32_t a, double b) { g_seen = {double(a), b}; }
void three_ints_double(Environment&, int32_t a, int32_t b, int32_t c, double d) { g_seen = {double(a), double(b), double(c), d}; }
void method3(Environment&, GuestAddr self, GuestAddr cmd, uint32_t a, uint32_t b, uint32_t c) {
  g_seen = {double(self), double(cmd), double(a), double(b), double(c)};
}
void small_values(Environment&, bool t, bool f, uint8_t u8, int8_t i8, uint16_t u16, int16_t i16) {
  g_seen = {double(t), double(f), double(u8), double(i8), double(u16), double(i16)};
}
void mixed(Environment&, float f, uint64_t u, int32_t i, double d) { g_seen = {f, double(u), double(i), d}; }

TEST_F(Abi, SixtyFourBitValuesTakeTwoWordsWithoutEvenAlignment) {
  words({7, lo(2.5), hi(2.5)});
  host_fn<&int_double>(env);
  EXPECT_EQ(g_seen, (std::vector<double>{7, 2.5}));

  words({1, 2, 3, lo(-0.75), hi(-0.75)});
  host_fn<&three_ints_double>(env);
  EXPECT_EQ(g_seen, (std::vector<double>{1, 2, 3, -0.75}));

  // float (one word), u64 (r1, r2), int (r3), double (two stack words)
  words({std::bit_cast<uint32_t>(1.5f), 0x00000005, 0x00000001, uint32_t(-9), lo(1e100), hi(1e100)});
  host_fn<&mixed>(env);
  EXPECT_EQ(g_seen, (std::vector<double>{1.5, double(0x100000005ull), -9, 1e100}));
}

TEST_F(Abi, MethodArgumentsFollowReceiverAndSelectorOntoTheStack) {
  words({0x20000000, 0x0F100000, 11, 22, 33});
  host_fn<&method3>(env);
  EXPECT_EQ(g_seen, (std::vector<double>{0x20000000, 0x0F100000, 11, 22, 33}));
}

TEST_F(Abi, NarrowValuesUseTheLowPartOfTheirWord) {
  words({0xFFFFFF01, 0x00000100, 0x12345678, 0x000000FF, 0xABCD1234, 0x0000FFFE});
  host_fn<&small_values>(env);
  EXPECT_EQ(g_seen, (std::vector<double>{1, 0, 0x78, -1, 0x1234, -2}));
}

TEST_F(Abi, CursorsContinueWhereTheCallerStopped) {
  words({1, 2, 3, 0xAAAA, 0xBBBB, 4});
  ArgCursor c = ArgCursor::capture(*env.cpu, 2);
  auto [a, b, d] = abi_args<uint32_t, uint64_t, uint32_t>(c);
  EXPECT_EQ(a, 3u);
  EXPECT_EQ(b, 0xBBBB0000AAAAull);
  EXPECT_EQ(d, 4u);
  EXPECT_EQ(c.next, 6u);
}

CGRect rect_result(Environment&, GuestAddr self, GuestAddr cmd) {
  return CGRect{{float(self & 0xFF), float(cmd & 0xFF)}, {3.5f, -4.0f}};
}
CGRect rect_inset(Environment&, CGRect r, float dx, float dy) {
  return CGRect{{r.origin.x + dx, r.origin.y + dy}, {r.size.width - 2 * dx, r.size.height - 2 * dy}};
}

TEST_F(Abi, StructureResultsGoThroughTheHiddenPointerAndTouchNoRegister) {
  words({0x20001000, 0x20000011, 0x0F100022, 0x5555});
  host_fn<&rect_result>(env);
  auto& m = env.mem();
  EXPECT_EQ(m.read_f32(0x20001000), float(0x11));
  EXPECT_EQ(m.read_f32(0x20001004), float(0x22));
  EXPECT_EQ(m.read_f32(0x20001008), 3.5f);
  EXPECT_EQ(m.read_f32(0x2000100C), -4.0f);
  EXPECT_EQ(env.cpu->get_reg(0), 0x20001000u);
  EXPECT_EQ(env.cpu->get_reg(1), 0x20000011u);
  EXPECT_EQ(env.cpu->get_reg(3), 0x5555u);

  // _CGRectInset: destination r0, the rectangle in r1-r3 and SP, dx at SP + 4, dy at SP + 8.
  auto f = [](float v) { return std::bit_cast<uint32_t>(v); };
  words({0x20002000, f(10), f(20), f(100), f(50), f(5), f(10)});
  host_fn<&rect_inset>(env);
  EXPECT_EQ(m.read_f32(0x20002000), 15.0f);
  EXPECT_EQ(m.read_f32(0x20002004), 30.0f);
  EXPECT_EQ(m.read_f32(0x20002008), 90.0f);
  EXPECT_EQ(m.read_f32(0x2000200C), 30.0f);
}

std::vector<uint32_t> g_varargs;
uint32_t snprintf_like(Environment&, GuestAddr buf, uint32_t size, GuestAddr fmt, GuestVarArgs rest) {
  g_varargs = {buf, size, fmt, rest.next, rest.next_u32(), rest.next_u32()};
  g_varargs.push_back(uint32_t(rest.next_u64() >> 32));
  return 0;
}

TEST_F(Abi, VariadicRestStartsAfterTheFixedWords) {
  words({0x20000000, 64, 0x0F100000, 42, 43, 0, 0x12345678});
  host_fn<&snprintf_like>(env);
  EXPECT_EQ(g_varargs, (std::vector<uint32_t>{0x20000000, 64, 0x0F100000, 3, 42, 43, 0x12345678}));
  ArgCursor c = ArgCursor::capture(*env.cpu);
  auto [a, rest] = abi_args<uint32_t, GuestVarArgs>(c);
  EXPECT_EQ(rest.next, 1u);
  EXPECT_EQ(c.next, 0x7FFFFFFFu);  // the given cursor is used up
}

uint64_t ret_u64(Environment&) { return 0x1122334455667788ull; }
double ret_f64(Environment&) { return -1.25; }
float ret_f32(Environment&) { return 0.5f; }
bool ret_bool(Environment&, uint32_t x) { return x != 0; }
int8_t ret_i8(Environment&) { return -2; }
void ret_void(Environment&, uint32_t, uint32_t) {}

TEST_F(Abi, ResultsGoToR0AndR1) {
  struct Case {
    HostFn fn;
    uint32_t r0, r1;
  } cases[] = {
      {host_fn<&ret_u64>, 0x55667788, 0x11223344},
      {host_fn<&ret_f64>, lo(-1.25), hi(-1.25)},
      {host_fn<&ret_f32>, 0x3F000000, 0xEEEE},
      {host_fn<&ret_bool>, 1, 0xEEEE},
      {host_fn<&ret_i8>, 0xFFFFFFFE, 0xEEEE},
      {host_fn<&ret_void>, 0xDDDD, 0xEEEE},
      {host_stub_return_zero, 0, 0xEEEE},
      {host_stub_return_yes, 1, 0xEEEE},
      {host_stub_return_void_4, 0xDDDD, 0xEEEE},
      {host_stub_nothing, 0xDDDD, 0xEEEE},
  };
  for (const auto& c : cases) {
    words({0xDDDD, 0xEEEE, 0xFFFF, 0x1111});
    c.fn(env);
    EXPECT_EQ(env.cpu->get_reg(0), c.r0);
    EXPECT_EQ(env.cpu->get_reg(1), c.r1);
    EXPECT_EQ(env.cpu->get_reg(2), 0xFFFFu);
  }
}

TEST_F(Abi, StackWordsAreReadThroughTheCheckedAccessor) {
  words({1, 2, 3, 4});
  env.cpu->set_sp(0x3FFFFFFC);
  EXPECT_EQ(test::panic_text([&] { host_fn<&mixed>(env); }),  // word 5 lies past the end
            "guest memory fault: access of 4 bytes at 0x40000000");
}

}  // namespace
}  // namespace vh
