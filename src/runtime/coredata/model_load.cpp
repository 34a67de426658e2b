// Core Data models read from compiled model files: -[NSManagedObjectModel initWithContentsOfURL:]
// over a .mom file or a .momd folder's current version, +mergedModelFromBundles: over the models
// of bundles and +modelByMergingModels:. The archive is read by model_file.cpp; here its records
// become the description objects that models built in code are made of.
#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "cpu/cpu.h"
#include "runtime/coredata/coredata.h"
#include "runtime/coredata/internal.h"
#include "runtime/coredata/model_file.h"
#include "runtime/core/env_core.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/core/host_memory.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/plist_bridge.h"
#include "runtime/foundation/set.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_path.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// Used when an object is made rather than cached, so each caller looks the class up by name again.
GuestAddr class_named(Environment& env, std::string_view name) { return objc_class_by_name(env, name); }

// Stores a new object (+1, the caller's) in the bag and gives up the caller's reference.
void set_owned(Environment& env, GuestAddr obj, std::string_view key, GuestAddr value) {
  // A zero value leaves the key absent, so a later read answers the setting's default instead of
  // finding an entry with nothing in it.
  if (!value) return;
  // With copy off the bag takes its own retain, so the release below leaves the bag as the only
  // owner of a newly made value. Values that are already autoreleased must not come through here:
  // they would be released once too often.
  coredata_bag_set_object(env, obj, key, value, false);
  objc_release(env, value);
}
void set_text(Environment& env, GuestAddr obj, std::string_view key, const std::optional<std::string>& text) {
  if (text) set_owned(env, obj, key, ns_string_from_utf8(env, *text));
}

// Returns the attribute at +1; new_entities gives that reference up once the entity's array holds
// the object. Optional texts that the archive lacks are not written, so their getters answer nil.
GuestAddr new_attribute(Environment& env, const CoreDataFileAttribute& a) {
  GuestAddr attribute = objc_alloc_instance(env, class_named(env, "NSAttributeDescription"));
  set_text(env, attribute, "name", a.name);
  coredata_bag_set_number(env, attribute, "attributeType", double(a.type));
  // Written even when it is NO: an attribute with no "optional" entry reads as optional (the
  // fallback in kSettings is 1), while a key missing from the archive means NO.
  coredata_bag_set_number(env, attribute, "optional", a.optional ? 1 : 0);
  set_text(env, attribute, "attributeValueClassName", a.value_class_name);
  set_text(env, attribute, "valueTransformerName", a.transformer_name);
  if (a.default_value) set_owned(env, attribute, "defaultValue", ns_object_from_plist_value(env, *a.default_value, false));
  return attribute;
}

// The model's entities as new objects (+1 each), with their attributes. A root entity's
// properties are its own; an entity below a superentity keeps its own apart and makes the list
// with those it inherits when it is first asked for (coredata_entity_properties).
std::vector<GuestAddr> new_entities(Environment& env, const CoreDataFileModel& model) {
  // own[i] holds the new attributes of model.entities[i], each at +1, until the arrays have taken
  // them and the last loop lets them go.
  std::vector<std::vector<GuestAddr>> own(model.entities.size());
  for (size_t i = 0; i < model.entities.size(); i++)
    for (const CoreDataFileAttribute& a : model.entities[i].attributes) own[i].push_back(new_attribute(env, a));
  GuestAddr array_class = class_named(env, "NSArray");
  std::vector<GuestAddr> entities;
  // The first of two passes: every entity has to exist before any is linked, because a subentity's
  // index may point further down the list than its parent.
  for (size_t i = 0; i < model.entities.size(); i++) {
    const CoreDataFileEntity& e = model.entities[i];
    GuestAddr entity = objc_alloc_instance(env, class_named(env, "NSEntityDescription"));
    set_text(env, entity, "name", e.name);
    set_text(env, entity, "managedObjectClassName", e.class_name);
    if (e.abstract) coredata_bag_set_number(env, entity, "abstract", 1);
    if (e.user_info) set_owned(env, entity, "userInfo", ns_object_from_plist_value(env, PlistValue(*e.user_info), false));
    // The key decides how the list is read later. For a root with attribute a and a child with
    // attribute b, the root gets "properties" = [a] and the child gets only its own [b] under
    // kInheritedPropertiesKey; the child's "properties" stays absent until
    // coredata_entity_properties makes [a, b].
    set_owned(env, entity, e.superentity ? kInheritedPropertiesKey : std::string_view("properties"),
              ns_array_new_with_objects(env, array_class, own[i]));
    entities.push_back(entity);
  }
  // The second pass links by index, which works because entities was filled in the order of
  // model.entities. Only the subentities are set here: coredata_entity_set_subentities writes each
  // child's superentity itself, so the record's superentity index is used only to choose the key
  // above.
  for (size_t i = 0; i < model.entities.size(); i++) {
    std::vector<GuestAddr> subs;
    for (size_t s : model.entities[i].subentities) subs.push_back(entities[s]);
    // The last argument hands over the new array's +1. An entity without subentities gets no
    // entry, and its getter answers an empty array.
    if (!subs.empty()) coredata_entity_set_subentities(env, entities[i], ns_array_new_with_objects(env, array_class, subs), true);
  }
  // The entities' arrays keep the attributes alive from here on, so the references from
  // new_attribute are dropped.
  for (auto& list : own)
    for (GuestAddr p : list) objc_release(env, p);
  return entities;
}

