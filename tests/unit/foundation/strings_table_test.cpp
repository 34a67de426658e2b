#include "runtime/foundation/strings_table.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vh {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

Entries entries_of(std::string_view bytes) {
  StringsTable t = ns_strings_table_from_bytes(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  Entries out;
  for (const auto& [k, v] : t) out.emplace_back(k, v.as_string() ? *v.as_string() : "<not a string>");
  return out;
}

TEST(StringsTable, Grammar) {
  struct Case {
    std::string_view text;
    Entries want;
  } cases[] = {
      {R"("Hello" = "Bonjour";)", {{"Hello", "Bonjour"}}},
      {R"("Hello" = "Bonjour")", {{"Hello", "Bonjour"}}},
      {R"("Cancel";)", {{"Cancel", "Cancel"}}},
      {"KEY_1 = value.with-dots;", {{"KEY_1", "value.with-dots"}}},
      {R"("a" = ;)", {{"a", ""}}},
      {"a = b c = d", {{"a", "b"}, {"c", "d"}}},
      {"a = 1; a = 2;", {{"a", "2"}}},
      {"/* c */ \"x//y\" /*/ still */ = // line\r\n a//b; // end", {{"x//y", "a//b"}}},
      {R"("v" = "\U00e9\n\t\"\\\'\a\0";)", {{"v", "\xC3\xA9\n\t\"\\'a0"}}},
      {R"("lone" = "\uD83Dx";)", {{"lone", "x"}}},
      {R"("k" = "\u12"; rest)", {{"k", " rest"}}},
      {"'a' = 'b';", {}},
      {"( a = b )", {}},
      {"a = b; /* open", {{"a", "b"}}},
      {"\"open", {{"open", "open"}}},
      {"\"\" = \"empty\";", {{"", "empty"}}},
      {"\xE2\x80\x83k\xE3\x80\x80=\xC2\xA0v", {{"k", "v"}}},
      {"k\xEF\xBB\xBF = v", {{"k", "k"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(entries_of(c.text), c.want) << c.text;
}

TEST(StringsTable, SurrogatePairEscapesMakeOneCharacter) {
  EXPECT_EQ(entries_of(R"("s" = "\UD83D\UDE00";)"), (Entries{{"s", "\xF0\x9F\x98\x80"}}));
  EXPECT_EQ(entries_of(R"("s" = "\uD83D\u0041";)"), (Entries{{"s", "A"}}));
}

TEST(StringsTable, Encodings) {
  // UTF-8 with a byte-order mark reads like one without.
  EXPECT_EQ(entries_of("\xEF\xBB\xBF\"a\" = \"b\";"), (Entries{{"a", "b"}}));
  std::string le("\xFF\xFE", 2), be("\xFE\xFF", 2);
  for (char c : std::string("\"a\"=\"\xE9\";")) {
    le += c, le += '\0';
    be += '\0', be += c;
  }
  le[le.size() - 6] = '\xE9';  // the value's character as one UTF-16 unit
  be[be.size() - 5] = '\xE9';
  EXPECT_EQ(entries_of(le + "x"), (Entries{{"a", "\xC3\xA9"}}));  // odd last byte ignored
  EXPECT_EQ(entries_of(be), (Entries{{"a", "\xC3\xA9"}}));
  // Invalid UTF-8 inside a quoted token stays as U+FFFD; it ends an unquoted one.
  EXPECT_EQ(entries_of("\"a\xFF\" = b\xFF"), (Entries{{"a\xEF\xBF\xBD", "b"}}));
}

TEST(StringsTable, PropertyListsWithADictionaryRoot) {
  std::string xml =
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key><string>v</string>"
      "<key>n</key><integer>3</integer></dict></plist>";
  EXPECT_EQ(entries_of(xml), (Entries{{"k", "v"}, {"n", "<not a string>"}}));
  PlistDict d;
  d.set("b", PlistValue("bin"));
  PlistWriteResult bin = plist_write_binary(PlistValue(d));
  EXPECT_EQ(entries_of(std::string(bin.bytes.begin(), bin.bytes.end())), (Entries{{"b", "bin"}}));
  // A root that is no dictionary is read as text from the raw bytes.
  EXPECT_EQ(entries_of("(a, b)"), Entries{});
  EXPECT_EQ(entries_of("\"word\""), (Entries{{"word", "word"}}));
}

}  // namespace
}  // namespace vh
