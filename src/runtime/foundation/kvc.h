// Key-value coding: reading and writing any object's properties by name through its accessors
// and instance variables (scalars boxed in NSNumber) and key paths with the collection operators.
// The observers a write notifies are kvo.h's.
//
//   GuestAddr v = ns_kvc_value_for_key(env, obj, "frame");        // not retained
//   ns_kvc_set_value_for_key(env, obj, value, key_object);         // then notifies observers
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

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

// The offset of the instance variable _key or key (nearest class first) in objects of cls.
std::optional<uint32_t> ns_kvc_ivar_offset(Environment& env, GuestAddr cls, std::string_view key);

// The key-value methods of NSObject, NSArray and NSSet.
std::span<const HostCategoryDescriptor> foundation_kvc_categories();

}  // namespace vh
