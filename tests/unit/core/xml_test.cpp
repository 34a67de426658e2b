// The libxml2 interface's host helpers: text escaping, and the last-error record in a real
// Environment.
#include <gtest/gtest.h>

#include "core_env.h"
#include "runtime/xml/libxml2/content.h"
#include "runtime/xml/libxml2/records.h"
#include "runtime/xml/libxml2/state.h"
#include "runtime/xml/libxml2/tree.h"

namespace vh {
namespace {

using namespace vh::test;

TEST(XmlEscape, TextAndAttributeModes) {
  struct Case {
    std::string_view in, text, attribute;
  };
  const Case cases[] = {
      {"a&b<c>d", "a&amp;b&lt;c&gt;d", "a&amp;b&lt;c&gt;d"},
      {"\r", "&#13;", "&#13;"},
      {"\t\n\"", "\t\n\"", "&#9;&#10;&quot;"},
      {"it's", "it's", "it's"},
      {"\xC3\xA9&amp;", "\xC3\xA9&amp;amp;", "\xC3\xA9&amp;amp;"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(xml_escape_text(c.in, false), c.text) << c.in;
    EXPECT_EQ(xml_escape_text(c.in, true), c.attribute) << c.in;
  }
}

TEST(XmlLastError, FillsTheOneRecordAndWritesTheParserLine) {
  TempApp app;
  auto made = make_env(build_image({}), app);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<Environment>>(made)) << std::get<std::string>(made);
  Environment& env = *std::get<std::unique_ptr<Environment>>(made);
  GuestMemory& mem = env.mem();
  auto field = [&](GuestAddr rec, GuestSize off) { return mem.read_u32(rec + off); };

  testing::internal::CaptureStderr();
  xml_set_last_error(env, 4, "Document is empty");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Entity: line 1: parser error : Document is empty\n");
  const XmlLastError& e = xml_state(env).last_error;
  ASSERT_NE(e.record, 0u);
  EXPECT_TRUE(e.set);
  EXPECT_EQ(e.record % 16, 0u);
  EXPECT_EQ(field(e.record, xml_error::kDomain), 1u);
  EXPECT_EQ(field(e.record, xml_error::kCode), 4u);
  EXPECT_EQ(field(e.record, xml_error::kLevel), 3u);
  EXPECT_EQ(field(e.record, xml_error::kLine), 1u);
  GuestAddr first_message = field(e.record, xml_error::kMessage);
  EXPECT_EQ(mem.read_cstring(first_message), "Document is empty\n");

  // The flag alone is cleared; the next error reuses the record and frees the old message.
  GuestAddr record = e.record;
  xml_state(env).last_error.set = false;
  mem.write_u32(record + xml_error::kFile, 0x1234);
  testing::internal::CaptureStderr();
  xml_set_last_error(env, 5, "Extra content at the end of the document");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(xml_state(env).last_error.record, record);
  EXPECT_TRUE(xml_state(env).last_error.set);
  EXPECT_EQ(field(record, xml_error::kCode), 5u);
  EXPECT_EQ(field(record, xml_error::kFile), 0u);
  EXPECT_FALSE(env.heap.block_size(first_message).has_value());
  EXPECT_EQ(mem.read_cstring(field(record, xml_error::kMessage)), "Extra content at the end of the document\n");
}

}  // namespace
}  // namespace vh
