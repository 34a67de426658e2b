// Core Data's contexts and the persistent store coordinator: change tracking, save with its
// did-save notification, fetches, blocks by concurrency type, and the store file read at add and
// rewritten as a whole by every save with changes.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <unordered_set>
#include <variant>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/core/host_memory.h"
#include "runtime/core/sched_wait.h"
#include "runtime/core/thread.h"
#include "runtime/abi/stubs.h"
#include "runtime/libc/stdlib.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/coder.h"
#include "runtime/coredata/coredata.h"
#include "runtime/coredata/internal.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/notification.h"
#include "runtime/foundation/plist_bridge.h"
#include "runtime/foundation/runloop.h"
#include "runtime/foundation/set.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/tables.h"
#include "runtime/libc/dispatch.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/blocks.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// Implements managed object contexts and the store coordinator as host functions behind
// Objective-C selectors, with their state kept beside the guest objects in the runtime's tables.
// Adding a store reads its file into objects on the coordinator's list; a context records inserts,
// updates and deletes in lists of its own, and a save validates them, writes the file, and only
// then changes the coordinator's list and notifies. A context with no coordinator but a parent
// hands its changes up instead. Fetches combine the coordinator's list with the unsaved changes of
// the context and its ancestors. Messages to guest objects may run app code that changes this
// state, so state is looked up again after them.
constexpr uint32_t kTransformableType = 1800;

GuestAddr sel(Environment& env, std::string_view name) { return objc_intern_selector(env, name); }

// Answers null both for a zero coordinator and for one that has no state yet, so callers need just
// one test before they use the result.
PersistentStoreState* store_state(Environment& env, GuestAddr coordinator) {
  return coordinator ? objc_host_object_get_nspersistentstorecoordinator(objc_runtime(env), coordinator) : nullptr;
}
// The context's state, attached fresh when it has none.
ManagedObjectContextState& context_state(Environment& env, GuestAddr context) {
  // The lookup comes first so that existing lists and settings are kept. The insert below serves a
  // context whose initializer never attached a state, for which the methods then work on an empty
  // one.
  if (auto* c = objc_host_object_get_nsmanagedobjectcontext(objc_runtime(env), context)) return *c;
  return objc_host_object_insert_nsmanagedobjectcontext(objc_runtime(env), context, {});
}

// The URL's path text, when it answers one.
std::optional<std::string> url_path(Environment& env, GuestAddr url) {
  if (!url) return std::nullopt;
  // A missing URL and a URL without a path both end as no value, which the store file functions
  // treat like a path that maps to nothing.
  GuestAddr path = objc_send_message(env, url, sel(env, "path")).first;
  if (!path) return std::nullopt;
  return ns_string_to_utf8(env, path);
}

// ---- the store file

// A refusal handed to the app as an NSError in NSCocoaErrorDomain.
struct StoreFailure {
  int32_t code = 0;
  std::string_view description;
};

// A store URL whose path the guest file system does not map: refused when the store is added, and
// a save's failure should a link the app made since lead it elsewhere.
constexpr StoreFailure kUnmappedStore{513, "The persistent store URL is not a path the app can open."};

// Used when the bytes cannot be read as a store, and also when new metadata is to go into a file
// whose root is not a dictionary.
constexpr StoreFailure kNotAStore{259, "The persistent store file is not in the correct format."};
// Shares its code with the unmapped store, so an app that looks at the code alone sees one kind of
// refusal; the description tells the two apart.
constexpr StoreFailure kReadOnlyStore{513, "The persistent store file is read-only."};
// Covers both steps of writing: turning the property list into bytes and putting those bytes in
// place of the file.
constexpr StoreFailure kUnwritableStore{512, "The persistent store file could not be written."};
// Only the calls that read or set metadata by URL answer this. Adding a store where no file exists
// is no error, since a later save creates the file.
constexpr StoreFailure kNoStoreFile{260, "The file couldn\u2019t be opened because there is no such file."};

void write_error(Environment& env, GuestAddr error_out, const StoreFailure& f) {
  // The address is the app's NSError** and may be zero when the app does not want the error; then
  // no error object is made either.
  if (error_out)
    env_cpu(env).memory().write_u32(error_out, ns_error_new(env, "NSCocoaErrorDomain", f.code, f.description));
}

// The error of a save with changes and no store: its reason both as the description and under
// the "reason" key, where the platform puts it.
GuestAddr no_stores_error(Environment& env) {
  constexpr std::string_view kReason =
      "This NSPersistentStoreCoordinator has no persistent stores. It cannot perform a save operation.";
  GuestAddr reason = ns_string_new_autoreleased(env, kReason);
  // One string object stands under both keys. The error goes through the class message below
  // because it needs a user info of its own, which the helper used by write_error does not take.
  NsPair pairs[] = {{ns_string_intern(env, "NSLocalizedDescription"), reason}, {ns_string_intern(env, "reason"), reason}};
  GuestAddr info = objc_autorelease(env, ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), pairs));
  return objc_send_class_message(env, "NSError", "errorWithDomain:code:userInfo:",
                                 std::array<uint32_t, 3>{ns_string_new_autoreleased(env, "NSCocoaErrorDomain"), 134060, info})
      .first;
}


// Posts the notification at once, observers running before this returns; info may be 0.
void post(Environment& env, std::string_view name, GuestAddr object, GuestAddr info) {
  ns_notification_center_post(env, ns_notification_new_autoreleased(env, ns_string_intern(env, name), object, info));
}

// The ids pass through an array into an NSSet, so an id listed twice appears once. The set comes
// from a convenience constructor and is autoreleased: callers that need it longer must retain it.
GuestAddr set_of(Environment& env, const std::vector<GuestAddr>& ids) {
  GuestAddr array = objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids));
  return objc_send_class_message(env, "NSSet", "setWithArray:", std::array<uint32_t, 1>{array}).first;
}

// An autoreleased dictionary of the (key, ids) entries as sets; with skip_empty, an entry
// without ids has no key.
GuestAddr change_info(Environment& env, std::span<const std::pair<std::string_view, std::vector<GuestAddr>>> lists,
                      bool skip_empty) {
  std::vector<NsPair> pairs;
  // With a single inserted object and the other lists empty, skipping gives a dictionary with the
  // one key "inserted"; without skipping it has all three keys, two of them with empty sets.
  for (const auto& [key, ids] : lists)
    if (!skip_empty || !ids.empty()) pairs.emplace_back(ns_string_intern(env, key), set_of(env, ids));
  return objc_autorelease(env, ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), pairs));
}

// The user info of a change of the coordinator's stores: the key with an array of the one store.
GuestAddr stores_info(Environment& env, std::string_view key, GuestAddr store) {
  GuestAddr list = objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), std::array<GuestAddr, 1>{store}));
  NsPair pairs[] = {{ns_string_intern(env, key), list}};
  return objc_autorelease(env, ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), pairs));
}

// The entities of the store file at the URL. No file there is an empty store that a later save
// creates. A URL whose path the guest file system does not map (outside the app's home, or no
// path at all) is refused, as a file that is there and is no store is, so that no save replaces
// what the app could not read and nothing is kept where the app cannot reach.
struct StoreContents {
  // Tells a missing file from a store file without objects, as the entity list is empty in both
  // cases. Adding a store treats the two alike; reading metadata by URL refuses the first.
  bool exists = false;
  std::vector<CoreDataStoreEntity> entities;
  std::optional<PlistDict> metadata;
};
std::variant<StoreContents, StoreFailure> read_store_file(Environment& env, GuestAddr url) {
  std::optional<std::string> path = url_path(env, url);
  std::optional<MappedPath> mapped = path ? fs_host_path(env_fs(env), *path) : std::nullopt;
  if (!mapped) return kUnmappedStore;
  std::error_code ec;
  // The link itself is examined, not what it points to. A link whose target is gone therefore
  // counts as present and is refused below, where following it would have reported no file and so
  // an empty store.
  if (!std::filesystem::exists(std::filesystem::symlink_status(mapped->host, ec))) return StoreContents{};
  std::optional<std::vector<uint8_t>> bytes;
  // This test does follow links, so a link to a regular file is read. A directory or another
  // special file leaves the bytes unset and ends in the read failure.
  if (std::filesystem::is_regular_file(mapped->host, ec)) bytes = env_read_guest_file(env, mapped->host);
  if (!bytes) return StoreFailure{256, "The persistent store file could not be read."};
  PlistDict metadata;
  std::optional<std::vector<CoreDataStoreEntity>> entities = coredata_store_read(*bytes, &metadata);
  if (!entities) return kNotAStore;
  StoreContents contents{true, std::move(*entities), std::nullopt};
  // Empty metadata is handed on as none, so that adding the store takes the path that makes a new
  // identifier and fresh metadata instead of keeping an empty dictionary.
  if (!metadata.empty()) contents.metadata = std::move(metadata);
  return contents;
}

// The store's metadata brought up to date for a save: its type, its identifier and the version
// hashes and identifiers of the model, over what the app set; the store keeps it.
GuestAddr refreshed_metadata(Environment& env, GuestAddr coordinator, GuestAddr store) {
  GuestAddr old = coredata_bag_get_object(env, store, "metadata");
  // The work is done on a mutable copy, so a dictionary the app still holds does not change under
  // it. Both ways of getting m return an owned reference, which the autorelease after them
  // balances.
  GuestAddr m = old ? objc_send_named(env, old, "mutableCopy")
                    : objc_send_named(env, objc_send_named(env, objc_class_by_name(env, "NSMutableDictionary"), "alloc"), "init");
  objc_autorelease(env, m);
  PersistentStoreState* p = store_state(env, coordinator);
  GuestAddr model = p ? p->model : 0;
  GuestAddr set = sel(env, "setObject:forKey:");
  // These four keys are overwritten at every refresh, while other keys the app set are carried
  // over from the old metadata by the copy.
  std::pair<std::string_view, GuestAddr> entries[] = {
      {"NSStoreType", coredata_bag_get_object(env, store, "type")},
      {"NSStoreUUID", coredata_bag_get_object(env, store, "identifier")},
      {"NSStoreModelVersionHashes", coredata_model_version_hashes(env, model)},
      {"NSStoreModelVersionIdentifiers", coredata_model_version_identifiers(env, model)}};
  // Missing values are passed over, because setObject:forKey: raises on a nil object; a
  // coordinator without a model may have no hashes or identifiers to give.
  for (const auto& [key, value] : entries)
    if (value) objc_send_message(env, m, set, {value, ns_string_intern(env, key)});
  coredata_bag_set_object(env, store, "metadata", m, true);
  // Answers what the store now holds and not m, so that the metadata written to the file is the
  // object the store itself reports.
  return coredata_bag_get_object(env, store, "metadata");
}

