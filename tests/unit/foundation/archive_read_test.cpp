// The archive readers over archives built here byte by byte: the NIB reader's failures and which
// one wins, its varints, value types, class fallbacks and value ranges, and the keyed reader's
// structure checks.
#include <gtest/gtest.h>

#include "thread_cpu_time.h"

#include <chrono>
#include <cstring>

#include "common/plist.h"
#include "foundation/nib_builder.h"
#include "common/archive_read.h"

namespace vh {
namespace {

using namespace vh::test;

std::string failure(const ArchiveReadResult& r) {
  const std::string* e = std::get_if<std::string>(&r);
  return e ? *e : "ok";
}


TEST(NibArchiveRead, FailureTextsAndWhichOneWins) {
  const NibSpec good{{"k"}, {{"NSObject", {}}}, {{0, typed(5)}}, {{0, 0, 1}}};
  ASSERT_EQ(failure(nib_archive_read(good.build())), "ok");

  Bytes short49 = good.build();
  short49.resize(49);
  EXPECT_EQ(failure(nib_archive_read(short49)), "not a NIBArchive");

  struct Case {
    const char* name;
    NibSpec spec;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"no objects", {{"k"}, {{"A", {}}}, {{0, typed(5)}}, {}}, "empty NIB archive"},
      {"bad key beats empty", {{"k"}, {{"A", {}}}, {{1, typed(5)}}, {}}, "bad key index in NIB archive"},
      {"type 11", {{"k"}, {{"A", {}}}, {{0, typed(11)}}, {{0, 0, 1}}}, "unknown NIB value type 11"},
      {"short payload", {{"k"}, {{"A", {}}}, {{0, typed(2, {1, 2})}}, {}, 1, {}, {}, {}},
       "truncated NIB archive"},
      {"bad class index", {{"k"}, {{"A", {}}}, {{0, typed(5)}}, {{1, 0, 1}}}, "bad class index in NIB archive"},
      {"range past end", {{"k"}, {{"A", {}}}, {{0, typed(5)}}, {{0, 2, 0}}}, "bad value range in NIB archive"},
      {"range overflows", {{"k"}, {{"A", {}}}, {{0, typed(5)}}, {{0, 1, UINT64_MAX}}},
       "bad value range in NIB archive"},
      {"huge key count", {{"k"}, {{"A", {}}}, {}, {{0, 0, 0}}, {}, {}, 0xFFFFFFFFu, {}}, "truncated NIB archive"},
      {"huge object count", {{"k"}, {{"A", {}}}, {}, {{0, 0, 0}}, 0xFFFFFFFFu, {}, {}, {}}, "truncated NIB archive"},
  };
  for (const Case& c : cases) EXPECT_EQ(failure(nib_archive_read(c.spec.build())), c.text) << c.name;

