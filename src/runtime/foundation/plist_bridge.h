// The property-list bridge: PlistValue trees (common/plist.h) to guest objects and back, for
// NSPropertyListSerialization, collections written to and read from files, user defaults, bundles
// and the keychain.
//
//   GuestAddr obj = ns_object_from_plist_value(env, tree, /*mutable_containers=*/false);  // +1
//   std::optional<PlistValue> tree = ns_object_to_plist_value(env, obj);  // none: not a plist
#pragma once
#include <optional>
#include <span>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;
class PlistValue;

// A new object tree for the value (+1, the caller's): strings, numbers, data, dates, arrays and
// dictionaries; with mutable_containers, arrays, dictionaries and strings are mutable (data stays
// immutable). A UID becomes an NSNumber holding its value.
GuestAddr ns_object_from_plist_value(Environment& env, const PlistValue& value, bool mutable_containers);
// The tree of an object graph of NSString, NSNumber, NSData, NSDate, NSArray and NSDictionary
// (string keys only); nothing when anything in it is none of those, when a container is met again
// inside itself, or when containers nest deeper than the writers accept.
std::optional<PlistValue> ns_object_to_plist_value(Environment& env, GuestAddr object);
// Writes the object as an XML property list to the guest path: atomically through a temporary
// file renamed over the target (the default), else in place. NO when the object is no property
// list, the path does not map or lies in the app bundle, or the write fails.
bool ns_write_plist_file(Environment& env, GuestAddr object, GuestAddr path, bool atomically = true);
// The object a property-list file at the guest path holds (+1), when the file reads and its root
// is a kind of root_class; any other root is released.
std::optional<GuestAddr> ns_load_plist_file(Environment& env, GuestAddr path, std::string_view root_class);

std::span<const HostClassDescriptor> foundation_plist_classes();
// -[NSString propertyList].
std::span<const HostCategoryDescriptor> foundation_plist_categories();

}  // namespace vh
