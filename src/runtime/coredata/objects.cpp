// Core Data's description classes, fetch requests, managed objects and their run-time accessors,
// and the entity lookups through a context. Contexts, the coordinator and the store file are in
// context.cpp.
#include "runtime/coredata/coredata.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "common/panic.h"
#include "common/text.h"
#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/dyld.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/coredata/internal.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/core/thread.h"
#include "runtime/foundation/functions.h"
#include "runtime/foundation/runloop.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_search.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

// ---- the property bag

CoreDataPropertyBag* coredata_bag(Environment& env, GuestAddr obj) {
  // Null both for a zero object and for one on which nothing was set yet. Readers take null as no
  // settings, and the two setters insert a bag when they need one.
  return obj ? objc_host_object_get_managed_object_bag(objc_runtime(env), obj) : nullptr;
}

namespace {
// The settings whose arrays' elements get the object as their owner: an entity's properties and
// a model's entities.
bool lists_owned_children(std::string_view key) {
  // "subentities" is not among them: an entity's children refer back to it through their
  // "superentity" number, which coredata_entity_set_subentities keeps.
  return key == "properties" || key == "entities" || key == kInheritedPropertiesKey;
}
void disown_children(Environment& env, GuestAddr parent, GuestAddr array) {
  // Only entries that name this very parent are erased. An entity listed by two models belongs to
  // the first, and when the second drops its list that ownership must stay.
  auto& owner = env_state<CoreDataState>(env).owner;
  for (GuestAddr child : ns_array_to_vec(env, array))
    if (auto it = owner.find(child); it != owner.end() && it->second == parent) owner.erase(it);
}
}  // namespace

GuestAddr coredata_owner(Environment& env, GuestAddr child) {
  // One map serves both levels: a property's owner is its entity and an entity's owner is its
  // model. The references in it are not retained; they are erased when either side goes or the
  // list is replaced.
  auto& owner = env_state<CoreDataState>(env).owner;
  auto it = owner.find(child);
  return it == owner.end() ? 0 : it->second;
}

void coredata_bag_set_object(Environment& env, GuestAddr obj, std::string_view key, GuestAddr value, bool copy) {
  GuestAddr stored = 0;
  if (value) {
    // Either branch leaves exactly one reference for the bag: copy answers an object at +1, and
    // the other path retains. It is taken before the old value is released, so setting the same
    // object again doesn't free it in between.
    stored = copy ? objc_send_message(env, value, objc_intern_selector(env, "copy")).first : objc_retain(env, value);
  }
  // Looked up only after the copy message above, which can run guest code that itself changes the
  // object's settings.
  CoreDataPropertyBag* bag = coredata_bag(env, obj);
  if (!bag) bag = &objc_host_object_insert_managed_object_bag(objc_runtime(env), obj, {});
  GuestAddr old = 0;
  // Erasing and then appending keeps each key in the list at most once. A null value is stored as
  // an entry of 0, which coredata_bag_get_object answers just as it does an absent key.
  auto it = std::find_if(bag->objects.begin(), bag->objects.end(), [&](const auto& e) { return e.first == key; });
  if (it != bag->objects.end()) {
    old = it->second;
    bag->objects.erase(it);
  }
  bag->objects.emplace_back(std::string(key), stored);
  // The old children are disowned before the new ones are recorded, so a child in both lists ends
  // up owned. With old [A, B] and new [B, C], A and B lose their entries, then B and C get them.
  // try_emplace leaves a child that already belongs to another parent with that parent.
  if (lists_owned_children(key)) {
    if (old) disown_children(env, obj, old);
    for (GuestAddr child : ns_array_to_vec(env, stored))
      env_state<CoreDataState>(env).owner.try_emplace(child, obj);
  }
  // Last, because the release can free the old array and its elements, which disown_children still
  // has to read, and can run guest deallocs. The bag pointer is not used after this.
  if (old) objc_release(env, old);
}

void coredata_bag_set_number(Environment& env, GuestAddr obj, std::string_view key, double value) {
  CoreDataPropertyBag* bag = coredata_bag(env, obj);
  if (!bag) bag = &objc_host_object_insert_managed_object_bag(objc_runtime(env), obj, {});
  // As for objects, the key is replaced rather than added twice, so the readers can stop at the
  // first match. Numbers are kept as doubles, which hold every 32-bit word exactly; this lets the
  // same list carry guest addresses.
  std::erase_if(bag->numbers, [&](const auto& e) { return e.first == key; });
  bag->numbers.emplace_back(std::string(key), value);
}

GuestAddr coredata_bag_get_object(Environment& env, GuestAddr obj, std::string_view key) {
  if (CoreDataPropertyBag* bag = coredata_bag(env, obj))
    for (const auto& [k, v] : bag->objects)
      if (k == key) return v;
  return 0;
}

// Tells a number that was never set (nullopt) from one set to 0, which coredata_bag_get_number
// needs in order to use its fallback only for the first.
std::optional<double> coredata_bag_number(Environment& env, GuestAddr obj, std::string_view key) {
  if (CoreDataPropertyBag* bag = coredata_bag(env, obj))
    for (const auto& [k, v] : bag->numbers)
      if (k == key) return v;
  return std::nullopt;
}

uint32_t coredata_bag_get_number(Environment& env, GuestAddr obj, std::string_view key, uint32_t fallback) {
  std::optional<double> v = coredata_bag_number(env, obj, key);
  if (!v) return fallback;
  // Brings any double into the range of a 32-bit word, since converting one outside it is
  // undefined in C++. NaN and negative numbers give 0, 2.9 gives 2, and 5000000000 gives
  // 0xFFFFFFFF. An archive can supply such values through Bag_initWithCoder.
  if (std::isnan(*v) || *v <= 0) return 0;
  return *v >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(*v);
}

void coredata_bag_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<std::pair<std::string, GuestAddr>> objects;
  // The list is moved out first, so that code run by the releases below finds no object settings
  // on an object that is going away.
  if (CoreDataPropertyBag* bag = coredata_bag(env, self)) objects = std::move(bag->objects);
  // The object's own entry goes too. Otherwise a new object at the same address would seem to have
  // this one's owner.
  env_state<CoreDataState>(env).owner.erase(self);
  // All children are disowned before anything is released, while the arrays and their elements are
  // still there to be read. A child that someone else keeps then answers no owner instead of a
  // freed address.
  for (const auto& e : objects)
    if (lists_owned_children(e.first)) disown_children(env, self, e.second);
  for (const auto& e : objects)
    if (e.second) objc_release(env, e.second);
  objc_free_object(env, self);
}

void coredata_entity_set_subentities(Environment& env, GuestAddr entity, GuestAddr array, bool owned) {
  // Keeps two sides in step: the array on the parent and the "superentity" number on each child.
  // With old [A, B] and new [B, C], A is cleared, B is cleared and set again, and C is set.
  std::vector<GuestAddr> before = ns_array_to_vec(env, coredata_bag_get_object(env, entity, "subentities"));
  // Replacing the array may drop the last reference to an old child, and the loop below still
  // writes to it, so each is held until the end.
  for (GuestAddr sub : before) objc_retain(env, sub);
  // An array handed over by the caller is retained and its +1 then released, leaving the bag's
  // reference; a guest's array is copied, so that later changes to a mutable one don't bypass the
  // back references.
  coredata_bag_set_object(env, entity, "subentities", array, !owned);
  if (owned && array) objc_release(env, array);
  for (GuestAddr sub : before) {
    // Cleared only when the child still points here, as another entity may have taken it since.
    if (coredata_bag_get_number(env, sub, "superentity", 0) == entity) coredata_bag_set_number(env, sub, "superentity", 0);
  }
  // Read back from the bag, because the stored array may be a copy of the argument and is the one
  // whose elements count.
  for (GuestAddr sub : ns_array_to_vec(env, coredata_bag_get_object(env, entity, "subentities")))
    coredata_bag_set_number(env, sub, "superentity", double(entity));
  for (GuestAddr sub : before) objc_release(env, sub);
}

std::string coredata_name_text(Environment& env, GuestAddr obj) {
  // Gives an empty string both for an object without a name and for address 0, so callers can pass
  // a superentity that may be missing.
  GuestAddr name = coredata_bag_get_object(env, obj, "name");
  return name ? ns_string_to_utf8(env, name) : std::string();
}

