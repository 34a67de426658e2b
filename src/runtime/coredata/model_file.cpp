/*
 * Turns the bytes of a keyed archive of an NSManagedObjectModel into a CoreDataFileModel, or into
 * a text that says why they are none. coredata_model_read has the archive parsed, then runs one
 * ModelReader over the decoded objects. The reader goes in three passes: it files every entity
 * under its index, then reads each entity's settings and attributes, and last resolves and checks
 * the links between superentities and subentities, which need the complete index. Any
 * contradiction on the way throws NotAModel, which coredata_model_read catches and turns into
 * text, so a caller gets a whole model or a reason and no half-read model.
 */
#include "runtime/coredata/model_file.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "common/archive_read.h"

namespace vh {

namespace {

// Why an archive is no model; thrown inside the reader only and answered as its failure text.
struct NotAModel {
  // The bare reason; coredata_model_read puts "no model: " in front of it.
  std::string why;
};

// Values nested deeper than this in a default value or user info make the archive no model.
constexpr size_t kMaxValueDepth = 64;

// Reads one archive once. It borrows the archive, which must outlive the reader, and gathers state
// in index_ and open_ as it goes. A second read() on the same reader would find its entities in
// index_ already and fail them as filed twice.
class ModelReader {
 public:
  explicit ModelReader(const DecodedArchive& a) : a_(a) {}

  CoreDataFileModel read() {
    std::optional<uint64_t> root = object_of(a_.lookup(a_.top, "root"), "the archive's root");
    if (!root || class_of(*root) != "NSManagedObjectModel") fail("the archive's root is no NSManagedObjectModel");
    std::optional<uint64_t> entities = object_of(a_.lookup(*root, "NSEntities"), "NSEntities");
    if (!entities) fail("the model has no NSEntities");
    CoreDataFileModel model;
    std::vector<uint64_t> objects;
    for (const auto& [name, object] : dictionary(*entities, "NSEntities")) {
      if (class_of(object) != "NSEntityDescription") fail("NSEntities holds a " + shown_class(object));
      if (index_.count(object)) fail("the entity " + name + " is filed twice");
      CoreDataFileEntity e;
      e.name = required_text(object, "NSEntityName");
      if (e.name != name) fail("the entity " + e.name + " is filed under " + name);
      // The index is taken before the push_back below, so the first entity gets 0. objects,
      // model.entities and the numbers in index_ stay in step: objects[i] is the archive object of
      // model.entities[i], which the later passes rely on.
      index_.emplace(object, model.entities.size());
      objects.push_back(object);
      model.entities.push_back(std::move(e));
    }
    // Starts once model.entities has stopped growing, so the references handed to read_entity stay
    // valid. The hierarchy check follows because a superentity may come later in the dictionary
    // than the entities that name it.
    for (size_t i = 0; i < objects.size(); i++) read_entity(objects[i], model.entities[i]);
    check_hierarchy(model, objects);
    if (std::optional<uint64_t> set = object_of(a_.lookup(*root, "NSVersionIdentifiers"), "NSVersionIdentifiers")) {
      for (const ArchiveValue& member : members(*set, "NSVersionIdentifiers")) {
        bool supported = true;
        // A nil identifier or one of an unsupported class is dropped without failing the model;
        // the flag is not looked at here.
        if (std::optional<PlistValue> v = value(member, 0, supported)) model.version_identifiers.push_back(std::move(*v));
      }
    }
    return model;
  }

 private:
  // Does not return, so callers may use a value right after the check that guards it, and
  // functions may end in a call to it without a return statement.
  [[noreturn]] static void fail(std::string why) { throw NotAModel{std::move(why)}; }

  // The archive object a value refers to; none for an absent value or nil.
  std::optional<uint64_t> object_of(const std::optional<ArchiveValue>& v, std::string_view what) const {
    if (!v || v->is(ArchiveValue::Kind::Nil)) return std::nullopt;
    if (!v->is(ArchiveValue::Kind::ObjectRef)) fail(std::string(what) + " is no object reference");
    // Checked before the reference is used as an index: with 12 objects, 0 to 11 pass and 12
    // fails. The top pseudo-object is refused too, since it is no archived object that a value may
    // point at.
    if (v->ref >= a_.objects.size() || v->ref == a_.top)
      fail(std::string(what) + " refers to object " + std::to_string(v->ref) + ", which the archive does not have");
    const ArchiveObject& o = a_.objects[v->ref];
    // Nil can also be archived as a reference to an object whose plain value is nil, so both forms
    // answer none and callers test for absence in one way.
    if (o.plain && o.plain->is(ArchiveValue::Kind::Nil)) return std::nullopt;
    return v->ref;
  }