// Turns the entities read from a store file into new objects appended to the coordinator's store list.
void load_store(Environment& env, GuestAddr coordinator, const std::vector<CoreDataStoreEntity>& entities) {
  for (const CoreDataStoreEntity& entry : entities) {
    // The state is looked up anew for each entity, since filling the previous one's objects may
    // have run app code through the unarchiver.
    PersistentStoreState* p = store_state(env, coordinator);
    GuestAddr model = p ? p->model : 0;
    std::optional<GuestAddr> entity = model ? coredata_model_entity_named(env, model, entry.entity) : std::nullopt;
    // An entity name the model does not know is passed over together with its objects, as there is
    // no class or attribute list to build them from. Without a model that holds for every entry.
    if (!entity) continue;
    GuestAddr cls = coredata_install_accessors(env, *entity);
    std::vector<std::pair<std::string, uint32_t>> attributes = coredata_entity_attributes(env, *entity);
    for (const PlistDict& dict : entry.objects) {
      // The object gets its state first and its values one by one, and enters the store list
      // only when complete: an unarchiver exception leaves no half-read object in the store.
      GuestAddr obj = objc_alloc_instance(env, cls);
      // The object's state refers to its entity for as long as the object lives, so each object
      // takes a reference of its own.
      objc_retain(env, *entity);
      objc_host_object_insert_nsmanagedobject(objc_runtime(env), obj, ManagedObjectState{{}, *entity, 0, {}});
      // The model's attributes drive the loop, not the keys in the file. A key the model lacks is
      // ignored, and an attribute the file lacks gets no entry in the values.
      for (const auto& [name, type] : attributes) {
        const PlistValue* v = dict.find(name);
        if (!v) continue;
        GuestAddr value = 0;
        const PlistDict* wrapped = v->as_dict();
        const PlistValue* archived = wrapped ? wrapped->find("archived") : nullptr;
        // A transformable value is stored as a dictionary whose "archived" key holds the archive's
        // bytes, the form write_store gives it. A value of this type without that wrapping goes to
        // the other branch and is read as a plain property list value.
        if (type == kTransformableType && archived && archived->as_data()) {
          GuestAddr data = objc_autorelease(
              env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), *archived->as_data()));
          value = objc_send_class_message(env, "NSKeyedUnarchiver", "unarchiveObjectWithData:",
                                          std::array<uint32_t, 1>{data})
                      .first;
          // The unarchiver's result is autoreleased while the values map owns its references, so
          // this branch retains. The other branch already gets an owned object and must not retain
          // again.
          if (value) objc_retain(env, value);
        } else {
          value = ns_object_from_plist_value(env, *v, false);
        }
        // Looked up after the value is made, because unarchiving can run the app's initWithCoder:
        // and change the state in the meantime.
        ManagedObjectState* s = coredata_object_state(env, obj);
        // A value may already stand under the name; it is swapped out before its release, so that
        // code run by the release sees the new value and not one being freed.
        GuestAddr old = std::exchange(s->values[name], value);
        if (old) objc_release(env, old);
      }
      // The reference from the allocation passes to the store list without another retain. If the
      // coordinator has lost its state, nobody takes it and the object is released.
      if (PersistentStoreState* q = store_state(env, coordinator))
        q->objects.push(obj);
      else
        objc_release(env, obj);
    }
  }
}

// Rewrites the store file from the objects the store will hold. A store whose file lies where
// the app may not write (its own bundle) or where the guest file system maps nothing is never
// written, and a failed write leaves the old file as it was: each is the save's failure.
std::optional<StoreFailure> write_store(Environment& env, GuestAddr url, const std::vector<GuestAddr>& objects,
                                        GuestAddr metadata) {
  std::optional<std::string> path = url_path(env, url);
  std::optional<MappedPath> mapped = path ? fs_host_path(env_fs(env), *path) : std::nullopt;
  if (!mapped) return kUnmappedStore;
  // Both refusals come before any object is archived, so a store that cannot be written runs none
  // of the app's encoding code at this point.
  if (!mapped->writable) return kReadOnlyStore;
  PlistDict root;
  for (GuestAddr obj : objects) {
    ManagedObjectState* s = coredata_object_state(env, obj);
    if (!s) continue;
    GuestAddr entity = s->entity;
    std::string key = coredata_name_text(env, entity);
    PlistDict dict;
    for (const auto& [name, type] : coredata_entity_attributes(env, entity)) {
      // The state is fetched again for every attribute, since archiving the one before may have
      // run the app's encodeWithCoder:.
      s = coredata_object_state(env, obj);
      auto it = s ? s->values.find(name) : decltype(s->values.end()){};
      // The missing state is tested first, because the iterator is then a default one that may not
      // be compared with the map's end. Nil values leave their key out, which loading reads back
      // as no value.
      if (!s || it == s->values.end() || !it->second) continue;
      GuestAddr value = it->second;
      if (type == kTransformableType) {
        GuestAddr data = objc_send_class_message(env, "NSKeyedArchiver", "archivedDataWithRootObject:",
                                                 std::array<uint32_t, 1>{value})
                             .first;
        // The wrapping dictionary marks the bytes as an archive. Without it, loading would hand
        // the raw data to the app in place of the object that was archived.
        PlistDict wrapped;
        wrapped.set("archived", PlistValue(ns_data_bytes(env, data)));
        dict.set(name, PlistValue(std::move(wrapped)));
      } else if (std::optional<PlistValue> v = ns_object_to_plist_value(env, value)) {
        dict.set(name, std::move(*v));
      }
    }
    // The root has one array per entity name, made when the first object of that entity is met.
    // Two objects of Note and one of Tag give Note an array of two dictionaries and Tag an array
    // of one.
    if (!root.contains(key)) root.set(key, PlistValue(PlistArray{}));
    root.find(key)->as_array()->push_back(PlistValue(std::move(dict)));
  }
  // Metadata is set last, under a key of its own beside the entity names. It is left out when
  // there is none or when it does not convert to a dictionary.
  if (std::optional<PlistValue> m = metadata ? ns_object_to_plist_value(env, metadata) : std::nullopt; m && m->as_dict())
    root.set(std::string(kCoreDataStoreMetadataKey), std::move(*m));
  PlistWriteResult bytes = plist_write_binary(PlistValue(std::move(root)));
  // The path is touched only once all bytes exist, so a property list that cannot be serialized
  // leaves the old file alone. The writer answers an empty result on success, hence the negated
  // test.
  if (!bytes || !coredata_write_file_atomically(mapped->host, bytes.bytes).empty()) return kUnwritableStore;
  return std::nullopt;
}

}  // namespace

// Needs no coordinator and keeps nothing: the file is read as for adding a store and only its
// metadata is converted. Zero comes back with an error for a refused or missing file.
GuestAddr coredata_store_metadata_at(Environment& env, GuestAddr type, GuestAddr url, GuestAddr error_out) {
  auto read = read_store_file(env, url);
  if (auto* refused = std::get_if<StoreFailure>(&read)) {
    write_error(env, error_out, *refused);
    return 0;
  }
  StoreContents& contents = std::get<StoreContents>(read);
  if (!contents.exists) {
    write_error(env, error_out, kNoStoreFile);
    return 0;
  }
  if (contents.metadata) return objc_autorelease(env, ns_object_from_plist_value(env, PlistValue(*contents.metadata), false));
  // A store file without metadata still gets a dictionary, holding just the type the caller named,
  // or nothing when no type was given. The result is therefore nonzero for each file that could be
  // read as a store.
  std::vector<NsPair> pairs;
  if (type) pairs.emplace_back(ns_string_intern(env, "NSStoreType"), type);
  return objc_autorelease(env, ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), pairs));
}

// Replaces the metadata inside an existing file and leaves the rest of its property list as
// parsed. It works on the raw root, without a model or entity objects, so stored objects need not
// be loaded to change it.
bool coredata_set_store_metadata_at(Environment& env, GuestAddr metadata, GuestAddr url, GuestAddr error_out) {
  auto fail = [&](const StoreFailure& f) {
    write_error(env, error_out, f);
    return false;
  };
  std::optional<std::string> path = url_path(env, url);
  std::optional<MappedPath> mapped = path ? fs_host_path(env_fs(env), *path) : std::nullopt;
  if (!mapped) return fail(kUnmappedStore);
  std::error_code ec;
  // Tested before writability, so a missing file in a read-only place is reported as missing.
  // Unlike a save, this call creates no store file.
  if (!std::filesystem::is_regular_file(mapped->host, ec)) return fail(kNoStoreFile);
  if (!mapped->writable) return fail(kReadOnlyStore);
  std::optional<std::vector<uint8_t>> bytes = env_read_guest_file(env, mapped->host);
  // A failed read becomes an empty parse result, so unreadable bytes and bytes that are no
  // property list end in the same refusal below.
  PlistResult parsed = bytes ? plist_parse(*bytes) : PlistResult{};
  PlistDict* root = parsed ? parsed.value.as_dict() : nullptr;
  if (!root) return fail(kNotAStore);
  std::optional<PlistValue> m = metadata ? ns_object_to_plist_value(env, metadata) : std::nullopt;
  // Refused before the root is changed. Zero metadata is a valid request and passes this test: it
  // removes the key from the file.
  if (metadata && (!m || !m->as_dict())) return fail(StoreFailure{134030, "The metadata is not a property list."});
  if (m)
    root->set(std::string(kCoreDataStoreMetadataKey), std::move(*m));
  else
    root->erase(kCoreDataStoreMetadataKey);
  // The root pointer points into parsed.value, so writing that value out includes the change just
  // made.
  PlistWriteResult out = plist_write_binary(parsed.value);
  if (!out || !coredata_write_file_atomically(mapped->host, out.bytes).empty()) return fail(kUnwritableStore);
  return true;
}

