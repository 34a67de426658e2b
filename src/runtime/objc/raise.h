// Raising Objective-C exceptions in the guest.
#pragma once
#include <string>
#include <string_view>

namespace vh {

struct Environment;

// Raises an exception of the given name and reason in the guest; does not return.
[[noreturn]] void objc_raise_exception(Environment& env, std::string_view name, const std::string& reason);

}  // namespace vh