void warn(std::string_view label, std::string_view what) {
  std::string line = "warning: Core Data model " + std::string(label) + ": " + std::string(what) + "\n";
  std::fputs(line.c_str(), stderr);
}

// The compiled model at the guest path: a .mom file, or a folder whose VersionInfo.plist names
// its current version. The label names it in warnings (the folder and the version's file).
struct ModelFile {
  std::filesystem::path host;
  std::string label;
};
// Answers nullopt in two ways: silently when nothing is at the path, and after a warning when a
// folder is there but leads to no usable version. load_model relies on this and adds no warning of
// its own for a nullopt.
std::optional<ModelFile> model_file_at(Environment& env, const std::string& path) {
  std::optional<MappedPath> mapped = fs_host_path(env_fs(env), path);
  std::error_code ec;
  if (!mapped || !std::filesystem::exists(mapped->host, ec)) return std::nullopt;
  std::string label = ns_path_last_component(path);
  if (!std::filesystem::is_directory(mapped->host, ec)) return ModelFile{mapped->host, label};
  std::string info_path = ns_path_join(path, "VersionInfo.plist");
  std::optional<MappedPath> info = fs_host_path(env_fs(env), info_path);
  // Each step down to the name passes a failure on as null or empty: a file that can't be read,
  // bytes that are no property list, a root that is no dictionary, a missing key or a value that
  // is no string. One test below then covers them all.
  std::optional<std::vector<uint8_t>> bytes = info ? env_read_guest_file(env, info->host) : std::nullopt;
  PlistResult parsed = bytes ? plist_parse(*bytes) : PlistResult{};
  const PlistDict* dict = parsed ? parsed.value.as_dict() : nullptr;
  const PlistValue* current = dict ? dict->find("NSManagedObjectModel_CurrentVersionName") : nullptr;
  const std::string* name = current ? current->as_string() : nullptr;
  // A name with a slash is refused, so that the joined path names an entry directly in the folder.
  // For "Shop.momd" with the version name "Shop 2" the file is "Shop.momd/Shop 2.mom".
  if (!name || name->empty() || name->find('/') != std::string::npos) {
    warn(label, "its VersionInfo.plist names no current version; no model was made");
    return std::nullopt;
  }
  std::string version_path = ns_path_join(path, *name + ".mom");
  std::optional<MappedPath> version = fs_host_path(env_fs(env), version_path);
  // Extended before the check, so that the warning about a missing file names the version and not
  // just the folder.
  label += "/" + *name + ".mom";
  if (!version || !std::filesystem::is_regular_file(version->host, ec)) {
    warn(label, "the current version's file is missing; no model was made");
    return std::nullopt;
  }
  return ModelFile{version->host, label};
}

// Fills the model object from the compiled model at the guest path; false (after a warning for
// a file that is there) when there is none.
bool load_model(Environment& env, GuestAddr model, const std::string& path) {
  // Everything that can fail comes before the first write to the model object, so after a false
  // the object has no settings from this path and the caller only has to release it.
  std::optional<ModelFile> file = model_file_at(env, path);
  if (!file) return false;
  std::variant<std::vector<uint8_t>, std::string> bytes = env_read_guest_file_or_error(env, file->host);
  if (const std::string* why = std::get_if<std::string>(&bytes)) {
    warn(file->label, *why + "; no model was made");
    return false;
  }
  std::variant<CoreDataFileModel, std::string> read = coredata_model_read(std::get<std::vector<uint8_t>>(bytes), !env_plain_engine(env));
  if (const std::string* why = std::get_if<std::string>(&read)) {
    warn(file->label, *why + "; no model was made");
    return false;
  }
  const CoreDataFileModel& m = std::get<CoreDataFileModel>(read);
  std::string left_out;
  // Gathers the names for a single warning, such as "Person.friends, Person.home". The load goes
  // on without them.
  for (const CoreDataFileEntity& e : m.entities)
    for (const std::string& p : e.left_out) left_out += (left_out.empty() ? "" : ", ") + e.name + "." + p;
  if (!left_out.empty())
    warn(file->label, "relationships and fetched properties are not implemented yet; left out " + left_out);
  std::vector<GuestAddr> entities = new_entities(env, m);
  // Storing under "entities" also records the model as each entity's owner, which is where an
  // entity's managedObjectModel comes from. The loop after it drops the +1 references from
  // new_entities.
  set_owned(env, model, "entities", ns_array_new_with_objects(env, class_named(env, "NSArray"), entities));
  for (GuestAddr e : entities) objc_release(env, e);
  std::vector<GuestAddr> versions;
  for (const PlistValue& v : m.version_identifiers) versions.push_back(ns_object_from_plist_value(env, v, false));
  // The set is already autoreleased, so it goes to the bag directly and not through set_owned. It
  // is stored even when the file has no identifiers, as an empty set.
  coredata_bag_set_object(env, model, "versionIdentifiers", ns_set_autoreleased_of(env, versions), false);
  for (GuestAddr v : versions) objc_release(env, v);
  return true;
}

