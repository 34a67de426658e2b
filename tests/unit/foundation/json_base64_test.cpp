// The host JSON reader and writer pieces and NSData's base64 codec over tables of cases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <variant>

#include "common/base64.h"
#include "runtime/foundation/json_text.h"

namespace vh {
namespace {

// Views the characters in place without a copy, so the text must outlive the span. The length
// comes from the view, which lets inputs with embedded NULs through whole.
std::span<const uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// json_parse returns either a value or an error string. Success is mapped to "<ok>", so one table
// can list both accepted and refused texts.
std::string message_of(std::string_view text, bool fragments = false) {
  auto r = json_parse(bytes_of(text), fragments);
  auto* m = std::get_if<std::string>(&r);
  return m ? *m : std::string("<ok>");
}

// Parses with fragments allowed, so a bare number works as input. A refused text records a test
// failure and yields a default JsonValue, which lets the test run on. The std::get in the failure
// message is evaluated only when the check fails, that is, when the string is the alternative
// held.
JsonValue value_of(std::string_view text) {
  auto r = json_parse(bytes_of(text), true);
  EXPECT_TRUE(std::holds_alternative<JsonValue>(r)) << text << ": " << std::get<std::string>(r);
  return std::holds_alternative<JsonValue>(r) ? std::get<JsonValue>(r) : JsonValue{};
}

TEST(JsonRead, MessagesAndPositions) {
  // The nesting limit is pinned from both sides: 513 open arrays parse and the 514th is refused.
  // Positions count from zero, so that 514th bracket is reported as character 513.
  const std::string deep_ok = std::string(513, '[') + std::string(513, ']');
  const std::string deep_bad = std::string(514, '[') + std::string(514, ']');
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"5\n", "JSON text did not start with array or object and option to allow fragments not set."},
      {"", "No value."},
      {"   ", "No value."},
      {"[1,]", "Invalid value around character 3."},
      {"[1 2]", "Badly formed array around character 3."},
      {"[1", "Badly formed array around character 2."},
      {"{\"a\" 1}", "No ':' after key in object around character 5."},
      {"{\"a\":1,}", "No string key for value in object around character 7."},
      {"[1] x", "Garbage at end around character 4."},
      {deep_ok, "<ok>"},
      {deep_bad, "Too many nested arrays or dictionaries around character 513."},
      {"[\"\\ud83d\"]", "Invalid unicode escape around character 8."},
      {"[\"\\ud83d\\u0041\"]", "Invalid surrogate pair around character 14."},
      {"[\"\\x\"]", "Invalid escape sequence around character 4."},
      {"[\"\\u12", "Invalid escape sequence around character 4."},
      {"[\"\\u12zz\"]", "Invalid escape sequence around character 8."},
      {"[\"a\nb\"]", "Unescaped control character around character 4."},
      {"[\"abc", "Unterminated string around character 5."},
      {"[-]", "Invalid number around character 2."},
      {"[1.]", "Invalid number around character 3."},
      {"[1e]", "Invalid number around character 3."},
      {"[tru]", "Invalid value around character 1."},
      {"[truex]", "Badly formed array around character 5."},
      {"[", "Unexpected end of file while parsing object around character 1."},
      {std::string("\xFF\xFE[\0]\0", 6), "Unable to convert data to string around character 0."},
  };
  for (const Case& c : cases) EXPECT_EQ(message_of(c.text), c.message) << c.text;
  // Positions count characters, not bytes: "é" is two bytes but one character.
  EXPECT_EQ(message_of("[\"\xC3\xA9\" 1]"), "Badly formed array around character 5.");
}

TEST(JsonRead, Numbers) {
  // INT64_MAX still fits the integer kind. One more switches to Float, and 2^63 is a power of two,
  // so the double holds it exactly and the equality check is sound.
  JsonValue v = value_of("9223372036854775807");
  EXPECT_EQ(v.kind, JsonValue::Kind::Int);
  EXPECT_EQ(v.i, INT64_MAX);
  v = value_of("9223372036854775808");
  EXPECT_EQ(v.kind, JsonValue::Kind::Float);
  EXPECT_EQ(v.d, 9223372036854775808.0);
  // Without a fraction or exponent, "-0" stays an integer and its sign is lost.
  v = value_of("-0");
  EXPECT_EQ(v.kind, JsonValue::Kind::Int);
  EXPECT_EQ(v.i, 0);
  v = value_of("1E2");
  EXPECT_EQ(v.kind, JsonValue::Kind::Float);
  EXPECT_EQ(v.d, 100.0);
  // Leading zeros are accepted and read as decimal, so 007 is 7.
  v = value_of("007");
  EXPECT_EQ(v.kind, JsonValue::Kind::Int);
  EXPECT_EQ(v.i, 7);
  EXPECT_EQ(value_of("1e400").d, HUGE_VAL);
  EXPECT_EQ(value_of("-1e400").d, -HUGE_VAL);
  EXPECT_EQ(value_of("1e-400").d, 0.0);
}

