// NSDecimal's guest layout and the decimal digits behind it: packing (compact, 38 digits,
// exponent range, NaN and zero), unpacking what an app built, and the four rounding modes.
#include "runtime/foundation/decimal.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

// "unread" marks text the parser refused, which keeps it apart from a number that packs to NaN.
std::string round_trip(std::string_view text) {
  auto d = ns_decimal_parse(text);
  if (!d) return "unread";
  return ns_decimal_text(ns_decimal_unpack(ns_decimal_pack(*d)));
}

// The 39-digit value is 2^128 - 1 and fills the mantissa exactly. The 40-digit one does not fit
// and is rounded to 38 digits with exponent 2. Exponents stop at -128, so 15e-129 becomes 1.5e-128
// and rounds to 2e-128.
TEST(Decimal, PackAndUnpack) {
  const std::pair<const char*, const char*> cases[] = {
      {"0", "0"},
      {"-0.00", "0"},
      {"1200", "12e2"},
      {"-1.25", "-125e-2"},
      {"0.000", "0"},
      {"340282366920938463463374607431768211455", "340282366920938463463374607431768211455"},
      {"3402823669209384634633746074317682114559", "34028236692093846346337460743176821146e2"},
      {"1e127", "1e127"},
      {"1e200", "NaN"},
      {"1e-130", "0"},
      {"15e-129", "2e-128"},
      {"abc", "unread"},
      {"1.2.3", "unread"},
  };
  for (auto [text, expected] : cases) EXPECT_EQ(round_trip(text), expected) << text;
  NsDecimal x = ns_decimal_pack(*ns_decimal_parse("-1.5"));
  // The low byte holds the exponent -1 as 0xFF, then come a length of 1, the sign bit and the
  // compact bit: 0x31FF in all.
  EXPECT_EQ(x.words[0], uint32_t(uint8_t(-1)) | (1u << 8) | (1u << 12) | (1u << 13));
  EXPECT_EQ(x.words[1], 15u);
  NsDecimal bad;
  bad.words[0] = 9u << 8;  // a length past the eight pieces
  EXPECT_TRUE(ns_decimal_unpack(bad).nan);
}

// Mode 0 rounds halves away from zero, 1 rounds down, 2 rounds up, and 3 rounds halves to the even
// digit, so 2.665 gives 2.66. Down means towards minus infinity: -2.675 becomes -2.68.
TEST(Decimal, RoundingModes) {
  struct Case {
    const char* text;
    int32_t scale;
    uint32_t mode;
    const char* expected;
  } cases[] = {
      {"2.675", 2, 0, "268e-2"}, {"2.675", 2, 1, "267e-2"}, {"2.675", 2, 2, "268e-2"}, {"2.675", 2, 3, "268e-2"},
      {"2.665", 2, 3, "266e-2"}, {"-2.675", 2, 0, "-268e-2"}, {"-2.675", 2, 1, "-268e-2"}, {"-2.675", 2, 2, "-267e-2"},
      {"0.004", 1, 0, "0"},      {"0.06", 1, 0, "1e-1"},      {"9.99", 1, 0, "1e1"},      {"1234", -2, 0, "12e2"},
      {"1.5", 32767, 0, "15e-1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ns_decimal_text(ns_decimal_round(*ns_decimal_parse(c.text), c.scale, c.mode)), c.expected)
        << c.text << " " << c.scale << " " << c.mode;
}

}  // namespace
}  // namespace vh