namespace {

// ---- the coordinator

GuestAddr Coordinator_initWithModel(Environment& env, GuestAddr self, GuestAddr, GuestAddr model) {
  // The coordinator's state owns this reference until Coordinator_dealloc releases it.
  if (model) objc_retain(env, model);
  PersistentStoreState fresh;
  fresh.model = model;
  objc_host_object_insert_nspersistentstorecoordinator(objc_runtime(env), self, std::move(fresh));
  return self;
}
GuestAddr Coordinator_managedObjectModel(Environment& env, GuestAddr self, GuestAddr) {
  PersistentStoreState* p = store_state(env, self);
  return p ? p->model : 0;
}
// Reads the file before anything in the coordinator changes, so a refused store leaves its URL,
// type, objects and store list as they were. Then come the objects, the store object with its
// properties, and last the store list and the notification.
GuestAddr Coordinator_addStore(Environment& env, GuestAddr self, GuestAddr, GuestAddr type, GuestAddr,
                               GuestAddr url, GuestAddr options, GuestAddr error) {
  std::string t = ns_string_to_utf8(env, type);
  // A type outside the three handled here stops the guest with a message naming it, instead of
  // going on with a store that would not be kept as asked.
  if (t != "InMemory" && t != "SQLite" && t != "Binary")
    env_guest_crash(env, "Core Data persistent store type " + t + " is not implemented");
  if (t != "InMemory" && !url) {
    if (error) {
      GuestAddr e = ns_error_new(env, "NSCocoaErrorDomain", 134080, "The persistent store URL is missing.");
      env_cpu(env).memory().write_u32(error, e);
    }
    return 0;
  }
  std::vector<CoreDataStoreEntity> entities;
  std::optional<PlistDict> file_metadata;
  // An in-memory store reads no file even when the app passes a URL with it; the URL is still kept
  // as the store's property.
  if (t != "InMemory") {
    auto read = read_store_file(env, url);
    if (auto* refused = std::get_if<StoreFailure>(&read)) {
      write_error(env, error, *refused);
      return 0;
    }
    StoreContents& contents = std::get<StoreContents>(read);
    entities = std::move(contents.entities);
    file_metadata = std::move(contents.metadata);
  }
  if (url) objc_retain(env, url);
  if (PersistentStoreState* p = store_state(env, self)) {
    // The coordinator holds one URL and one type for writing, those of the store added last. After
    // adding a store at A and then one at B, saves go to B. The new URL is retained before the old
    // is released, as both may be the same object.
    GuestAddr old = std::exchange(p->url, url);
    p->store_type = t;
    if (old) objc_release(env, old);
    load_store(env, self, entities);
  } else if (url) {
    objc_release(env, url);
  }
  GuestAddr store = objc_alloc_instance(env, objc_class_by_name(env, "NSPersistentStore"));
  coredata_bag_set_object(env, store, "URL", url, true);
  coredata_bag_set_object(env, store, "type", type, true);
  coredata_bag_set_object(env, store, "options", options, true);
  coredata_bag_set_object(env, store, "configurationName",
                          ns_string_intern(env, "PF_DEFAULT_CONFIGURATION_NAME"), false);
  if (options) {
    GuestAddr read_only = objc_send_named(env, options, "objectForKey:",
                                          {ns_string_intern(env, "NSReadOnlyPersistentStoreOption")});
    // BOOL is a single byte in the returned register, so the other bits are masked off before the
    // test. The same mask appears wherever a message's BOOL answer is read.
    if (read_only && (objc_send_named(env, read_only, "boolValue") & 0xFF)) coredata_bag_set_number(env, store, "readOnly", 1);
  }
  // A store file keeps its store's metadata, identifier included; any other store gets a new UUID
  // as its identifier, as the platform gives it, and metadata of its own.
  if (store_state(env, self)) {
    GuestAddr uuid = 0;
    if (file_metadata) {
      GuestAddr metadata = objc_autorelease(env, ns_object_from_plist_value(env, PlistValue(*file_metadata), false));
      coredata_bag_set_object(env, store, "metadata", metadata, false);
      // The identifier in the file's metadata is kept only if it is a string; otherwise the store
      // gets a new one below, although the rest of that metadata stays.
      GuestAddr kept = objc_send_named(env, metadata, "objectForKey:", {ns_string_intern(env, "NSStoreUUID")});
      if (kept && objc_is_kind_of_class_named(env, kept, "NSString")) uuid = kept;
    }
    if (!uuid) uuid = ns_string_new_autoreleased(env, ns_uuid_text(ns_uuid_random_bytes(env)));
    coredata_bag_set_object(env, store, "identifier", uuid, true);
    // Runs after the type and the identifier are set, because the metadata copies both from the
    // store. Metadata read from a file is not refreshed here but at the next save that writes it.
    if (!file_metadata) refreshed_metadata(env, self, store);
  }
  if (PersistentStoreState* p = store_state(env, self)) {
    // Kept as a number, not as an object, so the store does not retain the coordinator that
    // retains it; the two would otherwise keep each other alive. A double holds every 32-bit
    // address exactly.
    coredata_bag_set_number(env, store, "coordinator", double(self));
    // The list takes its own reference besides the one from the allocation, which the autorelease
    // at the end gives up. The store is listed before it is told and before the notification, so
    // observers already find it in persistentStores.
    p->stores.push_back(objc_retain(env, store));
    objc_send_named(env, store, "didAddToPersistentStoreCoordinator:", {self});
    post(env, "NSPersistentStoreCoordinatorStoresDidChangeNotification", self, stores_info(env, "added", store));
  }
  return objc_autorelease(env, store);
}

// Compares by address, so a different store object with the same URL does not count. A coordinator
// without state owns no store, and a zero store is owned by none.
bool owns_store(PersistentStoreState* p, GuestAddr store) {
  return p && store && std::find(p->stores.begin(), p->stores.end(), store) != p->stores.end();
}
// Callers go on as though the store were theirs after this call, so the raise must not return to
// them.
void refuse_foreign_store(Environment& env, std::string_view method) {
  objc_raise_exception(env, "NSInvalidArgumentException",
                       std::string(method) + ": the persistent store does not belong to this coordinator");
}

// Removing a store: the coordinator writes to the store added last that remains, and when none
// remains its objects leave the store list (they stay alive with the coordinator, as contexts
// may still list them).
bool Coordinator_removeStore(Environment& env, GuestAddr self, GuestAddr, GuestAddr store, GuestAddr) {
  if (!owns_store(store_state(env, self), store))
    refuse_foreign_store(env, "-[NSPersistentStoreCoordinator removePersistentStore:error:]");
  // Posted while the store is still listed, with the store itself as the notification's object, so
  // observers can still read it in its place.
  post(env, "NSPersistentStoreCoordinatorWillRemoveStoreNotification", store, 0);
  objc_send_named(env, store, "willRemoveFromPersistentStoreCoordinator:", {self});
  PersistentStoreState* p = store_state(env, self);
  // The observers or the store's own callback may have removed the store already. The work is then
  // done, and going on would release it a second time.
  if (!owns_store(p, store)) return true;
  std::erase(p->stores, store);
  GuestAddr url = 0;
  if (p->stores.empty()) {
    // The references move from one list to the other with no retain or release. Clearing the type
    // as well leaves no trace of the removed store for a later save.
    for (GuestAddr o : p->objects.take()) p->retired.push_back(o);
    p->store_type.clear();
  } else {
    // With stores A and B, removing B makes A the one written to, while removing A leaves B in
    // that role. The URL and type are taken again from the last store in either case.
    GuestAddr last = p->stores.back();
    url = coredata_bag_get_object(env, last, "URL");
    GuestAddr type = coredata_bag_get_object(env, last, "type");
    p->store_type = type ? ns_string_to_utf8(env, type) : std::string();
  }
  if (url) objc_retain(env, url);
  GuestAddr old_url = std::exchange(p->url, url);
  // The store may outlive its removal in the app's hands, so it must not keep an address of a
  // coordinator that could be gone by then.
  coredata_bag_set_number(env, store, "coordinator", 0);
  post(env, "NSPersistentStoreCoordinatorStoresDidChangeNotification", self, stores_info(env, "removed", store));
  // Both releases wait until the notification has been delivered, so observers still work with a
  // live store and URL.
  if (old_url) objc_release(env, old_url);
  objc_release(env, store);
  return true;
}
GuestAddr Coordinator_URLForStore(Environment& env, GuestAddr self, GuestAddr, GuestAddr store) {
  // A store of another coordinator answers nil here, where setting a URL for it raises.
  return owns_store(store_state(env, self), store) ? coredata_bag_get_object(env, store, "URL") : 0;
}
// A store's new URL: where a later save writes when the store is the one the coordinator writes to.
bool Coordinator_setURLForStore(Environment& env, GuestAddr self, GuestAddr, GuestAddr url, GuestAddr store) {
  PersistentStoreState* p = store_state(env, self);
  if (!owns_store(p, store)) refuse_foreign_store(env, "-[NSPersistentStoreCoordinator setURL:forPersistentStore:]");
  coredata_bag_set_object(env, store, "URL", url, true);
  p = store_state(env, self);
  // Only the store written to passes its URL on to the coordinator. For an earlier store the new
  // URL stays a property of that store alone.
  if (p && !p->stores.empty() && p->stores.back() == store) {
    if (url) objc_retain(env, url);
    GuestAddr old = std::exchange(p->url, url);
    if (old) objc_release(env, old);
  }
  return true;
}
GuestAddr Coordinator_metadataForStore(Environment& env, GuestAddr self, GuestAddr, GuestAddr store) {
  return owns_store(store_state(env, self), store) ? coredata_bag_get_object(env, store, "metadata") : 0;
}
void Coordinator_setMetadataForStore(Environment& env, GuestAddr self, GuestAddr, GuestAddr metadata, GuestAddr store) {
  // Metadata set here reaches the file at the next save that writes this store, where the type,
  // identifier and model entries are put over it.
  if (owns_store(store_state(env, self), store)) coredata_bag_set_object(env, store, "metadata", metadata, true);
}
// A request is run by the context it names; a fetch request is the one kind of request there is.
GuestAddr Coordinator_executeRequest(Environment& env, GuestAddr, GuestAddr, GuestAddr request, GuestAddr context,
                                     GuestAddr error) {
  return objc_send_named(env, context, "executeFetchRequest:error:", {request, error});
}

// The store types the coordinator opens: the three built in and those registered since.
GuestAddr Coordinator_class_registeredStoreTypes(Environment& env, GuestAddr, GuestAddr) {
  GuestAddr store_class = objc_class_by_name(env, "NSPersistentStore");
  std::vector<NsPair> pairs = {{ns_string_intern(env, "InMemory"), store_class},
                               {ns_string_intern(env, "SQLite"), store_class},
                               {ns_string_intern(env, "Binary"), store_class}};
  for (const auto& e : env_state<CoreDataState>(env).store_classes) pairs.push_back(e);
  return objc_autorelease(env, ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), pairs));
}
// Registers a class for a store type, replaces an earlier registration of an equal type, or with a
// zero class removes it. The type is copied, so a mutable string the app changes later does not
// change the key.
void Coordinator_class_registerStoreClass(Environment& env, GuestAddr, GuestAddr, GuestAddr cls, GuestAddr type) {
  if (!type) return;
  GuestAddr key = objc_send_named(env, type, "copy");
  auto& list = env_state<CoreDataState>(env).store_classes;
  GuestAddr equal = sel(env, "isEqual:");
  for (auto it = list.begin(); it != list.end(); ++it) {
    // Types are compared with isEqual:, as two equal strings can be different objects. At most one
    // entry can match, because each registration first removes an equal one; leaving the loop
    // after the erase also avoids using the iterator it invalidated.
    if (!(objc_send_message(env, it->first, equal, {key}).first & 0xFF)) continue;
    objc_release(env, it->first);
    list.erase(it);
    break;
  }
  // With a class the list takes over the reference to the copied key; without one nothing keeps
  // the key, so it is released.
  if (cls)
    env_state<CoreDataState>(env).store_classes.emplace_back(key, cls);
  else
    objc_release(env, key);
}
GuestAddr Coordinator_persistentStores(Environment& env, GuestAddr self, GuestAddr) {
  PersistentStoreState* p = store_state(env, self);
  // Works on a copy of the list, so the array the app receives does not follow later adds and
  // removals.
  std::vector<GuestAddr> stores = p ? p->stores : std::vector<GuestAddr>{};
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), stores));
}
// The first store added whose URL equals the given one.
GuestAddr Coordinator_persistentStoreForURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr url) {
  PersistentStoreState* p = store_state(env, self);
  if (!p || !url) return 0;
  // Copied because isEqual: below can run app code that adds or removes stores while the loop is
  // under way.
  std::vector<GuestAddr> stores = p->stores;
  GuestAddr equal = sel(env, "isEqual:");
  for (GuestAddr store : stores) {
    GuestAddr at = coredata_bag_get_object(env, store, "URL");
    if (at && (objc_send_message(env, url, equal, {at}).first & 0xFF)) return store;
  }
  return 0;
}
void Coordinator_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (PersistentStoreState* p = store_state(env, self)) {
    // Lists and references are moved out of the state before the first release, since a release
    // can run an app's dealloc that comes back to this coordinator. It then finds empty fields
    // instead of objects being freed.
    std::vector<GuestAddr> objects = p->objects.take();
    GuestAddr model = std::exchange(p->model, 0);
    GuestAddr url = std::exchange(p->url, 0);
    for (GuestAddr o : objects)
      if (o) objc_release(env, o);
    std::vector<GuestAddr> stores = std::exchange(p->stores, {});
    // Stores can live on in the app's hands, so their note of the coordinator is cleared before
    // they are let go.
    for (GuestAddr s : stores) coredata_bag_set_number(env, s, "coordinator", 0);
    std::vector<GuestAddr> retired = std::exchange(p->retired, {});
    for (GuestAddr o : retired) objc_release(env, o);
    if (model) objc_release(env, model);
    if (url) objc_release(env, url);
    for (GuestAddr s : stores) objc_release(env, s);
  }
  objc_free_object(env, self);
}

