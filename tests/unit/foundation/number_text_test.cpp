/*
 * Checks how number values are turned into text, compared, hashed and converted to integers. The
 * formatting cases pair a double with a count of significant digits, and the others build
 * NumberValue objects of different kinds and expect them to behave by numeric value, not by stored
 * representation.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/foundation/number.h"

namespace vh {
namespace {

TEST(NumberText, FormatDouble) {
  struct Case {
    double x;
    uint32_t p;
    const char* text;
  } cases[] = {
      {99999999.0, 7, "1e+08"},              // the exponent is the rounded mantissa's
      {9999999.6, 7, "10000000"},            // the form is chosen from the unrounded value
      {999999999999999.875, 15, "1000000000000000"},
      {1e23, 15, "1e+23"},                   // just below 10^23, exactly
      {-0.0, 15, "0"},
      {0.1, 7, "0.1"},
      {1.0 / 3.0, 15, "0.333333333333333"},
      {123456789012345678.0, 15, "1.23456789012346e+17"},
      {1e-5, 15, "1e-05"},
      {0.0001, 15, "0.0001"},
      {-2.5, 6, "-2.5"},
      {1e300, 6, "1e+300"},
      {5e-324, 15, "4.94065645841247e-324"},
      {NAN, 6, "nan"},
      {-INFINITY, 6, "-inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(ns_number_format_double(c.x, c.p), c.text) << c.x << " P " << c.p;
  // A huge precision must not pad the text: 0.5 stays three characters.
  EXPECT_EQ(ns_number_format_double(0.5, 65536).size(), 3u);
}

TEST(NumberText, IntegersCompareAndHashByValue) {
  // Both values have the same 64 bits, so comparing raw patterns would call them equal. The kind
  // has to decide.
  NumberValue umax = NumberValue::of_uint(UINT64_MAX), minus1 = NumberValue::of_int(-1);
  EXPECT_EQ(ns_number_compare(umax, NumberValue::of_int(0)), 1);
  EXPECT_FALSE(ns_number_equal(umax, minus1));
  EXPECT_EQ(ns_number_to_int64(umax), -1);  // the accessors keep the bit pattern
  NumberValue two63 = NumberValue::of_uint(uint64_t(1) << 63);
  EXPECT_EQ(ns_number_compare(two63, NumberValue::of_int(INT64_MAX)), 1);
  EXPECT_TRUE(ns_number_equal(two63, NumberValue::of_double(9223372036854775808.0)));
  // Equal values must hash alike across kinds, or a hashed lookup would miss them.
  EXPECT_EQ(ns_number_hash(two63), ns_number_hash(NumberValue::of_double(9223372036854775808.0)));
  EXPECT_EQ(ns_number_hash(NumberValue::of_uint(5)), ns_number_hash(NumberValue::of_int(5)));
  EXPECT_EQ(ns_number_hash(minus1), 4294967295u);
  // This is 0x400C0000, the high word of 3.5's bit pattern, whose low word is zero.
  EXPECT_EQ(ns_number_hash(NumberValue::of_double(3.5)), 1074528256u);
}

TEST(NumberText, IntegerConversionSaturates) {
  // Out-of-range doubles clamp to the nearest limit and NaN gives 0, since a plain C++ cast would
  // be undefined for them. Fractions are cut toward zero.
  EXPECT_EQ(ns_number_to_int64(NumberValue::of_double(1e20)), INT64_MAX);
  EXPECT_EQ(ns_number_to_int64(NumberValue::of_double(-1e20)), INT64_MIN);
  EXPECT_EQ(ns_number_to_int64(NumberValue::of_double(NAN)), 0);
  EXPECT_EQ(ns_number_to_int64(NumberValue::of_float(-3.9f)), -3);
}

}  // namespace
}  // namespace vh
