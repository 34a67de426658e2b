// The compiled model reader over archives built here object by object: what it keeps of an
// attribute, the defaults it drops, and the archives it refuses instead of following for ever.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "common/plist.h"
#include "runtime/coredata/model_file.h"

namespace vh {
namespace {

// A keyed archive built object by object; extra objects are referred to by their UIDs.
class ArchiveBuilder {
 public:
  ArchiveBuilder() { add(PlistValue("$null")); }
  PlistUid add(PlistValue v) {
    objects_.push_back(std::move(v));
    return PlistUid{objects_.size() - 1};
  }
  PlistUid reserve() { return add(PlistValue()); }
  void put(PlistUid at, PlistValue v) { objects_[at.value] = std::move(v); }
  PlistUid cls(const std::string& name) {
    auto known = classes_.find(name);
    if (known != classes_.end()) return known->second;
    PlistDict d;
    d.set("$classname", PlistValue(name));
    d.set("$classes", PlistValue(PlistArray{PlistValue(name), PlistValue("NSObject")}));
    return classes_[name] = add(PlistValue(std::move(d)));
  }
  PlistValue object(const std::string& class_name, std::vector<std::pair<std::string, PlistValue>> keys) {
    PlistDict d;
    d.set("$class", PlistValue(cls(class_name)));
    for (auto& [k, v] : keys) d.set(k, std::move(v));
    return PlistValue(std::move(d));
  }
  PlistUid dictionary(const std::vector<std::pair<std::string, PlistUid>>& entries) {
    PlistArray keys, values;
    for (const auto& [key, value] : entries) {
      keys.push_back(PlistValue(add(PlistValue(key))));
      values.push_back(PlistValue(value));
    }
    return add(object("NSMutableDictionary", {{"NS.keys", PlistValue(std::move(keys))}, {"NS.objects", PlistValue(std::move(values))}}));
  }
  std::variant<CoreDataFileModel, std::string> read(PlistUid root) {
    PlistDict top;
    top.set("root", PlistValue(root));
    PlistDict archive;
    archive.set("$archiver", PlistValue("NSKeyedArchiver"));
    archive.set("$version", PlistValue::integer(100000));
    archive.set("$top", PlistValue(std::move(top)));
    archive.set("$objects", PlistValue(objects_));
    return coredata_model_read(plist_write_binary(PlistValue(std::move(archive))).bytes);
  }

 private:
  PlistArray objects_;
  std::map<std::string, PlistUid> classes_;
};

// A keyed archive of one model with one entity "Item" whose one attribute "a" has the keys given.
class OneAttribute : public ArchiveBuilder {
 public:
  OneAttribute() : model_(reserve()), entity_(reserve()), attribute_(reserve()) {}
  std::variant<CoreDataFileModel, std::string> read(std::vector<std::pair<std::string, PlistValue>> attribute_keys) {
    attribute_keys.emplace_back("NSPropertyName", PlistValue(add(PlistValue("a"))));
    put(attribute_, object("NSAttributeDescription", std::move(attribute_keys)));
    put(entity_, object("NSEntityDescription", {{"NSEntityName", PlistValue(add(PlistValue("Item")))},
                                                {"NSProperties", PlistValue(dictionary({{"a", attribute_}}))}}));
    put(model_, object("NSManagedObjectModel", {{"NSEntities", PlistValue(dictionary({{"Item", entity_}}))}}));
    return ArchiveBuilder::read(model_);
  }

