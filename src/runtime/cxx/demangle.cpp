/*
 * Wraps the host's __cxa_demangle, refusing names that are empty, too long or contain a NUL, and
 * falling back to the raw text for type names.
 */
#include "runtime/cxx/demangle.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace vh {

std::optional<std::string> cxx_demangle(std::string_view mangled) {
  if (mangled.empty() || mangled.size() > kCxxDemangleMaxLength || mangled.find('\0') != std::string_view::npos)
    return std::nullopt;
  // A string_view need not end in NUL, but __cxa_demangle needs a C string.
  std::string copy(mangled);
  int status = 0;
  // The result is allocated with malloc, so it must be released with free.
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(copy.c_str(), nullptr, nullptr, &status), std::free);
  if (status != 0 || !out) return std::nullopt;
  return std::string(out.get());
}

std::string cxx_demangle_type_name(std::string_view name) {
  if (auto shown = cxx_demangle("_Z" + std::string(name))) return *shown;
  return std::string(name);
}

}  // namespace vh
