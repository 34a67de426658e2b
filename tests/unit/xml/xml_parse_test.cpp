// xml_parse_document in a real Environment over the reader's seed corpus and mutations of it:
// every document parsed dumps, copies and frees back to the heap it started from, and every
// failure leaves only the last-error record behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "core/core_env.h"
#include "runtime/xml/libxml2/content.h"
#include "runtime/xml/libxml2/parse.h"
#include "runtime/xml/libxml2/records.h"
#include "runtime/xml/libxml2/serialize.h"
#include "runtime/xml/libxml2/tree.h"

namespace vh {
namespace {

using namespace vh::test;

std::vector<std::string> seed_corpus() {
  std::vector<std::string> out;
  std::filesystem::path dir = std::filesystem::path(VH_SOURCE_DIR) / "tests/fuzz/xml/seeds/xml_reader";
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    out.push_back(ss.str());
  }
  return out;
}

// Seeds, each truncated, with bytes flipped and spliced with another seed, from a fixed seed.
std::vector<std::string> mutated_corpus() {
  std::vector<std::string> seeds = seed_corpus(), out = seeds;
  std::mt19937 rng(73);
  const char pieces[] = "<>/&;#x='\"!-[]?: \r\n\xc3\xff";
  for (int round = 0; round < 40; round++) {
    for (const std::string& s : seeds) {
      std::string m = s;
      for (int k = 0; k < 3 && !m.empty(); k++) m[rng() % m.size()] = pieces[rng() % (sizeof pieces - 1)];
      out.push_back(m);
      out.push_back(s.substr(0, rng() % (s.size() + 1)));
      const std::string& other = seeds[rng() % seeds.size()];
      out.push_back(s.substr(0, rng() % (s.size() + 1)) + other.substr(rng() % (other.size() + 1)));
    }
  }
  return out;
}

TEST(XmlParseDocument, TreesDumpCopyAndFreeAndFailuresLeaveNothing) {
  TempApp app;
  auto made = make_env(build_image({}), app);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<Environment>>(made));
  Environment& env = *std::get<std::unique_ptr<Environment>>(made);
  XmlRecords r = xml_records(env);

  int parsed = 0, failed = 0;
  for (const std::string& input : mutated_corpus()) {
    // Once to make the interned names and the error record, then measured.
    GuestAddr warm = xml_parse_document(env, input, std::nullopt, 0);
    if (warm) xml_free_node(env, warm);
    auto before = env.heap.free_ranges();
    GuestAddr doc = xml_parse_document(env, input, "u.xml", 256);
    if (!doc) {
      failed++;
      EXPECT_EQ(env.heap.free_ranges(), before) << input;
      continue;
    }
    parsed++;
    std::string dump;
    xml_serialize_doc(env, doc, true, dump);
    EXPECT_FALSE(dump.empty());
    for (GuestAddr n = r.children(doc); n; n = r.next(n)) {
      GuestAddr copy = xml_copy_node(env, n, doc, 0, 1);
      xml_free_node(env, copy);
    }
    xml_free_node(env, doc);
    EXPECT_EQ(env.heap.free_ranges(), before) << input;
  }
  EXPECT_GT(parsed, 20);
  EXPECT_GT(failed, 20);
}

// A 200,000-deep document parses, dumps and frees without host recursion.
TEST(XmlParseDocument, DeepNesting) {
  TempApp app;
  auto made = make_env(build_image({}), app);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<Environment>>(made));
  Environment& env = *std::get<std::unique_ptr<Environment>>(made);
  std::string doc;
  for (int i = 0; i < 200000; i++) doc += "<e k='v'>";
  for (int i = 0; i < 200000; i++) doc += "</e>";
  GuestAddr d = xml_parse_document(env, doc, std::nullopt, 0);
  ASSERT_NE(d, 0u);
  std::string dump;
  xml_serialize_doc(env, d, false, dump);
  EXPECT_GT(dump.size(), doc.size());
  xml_free_node(env, d);
}

}  // namespace
}  // namespace vh
