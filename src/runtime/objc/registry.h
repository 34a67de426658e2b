// The class registry and selector interning.
//
// Every registered class has a class_t and a metaclass class_t in guest memory in the 32-bit
// Objective-C 2 layout (isa, superclass, cache, vtable, data -> class_ro_t), so the app can read
// isa and superclass words and compare class pointers. A SEL is the address of the one canonical
// NUL-terminated copy of its name: the app's own string when the app's metadata names it first,
// else a copy in the static data region.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;
struct ObjcRuntime;

// Builds the registry at start-up from the given host class tables and host category lists (the
// process catalog's, runtime/process/catalog.h, or a test's own).
void objc_register_host_classes_from(Environment& env, std::span<const HostClassTable> tables,
                                     std::span<const HostCategoryList> categories);

// Writes one class_t with its class_ro_t and name copy at cls; returns the class_ro_t address.
GuestAddr objc_write_class_structure(Environment& env, GuestAddr cls, GuestAddr isa, GuestAddr superclass,
                                     std::string_view name, uint32_t flags, uint32_t instance_size);
// Writes a class at cls and its metaclass at meta (20 bytes each at least) below the superclass
// (0: a root class) and enters both records, host classes' or not; the caller enters the name.
void objc_build_class_pair(Environment& env, GuestAddr cls, GuestAddr meta, GuestAddr super, std::string_view name,
                           bool host);
// Gives each method a trampoline ("-[Class sel]" / "+[Class sel]"), a method_t and an entry in
// the target record's methods (replacing an earlier entry of the same selector).
void objc_add_host_methods(Environment& env, GuestAddr target, std::string_view class_name,
                           std::span<const HostMethod> methods, bool class_methods);

// The type encoding of a host method from the adapter's text (a 'U' for each unsigned word),
// each such word decided by the selector's keywords. Kept as the method_t's types.
std::string objc_host_method_types(std::string_view adapter_types, std::string_view selector);

// The class of that name; an unregistered name gets a placeholder (a root class without
// methods, its class and metaclass in the placeholder set).
GuestAddr objc_class_by_name_or_placeholder(Environment& env, std::string_view name);
// The class of that name, or nothing.
std::optional<GuestAddr> objc_find_class_by_name(ObjcRuntime& rt, std::string_view name);
// The class of that name for host code that expects it: absent is the guest crash
// "host referenced missing class <name>".
GuestAddr objc_class_by_name(Environment& env, std::string_view name);
// For symbol binding: the class, or with want_metaclass its metaclass (0 without a record).
std::optional<GuestAddr> objc_class_or_metaclass_by_name(ObjcRuntime& rt, std::string_view name,
                                                         bool want_metaclass);
// The record's name, or "?" for an address that is no registered class or metaclass.
std::string_view objc_class_name(ObjcRuntime& rt, GuestAddr cls);
// Whether the object's class is the named class or inherits from it (class objects answer
// with their metaclass chain). nil, an unknown name or an isa of 0: false.
bool objc_is_kind_of_class_named(Environment& env, GuestAddr obj, std::string_view name);
// Whether cls is `ancestor` or has it among its superclasses (walking the records).
bool objc_class_inherits(ObjcRuntime& rt, GuestAddr cls, GuestAddr ancestor);

// The canonical SEL of the name, copied into the static data region when new.
GuestAddr objc_intern_selector(Environment& env, std::string_view name);
// The same, but a new name becomes canonical at `at`, where the app's own copy lies.
GuestAddr objc_intern_selector_at(ObjcRuntime& rt, std::string_view name, GuestAddr at);
// The selector's name: the interned name, else the string at that guest address, else
// "<sel 0x...>".
std::string objc_selector_name(Environment& env, GuestAddr sel);

[[noreturn]] void objc_fatal_missing_class(Environment& env, std::string_view name);
[[noreturn]] void objc_fatal_alloc_unknown_class(Environment& env, GuestAddr cls);

}  // namespace vh
