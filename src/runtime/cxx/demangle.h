// The C++ symbol demangler over names that come from the app: the host's demangler, fed a bounded
// copy, with no answer (the caller shows the raw name) for anything it cannot parse or print.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vh {

// Longest mangled name handed to the host demangler; longer ones are shown raw.
inline constexpr size_t kCxxDemangleMaxLength = 4096;

std::optional<std::string> cxx_demangle(std::string_view mangled);
// The rendering of a type name ("St12out_of_range" -> "std::out_of_range"): "_Z" + name
// demangled, or the name itself when that fails.
std::string cxx_demangle_type_name(std::string_view name);

}  // namespace vh
