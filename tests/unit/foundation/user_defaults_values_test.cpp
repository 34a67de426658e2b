/*
 * Converts an optional stored number to double, int64 and int32, and a text to a bool. Both tests
 * are tables and share no state.
 */
#include "runtime/foundation/user_defaults_values.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace vh {
namespace {

TEST(UserDefaultsValues, ConversionTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The int32 column is the low 32 bits of the int64 one. 1e30 is clamped to INT64_MAX, whose low
  // half is all ones, hence -1; INT64_MIN ends in 32 zero bits, hence 0. 0x100000005 keeps just
  // its 5.
  struct Case {
    std::optional<NumberValue> in;
    double as_double;
    int64_t as_int64;
    int32_t as_int32;
  } cases[] = {
      {std::nullopt, 0.0, 0, 0},
      {NumberValue::of_bool(true), 1.0, 1, 1},
      {NumberValue::of_int(-5), -5.0, -5, -5},
      {NumberValue::of_int(0x100000005LL), 4294967301.0, 0x100000005LL, 5},
      {NumberValue::of_uint(~0ULL), 18446744073709551615.0, -1, -1},
      {NumberValue::of_double(3e10), 3e10, 30000000000LL, int32_t(30000000000LL - 7 * 4294967296LL)},
      {NumberValue::of_double(-2.9), -2.9, -2, -2},
      {NumberValue::of_double(1e30), 1e30, INT64_MAX, -1},
      {NumberValue::of_double(-1e30), -1e30, INT64_MIN, 0},
      {NumberValue::of_float(2.75f), 2.75, 2, 2},
      {NumberValue::of_double(nan), nan, 0, 0},
  };
  for (const Case& c : cases) {
    const double d = ns_defaults_double(c.in);
    // NaN compares unequal to itself, so EXPECT_EQ would fail even on the right result.
    if (std::isnan(c.as_double)) {
      EXPECT_TRUE(std::isnan(d));
    } else {
      EXPECT_EQ(d, c.as_double);
    }
    EXPECT_EQ(ns_defaults_int64(c.in), c.as_int64) << c.as_double;
    EXPECT_EQ(ns_defaults_int32(c.in), c.as_int32) << c.as_double;
  }
}

// Besides "yes" and "true" in any letter case, a text is true when all of it is one nonzero int64
// with at most one sign. Spaces, a fraction or a value out of range make it false.
TEST(UserDefaultsValues, StringBoolTable) {
  for (const char* yes : {"YES", "True", "tRUE", "yes", "+2", "-1", "1", "007", "9223372036854775807",
                          "-9223372036854775808"})
    EXPECT_TRUE(ns_defaults_string_bool(yes)) << yes;
  for (const char* no : {"y", "0", "-0", "+0", " 1", "1 ", "1.5", "+", "-", "", "+-1", "yes!", "no",
                         "9223372036854775808", "-9223372036854775809", "\xEF\xBC\x91" /* fullwidth 1 */})
    EXPECT_FALSE(ns_defaults_string_bool(no)) << no;
}

}  // namespace
}  // namespace vh