// ---- the context

// The contexts from the receiver up through its parents, the receiver first.
std::vector<GuestAddr> context_chain(Environment& env, GuestAddr context) {
  std::vector<GuestAddr> chain;
  std::unordered_set<GuestAddr> seen;
  // The set ends the walk at a context already met. If A has the parent B and B the parent A, the
  // chain from A is A, B; setParentContext: refuses only a context as its own parent, so such a
  // loop is possible.
  for (GuestAddr c = context; c && seen.insert(c).second;) {
    chain.push_back(c);
    auto* s = objc_host_object_get_nsmanagedobjectcontext(objc_runtime(env), c);
    c = s ? s->parent : 0;
  }
  return chain;
}

}  // namespace

// Searches the receiver first and then each ancestor, so a coordinator set on a child wins over
// its parent's. Zero means that none of them has one.
GuestAddr coredata_context_coordinator(Environment& env, GuestAddr context) {
  for (GuestAddr c : context_chain(env, context)) {
    auto* s = objc_host_object_get_nsmanagedobjectcontext(objc_runtime(env), c);
    if (s && s->coordinator) return s->coordinator;
  }
  return 0;
}

GuestAddr coredata_error(Environment& env, int32_t code, std::span<const NsPair> info) {
  GuestAddr dict = objc_autorelease(env, ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), info));
  return objc_send_class_message(env, "NSError", "errorWithDomain:code:userInfo:",
                                 std::array<uint32_t, 3>{ns_string_intern(env, "NSCocoaErrorDomain"), uint32_t(code), dict})
      .first;
}

// Expects at least one error. A single error is returned as it is, so the app sees its code
// directly; two or more are wrapped in an error with code 1560 that lists them under
// NSDetailedErrors.
GuestAddr coredata_combined_error(Environment& env, const std::vector<GuestAddr>& errors) {
  if (errors.size() == 1) return errors[0];
  GuestAddr list = objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), errors));
  NsPair pairs[] = {{ns_string_intern(env, "NSDetailedErrors"), list},
                    {ns_string_intern(env, "NSLocalizedDescription"),
                     ns_string_new_autoreleased(env, "The operation couldn\u2019t be completed. (Cocoa error 1560.)")}};
  return coredata_error(env, 1560, pairs);
}

namespace {

// ---- the lock of contexts and coordinators

void lock_take(Environment& env, GuestAddr self, CoreDataLock& (*lock_of)(Environment&, GuestAddr)) {
  uint32_t me = sched_current_thread_id(env);
  auto ready = [&](Environment& e) {
    CoreDataLock& l = lock_of(e, self);
    return l.count == 0 || l.owner == me;
  };
  // A false answer means the wait ended without the condition holding, so the lock is not taken
  // and its count stays as it was.
  if (!sched_block_until(env, "a Core Data lock", ready)) return;
  CoreDataLock& l = lock_of(env, self);
  l.owner = me;
  l.count++;
}
bool lock_try(Environment& env, GuestAddr self, CoreDataLock& (*lock_of)(Environment&, GuestAddr)) {
  uint32_t me = sched_current_thread_id(env);
  CoreDataLock& l = lock_of(env, self);
  // Refuses only when another thread holds the lock. The owner itself succeeds and raises the
  // count, which it must give back like any other lock.
  if (l.count != 0 && l.owner != me) return false;
  l.owner = me;
  l.count++;
  return true;
}
void lock_give(Environment& env, GuestAddr self, CoreDataLock& (*lock_of)(Environment&, GuestAddr)) {
  CoreDataLock& l = lock_of(env, self);
  // An unlock by a thread that does not hold the lock, or one too many, changes nothing. The owner
  // field may keep the last thread's id after the count reaches zero, since it is read only while
  // the count is not zero.
  if (l.count != 0 && l.owner == sched_current_thread_id(env)) l.count--;
}
CoreDataLock& context_lock(Environment& env, GuestAddr self) { return context_state(env, self).lock; }
// A coordinator without a state (never initialised) gets one, with no model, for its lock.
CoreDataLock& coordinator_lock(Environment& env, GuestAddr self) {
  if (PersistentStoreState* p = store_state(env, self)) return p->lock;
  return objc_host_object_insert_nspersistentstorecoordinator(objc_runtime(env), self, {}).lock;
}
void Context_lock(Environment& env, GuestAddr self, GuestAddr) { lock_take(env, self, &context_lock); }
bool Context_tryLock(Environment& env, GuestAddr self, GuestAddr) { return lock_try(env, self, &context_lock); }
void Context_unlock(Environment& env, GuestAddr self, GuestAddr) { lock_give(env, self, &context_lock); }
void Coordinator_lock(Environment& env, GuestAddr self, GuestAddr) { lock_take(env, self, &coordinator_lock); }
bool Coordinator_tryLock(Environment& env, GuestAddr self, GuestAddr) { return lock_try(env, self, &coordinator_lock); }
void Coordinator_unlock(Environment& env, GuestAddr self, GuestAddr) { lock_give(env, self, &coordinator_lock); }

GuestAddr Context_init(Environment& env, GuestAddr self, GuestAddr) {
  objc_host_object_insert_nsmanagedobjectcontext(objc_runtime(env), self, {});
  return self;
}
GuestAddr Context_initWithConcurrencyType(Environment& env, GuestAddr self, GuestAddr, uint32_t type) {
  if (type > 2) env_guest_crash(env, "NSManagedObjectContext concurrency type " + std::to_string(type) + " is invalid");
  // Only type 1 gets a queue, on which performBlock: later runs its blocks. The context owns it
  // and gives it up in Context_dealloc.
  GuestAddr queue = type == 1 ? libdispatch_make_queue(env, "NSManagedObjectContext private queue", true, false) : 0;
  ManagedObjectContextState fresh;
  fresh.concurrency_type = type;
  fresh.queue = queue;
  objc_host_object_insert_nsmanagedobjectcontext(objc_runtime(env), self, std::move(fresh));
  return self;
}
// A child context answers the coordinator of its nearest ancestor that has one.
GuestAddr Context_coordinator(Environment& env, GuestAddr self, GuestAddr) {
  context_state(env, self);
  return coredata_context_coordinator(env, self);
}
void Context_setCoordinator(Environment& env, GuestAddr self, GuestAddr, GuestAddr coordinator) {
  // Retained before the old one is released, so setting the same coordinator again cannot free it
  // in between. The other setters of this class keep this order for the same reason.
  if (coordinator) objc_retain(env, coordinator);
  GuestAddr old = std::exchange(context_state(env, self).coordinator, coordinator);
  if (old) objc_release(env, old);
  // The objects are collected first and told afterwards, because awakeFromFetch runs app code that
  // can change the list being walked.
  std::vector<GuestAddr> adopted;
  if (PersistentStoreState* p = store_state(env, coordinator)) {
    // Only objects without a context are taken over. The first context set on a coordinator gets
    // the loaded objects, and a second one on the same coordinator leaves them where they are.
    for (GuestAddr o : p->objects.items())
      if (ManagedObjectState* s = coredata_object_state(env, o); s && !s->context) {
        s->context = self;
        adopted.push_back(o);
      }
  }
  // The objects a context takes over from its store are fetched into it: each hears of it, and
  // what it sets meanwhile is no change.
  CoreDataState& st = env_state<CoreDataState>(env);
  // A counter and not a flag, so that a nested adoption inside awakeFromFetch does not turn
  // tracking back on when it ends.
  st.untracked++;
  GuestAddr awake = sel(env, "awakeFromFetch");
  for (GuestAddr o : adopted) objc_send_message(env, o, awake);
  env_state<CoreDataState>(env).untracked--;
}
GuestAddr Context_parent(Environment& env, GuestAddr self, GuestAddr) { return context_state(env, self).parent; }
void Context_setParent(Environment& env, GuestAddr self, GuestAddr, GuestAddr parent) {
  if (parent == self) objc_raise_exception(env, "NSInvalidArgumentException", "a context cannot be its own parent");
  // A child keeps its parent alive, which saving into it and fetching through it rely on.
  if (parent) objc_retain(env, parent);
  GuestAddr old = std::exchange(context_state(env, self).parent, parent);
  if (old) objc_release(env, old);
}
void Context_performBlock(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  ManagedObjectContextState& c = context_state(env, self);
  if (c.concurrency_type == 0) {
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "-[NSManagedObjectContext performBlock:] can only be used with a queue-based concurrency type");
  }
  if (!block) return;
  if (c.concurrency_type == 1) {
    GuestAddr queue = c.queue;
    // The block is copied because it may lie on the caller's stack, which is gone by the time the
    // queue runs it.
    libdispatch_enqueue(env, queue, {DispatchWorkItem::Kind::Block, objc_block_copy(env, block)});
  } else {
    libc_defer_block_call(env, block, {}, {});
  }
}
void Context_performBlockAndWait(Environment& env, GuestAddr, GuestAddr, GuestAddr block) {
  // The block runs at once on the calling thread, whatever the concurrency type, so it has
  // finished when this returns. It receives itself as its first argument, as the block calling
  // convention asks.
  if (block) env_call_guest(env, objc_block_invoke(env, block), std::array<uint32_t, 1>{block});
}
void Context_insertObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  ManagedObjectContextState& c = context_state(env, self);
  if (!obj) return;
  // Set even when the object is already listed, so an object inserted here always ends with this
  // context as its own.
  if (ManagedObjectState* s = coredata_object_state(env, obj)) s->context = self;
  if (c.inserted.contains(obj)) return;
  // The inserted list owns one reference per object, as no store holds a new object yet; the test
  // above keeps a second insert from adding another. The updated and deleted lists own none.
  objc_retain(env, obj);
  c.inserted.push(obj);
  coredata_note_pending(env, self, c, obj, CoreDataList::Inserted);
}
// Takes the object out of the context's lists as a deletion does; the object is told first.
void delete_from(Environment& env, GuestAddr context, GuestAddr obj) {
  ManagedObjectContextState& c = context_state(env, context);
  coredata_note_pending(env, context, c, obj, CoreDataList::Deleted);
  // An object that was never saved just leaves the inserted list and gives up that list's
  // reference. No store knows it, so it does not enter the deleted list and a save has nothing to
  // remove.
  if (c.inserted.contains(obj)) {
    c.inserted.remove_all(obj);
    objc_release(env, obj);
    return;
  }
  // A saved object moves from updated to deleted, so a save does not treat it as both. It is
  // listed once even if deleted twice, and gets no retain because the store's list still holds it.
  c.updated.remove_all(obj);
  if (!c.deleted.contains(obj)) c.deleted.push(obj);
}
void Context_deleteObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  context_state(env, self);
  if (!obj) return;
  // Sent before the lists change, so the object can still look at its relationships and its
  // context as they were.
  if (coredata_object_state(env, obj)) objc_send_named(env, obj, "prepareForDeletion");
  delete_from(env, self, obj);
}
bool Context_hasChanges(Environment& env, GuestAddr self, GuestAddr) {
  ManagedObjectContextState& c = context_state(env, self);
  // Looks at the lists a save works from, not at the pending ones, which only gather what the next
  // change notification reports.
  return !c.inserted.empty() || !c.updated.empty() || !c.deleted.empty();
}

