/*
 * Runs the scan engine over guest memory and checks its result, the count of input bytes consumed
 * and the exact bytes it stores. Building a Scan allocates fresh slots, passes their addresses as
 * variable arguments and runs the engine once; the accessors then read the slots back through the
 * same environment, which must outlive the Scan. The null-destination test calls the engine
 * directly with address 0.
 */
#include "runtime/libc/scanf.h"

#include <gtest/gtest.h>

#include "libc_test_env.h"

namespace vh {
namespace {

// Runs the engine with n pointer arguments to 16-byte slots filled with 0xEE bytes.
struct Scan {
  LibcTestEnv& env;
  std::vector<GuestAddr> slots;
  ScanResult r;
  Scan(LibcTestEnv& e, std::string_view input, std::string_view format, int n = 3) : env(e) {
    GuestVarArgs a;
    a.mem = &env.mem();
    a.sp = env.scratch(64);
    for (int k = 0; k < n; k++) {
      GuestAddr s = env.scratch(16);
      env.mem().fill(s, 0xEE, 16);
      slots.push_back(s);
      // The first four addresses go in registers and the rest on the guest stack as 4-byte words,
      // so slot 4 is at sp and slot 5 at sp + 4. The 64 bytes reserved there limit n to 20.
      if (k < 4) a.r[k] = s;
      else env.mem().write_u32(a.sp + 4 * (k - 4), s);
    }
    r = libc_scan_format(env, input, format, a);
  }
  uint32_t u32(int k) const { return env.mem().read_u32(slots[k]); }
  uint64_t u64(int k) const { return env.mem().read_u64(slots[k]); }
  std::string str(int k) const { return std::string(env.mem().cstr_bytes(slots[k])); }
};

TEST(Scanf, ResultsAndConsumedCounts) {
  LibcTestEnv env;
  struct C {
    const char* input;
    const char* format;
    int32_t result;
    size_t consumed;
  } cases[] = {
      {"42 abc", "%d %s", 2, 6},     {"  -17", "%d", 1, 5},   {"0x", "%x", 0, 0},
      {"abc", "%d", 0, 0},           {"", "%d", -1, 0},       {"   ", "%d", -1, 3},
      {"abc", "", 0, 0},             {"", "", 0, 0},          {"a%b", "a%%b", 0, 3},
      {"10 20", "%*d %d", 1, 5},     {"abc", "%s%n", 1, 3},   {"1\v2", "%d %d", 1, 1},
      {"hello world", "%5c", 1, 5},  {"+", "%d", 0, 0},      {" -x", "%d", 0, 1},
      {"12", "%d%", 1, 2},           {"5", "%d%y", 1, 1},     {"ab", "%c%c%c", 2, 2},
  };
  // A result of -1 means the input ran out before the first conversion; 0 means a mismatch, or a
  // format with nothing to convert. Skipped blanks count as consumed, but a failed number gives
  // back its sign: " -x" consumes 1.
  for (const C& c : cases) {
    Scan s(env, c.input, c.format);
    EXPECT_EQ(s.r.result, c.result) << '"' << c.input << "\" " << c.format;
    EXPECT_EQ(s.r.consumed, c.consumed) << '"' << c.input << "\" " << c.format;
  }
}

TEST(Scanf, IntegerConversionsAndStores) {
  LibcTestEnv env;
  EXPECT_EQ(Scan(env, "  -17", "%d").u32(0), uint32_t(-17));
  EXPECT_EQ(Scan(env, "  -17", "%u").u32(0), 4294967279u);
  EXPECT_EQ(Scan(env, "0x1A", "%x").u32(0), 26u);
  EXPECT_EQ(Scan(env, "0x1A", "%i").u32(0), 26u);
  EXPECT_EQ(Scan(env, "017", "%i").u32(0), 15u);
  EXPECT_EQ(Scan(env, "-0x10", "%i").u32(0), uint32_t(-16));
  EXPECT_EQ(Scan(env, "777", "%o").u32(0), 511u);
  Scan split(env, "12345", "%3d%d");
  EXPECT_EQ(split.u32(0), 123u);
  EXPECT_EQ(split.u32(1), 45u);
  // The number needs more than 64 bits, and the stored value is all ones, not the largest signed
  // value.
  EXPECT_EQ(Scan(env, "99999999999999999999", "%lld").u64(0), ~0ull);
  EXPECT_EQ(Scan(env, "-1", "%lld").u64(0), ~0ull);
  // A width too small for the prefix reads the 0 alone.
  EXPECT_EQ(Scan(env, "0x5", "%1x").u32(0), 0u);
  // Width 2 covers the prefix but no digit, so the conversion fails.
  EXPECT_EQ(Scan(env, "0x5", "%2x").r.result, 0);
  // Stores of 1, 2 and 8 bytes leave the neighbouring bytes alone.
  Scan hh(env, "300 70000 5", "%hhd %hd %qd");
  // 300 is 0x12C, so %hhd keeps 0x2C in the lowest byte; 70000 is 0x11170, so %hd keeps 0x1170.
  EXPECT_EQ(hh.u32(0), 0xEEEEEE2Cu);
  EXPECT_EQ(hh.u32(1), 0xEEEE1170u);
  EXPECT_EQ(hh.u64(2), 5u);
  Scan nn(env, "ab", "ab%hhn");
  EXPECT_EQ(nn.u32(0), 0xEEEEEE02u);
  EXPECT_EQ(nn.r.result, 0);
}

TEST(Scanf, FloatsStringsAndSets) {
  LibcTestEnv env;
  Scan f(env, "3.5e2xyz", "%f");
  EXPECT_EQ(f.env.mem().read_f32(f.slots[0]), 350.0f);
  EXPECT_EQ(f.u32(1), 0xEEEEEEEEu);
  EXPECT_EQ(f.r.consumed, 5u);
  // Only the right-hand scan's slot is read; the left-hand scan just supplies the environment.
  EXPECT_EQ(Scan(env, "3.5e2xyz", "%lf").env.mem().read_f64(Scan(env, "3.5e2xyz", "%lf").slots[0]), 350.0);
  Scan F(env, "-2.25", "%F");
  EXPECT_EQ(env.mem().read_f32(F.slots[0]), -2.25f);
  Scan w(env, "1.2345", "%3f");
  EXPECT_EQ(env.mem().read_f32(w.slots[0]), 1.2f);

  Scan c(env, "hello world", "%5c");
  EXPECT_EQ(env.mem().read_u8(c.slots[0] + 4), 'o');
  EXPECT_EQ(env.mem().read_u8(c.slots[0] + 5), 0xEE);  // no NUL
  Scan set(env, "abc123", "%[a-z]%d");
  EXPECT_EQ(set.str(0), "abc");
  EXPECT_EQ(set.u32(1), 123u);
  EXPECT_EQ(Scan(env, "abc123", "%[^0-9]").str(0), "abc");
  // A ] straight after the opening bracket belongs to the set, and in the next check a - at the
  // end stands for itself.
  EXPECT_EQ(Scan(env, "]x", "%[]x]").str(0), "]x");
  EXPECT_EQ(Scan(env, "a-b", "%[a-]").str(0), "a-");
  EXPECT_EQ(Scan(env, "abcdef", "%3s").str(0), "abc");
  EXPECT_EQ(Scan(env, "123", "%[a-z]").r.result, 0);
}

TEST(Scanf, NullDestinationIsAGuestMemoryFault) {
  LibcTestEnv env;
  const std::pair<const char*, const char*> cases[] = {{"5", "%d"}, {"1.5", "%f"},     {"ab", "%s"},
                                                       {"ab", "%c"}, {"ab", "%[a-z]"}, {"ab", "%n"}};
  for (auto [input, format] : cases) {
    GuestVarArgs a = env.args({0});
    // rfind with start 0 can match only at the beginning, so 0 means the panic text starts with
    // that phrase.
    EXPECT_EQ(panic_text([&] { libc_scan_format(env, input, format, a); }).rfind("guest memory fault", 0), 0u)
        << format;
  }
}

}  // namespace
}  // namespace vh
