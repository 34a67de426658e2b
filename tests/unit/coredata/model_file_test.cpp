// The compiled model reader over archives built here object by object: what it keeps of an
// attribute, the defaults it drops, and the archives it refuses instead of following for ever.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "common/plist.h"
#include "runtime/coredata/model_file.h"

namespace vh {
namespace {

// A keyed archive of one model with one entity "Item" whose one attribute "a" has the keys given;
// extra objects are appended after the model's own and referred to by their UIDs.
class OneAttribute {
 public:
  OneAttribute() {
    add(PlistValue("$null"));
    model_ = reserve();
    entity_ = reserve();
    attribute_ = reserve();
  }
  PlistUid add(PlistValue v) {
    objects_.push_back(std::move(v));
    return PlistUid{objects_.size() - 1};
  }
  PlistUid reserve() { return add(PlistValue()); }
  void put(PlistUid at, PlistValue v) { objects_[at.value] = std::move(v); }
  PlistUid cls(const std::string& name) {
    PlistDict d;
    d.set("$classname", PlistValue(name));
    d.set("$classes", PlistValue(PlistArray{PlistValue(name), PlistValue("NSObject")}));
    return add(PlistValue(std::move(d)));
  }
  PlistValue object(const std::string& class_name, std::vector<std::pair<std::string, PlistValue>> keys) {
    PlistDict d;
    d.set("$class", PlistValue(cls(class_name)));
    for (auto& [k, v] : keys) d.set(k, std::move(v));
    return PlistValue(std::move(d));
  }
  PlistUid dictionary(const std::string& key, PlistUid value) {
    return add(object("NSMutableDictionary", {{"NS.keys", PlistValue(PlistArray{PlistValue(add(PlistValue(key)))})},
                                              {"NS.objects", PlistValue(PlistArray{PlistValue(value)})}}));
  }
  std::variant<CoreDataFileModel, std::string> read(std::vector<std::pair<std::string, PlistValue>> attribute_keys) {
    attribute_keys.emplace_back("NSPropertyName", PlistValue(add(PlistValue("a"))));
    objects_[attribute_.value] = object("NSAttributeDescription", std::move(attribute_keys));
    objects_[entity_.value] = object("NSEntityDescription", {{"NSEntityName", PlistValue(add(PlistValue("Item")))},
                                                             {"NSProperties", PlistValue(dictionary("a", attribute_))}});
    objects_[model_.value] = object("NSManagedObjectModel", {{"NSEntities", PlistValue(dictionary("Item", entity_))}});
    PlistDict top;
    top.set("root", PlistValue(model_));
    PlistDict archive;
    archive.set("$archiver", PlistValue("NSKeyedArchiver"));
    archive.set("$version", PlistValue::integer(100000));
    archive.set("$top", PlistValue(std::move(top)));
    archive.set("$objects", PlistValue(objects_));
    return coredata_model_read(plist_write_binary(PlistValue(std::move(archive))).bytes);
  }

 private:
  PlistArray objects_;
  PlistUid model_, entity_, attribute_;
};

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

}  // namespace
}  // namespace vh