// Posts the objects-did-change notification for the changes since it was last posted, if any:
// the keys of the kinds of change there were, each with its set of objects.
void Context_processPendingChanges(Environment& env, GuestAddr self, GuestAddr) {
  ManagedObjectContextState& c = context_state(env, self);
  // Cleared before the notification goes out, so a change an observer makes can schedule the next
  // round.
  c.pending_scheduled = false;
  if (c.pending_inserted.empty() && c.pending_updated.empty() && c.pending_deleted.empty()) return;
  // The pending lists are emptied before posting. What an observer changes meanwhile gathers for
  // the next notification, and a nested call does not report the same objects twice.
  std::pair<std::string_view, std::vector<GuestAddr>> lists[] = {
      {"inserted", c.pending_inserted.take()}, {"updated", c.pending_updated.take()}, {"deleted", c.pending_deleted.take()}};
  post(env, "NSManagedObjectContextObjectsDidChangeNotification", self, change_info(env, lists, true));
}

// Puts a failed save's changes back in front of any that came meanwhile.
void restore_changes(CoreDataIdList& list, const std::vector<GuestAddr>& taken) {
  // With a and b taken by the save and c added since, the list ends as a, b, c. The references
  // that came with the taken inserted objects return to the list, so nothing is retained here.
  std::vector<GuestAddr> later = list.take();
  for (GuestAddr o : taken) list.push(o);
  for (GuestAddr o : later) list.push(o);
}

// Asks each changed managed object to validate itself, by a real message so that the app's own
// validation runs; the errors of those that refuse, as one.
std::optional<GuestAddr> validate_changes(Environment& env, GuestAddr self) {
  ManagedObjectContextState& c = context_state(env, self);
  // These are copies of the lists, since a validation method may insert, change or delete objects
  // while the loops run.
  std::pair<std::string_view, std::vector<GuestAddr>> asks[] = {
      {"validateForInsert:", c.inserted.items()}, {"validateForUpdate:", c.updated.items()},
      {"validateForDelete:", c.deleted.items()}};
  // The validators take an NSError** in guest memory, so the cell is allocated there. One cell
  // serves all calls and is set to zero before each, so an error left by one object is not taken
  // for the next one's.
  GuestAddr cell = libc_malloc(env, 4);
  std::vector<GuestAddr> errors;
  for (const auto& [selector, objects] : asks) {
    GuestAddr ask = sel(env, selector);
    for (GuestAddr o : objects) {
      if (!coredata_object_state(env, o)) continue;
      env_memory(env).write_u32(cell, 0);
      if (objc_send_message(env, o, ask, {cell}).first & 0xFF) continue;
      GuestAddr error = env_memory(env).read_u32(cell);
      // An app's method may refuse without giving an error. The save still has to report one, so
      // code 1550 is made with the object under NSValidationErrorObject.
      if (!error) {
        NsPair pairs[] = {{ns_string_intern(env, "NSValidationErrorObject"), o}};
        error = coredata_error(env, 1550, pairs);
      }
      // An object's own several errors are listed one by one.
      GuestAddr detailed = 0;
      if (objc_send_named(env, error, "code") == 1560) {
        GuestAddr info = objc_send_named(env, error, "userInfo");
        detailed = info ? objc_send_named(env, info, "objectForKey:", {ns_string_intern(env, "NSDetailedErrors")}) : 0;
      }
      if (detailed) {
        // Flattening keeps the result one level deep. If one object reports two errors under code
        // 1560 and another object a single error, the app gets one error that lists three.
        for (GuestAddr e : ns_array_to_vec(env, detailed)) errors.push_back(e);
      } else {
        errors.push_back(error);
      }
    }
  }
  libc_free_checked(env, cell, "-[NSManagedObjectContext save:]");
  // No value means that every object agreed, which the save takes as leave to go on.
  if (errors.empty()) return std::nullopt;
  return coredata_combined_error(env, errors);
}

// Tells each object of the lists the selector (willSave, didSave).
void tell_objects(Environment& env, std::string_view selector, std::initializer_list<const std::vector<GuestAddr>*> lists) {
  GuestAddr s = sel(env, selector);
  for (const std::vector<GuestAddr>* list : lists)
    for (GuestAddr o : *list)
      if (coredata_object_state(env, o)) objc_send_message(env, o, s);
}

// A child context's save hands its changes to its parent, as changes the parent then saves.
void save_into_parent(Environment& env, GuestAddr parent, std::vector<GuestAddr>& inserted,
                      const std::vector<GuestAddr>& updated, const std::vector<GuestAddr>& deleted) {
  ManagedObjectContextState& p = context_state(env, parent);
  for (GuestAddr o : inserted) {
    if (p.inserted.contains(o)) {
      objc_release(env, o);
      continue;
    }
    p.inserted.push(o);  // the child's reference passes to the parent
    coredata_note_pending(env, parent, p, o, CoreDataList::Inserted);
  }
  for (GuestAddr o : updated) {
    // Noting an object as pending may change the tables, so the parent's state is looked up in
    // each round.
    ManagedObjectContextState& q = context_state(env, parent);
    coredata_note_pending(env, parent, q, o, CoreDataList::Updated);
    // An object the parent has still to insert is not listed as updated too, since its insertion
    // already carries the current values.
    if (!q.inserted.contains(o) && !q.updated.contains(o)) q.updated.push(o);
  }
  for (GuestAddr o : deleted) delete_from(env, parent, o);
}