GuestAddr url_path_text(Environment& env, GuestAddr url) {
  return url ? objc_send_message(env, url, objc_intern_selector(env, "path")).first : 0;
}

}  // namespace

// Follows the rule for init methods: on failure the receiver's reference is consumed and nil
// returned, so the guest must not release it again.
GuestAddr coredata_model_init_with_url(Environment& env, GuestAddr self, GuestAddr, GuestAddr url) {
  GuestAddr path = url_path_text(env, url);
  if (!path || !load_model(env, self, ns_string_to_utf8(env, path))) {
    objc_release(env, self);
    return 0;
  }
  return self;
}

GuestAddr coredata_model_by_merging(Environment& env, GuestAddr, GuestAddr, GuestAddr models) {
  std::vector<GuestAddr> list = ns_array_to_vec(env, models);
  if (list.empty()) return 0;
  std::vector<GuestAddr> entities, versions;
  std::unordered_set<std::string> names;
  bool any_versions = false;
  // All elements are checked before any model is read, since the loop below takes their settings
  // for granted. The nil case is named apart because there is no class word to read from address
  // 0.
  for (GuestAddr model : list)
    if (!objc_is_kind_of_class_named(env, model, "NSManagedObjectModel"))
      objc_raise_exception(env, "NSInvalidArgumentException",
                           "+[NSManagedObjectModel modelByMergingModels:]: the array holds a " +
                               (model ? std::string(objc_class_name(objc_runtime(env), env_memory(env).read_u32(model))) : std::string("nil")) + ", which is no NSManagedObjectModel");
  for (GuestAddr model : list) {
    for (GuestAddr e : ns_array_to_vec(env, coredata_bag_get_object(env, model, "entities"))) {
      std::string name = coredata_name_text(env, e);
      // Names alone are compared, across all the models, so the first repeated name ends the merge
      // with an exception.
      if (!names.insert(name).second)
        objc_raise_exception(env, "NSInvalidArgumentException",
                             "Can't merge models with two different entities named '" + name + "'");
      // The entity objects are shared with the source model, not copied. Their recorded owner
      // stays the first one, because coredata_bag_set_object never replaces an existing owner.
      entities.push_back(e);
    }
    if (GuestAddr v = coredata_bag_get_object(env, model, "versionIdentifiers")) {
      any_versions = true;
      for (GuestAddr id : ns_set_to_vec(env, v)) versions.push_back(id);
    }
  }
  GuestAddr merged = objc_alloc_instance(env, class_named(env, "NSManagedObjectModel"));
  set_owned(env, merged, "entities", ns_array_new_with_objects(env, class_named(env, "NSArray"), entities));
  // Set only when at least one model had identifiers, so a merge of models without them answers
  // nil for versionIdentifiers. Being a set, it holds equal identifiers once.
  if (any_versions) coredata_bag_set_object(env, merged, "versionIdentifiers", ns_set_autoreleased_of(env, versions), false);
  return objc_autorelease(env, merged);
}

GuestAddr coredata_model_merged_from_bundles(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr bundles) {
  std::vector<GuestAddr> list = bundles ? ns_array_to_vec(env, bundles)
                                        : std::vector<GuestAddr>{objc_send_class_message(env, "NSBundle", "mainBundle", {}).first};
  std::vector<GuestAddr> models;
  GuestAddr paths_sel = objc_intern_selector(env, "pathsForResourcesOfType:inDirectory:");
  for (GuestAddr bundle : list) {
    if (!bundle) continue;
    std::vector<std::string> paths;
    for (std::string_view type : {"mom", "momd"}) {
      GuestAddr found = objc_send_message(env, bundle, paths_sel, {ns_string_new_autoreleased(env, type), 0}).first;
      for (GuestAddr p : ns_array_to_vec(env, found)) paths.push_back(ns_string_to_utf8(env, p));
    }
    // Puts the paths of both types into one order by name, so that the order of the merged
    // entities doesn't depend on how the bundle lists its resources.
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
      GuestAddr model = objc_alloc_instance(env, class_named(env, "NSManagedObjectModel"));
      // A model that can't be loaded is skipped and the rest are still merged; load_model has
      // given any warning by then.
      if (load_model(env, model, path))
        models.push_back(objc_autorelease(env, model));
      else
        objc_release(env, model);
    }
  }
  // When no bundle has a usable model the answer is nil, without making an array for the merge.
  if (models.empty()) return 0;
  GuestAddr array = objc_autorelease(env, ns_array_new_with_objects(env, class_named(env, "NSArray"), models));
  return coredata_model_by_merging(env, self, cmd, array);
}

}  // namespace vh