  // The most specific class name of an archived object; empty for a plain value.
  std::string class_of(uint64_t object) const {
    std::span<const uint32_t> ids = a_.object_class_ids(object);
    return ids.empty() ? std::string() : a_.class_names[ids[0]];
  }
  std::string shown_class(uint64_t object) const {
    std::string c = class_of(object);
    return c.empty() ? "plain value" : c;
  }

  // The text of a string object (a plain string, or an NSString with NS.string); none for nil.
  std::optional<std::string> text(const std::optional<ArchiveValue>& v, std::string_view what) const {
    std::optional<uint64_t> object = object_of(v, what);
    if (!object) return std::nullopt;
    const ArchiveObject& o = a_.objects[*object];
    // A string may be stored directly as the object or wrapped in an NSString with its own
    // NS.string key. Anything else that is not nil fails, so none means absent or nil and not a
    // wrong type.
    if (o.plain && o.plain->is(ArchiveValue::Kind::String)) return a_.value_of(*o.plain).text;
    std::string c = class_of(*object);
    if (c == "NSString" || c == "NSMutableString") {
      std::optional<ArchiveValue> s = a_.lookup(*object, "NS.string");
      if (s && s->is(ArchiveValue::Kind::String)) return s->text;
    }
    fail(std::string(what) + " is no string");
  }
  std::string required_text(uint64_t object, std::string_view key) const {
    std::optional<std::string> t = text(a_.lookup(object, key), key);
    if (!t) fail("an object has no " + std::string(key));
    return *t;
  }

  // An absent key counts as false. Booleans and integers are both accepted, any integer but 0
  // being true; a value of another kind, an object reference included, fails the model.
  bool flag(uint64_t object, std::string_view key) const {
    std::optional<ArchiveValue> v = a_.lookup(object, key);
    if (!v) return false;
    if (v->is(ArchiveValue::Kind::Boolean)) return v->boolean;
    if (v->is(ArchiveValue::Kind::Integer)) return v->integer != 0;
    fail(std::string(key) + " is no flag");
  }

  // The values of an archived collection's member list (NS.objects, or NS.keys).
  std::vector<ArchiveValue> list(uint64_t object, std::string_view key, std::string_view what) const {
    std::optional<ArchiveValue> v = a_.lookup(object, key);
    // A collection without the key counts as empty. For a dictionary that lacks just one of its
    // two lists, the size comparison in the callers catches it unless the other list is empty as
    // well.
    if (!v) return {};
    if (!v->is(ArchiveValue::Kind::Array)) fail(std::string(what) + "'s " + std::string(key) + " is no array");
    return v->items;
  }

  static bool is_dictionary_class(std::string_view c) { return c == "NSDictionary" || c == "NSMutableDictionary"; }
  static bool is_list_class(std::string_view c) {
    return c == "NSSet" || c == "NSMutableSet" || c == "NSArray" || c == "NSMutableArray";
  }

  // A dictionary from name to object, in archive order; nil values are left out.
  std::vector<std::pair<std::string, uint64_t>> dictionary(uint64_t object, std::string_view what) const {
    if (!is_dictionary_class(class_of(object))) fail(std::string(what) + " is no dictionary");
    std::vector<ArchiveValue> keys = list(object, "NS.keys", what);
    std::vector<ArchiveValue> values = list(object, "NS.objects", what);
    // Keys and objects are paired by position, so unequal lengths would read past the shorter
    // list.
    if (keys.size() != values.size()) fail(std::string(what) + " has " + std::to_string(keys.size()) +
                                           " keys and " + std::to_string(values.size()) + " objects");
    std::vector<std::pair<std::string, uint64_t>> out;
    for (size_t i = 0; i < keys.size(); i++) {
      std::optional<std::string> key = text(keys[i], what);
      if (!key) fail(std::string(what) + " has a nil key");
      if (std::optional<uint64_t> v = object_of(values[i], what)) out.emplace_back(std::move(*key), *v);
    }
    return out;
  }
  std::vector<ArchiveValue> members(uint64_t object, std::string_view what) const {
    if (!is_list_class(class_of(object))) fail(std::string(what) + " is no set");
    return list(object, "NS.objects", what);
  }