// Saves in stages: report pending changes, announce, validate, tell the objects, take the lists,
// store or hand up, then notify. A failure before the lists are taken leaves them alone, and one
// after it puts them back.
bool Context_save(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr error) {
  ManagedObjectContextState& c0 = context_state(env, self);
  if (c0.inserted.empty() && c0.updated.empty() && c0.deleted.empty()) {
    // With nothing to save, what is pending is dropped too. An object inserted and deleted again
    // before the save can still stand there, though no list a save uses holds it. No notification
    // is posted on this path.
    c0.pending_inserted.take();
    c0.pending_updated.take();
    c0.pending_deleted.take();
    return true;
  }
  GuestAddr parent = c0.parent;
  if (!c0.coordinator && !parent)
    env_guest_crash(env, "-[NSManagedObjectContext save:] without a persistent store coordinator");
  // Observers hear of the changes before they hear that a save is about to begin.
  Context_processPendingChanges(env, self, cmd);
  post(env, "NSManagedObjectContextWillSaveNotification", self, 0);
  if (std::optional<GuestAddr> invalid = validate_changes(env, self)) {
    if (error) env_memory(env).write_u32(error, *invalid);
    return false;
  }
  {
    ManagedObjectContextState& c = context_state(env, self);
    // Copies, because willSave may change objects and so the lists. The lists are taken only after
    // these calls, so a change made in willSave is part of this save.
    std::vector<GuestAddr> ins = c.inserted.items(), upd = c.updated.items(), del = c.deleted.items();
    tell_objects(env, "willSave", {&ins, &upd, &del});
  }
  ManagedObjectContextState& c = context_state(env, self);
  std::vector<GuestAddr> inserted = c.inserted.take();
  std::vector<GuestAddr> updated = c.updated.take();
  std::vector<GuestAddr> deleted = c.deleted.take();
  // Changes made since the earlier notification are covered by the did-save one, so they are not
  // reported again as pending.
  c.pending_inserted.take();
  c.pending_updated.take();
  c.pending_deleted.take();
  GuestAddr coordinator = c.coordinator;
  std::vector<GuestAddr> removed;
  if (coordinator) {
    // Used on each failing path after the lists were taken. It looks the context up again, because
    // the attempt to write may have run app code.
    auto keep_changes = [&] {
      ManagedObjectContextState& now = context_state(env, self);
      restore_changes(now.inserted, inserted);
      restore_changes(now.updated, updated);
      restore_changes(now.deleted, deleted);
    };
    // Changes with nowhere to go stay in the context: no store was added, or every add was refused.
    PersistentStoreState* has = store_state(env, coordinator);
    // This is a reported error, in contrast to the missing coordinator above, which stops the
    // guest.
    if (!has || has->stores.empty()) {
      keep_changes();
      if (error) env_cpu(env).memory().write_u32(error, no_stores_error(env));
      return false;
    }
    if (PersistentStoreState* p = store_state(env, coordinator)) {
      std::unordered_set<GuestAddr> gone(deleted.begin(), deleted.end());
      // The file is written from the list as the save leaves it, and the list changes only once
      // the file holds it: a save that fails changes neither the store nor the file, and the
      // context keeps its changes.
      if (p->store_type != "InMemory" && p->url) {
        // The new list is put together beside the old one. With a, b and c in the store, b deleted
        // and d inserted, the file is written from a, c, d.
        std::vector<GuestAddr> next;
        for (GuestAddr o : p->objects.items())
          if (!gone.count(o)) next.push_back(o);
        next.insert(next.end(), inserted.begin(), inserted.end());
        // The metadata is refreshed on the store added last, the one whose URL the coordinator
        // writes to.
        GuestAddr metadata = p->stores.empty() ? 0 : refreshed_metadata(env, coordinator, p->stores.back());
        if (std::optional<StoreFailure> failed = write_store(env, store_state(env, coordinator)->url, next, metadata)) {
          keep_changes();
          write_error(env, error, *failed);
          return false;
        }
        // Archiving the objects may have run app code, so the earlier pointer is not used again.
        p = store_state(env, coordinator);
      }
      if (p) {
        // The references the store held for deleted objects move to the removed list. They are
        // released only at the end, so didSave and the observers still meet live objects.
        p->objects.remove_if([&](GuestAddr o) {
          if (!gone.count(o)) return false;
          removed.push_back(o);
          return true;
        });
        // The references taken out of the inserted list pass to the store's list, which is why
        // neither a retain nor a release stands here.
        for (GuestAddr o : inserted) p->objects.push(o);
      }
    }
    // What was saved is what a later rollback goes back to.
    for (GuestAddr o : updated) coredata_forget_snapshot(env, o, false);
  } else {
    std::vector<GuestAddr> handed = inserted;
    // Handing up uses one reference per object, so each is retained first. The context's own
    // references are then released after the parent has taken what it needs.
    for (GuestAddr o : handed) objc_retain(env, o);
    save_into_parent(env, parent, handed, updated, deleted);
    for (GuestAddr o : inserted) objc_release(env, o);
  }
  tell_objects(env, "didSave", {&inserted, &updated, &deleted});
  std::pair<std::string_view, std::vector<GuestAddr>> lists[] = {
      {"inserted", inserted}, {"updated", updated}, {"deleted", deleted}};
  // Unlike the objects-did-change notification, this one carries all three keys even when a set is
  // empty, so an observer can read each without testing for it.
  GuestAddr info = change_info(env, lists, false);
  post(env, "NSManagedObjectContextDidSaveNotification", self, info);
  for (GuestAddr o : removed) objc_release(env, o);
  return true;
}

GuestAddr Context_insertedObjects(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> ids = context_state(env, self).inserted.items();
  return ns_set_autoreleased_of(env, ids);
}
GuestAddr Context_updatedObjects(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> ids = context_state(env, self).updated.items();
  return ns_set_autoreleased_of(env, ids);
}
GuestAddr Context_deletedObjects(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> ids = context_state(env, self).deleted.items();
  return ns_set_autoreleased_of(env, ids);
}
// The objects the context knows: those of its coordinator's store that belong to it (saved,
// changed or deleted and not yet saved), and those inserted and not yet saved.
GuestAddr Context_registeredObjects(Environment& env, GuestAddr self, GuestAddr) {
  ManagedObjectContextState& c = context_state(env, self);
  std::vector<GuestAddr> known;
  // With a child context that has only a parent, its own coordinator is zero, so this part adds
  // nothing and just its inserted objects are listed.
  if (PersistentStoreState* p = store_state(env, c.coordinator))
    for (GuestAddr o : p->objects.items())
      if (ManagedObjectState* s = coredata_object_state(env, o); s && s->context == self) known.push_back(o);
  known.insert(known.end(), c.inserted.items().begin(), c.inserted.items().end());
  return ns_set_autoreleased_of(env, known);
}

// Discards the context's unsaved changes: inserted objects leave it, deleted ones come back and
// changed ones take their last saved values again, each told of it. The undo manager forgets
// what it held.
constexpr uint32_t kSnapshotEventRollback = 1 << 4;
// The two events are separate bits of the mask that awakeFromSnapshotEvents: receives, 16 for a
// rollback and 32 for a refresh.
constexpr uint32_t kSnapshotEventRefresh = 1 << 5;
void discard_changes(Environment& env, GuestAddr self) {
  ManagedObjectContextState& c = context_state(env, self);
  std::vector<GuestAddr> inserted = c.inserted.take();
  std::vector<GuestAddr> changed = c.updated.take();
  // Deleted objects join the updated ones because both need the same treatment: saved values back,
  // then word of the rollback. Leaving the deleted list is itself what brings them back into
  // fetches.
  for (GuestAddr o : c.deleted.take()) changed.push_back(o);
  c.pending_inserted.take();
  c.pending_updated.take();
  c.pending_deleted.take();
  GuestAddr undo = c.undo_manager;
  GuestAddr events = sel(env, "awakeFromSnapshotEvents:");
  for (GuestAddr o : changed) {
    coredata_forget_snapshot(env, o, true);
    if (coredata_object_state(env, o)) objc_send_message(env, o, events, {kSnapshotEventRollback});
  }
  for (GuestAddr o : inserted) {
    // The link to the context is cut only if it still names this one, as another context may have
    // taken the object over. The release after it gives up the inserted list's reference.
    if (ManagedObjectState* s = coredata_object_state(env, o); s && s->context == self) s->context = 0;
    objc_release(env, o);
  }
  // Sent last, so actions that were registered while the objects went back to their saved values
  // are dropped as well.
  if (undo) objc_send_named(env, undo, "removeAllActions");
}
void Context_rollback(Environment& env, GuestAddr self, GuestAddr) { discard_changes(env, self); }
void Context_reset(Environment& env, GuestAddr self, GuestAddr) { discard_changes(env, self); }
// Without merging, the object's unsaved changes give way to its saved values; with merging it
// keeps them, as its store holds nothing newer.
void Context_refreshObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj, bool merge) {
  ManagedObjectContextState& c = context_state(env, self);
  // An inserted object has never been saved, so there are no saved values to return to and it
  // stays as it is.
  if (merge || !obj || !coredata_object_state(env, obj) || c.inserted.contains(obj)) return;
  c.updated.remove_all(obj);
  // Also taken off the pending list, so the next change notification does not report an update
  // that no longer exists.
  c.pending_updated.remove_all(obj);
  coredata_forget_snapshot(env, obj, true);
  objc_send_named(env, obj, "awakeFromSnapshotEvents:", {kSnapshotEventRefresh});
}
// Another context of the same store saved: its objects are this context's too, so what is left
// is to drop the deleted ones from this context's changes and tell this context's observers.
void Context_mergeChanges(Environment& env, GuestAddr self, GuestAddr, GuestAddr note) {
  context_state(env, self);
  GuestAddr info = note ? objc_send_named(env, note, "userInfo") : 0;
  std::pair<std::string_view, std::vector<GuestAddr>> lists[] = {{"inserted", {}}, {"updated", {}}, {"deleted", {}}};
  for (auto& [key, ids] : lists) {
    GuestAddr set = info ? objc_send_named(env, info, "objectForKey:", {ns_string_intern(env, key)}) : 0;
    // The sets are turned into plain id lists. A notification without user info, or one that lacks
    // a key, leaves that list empty, and the key is then missing from the notification posted
    // below.
    if (set) ids = ns_array_to_vec(env, objc_send_named(env, set, "allObjects"));
  }
  ManagedObjectContextState& c = context_state(env, self);
  // Index 2 is the deleted list, following the order in which the lists are declared. No release
  // is needed, since the updated and deleted lists own no references.
  for (GuestAddr o : lists[2].second) {
    c.updated.remove_all(o);
    c.deleted.remove_all(o);
  }
  post(env, "NSManagedObjectContextObjectsDidChangeNotification", self, change_info(env, lists, true));
}
void Context_undo(Environment& env, GuestAddr self, GuestAddr) {
  if (GuestAddr u = context_state(env, self).undo_manager) objc_send_named(env, u, "undo");
}
void Context_redo(Environment& env, GuestAddr self, GuestAddr) {
  if (GuestAddr u = context_state(env, self).undo_manager) objc_send_named(env, u, "redo");
}
GuestAddr Context_undoManager(Environment& env, GuestAddr self, GuestAddr) { return context_state(env, self).undo_manager; }
void Context_setUndoManager(Environment& env, GuestAddr self, GuestAddr, GuestAddr manager) {
  if (manager) objc_retain(env, manager);
  GuestAddr old = std::exchange(context_state(env, self).undo_manager, manager);
  if (old) objc_release(env, old);
}
// A context starts with the error merge policy.
GuestAddr Context_mergePolicy(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr policy = context_state(env, self).merge_policy;
  return policy ? policy : ns_string_intern(env, "NSErrorMergePolicy");
}
void Context_setMergePolicy(Environment& env, GuestAddr self, GuestAddr, GuestAddr policy) {
  if (policy) objc_retain(env, policy);
  GuestAddr old = std::exchange(context_state(env, self).merge_policy, policy);
  if (old) objc_release(env, old);
}
GuestAddr Context_userInfo(Environment& env, GuestAddr self, GuestAddr) {
  if (GuestAddr info = context_state(env, self).user_info) return info;
  GuestAddr made = objc_send_named(env, objc_send_named(env, objc_class_by_name(env, "NSMutableDictionary"), "alloc"), "init");
  // Made on first use and kept, so the app gets the same dictionary each time. The reference from
  // alloc stays with the context until its dealloc, and the state is looked up again after the
  // messages.
  context_state(env, self).user_info = made;
  return made;
}
uint32_t Context_concurrencyType(Environment& env, GuestAddr self, GuestAddr) {
  return context_state(env, self).concurrency_type;
}
double Context_stalenessInterval(Environment& env, GuestAddr self, GuestAddr) {
  return context_state(env, self).staleness_interval;
}
void Context_setStalenessInterval(Environment& env, GuestAddr self, GuestAddr, double interval) {
  context_state(env, self).staleness_interval = interval;
}
bool Context_propagatesDeletes(Environment& env, GuestAddr self, GuestAddr) {
  return context_state(env, self).propagates_deletes;
}
void Context_setPropagatesDeletes(Environment& env, GuestAddr self, GuestAddr, bool flag) {
  context_state(env, self).propagates_deletes = flag;
}
bool Context_retainsRegistered(Environment& env, GuestAddr self, GuestAddr) {
  return context_state(env, self).retains_registered;
}
void Context_setRetainsRegistered(Environment& env, GuestAddr self, GuestAddr, bool flag) {
  context_state(env, self).retains_registered = flag;
}

