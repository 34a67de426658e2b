// Key-value observing: the observer list that hears of changes made through key-value coding and
// didChangeValueForKey:, and the delivery of observeValueForKeyPath:ofObject:change:context:.
//
//   ns_kvo_add_observer(env, obj, observer, key_path, options, context);
//   ns_kvo_notify_observer(env, obj, "frame", key_path_object, false);
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// One registration; neither object is retained.
struct KvoObserver {
  std::string key_path;
  GuestAddr object = 0;
  GuestAddr observer = 0;
  uint32_t options = 0;
  GuestAddr context = 0;
  uint64_t id = 0;  // unique within the Environment
};

// Foundation's observer list.
struct KvoState {
  std::vector<KvoObserver> observers;  // in registration order, duplicates included
  std::unordered_map<GuestAddr, uint32_t> involved;  // object or observer -> registrations naming it
  uint64_t next_id = 1;
  bool free_observer_added = false;
  // Registrations dropped because an object was freed while deliveries are running.
  uint32_t delivering = 0;
  std::vector<uint64_t> dropped_while_delivering;
};

KvoState& ns_kvo_state(Environment& env);

// The dependent keys of +setKeys:triggerChangeNotificationsForDependentKey:, per class: a change
// of any trigger key is a change of the dependent key too, for objects of the class and its
// subclasses.
struct KvoDependentKeys {
  std::unordered_map<GuestAddr, std::vector<std::pair<std::string, std::vector<std::string>>>> by_class;
};
// The trigger keys registered for the dependent key along the object's class chain.
std::vector<std::string> ns_kvo_trigger_keys(Environment& env, GuestAddr cls, std::string_view dependent);

void ns_kvo_add_observer(Environment& env, GuestAddr obj, GuestAddr observer, GuestAddr key_path, uint32_t options,
                         GuestAddr context);
// Removes every registration of (obj, observer, key path text); no match does nothing.
void ns_kvo_remove_observer(Environment& env, GuestAddr obj, GuestAddr observer, GuestAddr key_path);
// One observeValueForKeyPath:ofObject:change:context: to each registration of (obj, key text)
// listed at the start; force_new adds the new value whatever the options.
void ns_kvo_notify_observer(Environment& env, GuestAddr obj, std::string_view key, GuestAddr key_path_object,
                            bool force_new);

// The change an indexed or set-mutation notice reports: its kind (2 insertion, 3 removal, 4
// replacement), the changed indexes of an indexed change, and the objects that came with a set
// change; the New option reports those objects (an indexed change's, read at the indexes) in
// place of the key's whole value.
struct KvoChange {
  uint32_t kind = 1;
  GuestAddr indexes = 0;
  GuestAddr new_objects = 0;
};
void ns_kvo_notify_change(Environment& env, GuestAddr obj, GuestAddr key, const KvoChange& change);

// NSObject's observing methods: addObserver:..., removeObserver:..., didChangeValueForKey:.
std::span<const HostCategoryDescriptor> foundation_kvo_categories();

}  // namespace vh
