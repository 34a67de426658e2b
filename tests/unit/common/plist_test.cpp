#include "common/plist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

using vh::PlistArray;
using vh::PlistData;
using vh::PlistDate;
using vh::PlistDict;
using vh::PlistFormat;
using vh::PlistUid;
using vh::PlistValue;

std::string text_of(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// One of every kind, nested, with keys out of alphabetical order.
PlistValue sample_tree() {
  PlistDict inner;
  inner.set("zeta", PlistValue::integer(1));
  inner.set("alpha", PlistValue("second"));
  inner.set("empty dict", PlistDict());
  inner.set("empty array", PlistArray());
  PlistArray numbers{PlistValue::integer(0),
                     PlistValue::integer(-1),
                     PlistValue::integer(255),
                     PlistValue::integer(256),
                     PlistValue::integer(65536),
                     PlistValue::integer(int64_t{1} << 32),
                     PlistValue::integer(INT64_MAX),
                     PlistValue::integer(INT64_MIN),
                     PlistValue::unsigned_integer(UINT64_MAX),
                     PlistValue::unsigned_integer(uint64_t{1} << 63),
                     PlistValue(0.1),
                     PlistValue(-2.5e300),
                     PlistValue(HUGE_VAL)};
  PlistData bytes;
  for (int i = 0; i < 200; ++i) bytes.push_back(static_cast<uint8_t>(i * 7));
  PlistDict root;
  root.set("title", PlistValue("Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 <&> \"q\""));
  root.set("ascii", PlistValue("plain"));
  root.set("numbers", PlistValue(std::move(numbers)));
  root.set("yes", PlistValue(true));
  root.set("no", PlistValue(false));
  root.set("data", PlistValue(std::move(bytes)));
  root.set("no bytes", PlistValue(PlistData()));
  root.set("date", PlistValue(PlistDate{-1000000000.0}));
  root.set("later", PlistValue(PlistDate{360000000.0}));
  root.set("uid", PlistValue(PlistUid{300}));
  root.set("inner", PlistValue(std::move(inner)));
  root.set("empty string", PlistValue(""));
  root.set("", PlistValue("empty key"));
  PlistArray many;
  for (int i = 0; i < 40; ++i) many.push_back(PlistValue("item " + std::to_string(i % 5)));
  root.set("many", PlistValue(std::move(many)));
  return PlistValue(std::move(root));
}

TEST(Plist, EveryKindRoundTripsThroughBothWriters) {
  PlistValue tree = sample_tree();
  for (PlistFormat format : {PlistFormat::Xml, PlistFormat::Binary}) {
    auto written = format == PlistFormat::Xml ? vh::plist_write_xml(tree) : vh::plist_write_binary(tree);
    ASSERT_TRUE(written) << written.error;
    EXPECT_EQ(vh::plist_detect_format(written.bytes), format);
    auto back = vh::plist_parse(written.bytes);
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(back.format, format);
    EXPECT_TRUE(back.value == tree) << text_of(vh::plist_write_xml(back.value).bytes);
    std::vector<std::string> keys;
    for (const auto& [k, v] : *back.value.as_dict()) keys.push_back(k);
    EXPECT_EQ(keys.front(), "title");
    EXPECT_EQ(keys.back(), "many");
  }
}

TEST(Plist, BigAndNegativeIntegersKeepTheirSign) {
  auto r = vh::plist_parse(vh::plist_write_binary(PlistValue(PlistArray{
      PlistValue::unsigned_integer(UINT64_MAX), PlistValue::integer(-2), PlistValue::unsigned_integer(5)})).bytes);
  ASSERT_TRUE(r) << r.error;
  const PlistArray& a = *r.value.as_array();
  EXPECT_TRUE(a[0].as_integer()->is_unsigned);
  EXPECT_EQ(a[0].as_integer()->as_unsigned(), UINT64_MAX);
  EXPECT_EQ(a[1].as_integer()->as_signed(), -2);
  EXPECT_FALSE(a[2].as_integer()->is_unsigned);  // small unsigned values are ordinary integers
  auto x = vh::plist_parse(std::string_view(
      "<plist><array><integer>18446744073709551615</integer><integer>-9223372036854775808</integer>"
      "<integer>0x10</integer></array></plist>"));
  ASSERT_TRUE(x) << x.error;
  EXPECT_EQ(x.value.as_array()->at(0).as_integer()->as_unsigned(), UINT64_MAX);
  EXPECT_EQ(x.value.as_array()->at(1).as_integer()->as_signed(), INT64_MIN);
  EXPECT_EQ(x.value.as_array()->at(2).as_integer()->as_signed(), 16);
}

TEST(Plist, BinaryWriterMakesTheStandardLayout) {
  PlistDict d;
  d.set("a", PlistValue::integer(1));
  auto w = vh::plist_write_binary(PlistValue(std::move(d)));
  const uint8_t expected[] = {'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xD1, 0x01, 0x02, 0x51, 'a', 0x10, 0x01,
                              0x08, 0x0B, 0x0D, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 3,
                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0F};
  EXPECT_EQ(w.bytes, std::vector<uint8_t>(std::begin(expected), std::end(expected)));
}

TEST(Plist, XmlWriterIndentsWithTabs) {
  PlistDict d;
  d.set("Name", PlistValue("A & B"));
  d.set("List", PlistValue(PlistArray{PlistValue(true), PlistValue::integer(-3), PlistValue(PlistDate{0})}));
  d.set("Bytes", PlistValue(PlistData{1, 2, 3}));
  auto w = vh::plist_write_xml(PlistValue(std::move(d)));
  EXPECT_EQ(text_of(w.bytes),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<plist version=\"1.0\">\n"
            "<dict>\n"
            "\t<key>Name</key>\n"
            "\t<string>A &amp; B</string>\n"
            "\t<key>List</key>\n"
            "\t<array>\n"
            "\t\t<true/>\n"
            "\t\t<integer>-3</integer>\n"
            "\t\t<date>2001-01-01T00:00:00Z</date>\n"
            "\t</array>\n"
            "\t<key>Bytes</key>\n"
            "\t<data>\n"
            "\tAQID\n"
            "\t</data>\n"
            "</dict>\n"
            "</plist>\n");
}

TEST(Plist, XmlDatesAndRealsReadAsWritten) {
  auto r = vh::plist_parse(std::string_view(
      "<plist version=\"1.0\"><array><date>1970-01-01T00:00:00Z</date><date>2024-02-29T12:30:15Z</date>"
      "<real>1e3</real><real>-infinity</real><real>nan</real><real>.5</real></array></plist>"));
  ASSERT_TRUE(r) << r.error;
  const PlistArray& a = *r.value.as_array();
  EXPECT_EQ(a[0].as_date()->seconds, -978307200.0);
  EXPECT_EQ(a[1].as_date()->seconds, 1709209815.0 - 978307200.0);
  EXPECT_EQ(*a[2].as_real(), 1000.0);
  EXPECT_EQ(*a[3].as_real(), -HUGE_VAL);
  EXPECT_TRUE(std::isnan(*a[4].as_real()));
  EXPECT_EQ(*a[5].as_real(), 0.5);
  EXPECT_EQ(text_of(vh::plist_write_xml(a[1]).bytes).find("<date>2024-02-29T12:30:15Z</date>") != std::string::npos,
            true);
}

TEST(Plist, XmlReaderTakesEntitiesCdataCommentsAndUtf16) {
  auto r = vh::plist_parse(std::string_view(
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n"
      "<!DOCTYPE plist [ <!ENTITY x \"y\"> ]>\n<plist version='1.0'>\n<dict>\n"
      "<key>a&lt;b</key><string>&#x41;&#66;<![CDATA[<raw>]]><!-- skip -->z</string>\n"
      "<key>e</key><string/><key>uid</key><dict><key>CF$UID</key><integer>7</integer></dict>\n"
      "</dict>\n</plist>\n"));
  ASSERT_TRUE(r) << r.error;
  const PlistDict& d = *r.value.as_dict();
  EXPECT_EQ(*d.find("a<b")->as_string(), "AB<raw>z");
  EXPECT_EQ(*d.find("e")->as_string(), "");
  EXPECT_EQ(d.find("uid")->as_uid()->value, 7u);

  std::string utf16 = "\xFF\xFE";
  for (char c : std::string("<plist><string>hi</string></plist>")) utf16 += {c, '\0'};
  auto u = vh::plist_parse(utf16);
  ASSERT_TRUE(u) << u.error;
  EXPECT_EQ(*u.value.as_string(), "hi");
}

TEST(Plist, OldTextForm) {
  struct Case {
    const char* text;
    PlistValue expected;
  } cases[] = {
      {"{ a = b; \"quoted key\" = \"x y\"; }", [] {
         PlistDict d;
         d.set("a", PlistValue("b"));
         d.set("quoted key", PlistValue("x y"));
         return PlistValue(std::move(d));
       }()},
      {"( one, \"two\", (three), {}, )",
       PlistValue(PlistArray{PlistValue("one"), PlistValue("two"), PlistValue(PlistArray{PlistValue("three")}),
                             PlistValue(PlistDict())})},
      {"<0fbd 7777 00>", PlistValue(PlistData{0x0F, 0xBD, 0x77, 0x77, 0x00})},
      {"\"tab\\there\\n\\\"q\\\" \\\\ \\U00e9 \\101 \\UD83D\\UDE00\"",
       PlistValue("tab\there\n\"q\" \\ \xC3\xA9 A \xF0\x9F\x98\x80")},
      {"'single' // comment\n", PlistValue("single")},
      {"/* lead */ word_1.2-$/:+ /* tail */", PlistValue("word_1.2-$/:+")},
      {"{ k = { n = (1, 2); }; }", [] {
         PlistDict n;
         n.set("n", PlistValue(PlistArray{PlistValue("1"), PlistValue("2")}));
         PlistDict d;
         d.set("k", PlistValue(std::move(n)));
         return PlistValue(std::move(d));
       }()},
  };
  for (const auto& c : cases) {
    auto r = vh::plist_parse(std::string_view(c.text));
    ASSERT_TRUE(r) << c.text << ": " << r.error;
    EXPECT_EQ(r.format, PlistFormat::Text);
    EXPECT_TRUE(r.value == c.expected) << c.text;
  }
}

TEST(Plist, DictionarySetKeepsTheFirstPosition) {
  PlistDict d;
  d.set("a", PlistValue::integer(1));
  d.set("b", PlistValue::integer(2));
  d.set("a", PlistValue::integer(3));
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d.entries()[0].first, "a");
  EXPECT_EQ(d.find("a")->as_integer()->as_signed(), 3);
  EXPECT_TRUE(d.erase("a"));
  EXPECT_EQ(d.find("b")->as_integer()->as_signed(), 2);
  EXPECT_EQ(d.find("a"), nullptr);
  auto r = vh::plist_parse(std::string_view("<dict><key>k</key><true/><key>j</key><true/><key>k</key><false/></dict>"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r.value.as_dict()->entries()[0].first, "k");
  EXPECT_FALSE(*r.value.as_dict()->find("k")->as_boolean());
}

// Hand-made binary lists: header, objects, offset table, then the trailer.
std::string bplist(std::string objects, std::vector<uint64_t> offsets, uint8_t ref_size, uint64_t count,
                   uint64_t top, uint8_t offset_size = 1) {
  std::string b = "bplist00" + objects;
  uint64_t table = b.size();
  for (uint64_t o : offsets)
    for (int i = offset_size - 1; i >= 0; --i) b += static_cast<char>(o >> (8 * i));
  b += std::string(6, '\0');
  b += static_cast<char>(offset_size);
  b += static_cast<char>(ref_size);
  for (uint64_t v : {count, top, table})
    for (int i = 7; i >= 0; --i) b += static_cast<char>(v >> (8 * i));
  return b;
}

std::string deep(const char* open, const char* close, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += open;
  for (int i = 0; i < n; ++i) s += close;
  return s;
}

TEST(Plist, MalformedInputsFailWithAText) {
  // An array of 2 refs to itself: a cycle.
  std::string cycle = bplist(std::string("\xA1\x00", 2), {8}, 1, 1, 0);
  // Every array holds the next one twice: 2^40 nodes from a few hundred bytes.
  std::string dag;
  std::vector<uint64_t> offs;
  for (int i = 0; i < 40; ++i) {
    offs.push_back(static_cast<uint8_t>(8 + dag.size()));
    dag += "\xA2";
    dag += static_cast<char>(i + 1);
    dag += static_cast<char>(i + 1);
  }
  offs.push_back(static_cast<uint8_t>(8 + dag.size()));
  dag += "\x08";
  std::string bomb = bplist(dag, offs, 1, 41, 0);
  // A chain of 600 nested one-element arrays.
  std::string chain;
  std::vector<uint64_t> chain_offs;
  for (int i = 0; i < 600; ++i) {
    chain_offs.push_back(8 + chain.size());
    chain += "\xA1";
    chain += static_cast<char>((i + 1) >> 8);
    chain += static_cast<char>((i + 1) & 0xFF);
  }
  chain_offs.push_back(8 + chain.size());
  chain += "\x09";
  std::string good = bplist(std::string("\x51\x61", 2), {8}, 1, 1, 0);

  struct Case {
    const char* what;
    std::string input;
  } cases[] = {
      {"empty", ""},
      {"only space", "  \n"},
      {"truncated binary", good.substr(0, good.size() - 5)},
      {"binary header only", "bplist00"},
      {"other binary version", "bplist01" + good.substr(8)},
      {"offset out of range", bplist(std::string("\x51\x61", 2), {200}, 1, 1, 0)},
      {"top object out of range", bplist(std::string("\x51\x61", 2), {8}, 1, 1, 1)},
      {"count beyond table", bplist(std::string("\x51\x61", 2), {8}, 1, 1000, 0)},
      {"ref out of range", bplist(std::string("\xA1\x05", 2), {8}, 1, 1, 0)},
      {"string past its table", bplist(std::string("\x5F\x10\x7F", 3), {8}, 1, 1, 0)},
      {"bad ref size", bplist(std::string("\x51\x61", 2), {8}, 0, 1, 0)},
      {"number key", bplist(std::string("\xD1\x01\x01\x10\x01", 5), {8, 11}, 1, 2, 0)},
      {"cycle", cycle},
      {"binary deep nesting", bplist(chain, chain_offs, 2, 601, 0, 2)},
      {"shared-reference bomb", bomb},
      {"xml deep nesting", "<plist>" + deep("<array>", "</array>", 600) + "</plist>"},
      {"text deep nesting", deep("(", ")", 600)},
      {"mismatched tag", "<plist><array></dict></plist>"},
      {"unknown tag", "<plist><float>1</float></plist>"},
      {"trailing garbage xml", "<plist><true/></plist>junk"},
      {"two roots", "<plist><true/><false/></plist>"},
      {"key without value", "<plist><dict><key>a</key></dict></plist>"},
      {"value without key", "<plist><dict><string>a</string></dict></plist>"},
      {"text between elements", "<plist><array>x<true/></array></plist>"},
      {"bad integer", "<plist><integer>12a</integer></plist>"},
      {"integer too large", "<plist><integer>18446744073709551616</integer></plist>"},
      {"integer too small", "<plist><integer>-9223372036854775809</integer></plist>"},
      {"bad real", "<plist><real>one</real></plist>"},
      {"bad base64", "<plist><data>!!!!</data></plist>"},
      {"bad date", "<plist><date>2001-02-30T00:00:00Z</date></plist>"},
      {"unknown entity", "<plist><string>&nbsp;</string></plist>"},
      {"unterminated string element", "<plist><string>abc"},
      {"control character", "<plist><string>\x01</string></plist>"},
      {"invalid UTF-8 in XML", "<plist><string>\xC3</string></plist>"},
      {"empty plist element", "<plist/>"},
      {"unterminated text string", "\"abc"},
      {"missing semicolon", "{ a = b }"},
      {"missing equals", "{ a b; }"},
      {"unterminated dict", "{ a = b;"},
      {"unterminated array", "( a, b"},
      {"odd hex data", "<0fb>"},
      {"trailing garbage text", "( a ) b"},
      {"unterminated comment", "a /* b"},
      {"stray character", "{ a = @; }"},
  };
  for (const auto& c : cases) {
    auto r = vh::plist_parse(c.input);
    EXPECT_FALSE(r.ok()) << c.what;
    EXPECT_FALSE(r.error.empty()) << c.what;
  }
}

TEST(Plist, WritersRefuseWhatTheFormCannotCarry) {
  EXPECT_FALSE(vh::plist_write_xml(PlistValue("\x01")));
  EXPECT_FALSE(vh::plist_write_xml(PlistValue("\xFF")));
  EXPECT_FALSE(vh::plist_write_binary(PlistValue("\xC3")));
  EXPECT_FALSE(vh::plist_write_xml(PlistValue(PlistDate{1e300})));
  PlistValue v = PlistValue(PlistArray());
  for (int i = 0; i < 600; ++i) v = PlistValue(PlistArray{std::move(v)});
  EXPECT_FALSE(vh::plist_write_xml(v));
  EXPECT_FALSE(vh::plist_write_binary(v));
  // A carriage return survives XML (a literal one would read back as a line feed).
  auto w = vh::plist_write_xml(PlistValue("a\r\nb"));
  EXPECT_EQ(*vh::plist_parse(w.bytes).value.as_string(), "a\r\nb");
}

TEST(Plist, Files) {
  auto dir = std::filesystem::temp_directory_path() / ("vh_plist_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto missing = vh::plist_read_file(dir / "missing.plist");
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error.find("No such file"), std::string::npos) << missing.error;
  EXPECT_FALSE(vh::plist_read_file(dir));
  PlistValue tree = sample_tree();
  EXPECT_EQ(vh::plist_write_file(dir / "b.plist", tree, PlistFormat::Binary), "");
  auto back = vh::plist_read_file(dir / "b.plist");
  ASSERT_TRUE(back) << back.error;
  EXPECT_EQ(back.format, PlistFormat::Binary);
  EXPECT_TRUE(back.value == tree);
  EXPECT_NE(vh::plist_write_file(dir / "no/such/dir.plist", tree), "");
  std::filesystem::remove_all(dir);
}

}  // namespace