namespace {

// The settings that plain accessors read and write: getter and setter selectors, the bag key,
// whether it is a number (an argument word) or an object (copied or retained), and the default.
struct BagSetting {
  // An empty setter marks a setting that no plain setter writes. The selectors are for lookup and
  // the key for storage, and the two can differ: isOptional reads the key "optional".
  std::string_view getter, setter, key;
  bool number = false;
  bool copy = true;
  // Used by the number getter only. An object setting that was never written answers nil, or an
  // empty array through Bag_getArray.
  uint32_t fallback = 0;
};
// Object rows copy unless they say "false, false", which makes them retain the value:
// defaultValue, entity, predicate and havingPredicate. A number's last field is what an untouched
// object answers, so an attribute made in code is optional until setOptional: says otherwise.
constexpr BagSetting kSettings[] = {
    {"name", "setName:", "name"},
    {"isOptional", "setOptional:", "optional", true, false, 1},
    {"isTransient", "setTransient:", "transient", true, false, 0},
    {"isIndexed", "setIndexed:", "indexed", true, false, 0},
    {"userInfo", "setUserInfo:", "userInfo"},
    {"attributeType", "setAttributeType:", "attributeType", true, false, 0},
    {"attributeValueClassName", "setAttributeValueClassName:", "attributeValueClassName"},
    {"defaultValue", "setDefaultValue:", "defaultValue", false, false},
    {"valueTransformerName", "setValueTransformerName:", "valueTransformerName"},
    {"managedObjectClassName", "setManagedObjectClassName:", "managedObjectClassName"},
    {"versionHashModifier", "setVersionHashModifier:", "versionHashModifier"},
    {"isAbstract", "setAbstract:", "abstract", true, false, 0},
    {"properties", "setProperties:", "properties"},
    {"entities", "setEntities:", "entities"},
    {"versionIdentifiers", "setVersionIdentifiers:", "versionIdentifiers"},
    {"entity", "", "entity", false, false},
    {"entityName", "setEntityName:", "entityName"},
    {"predicate", "setPredicate:", "predicate", false, false},
    {"sortDescriptors", "setSortDescriptors:", "sortDescriptors"},
    {"fetchLimit", "setFetchLimit:", "fetchLimit", true, false, 0},
    {"fetchOffset", "setFetchOffset:", "fetchOffset", true, false, 0},
    {"fetchBatchSize", "setFetchBatchSize:", "fetchBatchSize", true, false, 0},
    {"returnsObjectsAsFaults", "setReturnsObjectsAsFaults:", "returnsObjectsAsFaults", true, false, 1},
    {"URL", "setURL:", "URL"},
    {"type", "setType:", "type"},
    {"options", "setOptions:", "options"},
    {"identifier", "setIdentifier:", "identifier"},
    {"allowsExternalBinaryDataStorage", "setAllowsExternalBinaryDataStorage:", "allowsExternalBinaryDataStorage", true,
     false, 0},
    {"renamingIdentifier", "setRenamingIdentifier:", "renamingIdentifier"},
    {"compoundIndexes", "setCompoundIndexes:", "compoundIndexes"},
    {"validationPredicates", "", "validationPredicates"},
    {"validationWarnings", "", "validationWarnings"},
    {"localizationDictionary", "setLocalizationDictionary:", "localizationDictionary"},
    {"resultType", "setResultType:", "resultType", true, false, 0},
    {"includesPendingChanges", "setIncludesPendingChanges:", "includesPendingChanges", true, false, 1},
    {"includesPropertyValues", "setIncludesPropertyValues:", "includesPropertyValues", true, false, 1},
    {"includesSubentities", "setIncludesSubentities:", "includesSubentities", true, false, 1},
    {"returnsDistinctResults", "setReturnsDistinctResults:", "returnsDistinctResults", true, false, 0},
    {"shouldRefreshRefetchedObjects", "setShouldRefreshRefetchedObjects:", "shouldRefreshRefetchedObjects", true, false,
     0},
    {"propertiesToFetch", "setPropertiesToFetch:", "propertiesToFetch"},
    {"propertiesToGroupBy", "setPropertiesToGroupBy:", "propertiesToGroupBy"},
    {"havingPredicate", "setHavingPredicate:", "havingPredicate", false, false},
    {"relationshipKeyPathsForPrefetching", "setRelationshipKeyPathsForPrefetching:", "relationshipKeyPathsForPrefetching"},
    {"affectedStores", "setAffectedStores:", "affectedStores"},
    {"configurationName", "", "configurationName"},
    {"isReadOnly", "setReadOnly:", "readOnly", true, false, 0},
    {"metadata", "setMetadata:", "metadata"},
};

// Finds the row by the selector that was sent, which lets one host function serve many methods. A
// method wired to a Bag_ accessor in the tables further down therefore needs a row in kSettings
// too; without one the first call panics here.
const BagSetting& setting_of(Environment& env, GuestAddr cmd, bool setter) {
  std::string name = objc_selector_name(env, cmd);
  for (const BagSetting& s : kSettings)
    if ((setter ? s.setter : s.getter) == name) return s;
  panic("Core Data setting without a key: " + name);
}

GuestAddr Bag_getObject(Environment& env, GuestAddr self, GuestAddr cmd) {
  return coredata_bag_get_object(env, self, setting_of(env, cmd, false).key);
}
uint32_t Bag_getNumber(Environment& env, GuestAddr self, GuestAddr cmd) {
  // The fallback applies only while the key is absent. After setOptional: with NO the bag holds 0
  // and isOptional answers 0, not the fallback of 1.
  const BagSetting& s = setting_of(env, cmd, false);
  return coredata_bag_get_number(env, self, s.key, s.fallback);
}
void Bag_setObject(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr value) {
  // The row decides between copy and retain. For "properties" and "entities"
  // coredata_bag_set_object also updates the owners, so this plain setter is enough for
  // setProperties: and setEntities:.
  const BagSetting& s = setting_of(env, cmd, true);
  coredata_bag_set_object(env, self, s.key, value, s.copy);
}
void Bag_setNumber(Environment& env, GuestAddr self, GuestAddr cmd, uint32_t value) {
  coredata_bag_set_number(env, self, setting_of(env, cmd, true).key, double(value));
}

// The dictionary from name to element over an array setting; later equal names win.
GuestAddr by_name(Environment& env, GuestAddr self, std::string_view key) {
  GuestAddr array = coredata_bag_get_object(env, self, key);
  std::vector<NsPair> pairs;
  for (GuestAddr e : ns_array_to_vec(env, array)) {
    // An element without a name has no key to go under and is left out, so the dictionary can be
    // smaller than the array.
    GuestAddr name = coredata_bag_get_object(env, e, "name");
    if (name) pairs.emplace_back(name, e);
  }
  return objc_autorelease(env, ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), pairs));
}
GuestAddr Entity_attributesByName(Environment& env, GuestAddr self, GuestAddr) {
  // Called for its effect: by_name reads only the stored "properties" list, and an entity below a
  // superentity in a loaded model has none until this makes it. Without the call such an entity
  // would answer an empty dictionary.
  coredata_entity_properties(env, self);
  return by_name(env, self, "properties");
}
GuestAddr Entity_properties(Environment& env, GuestAddr self, GuestAddr) { return coredata_entity_properties(env, self); }
GuestAddr Model_entitiesByName(Environment& env, GuestAddr self, GuestAddr) { return by_name(env, self, "entities"); }

// An entity's superentity is a back reference, held as the address in the number list and not
// owned: the superentity owns its subentities array, and clears the reference when it goes.
GuestAddr Entity_superentity(Environment& env, GuestAddr self, GuestAddr) {
  // The address comes back exactly, since a double holds all 32-bit integers. A root entity has no
  // number, or 0, and answers nil.
  return GuestAddr(coredata_bag_get_number(env, self, "superentity", 0));
}
GuestAddr Entity_subentities(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr subs = coredata_bag_get_object(env, self, "subentities");
  return subs ? subs : objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), {}));
}
void Entity_setSubentities(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) {
  coredata_entity_set_subentities(env, self, array, false);
}
void Entity_dealloc(Environment& env, GuestAddr self, GuestAddr cmd) {
  // Children may outlive this entity when others retain them, so their back references are cleared
  // before the bag releases the array. One that meanwhile points to another superentity is left
  // alone.
  for (GuestAddr sub : ns_array_to_vec(env, coredata_bag_get_object(env, self, "subentities")))
    if (coredata_bag_get_number(env, sub, "superentity", 0) == self) coredata_bag_set_number(env, sub, "superentity", 0);
  coredata_bag_dealloc(env, self, cmd);
}

// ---- fetch requests

GuestAddr FetchRequest_class_withEntityName(Environment& env, GuestAddr self, GuestAddr, GuestAddr name) {
  // The class comes from the receiver, so that the message sent to a guest subclass makes an
  // instance of that subclass.
  GuestAddr request = objc_alloc_instance(env, ns_receiver_class(env, self));
  coredata_bag_set_object(env, request, "entityName", name, true);
  return objc_autorelease(env, request);
}
GuestAddr FetchRequest_initWithEntityName(Environment& env, GuestAddr self, GuestAddr, GuestAddr name) {
  coredata_bag_set_object(env, self, "entityName", name, true);
  return self;
}
void FetchRequest_setEntity(Environment& env, GuestAddr self, GuestAddr, GuestAddr entity) {
  // The request keeps the entity itself, retained, and a copy of its name, so that a reader of
  // either key finds the same entity. A nil entity clears both, as the name of address 0 is read
  // as 0.
  coredata_bag_set_object(env, self, "entity", entity, false);
  coredata_bag_set_object(env, self, "entityName", coredata_bag_get_object(env, entity, "name"), true);
}

GuestAddr empty_array(Environment& env) {
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), {}));
}
GuestAddr empty_dictionary(Environment& env) {
  return objc_autorelease(env, ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), {}));
}

// An array setting that answers an empty array when it was never set.
GuestAddr Bag_getArray(Environment& env, GuestAddr self, GuestAddr cmd) {
  GuestAddr a = coredata_bag_get_object(env, self, setting_of(env, cmd, false).key);
  return a ? a : empty_array(env);
}

// ---- property descriptions

GuestAddr Property_entity(Environment& env, GuestAddr self, GuestAddr) { return coredata_owner(env, self); }
void Property_setValidationPredicates(Environment& env, GuestAddr self, GuestAddr, GuestAddr predicates,
                                      GuestAddr warnings) {
  // One message sets two keys, which is why their rows in kSettings have getters only. Each getter
  // goes through Bag_getArray and answers an empty array for a nil given here.
  coredata_bag_set_object(env, self, "validationPredicates", predicates, true);
  coredata_bag_set_object(env, self, "validationWarnings", warnings, true);
}

// ---- archiving of the settings

// A description object or fetch request archives its settings as two dictionaries, the object
// settings and the number settings; the back references (superentity, owners) stay out and come
// back when the decoded parents take their children.
constexpr std::string_view kArchivedObjects = "NSCoreDataObjectSettings";
constexpr std::string_view kArchivedNumbers = "NSCoreDataNumberSettings";

void Bag_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  // Works on copies of both lists, because encoding sends messages to the coder and to the stored
  // objects, and these may run guest code that changes the bag.
  std::vector<std::pair<std::string, GuestAddr>> objects;
  std::vector<std::pair<std::string, double>> numbers;
  if (CoreDataPropertyBag* bag = coredata_bag(env, self)) {
    objects = bag->objects;
    numbers = bag->numbers;
  }
  std::vector<NsPair> object_pairs, number_pairs;
  // Settings stored as nil are left out, since a dictionary can't hold nil. After decoding they
  // are absent keys, which read the same.
  for (const auto& [key, value] : objects)
    if (value) object_pairs.emplace_back(ns_string_new_autoreleased(env, key), value);
  // The superentity is an address of this run and would mean nothing in another one. Decoding the
  // parent's "subentities" sets it again.
  for (const auto& [key, value] : numbers)
    if (key != "superentity")
      number_pairs.emplace_back(ns_string_new_autoreleased(env, key), ns_number_new_autoreleased(env, NumberValue::of_double(value)));
  GuestAddr dict_class = objc_class_by_name(env, "NSDictionary");
  GuestAddr o = objc_autorelease(env, ns_dictionary_new_with_pairs(env, dict_class, object_pairs));
  GuestAddr n = objc_autorelease(env, ns_dictionary_new_with_pairs(env, dict_class, number_pairs));
  GuestAddr encode = objc_intern_selector(env, "encodeObject:forKey:");
  objc_send_message(env, coder, encode, {o, ns_string_intern(env, kArchivedObjects)});
  objc_send_message(env, coder, encode, {n, ns_string_intern(env, kArchivedNumbers)});
}
GuestAddr Bag_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  GuestAddr decode = objc_intern_selector(env, "decodeObjectForKey:");
  GuestAddr o = objc_send_message(env, coder, decode, {ns_string_intern(env, kArchivedObjects)}).first;
  GuestAddr n = objc_send_message(env, coder, decode, {ns_string_intern(env, kArchivedNumbers)}).first;
  // An object of another class under either key counts as missing. The receiver is still returned,
  // with the defaults for whatever was not restored.
  if (o && !objc_is_kind_of_class_named(env, o, "NSDictionary")) o = 0;
  if (n && !objc_is_kind_of_class_named(env, n, "NSDictionary")) n = 0;
  GuestAddr object_for = objc_intern_selector(env, "objectForKey:");
  std::vector<GuestAddr> keys = ns_array_to_vec(env, o ? objc_send_named(env, o, "allKeys") : 0);
  for (GuestAddr key : keys) {
    GuestAddr value = objc_send_message(env, o, object_for, {key}).first;
    if (!objc_is_kind_of_class_named(env, key, "NSString")) continue;
    std::string text = ns_string_to_utf8(env, key);
    // A damaged archive's list that is no array is left out rather than stored.
    bool list = text == "subentities" || lists_owned_children(text);
    if (list && value && !objc_is_kind_of_class_named(env, value, "NSArray")) continue;
    // Lists go back through the functions that keep the references: this one sets each child's
    // superentity, and coredata_bag_set_object records the owners for "properties" and "entities".
    // The values are retained rather than copied, as they were decoded for this object.
    if (text == "subentities")
      coredata_entity_set_subentities(env, self, value, false);
    else
      coredata_bag_set_object(env, self, text, value, false);
  }
  for (GuestAddr key : ns_array_to_vec(env, n ? objc_send_named(env, n, "allKeys") : 0)) {
    if (!objc_is_kind_of_class_named(env, key, "NSString")) continue;
    std::string text = ns_string_to_utf8(env, key);
    // Back references are addresses of this run: an archive never sets them.
    if (text == "superentity" || text == "coordinator") continue;
    std::optional<NumberValue> v = ns_number_value_of(env, objc_send_message(env, n, object_for, {key}).first);
    // A value that is no number is skipped, so its key stays absent and its getter answers the
    // fallback.
    if (v) coredata_bag_set_number(env, self, text, ns_number_to_double(*v));
  }
  return self;
}

