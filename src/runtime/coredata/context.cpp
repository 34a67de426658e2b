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
#include "runtime/foundation/array.h"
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

constexpr uint32_t kTransformableType = 1800;

GuestAddr sel(Environment& env, std::string_view name) { return objc_intern_selector(env, name); }

PersistentStoreState* store_state(Environment& env, GuestAddr coordinator) {
  return coordinator ? objc_host_object_get_nspersistentstorecoordinator(objc_runtime(env), coordinator) : nullptr;
}
// The context's state, attached fresh when it has none.
ManagedObjectContextState& context_state(Environment& env, GuestAddr context) {
  if (auto* c = objc_host_object_get_nsmanagedobjectcontext(objc_runtime(env), context)) return *c;
  return objc_host_object_insert_nsmanagedobjectcontext(objc_runtime(env), context, {});
}

// The URL's path text, when it answers one.
std::optional<std::string> url_path(Environment& env, GuestAddr url) {
  if (!url) return std::nullopt;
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

void write_error(Environment& env, GuestAddr error_out, const StoreFailure& f) {
  if (error_out)
    env_cpu(env).memory().write_u32(error_out, ns_error_new(env, "NSCocoaErrorDomain", f.code, f.description));
}

// The error of a save with changes and no store: its reason both as the description and under
// the "reason" key, where the platform puts it.
GuestAddr no_stores_error(Environment& env) {
  constexpr std::string_view kReason =
      "This NSPersistentStoreCoordinator has no persistent stores. It cannot perform a save operation.";
  GuestAddr reason = ns_string_new_autoreleased(env, kReason);
  NsPair pairs[] = {{ns_string_intern(env, "NSLocalizedDescription"), reason}, {ns_string_intern(env, "reason"), reason}};
  GuestAddr info = objc_autorelease(env, ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), pairs));
  return objc_send_class_message(env, "NSError", "errorWithDomain:code:userInfo:",
                                 std::array<uint32_t, 3>{ns_string_new_autoreleased(env, "NSCocoaErrorDomain"), 134060, info})
      .first;
}


// The entities of the store file at the URL. No file there is an empty store that a later save
// creates. A URL whose path the guest file system does not map (outside the app's home, or no
// path at all) is refused, as a file that is there and is no store is, so that no save replaces
// what the app could not read and nothing is kept where the app cannot reach.
std::variant<std::vector<CoreDataStoreEntity>, StoreFailure> read_store_file(Environment& env, GuestAddr url) {
  std::optional<std::string> path = url_path(env, url);
  std::optional<MappedPath> mapped = path ? fs_host_path(env_fs(env), *path) : std::nullopt;
  if (!mapped) return kUnmappedStore;
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(mapped->host, ec)))
    return std::vector<CoreDataStoreEntity>{};
  std::optional<std::vector<uint8_t>> bytes;
  if (std::filesystem::is_regular_file(mapped->host, ec)) bytes = env_read_guest_file(env, mapped->host);
  if (!bytes) return StoreFailure{256, "The persistent store file could not be read."};
  std::optional<std::vector<CoreDataStoreEntity>> entities = coredata_store_read(*bytes);
  if (!entities) return StoreFailure{259, "The persistent store file is not in the correct format."};
  return std::move(*entities);
}