// Past the double range the value's own order decides between infinity and zero, not the sign of
// the written exponent; inside it the nearest double, however the digits are written.
TEST(JsonRead, NumbersOutOfRangeByTheirValue) {
  std::string big = "1" + std::string(399, '0');                   // 1e399
  std::string tiny = "0." + std::string(990, '0') + "1";           // 1e-991
  // 300 zeros and then 123 make 123e-303, and the exponent of 300 brings that back to 123e-3. A
  // reader that handled digits and exponent separately could underflow on the way.
  std::string near = "0." + std::string(300, '0') + "123" + "e300";  // 0.123
  struct Case {
    std::string text;
    double value;
  } cases[] = {
      {big + "e-10", HUGE_VAL},           {"-" + big + "e-10", -HUGE_VAL},
      {tiny, 0.0},                        {tiny + "e5", 0.0},
      {big + "e-399", 1.0},               {big + ".5e-390", 1e9},
      {near, 0.123},                      {tiny + "e700", 1e-291},
      {"0." + std::string(400, '0') + "e99999999999999999999", 0.0},
      {"1e99999999999999999999", HUGE_VAL}, {"1e-99999999999999999999", 0.0},
  };
  // Each expected value follows from adding the orders: big with e-10 is 1e389 and overflows
  // although its exponent is negative, while tiny with e700 is 1e-291 and stays finite. Failure
  // output is cut to 40 characters because the texts run to hundreds of digits.
  for (const Case& c : cases) {
    JsonValue v = value_of(c.text);
    EXPECT_EQ(v.kind, JsonValue::Kind::Float) << c.text.substr(0, 40);
    EXPECT_EQ(v.d, c.value) << c.text.substr(0, 40);
  }
  // -0.0 compares equal to 0.0, so only signbit can show that a negative value too small for a
  // double keeps its sign.
  EXPECT_TRUE(std::signbit(value_of("-" + tiny).d));
  // The order is the power of ten of the first nonzero digit: 12.5e3 is 1.25e4, hence 4. Digits
  // that are all zero have no such power and give the lowest int64 whatever the exponent.
  EXPECT_EQ(json_decimal_order("12.5e3"), 4);
  EXPECT_EQ(json_decimal_order("-0.001"), -3);
  EXPECT_EQ(json_decimal_order("0.0e5"), std::numeric_limits<int64_t>::min());
}

TEST(JsonRead, EncodingsAndStrings) {
  // The lengths are passed explicitly because these literals contain NULs, at which the plain C
  // string constructor would stop. None of the three carries a byte order mark, so the encoding
  // has to be found from where the zero bytes fall.
  const std::string le("[\0\"\0a\0\"\0]\0", 10);
  EXPECT_EQ(value_of(le).items.at(0).s, "a");
  const std::string be("\0[\0]", 4);
  EXPECT_EQ(value_of(be).kind, JsonValue::Kind::Array);
  const std::string le32("[\0\0\0]\0\0\0", 8);
  EXPECT_EQ(value_of(le32).kind, JsonValue::Kind::Array);
  // Three bytes cannot be a whole number of 16-bit units, so the conversion fails before any
  // parsing.
  EXPECT_EQ(message_of(std::string("[\0]", 3)), "Unable to convert data to string around character 0.");
  EXPECT_EQ(value_of("\xEF\xBB\xBF[]").kind, JsonValue::Kind::Array);
  // The two escapes form one surrogate pair and must come out as a single four-byte UTF-8
  // sequence, not as two separately encoded halves.
  EXPECT_EQ(value_of("[\"\\ud83d\\ude00\\/\\t\"]").items.at(0).s, "\xF0\x9F\x98\x80/\t");
  // The reader does not merge duplicates: both keys stay in the list, in a form the consumer has
  // to resolve.
  JsonValue dup = value_of("{\"a\":1,\"a\":2}");
  ASSERT_EQ(dup.keys.size(), 2u);  // the guest dictionary keeps the later one
}

TEST(JsonWrite, Numbers) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {3.0, "3"},       {-0.0, "0"},          {1e15, "1000000000000000"}, {0.1, "0.1"},
      {2.5e-8, "0.000000025"}, {1e20, "1e20"}, {-1.5e300, "-1.5e300"},   {1e-20, "1e-20"},
      {double(0.1f), "0.10000000149011612"}, {1.5, "1.5"},
  };
  // Integral values lose their fraction and negative zero its sign. A float widened to double
  // prints the digits of the double, so 0.1f does not shorten to 0.1.
  for (const Case& c : cases) EXPECT_EQ(json_double_text(c.value), c.text) << c.text;
}

