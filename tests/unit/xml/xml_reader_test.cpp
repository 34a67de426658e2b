// The XML pull reader alone: its error texts, event streams, offsets, the linear duplicate
// check, and the differential check against the host's libxml2 over the seed corpus.
#include <gtest/gtest.h>

#include "thread_cpu_time.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../fuzz/xml/xml_differential.h"
#include "common/xml_reader.h"

namespace vh {
namespace {

// Every event up to the end as one line ("S:a", "E:a", "T:x", ...), or "error@offset: text".
std::string events_of(std::string_view input) {
  XmlReader r(input);
  XmlEvent ev;
  XmlReaderError err;
  std::string out;
  while (true) {
    // An error keeps the events gathered so far, so a case also proves what was delivered before
    // the failure.
    if (!r.next(ev, err)) return out + "error@" + std::to_string(err.offset) + ": " + err.message;
    // Indexed by the numeric value of the kind, so the order here must follow the XmlEventKind
    // enum.
    static const char* kNames[] = {"S", "M", "E", "T", "C", "K", "P", "X", "D", "end"};
    out += kNames[int(ev.kind)];
    if (ev.kind == XmlEventKind::End) return out;
    // Relies on the tag kinds coming first in the enum: S, M and E carry a name, while the later
    // kinds carry a body.
    out += "@" + std::to_string(ev.offset) + ":" +
           std::string(ev.kind <= XmlEventKind::EndTag ? ev.name : ev.body) + " ";
  }
}

// An offset is the byte where the event begins. In the first case the start tag takes 9 bytes, so
// the text is at 9, the CDATA section at 10 and, 13 bytes later, the comment at 23. The table also
// fixes what the reader accepts: several roots, text outside them, and an element still open when
// the input ends.
TEST(XmlReader, ReaderTextsAndEventStreams) {
  const struct {
    const char* input;
    // The event line as events_of builds it; a stream that fails ends in the error text instead of
    // "end".
    const char* want;
  } cases[] = {
      {"<a k='v'>x<![CDATA[c]]><!--m--><?p d?></a>", "S@0:a T@9:x C@10:c K@23:m P@31:p d E@38:a end"},
      {"<?xml version='1.0'?><a/>", "X@0: version='1.0' M@21:a end"},
      {"<?xml?><?xml-stylesheet x?><a/>", "X@0: P@7:xml-stylesheet x M@27:a end"},
      {"<a></a \n>", "S@0:a E@3:a end"},
      {"<a/><b/>text", "M@0:a M@4:b T@8:text end"},
      {"<!DOCTYPE a [<!ENTITY e \"]>\">]><a/>", "D@0: a [<!ENTITY e \"]>\">] M@31:a end"},
      // A quote inside a comment or processing instruction of the internal subset delimits nothing.
      {"<!DOCTYPE a [<!-- it's -->]><a/>", "D@0: a [<!-- it's -->] M@28:a end"},
      {"<!DOCTYPE a [<?p \"?><!ENTITY e 'x'>]><a/>", "D@0: a [<?p \"?><!ENTITY e 'x'>] M@37:a end"},
      {"<!DOCTYPE a [<!-- ' ]>", "error@0: syntax error: DOCTYPE not closed: `>` not found before end of input"},
      {"<a><!-- x--y --></a>", "S@0:a K@3: x--y  E@16:a end"},
      {"<a b='>'>", "S@0:a end"},
      {"<a", "error@0: syntax error: tag not closed: `>` not found before end of input"},
      {"<a></a", "S@0:a error@3: syntax error: tag not closed: `>` not found before end of input"},
      {"<!-- x", "error@0: syntax error: comment not closed: `-->` not found before end of input"},
      {"<![CDATA[x", "error@0: syntax error: CDATA not closed: `]]>` not found before end of input"},
      {"<!DOCTYPE a [>", "error@0: syntax error: DOCTYPE not closed: `>` not found before end of input"},
      {"<?pi", "error@0: syntax error: processing instruction or xml declaration not closed: `?>` not found before "
               "end of input"},
      {"<!x>", "error@0: syntax error: unknown or missed symbol in markup"},
      {"< a/>", "error@0: syntax error: unknown or missed symbol in markup"},
      {"<a></a b>", "S@0:a error@3: syntax error: unknown or missed symbol in markup"},
      {"<a><b></a>", "S@0:a S@3:b error@6: ill-formed document: expected `</b>`, but `</a>` was found"},
      {"</a>", "error@0: ill-formed document: close tag `</a>` does not match any open tag"},
      {"<!DOCTYPE>", "error@0: ill-formed document: `<!DOCTYPE>` declaration does not contain a name of a document type"},
      {"<!DOCTYPE [ ]>", "error@0: ill-formed document: `<!DOCTYPE>` declaration does not contain a name of a document type"},
  };
  for (const auto& c : cases) EXPECT_EQ(events_of(c.input), c.want) << c.input;
}

std::string attributes_of(std::string_view tag) {
  XmlReader r(tag);
  XmlEvent ev;
  XmlReaderError err;
  // The prefix separates a failure of the tag scan from one of the attribute pass, whose message
  // is returned unchanged.
  if (!r.next(ev, err)) return "reader: " + err.message;
  std::vector<XmlAttribute> attrs;
  std::string error, out;
  if (!xml_read_attributes(ev, attrs, error)) return error;
  for (const auto& a : attrs) out += std::string(a.name) + "=" + std::string(a.value) + ";";
  return out;
}

// Positions count from the opening angle bracket as 0. With two k attributes, the first name is at
// 3 and the second at 9, and the duplicate message names both.
TEST(XmlReader, AttributeTexts) {
  const struct {
    const char* tag;
    const char* want;
  } cases[] = {
      {"<a k='1' j = \"2\"\n\tl='x\"y'/>", "k=1;j=2;l=x\"y;"},
      {"<a k/>", "position 4: attribute key must be directly followed by `=` or space"},
      {"<a k x='1'>", "position 5: attribute key must be directly followed by `=` or space"},
      {"<a k= >", "position 6: `=` must be followed by an attribute value"},
      {"<a k=v>", "position 5: attribute value must be enclosed in `\"` or `'`"},
      {"<a k='1' k='2'>", "position 9: duplicated attribute, previous declaration at position 3"},
  };
  for (const auto& c : cases) EXPECT_EQ(attributes_of(c.tag), c.want) << c.tag;
  // The tag scan keeps quotes whole, so an open quote only shows through the iterator itself.
  std::vector<XmlAttribute> attrs;
  std::string error;
  std::string_view tag = "<a k='1>";
  // The range starts at 2, just after the tag name, and stops before the closing bracket. The
  // quote that is never closed is at 5, the position reported.
  EXPECT_FALSE(xml_read_attributes(tag, 2, tag.size() - 1, attrs, error));
  EXPECT_EQ(error, "position 5: missing closing quote `'` in attribute value");
}

// Each text is decoded as if it began at offset 10, and the entity ranges are shifted by that
// base: the ampersand of the nbsp case is at index 1, so the range is 11..17 with the end
// exclusive. The UTF-8 messages count from the start of the text itself, and the character
// reference messages carry no position.
TEST(XmlReader, DecodingTexts) {
  const struct {
    const char* text;
    const char* want;  // the decoded text or the error
  } cases[] = {
      {"&lt;&gt;&amp;&apos;&quot;&#65;&#x263a;&#x1F600;", "<>&'\"A\xe2\x98\xba\xf0\x9f\x98\x80"},
      {"a&nbsp;b", "at 11..17: unrecognized entity `nbsp`"},
      {"a&amp", "Error while escaping character at range 11..15: Cannot find ';' after '&'"},
      {"&##65;", "invalid character reference: unexpected number sign"},
      {"&#6x;", "invalid character reference: invalid digit found in string"},
      {"&#;", "invalid character reference: cannot parse integer from empty string"},
      {"&#99999999999;", "invalid character reference: number too large to fit in target type"},
      {"&#x110000;", "invalid character reference: `1114112` is not a valid codepoint"},
      {"&#xD800;", "invalid character reference: `55296` is not a valid codepoint"},
      {"&#x1F;", "invalid character reference: 0x1f character is not permitted in XML"},
      {"&#xFFFE;", "invalid character reference: 0xfffe character is not permitted in XML"},
      {"ok\xc3(", "cannot decode input using UTF-8: invalid utf-8 sequence of 1 bytes from index 2"},
      {"\xe2\x98(", "cannot decode input using UTF-8: invalid utf-8 sequence of 2 bytes from index 0"},
      {"\xed\xa0\x80", "cannot decode input using UTF-8: invalid utf-8 sequence of 1 bytes from index 0"},
      {"ab\xe2\x98", "cannot decode input using UTF-8: incomplete utf-8 byte sequence from index 2"},
  };
  for (const auto& c : cases) {
    std::string out, error;
    bool ok = xml_unescape(c.text, 10, out, error);
    EXPECT_EQ(ok ? out : error, c.want) << c.text;
    if (ok) {
      // Decoding must not grow the text: the nine-character reference to U+1F600 becomes four
      // UTF-8 bytes.
      EXPECT_LE(out.size(), std::string_view(c.text).size());
    }
  }
}

TEST(XmlReader, ProcessingInstructionSplit) {
  std::string target, data;
  // With true the trailing spaces of the data are dropped, and with false they stay, as the next
  // call shows. Spaces inside the data survive, since only the first run separates it from the
  // target.
  xml_split_pi("word   two words  ", true, target, data);
  EXPECT_EQ(target + "|" + data, "word|two words");
  xml_split_pi("word\xe3\x80\x80two ", false, target, data);  // ideographic space
  EXPECT_EQ(target + "|" + data, "word|two ");
  // The strings are reused, so this also checks that the data left by the previous call is cleared
  // when there is none.
  xml_split_pi("alone", true, target, data);
  EXPECT_EQ(target + "|" + data, "alone|");
}

TEST(XmlReader, OffsetsSkipTheBomAndCountCrlfAsTwoBytes) {
  // Offsets begin after the three BOM bytes: the start tag covers 0 to 2, the line break 3 and 4,
  // and the next tag is at 5.
  EXPECT_EQ(events_of("\xef\xbb\xbf<a>\r\n<b/></a>"), "S@0:a T@3:\r\n M@5:b E@9:a end");
  XmlReader r("\xef\xbb\xbfx");
  EXPECT_EQ(r.data(), "x");
  EXPECT_EQ(events_of("\xef\xbb\xbf"), "end");
  // Only a leading mark is skipped; anywhere else the same bytes are ordinary text.
  EXPECT_EQ(events_of("x\xef\xbb\xbf"), "T@0:x\xef\xbb\xbf end");
}

TEST(XmlReader, ManyAttributesStayLinear) {
  // With duplicate_last the final attribute is named k0 again, so the clash appears only after all
  // the other names have been stored and checked.
  auto tag_with = [](int n, bool duplicate_last) {
    std::string tag = "<a";
    for (int i = 0; i < n; i++) tag += " k" + std::to_string(duplicate_last && i == n - 1 ? 0 : i) + "='v'";
    return tag + "/>";
  };
  auto time_of = [&](int n) {
    std::string tag = tag_with(n, true);
    XmlReader r(tag);
    XmlEvent ev;
    XmlReaderError err;
    EXPECT_TRUE(r.next(ev, err));
    std::vector<XmlAttribute> attrs;
    std::string error;
    // The clock starts after the tag is built and scanned, so just the attribute pass is measured.
    double t0 = test::thread_cpu_seconds();
    EXPECT_FALSE(xml_read_attributes(ev, attrs, error));
    EXPECT_NE(error.find("duplicated attribute, previous declaration at position 3"), std::string::npos);
    return test::thread_cpu_seconds() - t0;
  };
  // A pairwise check of 100,000 names makes about 5e9 comparisons (seconds of CPU time); the hash
  // set takes milliseconds, so a one-second bound on the thread's CPU time tells the two apart
  // however loaded the machine is.
  EXPECT_LT(time_of(100000), 1.0);
}

TEST(XmlReader, DeepNestingNeedsNoRecursion) {
  std::string doc;
  for (int i = 0; i < 300000; i++) doc += "<e>";
  for (int i = 0; i < 300000; i++) doc += "</e>";
  XmlReader r(doc);
  XmlEvent ev;
  XmlReaderError err;
  size_t count = 0, max_depth = 0;
  while (r.next(ev, err) && ev.kind != XmlEventKind::End) count++, max_depth = std::max(max_depth, r.depth());
  // The loop also stops on a reader error, and this tells the two endings apart. The end event
  // itself is not counted, which leaves 300,000 start tags and 300,000 end tags.
  EXPECT_EQ(ev.kind, XmlEventKind::End);
  EXPECT_EQ(count, 600000u);
  EXPECT_EQ(max_depth, 300000u);
}

// Every seed that libxml2 accepts cleanly reads the same through the reader.
TEST(XmlReaderDifferential, SeedCorpusAgreesWithLibxml2) {
  std::filesystem::path dir = std::filesystem::path(VH_SOURCE_DIR) / "tests/fuzz/xml/seeds/xml_reader";
  int compared = 0;
  // The iterator throws if the folder is missing, so an absent corpus fails the test. The order of
  // the entries is unspecified, and nothing here depends on it.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    // Binary mode keeps carriage returns, which would otherwise shift offsets on some platforms.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    EXPECT_EQ(xml_differential::check(text), "") << entry.path();
    // Counted apart from the check, so that the test cannot pass with too few seeds accepted by
    // the host library.
    if (xml_differential::oracle(text)) compared++;
  }
  EXPECT_GE(compared, 6);  // the bad_* seeds are refused by both sides
}

}  // namespace
}  // namespace vh
