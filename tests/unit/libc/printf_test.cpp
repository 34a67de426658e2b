/*
 * Checks the guest printf through its returned text, the words it takes from the argument cursor
 * and the counts it stores in guest memory. Most tests are tables fed through run(), which lays
 * raw 32-bit words out as a guest call would, four in registers and the rest on the stack. Some
 * expected texts differ from standard C, and those differences are part of what is fixed here.
 * Input that must end the guest is checked by the text of the panic it raises.
 */
#include "runtime/libc/printf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "libc_test_env.h"

namespace vh {
namespace {

// The words are raw argument words in call order; a 64-bit integer or a double takes two, low word
// first.
struct Case {
  const char* format;
  std::vector<uint32_t> words;
  std::string expected;
};

std::string run(LibcTestEnv& env, std::string_view format, const std::vector<uint32_t>& words,
                PrintfOptions options = {}) {
  GuestVarArgs a;
  a.mem = &env.mem();
  for (size_t i = 0; i < words.size() && i < 4; i++) a.r[i] = words[i];
  // Reserves one word more than there are arguments, so the block is never empty. With six words,
  // the last two go to sp and sp + 4.
  a.sp = env.scratch(GuestSize(4 * (words.size() + 1)));
  for (size_t i = 4; i < words.size(); i++) env.mem().write_u32(GuestAddr(a.sp + 4 * (i - 4)), words[i]);
  return libc_format_printf(env, format, a, options);
}

std::vector<uint32_t> dbl(double d) { return {lo_word(d), hi_word(d)}; }

TEST(Printf, IntegersFlagsAndSpecials) {
  LibcTestEnv env;
  const uint32_t m5 = uint32_t(-5);
  // An unknown conversion is echoed without its width and takes no argument, so in "%5k|%d" the 7
  // goes to %d. A specifier cut off by the end of the format prints nothing. Short lengths
  // truncate: 70000 as %hu is 70000 - 65536 = 4464, and 200 as %hhd is -56. A negative * width
  // means left-aligned, and a negative * precision counts as none.
  const Case cases[] = {
      {"%5%", {}, "%"},
      {"%y", {}, "%y"},
      {"%5k|%d", {7}, "%k|7"},
      {"abc%", {}, "abc"},
      {"x%-", {}, "x"},
      {"%@", {1}, "%@"},
      {"%05d", {m5}, "-0005"},
      {"%+d", {5}, "+5"},
      {"% d", {5}, " 5"},
      {"%+u", {5}, "5"},
      {"%.0d", {0}, ""},
      {"%#.0o", {0}, "0"},
      {"%#o", {8}, "010"},
      {"%#x", {0}, "0"},
      {"%#x", {255}, "0xff"},
      {"%#X", {255}, "0XFF"},
      {"%#010x", {255}, "0x000000ff"},
      {"%08.3d", {5}, "     005"},
      {"%hhd", {200}, "-56"},
      {"%hu", {70000}, "4464"},
      {"%hhu", {0x1FF}, "255"},
      {"%-5d|", {42}, "42   |"},
      {"%-05d|", {42}, "42   |"},
      {"%*d", {uint32_t(-6), 42}, "42    "},
      {"%*d", {4, 42}, "  42"},
      {"%.*d", {uint32_t(-1), 42}, "42"},
      {"%d", {0x80000000u}, "-2147483648"},
      {"%u", {0xFFFFFFFFu}, "4294967295"},
      {"%o", {8}, "10"},
      {"%lld", {0, 0x80000000u}, "-9223372036854775808"},
      {"%llu", {0xFFFFFFFFu, 0xFFFFFFFFu}, "18446744073709551615"},
      {"%qx", {0x89ABCDEFu, 0x01234567u}, "123456789abcdef"},
      {"%jd", {1, 0}, "1"},
      {"%zu %td %Lf", {3, 4, lo_word(1.0), hi_word(1.0)}, "3 4 1.000000"},
      {"%'d", {1234567}, "1234567"},
      {"%p", {0}, "0x0"},
      {"%10p", {0x1234}, "    0x1234"},
      {"%010p", {0x1234}, "    0x1234"},
      {"%-8p|", {0xAB}, "0xab    |"},
      {"%c", {0x141}, "A"},
      {"%lc", {0x141}, "\xC5\x81"},
      {"%C", {0xD800}, "?"},
      {"%3c|", {'z'}, "  z|"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(env, c.format, c.words), c.expected) << c.format;
  // Kept out of the table because a std::string made from a literal would stop at the NUL.
  EXPECT_EQ(run(env, "%c", {0}), std::string(1, '\0'));
}

TEST(Printf, SixtyFourBitValueSplitAcrossRegisterAndStack) {
  LibcTestEnv env;
  // Three words before it: the low word is r3, the high word the first stack word.
  EXPECT_EQ(run(env, "%d %d %d %lld %d", {1, 2, 3, 0xFFFFFFFEu, 0xFFFFFFFFu, 9}), "1 2 3 -2 9");
  // The double starts in r1, directly after the integer: no register is skipped to align it to an
  // even pair.
  EXPECT_EQ(run(env, "%d %f", {1, lo_word(2.5), hi_word(2.5)}), "1 2.500000");
}

TEST(Printf, Strings) {
  LibcTestEnv env;
  GuestAddr s = env.put_string("hello");
  // The zero flag pads strings with spaces. A null pointer prints as "(null)", which obeys width
  // and precision like any other text.
  const Case cases[] = {
      {"%s", {s}, "hello"},
      {"%.3s", {s}, "hel"},
      {"%7s|", {s}, "  hello|"},
      {"%-7s|", {s}, "hello  |"},
      {"%07s", {s}, "  hello"},
      {"%.*s", {uint32_t(-1), s}, "hello"},
      {"%s", {0}, "(null)"},
      {"%.3s", {0}, "(nu"},
      {"%8s", {0}, "  (null)"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(env, c.format, c.words), c.expected) << c.format;

  // A precision never reads past itself: two bytes right at the end of guest memory.
  GuestAddr end = GuestAddr(kGuestMemorySize - 2);
  // No terminator follows these two bytes, so looking for one would leave guest memory.
  env.mem().write_u8(end, 'o');
  env.mem().write_u8(end + 1, 'k');
  EXPECT_EQ(run(env, "%.2s", {end}), "ok");

  GuestAddr wide = env.scratch(16);
  // 0x141 takes two bytes in UTF-8, C5 81, and the lone surrogate 0xD800 becomes "?".
  for (uint32_t i = 0; i < 4; i++) env.mem().write_u32(wide + 4 * i, (uint32_t[]){0x41, 0x141, 0xD800, 0}[i]);
  EXPECT_EQ(run(env, "%ls", {wide}), "A\xC5\x81?");
  EXPECT_EQ(run(env, "%S", {wide}), "A\xC5\x81?");
  // The precision counts bytes, not characters, so two bytes cut the second character in half.
  EXPECT_EQ(run(env, "%.2ls", {wide}), "A\xC5");

  GuestAddr u16 = env.scratch(16);
  const uint16_t units[] = {0x48, 0xD83D, 0xDE00, 0xDC00, 0};
  for (uint32_t i = 0; i < 5; i++) env.mem().write_u16(u16 + 2 * i, units[i]);
  // With the first option set, %S reads 16-bit units: D83D DE00 join into U+1F600, and the
  // unpaired DC00 becomes U+FFFD.
  EXPECT_EQ(run(env, "%S", {u16}, {true, nullptr}), "H\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

// The message says %s for the wide form as well, and a format byte that is not valid UTF-8 appears
// in it as U+FFFD.
TEST(Printf, BadStringPointerIsFatalWithTheFormat) {
  LibcTestEnv env;
  EXPECT_EQ(first_line(panic_text([&] { run(env, "a%sb", {0x10}); })),
            "guest crash: printf %s argument 0x10 is not a valid pointer (format \"a%sb\")");
  EXPECT_EQ(first_line(panic_text([&] { run(env, "\xFF%ls", {0x40000000}); })),
            "guest crash: printf %s argument 0x40000000 is not a valid pointer (format \"\xEF\xBF\xBD%ls\")");
}

TEST(Printf, Floats) {
  LibcTestEnv env;
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Exact halves round to even (0.5 gives 0, 2.5 gives 2). %g picks its form after rounding, so
  // 999999.5 becomes 1e+06. Infinity is padded with spaces even under the zero flag. %a gives a
  // decimal exponent form, not hexadecimal, and "%#.0f" adds no point.
  struct F {
    const char* format;
    double value;
    std::string expected;
  } cases[] = {
      {"%f", 1.5, "1.500000"},
      {"%.0f", 0.5, "0"},
      {"%.0f", 1.5, "2"},
      {"%.0f", 2.5, "2"},
      {"%#.0f", 2.0, "2"},
      {"%e", 0.0, "0.000000e+00"},
      {"%E", 12345.678, "1.234568E+04"},
      {"%.0e", 12345, "1e+04"},
      {"%e", 150, "1.500000e+02"},
      {"%e", 1e-5, "1.000000e-05"},
      {"%e", 1e100, "1.000000e+100"},
      {"%g", 100000, "100000"},
      {"%g", 1000000, "1e+06"},
      {"%g", 0.0001, "0.0001"},
      {"%g", 0.00001, "1e-05"},
      {"%g", 999999.5, "1e+06"},
      {"%g", 0.0, "0"},
      {"%g", 1.5e-5, "1.5e-05"},
      {"%G", 1e-10, "1E-10"},
      {"%#g", 1, "1.00000"},
      {"%.0g", 9.5, "1e+01"},
      {"%.3g", 3.14159, "3.14"},
      {"%08.3f", 3.14159, "0003.142"},
      {"%08.3f", -3.14159, "-003.142"},
      {"%+.1f", -0.0, "-0.0"},
      {"%f", -0.0, "-0.000000"},
      {"%+f", 1, "+1.000000"},
      {"% f", nan, " nan"},
      {"%f", -nan, "nan"},
      {"%F", nan, "NAN"},
      {"%-6f|", inf, "inf   |"},
      {"%06f", -inf, "  -inf"},
      {"%+E", inf, "+INF"},
      {"%a", 1.0, "1e+00"},
      {"%a", 150.0, "1.5e+02"},
      {"%A", 0.1, "1E-01"},
      {"%.20f", 0.1, "0.10000000000000000555"},
      {"%.3f", 1.0005, "1.000"},
      {"%f", 1e300, "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864043704443832883878176942523235360430575644792184786706982848387200926575803737830233794788090059368953234970799945081119038967640880074652742780142494579258788820056842838115669472196386865459400540160.000000"},
  };
  for (const F& c : cases) EXPECT_EQ(run(env, c.format, dbl(c.value)), c.expected) << c.format;
}

// 65535 digits is the largest precision accepted; the result is 65537 long with the leading digit
// and the point. The %g case passes that limit only indirectly: 1e-4 in fixed form needs 65535 - 1
// + 4 = 65538 decimals.
TEST(Printf, FloatDigitLimitAndHugeWidths) {
  LibcTestEnv env;
  EXPECT_EQ(run(env, "%.65535f", dbl(1)).size(), 65537u);
  EXPECT_EQ(panic_text([&] { run(env, "%.65536f", dbl(1)); }), "Formatting argument out of range");
  EXPECT_EQ(panic_text([&] { run(env, "%.65536e", dbl(1)); }), "Formatting argument out of range");
  // A %g whose fixed form would need more digits than the writers accept.
  EXPECT_EQ(panic_text([&] { run(env, "%.65535g", dbl(1e-4)); }), "Formatting argument out of range");
  // Widths and precisions too large for any guest buffer end on the fatal path before any
  // host buffer of that size is made.
  EXPECT_NE(panic_text([&] { run(env, "%4294967295d", {1}); }), "");
  EXPECT_NE(panic_text([&] { run(env, "%.999999999d", {1}); }), "");
  EXPECT_NE(panic_text([&] { run(env, "%*s", {0x7FFFFFFF, env.put_string("x")}); }), "");
  // An ordinary large width must still work, so the limit cannot simply be set low.
  EXPECT_EQ(run(env, "%1000d", {1}).size(), 1000u);
}

TEST(Printf, StoresTheCountWithN) {
  LibcTestEnv env;
  GuestAddr at = env.scratch(16);
  // The pattern of 0x11 bytes shows how wide each store is: %hhn at count 4 may change the lowest
  // byte only, while %lln must clear all eight.
  env.mem().write_u64(at, 0x1111111111111111ull);
  env.mem().write_u64(at + 8, 0x1111111111111111ull);
  EXPECT_EQ(run(env, "abc%n|%hhn", {at, at + 8}), "abc|");
  EXPECT_EQ(env.mem().read_u32(at), 3u);
  EXPECT_EQ(env.mem().read_u64(at + 8), 0x1111111111111104ull);
  EXPECT_EQ(run(env, "ab%hn%lln", {at, at + 8}), "ab");
  EXPECT_EQ(env.mem().read_u16(at), 2u);
  EXPECT_EQ(env.mem().read_u64(at + 8), 2u);
}

// Width and precision apply to the text the hook returns. Object 0 never reaches the hook, or it
// would print "obj0".
TEST(Printf, ObjectsThroughTheDescriptionHook) {
  LibcTestEnv env;
  PrintfOptions foundation{true, [](Environment&, GuestAddr o) { return "obj" + std::to_string(o); }};
  EXPECT_EQ(run(env, "[%@] [%8@] [%.2@] [%@]", {7, 8, 9, 0}, foundation), "[obj7] [    obj8] [ob] [(null)]");
}

TEST(Printf, CursorAdvancesPastEveryWordTaken) {
  LibcTestEnv env;
  GuestVarArgs a = env.args({1, lo_word(2.0), hi_word(2.0), 3, 4});
  libc_format_printf(env, "%d %f %*d", a);
  // One word for %d, two for the double, and two for the * width and its value make 5.
  EXPECT_EQ(a.next, 5u);
  GuestVarArgs b = env.args({5, 6});
  libc_format_printf(env, "%*", b);  // the width stays consumed
  EXPECT_EQ(b.next, 1u);
}

// The exponent gets a sign and at least two digits; three digits stay as they are, and text
// without an exponent comes back unchanged. The flag selects a capital E.
TEST(Printf, FixExponent) {
  EXPECT_EQ(libc_fix_exponent("1.5e2", false), "1.5e+02");
  EXPECT_EQ(libc_fix_exponent("1.5e-5", true), "1.5E-05");
  EXPECT_EQ(libc_fix_exponent("1e100", false), "1e+100");
  EXPECT_EQ(libc_fix_exponent("12.5", false), "12.5");
}

}  // namespace
}  // namespace vh