TEST(JsonWrite, Strings) {
  std::string out;
  json_write_string("a/b\"\\\b\f\n\r\t\x1f\x7f\xC3\xA9", out);
  EXPECT_EQ(out, "\"a\\/b\\\"\\\\\\b\\f\\n\\r\\t\\u001f\x7f\xC3\xA9\"");
}

TEST(Base64, Encode) {
  EXPECT_EQ(base64_encode(bytes_of("abc"), 0), "YWJj");
  EXPECT_EQ(base64_encode(bytes_of("ab"), 0), "YWI=");
  EXPECT_EQ(base64_encode(bytes_of("a"), 0), "YQ==");
  EXPECT_EQ(base64_encode(bytes_of(""), 0), "");
  // 48 bytes give exactly 64 characters, one full line, and no break follows it. The 49th byte
  // adds a padded group of four on a second line, so the size is 64 + 2 + 4.
  const std::string b48(48, 'x'), b49(49, 'x'), b60(60, 'x');
  EXPECT_EQ(base64_encode(bytes_of(b48), 1).size(), 64u);
  const std::string e49 = base64_encode(bytes_of(b49), 1);
  EXPECT_EQ(e49.size(), 64u + 2 + 4);
  EXPECT_EQ(e49.substr(64, 2), "\r\n");
  // With both line length bits set, the shorter line of 64 wins.
  EXPECT_EQ(base64_encode(bytes_of(b49), 3), e49);
  // Bit 2 asks for lines of 76 and bit 16 for a lone CR: 60 bytes make 80 characters, plus one for
  // the single break.
  const std::string e60 = base64_encode(bytes_of(b60), 2 | 16);
  EXPECT_EQ(e60.substr(76, 1), "\r");
  EXPECT_EQ(e60.size(), 80u + 1);
  EXPECT_EQ(base64_encode(bytes_of(b49), 1 | 32).substr(64, 1), "\n");
  EXPECT_EQ(base64_encode(bytes_of(b49), 1 | 16 | 32).substr(64, 2), "\r\n");
  // The line ending bits do nothing by themselves; without a line length no break is inserted.
  EXPECT_EQ(base64_encode(bytes_of(b49), 16 | 32).find('\r'), std::string::npos);
}

TEST(Base64, Decode) {
  struct Case {
    const char* text;
    bool skip;
    const char* bytes;  // nullptr: fails
  } cases[] = {
      {"YQ", false, nullptr},       {"YQ==", false, "a"},       {"YQ==\n", false, nullptr},
      {"YQ==\n", true, "a"},        {"YQ==YQ==", false, nullptr}, {"YQ==\nYQ", true, nullptr},
      {"Y===", false, nullptr},     {"====", false, nullptr},   {"=", false, nullptr},
      {"YR==", false, "a"},         {"", false, ""},            {" \t", true, ""},
      {"YWJj", false, "abc"},       {"YWI=", false, "ab"},      {"YW-J_j", true, "abc"},
  };
  // A null expectation means refusal, whereas "" means success with no bytes. "YR==" decodes
  // although its unused low bits are not zero, and characters after complete padding are refused
  // even when skipping is on.
  for (const Case& c : cases) {
    auto r = base64_decode(bytes_of(c.text), c.skip ? Base64Skip::non_alphabet : Base64Skip::nothing);
    if (!c.bytes) {
      EXPECT_FALSE(r) << c.text;
    } else {
      ASSERT_TRUE(r) << c.text;
      EXPECT_EQ(std::string(r->begin(), r->end()), c.bytes) << c.text;
    }
  }
}

// Property lists' <data>: white space anywhere, padding optional but complete when given.
TEST(Base64, DecodeSkippingWhiteSpaceWithOptionalPadding) {
  const std::pair<const char*, const char*> cases[] = {
      {"YQ", "a"},       {" Y\tQ=\n= ", "a"}, {"YWI", "ab"},    {"YQ=", nullptr},
      {"Y", nullptr},    {"YQ-", nullptr},     {"YQ==YQ", nullptr}, {"", ""},
  };
  for (auto [text, bytes] : cases) {
    // The last argument makes padding optional. "YQ" passes, but "YQ=" gives only half of its
    // padding and fails, and a lone "Y" carries six bits, too few for a byte.
    auto r = base64_decode(bytes_of(text), Base64Skip::white_space, false);
    if (!bytes) {
      EXPECT_FALSE(r) << text;
    } else {
      ASSERT_TRUE(r) << text;
      EXPECT_EQ(std::string(r->begin(), r->end()), bytes) << text;
    }
  }
}

}  // namespace
}  // namespace vh