// Turns the entities read from a store file into new objects appended to the coordinator's store list.
void load_store(Environment& env, GuestAddr coordinator, const std::vector<CoreDataStoreEntity>& entities) {
  for (const CoreDataStoreEntity& entry : entities) {
    PersistentStoreState* p = store_state(env, coordinator);
    GuestAddr model = p ? p->model : 0;
    std::optional<GuestAddr> entity = model ? coredata_model_entity_named(env, model, entry.entity) : std::nullopt;
    if (!entity) continue;
    GuestAddr cls = coredata_install_accessors(env, *entity);
    std::vector<std::pair<std::string, uint32_t>> attributes = coredata_entity_attributes(env, *entity);
    for (const PlistDict& dict : entry.objects) {
      // The object gets its state first and its values one by one, and enters the store list
      // only when complete: an unarchiver exception leaves no half-read object in the store.
      GuestAddr obj = objc_alloc_instance(env, cls);
      objc_retain(env, *entity);
      objc_host_object_insert_nsmanagedobject(objc_runtime(env), obj, ManagedObjectState{{}, *entity, 0});
      for (const auto& [name, type] : attributes) {
        const PlistValue* v = dict.find(name);
        if (!v) continue;
        GuestAddr value = 0;
        const PlistDict* wrapped = v->as_dict();
        const PlistValue* archived = wrapped ? wrapped->find("archived") : nullptr;
        if (type == kTransformableType && archived && archived->as_data()) {
          GuestAddr data = objc_autorelease(
              env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), *archived->as_data()));
          value = objc_send_class_message(env, "NSKeyedUnarchiver", "unarchiveObjectWithData:",
                                          std::array<uint32_t, 1>{data})
                      .first;
          if (value) objc_retain(env, value);
        } else {
          value = ns_object_from_plist_value(env, *v, false);
        }
        ManagedObjectState* s = coredata_object_state(env, obj);
        GuestAddr old = std::exchange(s->values[name], value);
        if (old) objc_release(env, old);
      }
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
std::optional<StoreFailure> write_store(Environment& env, GuestAddr url, const std::vector<GuestAddr>& objects) {
  std::optional<std::string> path = url_path(env, url);
  std::optional<MappedPath> mapped = path ? fs_host_path(env_fs(env), *path) : std::nullopt;
  if (!mapped) return kUnmappedStore;
  if (!mapped->writable) return StoreFailure{513, "The persistent store file is read-only."};
  PlistDict root;
  for (GuestAddr obj : objects) {
    ManagedObjectState* s = coredata_object_state(env, obj);
    if (!s) continue;
    GuestAddr entity = s->entity;
    std::string key = coredata_name_text(env, entity);
    PlistDict dict;
    for (const auto& [name, type] : coredata_entity_attributes(env, entity)) {
      s = coredata_object_state(env, obj);
      auto it = s ? s->values.find(name) : decltype(s->values.end()){};
      if (!s || it == s->values.end() || !it->second) continue;
      GuestAddr value = it->second;
      if (type == kTransformableType) {
        GuestAddr data = objc_send_class_message(env, "NSKeyedArchiver", "archivedDataWithRootObject:",
                                                 std::array<uint32_t, 1>{value})
                             .first;
        PlistDict wrapped;
        wrapped.set("archived", PlistValue(ns_data_bytes(env, data)));
        dict.set(name, PlistValue(std::move(wrapped)));
      } else if (std::optional<PlistValue> v = ns_object_to_plist_value(env, value)) {
        dict.set(name, std::move(*v));
      }
    }
    if (!root.contains(key)) root.set(key, PlistValue(PlistArray{}));
    root.find(key)->as_array()->push_back(PlistValue(std::move(dict)));
  }
  PlistWriteResult bytes = plist_write_binary(PlistValue(std::move(root)));
  if (!bytes || !coredata_write_file_atomically(mapped->host, bytes.bytes).empty())
    return StoreFailure{512, "The persistent store file could not be written."};
  return std::nullopt;
}

// ---- the coordinator

GuestAddr Coordinator_initWithModel(Environment& env, GuestAddr self, GuestAddr, GuestAddr model) {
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
GuestAddr Coordinator_addStore(Environment& env, GuestAddr self, GuestAddr, GuestAddr type, GuestAddr,
                               GuestAddr url, GuestAddr options, GuestAddr error) {
  std::string t = ns_string_to_utf8(env, type);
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
  if (t != "InMemory") {
    auto read = read_store_file(env, url);
    if (auto* refused = std::get_if<StoreFailure>(&read)) {
      write_error(env, error, *refused);
      return 0;
    }
    entities = std::move(std::get<std::vector<CoreDataStoreEntity>>(read));
  }
  if (url) objc_retain(env, url);
  if (PersistentStoreState* p = store_state(env, self)) {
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
  // Each store added gets an identifier of its own, a new UUID as the platform gives it.
  if (PersistentStoreState* p = store_state(env, self)) {
    coredata_bag_set_object(env, store, "identifier", ns_string_new_autoreleased(env, ns_uuid_text(ns_uuid_random_bytes(env))), false);
    p->stores.push_back(objc_retain(env, store));
  }
  return objc_autorelease(env, store);
}
GuestAddr Coordinator_persistentStores(Environment& env, GuestAddr self, GuestAddr) {
  PersistentStoreState* p = store_state(env, self);
  std::vector<GuestAddr> stores = p ? p->stores : std::vector<GuestAddr>{};
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), stores));
}
// The first store added whose URL equals the given one.
GuestAddr Coordinator_persistentStoreForURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr url) {
  PersistentStoreState* p = store_state(env, self);
  if (!p || !url) return 0;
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
    std::vector<GuestAddr> objects = p->objects.take();
    GuestAddr model = std::exchange(p->model, 0);
    GuestAddr url = std::exchange(p->url, 0);
    for (GuestAddr o : objects)
      if (o) objc_release(env, o);
    std::vector<GuestAddr> stores = std::exchange(p->stores, {});
    if (model) objc_release(env, model);
    if (url) objc_release(env, url);
    for (GuestAddr s : stores) objc_release(env, s);
  }
  objc_free_object(env, self);
}

