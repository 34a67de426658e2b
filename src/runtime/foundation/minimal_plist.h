// The property-list bridge between PlistValue trees and guest objects, in its least form: enough
// for collections and data to read and write property-list files. Archives and property lists
// proper replace it.
#pragma once
#include <optional>
#include <string_view>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;
class PlistValue;

// A new object tree for the value (+1): strings, numbers, data, dates, arrays and
// dictionaries; with mutable_containers, arrays, dictionaries and strings mutable.
GuestAddr ns_object_from_plist_value(Environment& env, const PlistValue& value, bool mutable_containers);
// The property-list form of an object tree, or nothing when any member (or a dictionary key)
// is of a type no property list can hold.
std::optional<PlistValue> ns_object_to_plist_value(Environment& env, GuestAddr object);
// Writes the array or dictionary as an XML property list to the guest path; false when a member
// is no property-list object or the path does not map or cannot be written.
bool ns_write_plist_file(Environment& env, GuestAddr object, GuestAddr path);
// The object a property-list file at the guest path holds (+1), when the file reads and its root
// is a kind of root_class; any other root is released.
std::optional<GuestAddr> ns_load_plist_file(Environment& env, GuestAddr path, std::string_view root_class);

}  // namespace vh
