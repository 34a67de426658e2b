// Mangled names from anywhere: a symbol or a type name either renders or comes back raw.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/cxx/demangle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view name(reinterpret_cast<const char*>(data), size);
  if (auto shown = vh::cxx_demangle(name); shown && shown->empty()) __builtin_trap();
  std::string type = vh::cxx_demangle_type_name(name);
  if (type.empty() && !name.empty()) __builtin_trap();
  return 0;
}