// ---- entities

GuestAddr Entity_managedObjectModel(Environment& env, GuestAddr self, GuestAddr) { return coredata_owner(env, self); }
// The receiver is the entity or one of its subentities, at any depth.
bool Entity_isKindOfEntity(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  // Setting subentities from guest code can make a circle of superentities, and a repeated entity
  // ends the walk. Entities are compared by address: with Cat below Animal, Cat is a kind of
  // Animal but Animal is no kind of Cat. A nil argument answers NO, since the loop stops before
  // address 0.
  std::unordered_set<GuestAddr> seen;
  for (GuestAddr e = self; e && seen.insert(e).second; e = GuestAddr(coredata_bag_get_number(env, e, "superentity", 0)))
    if (e == other) return true;
  return false;
}
GuestAddr Entity_subentitiesByName(Environment& env, GuestAddr self, GuestAddr) { return by_name(env, self, "subentities"); }
// The model has no relationships: no entity has one.
GuestAddr Entity_relationshipsByName(Environment& env, GuestAddr, GuestAddr) { return empty_dictionary(env); }
GuestAddr Entity_relationshipsWithDestination(Environment& env, GuestAddr, GuestAddr, GuestAddr) {
  return empty_array(env);
}
// Fast enumeration goes over the entity's properties and the model's entities, through their arrays.
uint32_t enumerate_array(Environment& env, GuestAddr array, GuestAddr state, GuestAddr buffer, uint32_t count) {
  // A missing list becomes an empty array, so the message has a receiver that ends the enumeration
  // at once.
  if (!array) array = empty_array(env);
  return objc_send_message(env, array, objc_intern_selector(env, "countByEnumeratingWithState:objects:count:"),
                           {state, buffer, count})
      .first;
}
uint32_t Entity_countByEnumerating(Environment& env, GuestAddr self, GuestAddr, GuestAddr state, GuestAddr buffer,
                                   uint32_t count) {
  // The guest calls this once for each batch. The list is stored on first use, so later batches go
  // over the same array as the first.
  return enumerate_array(env, coredata_entity_properties(env, self), state, buffer, count);
}

// ---- models

uint32_t Model_countByEnumerating(Environment& env, GuestAddr self, GuestAddr, GuestAddr state, GuestAddr buffer,
                                  uint32_t count) {
  return enumerate_array(env, coredata_bag_get_object(env, self, "entities"), state, buffer, count);
}
// Configurations and fetch request templates are object settings under a prefix and their name.
constexpr std::string_view kConfigurationPrefix = "configuration ";
// The space at the end of each prefix keeps these keys apart from plain settings: "configuration
// Cloud" matches, "configurationName" does not.
constexpr std::string_view kTemplatePrefix = "fetchRequestTemplate ";

std::vector<std::pair<std::string, GuestAddr>> settings_with_prefix(Environment& env, GuestAddr self,
                                                                    std::string_view prefix) {
  // Answers copies of the names, without their prefix, so callers may create objects while they go
  // through the result. Entries set to nil are passed over, which makes setting nil the way to
  // remove a configuration or a template.
  std::vector<std::pair<std::string, GuestAddr>> out;
  if (CoreDataPropertyBag* bag = coredata_bag(env, self))
    for (const auto& [k, v] : bag->objects)
      if (k.starts_with(prefix) && v) out.emplace_back(k.substr(prefix.size()), v);
  return out;
}
GuestAddr Model_configurations(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> names;
  for (const auto& e : settings_with_prefix(env, self, kConfigurationPrefix))
    names.push_back(ns_string_new_autoreleased(env, e.first));
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), names));
}
// nil names the default configuration: every entity of the model.
GuestAddr Model_entitiesForConfiguration(Environment& env, GuestAddr self, GuestAddr, GuestAddr name) {
  if (!name) return coredata_bag_get_object(env, self, "entities");
  // A name that no configuration has answers nil, not the whole model.
  return coredata_bag_get_object(env, self, std::string(kConfigurationPrefix) + ns_string_to_utf8(env, name));
}
void Model_setEntitiesForConfiguration(Environment& env, GuestAddr self, GuestAddr, GuestAddr entities, GuestAddr name) {
  // Without a name this is setEntities:, which makes the model the entities' owner. A named
  // configuration is stored under its prefixed key, which is no owning list, so it changes no
  // entity's owner.
  if (!name) return coredata_bag_set_object(env, self, "entities", entities, true);
  coredata_bag_set_object(env, self, std::string(kConfigurationPrefix) + ns_string_to_utf8(env, name), entities, true);
}
GuestAddr Model_fetchRequestTemplate(Environment& env, GuestAddr self, GuestAddr, GuestAddr name) {
  return name ? coredata_bag_get_object(env, self, std::string(kTemplatePrefix) + ns_string_to_utf8(env, name)) : 0;
}
void Model_setFetchRequestTemplate(Environment& env, GuestAddr self, GuestAddr, GuestAddr request, GuestAddr name) {
  // The request is retained, not copied, so later changes to it show in the template.
  // fetchRequestFromTemplateWithName: makes a copy before it binds variables. A nil name is
  // ignored.
  if (name)
    coredata_bag_set_object(env, self, std::string(kTemplatePrefix) + ns_string_to_utf8(env, name), request, false);
}
GuestAddr Model_fetchRequestTemplatesByName(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<NsPair> pairs;
  for (const auto& [name, request] : settings_with_prefix(env, self, kTemplatePrefix))
    pairs.emplace_back(ns_string_new_autoreleased(env, name), request);
  return objc_autorelease(env, ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), pairs));
}
// A copy of the template whose predicate has the variables substituted; nil without a template.
GuestAddr Model_fetchRequestFromTemplate(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr name,
                                         GuestAddr variables) {
  GuestAddr tmpl = Model_fetchRequestTemplate(env, self, cmd, name);
  if (!tmpl) return 0;
  // The copy has its own bag with the same values, so putting the bound predicate into it leaves
  // the template's predicate with its variables for the next use.
  GuestAddr request = objc_autorelease(env, objc_send_named(env, tmpl, "copy"));
  if (GuestAddr predicate = coredata_bag_get_object(env, request, "predicate")) {
    // nil variables are passed on as an empty dictionary, so that the predicate always gets a
    // dictionary to look names up in.
    GuestAddr empty = variables ? variables : empty_dictionary(env);
    GuestAddr bound = objc_send_named(env, predicate, "predicateWithSubstitutionVariables:", {empty});
    coredata_bag_set_object(env, request, "predicate", bound, false);
  }
  return request;
}

// The coordinator that added the store; 0 once it has removed it or is gone.
GuestAddr Store_coordinator(Environment& env, GuestAddr self, GuestAddr) {
  return GuestAddr(coredata_bag_get_number(env, self, "coordinator", 0));
}
GuestAddr Store_initWithCoordinator(Environment& env, GuestAddr self, GuestAddr, GuestAddr coordinator,
                                    GuestAddr configuration, GuestAddr url, GuestAddr options) {
  coredata_bag_set_object(env, self, "URL", url, true);
  coredata_bag_set_object(env, self, "options", options, true);
  coredata_bag_set_object(env, self, "configurationName",
                          configuration ? configuration : ns_string_intern(env, "PF_DEFAULT_CONFIGURATION_NAME"), true);
  // Held as a plain address and not retained, so a store doesn't keep its coordinator alive.
  // Whoever ends the link must set the number to 0, or Store_coordinator would answer a stale
  // address.
  coredata_bag_set_number(env, self, "coordinator", double(coordinator));
  return self;
}

// ---- version hashes