// ---- the context

GuestAddr Context_init(Environment& env, GuestAddr self, GuestAddr) {
  objc_host_object_insert_nsmanagedobjectcontext(objc_runtime(env), self, {});
  return self;
}
GuestAddr Context_initWithConcurrencyType(Environment& env, GuestAddr self, GuestAddr, uint32_t type) {
  if (type > 2) env_guest_crash(env, "NSManagedObjectContext concurrency type " + std::to_string(type) + " is invalid");
  GuestAddr queue = type == 1 ? libdispatch_make_queue(env, "NSManagedObjectContext private queue", true, false) : 0;
  ManagedObjectContextState fresh;
  fresh.concurrency_type = type;
  fresh.queue = queue;
  objc_host_object_insert_nsmanagedobjectcontext(objc_runtime(env), self, std::move(fresh));
  return self;
}
GuestAddr Context_coordinator(Environment& env, GuestAddr self, GuestAddr) {
  return context_state(env, self).coordinator;
}
void Context_setCoordinator(Environment& env, GuestAddr self, GuestAddr, GuestAddr coordinator) {
  if (coordinator) objc_retain(env, coordinator);
  GuestAddr old = std::exchange(context_state(env, self).coordinator, coordinator);
  if (old) objc_release(env, old);
  if (PersistentStoreState* p = store_state(env, coordinator)) {
    for (GuestAddr o : p->objects.items())
      if (ManagedObjectState* s = coredata_object_state(env, o); s && !s->context) s->context = self;
  }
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
    libdispatch_enqueue(env, queue, {DispatchWorkItem::Kind::Block, objc_block_copy(env, block)});
  } else {
    libc_defer_block_call(env, block, {}, {});
  }
}
void Context_performBlockAndWait(Environment& env, GuestAddr, GuestAddr, GuestAddr block) {
  if (block) env_call_guest(env, objc_block_invoke(env, block), std::array<uint32_t, 1>{block});
}
void Context_insertObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  ManagedObjectContextState& c = context_state(env, self);
  if (!obj) return;
  if (ManagedObjectState* s = coredata_object_state(env, obj)) s->context = self;
  if (c.inserted.contains(obj)) return;
  objc_retain(env, obj);
  c.inserted.push(obj);
}
void Context_deleteObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  ManagedObjectContextState& c = context_state(env, self);
  if (!obj) return;
  if (c.inserted.contains(obj)) {
    c.inserted.remove_all(obj);
    objc_release(env, obj);
    return;
  }
  c.updated.remove_all(obj);
  if (!c.deleted.contains(obj)) c.deleted.push(obj);
}
bool Context_hasChanges(Environment& env, GuestAddr self, GuestAddr) {
  ManagedObjectContextState& c = context_state(env, self);
  return !c.inserted.empty() || !c.updated.empty() || !c.deleted.empty();
}

GuestAddr set_of(Environment& env, const std::vector<GuestAddr>& ids) {
  GuestAddr array = objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids));
  return objc_send_class_message(env, "NSSet", "setWithArray:", std::array<uint32_t, 1>{array}).first;
}

// Puts a failed save's changes back in front of any that came meanwhile.
void restore_changes(CoreDataIdList& list, const std::vector<GuestAddr>& taken) {
  std::vector<GuestAddr> later = list.take();
  for (GuestAddr o : taken) list.push(o);
  for (GuestAddr o : later) list.push(o);
}