  // A table offset beyond the end.
  Bytes far = good.build();
  far[30] = 0xFF, far[31] = 0xFF;
  EXPECT_EQ(failure(nib_archive_read(far)), "truncated NIB archive");
}

TEST(NibArchiveRead, VarintsEndOnTheHighBit) {
  struct Case {
    Bytes bytes;
    std::variant<uint64_t, std::string> want;
  };
  Bytes nine_then_81(9, 0);
  nine_then_81.push_back(0x81);
  Bytes nine_then_01(9, 0);
  nine_then_01.push_back(0x01);
  Bytes nine_then_ff(9, 0x7F);
  nine_then_ff.push_back(0xFF);
  const std::vector<Case> cases = {
      {{0x05, 0x81}, uint64_t(133)},
      {{0x85}, uint64_t(5)},
      {nine_then_81, uint64_t(1) << 63},
      {nine_then_ff, UINT64_MAX},
      {nine_then_01, std::string("bad varint in NIB archive")},
      {{0x05, 0x05}, std::string("truncated NIB archive")},
      {{}, std::string("truncated NIB archive")},
  };
  for (const Case& c : cases) {
    uint64_t cursor = 0;
    EXPECT_EQ(nib_read_varint(c.bytes, cursor), c.want);
  }
  uint64_t cursor = 1;
  const Bytes two = {0x00, 0x85, 0x81};
  EXPECT_EQ(nib_read_varint(two, cursor), (std::variant<uint64_t, std::string>(uint64_t(5))));
  EXPECT_EQ(cursor, 2u);
}

TEST(NibArchiveRead, ValueTypes) {
  auto le = [](auto v) {
    Bytes b(sizeof(v));
    std::memcpy(b.data(), &v, sizeof(v));
    return b;
  };
  NibSpec s{{"k", std::string("a\xFF" "b")}, {{"A", {}}}, {}, {}};
  s.values = {
      {0, typed(0, {0xFF})},           {0, typed(1, le(int16_t(-300)))}, {0, typed(2, le(int32_t(-70000)))},
      {0, typed(3, le(int64_t(-5)))},  {0, typed(4)},                    {0, typed(5)},
      {0, typed(6, le(1.5f))},         {0, typed(7, le(-2.25))},         {0, typed(8, {0x83, 1, 2, 3})},
      {0, typed(9)},                   {1, typed(10, le(0xFFFFFFFFu))},
  };
  s.objects = {{0, 0, 11}, {0, 11, 0}};
  ArchiveReadResult r = nib_archive_read(s.build());
  ASSERT_EQ(failure(r), "ok");
  const DecodedArchive& a = std::get<DecodedArchive>(r);
  EXPECT_TRUE(a.from_nib);
  EXPECT_EQ(a.top, 0u);
  auto vals = a.object_values(0);
  ASSERT_EQ(vals.size(), 11u);
  const std::vector<ArchiveValue> want = {
      ArchiveValue::of_integer(-1),      ArchiveValue::of_integer(-300), ArchiveValue::of_integer(-70000),
      ArchiveValue::of_integer(-5),      ArchiveValue::of_bool(false),   ArchiveValue::of_bool(true),
      ArchiveValue::of_real(1.5),        ArchiveValue::of_real(-2.25),   ArchiveValue::of_data({1, 2, 3}),
      ArchiveValue::nil(),               ArchiveValue::of_ref(0xFFFFFFFFu),
  };
  for (size_t i = 0; i < want.size(); i++) EXPECT_EQ(a.value_of(vals[i].value), want[i]) << i;
  EXPECT_EQ(a.key_of(vals[10]), "a\xEF\xBF\xBD" "b");
  EXPECT_TRUE(a.object_values(1).empty());
  EXPECT_EQ(a.lookup(0, "k"), ArchiveValue::of_integer(-1));
  EXPECT_FALSE(a.lookup(0, "K").has_value());
  EXPECT_FALSE(a.lookup(2, "k").has_value());
}

TEST(NibArchiveRead, ClassNamesAndFallbacks) {
  NibSpec s{{}, {{std::string("UIView\0", 7), {1, 3}}, {"UIResponder", {}}, {"NSObject", {}}}, {}, {{0, 0, 0}, {2, 0, 0}}};
  ArchiveReadResult r = nib_archive_read(s.build());
  ASSERT_EQ(failure(r), "ok");
  const DecodedArchive& a = std::get<DecodedArchive>(r);
  // The stored name "UIView\0\0" loses both NULs; the extra word 3 (the class count) is skipped.
  EXPECT_EQ(a.object_class_names(0), (std::vector<std::string>{"UIView", "UIResponder"}));
  EXPECT_EQ(a.object_class_names(1), (std::vector<std::string>{"NSObject"}));
}

// 100,000 objects covering the same 100,000 values: the values are kept once.
TEST(NibArchiveRead, SharedValueRangesStayLinear) {
  NibSpec s{{"UINibEncoderEmptyKey"}, {{"NSArray", {}}}, {}, {}};
  for (int i = 0; i < 100000; i++) s.values.push_back({0, typed(4)});
  for (int i = 0; i < 100000; i++) s.objects.push_back({0, 0, 100000});
  Bytes bytes = s.build();
  double start = test::thread_cpu_seconds();  // CPU time: a loaded machine does not stretch it
  ArchiveReadResult r = nib_archive_read(bytes);
  double ms = (test::thread_cpu_seconds() - start) * 1000;
  ASSERT_EQ(failure(r), "ok");
  const DecodedArchive& a = std::get<DecodedArchive>(r);
  EXPECT_EQ(a.values.size(), 100000u);
  EXPECT_EQ(a.object_values(99999).size(), 100000u);
  EXPECT_LT(ms, 2000);
}

// A keyed archive as a binary property list.
Bytes keyed(PlistDict root) { return plist_write_binary(PlistValue(std::move(root))).bytes; }
PlistDict keyed_root(PlistArray objects, std::optional<PlistDict> top) {
  PlistDict root;
  root.set("$version", PlistValue::integer(100000));
  root.set("$archiver", PlistValue("NSKeyedArchiver"));
  if (top) root.set("$top", PlistValue(*top));
  root.set("$objects", PlistValue(std::move(objects)));
  return root;
}

TEST(KeyedArchiveParse, StructureFailures) {
  PlistDict top;
  top.set("root", PlistValue(PlistUid{1}));
  PlistDict wrong_archiver = keyed_root({PlistValue("$null")}, top);
  wrong_archiver.set("$archiver", PlistValue("NSArchiver"));
  PlistDict objects_dict = keyed_root({}, top);
  objects_dict.set("$objects", PlistValue(PlistDict()));
  const std::string png = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR";
  struct Case {
    const char* name;
    Bytes bytes;
    std::string prefix;
  };
  const std::vector<Case> cases = {
      {"array root", plist_write_binary(PlistValue(PlistArray{})).bytes, "keyed archive is not a dictionary"},
      {"archiver", keyed(wrong_archiver), "not an NSKeyedArchiver archive"},
      {"objects not array", keyed(objects_dict), "keyed archive without $objects"},
      {"no top", keyed(keyed_root({PlistValue("$null")}, std::nullopt)), "keyed archive without $top"},
      {"png", Bytes(png.begin(), png.end()), "keyed archive: "},
      {"nine bytes", Bytes{0xFF, 0xFE, 0, 1, 2, 3, 4, 5, 6}, "keyed archive: "},
  };
  for (const Case& c : cases) {
    std::string got = failure(nib_parse(c.bytes));
    EXPECT_EQ(got.substr(0, c.prefix.size()), c.prefix) << c.name;
    if (c.prefix == "keyed archive: ") {
      EXPECT_GT(got.size(), c.prefix.size()) << c.name;
    }
  }
  Bytes nib49(49, 0);
  std::memcpy(nib49.data(), "NIBArchive", 10);
  EXPECT_EQ(failure(nib_parse(nib49)), "not a NIBArchive");
}

TEST(KeyedArchiveParse, ObjectsTopAndClassDescriptions) {
  PlistDict desc;
  desc.set("$classname", PlistValue("Gadget"));
  desc.set("$classes", PlistValue(PlistArray{PlistValue("Gadget"), PlistValue::integer(4), PlistValue("UIView")}));
  PlistDict desc_name_only;
  desc_name_only.set("$classname", PlistValue("NSMutableArray"));
  PlistDict obj;
  obj.set("count", PlistValue::integer(3));
  obj.set("$class", PlistValue(PlistUid{2}));
  obj.set("big", PlistValue::unsigned_integer(UINT64_MAX));
  PlistDict int_class;
  int_class.set("$class", PlistValue::integer(3));
  PlistDict null_class;
  null_class.set("$class", PlistValue(PlistUid{0}));
  PlistDict name_only;
  name_only.set("$class", PlistValue(PlistUid{3}));
  PlistDict top;
  top.set("root", PlistValue(PlistUid{1}));
  top.set("$class", PlistValue(PlistUid{2}));
  PlistArray objects = {PlistValue("$null"), PlistValue(obj),         PlistValue(desc),
                        PlistValue(desc_name_only), PlistValue(int_class), PlistValue(null_class),
                        PlistValue(name_only),      PlistValue(PlistDate{5}), PlistValue(1.25)};
  ArchiveReadResult r = keyed_archive_parse(keyed(keyed_root(objects, top)));
  ASSERT_EQ(failure(r), "ok");
  const DecodedArchive& a = std::get<DecodedArchive>(r);
  EXPECT_FALSE(a.from_nib);
  ASSERT_EQ(a.objects.size(), 10u);
  EXPECT_EQ(a.top, 9u);
  EXPECT_EQ(a.lookup(9, "root"), ArchiveValue::of_ref(1));
  EXPECT_EQ(a.lookup(9, "$class"), ArchiveValue::of_ref(2));
  EXPECT_EQ(a.plain(0), ArchiveValue::nil());
  EXPECT_EQ(a.object_class_names(1), (std::vector<std::string>{"Gadget", "UIView"}));
  EXPECT_EQ(a.lookup(1, "count"), ArchiveValue::of_integer(3));
  EXPECT_EQ(a.lookup(1, "big"), ArchiveValue::of_integer(-1));
  EXPECT_FALSE(a.lookup(1, "$class").has_value());
  EXPECT_EQ(a.plain(4), ArchiveValue::nil());  // "$class" not a UID
  EXPECT_FALSE(a.plain(5).has_value());
  EXPECT_TRUE(a.object_class_names(5).empty());
  EXPECT_EQ(a.object_class_names(6), (std::vector<std::string>{"NSMutableArray"}));
  EXPECT_EQ(a.plain(7), ArchiveValue::nil());  // a date
  EXPECT_EQ(a.plain(8), ArchiveValue::of_real(1.25));
}

// 20,000 objects naming one description of 20,000 class names: the list is kept once.
TEST(KeyedArchiveParse, SharedClassDescriptionStaysLinear) {
  PlistArray names;
  for (int i = 0; i < 20000; i++) names.push_back(PlistValue("C" + std::to_string(i)));
  PlistDict desc;
  desc.set("$classes", PlistValue(std::move(names)));
  PlistArray objects = {PlistValue("$null"), PlistValue(desc)};
  PlistDict obj;
  obj.set("$class", PlistValue(PlistUid{1}));
  for (int i = 0; i < 20000; i++) objects.push_back(PlistValue(obj));
  PlistDict top;
  top.set("root", PlistValue(PlistUid{2}));
  Bytes bytes = keyed(keyed_root(std::move(objects), top));
  double start = test::thread_cpu_seconds();  // CPU time: a loaded machine does not stretch it
  ArchiveReadResult r = keyed_archive_parse(bytes);
  double ms = (test::thread_cpu_seconds() - start) * 1000;
  ASSERT_EQ(failure(r), "ok");
  const DecodedArchive& a = std::get<DecodedArchive>(r);
  EXPECT_EQ(a.class_lists.size(), 1u);
  EXPECT_EQ(a.class_names.size(), 20000u);
  EXPECT_EQ(a.object_class_ids(20001).size(), 20000u);
  EXPECT_LT(ms, 2000);
}

TEST(GeometryNumbers, RunsParseWholeOrNotAtAll) {
  struct Case {
    std::string_view text;
    std::vector<float> want;
  };
  const Case cases[] = {
      {"{{10, 20}, {300.5, 40}}", {10, 20, 300.5f, 40}},
      {"{{1,-2},{3e1,4}}", {1, -2, 30, 4}},
      {"{1-2, 3}", {3}},
      {"{+5, +-5, ++1, -.5, 1e, ., 2E-1}", {5, -0.5f, 0.2f}},
      {"no numbers", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(archive_text_numbers(c.text), c.want) << c.text;

  auto data = [](std::initializer_list<uint8_t> b) { return ArchiveValue::of_data(std::vector<uint8_t>(b)); };
  EXPECT_EQ(archive_value_numbers(data({6, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 1, 2})), (std::vector<float>{1, 2}));
  EXPECT_EQ(archive_value_numbers(data({7, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 9})), (std::vector<float>{1.5f}));
  EXPECT_TRUE(archive_value_numbers(data({5, 0, 0, 0x80, 0x3F})).empty());
  EXPECT_TRUE(archive_value_numbers(data({})).empty());
  EXPECT_TRUE(archive_value_numbers(ArchiveValue::of_integer(1)).empty());
  EXPECT_EQ(archive_value_numbers(ArchiveValue::of_string("{3, 4}")), (std::vector<float>{3, 4}));
}

}  // namespace
}  // namespace vh