// A description's version hash: 32 bytes that change with what makes stored objects of another
// shape (names, types, flags, the modifier, an entity's superentity and properties) and with
// nothing else. Four 64-bit FNV-1a runs over the canonical text, each from its own start.
std::vector<uint8_t> digest32(std::string_view text) {
  std::vector<uint8_t> out;
  for (uint64_t lane = 0; lane < 4; lane++) {
    // Lane 0 starts from the plain FNV offset basis, since its multiple is 0; the other three
    // start elsewhere and so give different words for the same text. A change to the starts, the
    // loop or the byte order changes every hash, and hashes recorded in store metadata would no
    // longer match.
    uint64_t h = 0xcbf29ce484222325ull ^ (lane * 0x9e3779b97f4a7c15ull);
    for (unsigned char ch : text) {
      h ^= ch;
      h *= 0x100000001b3ull;
    }
    // Folds high bits into the low ones, as the multiplication only carries changes upwards.
    h ^= h >> 29;
    // Written byte by byte from the lowest, so the digest is the same whatever the host's byte
    // order. Four lanes of 8 bytes make the 32.
    for (int i = 0; i < 8; i++) out.push_back(uint8_t(h >> (8 * i)));
  }
  return out;
}
void add_field(std::string& text, std::string_view field) {
  text += field;
  // The zero byte ends each field, so that neighbouring fields can't run together: "ab", "c" and
  // "a", "bc" would otherwise give the same text.
  text += '\0';
}
// With | for the zero byte, an optional attribute "age" of type 100 gives
// "property|age|100|1|0||". Default values, user info and class names are not part of it, so
// changing them keeps the hash.
std::string property_hash_text(Environment& env, GuestAddr property) {
  std::string text;
  add_field(text, "property");
  add_field(text, coredata_name_text(env, property));
  add_field(text, std::to_string(coredata_bag_get_number(env, property, "attributeType", 0)));
  // The fallback of 1 is the one isOptional uses, so an attribute with the flag unset and one set
  // to YES hash alike. Comparing with 0 also makes every nonzero flag the same "1".
  add_field(text, std::to_string(coredata_bag_get_number(env, property, "optional", 1) != 0));
  add_field(text, std::to_string(coredata_bag_get_number(env, property, "transient", 0) != 0));
  GuestAddr modifier = coredata_bag_get_object(env, property, "versionHashModifier");
  add_field(text, modifier ? ns_string_to_utf8(env, modifier) : std::string());
  return text;
}
std::string entity_hash_text(Environment& env, GuestAddr entity) {
  std::string text;
  add_field(text, "entity");
  add_field(text, coredata_name_text(env, entity));
  add_field(text, std::to_string(coredata_bag_get_number(env, entity, "abstract", 0) != 0));
  // Only the superentity's name goes in; a root gives an empty field. Changes to an ancestor's
  // attributes still reach this hash through the inherited properties added below.
  add_field(text, coredata_name_text(env, GuestAddr(coredata_bag_get_number(env, entity, "superentity", 0))));
  GuestAddr modifier = coredata_bag_get_object(env, entity, "versionHashModifier");
  add_field(text, modifier ? ns_string_to_utf8(env, modifier) : std::string());
  std::vector<std::pair<std::string, std::string>> properties;
  for (GuestAddr p : ns_array_to_vec(env, coredata_entity_properties(env, entity)))
    properties.emplace_back(coredata_name_text(env, p), property_hash_text(env, p));
  // Sorted by name, so that the order in which properties are listed doesn't change the hash.
  std::sort(properties.begin(), properties.end());
  for (const auto& [name, hash] : properties) add_field(text, hash);
  return text;
}
GuestAddr hash_data(Environment& env, const std::string& text) {
  return objc_autorelease(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), digest32(text)));
}
GuestAddr Property_versionHash(Environment& env, GuestAddr self, GuestAddr) {
  return hash_data(env, property_hash_text(env, self));
}
GuestAddr Entity_versionHash(Environment& env, GuestAddr self, GuestAddr) {
  return hash_data(env, entity_hash_text(env, self));
}

// The hashes by entity name of the entities, later equal names winning.
GuestAddr hashes_of(Environment& env, GuestAddr entities) {
  std::vector<NsPair> pairs;
  // An entity without a name is left out, as it has no key. Each hash is computed from the current
  // settings and not stored, so it follows any change to the model.
  for (GuestAddr e : ns_array_to_vec(env, entities))
    if (GuestAddr name = coredata_bag_get_object(env, e, "name")) pairs.emplace_back(name, hash_data(env, entity_hash_text(env, e)));
  return objc_autorelease(env, ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), pairs));
}
GuestAddr Model_entityVersionHashesByName(Environment& env, GuestAddr self, GuestAddr) {
  return coredata_model_version_hashes(env, self);
}
// A store is compatible with a configuration when its recorded hashes are the configuration's.
// A store file that records none (written before it kept metadata) is taken as written by the
// model at hand, so that an app that checks before opening keeps its data.
bool Model_isConfigurationCompatible(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr configuration,
                                     GuestAddr metadata) {
  // Without metadata there is nothing to compare and the answer is NO, unlike metadata that
  // records no hashes, which is accepted below.
  if (!metadata) return false;
  GuestAddr recorded = objc_send_named(env, metadata, "objectForKey:", {ns_string_intern(env, "NSStoreModelVersionHashes")});
  if (!recorded) return true;
  GuestAddr entities = Model_entitiesForConfiguration(env, self, cmd, configuration);
  // The whole dictionaries are compared, so an entity that only one side has makes the store
  // incompatible, just as a differing hash does. The guest's BOOL is one byte, so only the low
  // byte of the returned word counts.
  return objc_send_named(env, hashes_of(env, entities), "isEqual:", {recorded}) & 0xFF;
}
GuestAddr compatible_or_nil(Environment& env, GuestAddr model, GuestAddr metadata) {
  // The zero configuration means the default one, so all entities of the model are compared. A
  // model that could not be made stays nil.
  return model && Model_isConfigurationCompatible(env, model, 0, 0, metadata) ? model : 0;
}
GuestAddr Model_class_mergedForMetadata(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr bundles,
                                        GuestAddr metadata) {
  return compatible_or_nil(env, coredata_model_merged_from_bundles(env, self, cmd, bundles), metadata);
}
GuestAddr Model_class_mergingForMetadata(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr models,
                                         GuestAddr metadata) {
  return compatible_or_nil(env, coredata_model_by_merging(env, self, cmd, models), metadata);
}

}  // namespace

GuestAddr coredata_model_version_hashes(Environment& env, GuestAddr model) {
  return hashes_of(env, coredata_bag_get_object(env, model, "entities"));
}
GuestAddr coredata_model_version_identifiers(Environment& env, GuestAddr model) {
  GuestAddr ids = coredata_bag_get_object(env, model, "versionIdentifiers");
  // The identifiers are kept as a set, so the array from allObjects has no order to rely on.
  if (ids) return objc_send_named(env, ids, "allObjects");
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), {}));
}

namespace {

GuestAddr Store_class_metadata(Environment& env, GuestAddr, GuestAddr, GuestAddr url, GuestAddr error) {
  return coredata_store_metadata_at(env, 0, url, error);
}
bool Store_class_setMetadata(Environment& env, GuestAddr, GuestAddr, GuestAddr metadata, GuestAddr url, GuestAddr error) {
  return coredata_set_store_metadata_at(env, metadata, url, error);
}

// ---- fetch requests, copied

GuestAddr FetchRequest_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  GuestAddr copy = objc_alloc_instance(env, ns_receiver_class(env, self));
  CoreDataPropertyBag snapshot;
  // Copied out whole, because each setter below may insert a bag for the new object while a
  // pointer into the original's bag would still be in use.
  if (CoreDataPropertyBag* bag = coredata_bag(env, self)) snapshot = *bag;
  // The copy shares the values by retaining them; only the list of settings is separate. Replacing
  // a setting in one request doesn't affect the other.
  for (const auto& [k, v] : snapshot.objects) coredata_bag_set_object(env, copy, k, v, false);
  for (const auto& [k, v] : snapshot.numbers) coredata_bag_set_number(env, copy, k, v);
  // Returned at +1, as a copy method must; the caller releases it or puts it in an autorelease
  // pool.
  return copy;
}

// ---- managed objects


// The text with its first character mapped through the full case mapping (which may give several).
std::string map_first(std::string_view text, bool upper) {
  if (text.empty()) return {};
  uint8_t lead = uint8_t(text[0]);
  // The length of the first UTF-8 character from its lead byte: 0xC3, which starts "é", gives 2. A
  // stray continuation byte counts as 1, and the next line cuts the length to the text when it
  // ends too early.
  size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  n = std::min(n, text.size());
  std::string_view first = text.substr(0, n);
  return (upper ? ns_text_uppercase(first) : ns_text_lowercase(first)) + std::string(text.substr(n));
}

// Class and selector are both 32-bit guest addresses, so side by side they give each pair its own
// 64-bit key.
uint64_t setter_record_key(GuestAddr cls, GuestAddr sel) { return (uint64_t(cls) << 32) | sel; }

GuestAddr coredata_attribute_getter(Environment& env, GuestAddr self, GuestAddr cmd) {
  ManagedObjectState* s = coredata_object_state(env, self);
  if (!s) return 0;
  // One implementation serves every attribute getter, so the attribute's name comes from the
  // selector that was sent. An attribute that was never set has no entry and answers nil.
  auto it = s->values.find(objc_selector_name(env, cmd));
  return it == s->values.end() ? 0 : it->second;
}

void coredata_attribute_setter(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr value) {
  std::string key;
  // The attribute the setter was installed for, on the receiver's class or an ancestor.
  ObjcRuntime& rt = objc_runtime(env);
  CoreDataState& st = env_state<CoreDataState>(env);
  bool found = false;
  // Starts at the class word of the receiver and goes up through the superclasses, because
  // coredata_install_accessors records the setter under the entity's class while the receiver may
  // be of a class below it. The first match wins.
  for (GuestAddr cls = self ? env_cpu(env).memory().read_u32(self) : 0; cls && !found;) {
    auto it = st.setter_attribute.find(setter_record_key(cls, cmd));
    if (it != st.setter_attribute.end()) {
      key = it->second;
      found = true;
    }
    ClassRecord* r = rt.record(cls);
    cls = r ? r->superclass : 0;
  }
  if (!found) {
    std::string name = objc_selector_name(env, cmd);
    // Without a record the name is worked out: "setAge:" has 7 characters, the 3 after "set" are
    // "Age", and the key is "age". The record is preferred because upper-casing loses information:
    // attributes "age" and "Age" both have the setter "setAge:".
    if (name.size() >= 4 && name.starts_with("set") && name.ends_with(":"))
      key = name.substr(3, name.size() - 4);
    else
      key = name;
    key = map_first(key, false);
  }
  coredata_set_attribute_value(env, self, key, value);
}

GuestAddr method_record(Environment& env, GuestAddr sel, GuestAddr imp) {
  // Three words in the runtime's method layout: selector, type string (0 here) and implementation.
  // It lives in static memory because the class's method table keeps its address.
  GuestAddr m = mem_static_alloc(env, 12);
  env_cpu(env).memory().write_u32(m, sel);
  env_cpu(env).memory().write_u32(m + 4, 0);
  env_cpu(env).memory().write_u32(m + 8, imp);
  return m;
}

}  // namespace

ManagedObjectState* coredata_object_state(Environment& env, GuestAddr obj) {
  return obj ? objc_host_object_get_nsmanagedobject(objc_runtime(env), obj) : nullptr;
}

