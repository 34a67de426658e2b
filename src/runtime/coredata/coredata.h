// Core Data over property-list store files: model descriptions built in code, managed objects
// whose entity classes receive attribute accessors at run time, fetch requests, contexts that
// track inserts, changes and deletes and save them, and the coordinator with its store file.
//
// The settings of every description object, fetch request and store object live in one generic
// record, the CoreDataPropertyBag; managed objects, contexts and coordinators carry their own
// states. The store file is one property list: a dictionary from entity name to an array of
// attribute dictionaries.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/plist.h"
#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

// Settings of a description object, store object or fetch request: two ordered lists, each key
// once, the latest setting last; the object list owns one reference to each non-nil value.
struct CoreDataPropertyBag {
  std::vector<std::pair<std::string, GuestAddr>> objects;
  std::vector<std::pair<std::string, double>> numbers;
};
VH_HOST_STATE_ACCESSORS(CoreDataPropertyBag, managed_object_bag)

// An ordered list of ids with a count per id, so membership is one hash probe.
class CoreDataIdList {
 public:
  const std::vector<GuestAddr>& items() const { return items_; }
  bool empty() const { return items_.empty(); }
  bool contains(GuestAddr id) const { return counts_.count(id) != 0; }
  void push(GuestAddr id) {
    items_.push_back(id);
    counts_[id]++;
  }
  // Removes every occurrence; how many there were.
  uint32_t remove_all(GuestAddr id);
  // Removes every occurrence of the ids for which drop answers true, in one pass.
  void remove_if(const std::function<bool(GuestAddr)>& drop);
  std::vector<GuestAddr> take() {
    counts_.clear();
    return std::exchange(items_, {});
  }

 private:
  std::vector<GuestAddr> items_;
  std::unordered_map<GuestAddr, uint32_t> counts_;
};

struct ManagedObjectState {
  std::unordered_map<std::string, GuestAddr> values;  // each non-nil value owned
  GuestAddr entity = 0;                                // owned
  GuestAddr context = 0;                               // not owned
  // The values as last saved or loaded, taken at the first change after that (each non-nil value
  // owned): what a rollback or a refresh restores and what committedValuesForKeys: answers.
  std::optional<std::unordered_map<std::string, GuestAddr>> committed;
};
VH_HOST_STATE_ACCESSORS(ManagedObjectState, nsmanagedobject)

// A recursive lock held by one guest thread at a time (contexts and coordinators are NSLocking).
struct CoreDataLock {
  uint32_t owner = 0;
  uint32_t count = 0;  // 0: free
};

struct ManagedObjectContextState {
  CoreDataIdList inserted;  // owns one reference per entry
  CoreDataIdList updated;   // borrowed
  CoreDataIdList deleted;   // borrowed
  // The changes since the objects-did-change notification was last posted (borrowed; an object
  // leaves them when it leaves the lists above).
  CoreDataIdList pending_inserted, pending_updated, pending_deleted;
  bool pending_scheduled = false;  // the main run loop will process them at its next pass
  uint32_t concurrency_type = 0;
  GuestAddr queue = 0;        // the private serial queue of type 1
  GuestAddr coordinator = 0;  // retained
  GuestAddr parent = 0;       // the parent context, retained; its saves go there instead of a store
  GuestAddr undo_manager = 0;  // retained
  GuestAddr merge_policy = 0;  // retained; 0 answers the error merge policy
  GuestAddr user_info = 0;     // the mutable dictionary, made on first use, retained
  double staleness_interval = -1;
  bool propagates_deletes = true;
  bool retains_registered = false;
  CoreDataLock lock;
};
VH_HOST_STATE_ACCESSORS(ManagedObjectContextState, nsmanagedobjectcontext)

struct PersistentStoreState {
  std::string store_type;
  CoreDataIdList objects;         // each entry owns one reference
  GuestAddr model = 0;            // retained
  GuestAddr url = 0;              // retained
  std::vector<GuestAddr> stores;  // the NSPersistentStore objects added, in order, each retained
  std::vector<GuestAddr> retired;  // objects of removed stores, each owning one reference
  CoreDataLock lock;
};
VH_HOST_STATE_ACCESSORS(PersistentStoreState, nspersistentstorecoordinator)

// The module's process-wide part: the two accessor trampolines (0 until first needed) and, per
// (class, setter selector), the attribute name an installed setter was made from.
struct CoreDataState {
  GuestAddr getter_imp = 0;
  GuestAddr setter_imp = 0;
  std::unordered_map<uint64_t, std::string> setter_attribute;
  // Entities whose missing class was reported (each is reported once).
  std::unordered_set<GuestAddr> warned_missing_class;
  // The entity of each property description and the model of each entity, not owned: the first
  // entity or model whose list took it, dropped when either goes.
  std::unordered_map<GuestAddr, GuestAddr> owner;
  // Above 0 while awakeFromFetch runs: attribute changes are then not recorded.
  uint32_t untracked = 0;
  // The store types registered with the coordinator class beyond the three built in.
  std::vector<std::pair<GuestAddr, GuestAddr>> store_classes;  // (type string, class), retained
};

// One root entry of a store file: an entity name and its object dictionaries, in file order.
struct CoreDataStoreEntity {
  std::string entity;
  std::vector<PlistDict> objects;
};
// The root key under which a store file keeps its store's metadata dictionary; the name can be
// no entity's of a model made in the model editor.
inline constexpr std::string_view kCoreDataStoreMetadataKey = "_NSStoreMetadata";
// The entities of a store file's bytes (binary or XML form); nothing for bytes that are no store:
// no property list, or a root that is no dictionary. Values that are no arrays give no objects and
// elements that are no dictionaries are skipped. The metadata dictionary, when the file has one,
// goes to metadata (when given) and is no entity.
std::optional<std::vector<CoreDataStoreEntity>> coredata_store_read(std::span<const uint8_t> bytes,
                                                                    PlistDict* metadata = nullptr);

// Writes the bytes to a temporary file beside the target and renames it over the target, so a
// failed or cut-off write leaves the old file as it was. The error text, empty on success. The
// write step can be replaced (tests inject a failure).
using CoreDataWriteStep = std::function<bool(std::FILE*, std::span<const uint8_t>)>;
std::string coredata_write_file_atomically(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                                           const CoreDataWriteStep& write = {});

std::span<const HostClassDescriptor> coredata_classes();

}  // namespace vh
