// The GNU iostreams' fixed tables (kinds, VTTs, offsets) and their text rules: integer and
// floating-point text, padding, the token readers and the wide facet's case mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runtime/cxx/stream.h"

namespace vh {
namespace {

// Each row can be checked by addition. For ifstream, the buffer at 8 with 516 bytes ends at 524,
// where basic_ios starts, and its 136 bytes end at 660. For cout the order is reversed: basic_ios
// runs from 4 to 140, and the buffer starts at 144 after a gap of four.
TEST(CxxStreamTables, KindsAndOffsets) {
  struct Row {
    CxxKind kind;
    const char* name;
    GuestAddr buffer;
    GuestSize buffer_size;
    GuestAddr ios;
    GuestSize size;
  };
  const Row rows[] = {
      {CxxKind::ifstream, "ifstream", 8, 516, 524, 660},
      {CxxKind::ofstream, "ofstream", 4, 516, 520, 656},
      {CxxKind::fstream, "fstream", 12, 516, 528, 664},
      {CxxKind::istringstream, "istringstream", 8, 40, 48, 184},
      {CxxKind::ostringstream, "ostringstream", 4, 40, 44, 180},
      {CxxKind::stringstream, "stringstream", 12, 40, 52, 188},
      {CxxKind::cout, "cout", 144, 32, 4, 176},
      {CxxKind::cerr, "cerr", 144, 32, 4, 176},
  };
  for (const Row& r : rows) {
    const CxxStreamKindInfo& k = cxx_stream_kind(r.kind);
    EXPECT_EQ(k.name, r.name);
    EXPECT_EQ(k.buffer_offset, r.buffer) << r.name;
    EXPECT_EQ(k.buffer_size, r.buffer_size) << r.name;
    EXPECT_EQ(k.ios_offset, r.ios) << r.name;
    EXPECT_EQ(k.object_size, r.size) << r.name;
    // The buffer and the basic_ios fill the object: nothing overlaps, nothing is left over
    // but the alignment gap of the standard streams.
    if (r.kind != CxxKind::cout && r.kind != CxxKind::cerr) {
      EXPECT_EQ(k.buffer_offset + k.buffer_size, k.ios_offset) << r.name;
      EXPECT_EQ(k.ios_offset + kBasicIosSize, k.object_size) << r.name;
    }
  }
  EXPECT_EQ(cxx_stream_kind(CxxKind::fstream).second, "fstream.os");
  EXPECT_EQ(cxx_stream_kind(CxxKind::stringstream).second, "stringstream.os");
  // The named field is the last one and four bytes wide, so adding a field behind it must also
  // change the size.
  EXPECT_EQ(kIosLocale + 4, kIosBaseSize);
  EXPECT_EQ(kIosNumGet + 4, kBasicIosSize);
  // Holds while overflow stays the last slot and numbering starts at 0.
  EXPECT_EQ(uint32_t(BufSlot::overflow) + 1, kBufSlots);
}

// Entry order matters as much as content, because constructors pick VTT entries by position. Each
// entry prints as name:vbase,top. In stringstream.os:44,-8 the subobject sits 8 bytes into the
// object, and 44 bytes further lies the virtual base at 52, the ios offset of the table above.
TEST(CxxStreamTables, Vtts) {
  auto text = [](std::string_view vtt) {
    std::string out;
    for (const CxxVttEntry& e : cxx_vtt_entries(vtt))
      out += std::string(e.name) + ":" + std::to_string(e.vbase) + "," + std::to_string(e.top) + " ";
    return out;
  };
  EXPECT_EQ(text("ifstream"), "ifstream:524,0 ifstream:524,0 ifstream.ios:0,-524 ifstream.ios:0,-524 ");
  EXPECT_EQ(text("istringstream"),
            "istringstream:48,0 istringstream.cv:48,0 istringstream.cv.ios:0,-48 istringstream.ios:0,-48 ");
  EXPECT_EQ(text("ostringstream"),
            "ostringstream:44,0 ostringstream.cv:44,0 ostringstream.cv.ios:0,-44 ostringstream.ios:0,-44 ");
  EXPECT_EQ(text("stringstream"),
            "stringstream:52,0 stringstream.cv:52,0 stringstream.cv.is:52,0 stringstream.cv.is.ios:0,-52 "
            "stringstream.cv.os:44,0 stringstream.cv.os.ios:0,-44 stringstream.cv.ios:0,-52 "
            "stringstream.cv.os2:44,-8 stringstream.ios:0,-52 stringstream.os:44,-8 ");
  // An unknown name gives an empty list rather than a failure.
  EXPECT_TRUE(cxx_vtt_entries("other").empty());
}

// The value is passed twice because hex and octal print the unsigned form, which carries the width
// of the original type: -1 gives "ffff" from 0xFFFF and "ffffffff" from 0xFFFFFFFF. Decimal output
// of signed values uses the signed form. A zero gets no base prefix even with showbase.
TEST(CxxStreamText, Integers) {
  struct Row {
    uint32_t flags;
    int64_t value;
    uint64_t unsigned_form;
    bool is_signed;
    const char* text;
  };
  const Row rows[] = {
      {kFmtHex, -1, 0xFFFFFFFF, true, "ffffffff"},
      {kFmtHex, -1, 0xFFFF, true, "ffff"},
      {kFmtHex | kFmtShowbase, 0, 0, true, "0"},
      {kFmtHex | kFmtShowbase | kFmtUppercase, 255, 255, true, "0XFF"},
      {kFmtOct | kFmtShowbase, 8, 8, true, "010"},
      {kFmtOct | kFmtHex, 8, 8, true, "8"},  // hex wins
      {kFmtShowpos, 5, 5, false, "+5"},
      {kFmtShowpos, -5, uint32_t(-5), true, "-5"},
      {kFmtDec, INT64_MIN, uint64_t(INT64_MIN), true, "-9223372036854775808"},
      {0, 0, 0, false, "0"},
  };
  for (const Row& r : rows) EXPECT_EQ(cxx_format_integer(r.flags, r.value, r.unsigned_form, r.is_signed), r.text);
}

TEST(CxxStreamText, FloatsAndPadding) {
  EXPECT_EQ(cxx_format_double(0, 6, 0.1), "0.1");
  EXPECT_EQ(cxx_format_double(kFmtFixed, 6, 0.1), "0.100000");
  EXPECT_EQ(cxx_format_double(kFmtFixed, -3, 2.5), "2");  // a negative precision counts as 0
  // Without the fixed flag a negative precision gives six significant digits instead of none.
  EXPECT_EQ(cxx_format_double(0, -1, 1.0 / 3), "0.333333");
  EXPECT_EQ(cxx_format_double(kFmtScientific | kFmtUppercase, 2, 1e-5), "1.00E-05");
  // Showpoint keeps trailing zeros, so precision 3 means three significant digits.
  EXPECT_EQ(cxx_format_double(kFmtShowpos | kFmtShowpoint, 3, 2.0), "+2.00");
  EXPECT_EQ(cxx_format_double(kFmtUppercase, 6, INFINITY), "INF");
  // Width 6 less two characters leaves four fill characters, which go in front of the sign.
  EXPECT_EQ(cxx_pad_text("-5", 6, kFmtInternal, '.'), "....-5");
  EXPECT_EQ(cxx_pad_text("-5", 6, kFmtLeft, '.'), "-5....");
  // A width below the text length, or a negative one, adds nothing and cuts nothing.
  EXPECT_EQ(cxx_pad_text("12345", 2, 0, '.'), "12345");
  EXPECT_EQ(cxx_pad_text("x", -4, 0, '.'), "x");
}

// In-memory input for the token readers. A pos below the size is the next byte, a pos equal to the
// size means that all bytes are taken but the end is not yet seen, and size + 1 means that the end
// was reported. Only the last state disables unget after reading.
struct TextSource final : CxxByteSource {
  std::string text;
  size_t pos = 0;
  explicit TextSource(std::string t) : text(std::move(t)) {}
  std::optional<uint8_t> next() override {
    if (pos >= text.size()) {
      pos = text.size() + 1;  // the end was reached; an unget must not step back onto a byte
      return std::nullopt;
    }
    return uint8_t(text[pos++]);
  }
  void unget() override {
    if (pos > 0 && pos <= text.size()) pos--;
  }
  // The bound check is required: substr throws once pos is size + 1.
  std::string rest() const { return pos < text.size() ? text.substr(pos) : ""; }
};

// Rows cover value, state bits and the unread remainder together. Kind 0 stops at the signed
// 32-bit limits, while kind 1 accepts up to 4294967295 and also a minus sign. Overflow still
// consumes all the digits, so the remainder is empty. The eof bit appears only when the reader ran
// into the end: "2147483647 " stops at the space and leaves it unread.
TEST(CxxStreamTokens, Integers) {
  struct Row {
    const char* text;
    int kind;
    std::optional<int64_t> value;
    uint32_t bits;
    const char* rest;
  };
  const Row rows[] = {
      {"0x1A", 0, 0, 0, "x1A"},
      {"+-5", 0, std::nullopt, kIosFail, "-5"},
      {"-1", 1, -1, kIosEof, ""},
      {"4294967295", 1, 4294967295, kIosEof, ""},
      {"4294967296", 1, std::nullopt, kIosFail | kIosEof, ""},
      {"-4294967296", 1, std::nullopt, kIosFail | kIosEof, ""},
      {"2147483647 ", 0, 2147483647, 0, " "},
      {"-2147483649", 0, std::nullopt, kIosFail | kIosEof, ""},
      {"  \t\n\r\f42", 0, 42, kIosEof, ""},
      {"\v42", 0, std::nullopt, kIosFail, "\v42"},
      {"-", 0, std::nullopt, kIosFail | kIosEof, ""},
      {"", 2, std::nullopt, kIosFail | kIosEof, ""},
      {"99999999999999999999", 2, std::nullopt, kIosFail | kIosEof, ""},
  };
  for (const Row& r : rows) {
    TextSource src(r.text);
    CxxIntToken t = cxx_read_integer(src, true, r.kind);
    EXPECT_EQ(t.value, r.value) << r.text;
    EXPECT_EQ(t.bits, r.bits) << r.text;
    EXPECT_EQ(src.rest(), r.rest) << r.text;
  }
  TextSource noskip(" 5");
  // With skipping off, the leading space is itself the first character and fails the read before
  // the end is reached.
  EXPECT_EQ(cxx_read_integer(noskip, false, 0).bits, kIosFail);
}

// An exponent mark without digits fails the whole token, yet its characters stay consumed. Unlike
// integers, values out of range do not fail: 1e400 yields infinity and 1e-400 yields zero. A
// second dot or second exponent ends the token and stays unread.
TEST(CxxStreamTokens, Floats) {
  struct Row {
    const char* text;
    std::optional<double> value;
    uint32_t bits;
    const char* rest;
  };
  const Row rows[] = {
      {"1.2.3", 1.2, 0, ".3"},
      {"1e", std::nullopt, kIosFail | kIosEof, ""},
      {"1e+", std::nullopt, kIosFail | kIosEof, ""},
      {"1e400", INFINITY, kIosEof, ""},
      {"-1e400", -INFINITY, kIosEof, ""},
      {"1e-400", 0.0, kIosEof, ""},
      {"5.", 5.0, kIosEof, ""},
      {".5x", 0.5, 0, "x"},
      {".", std::nullopt, kIosFail | kIosEof, ""},
      {"-2.5E-3", -2.5e-3, kIosEof, ""},
      {"1e3e4", 1e3, 0, "e4"},
      {"e5", std::nullopt, kIosFail, "e5"},
      {"0.1000000000000000055511151231257827", 0.1, kIosEof, ""},
  };
  for (const Row& r : rows) {
    TextSource src(r.text);
    CxxFloatToken t = cxx_read_float(src, true, false);
    EXPECT_EQ(t.value, r.value) << r.text;
    EXPECT_EQ(t.bits, r.bits) << r.text;
    EXPECT_EQ(src.rest(), r.rest) << r.text;
  }
  TextSource f("3.4028236e38");  // rounds beyond the largest float
  EXPECT_EQ(cxx_read_float(f, true, true).value, double(INFINITY));
  TextSource g("0.1");
  // The result is rounded to float and then widened, so it differs from the double 0.1.
  EXPECT_EQ(cxx_read_float(g, true, true).value, double(0.1f));
}

// The flag selects upper case when true and lower case when false. Input with no single-character
// result comes back unchanged, as do the surrogate 0xD800 and 0x110000, one past the last Unicode
// code point.
TEST(CxxLocale, WideCaseMapKeepsOnlySingleCharacters) {
  EXPECT_EQ(cxx_wide_case_map(0xE9, true), 0xC9u);
  EXPECT_EQ(cxx_wide_case_map(0xDF, true), 0xDFu);    // SS: two characters
  EXPECT_EQ(cxx_wide_case_map(0x130, false), 0x130u);  // i + combining dot
  EXPECT_EQ(cxx_wide_case_map(0x10400, false), 0x10428u);
  EXPECT_EQ(cxx_wide_case_map(0xD800, true), 0xD800u);
  EXPECT_EQ(cxx_wide_case_map(0x110000, true), 0x110000u);
}

}  // namespace
}  // namespace vh