  // A default value, a member of the user info or a version identifier as a property-list value:
  // strings, numbers, data, dates and the standard collections. A value of any other class is
  // none, and clears `supported`; a circle or a reference out of range makes the archive no model.
  std::optional<PlistValue> value(const ArchiveValue& v, size_t depth, bool& supported) {
    // The outermost value has depth 0, so depth 64 is still read and 65 fails. This bounds the
    // recursion. Following a reference to a plain object costs a level of its own: a plain string
    // referred to from an array at depth 0 is met at depth 1 and converted at depth 2.
    if (depth > kMaxValueDepth) fail("a value is nested too deeply");
    switch (v.kind) {
      case ArchiveValue::Kind::Integer: return PlistValue::integer(v.integer);
      case ArchiveValue::Kind::Boolean: return PlistValue(v.boolean);
      case ArchiveValue::Kind::Real: return PlistValue(v.real);
      case ArchiveValue::Kind::Data: return PlistValue(v.data);
      case ArchiveValue::Kind::String: return PlistValue(v.text);
      case ArchiveValue::Kind::Nil: return std::nullopt;
      case ArchiveValue::Kind::Array: {
        PlistArray out;
        // An item that converts to none is left out, so the result can be shorter than the
        // archived array and later items move up.
        for (const ArchiveValue& item : v.items)
          if (std::optional<PlistValue> x = value(item, depth + 1, supported)) out.push_back(std::move(*x));
        return PlistValue(std::move(out));
      }
      case ArchiveValue::Kind::ObjectRef: break;
    }
    std::optional<uint64_t> object = object_of(v, "a value");
    if (!object) return std::nullopt;
    const ArchiveObject& o = a_.objects[*object];
    // Plain objects are not entered in open_; a circle that runs through them alone ends at the
    // depth limit instead.
    if (o.plain) return value(a_.value_of(*o.plain), depth + 1, supported);
    // open_ holds the objects on the path from the outermost value down to this one. The entry is
    // erased after the conversion, so an object that two siblings share is converted twice and is
    // no circle, while meeting it again inside itself is one. When a failure skips the erase, the
    // reader is given up with it.
    if (!open_.insert(*object).second) fail("a value contains itself");
    std::optional<PlistValue> out = object_value(*object, depth, supported);
    open_.erase(*object);
    return out;
  }
  // Converts an object that has a class; value() has dealt with nil and plain objects and has
  // entered this one in open_. It calls back into value() for members, one level deeper.
  std::optional<PlistValue> object_value(uint64_t object, size_t depth, bool& supported) {
    std::string c = class_of(object);
    auto member = [&](std::string_view key) { return a_.lookup(object, key); };
    // text() cannot answer none here: the object exists and is not nil, and an NSString without a
    // usable NS.string fails inside it. So the dereference holds.
    if (c == "NSString" || c == "NSMutableString") return PlistValue(*text(ArchiveValue::of_ref(object), "a string"));
    if (c == "NSDate") {
      std::optional<ArchiveValue> t = member("NS.time");
      if (t && t->is(ArchiveValue::Kind::Real)) return PlistValue(PlistDate{t->real});
      // The time may be stored as an integer as well as a real; 86400 becomes 86400.0.
      if (t && t->is(ArchiveValue::Kind::Integer)) return PlistValue(PlistDate{double(t->integer)});
      fail("an NSDate has no NS.time");
    }
    if (c == "NSData" || c == "NSMutableData") {
      std::optional<ArchiveValue> d = member("NS.data");
      if (d && d->is(ArchiveValue::Kind::Data)) return PlistValue(d->data);
      fail("an NSData has no NS.data");
    }
    // Sets and arrays both become a property-list array, in archive order, so the result no longer
    // tells which of them was archived.
    if (is_list_class(c)) {
      PlistArray out;
      for (const ArchiveValue& item : members(object, c))
        if (std::optional<PlistValue> x = value(item, depth + 1, supported)) out.push_back(std::move(*x));
      return PlistValue(std::move(out));
    }
    if (is_dictionary_class(c)) {
      std::vector<ArchiveValue> keys = list(object, "NS.keys", c);
      std::vector<ArchiveValue> values = list(object, "NS.objects", c);
      if (keys.size() != values.size()) fail("a dictionary value has as many keys as objects");
      PlistDict out;
      for (size_t i = 0; i < keys.size(); i++) {
        std::optional<PlistValue> key = value(keys[i], depth + 1, supported);
        // Property-list dictionaries have string keys, so a pair with a nil or other key is
        // skipped and clears the flag while the remaining pairs are kept. The pair's value is then
        // not converted at all.
        if (!key || !key->as_string()) {
          supported = false;
          continue;
        }
        if (std::optional<PlistValue> x = value(values[i], depth + 1, supported)) out.set(*key->as_string(), std::move(*x));
      }
      return PlistValue(std::move(out));
    }
    // Clears the flag for the whole outermost value, since every level shares the same reference.
    // The collections around this value still come out, without it.
    supported = false;
    return std::nullopt;
  }

