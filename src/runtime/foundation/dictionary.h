// Foundation's dictionaries: NSDictionary and NSMutableDictionary, and the operations through
// which every subsystem makes, reads and fills dictionaries. Entries keep insertion order; keys
// are found by their object hash through a hash index and compared with ns_object_is_equal; keys
// are copied, values retained.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/foundation/equality.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

using NsPair = std::pair<GuestAddr, GuestAddr>;  // (key, value)

struct NsDictionaryState {
  std::vector<GuestAddr> keys;    // insertion order; each holds the reference its copy gave
  std::vector<GuestAddr> values;  // parallel to keys; each non-nil one retained
  NsHashIndex index;              // the keys' object hashes as they entered
  uint32_t mutations = 0;
  uint32_t changeable_hashes = 0;  // keys that are neither strings nor numbers
};
VH_HOST_STATE_ACCESSORS(NsDictionaryState, nsdictionary)

// A new instance of cls with the pairs inserted in order (no nil test), +1.
GuestAddr ns_dictionary_new_with_pairs(Environment& env, GuestAddr cls, std::span<const NsPair> pairs);
// The same with class NSDictionary.
GuestAddr ns_dictionary_from_pairs(Environment& env, std::span<const NsPair> pairs);
// The value for the key (not retained); nil dictionary or key gives nil; a dictionary without
// state is asked objectForKey:.
GuestAddr ns_dictionary_get(Environment& env, GuestAddr dict, GuestAddr key);
// Stores a copy of the key with the value (retained); an equal key keeps its place and object.
void ns_dictionary_set(Environment& env, GuestAddr dict, GuestAddr key, GuestAddr value);
// Removes the entry of an equal key, if any.
void ns_dictionary_remove(Environment& env, GuestAddr dict, GuestAddr key);
// The entries in order; a dictionary without state through allKeys and objectForKey:.
std::vector<NsPair> ns_dictionary_keys(Environment& env, GuestAddr dict);

std::span<const HostClassDescriptor> foundation_dictionary_classes();

}  // namespace vh