void coredata_note_pending(Environment& env, GuestAddr context, ManagedObjectContextState& c, GuestAddr obj,
                           CoreDataList list) {
  switch (list) {
    case CoreDataList::Inserted:
      // The rules that keep one entry per object: an object in the pending inserts is not reported
      // as updated as well, since its insertion already announces its values.
      if (!c.pending_inserted.contains(obj)) c.pending_inserted.push(obj);
      break;
    case CoreDataList::Updated:
      if (!c.pending_inserted.contains(obj) && !c.pending_updated.contains(obj)) c.pending_updated.push(obj);
      break;
    case CoreDataList::Deleted:
      c.pending_updated.remove_all(obj);
      // An object inserted and deleted before the changes were announced cancels out: it leaves
      // the pending inserts, remove_all answers a nonzero count, and no deletion is noted. Any
      // other object goes into the pending deletes once.
      if (c.pending_inserted.remove_all(obj) == 0 && !c.pending_deleted.contains(obj)) c.pending_deleted.push(obj);
      break;
  }
  // A change on the main thread is announced at the end of the event: the main run loop's next
  // pass processes the pending changes. Other threads' contexts announce them when they save or
  // process them.
  if (c.pending_scheduled || sched_current_thread_id(env) != 0) return;
  // All three lists can be empty here, when the deletion just noted cancelled an insertion; then
  // there is nothing to announce.
  if (c.pending_inserted.empty() && c.pending_updated.empty() && c.pending_deleted.empty()) return;
  c.pending_scheduled = true;
  ns_schedule_ordered_perform(env, 0, context, objc_intern_selector(env, "processPendingChanges"), 0, 0);
}

void coredata_snapshot_values(Environment& env, GuestAddr obj) {
  ManagedObjectState* s = coredata_object_state(env, obj);
  // Only the first change after a save or refresh takes the snapshot. A later one must not replace
  // it, or the values for a rollback would already be changed ones.
  if (!s || s->committed) return;
  s->committed = s->values;
  // Both maps now hold the same objects and each owns a reference, so changing or releasing one
  // doesn't affect the other.
  for (const auto& [k, v] : *s->committed)
    if (v) objc_retain(env, v);
}

void coredata_forget_snapshot(Environment& env, GuestAddr obj, bool restore) {
  ManagedObjectState* s = coredata_object_state(env, obj);
  if (!s || !s->committed) return;
  // Moved out and reset first, so the object already has no snapshot when the releases below run
  // guest code.
  std::unordered_map<std::string, GuestAddr> committed = std::move(*s->committed);
  s->committed.reset();
  std::vector<GuestAddr> released;
  // After the swap the local map holds the values to drop. With saved {a: 1} and current {a: 2},
  // restoring leaves the object with 1 and releases 2; without restoring it keeps 2 and releases
  // 1. Either way one map's references move and the other's are released.
  if (restore) std::swap(committed, s->values);
  for (const auto& [k, v] : committed)
    if (v) released.push_back(v);
  for (GuestAddr v : released) objc_release(env, v);
}

void coredata_set_attribute_value(Environment& env, GuestAddr obj, const std::string& key, GuestAddr value) {
  // Retained before the old value is let go, so assigning the value that is already there doesn't
  // free it.
  if (value) objc_retain(env, value);
  ManagedObjectState* s = coredata_object_state(env, obj);
  if (!s) env_guest_crash(env, "Core Data attribute setter on an object without an entity");
  GuestAddr context = s->context;
  ManagedObjectContextState* c = context ? objc_host_object_get_nsmanagedobjectcontext(objc_runtime(env), context) : nullptr;
  // While the untracked count is nonzero, or for an object without a context, a write changes the
  // value only: it takes no snapshot and marks nothing as updated.
  bool tracked = c && env_state<CoreDataState>(env).untracked == 0;
  // A saved object keeps the values it had before its first change, for a rollback or a refresh.
  if (tracked && !c->inserted.contains(obj)) coredata_snapshot_values(env, obj);
  s = coredata_object_state(env, obj);
  GuestAddr& slot = s->values[key];
  GuestAddr old = std::exchange(slot, value);
  // This release can run a guest dealloc, so the context's state is looked up again below instead
  // of using the earlier pointer, and the write ends quietly if it is gone.
  if (old) objc_release(env, old);
  if (!tracked) return;
  c = objc_host_object_get_nsmanagedobjectcontext(objc_runtime(env), context);
  if (!c) return;
  // Noted on every write, since the pending lists may have been emptied since the last one. The
  // updated list below lasts longer and takes the object once. The old and new values are not
  // compared: writing an equal value marks the object too.
  coredata_note_pending(env, context, *c, obj, CoreDataList::Updated);
  if (c->inserted.contains(obj) || c->updated.contains(obj)) return;
  c->updated.push(obj);
}

bool coredata_object_in_context_list(Environment& env, GuestAddr obj, CoreDataList list) {
  ManagedObjectState* s = coredata_object_state(env, obj);
  // An object without a context, or whose context has no state, is in no list, so the isInserted,
  // isUpdated and isDeleted methods all answer NO for it.
  if (!s || !s->context) return false;
  ManagedObjectContextState* c = objc_host_object_get_nsmanagedobjectcontext(objc_runtime(env), s->context);
  if (!c) return false;
  switch (list) {
    case CoreDataList::Inserted:
      return c->inserted.contains(obj);
    case CoreDataList::Updated:
      return c->updated.contains(obj);
    case CoreDataList::Deleted:
      return c->deleted.contains(obj);
  }
  return false;
}

GuestAddr coredata_entity_properties(Environment& env, GuestAddr entity) {
  if (GuestAddr list = coredata_bag_get_object(env, entity, "properties")) return list;
  // With neither list there is nothing to build from, and the answer is 0. An entity made in code
  // takes this way until setProperties: is called.
  if (!coredata_bag_get_object(env, entity, kInheritedPropertiesKey)) return 0;
  // The chain up to the nearest entity whose list is made (a root's is its own), walked once and
  // without recursion: a model file can nest its entities as deep as it likes.
  std::vector<GuestAddr> chain;
  std::unordered_set<GuestAddr> seen;
  GuestAddr base = 0;
  for (GuestAddr e = entity; e && seen.insert(e).second;
       e = GuestAddr(coredata_bag_get_number(env, e, "superentity", 0))) {
    // A ready list already includes everything above it, so the walk stops there and leaves that
    // entity out of the chain; its own properties would otherwise be counted twice.
    if (e != entity && (base = coredata_bag_get_object(env, e, "properties"))) break;
    chain.push_back(e);
  }
  std::vector<GuestAddr> list = ns_array_to_vec(env, base);
  std::unordered_set<std::string> names;
  for (GuestAddr p : list) names.insert(coredata_name_text(env, p));
  // Goes from the top of the chain down, so inherited properties come first, and the first of
  // equal names stays. With Root [a], Mid's own [b] and Leaf's own [c, a], Leaf starts from Root's
  // [a], adds b, then c, and skips its own a: [a, b, c].
  for (auto e = chain.rbegin(); e != chain.rend(); ++e)
    for (GuestAddr p : ns_array_to_vec(env, coredata_bag_get_object(env, *e, kInheritedPropertiesKey)))
      if (names.insert(coredata_name_text(env, p)).second) list.push_back(p);
  GuestAddr made = ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), list);
  // Stored so that the next call answers at once. The inherited properties keep the ancestor as
  // their owner, because recording owners never replaces an entry.
  coredata_bag_set_object(env, entity, "properties", made, false);
  // The bag's reference remains, so the returned array is alive but not the caller's to release.
  objc_release(env, made);
  return made;
}

std::vector<std::pair<std::string, uint32_t>> coredata_entity_attributes(Environment& env, GuestAddr entity) {
  std::vector<std::pair<std::string, uint32_t>> out;
  GuestAddr properties = coredata_entity_properties(env, entity);
  if (!properties) return out;
  for (GuestAddr p : ns_array_to_vec(env, properties)) {
    GuestAddr name = coredata_bag_get_object(env, p, "name");
    // A property without a name can't be read by key or given accessors, so it is left out here
    // for all users of the list. The order is that of the properties, with inherited ones first.
    if (!name) continue;
    std::string text = ns_string_to_utf8(env, name);
    out.emplace_back(std::move(text), coredata_bag_get_number(env, p, "attributeType", 0));
  }
  return out;
}

std::optional<GuestAddr> coredata_model_entity_named(Environment& env, GuestAddr model, std::string_view wanted) {
  GuestAddr entities = coredata_bag_get_object(env, model, "entities");
  if (!entities) return std::nullopt;
  // The first entity with the name wins. nullopt covers both a model without entities and a name
  // that none of them has; the callers decide whether that is nil or an exception.
  for (GuestAddr e : ns_array_to_vec(env, entities))
    if (coredata_name_text(env, e) == wanted) return e;
  return std::nullopt;
}

// An entity whose class name names no class makes its objects as NSManagedObject, and says so
// once per entity, as the device logs it.
GuestAddr coredata_entity_class(Environment& env, GuestAddr entity) {
  GuestAddr name = coredata_bag_get_object(env, entity, "managedObjectClassName");
  // An entity that names no class is the ordinary case and gives no warning, unlike one whose
  // named class can't be found.
  if (!name) return objc_class_by_name(env, "NSManagedObject");
  std::string text = ns_string_to_utf8(env, name);
  std::optional<GuestAddr> cls = objc_find_class_by_name(objc_runtime(env), text);
  if (cls) return *cls;
  // insert reports true only the first time this entity is added, which is what limits the message
  // to one for each entity.
  if (env_state<CoreDataState>(env).warned_missing_class.insert(entity).second)
    ns_log_write(env, "CoreData: warning: Unable to load class named '" + text + "' for entity '" +
                          coredata_name_text(env, entity) +
                          "'.  Class not found, using default NSManagedObject instead.");
  return objc_class_by_name(env, "NSManagedObject");
}

// Runs for every object made, and is cheap to repeat: selectors already in the class's method map
// are skipped and the cache is left alone. It returns the class so that a caller can make
// instances of it.
GuestAddr coredata_install_accessors(Environment& env, GuestAddr entity) {
  GuestAddr cls = coredata_entity_class(env, entity);
  std::vector<std::pair<std::string, uint32_t>> attributes = coredata_entity_attributes(env, entity);
  CoreDataState& st = env_state<CoreDataState>(env);
  // Two trampolines, one for getters and one for setters, are registered on first use and shared
  // by all attributes of all entities. The implementations tell the attributes apart by the
  // selector.
  if (!st.getter_imp) {
    st.getter_imp = dyld_trampoline_address(
        dyld_register_host_trampoline(env, "<Core Data attribute getter>", host_fn<&coredata_attribute_getter>));
    st.setter_imp = dyld_trampoline_address(
        dyld_register_host_trampoline(env, "<Core Data attribute setter>", host_fn<&coredata_attribute_setter>));
  }
  ObjcRuntime& rt = objc_runtime(env);
  bool added = false;
  for (const auto& [name, type] : attributes) {
    if (name.empty()) continue;
    GuestAddr getter = objc_intern_selector(env, name);
    // For an attribute "age" the selectors are "age" and "setAge:".
    GuestAddr setter = objc_intern_selector(env, "set" + map_first(name, true) + ":");
    for (auto [sel, imp] : {std::pair{getter, st.getter_imp}, std::pair{setter, st.setter_imp}}) {
      ClassRecord* r = rt.record(cls);
      // Only the class's own methods are checked: an accessor that the class defines itself is
      // kept, while a method it merely inherits doesn't stop the install.
      if (!r || r->methods.contains(sel)) continue;
      GuestAddr m = method_record(env, sel, imp);
      // The record is fetched again because method_record has allocated guest memory since the
      // check above.
      rt.record(cls)->methods[sel] = MethodEntry{imp, m};
      // The exact attribute name is kept for the setter, where the selector alone can't tell
      // whether its first letter was upper case. A getter needs no record, as its selector is the
      // name.
      if (sel == setter) st.setter_attribute.emplace(setter_record_key(cls, sel), name);
      added = true;
    }
  }
  // Only a pass that changed a method map can leave the cache stale.
  if (added) objc_invalidate_method_cache(rt);
  return cls;
}

