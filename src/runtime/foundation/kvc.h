// Key-value coding and observing: reading and writing any object's properties by name through
// its accessors and instance variables (scalars boxed in NSNumber), key paths with the collection
// operators, and the observer list that hears of changes made through key-value coding and
// didChangeValueForKey:.
//
//   GuestAddr v = ns_kvc_value_for_key(env, obj, "frame");        // not retained
//   ns_kvc_set_value_for_key(env, obj, value, key_object);         // then notifies observers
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

// The key's first character mapped to upper case by the full Unicode mapping; the rest unchanged.
std::string ns_kvc_capitalize_key(std::string_view key);
// The value for the key: a getter (key, then isKey), then the instance variable _key or key,
// else the answer of valueForUndefinedKey:. Scalars come back as new autoreleased NSNumbers.
GuestAddr ns_kvc_value_for_key(Environment& env, GuestAddr obj, std::string_view key);
// Sets through setKey:, then the instance variable, else setValue:forUndefinedKey:; a value that
// reached a setter or a variable notifies the key's observers.
void ns_kvc_set_value_for_key(Environment& env, GuestAddr obj, GuestAddr value, GuestAddr key);
// The value of a dotted key path with the collection operators; nil for a nil object.
GuestAddr ns_kvc_value_for_key_path(Environment& env, GuestAddr obj, std::string_view path);

void ns_kvo_add_observer(Environment& env, GuestAddr obj, GuestAddr observer, GuestAddr key_path, uint32_t options,
                         GuestAddr context);
// Removes every registration of (obj, observer, key path text); no match does nothing.
void ns_kvo_remove_observer(Environment& env, GuestAddr obj, GuestAddr observer, GuestAddr key_path);
// One observeValueForKeyPath:ofObject:change:context: to each registration of (obj, key text)
// listed at the start; force_new adds the new value whatever the options.
void ns_kvo_notify_observer(Environment& env, GuestAddr obj, std::string_view key, GuestAddr key_path_object,
                            bool force_new);

// The key-value methods of NSObject, NSArray and NSSet.
std::span<const HostCategoryDescriptor> foundation_kvc_categories();

}  // namespace vh
