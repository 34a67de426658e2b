// The runtime's C interface: classes, objects and instance variables, methods, properties,
// protocols and selectors, answered from the same class records, method maps and selector
// table that dispatch uses; the app's own metadata structures are read in place.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/objc/flat_map.h"

namespace vh {

struct Environment;

struct ApiState {
  FlatMap<uint32_t, GuestAddr> class_name_copies;  // Class -> NUL-terminated name copy
  GuestAddr nil_name = 0;                          // "nil"
  GuestAddr msg_forward = 0;                       // the shared "_objc_msgForward" address
  // Classes made by objc_allocateClassPair and not registered yet: they have records (so
  // methods and instance variables can be added) but no name in the registry.
  std::unordered_set<GuestAddr> unregistered;
  std::unordered_set<GuestAddr> made_at_run_time;  // registered or not, until disposed
  // The property_t records class_addProperty gave a class, in order.
  std::unordered_map<GuestAddr, std::vector<GuestAddr>> added_properties;
  std::unordered_map<GuestAddr, int32_t> class_versions;  // class_setVersion's, 0 until set
  GuestAddr msg_forward_stret = 0;                        // the shared "_objc_msgForward_stret"
  GuestAddr mutation_handler = 0;  // objc_setEnumerationMutationHandler's guest function, or 0
  // objc_setForwardHandler's guest functions: what a message no class answers runs in place of
  // the system's forwarding (0: the system's own).
  GuestAddr forward_handler = 0, forward_handler_stret = 0;
  // Protocols made by objc_allocateProtocol that objc_registerProtocol has not registered yet:
  // only these take methods, properties and protocols.
  std::unordered_set<GuestAddr> protocols_under_construction;
  std::unordered_map<std::string, GuestAddr> image_name_texts;  // one copy of each image path handed out
};

// Whether the class or one of its superclasses adopts the protocol (or one that inherits it).
bool objc_class_conforms_to_protocol(Environment& env, GuestAddr cls, GuestAddr protocol);
// Whether protocol p is q, carries q's name, or inherits q (at most 64 levels deep).
bool objc_protocol_conforms(Environment& env, GuestAddr p, GuestAddr q, uint32_t depth = 0);
// The class's own property_t addresses in list order (none for host classes), then those that
// class_addProperty added.
std::vector<GuestAddr> objc_class_property_list(Environment& env, GuestAddr cls);

// A new object of the same class whose bytes after the isa are the original's (extra bytes
// beyond the instance, zeroed); nothing is retained or copied deeper: object_copy, NSCopyObject.
GuestAddr objc_object_copy(Environment& env, GuestAddr obj, uint32_t extra);
std::span<const HostFunctionEntry> objc_runtime_api_functions();

}  // namespace vh