GuestAddr coredata_send_to_nsobject(Environment& env, GuestAddr receiver, std::string_view selector,
                                    std::span<const uint32_t> words) {
  GuestAddr sel = objc_intern_selector(env, selector);
  GuestAddr root = objc_class_by_name(env, "NSObject");
  // The lookup starts at NSObject, not at the receiver's class. The key-value methods of
  // NSManagedObject fall back to this function, and an ordinary send would come straight back to
  // them without end.
  std::optional<GuestAddr> imp = objc_cached_method_lookup(objc_runtime(env), root, sel);
  GuestAddr target = imp ? *imp : objc_resolve_unrecognized(env, receiver, root, sel, false).imp;
  // Laid out as for any method call: the receiver, the selector, then the arguments. The receiver
  // is still the managed object, so NSObject's code works on it.
  std::vector<uint32_t> args{receiver, sel};
  args.insert(args.end(), words.begin(), words.end());
  return objc_call_imp(env, target, args).first;
}

namespace {

bool is_entity_attribute(Environment& env, GuestAddr obj, const std::string& key) {
  ManagedObjectState* s = coredata_object_state(env, obj);
  if (!s) return false;
  // The list includes inherited attributes. An object without state has none, so its keys go to
  // NSObject's handling.
  for (const auto& a : coredata_entity_attributes(env, s->entity))
    if (a.first == key) return true;
  return false;
}

GuestAddr ManagedObject_initWithEntity(Environment& env, GuestAddr self, GuestAddr, GuestAddr entity, GuestAddr context) {
  if (!entity) {
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "-[NSManagedObject initWithEntity:insertIntoManagedObjectContext:]: nil entity");
  }
  // The accessors have to be in place before awakeFromInsert is sent below, as that method often
  // sets attributes.
  coredata_install_accessors(env, entity);
  // The object owns its entity until dealloc. The context is stored as a bare address, so an
  // object doesn't keep its context alive.
  objc_retain(env, entity);
  objc_host_object_insert_nsmanagedobject(objc_runtime(env), self, ManagedObjectState{{}, entity, context, {}});
  if (ManagedObjectContextState* c =
          context ? objc_host_object_get_nsmanagedobjectcontext(objc_runtime(env), context) : nullptr) {
    // The context's inserted list holds its own reference, so an unsaved object stays alive even
    // when the guest drops it.
    objc_retain(env, self);
    c->inserted.push(self);
    coredata_note_pending(env, context, *c, self, CoreDataList::Inserted);
  }
  // The object is told once, when it is made, whether or not a context takes it.
  objc_send_named(env, self, "awakeFromInsert");
  return self;
}
GuestAddr ManagedObject_entity(Environment& env, GuestAddr self, GuestAddr) {
  ManagedObjectState* s = coredata_object_state(env, self);
  return s ? s->entity : 0;
}
GuestAddr ManagedObject_managedObjectContext(Environment& env, GuestAddr self, GuestAddr) {
  ManagedObjectState* s = coredata_object_state(env, self);
  return s ? s->context : 0;
}
GuestAddr ManagedObject_primitiveValueForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  ManagedObjectState* s = coredata_object_state(env, self);
  if (!s) return 0;
  // Reads the stored value without a message to the object. An unknown key and an attribute never
  // set both answer nil here, with no exception.
  auto it = s->values.find(ns_string_to_utf8(env, key));
  return it == s->values.end() ? 0 : it->second;
}
GuestAddr ManagedObject_valueForKey(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr key) {
  // The entity's attributes are answered from the stored values. Any other key, such as a plain
  // property of a guest subclass, goes to NSObject's valueForKey:, which deals with unknown keys
  // too.
  if (is_entity_attribute(env, self, ns_string_to_utf8(env, key)))
    return ManagedObject_primitiveValueForKey(env, self, cmd, key);
  uint32_t words[] = {key};
  return coredata_send_to_nsobject(env, self, "valueForKey:", words);
}
void ManagedObject_setValueForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr value, GuestAddr key) {
  std::string text = ns_string_to_utf8(env, key);
  // An attribute is written with change tracking, as the generated setter does it; any other key
  // goes to NSObject's setValue:forKey:.
  if (is_entity_attribute(env, self, text)) return coredata_set_attribute_value(env, self, text, value);
  uint32_t words[] = {value, key};
  coredata_send_to_nsobject(env, self, "setValue:forKey:", words);
}
void ManagedObject_setPrimitiveValueForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr value, GuestAddr key) {
  // Checked before the value is retained, so a call on an object without state leaves no stray
  // reference.
  if (!coredata_object_state(env, self)) return;
  std::string text = ns_string_to_utf8(env, key);
  if (value) objc_retain(env, value);
  ManagedObjectState* s = coredata_object_state(env, self);
  // Only the value changes: unlike coredata_set_attribute_value this takes no snapshot and notes
  // no update, so the object isn't listed as changed by it. The key isn't checked against the
  // entity either.
  GuestAddr old = std::exchange(s->values[text], value);
  if (old) objc_release(env, old);
}
bool ManagedObject_isInserted(Environment& env, GuestAddr self, GuestAddr) {
  return coredata_object_in_context_list(env, self, CoreDataList::Inserted);
}
bool ManagedObject_isUpdated(Environment& env, GuestAddr self, GuestAddr) {
  return coredata_object_in_context_list(env, self, CoreDataList::Updated);
}
bool ManagedObject_isDeleted(Environment& env, GuestAddr self, GuestAddr) {
  return coredata_object_in_context_list(env, self, CoreDataList::Deleted);
}
bool ManagedObject_hasChanges(Environment& env, GuestAddr self, GuestAddr cmd) {
  // True when the object is in at least one of its context's three lists. That depends on writes
  // and not on values, so an object can have changes while changedValues is empty.
  return ManagedObject_isInserted(env, self, cmd) || ManagedObject_isUpdated(env, self, cmd) ||
         ManagedObject_isDeleted(env, self, cmd);
}
GuestAddr ManagedObject_description(Environment& env, GuestAddr self, GuestAddr) {
  ManagedObjectState* s = coredata_object_state(env, self);
  // An object without state is described with an empty entity name, as coredata_name_text accepts
  // address 0.
  GuestAddr entity = s ? s->entity : 0;
  std::string text = "<NSManagedObject " + hex_text(self) + " entity " + coredata_name_text(env, entity) + ">";
  return objc_autorelease(env, ns_string_from_utf8(env, text));
}
void ManagedObject_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> owned;
  GuestAddr entity = 0;
  if (ManagedObjectState* s = coredata_object_state(env, self)) {
    for (const auto& [k, v] : s->values)
      if (v) owned.push_back(v);
    // The state is emptied before anything is released, so that a dealloc that reaches back to
    // this object finds no values that are about to go.
    s->values.clear();
    entity = std::exchange(s->entity, 0);
  }
  for (GuestAddr v : owned) objc_release(env, v);
  // Drops the snapshot's own references as well, when there is one. The entity is released after
  // all values, and the object is freed last because its state is needed up to here.
  coredata_forget_snapshot(env, self, false);
  if (entity) objc_release(env, entity);
  objc_free_object(env, self);
}

// NSNull takes the place of nil in the dictionaries below, which can't hold nil.
GuestAddr null_object(Environment& env) { return objc_send_class_message(env, "NSNull", "null", {}).first; }

// The attribute names of the object's entity, in property order.
std::vector<std::string> attribute_names(Environment& env, GuestAddr obj) {
  std::vector<std::string> names;
  if (ManagedObjectState* s = coredata_object_state(env, obj))
    for (auto& a : coredata_entity_attributes(env, s->entity))
      if (!a.first.empty()) names.push_back(std::move(a.first));
  return names;
}

// The attributes whose value changed since the object was last saved, with their new values
// (NSNull for nil); every attribute with a value for an object not yet saved.
GuestAddr ManagedObject_changedValues(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<NsPair> pairs;
  ManagedObjectState* s = coredata_object_state(env, self);
  bool inserted = coredata_object_in_context_list(env, self, CoreDataList::Inserted);
  // A saved object without a snapshot hasn't been changed through the tracked path, so the
  // dictionary stays empty without a comparison.
  if (s && (inserted || s->committed)) {
    GuestAddr equal = objc_intern_selector(env, "isEqual:");
    for (const std::string& name : attribute_names(env, self)) {
      // Read again on every round, because the isEqual: message below can run guest code between
      // two attributes.
      s = coredata_object_state(env, self);
      auto now_it = s->values.find(name);
      GuestAddr now = now_it == s->values.end() ? 0 : now_it->second;
      if (inserted) {
        if (now) pairs.emplace_back(ns_string_new_autoreleased(env, name), now);
        continue;
      }
      auto was_it = s->committed->find(name);
      GuestAddr was = was_it == s->committed->end() ? 0 : was_it->second;
      // Equal when both are the same object or both nil, or when isEqual: says so in its low byte.
      // An attribute saved as 5, set to 7 and then to another number object of 5 is therefore not
      // reported, though isUpdated still answers YES.
      bool same = now == was || (now && was && (objc_send_message(env, now, equal, {was}).first & 0xFF));
      if (!same) pairs.emplace_back(ns_string_new_autoreleased(env, name), now ? now : null_object(env));
    }
  }
  return objc_autorelease(env, ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), pairs));
}

// The values as last saved or loaded (NSNull for nil) of the keys, every attribute for nil keys;
// an object not yet saved has none.
GuestAddr ManagedObject_committedValuesForKeys(Environment& env, GuestAddr self, GuestAddr, GuestAddr keys) {
  std::vector<NsPair> pairs;
  ManagedObjectState* s = coredata_object_state(env, self);
  // For an object still listed as inserted the dictionary is empty even when keys are given.
  if (s && !coredata_object_in_context_list(env, self, CoreDataList::Inserted)) {
    std::vector<std::string> names;
    if (keys)
      for (GuestAddr k : ns_array_to_vec(env, keys)) names.push_back(ns_string_to_utf8(env, k));
    else
      names = attribute_names(env, self);
    for (const std::string& name : names) {
      s = coredata_object_state(env, self);
      // Without a snapshot nothing was changed under tracking, so the current values are the
      // committed ones.
      const auto& values = s->committed ? *s->committed : s->values;
      auto it = values.find(name);
      GuestAddr v = it == values.end() ? 0 : it->second;
      // Every requested name gets an entry, so a key that the entity doesn't have answers NSNull
      // too.
      pairs.emplace_back(ns_string_new_autoreleased(env, name), v ? v : null_object(env));
    }
  }
  return objc_autorelease(env, ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), pairs));
}