bool Context_save(Environment& env, GuestAddr self, GuestAddr, GuestAddr error) {
  ManagedObjectContextState& c = context_state(env, self);
  std::vector<GuestAddr> inserted = c.inserted.take();
  std::vector<GuestAddr> updated = c.updated.take();
  std::vector<GuestAddr> deleted = c.deleted.take();
  GuestAddr coordinator = c.coordinator;
  if (inserted.empty() && updated.empty() && deleted.empty()) return true;
  if (!coordinator) env_guest_crash(env, "-[NSManagedObjectContext save:] without a persistent store coordinator");
  auto keep_changes = [&] {
    ManagedObjectContextState& now = context_state(env, self);
    restore_changes(now.inserted, inserted);
    restore_changes(now.updated, updated);
    restore_changes(now.deleted, deleted);
  };
  // Changes with nowhere to go stay in the context: no store was added, or every add was refused.
  PersistentStoreState* has = store_state(env, coordinator);
  if (!has || has->stores.empty()) {
    keep_changes();
    if (error) env_cpu(env).memory().write_u32(error, no_stores_error(env));
    return false;
  }
  std::vector<GuestAddr> removed;
  if (PersistentStoreState* p = store_state(env, coordinator)) {
    std::unordered_set<GuestAddr> gone(deleted.begin(), deleted.end());
    // The file is written from the list as the save leaves it, and the list changes only once
    // the file holds it: a save that fails changes neither the store nor the file, and the
    // context keeps its changes.
    if (p->store_type != "InMemory" && p->url) {
      std::vector<GuestAddr> next;
      for (GuestAddr o : p->objects.items())
        if (!gone.count(o)) next.push_back(o);
      next.insert(next.end(), inserted.begin(), inserted.end());
      if (std::optional<StoreFailure> failed = write_store(env, p->url, next)) {
        keep_changes();
        write_error(env, error, *failed);
        return false;
      }
      p = store_state(env, coordinator);
    }
    if (p) {
      p->objects.remove_if([&](GuestAddr o) {
        if (!gone.count(o)) return false;
        removed.push_back(o);
        return true;
      });
      for (GuestAddr o : inserted) p->objects.push(o);
    }
  }
  GuestAddr sets[3] = {set_of(env, inserted), set_of(env, updated), set_of(env, deleted)};
  NsPair pairs[] = {{ns_string_intern(env, "inserted"), sets[0]},
                    {ns_string_intern(env, "updated"), sets[1]},
                    {ns_string_intern(env, "deleted"), sets[2]}};
  GuestAddr info = ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), pairs);
  GuestAddr note = ns_notification_new_autoreleased(
      env, ns_string_intern(env, "NSManagedObjectContextDidSaveNotification"), self, info);
  objc_release(env, info);
  ns_notification_center_post(env, note);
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
  if (PersistentStoreState* p = store_state(env, c.coordinator))
    for (GuestAddr o : p->objects.items())
      if (ManagedObjectState* s = coredata_object_state(env, o); s && s->context == self) known.push_back(o);
  known.insert(known.end(), c.inserted.items().begin(), c.inserted.items().end());
  return ns_set_autoreleased_of(env, known);
}

uint64_t number_as_u64(std::optional<double> v) {
  if (!v || std::isnan(*v) || *v <= 0) return 0;
  return *v >= 18446744073709551615.0 ? UINT64_MAX : uint64_t(*v);
}

