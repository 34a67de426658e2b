// A binary NIB archive decoded in a real Environment into the Foundation value classes: members
// under "UINibEncoderEmptyKey", dictionary pairs, class fallbacks, shared references, and the
// decoder's release of what it made.
#include <gtest/gtest.h>

#include <cstring>

#include "core_env.h"
#include "foundation/nib_builder.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/coder.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/set.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {
namespace {

using namespace vh::test;

Bytes le_double(double d) {
  Bytes b(8);
  std::memcpy(b.data(), &d, 8);
  return b;
}
Bytes le_u32(uint32_t v) {
  Bytes b;
  put_u32(b, v);
  return b;
}

TEST(NibDecoding, ValueClassesFromANibArchive) {
  TempApp app;
  auto made = make_env(build_image({}), app);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<Environment>>(made)) << std::get<std::string>(made);
  Environment& env = *std::get<std::unique_ptr<Environment>>(made);
  ObjcRuntime& rt = objc_runtime(env);

  // Keys: 0 members, 1 NS.bytes, 2 NS.boolval, 3 NS.intval, 4 NS.time.
  NibSpec s{{"UINibEncoderEmptyKey", "NS.bytes", "NS.boolval", "NS.intval", "NS.time"},
            {{"NSMutableArray", {}}, {"NSString", {}}, {"NSNumber", {}}, {"NSDictionary", {}},
             {"NoSuchSet", {5}}, {"NSSet", {}}, {"NSDate", {}}},
            {},
            {}};
  auto ref = [](uint32_t i) { return std::pair<uint64_t, Bytes>{0, typed(10, le_u32(i))}; };
  s.values = {ref(1), ref(2), ref(3), ref(4),                            // 0-3: the array's members
              {1, typed(8, {0x83, 'H', 'i', 0xFF})},                      // 4: the string
              {2, typed(5)}, {3, typed(0, {5})},                          // 5-6: the number
              ref(1), ref(2), ref(6), ref(7), ref(1),                     // 7-11: five dictionary members
              ref(2),                                                     // 12: the set's member
              {1, typed(8, {0x82, 'k', '2'})},                            // 13: a second string
              {4, typed(7, le_double(10.5))}};                            // 14: the date
  s.objects = {{0, 0, 4}, {1, 4, 1}, {2, 5, 2}, {3, 7, 5}, {4, 12, 1}, {5, 12, 0}, {1, 13, 1}, {6, 14, 1}};
  ArchiveReadResult r = nib_archive_read(s.build());
  ASSERT_TRUE(std::holds_alternative<DecodedArchive>(r)) << std::get<std::string>(r);

  GuestAddr d = ns_coder_new_decoder(env, "UINibDecoder", std::move(std::get<DecodedArchive>(r)), 0, {});
  GuestAddr array = ns_coder_decode_object_value(env, d, ArchiveValue::of_ref(0));
  ASSERT_NE(array, 0u);
  auto class_name = [&](GuestAddr o) { return std::string(objc_class_name(rt, env.mem().read_u32(o))); };
  EXPECT_EQ(class_name(array), "NSMutableArray");
  std::vector<GuestAddr> items = ns_array_to_vec(env, array);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(ns_string_to_utf8(env, items[0]), "Hi\xEF\xBF\xBD");
  NumberValue* n = objc_host_object_get_nsnumber(rt, items[1]);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->kind, NumberValue::Kind::Bool);
  EXPECT_TRUE(n->b);

  // Five members make two pairs; the shared string is the same object in array and dictionary.
  EXPECT_EQ(class_name(items[2]), "NSDictionary");
  std::vector<NsPair> pairs = ns_dictionary_keys(env, items[2]);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(ns_string_to_utf8(env, pairs[0].first), "Hi\xEF\xBF\xBD");
  EXPECT_EQ(pairs[0].second, items[1]);
  EXPECT_EQ(ns_string_to_utf8(env, pairs[1].first), "k2");
  EXPECT_DOUBLE_EQ(ns_date_reference_seconds(env, pairs[1].second), 10.5);

  // The unknown class falls back to NSSet.
  EXPECT_EQ(class_name(items[3]), "NSSet");
  EXPECT_EQ(ns_set_to_vec(env, items[3]), std::vector<GuestAddr>{items[1]});

  // The decoder holds one reference; after its release the retained array lives on alone.
  EXPECT_EQ(ns_coder_decode_object_value(env, d, ArchiveValue::of_ref(0)), array);
  objc_retain(env, array);
  objc_release(env, d);
  EXPECT_EQ(objc_retain_count(env, array), 1u);
  EXPECT_EQ(ns_array_to_vec(env, array).size(), 4u);
  objc_release(env, array);
}

}  // namespace
}  // namespace vh