// The object's mandatory attributes must have values. An attribute whose model gives a default
// value is left alone: new objects start without their defaults here, where the device fills
// them in, so such an attribute is not held against the app.
bool validate_mandatory(Environment& env, GuestAddr self, GuestAddr error_out) {
  ManagedObjectState* s = coredata_object_state(env, self);
  // An object without state has no entity to check against and passes.
  if (!s) return true;
  std::vector<GuestAddr> errors;
  GuestAddr entity = s->entity;
  for (GuestAddr p : ns_array_to_vec(env, coredata_entity_properties(env, entity))) {
    GuestAddr name = coredata_bag_get_object(env, p, "name");
    // The flag falls back to optional, as isOptional does, so only attributes explicitly set to
    // not optional are checked.
    if (!name || coredata_bag_get_number(env, p, "optional", 1) != 0 || coredata_bag_get_object(env, p, "defaultValue"))
      continue;
    s = coredata_object_state(env, self);
    auto it = s->values.find(ns_string_to_utf8(env, name));
    // Having an entry is not enough: setting an attribute to nil leaves its entry in place with 0,
    // and that counts as missing.
    if (it != s->values.end() && it->second) continue;
    NsPair pairs[] = {{ns_string_intern(env, "NSValidationErrorObject"), self},
                      {ns_string_intern(env, "NSValidationErrorKey"), name},
                      {ns_string_intern(env, "NSLocalizedDescription"),
                       ns_string_new_autoreleased(env, "The operation couldn\u2019t be completed. (Cocoa error 1570.)")}};
    // The loop goes on after the first missing value, so the caller learns of all of them at once.
    errors.push_back(coredata_error(env, 1570, pairs));
  }
  if (errors.empty()) return true;
  // The guest may pass a null error pointer; then only the answer NO is given.
  if (error_out) env_memory(env).write_u32(error_out, coredata_combined_error(env, errors));
  return false;
}
bool ManagedObject_validateForInsert(Environment& env, GuestAddr self, GuestAddr, GuestAddr error_out) {
  return validate_mandatory(env, self, error_out);
}



// ---- entity lookups through a context

std::optional<GuestAddr> model_of_context(Environment& env, GuestAddr context) {
  // Follows context, coordinator and model, and gives nullopt at the first missing link. The two
  // class methods below share it but treat the gaps differently.
  GuestAddr coordinator = coredata_context_coordinator(env, context);
  if (!coordinator) return std::nullopt;
  PersistentStoreState* p = objc_host_object_get_nspersistentstorecoordinator(objc_runtime(env), coordinator);
  if (!p || !p->model) return std::nullopt;
  return p->model;
}
GuestAddr Entity_class_entityForName(Environment& env, GuestAddr, GuestAddr, GuestAddr name, GuestAddr context) {
  std::optional<GuestAddr> model = model_of_context(env, context);
  if (!model) {
    objc_raise_exception(env, "NSInternalInconsistencyException",
                         "+entityForName: could not locate an NSManagedObjectModel");
  }
  // A missing model is an exception, but an unknown name in a model that is there just answers
  // nil.
  return coredata_model_entity_named(env, *model, ns_string_to_utf8(env, name)).value_or(0);
}
GuestAddr Entity_class_insertNewObject(Environment& env, GuestAddr, GuestAddr, GuestAddr name, GuestAddr context) {
  std::string text = ns_string_to_utf8(env, name);
  std::optional<GuestAddr> model = model_of_context(env, context);
  std::optional<GuestAddr> entity = model ? coredata_model_entity_named(env, *model, text) : std::nullopt;
  // Here a missing model and an unknown name both end in the same exception, because the method
  // has promised a new object.
  if (!entity) {
    objc_raise_exception(env, "NSInternalInconsistencyException",
                         "+insertNewObjectForEntityForName: could not locate an entity named '" + text +
                             "' in this model");
  }
  GuestAddr obj = objc_alloc_instance(env, coredata_entity_class(env, *entity));
  // Sent as a message rather than called directly, so that a guest subclass's own initializer
  // runs. It may answer another object or nil, so only its result is used from here on.
  GuestAddr r = objc_send_message(env, obj, objc_intern_selector(env, "initWithEntity:insertIntoManagedObjectContext:"),
                                  {*entity, context})
                    .first;
  // The inserted list has its own reference, so the object outlives the autorelease pool even when
  // the guest doesn't retain it.
  return r ? objc_autorelease(env, r) : 0;
}