  // Fills in what belongs to the entity alone. It expects e.name from the first pass, for its
  // failure texts, and leaves superentity and subentities to check_hierarchy.
  void read_entity(uint64_t object, CoreDataFileEntity& e) {
    e.class_name = text(a_.lookup(object, "NSClassNameForEntity"), "NSClassNameForEntity");
    e.abstract = flag(object, "NSIsAbstract");
    if (std::optional<uint64_t> info = object_of(a_.lookup(object, "NSUserInfo"), "NSUserInfo")) {
      if (!is_dictionary_class(class_of(*info))) fail("the user info of " + e.name + " is no dictionary");
      bool supported = true;
      std::optional<PlistValue> v = value(ArchiveValue::of_ref(*info), 0, supported);
      if (v && v->as_dict()) e.user_info = std::move(*v->as_dict());
    }
    std::optional<uint64_t> properties = object_of(a_.lookup(object, "NSProperties"), "NSProperties");
    if (!properties) return;
    for (const auto& [name, p] : dictionary(*properties, "NSProperties")) {
      std::string c = class_of(p);
      // The name is checked before the class is looked at, so relationships and fetched properties
      // must be filed correctly too, though they are left out as attributes and only their names
      // are kept.
      std::string own = required_text(p, "NSPropertyName");
      if (own != name) fail("the property " + own + " of " + e.name + " is filed under " + name);
      if (c == "NSRelationshipDescription" || c == "NSFetchedPropertyDescription") {
        e.left_out.push_back(name);
        continue;
      }
      if (c != "NSAttributeDescription") fail("the properties of " + e.name + " hold a " + shown_class(p));
      CoreDataFileAttribute attribute;
      attribute.name = name;
      if (std::optional<ArchiveValue> t = a_.lookup(p, "NSAttributeType")) {
        // Tested before the narrowing cast below, which would otherwise wrap: 4294967296 would
        // become type 0. Without the key the attribute keeps the type it was constructed with.
        if (!t->is(ArchiveValue::Kind::Integer) || t->integer < 0 ||
            t->integer > int64_t(std::numeric_limits<uint32_t>::max()))
          fail("the attribute type of " + e.name + "." + name + " is no attribute type");
        attribute.type = uint32_t(t->integer);
      }
      attribute.optional = flag(p, "NSIsOptional");
      attribute.value_class_name = text(a_.lookup(p, "NSAttributeValueClassName"), "NSAttributeValueClassName");
      attribute.transformer_name = text(a_.lookup(p, "NSValueTransformerName"), "NSValueTransformerName");
      if (std::optional<ArchiveValue> d = a_.lookup(p, "NSDefaultValue")) {
        bool supported = true;
        // Nil and a value of an unsupported class both leave the attribute without a default
        // value.
        attribute.default_value = value(*d, 0, supported);
      }
      e.attributes.push_back(std::move(attribute));
    }
  }

  // Turns a reference into an index in model.entities. It needs the finished index_, and it fails
  // for nil and for an entity that NSEntities does not hold, so callers test first where nil is
  // allowed.
  size_t entity_index(const std::optional<ArchiveValue>& v, std::string_view what) const {
    std::optional<uint64_t> object = object_of(v, what);
    auto it = object ? index_.find(*object) : index_.end();
    if (it == index_.end()) fail(std::string(what) + " is no entity of the model");
    return it->second;
  }

