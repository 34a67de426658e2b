// The least of key-value coding and observing that the root classes hand their entry points
// to: the search for a key's accessor or instance variable (object values), the observer list,
// and the undefined-key exceptions. Foundation's collections subsystem replaces this module.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

struct KvoObserver {
  std::string key_path;
  GuestAddr object = 0;
  GuestAddr observer = 0;
  uint32_t options = 0;
  GuestAddr context = 0;
};

struct KvoState {
  std::vector<KvoObserver> observers;  // in registration order, duplicates included
};

KvoState& ns_kvo_state(Environment& env);

// The value for the key: an accessor named after it, then the instance variable, else the
// answer of valueForUndefinedKey:.
GuestAddr ns_kvc_value_for_key(Environment& env, GuestAddr obj, std::string_view key);
// Sets through the setter, then the instance variable (retaining the new object and releasing
// the old), else setValue:forUndefinedKey:; then notifies the key's observers.
void ns_kvc_set_value_for_key(Environment& env, GuestAddr obj, GuestAddr value, GuestAddr key);
void ns_kvo_add_observer(Environment& env, GuestAddr obj, GuestAddr observer, GuestAddr key_path, uint32_t options,
                         GuestAddr context);
void ns_kvo_notify_observer(Environment& env, GuestAddr obj, std::string_view key_path, GuestAddr key_path_object,
                            bool force_new);

// valueForUndefinedKey: and setValue:forUndefinedKey: on NSObject.
std::span<const HostCategoryDescriptor> foundation_minimal_kvc_categories();

}  // namespace vh