 private:
  PlistUid model_, entity_, attribute_;
};

// A model of `count` entities: each the superentity of the next (a chain), that with the first
// naming the last as its superentity too (a circle), or the first the superentity of all others.
enum class Shape { chain, circle, wide };
std::variant<CoreDataFileModel, std::string> read_hierarchy(size_t count, Shape shape) {
  ArchiveBuilder b;
  PlistUid model = b.reserve();
  std::vector<PlistUid> entities;
  std::vector<std::pair<std::string, PlistUid>> filed;
  for (size_t i = 0; i < count; i++) {
    entities.push_back(b.reserve());
    filed.emplace_back("E" + std::to_string(i), entities.back());
  }
  for (size_t i = 0; i < count; i++) {
    std::vector<std::pair<std::string, PlistValue>> keys = {{"NSEntityName", PlistValue(b.add(PlistValue(filed[i].first)))}};
    if (shape == Shape::wide) {
      if (i > 0) keys.emplace_back("NSSuperentity", PlistValue(entities[0]));
      else keys.emplace_back("NSSubentities", PlistValue(b.dictionary({filed.begin() + 1, filed.end()})));
    } else {
      size_t up = i > 0 ? i - 1 : count - 1, down = i + 1 < count ? i + 1 : 0;
      if (i > 0 || shape == Shape::circle) keys.emplace_back("NSSuperentity", PlistValue(entities[up]));
      if (i + 1 < count || shape == Shape::circle) keys.emplace_back("NSSubentities", PlistValue(b.dictionary({filed[down]})));
    }
    b.put(entities[i], b.object("NSEntityDescription", std::move(keys)));
  }
  b.put(model, b.object("NSManagedObjectModel", {{"NSEntities", PlistValue(b.dictionary(filed))}}));
  return b.read(model);
}

const CoreDataFileAttribute& only_attribute(const std::variant<CoreDataFileModel, std::string>& read) {
  const CoreDataFileModel* m = std::get_if<CoreDataFileModel>(&read);
  EXPECT_TRUE(m) << std::get<std::string>(read);
  static const CoreDataFileAttribute none;
  if (!m || m->entities.size() != 1 || m->entities[0].attributes.size() != 1) return none;
  return m->entities[0].attributes[0];
}

TEST(CoreDataModelRead, AttributeKeys) {
  OneAttribute a;
  PlistUid date = a.add(a.object("NSDate", {{"NS.time", PlistValue(10.5)}}));
  auto read = a.read({{"NSAttributeType", PlistValue::integer(900)},
                      {"NSDefaultValue", PlistValue(date)},
                      {"NSFlagsKey", PlistValue::integer(7)}});
  const CoreDataFileAttribute& got = only_attribute(read);
  EXPECT_EQ(got.name, "a");
  EXPECT_EQ(got.type, 900u);
  EXPECT_FALSE(got.optional);  // NSIsOptional left out
  ASSERT_TRUE(got.default_value);
  ASSERT_TRUE(got.default_value->as_date());
  EXPECT_EQ(got.default_value->as_date()->seconds, 10.5);

  OneAttribute b;
  PlistUid odd = b.add(b.object("NSDecimalNumberPlaceholder", {}));
  auto read_b = b.read({{"NSIsOptional", PlistValue(true)}, {"NSDefaultValue", PlistValue(odd)}});
  const CoreDataFileAttribute& dropped = only_attribute(read_b);
  EXPECT_TRUE(dropped.optional);
  EXPECT_FALSE(dropped.default_value);  // a class the reader does not build is no default
}

TEST(CoreDataModelRead, RefusesWhatItCannotFollow) {
  // A default value that contains itself, one nested past the reader's depth, an attribute type
  // out of range and a reference past the archive's end.
  OneAttribute circle;
  PlistUid self_ref = circle.reserve();
  circle.put(self_ref, circle.object("NSArray", {{"NS.objects", PlistValue(PlistArray{PlistValue(self_ref)})}}));
  EXPECT_TRUE(std::holds_alternative<std::string>(circle.read({{"NSDefaultValue", PlistValue(self_ref)}})));
  OneAttribute deep;
  PlistUid inner = deep.add(PlistValue("leaf"));
  for (int i = 0; i < 100; i++)
    inner = deep.add(deep.object("NSArray", {{"NS.objects", PlistValue(PlistArray{PlistValue(inner)})}}));
  EXPECT_TRUE(std::holds_alternative<std::string>(deep.read({{"NSDefaultValue", PlistValue(inner)}})));
  OneAttribute type;
  EXPECT_TRUE(std::holds_alternative<std::string>(type.read({{"NSAttributeType", PlistValue::integer(-1)}})));
  OneAttribute past;
  EXPECT_TRUE(std::holds_alternative<std::string>(past.read({{"NSDefaultValue", PlistValue(PlistUid{9999})}})));
}

TEST(CoreDataModelRead, DeepAndWideHierarchies) {
  // Each chain is checked once and each listing by marks, so a hierarchy 20,000 entities deep,
  // or one entity with as many subentities, reads in about the time its archive takes to decode,
  // and a circle through all of them is still found.
  constexpr size_t kCount = 20000;
  std::variant<CoreDataFileModel, std::string> chain = read_hierarchy(kCount, Shape::chain);
  const CoreDataFileModel* m = std::get_if<CoreDataFileModel>(&chain);
  ASSERT_TRUE(m) << std::get<std::string>(chain);
  ASSERT_EQ(m->entities.size(), kCount);
  size_t levels = 0;
  for (std::optional<size_t> at = kCount - 1; at; at = m->entities[*at].superentity) levels++;
  EXPECT_EQ(levels, kCount);
  std::variant<CoreDataFileModel, std::string> wide = read_hierarchy(kCount, Shape::wide);
  m = std::get_if<CoreDataFileModel>(&wide);
  ASSERT_TRUE(m) << std::get<std::string>(wide);
  EXPECT_EQ(m->entities[0].subentities.size(), kCount - 1);
  std::variant<CoreDataFileModel, std::string> circle = read_hierarchy(kCount, Shape::circle);
  ASSERT_TRUE(std::holds_alternative<std::string>(circle));
  EXPECT_NE(std::get<std::string>(circle).find("is its own superentity"), std::string::npos) << std::get<std::string>(circle);
}

}  // namespace
}  // namespace vh