// A context's archive holds its settings alone: the coordinator, the parent, the undo manager, the
// user info and the objects are not archived, since none of them comes back from an archive as
// the same thing. A merge policy goes in when it is one of the named policies (a string).
constexpr std::string_view kCodedConcurrency = "NSConcurrencyType";
constexpr std::string_view kCodedStaleness = "NSStalenessInterval";
constexpr std::string_view kCodedPropagates = "NSPropagatesDeletesAtEndOfEvent";
constexpr std::string_view kCodedRetains = "NSRetainsRegisteredObjects";
constexpr std::string_view kCodedMergePolicy = "NSMergePolicy";
void Context_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  // All settings are read before the first call to the coder, as an app's own coder could run code
  // that changes the context or moves its state.
  const ManagedObjectContextState& c = context_state(env, self);
  const uint32_t type = c.concurrency_type;
  const double staleness = c.staleness_interval;
  const bool propagates = c.propagates_deletes, retains = c.retains_registered;
  const GuestAddr policy = c.merge_policy;
  ns_coder_put_integer(env, coder, kCodedConcurrency, type);
  ns_coder_put_double(env, coder, kCodedStaleness, staleness);
  ns_coder_put_integer(env, coder, kCodedPropagates, propagates);
  ns_coder_put_integer(env, coder, kCodedRetains, retains);
  if (policy && objc_is_kind_of_class_named(env, policy, "NSString"))
    ns_coder_put_object(env, coder, kCodedMergePolicy, policy);
}
bool context_coder_has(Environment& env, GuestAddr coder, std::string_view key) {
  // Tells a missing key from a stored zero. Without the question, an archive that lacks a setting
  // would put zero over the default the new context starts with.
  return objc_send_named(env, coder, "containsValueForKey:", {ns_string_intern(env, key)}) & 0xFF;
}
// A fresh context (of the archived concurrency type; an unknown one reads as confinement) with
// the archived settings; a setting the archive lacks keeps its default.
GuestAddr Context_initWithCoder(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr coder) {
  const int64_t type = ns_coder_get_integer(env, coder, kCodedConcurrency);
  // The range is tested first because the initializer stops the guest on a type above 2. An
  // archive holding 7 therefore gives type 0, and type 1 gets its queue as usual.
  Context_initWithConcurrencyType(env, self, cmd, type >= 0 && type <= 2 ? uint32_t(type) : 0);
  if (context_coder_has(env, coder, kCodedStaleness))
    context_state(env, self).staleness_interval = ns_coder_get_double(env, coder, kCodedStaleness);
  if (context_coder_has(env, coder, kCodedPropagates))
    context_state(env, self).propagates_deletes = ns_coder_get_integer(env, coder, kCodedPropagates) != 0;
  context_state(env, self).retains_registered = ns_coder_get_integer(env, coder, kCodedRetains) != 0;
  GuestAddr policy = ns_coder_get_object(env, coder, kCodedMergePolicy);
  // Goes through the setter, which retains the policy; the archive's object alone would not be
  // kept.
  if (policy && objc_is_kind_of_class_named(env, policy, "NSString")) Context_setMergePolicy(env, self, cmd, policy);
  return self;
}

// Turns an app's number into a count: missing, NaN, zero and negative values give 0, and fractions
// are cut, so 2.9 gives 2. The upper bound, as a double, is 2 to the 64th, and converting a number
// that large would be undefined, so it gives the greatest count instead.
uint64_t number_as_u64(std::optional<double> v) {
  if (!v || std::isnan(*v) || *v <= 0) return 0;
  return *v >= 18446744073709551615.0 ? UINT64_MAX : uint64_t(*v);
}

// The result types are compared for equality and not combined as bits. A request that sets none
// has 0, which answers the managed objects themselves.
constexpr uint32_t kObjectIdResultType = 1;
constexpr uint32_t kDictionaryResultType = 2;
constexpr uint32_t kCountResultType = 4;

// The objects as dictionaries of the properties to fetch (names or property descriptions; every
// attribute when none are named), nil values left out; distinct ones once when asked, the having
// predicate choosing among them.
std::vector<GuestAddr> as_dictionaries(Environment& env, GuestAddr request, const std::vector<GuestAddr>& objects) {
  std::vector<GuestAddr> keys;
  if (GuestAddr wanted = coredata_bag_get_object(env, request, "propertiesToFetch")) {
    for (GuestAddr p : ns_array_to_vec(env, wanted)) {
      // An entry is either a name or a property description, from which the name is taken. An
      // entry that yields no name is passed over.
      GuestAddr name = objc_is_kind_of_class_named(env, p, "NSString") ? p : coredata_bag_get_object(env, p, "name");
      if (name) keys.push_back(name);
    }
  }
  // Grouping is treated as distinctness: rows that are equal in the fetched properties collapse
  // into one.
  bool distinct = coredata_bag_get_number(env, request, "returnsDistinctResults", 0) != 0 ||
                  coredata_bag_get_object(env, request, "propertiesToGroupBy");
  GuestAddr having = coredata_bag_get_object(env, request, "havingPredicate");
  GuestAddr equal = sel(env, "isEqual:");
  GuestAddr evaluate = sel(env, "evaluateWithObject:");
  GuestAddr dict_class = objc_class_by_name(env, "NSDictionary");
  std::vector<GuestAddr> out;
  for (GuestAddr o : objects) {
    ManagedObjectState* s = coredata_object_state(env, o);
    std::vector<GuestAddr> these = keys;
    // Without named properties the keys come from each object's own entity, so they are worked out
    // inside the loop and not once for all rows.
    if (these.empty())
      for (const auto& a : coredata_entity_attributes(env, s->entity))
        if (!a.first.empty()) these.push_back(ns_string_new_autoreleased(env, a.first));
    std::vector<NsPair> pairs;
    for (GuestAddr k : these) {
      // The state and the iterator are fetched for each key, since the messages sent for earlier
      // rows may have run app code.
      s = coredata_object_state(env, o);
      auto it = s->values.find(ns_string_to_utf8(env, k));
      if (it != s->values.end() && it->second) pairs.emplace_back(k, it->second);
    }
    GuestAddr d = objc_autorelease(env, ns_dictionary_new_with_pairs(env, dict_class, pairs));
    // The having predicate sees the finished row and not the object, so it can only test
    // properties that were fetched.
    if (having && !(objc_send_message(env, having, evaluate, {d}).first & 0xFF)) continue;
    // Each row is compared with all rows kept so far, and the first of equal ones stays, which
    // preserves the order. Rows 1, 2, 1 give 1, 2; the cost grows with the square of the number of
    // distinct rows.
    if (distinct && std::any_of(out.begin(), out.end(), [&](GuestAddr e) {
          return objc_send_message(env, e, equal, {d}).first & 0xFF;
        }))
      continue;
    out.push_back(d);
  }
  return out;
}

