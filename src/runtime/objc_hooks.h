// What the core asks of the Objective-C runtime: registering the host classes, loading the app's
// metadata and +load methods, class symbols for the linker and live objects for the crash report.
// Until the runtime exists, objc_hooks.cpp answers as a process without classes; the runtime
// takes these declarations over with its own definitions (and that file goes).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

// Environment construction, after entry 0 and before binding: the system's classes.
void objc_register_host_classes(Environment& env);
// Environment construction, after binding: the app's classes, categories, selectors, protocols.
void objc_load_image_metadata(Environment& env);
// Process start, before the module initialisers: the +load methods of classes and categories.
void objc_call_load_methods(Environment& env);

// The class registered under the name, or nothing.
std::optional<GuestAddr> objc_class_address(Environment& env, std::string_view name);
// The metaclass of the class registered under the name, or nothing.
std::optional<GuestAddr> objc_metaclass_address(Environment& env, std::string_view name);
// The class of that name, made as a placeholder when it is not registered (weak class imports).
GuestAddr objc_placeholder_class(Environment& env, std::string_view name);
// The exception-type record of an `_OBJC_EHTYPE_$_` import for the class, or nothing.
std::optional<GuestAddr> objc_ehtype_record(Environment& env, std::string_view class_name);

// For the crash report: when the value is an object with a retain count, the name of its class
// ("?" when its isa is no registered class); otherwise nothing.
std::optional<std::string> objc_live_object_class_name(Environment& env, GuestAddr value);

}  // namespace vh