// Every selector wired to a Bag_ function must match a getter or setter in kSettings, as
// appropriate. Copying goes to the retain-self stub, so a copied array of descriptions still holds
// the same objects and their recorded owners stay right.
constexpr HostMethod kPropertyInstance[] = {
    {"name", host_fn<&Bag_getObject>},
    {"setName:", host_fn<&Bag_setObject>},
    {"isOptional", host_fn<&Bag_getNumber>},
    {"setOptional:", host_fn<&Bag_setNumber>},
    {"isTransient", host_fn<&Bag_getNumber>},
    {"setTransient:", host_fn<&Bag_setNumber>},
    {"isIndexed", host_fn<&Bag_getNumber>},
    {"setIndexed:", host_fn<&Bag_setNumber>},
    {"userInfo", host_fn<&Bag_getObject>},
    {"setUserInfo:", host_fn<&Bag_setObject>},
    {"entity", host_fn<&Property_entity>},
    {"renamingIdentifier", host_fn<&Bag_getObject>},
    {"setRenamingIdentifier:", host_fn<&Bag_setObject>},
    {"versionHashModifier", host_fn<&Bag_getObject>},
    {"setVersionHashModifier:", host_fn<&Bag_setObject>},
    {"validationPredicates", host_fn<&Bag_getArray>},
    {"validationWarnings", host_fn<&Bag_getArray>},
    {"setValidationPredicates:withValidationWarnings:", host_fn<&Property_setValidationPredicates>},
    {"versionHash", host_fn<&Property_versionHash>},
    {"encodeWithCoder:", host_fn<&Bag_encodeWithCoder>},
    {"initWithCoder:", host_fn<&Bag_initWithCoder>},
    {"copyWithZone:", &host_stub_retain_self},
    {"dealloc", host_fn<&coredata_bag_dealloc>},
};
// Only what attributes add. Name, flags, archiving and dealloc come from NSPropertyDescription,
// its superclass in coredata_model_classes.
constexpr HostMethod kAttributeInstance[] = {
    {"attributeType", host_fn<&Bag_getNumber>},
    {"setAttributeType:", host_fn<&Bag_setNumber>},
    {"attributeValueClassName", host_fn<&Bag_getObject>},
    {"setAttributeValueClassName:", host_fn<&Bag_setObject>},
    {"defaultValue", host_fn<&Bag_getObject>},
    {"setDefaultValue:", host_fn<&Bag_setObject>},
    {"valueTransformerName", host_fn<&Bag_getObject>},
    {"setValueTransformerName:", host_fn<&Bag_setObject>},
    {"allowsExternalBinaryDataStorage", host_fn<&Bag_getNumber>},
    {"setAllowsExternalBinaryDataStorage:", host_fn<&Bag_setNumber>},
};
constexpr HostMethod kEntityClass[] = {
    {"entityForName:inManagedObjectContext:", host_fn<&Entity_class_entityForName>},
    {"insertNewObjectForEntityForName:inManagedObjectContext:", host_fn<&Entity_class_insertNewObject>},
};
// The properties getter is special because the list may have to be built first; the setter is the
// plain one. attributesByName and propertiesByName share a function, as attributes are the only
// properties the loader makes. dealloc is the entity's own, which clears the children's back
// references before the bag goes.
constexpr HostMethod kEntityInstance[] = {
    {"name", host_fn<&Bag_getObject>},
    {"setName:", host_fn<&Bag_setObject>},
    {"managedObjectClassName", host_fn<&Bag_getObject>},
    {"setManagedObjectClassName:", host_fn<&Bag_setObject>},
    {"versionHashModifier", host_fn<&Bag_getObject>},
    {"setVersionHashModifier:", host_fn<&Bag_setObject>},
    {"properties", host_fn<&Entity_properties>},
    {"setProperties:", host_fn<&Bag_setObject>},
    {"attributesByName", host_fn<&Entity_attributesByName>},
    {"propertiesByName", host_fn<&Entity_attributesByName>},
    {"userInfo", host_fn<&Bag_getObject>},
    {"setUserInfo:", host_fn<&Bag_setObject>},
    {"isAbstract", host_fn<&Bag_getNumber>},
    {"setAbstract:", host_fn<&Bag_setNumber>},
    {"superentity", host_fn<&Entity_superentity>},
    {"subentities", host_fn<&Entity_subentities>},
    {"setSubentities:", host_fn<&Entity_setSubentities>},
    {"subentitiesByName", host_fn<&Entity_subentitiesByName>},
    {"versionHash", host_fn<&Entity_versionHash>},
    {"managedObjectModel", host_fn<&Entity_managedObjectModel>},
    {"isKindOfEntity:", host_fn<&Entity_isKindOfEntity>},
    {"relationshipsByName", host_fn<&Entity_relationshipsByName>},
    {"relationshipsWithDestinationEntity:", host_fn<&Entity_relationshipsWithDestination>},
    {"renamingIdentifier", host_fn<&Bag_getObject>},
    {"setRenamingIdentifier:", host_fn<&Bag_setObject>},
    {"compoundIndexes", host_fn<&Bag_getArray>},
    {"setCompoundIndexes:", host_fn<&Bag_setObject>},
    {"countByEnumeratingWithState:objects:count:", host_fn<&Entity_countByEnumerating>},
    {"encodeWithCoder:", host_fn<&Bag_encodeWithCoder>},
    {"initWithCoder:", host_fn<&Bag_initWithCoder>},
    {"copyWithZone:", &host_stub_retain_self},
    {"dealloc", host_fn<&Entity_dealloc>},
};
// The two methods for store metadata make the same merged model as the others, then answer nil
// when its hashes don't match the metadata.
constexpr HostMethod kModelClass[] = {
    {"mergedModelFromBundles:", host_fn<&coredata_model_merged_from_bundles>},
    {"modelByMergingModels:", host_fn<&coredata_model_by_merging>},
    {"mergedModelFromBundles:forStoreMetadata:", host_fn<&Model_class_mergedForMetadata>},
    {"modelByMergingModels:forStoreMetadata:", host_fn<&Model_class_mergingForMetadata>},
};
constexpr HostMethod kModelInstance[] = {
    {"initWithContentsOfURL:", host_fn<&coredata_model_init_with_url>},
    {"entities", host_fn<&Bag_getObject>},
    {"setEntities:", host_fn<&Bag_setObject>},
    {"versionIdentifiers", host_fn<&Bag_getObject>},
    {"setVersionIdentifiers:", host_fn<&Bag_setObject>},
    {"entitiesByName", host_fn<&Model_entitiesByName>},
    {"configurations", host_fn<&Model_configurations>},
    {"entityVersionHashesByName", host_fn<&Model_entityVersionHashesByName>},
    {"isConfiguration:compatibleWithStoreMetadata:", host_fn<&Model_isConfigurationCompatible>},
    {"entitiesForConfiguration:", host_fn<&Model_entitiesForConfiguration>},
    {"setEntities:forConfiguration:", host_fn<&Model_setEntitiesForConfiguration>},
    {"fetchRequestTemplateForName:", host_fn<&Model_fetchRequestTemplate>},
    {"setFetchRequestTemplate:forName:", host_fn<&Model_setFetchRequestTemplate>},
    {"fetchRequestTemplatesByName", host_fn<&Model_fetchRequestTemplatesByName>},
    {"fetchRequestFromTemplateWithName:substitutionVariables:", host_fn<&Model_fetchRequestFromTemplate>},
    {"localizationDictionary", host_fn<&Bag_getObject>},
    {"setLocalizationDictionary:", host_fn<&Bag_setObject>},
    {"countByEnumeratingWithState:objects:count:", host_fn<&Model_countByEnumerating>},
    {"encodeWithCoder:", host_fn<&Bag_encodeWithCoder>},
    {"initWithCoder:", host_fn<&Bag_initWithCoder>},
    {"copyWithZone:", &host_stub_retain_self},
    {"dealloc", host_fn<&coredata_bag_dealloc>},
};
constexpr HostMethod kFetchRequestClass[] = {
    {"fetchRequestWithEntityName:", host_fn<&FetchRequest_class_withEntityName>},
};
// Unlike the descriptions, a request is really copied, so that a copy can be changed without
// touching the original; the templates depend on that. setEntity: has its own function because it
// sets the entity's name too.
constexpr HostMethod kFetchRequestInstance[] = {
    {"initWithEntityName:", host_fn<&FetchRequest_initWithEntityName>},
    {"entity", host_fn<&Bag_getObject>},
    {"setEntity:", host_fn<&FetchRequest_setEntity>},
    {"entityName", host_fn<&Bag_getObject>},
    {"setEntityName:", host_fn<&Bag_setObject>},
    {"predicate", host_fn<&Bag_getObject>},
    {"setPredicate:", host_fn<&Bag_setObject>},
    {"sortDescriptors", host_fn<&Bag_getObject>},
    {"setSortDescriptors:", host_fn<&Bag_setObject>},
    {"fetchLimit", host_fn<&Bag_getNumber>},
    {"setFetchLimit:", host_fn<&Bag_setNumber>},
    {"fetchOffset", host_fn<&Bag_getNumber>},
    {"setFetchOffset:", host_fn<&Bag_setNumber>},
    {"fetchBatchSize", host_fn<&Bag_getNumber>},
    {"setFetchBatchSize:", host_fn<&Bag_setNumber>},
    {"returnsObjectsAsFaults", host_fn<&Bag_getNumber>},
    {"setReturnsObjectsAsFaults:", host_fn<&Bag_setNumber>},
    {"resultType", host_fn<&Bag_getNumber>},
    {"setResultType:", host_fn<&Bag_setNumber>},
    {"includesPendingChanges", host_fn<&Bag_getNumber>},
    {"setIncludesPendingChanges:", host_fn<&Bag_setNumber>},
    {"includesPropertyValues", host_fn<&Bag_getNumber>},
    {"setIncludesPropertyValues:", host_fn<&Bag_setNumber>},
    {"includesSubentities", host_fn<&Bag_getNumber>},
    {"setIncludesSubentities:", host_fn<&Bag_setNumber>},
    {"returnsDistinctResults", host_fn<&Bag_getNumber>},
    {"setReturnsDistinctResults:", host_fn<&Bag_setNumber>},
    {"shouldRefreshRefetchedObjects", host_fn<&Bag_getNumber>},
    {"setShouldRefreshRefetchedObjects:", host_fn<&Bag_setNumber>},
    {"propertiesToFetch", host_fn<&Bag_getObject>},
    {"setPropertiesToFetch:", host_fn<&Bag_setObject>},
    {"propertiesToGroupBy", host_fn<&Bag_getObject>},
    {"setPropertiesToGroupBy:", host_fn<&Bag_setObject>},
    {"havingPredicate", host_fn<&Bag_getObject>},
    {"setHavingPredicate:", host_fn<&Bag_setObject>},
    {"relationshipKeyPathsForPrefetching", host_fn<&Bag_getObject>},
    {"setRelationshipKeyPathsForPrefetching:", host_fn<&Bag_setObject>},
    {"affectedStores", host_fn<&Bag_getObject>},
    {"setAffectedStores:", host_fn<&Bag_setObject>},
    {"copyWithZone:", host_fn<&FetchRequest_copyWithZone>},
    {"encodeWithCoder:", host_fn<&Bag_encodeWithCoder>},
    {"initWithCoder:", host_fn<&Bag_initWithCoder>},
    {"dealloc", host_fn<&coredata_bag_dealloc>},
};
// The configuration name and the coordinator have no setters: both are written by the initializer,
// and the coordinator is read through its own function because it is stored as a number.
constexpr HostMethod kStoreInstance[] = {
    {"URL", host_fn<&Bag_getObject>},
    {"setURL:", host_fn<&Bag_setObject>},
    {"type", host_fn<&Bag_getObject>},
    {"setType:", host_fn<&Bag_setObject>},
    {"options", host_fn<&Bag_getObject>},
    {"setOptions:", host_fn<&Bag_setObject>},
    {"identifier", host_fn<&Bag_getObject>},
    {"setIdentifier:", host_fn<&Bag_setObject>},
    {"initWithPersistentStoreCoordinator:configurationName:URL:options:", host_fn<&Store_initWithCoordinator>},
    {"persistentStoreCoordinator", host_fn<&Store_coordinator>},
    {"configurationName", host_fn<&Bag_getObject>},
    {"isReadOnly", host_fn<&Bag_getNumber>},
    {"setReadOnly:", host_fn<&Bag_setNumber>},
    {"metadata", host_fn<&Bag_getObject>},
    {"setMetadata:", host_fn<&Bag_setObject>},
    {"loadMetadata:", &host_stub_return_yes},
    {"didAddToPersistentStoreCoordinator:", &host_stub_return_void},
    {"willRemoveFromPersistentStoreCoordinator:", &host_stub_return_void},
    {"dealloc", host_fn<&coredata_bag_dealloc>},
};
constexpr HostMethod kStoreClass[] = {
    {"metadataForPersistentStoreWithURL:error:", host_fn<&Store_class_metadata>},
    {"setMetadata:forPersistentStoreWithURL:error:", host_fn<&Store_class_setMetadata>},
};
// validateForUpdate: makes the same check as validateForInsert:. The notifications such as
// willSave are stubs, which gives a guest subclass that overrides them a method to reach through
// super. isFault answers zero, as values are held in the object's state.
constexpr HostMethod kManagedObjectInstance[] = {
    {"initWithEntity:insertIntoManagedObjectContext:", host_fn<&ManagedObject_initWithEntity>},
    {"entity", host_fn<&ManagedObject_entity>},
    {"managedObjectContext", host_fn<&ManagedObject_managedObjectContext>},
    {"valueForKey:", host_fn<&ManagedObject_valueForKey>},
    {"setValue:forKey:", host_fn<&ManagedObject_setValueForKey>},
    {"primitiveValueForKey:", host_fn<&ManagedObject_primitiveValueForKey>},
    {"setPrimitiveValue:forKey:", host_fn<&ManagedObject_setPrimitiveValueForKey>},
    {"isInserted", host_fn<&ManagedObject_isInserted>},
    {"isUpdated", host_fn<&ManagedObject_isUpdated>},
    {"isDeleted", host_fn<&ManagedObject_isDeleted>},
    {"hasChanges", host_fn<&ManagedObject_hasChanges>},
    {"description", host_fn<&ManagedObject_description>},
    {"dealloc", host_fn<&ManagedObject_dealloc>},
    {"changedValues", host_fn<&ManagedObject_changedValues>},
    {"committedValuesForKeys:", host_fn<&ManagedObject_committedValuesForKeys>},
    {"validateForInsert:", host_fn<&ManagedObject_validateForInsert>},
    {"validateForUpdate:", host_fn<&ManagedObject_validateForInsert>},
    {"validateForDelete:", &host_stub_return_yes},
    {"awakeFromInsert", &host_stub_return_void},
    {"awakeFromFetch", &host_stub_return_void},
    {"awakeFromSnapshotEvents:", &host_stub_return_void},
    {"willSave", &host_stub_return_void},
    {"didSave", &host_stub_return_void},
    {"prepareForDeletion", &host_stub_return_void},
    {"willTurnIntoFault", &host_stub_return_void},
    {"didTurnIntoFault", &host_stub_return_void},
    {"willAccessValueForKey:", &host_stub_return_void},
    {"didAccessValueForKey:", &host_stub_return_void},
    {"isFault", &host_stub_return_zero},
    {"faultingState", &host_stub_return_zero},
};
constexpr HostMethod kManagedObjectClass[] = {
    {"contextShouldIgnoreUnmodeledPropertyChanges", &host_stub_return_yes},
};

}  // namespace

std::span<const HostClassDescriptor> coredata_model_classes() {
  // Static, so that the returned span stays valid after the call. NSAttributeDescription comes
  // after NSPropertyDescription, the superclass it names; the other classes are directly below
  // NSObject.
  static constexpr HostClassDescriptor kClasses[] = {
      {"NSPropertyDescription", {}, kPropertyInstance, "NSObject"},
      {"NSAttributeDescription", {}, kAttributeInstance, "NSPropertyDescription"},
      {"NSEntityDescription", kEntityClass, kEntityInstance, "NSObject"},
      {"NSManagedObjectModel", kModelClass, kModelInstance, "NSObject"},
      {"NSFetchRequest", kFetchRequestClass, kFetchRequestInstance, "NSObject"},
      {"NSPersistentStore", kStoreClass, kStoreInstance, "NSObject"},
      {"NSManagedObject", kManagedObjectClass, kManagedObjectInstance, "NSObject"},
  };
  return kClasses;
}

}  // namespace vh
