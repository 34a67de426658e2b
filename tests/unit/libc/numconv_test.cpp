/*
 * Checks the number parsers and digit generators of the guest C library against tables of inputs
 * and exact results. The parsers report how many characters they used as well as the value, which
 * is how a caller finds the end of the number, so both are compared. The wide-text test needs
 * guest memory and builds a LibcTestEnv; the others call the functions directly.
 */
#include "runtime/libc/numconv.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "libc_test_env.h"

namespace vh {
namespace {

// A prefix without digits uses 0 characters, skipped blanks included. "0x" with nothing after it
// uses 1, the zero alone, while "0x1G" in base 0 uses 3. A vertical tab is not skipped as space.
TEST(NumConv, IntegerPrefixes) {
  struct C {
    const char* text;
    int base;
    int64_t value;
    size_t used;
  } cases[] = {
      {" \t-42abc", 10, -42, 5}, {"\v5", 10, 0, 0},     {"0x", 16, 0, 1},     {"0x1G", 0, 1, 3},
      {"010", 0, 8, 3},          {"0x10", 10, 0, 1},    {"+7", 10, 7, 2},     {"-", 10, 0, 0},
      {"zZ", 36, 35 * 36 + 35, 2}, {"0X1f", 16, 31, 4}, {"", 0, 0, 0},        {"  ", 10, 0, 0},
      {"101", 2, 5, 3},          {"12", 1, 0, 0},
  };
  for (const C& c : cases) {
    IntPrefix r = libc_parse_int_prefix(c.text, c.base);
    EXPECT_EQ(int64_t(r.value), c.value) << c.text;
    EXPECT_EQ(r.used, c.used) << c.text;
  }
  IntPrefix big = libc_parse_int_prefix("-99999999999999999999999", 10);
  // On overflow the magnitude stops at 2^64 - 1 and the sign is applied after that, which needs
  // more than 64 bits to hold.
  EXPECT_EQ(big.value, -__int128(~0ull));
  EXPECT_TRUE(big.overflow);
}

TEST(NumConv, FloatPrefixes) {
  struct C {
    const char* text;
    double value;
    size_t used;
  } cases[] = {
      {"1e", 1, 1},          {".", 0, 0},           {".5", 0.5, 2},       {"5.", 5, 2},
      {"INFINITY", INFINITY, 8}, {"-inf", -INFINITY, 4}, {"infinit", INFINITY, 3}, {"0x1p-2", 0.25, 6},
      {"0x.8", 0.5, 4},      {"0x", 0, 0},          {"0xg", 0, 0},        {"0x1p", 1, 3},
      {" +1.5e+2z", 150, 8}, {"1e400", INFINITY, 5}, {"-1e-400", -0.0, 7}, {"0.1", 0.1, 3},
      {"4.9406564584124654e-324", 4.9406564584124654e-324, 23}, {"1e-", 1, 1}, {"x", 0, 0},
  };
  for (const C& c : cases) {
    FloatPrefix r = libc_parse_float_prefix(c.text);
    EXPECT_EQ(r.value, c.value) << c.text;
    // Comparing values alone would let 0.0 pass for the -0.0 expected from "-1e-400".
    EXPECT_EQ(std::signbit(r.value), std::signbit(c.value)) << c.text;
    EXPECT_EQ(r.used, c.used) << c.text;
  }
  FloatPrefix nan = libc_parse_float_prefix("-nan(x)");
  // The sign of a NaN is dropped, and "(x)" is left unread: only "-nan" counts as used.
  EXPECT_EQ(std::bit_cast<uint64_t>(nan.value), 0x7FF8000000000000ull);
  EXPECT_EQ(nan.used, 4u);
}

// The value reads as 0.digits times ten to the power of point: 0.00125 to two digits is "13" with
// point -2, that is 0.0013. Asking for 40 digits of a third still gives 17.
TEST(NumConv, EcvtAndFcvtDigits) {
  struct C {
    bool e;
    double v;
    int n;
    std::string digits;
    int point;
  } cases[] = {
      {true, 1234.5, 3, "123", 4},  {true, 0.00125, 2, "13", -2}, {true, 9.99, 2, "10", 2},
      {true, 0.0, 3, "000", 1},     {true, 1.0 / 3, 40, "33333333333333331", 0}, {true, INFINITY, 3, "", 1},
      {true, 5, 0, "5", 1},         {false, 123.456, 2, "12346", 3}, {false, 0.001234, 5, "123", -2},
      {false, 0.0, 2, "", 0},       {false, NAN, 2, "NaN", 3},     {false, -INFINITY, 2, "inf", 3},
      {false, 2.5, 0, "2", 1},      {false, 0.004, 2, "", 0},
  };
  for (const C& c : cases) {
    CvtDigits d = c.e ? libc_ecvt_digits(c.v, c.n) : libc_fcvt_digits(c.v, c.n);
    EXPECT_EQ(d.digits, c.digits) << c.v << " " << c.n;
    EXPECT_EQ(d.point, c.point) << c.v << " " << c.n;
  }
}

TEST(NumConv, WideTextStopsAt256Units) {
  LibcTestEnv env;
  // 300 units hold one space, 298 sevens and the terminator. The limit of 256 counts the skipped
  // space, so 255 characters are left.
  GuestAddr w = env.scratch(4 * 300);
  env.mem().write_u32(w, 0x3000);  // ideographic space
  for (int k = 1; k < 299; k++) env.mem().write_u32(w + 4 * k, '7');
  env.mem().write_u32(w + 4 * 299, 0);
  WideNumberText t = libc_wide_number_text(env, w);
  EXPECT_EQ(t.leading_space, 1u);
  EXPECT_EQ(t.text.size(), 255u);
}

}  // namespace
}  // namespace vh

namespace vh {
namespace {

// Floats come from one rounding of the text: near a float's half-way point, rounding to a double
// first would land on the tie and then go the wrong way.
TEST(NumConv, FloatsRoundOnce) {
  // The first row shows it: as a double the text becomes exactly 1 + 2^-24, a tie that would go to
  // even, 0x3F800000, instead of the expected 0x3F800001.
  struct C {
    const char* text;
    uint32_t bits;
  } cases[] = {
      {"1.00000005960464477539062501", 0x3F800001},  // just above a tie: up
      {"1.000000059604644775390625", 0x3F800000},    // the tie itself: to even
      {"1.00000017881393432617187499", 0x3F800001},  // just below a tie: down
      {"-3.4028235677973366e38", 0xFF7FFFFF},        // below half an ulp past the largest float
      {"1e39", 0x7F800000},                          // beyond the float range, in the double one
      {"1e-46", 0x00000000},
      {"0x1.000001p0", 0x3F800000},
      {"nan", 0x7FC00000},
  };
  // Comparing bits also tells signed zeros and NaN patterns apart, which a float comparison would
  // not.
  for (const C& c : cases)
    EXPECT_EQ(std::bit_cast<uint32_t>(libc_parse_float_prefix(c.text).single), c.bits) << c.text;
}

}  // namespace
}  // namespace vh
