// NSNumberFormatter's fixed rules: rounding of the exact binary value with ties to even, the
// trailing-zero rule between minimum and maximum fraction digits, grouping, signs of values that
// round to zero, the currency symbols, percent texts always grouped, the clamp of huge fraction
// settings, and the parser's integers, doubles and refusals.
#include "runtime/foundation/number_format.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vh {
namespace {

NsNumberFormatterState with_style(uint32_t style) {
  NsNumberFormatterState s;
  ns_number_formatter_apply_style(s, style);
  return s;
}

TEST(NumberFormat, GroupDigits) {
  EXPECT_EQ(ns_number_group_digits(""), "");
  EXPECT_EQ(ns_number_group_digits("123"), "123");
  EXPECT_EQ(ns_number_group_digits("1234"), "1,234");
  EXPECT_EQ(ns_number_group_digits("1234567"), "1,234,567");
  EXPECT_EQ(ns_number_group_digits("123456"), "123,456");
}

TEST(NumberFormat, TextsByStyle) {
  NsNumberFormatterState fresh;
  NsNumberFormatterState decimal = with_style(kNumberStyleDecimal);
  NsNumberFormatterState currency = with_style(kNumberStyleCurrency);
  NsNumberFormatterState percent = with_style(kNumberStylePercent);
  NsNumberFormatterState euro = currency, yen = currency, franc = currency, pound = currency;
  euro.currency_code = "EUR";
  yen.currency_code = "JPY";
  pound.currency_code = "GBP";
  franc.currency_code = "EUR", franc.currency_symbol = "CHF";
  NsNumberFormatterState ungrouped_percent = percent;
  ungrouped_percent.uses_grouping_separator = false;
  NsNumberFormatterState percent_digits = percent;
  percent_digits.maximum_fraction_digits = 2;
  NsNumberFormatterState wide_minimum;  // style 0, maximum 1, minimum 4
  wide_minimum.maximum_fraction_digits = 1, wide_minimum.minimum_fraction_digits = 4;
  NsNumberFormatterState negative_digits;
  negative_digits.maximum_fraction_digits = -3, negative_digits.minimum_fraction_digits = -1;
  struct Case {
    const NsNumberFormatterState* state;
    double value;
    const char* text;
  } cases[] = {
      {&fresh, 1234.5, "1234"},
      {&fresh, 1235.5, "1236"},
      {&fresh, 1234567, "1234567"},
      {&fresh, -0.4, "-0"},
      {&fresh, -0.0, "0"},
      {&fresh, std::nan(""), "NaN"},
      {&fresh, -INFINITY, "-\u221E"},
      {&fresh, INFINITY, "+\u221E"},
      {&decimal, 1234567.891, "1,234,567.891"},
      {&decimal, 1.5, "1.5"},
      {&decimal, 2, "2"},
      {&decimal, -1000, "-1,000"},
      {&decimal, 2.675, "2.675"},
      {&decimal, 0.0005, "0.001"},  // the binary value lies above the halfway point
      {&decimal, 1.0005, "1"},      // and this one below it
      {&currency, 1234.5, "$1,234.50"},
      {&currency, -5, "-$5.00"},
      {&currency, 2.675, "$2.67"},  // the exact binary value lies below 2.675
      {&currency, 0.125, "$0.12"},  // exact ties go to the even digit
      {&currency, 0.375, "$0.38"},
      {&euro, 5, "\u20AC5.00"},
      {&pound, 5, "\u00A35.00"},
      {&yen, 5, "JPY 5.00"},
      {&franc, 5, "CHF5.00"},
      {&percent, 0.256, "26%"},
      {&percent, 0.125, "12%"},
      {&percent, -0.004, "-0%"},
      {&percent_digits, 0.12345, "12.35%"},  // the exact binary value lies above the halfway point
      {&ungrouped_percent, 12.345, "1235%"},  // 12.345 lies above its halfway point, times 100 exactly
      {&wide_minimum, 1, "1.0000"},
      {&negative_digits, 2.5, "2"},
  };
  for (const Case& c : cases) EXPECT_EQ(ns_number_formatter_text(*c.state, c.value), c.text) << c.value;
}

TEST(NumberFormat, HugeFractionSettingsAreClamped) {
  NsNumberFormatterState s;
  s.maximum_fraction_digits = 2147483647;
  EXPECT_EQ(ns_number_formatter_text(s, 1.5), "1.5");
  s.minimum_fraction_digits = 2147483647;
  std::string t = ns_number_formatter_text(s, 1.5);
  EXPECT_EQ(t.substr(0, 4), "1.50");
  EXPECT_LE(t.size(), 400u);
  EXPECT_LE(ns_number_formatter_text(s, 1e308).size(), 309u + 1u + 400u);
}

// Formats the app sets: what they load, what a bad one leaves, and the reading of their texts.
TEST(NumberFormat, FormatsLoadTheirSettings) {
  NsNumberFormatterState s;
  ASSERT_TRUE(ns_number_formatter_apply_format(s, "#,##0.00;(#,##0.00)"));
  EXPECT_EQ(s.minimum_fraction_digits, 2);
  EXPECT_TRUE(s.uses_grouping_separator);
  EXPECT_EQ(ns_number_formatter_text(s, -1234.5), "(1,234.50)");
  EXPECT_EQ(ns_number_formatter_pattern(s, false), "#,##0.00");
  auto n = ns_number_formatter_read(s, "(1,234.50)");
  ASSERT_TRUE(n);
  EXPECT_EQ(ns_number_to_double(*n), -1234.5);
  EXPECT_FALSE(ns_number_formatter_apply_format(s, "#,##0.00;(#,##0.00);x'"));
  EXPECT_EQ(s.minimum_fraction_digits, 2);
  NsNumberFormatterState currency = with_style(kNumberStyleCurrency);
  currency.currency_symbol = "it's ";
  EXPECT_EQ(ns_number_formatter_text(currency, 5), "it's 5.00");
  EXPECT_EQ(ns_number_formatter_affix(currency, true, false), "-it's ");
}

TEST(NumberFormat, ParseGivesIntegersDoublesOrNothing) {
  auto integer = [](const char* text, int64_t v) {
    auto n = ns_number_formatter_parse(text);
    ASSERT_TRUE(n) << text;
    EXPECT_EQ(n->kind, NumberValue::Kind::Int) << text;
    EXPECT_EQ(n->i, v) << text;
  };
  auto real = [](const char* text, double v) {
    auto n = ns_number_formatter_parse(text);
    ASSERT_TRUE(n) << text;
    EXPECT_EQ(n->kind, NumberValue::Kind::Double) << text;
    if (std::isnan(v))
      EXPECT_TRUE(std::isnan(n->d)) << text;
    else
      EXPECT_EQ(n->d, v) << text;
  };
  integer("1,234", 1234);
  integer(" \t42 \u3000", 42);
  integer("1e3", 1000);
  integer("-$5", -5);
  integer("0x10", 16);
  integer("8999999999999999", 8999999999999999);
  integer("-0", 0);
  real("$1,234.50", 1234.5);
  real("9000000000000000", 9e15);
  real("inf", INFINITY);
  real("NaN", std::nan(""));
  real("1.5e-3", 0.0015);
  for (const char* bad : {"", "   ", "50%", "12abc", "1 2", "$", ",", "abc", "\xFF"})
    EXPECT_FALSE(ns_number_formatter_parse(bad)) << bad;
}

}  // namespace
}  // namespace vh