  // Each superentity lists the entity among its subentities and the other way round, and no
  // entity is its own ancestor.
  void check_hierarchy(CoreDataFileModel& model, const std::vector<uint64_t>& objects) const {
    for (size_t i = 0; i < objects.size(); i++) {
      CoreDataFileEntity& e = model.entities[i];
      // A root entity has a nil or absent superentity, which entity_index would refuse, hence the
      // test before it.
      if (object_of(a_.lookup(objects[i], "NSSuperentity"), "NSSuperentity"))
        e.superentity = entity_index(a_.lookup(objects[i], "NSSuperentity"), "NSSuperentity");
      if (std::optional<uint64_t> subs = object_of(a_.lookup(objects[i], "NSSubentities"), "NSSubentities"))
        for (const auto& [name, sub] : dictionary(*subs, "NSSubentities"))
          e.subentities.push_back(entity_index(ArchiveValue::of_ref(sub), "NSSubentities"));
    }
    // Each chain is walked once: an entity is marked while a walk through it is under way and
    // done once the walk reaches a root, so a walk stops at the first entity another walk
    // finished, and meeting one of its own marks is a circle.
    // Whether its superentity lists an entity is marked from the lists first, so that an entity
    // with many siblings is not looked for in their list one by one.
    std::vector<bool> listed(model.entities.size(), false);
    // Runs after the loop above has set every superentity, because it compares both directions. If
    // entity 0 lists entity 1 and entity 1 names 0, listed[1] becomes true; an entity without a
    // superentity equals no index and stays unlisted.
    for (size_t i = 0; i < model.entities.size(); i++)
      for (size_t sub : model.entities[i].subentities)
        if (model.entities[sub].superentity == i) listed[sub] = true;
    enum : uint8_t { unseen, walking, done };
    std::vector<uint8_t> state(model.entities.size(), unseen);
    std::vector<size_t> path;
    for (size_t i = 0; i < model.entities.size(); i++) {
      const CoreDataFileEntity& e = model.entities[i];
      // Together the two checks make the links agree both ways: this one catches a listed entity
      // that names another superentity or none, the next one an entity missing from the list of
      // the superentity it names.
      for (size_t sub : e.subentities)
        if (model.entities[sub].superentity != i)
          fail(model.entities[sub].name + " is a subentity of " + e.name + " but names another superentity");
      if (e.superentity && !listed[i])
        fail(e.name + " names " + model.entities[*e.superentity].name + " as its superentity, which does not list it");
      path.clear();
      std::optional<size_t> at = i;
      // With 0 under 1 and 1 under 2, the first walk marks 0, 1 and 2 and ends at the root; the
      // walks from 1 and 2 then stop at once with an empty path. With 0 under 1 and 1 under 0, the
      // first walk returns to 0 while it is still marked walking, and fails.
      while (at && state[*at] == unseen) {
        state[*at] = walking;
        path.push_back(*at);
        at = model.entities[*at].superentity;
      }
      if (at && state[*at] == walking) fail(model.entities[*at].name + " is its own superentity");
      // Must happen before the next walk starts; a mark left at walking would make a later walk
      // through the same ancestors look like a circle.
      for (size_t p : path) state[p] = done;
    }
  }

  // Borrowed; coredata_model_read keeps the parsed archive alive until read() has returned.
  const DecodedArchive& a_;
  std::unordered_map<uint64_t, size_t> index_;  // entity object -> entity index
  std::unordered_set<uint64_t> open_;           // objects of the value being converted
};

}  // namespace

// The answer holds either the model or the failure text. The two prefixes tell bytes that could
// not be parsed as a keyed archive from an archive whose contents are no model.
std::variant<CoreDataFileModel, std::string> coredata_model_read(std::span<const uint8_t> bytes, bool direct) {
  ArchiveReadResult parsed = keyed_archive_parse(bytes, direct);
  if (const std::string* why = std::get_if<std::string>(&parsed)) return "no keyed archive (" + *why + ")";
  try {
    return ModelReader(std::get<DecodedArchive>(parsed)).read();
  } catch (const NotAModel& e) {
    return "no model: " + e.why;
  }
}

}  // namespace vh