GuestAddr Context_executeFetch(Environment& env, GuestAddr self, GuestAddr, GuestAddr request, GuestAddr) {
  ManagedObjectContextState& c = context_state(env, self);
  GuestAddr wanted_name = coredata_bag_get_object(env, request, "entityName");
  std::string wanted = wanted_name ? ns_string_to_utf8(env, wanted_name) : std::string();
  std::vector<GuestAddr> candidates;
  if (PersistentStoreState* p = store_state(env, c.coordinator)) candidates = p->objects.items();
  ManagedObjectContextState& c2 = context_state(env, self);
  candidates.insert(candidates.end(), c2.inserted.items().begin(), c2.inserted.items().end());
  std::unordered_set<GuestAddr> taken;
  std::vector<GuestAddr> kept;
  for (GuestAddr o : candidates) {
    ManagedObjectState* s = coredata_object_state(env, o);
    if (!s || context_state(env, self).deleted.contains(o) || taken.count(o)) continue;
    if (coredata_name_text(env, s->entity) != wanted) continue;
    taken.insert(o);
    kept.push_back(o);
  }
  if (GuestAddr predicate = coredata_bag_get_object(env, request, "predicate")) {
    std::vector<GuestAddr> passed;
    GuestAddr evaluate = sel(env, "evaluateWithObject:");
    for (GuestAddr o : kept)
      if (objc_send_message(env, predicate, evaluate, {o}).first & 0xFF) passed.push_back(o);
    kept = std::move(passed);
  }
  GuestAddr result = objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), kept));
  if (GuestAddr sorts = coredata_bag_get_object(env, request, "sortDescriptors"))
    result = objc_send_message(env, result, sel(env, "sortedArrayUsingDescriptors:"), {sorts}).first;
  uint64_t offset = number_as_u64(coredata_bag_number(env, request, "fetchOffset"));
  uint64_t limit = number_as_u64(coredata_bag_number(env, request, "fetchLimit"));
  if (offset == 0 && limit == 0) return result;
  std::vector<GuestAddr> all = ns_array_to_vec(env, result);
  uint64_t count = all.size();
  uint64_t start = std::min(offset, count);
  uint64_t end = limit == 0 || limit >= count - start ? count : start + limit;
  std::vector<GuestAddr> slice;
  if (end > start) slice.assign(all.begin() + long(start), all.begin() + long(end));
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), slice));
}
uint32_t Context_countForFetch(Environment& env, GuestAddr self, GuestAddr, GuestAddr request, GuestAddr error) {
  GuestAddr result = objc_send_message(env, self, sel(env, "executeFetchRequest:error:"), {request, error}).first;
  return result ? objc_send_message(env, result, sel(env, "count")).first : 0;
}
void Context_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (auto* c = objc_host_object_get_nsmanagedobjectcontext(objc_runtime(env), self)) {
    std::vector<GuestAddr> inserted = c->inserted.take();
    GuestAddr coordinator = std::exchange(c->coordinator, 0);
    GuestAddr queue = std::exchange(c->queue, 0);
    for (GuestAddr o : inserted) objc_release(env, o);
    if (coordinator) objc_release(env, coordinator);
    if (queue) libdispatch_release_object(env, queue);
  }
  objc_free_object(env, self);
}

constexpr HostMethod kCoordinatorInstance[] = {
    {"initWithManagedObjectModel:", host_fn<&Coordinator_initWithModel>},
    {"managedObjectModel", host_fn<&Coordinator_managedObjectModel>},
    {"addPersistentStoreWithType:configuration:URL:options:error:", host_fn<&Coordinator_addStore>},
    {"persistentStores", host_fn<&Coordinator_persistentStores>},
    {"persistentStoreForURL:", host_fn<&Coordinator_persistentStoreForURL>},
    {"dealloc", host_fn<&Coordinator_dealloc>},
};
constexpr HostMethod kContextInstance[] = {
    {"init", host_fn<&Context_init>},
    {"initWithConcurrencyType:", host_fn<&Context_initWithConcurrencyType>},
    {"persistentStoreCoordinator", host_fn<&Context_coordinator>},
    {"setPersistentStoreCoordinator:", host_fn<&Context_setCoordinator>},
    {"performBlock:", host_fn<&Context_performBlock>},
    {"performBlockAndWait:", host_fn<&Context_performBlockAndWait>},
    {"insertObject:", host_fn<&Context_insertObject>},
    {"deleteObject:", host_fn<&Context_deleteObject>},
    {"hasChanges", host_fn<&Context_hasChanges>},
    {"insertedObjects", host_fn<&Context_insertedObjects>},
    {"updatedObjects", host_fn<&Context_updatedObjects>},
    {"deletedObjects", host_fn<&Context_deletedObjects>},
    {"registeredObjects", host_fn<&Context_registeredObjects>},
    {"save:", host_fn<&Context_save>},
    {"executeFetchRequest:error:", host_fn<&Context_executeFetch>},
    {"countForFetchRequest:error:", host_fn<&Context_countForFetch>},
    {"dealloc", host_fn<&Context_dealloc>},
};

}  // namespace

std::span<const HostClassDescriptor> coredata_classes() {
  static const std::vector<HostClassDescriptor> classes = [] {
    std::span<const HostClassDescriptor> model = coredata_model_classes();
    std::vector<HostClassDescriptor> all(model.begin(), model.end());
    all.push_back({"NSManagedObjectContext", {}, kContextInstance, "NSObject"});
    all.push_back({"NSPersistentStoreCoordinator", {}, kCoordinatorInstance, "NSObject"});
    return all;
  }();
  return classes;
}

}  // namespace vh