// Gathers candidates, filters by entity and predicate, sorts, turns rows into dictionaries if
// asked, and cuts by offset and limit. The order matters: a limit applied before the sort would
// return a different selection.
GuestAddr Context_executeFetch(Environment& env, GuestAddr self, GuestAddr, GuestAddr request, GuestAddr) {
  context_state(env, self);
  GuestAddr wanted_name = coredata_bag_get_object(env, request, "entityName");
  std::string wanted = wanted_name ? ns_string_to_utf8(env, wanted_name) : std::string();
  uint32_t result_type = coredata_bag_get_number(env, request, "resultType", 0);
  if (result_type == kObjectIdResultType)
    env_guest_crash(env, "Core Data fetch results as object identifiers are not implemented");
  bool pending = coredata_bag_get_number(env, request, "includesPendingChanges", 1) != 0;
  // The store's objects, then those inserted in each context from the top ancestor down; what any
  // of them deleted is left out. A fetch that leaves pending changes out reads the store only.
  std::vector<GuestAddr> chain = context_chain(env, self);
  std::vector<GuestAddr> candidates;
  if (PersistentStoreState* p = store_state(env, coredata_context_coordinator(env, self))) candidates = p->objects.items();
  // The chain starts at the receiver, so it is walked backwards to begin with the topmost
  // ancestor. Unsorted results thus list older layers first and the receiver's own inserts last.
  if (pending)
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      const std::vector<GuestAddr>& more = context_state(env, *it).inserted.items();
      candidates.insert(candidates.end(), more.begin(), more.end());
    }
  auto deleted_in_chain = [&](GuestAddr o) {
    // When pending changes are left out, an object deleted but not yet saved still counts as part
    // of the store and is returned.
    if (!pending) return false;
    for (GuestAddr c : chain)
      if (context_state(env, c).deleted.contains(o)) return true;
    return false;
  };
  std::unordered_set<GuestAddr> taken;
  std::vector<GuestAddr> kept;
  for (GuestAddr o : candidates) {
    ManagedObjectState* s = coredata_object_state(env, o);
    // An object can stand in more than one list, for instance inserted both in a context and in
    // its parent. The set lets it through once, at its first place.
    if (!s || deleted_in_chain(o) || taken.count(o)) continue;
    if (coredata_name_text(env, s->entity) != wanted) continue;
    taken.insert(o);
    kept.push_back(o);
  }
  if (GuestAddr predicate = coredata_bag_get_object(env, request, "predicate")) {
    std::vector<GuestAddr> passed;
    GuestAddr evaluate = sel(env, "evaluateWithObject:");
    // Filtered into a second list, since the predicate runs messages and the object list must stay
    // whole during the loop.
    for (GuestAddr o : kept)
      if (objc_send_message(env, predicate, evaluate, {o}).first & 0xFF) passed.push_back(o);
    kept = std::move(passed);
  }
  GuestAddr array_class = objc_class_by_name(env, "NSArray");
  GuestAddr result = objc_autorelease(env, ns_array_new_with_objects(env, array_class, kept));
  if (GuestAddr sorts = coredata_bag_get_object(env, request, "sortDescriptors"))
    result = objc_send_message(env, result, sel(env, "sortedArrayUsingDescriptors:"), {sorts}).first;
  // Rows as dictionaries are made (and made distinct) before the offset and the limit count them.
  if (result_type == kDictionaryResultType)
    result = objc_autorelease(
        env, ns_array_new_with_objects(env, array_class, as_dictionaries(env, request, ns_array_to_vec(env, result))));
  uint64_t offset = number_as_u64(coredata_bag_number(env, request, "fetchOffset"));
  uint64_t limit = number_as_u64(coredata_bag_number(env, request, "fetchLimit"));
  if (offset != 0 || limit != 0) {
    std::vector<GuestAddr> all = ns_array_to_vec(env, result);
    uint64_t count = all.size();
    uint64_t start = std::min(offset, count);
    // With 10 rows, offset 4 and limit 3, rows 4 to 6 remain; limit 8 reaches past the 6 that are
    // left, so all of them remain; offset 12 is cut to 10 and leaves none. Comparing with count -
    // start avoids the overflow that start + limit could have with a huge limit. A limit of 0
    // means no limit.
    uint64_t end = limit == 0 || limit >= count - start ? count : start + limit;
    std::vector<GuestAddr> slice;
    if (end > start) slice.assign(all.begin() + long(start), all.begin() + long(end));
    result = objc_autorelease(env, ns_array_new_with_objects(env, array_class, slice));
  }
  // Counted after the offset and limit, so the number is that of the rows this request would
  // return. It comes back as an array holding one number.
  if (result_type == kCountResultType) {
    GuestAddr count = ns_number_new_autoreleased(env, NumberValue::of_uint(objc_send_named(env, result, "count")));
    return objc_autorelease(env, ns_array_new_with_objects(env, array_class, std::array<GuestAddr, 1>{count}));
  }
  return result;
}
// A count fetch answers its one number, which is the count.
uint32_t Context_countForFetch(Environment& env, GuestAddr self, GuestAddr, GuestAddr request, GuestAddr error) {
  // Sent as a real message, so a subclass that overrides the fetch is counted by its own results.
  GuestAddr result = objc_send_message(env, self, sel(env, "executeFetchRequest:error:"), {request, error}).first;
  if (!result) return 0;
  if (coredata_bag_get_number(env, request, "resultType", 0) == kCountResultType)
    return objc_send_named(env, objc_send_named(env, result, "lastObject"), "unsignedIntValue");
  return objc_send_message(env, result, sel(env, "count")).first;
}
void Context_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (auto* c = objc_host_object_get_nsmanagedobjectcontext(objc_runtime(env), self)) {
    std::vector<GuestAddr> inserted = c->inserted.take();
    // The fields are cleared before the first release, so code run by a release finds no reference
    // that is about to go. The updated and deleted lists own no references and need no release.
    GuestAddr owned[] = {std::exchange(c->coordinator, 0), std::exchange(c->parent, 0), std::exchange(c->undo_manager, 0),
                         std::exchange(c->merge_policy, 0), std::exchange(c->user_info, 0)};
    GuestAddr queue = std::exchange(c->queue, 0);
    for (GuestAddr o : inserted) objc_release(env, o);
    for (GuestAddr o : owned)
      if (o) objc_release(env, o);
    // The queue is a dispatch object, so it is given up through libdispatch and not with the
    // releases above.
    if (queue) libdispatch_release_object(env, queue);
  }
  objc_free_object(env, self);
}

GuestAddr Coordinator_class_metadata(Environment& env, GuestAddr, GuestAddr, GuestAddr type, GuestAddr url, GuestAddr error) {
  return coredata_store_metadata_at(env, type, url, error);
}
bool Coordinator_class_setMetadata(Environment& env, GuestAddr, GuestAddr, GuestAddr metadata, GuestAddr, GuestAddr url,
                                   GuestAddr error) {
  return coredata_set_store_metadata_at(env, metadata, url, error);
}

// Each selector's arguments must match the parameters that follow self and the selector in its
// function. setMetadata:forPersistentStoreOfType:URL:error: has four, and so has its function
// after those two, even though the store type is not read.
constexpr HostMethod kCoordinatorClass[] = {
    {"metadataForPersistentStoreOfType:URL:error:", host_fn<&Coordinator_class_metadata>},
    {"setMetadata:forPersistentStoreOfType:URL:error:", host_fn<&Coordinator_class_setMetadata>},
    {"registeredStoreTypes", host_fn<&Coordinator_class_registeredStoreTypes>},
    {"registerStoreClass:forStoreType:", host_fn<&Coordinator_class_registerStoreClass>},
};
// The instance methods of the coordinator. The dealloc entry has to stay, as it is what gives up
// the objects, stores, model and URL held in the state.
constexpr HostMethod kCoordinatorInstance[] = {
    {"initWithManagedObjectModel:", host_fn<&Coordinator_initWithModel>},
    {"managedObjectModel", host_fn<&Coordinator_managedObjectModel>},
    {"addPersistentStoreWithType:configuration:URL:options:error:", host_fn<&Coordinator_addStore>},
    {"removePersistentStore:error:", host_fn<&Coordinator_removeStore>},
    {"persistentStores", host_fn<&Coordinator_persistentStores>},
    {"persistentStoreForURL:", host_fn<&Coordinator_persistentStoreForURL>},
    {"URLForPersistentStore:", host_fn<&Coordinator_URLForStore>},
    {"setURL:forPersistentStore:", host_fn<&Coordinator_setURLForStore>},
    {"metadataForPersistentStore:", host_fn<&Coordinator_metadataForStore>},
    {"setMetadata:forPersistentStore:", host_fn<&Coordinator_setMetadataForStore>},
    {"executeRequest:withContext:error:", host_fn<&Coordinator_executeRequest>},
    {"lock", host_fn<&Coordinator_lock>},
    {"tryLock", host_fn<&Coordinator_tryLock>},
    {"unlock", host_fn<&Coordinator_unlock>},
    {"dealloc", host_fn<&Coordinator_dealloc>},
};
// The instance methods of the context. Conflict detection and assigning an object to a store are
// answered by a stub that does nothing, so an app that sends these messages carries on.
constexpr HostMethod kContextInstance[] = {
    {"init", host_fn<&Context_init>},
    {"initWithConcurrencyType:", host_fn<&Context_initWithConcurrencyType>},
    {"encodeWithCoder:", host_fn<&Context_encodeWithCoder>},
    {"initWithCoder:", host_fn<&Context_initWithCoder>},
    {"concurrencyType", host_fn<&Context_concurrencyType>},
    {"persistentStoreCoordinator", host_fn<&Context_coordinator>},
    {"setPersistentStoreCoordinator:", host_fn<&Context_setCoordinator>},
    {"parentContext", host_fn<&Context_parent>},
    {"setParentContext:", host_fn<&Context_setParent>},
    {"performBlock:", host_fn<&Context_performBlock>},
    {"performBlockAndWait:", host_fn<&Context_performBlockAndWait>},
    {"insertObject:", host_fn<&Context_insertObject>},
    {"deleteObject:", host_fn<&Context_deleteObject>},
    {"hasChanges", host_fn<&Context_hasChanges>},
    {"insertedObjects", host_fn<&Context_insertedObjects>},
    {"updatedObjects", host_fn<&Context_updatedObjects>},
    {"deletedObjects", host_fn<&Context_deletedObjects>},
    {"registeredObjects", host_fn<&Context_registeredObjects>},
    {"processPendingChanges", host_fn<&Context_processPendingChanges>},
    {"save:", host_fn<&Context_save>},
    {"rollback", host_fn<&Context_rollback>},
    {"reset", host_fn<&Context_reset>},
    {"refreshObject:mergeChanges:", host_fn<&Context_refreshObject>},
    {"mergeChangesFromContextDidSaveNotification:", host_fn<&Context_mergeChanges>},
    {"undo", host_fn<&Context_undo>},
    {"redo", host_fn<&Context_redo>},
    {"undoManager", host_fn<&Context_undoManager>},
    {"setUndoManager:", host_fn<&Context_setUndoManager>},
    {"mergePolicy", host_fn<&Context_mergePolicy>},
    {"setMergePolicy:", host_fn<&Context_setMergePolicy>},
    {"userInfo", host_fn<&Context_userInfo>},
    {"stalenessInterval", host_fn<&Context_stalenessInterval>},
    {"setStalenessInterval:", host_fn<&Context_setStalenessInterval>},
    {"propagatesDeletesAtEndOfEvent", host_fn<&Context_propagatesDeletes>},
    {"setPropagatesDeletesAtEndOfEvent:", host_fn<&Context_setPropagatesDeletes>},
    {"retainsRegisteredObjects", host_fn<&Context_retainsRegistered>},
    {"setRetainsRegisteredObjects:", host_fn<&Context_setRetainsRegistered>},
    {"detectConflictsForObject:", &host_stub_return_void},
    {"assignObject:toPersistentStore:", &host_stub_return_void},
    {"lock", host_fn<&Context_lock>},
    {"tryLock", host_fn<&Context_tryLock>},
    {"unlock", host_fn<&Context_unlock>},
    {"executeFetchRequest:error:", host_fn<&Context_executeFetch>},
    {"countForFetchRequest:error:", host_fn<&Context_countForFetch>},
    {"dealloc", host_fn<&Context_dealloc>},
};

}  // namespace

std::span<const HostClassDescriptor> coredata_classes() {
  // Built once on the first call and kept, so the span returned stays valid for later callers. The
  // model's classes come first, followed by the context and the coordinator, both direct
  // subclasses of NSObject.
  static const std::vector<HostClassDescriptor> classes = [] {
    std::span<const HostClassDescriptor> model = coredata_model_classes();
    std::vector<HostClassDescriptor> all(model.begin(), model.end());
    all.push_back({"NSManagedObjectContext", {}, kContextInstance, "NSObject"});
    all.push_back({"NSPersistentStoreCoordinator", kCoordinatorClass, kCoordinatorInstance, "NSObject"});
    return all;
  }();
  return classes;
}

}  // namespace vh
