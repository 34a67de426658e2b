// The host half of a compiled Core Data model (a .mom file): the keyed archive read into plain
// records of entities and attributes, without guest memory. The guest half (model_load.cpp)
// makes the description objects from them.
//
// A compiled model is a keyed archive whose root is an NSManagedObjectModel: NSEntities (a
// dictionary from entity name to NSEntityDescription), NSVersionIdentifiers (a set) and
// NSFetchRequestTemplates; an entity has NSEntityName, NSClassNameForEntity, NSProperties (a
// dictionary from name to property), NSSuperentity, NSSubentities, NSUserInfo and NSIsAbstract;
// an NSAttributeDescription has NSPropertyName, NSAttributeType, NSAttributeValueClassName,
// NSDefaultValue, NSIsOptional and NSValueTransformerName. Other keys are not read.
// Relationships and fetched properties are not built: they are named in the entity's left_out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "common/plist.h"

namespace vh {

struct CoreDataFileAttribute {
  std::string name;
  uint32_t type = 0;
  bool optional = false;  // NSIsOptional, NO when the archive leaves it out
  std::optional<PlistValue> default_value;
  std::optional<std::string> value_class_name;
  std::optional<std::string> transformer_name;
};

struct CoreDataFileEntity {
  std::string name;
  std::optional<std::string> class_name;
  bool abstract = false;
  std::optional<size_t> superentity;  // index into the model's entities
  std::vector<size_t> subentities;    // indexes, in archive order
  std::optional<PlistDict> user_info;
  std::vector<CoreDataFileAttribute> attributes;  // its own, in archive order
  std::vector<std::string> left_out;              // relationships and fetched properties
};

struct CoreDataFileModel {
  std::vector<CoreDataFileEntity> entities;  // in archive order; superentities need not come first
  std::vector<PlistValue> version_identifiers;
};

// The model of a compiled model file's bytes, or why they are none: bytes that are no keyed
// archive, or an archive that is no model (a root or member of the wrong class, a key of the wrong
// kind, a reference to an object the archive does not have, an entity filed under another name,
// super- and subentities that disagree or run in a circle).
// `direct` as for keyed_archive_parse.
std::variant<CoreDataFileModel, std::string> coredata_model_read(std::span<const uint8_t> bytes, bool direct = true);

}  // namespace vh
