// The LLVM int extractor's collector and parser over arbitrary bytes: the first byte picks the
// base (automatic, 8, 10 or 16), the rest is the input. The collected text obeys the collector,
// and a decimal success agrees with the host's own conversion.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runtime/cxx/libcxx_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static constexpr uint32_t kBases[] = {0, 8, 10, 16};
  uint32_t base = kBases[data[0] % 4];
  std::string text;
  for (size_t i = 1; i < size && vh::cxx_llvm_int_takes(text, base, char(data[i])); i++) text.push_back(char(data[i]));
  auto [value, failed] = vh::cxx_llvm_int_parse(text, base);
  if (failed && value != 0 && value != INT32_MAX && value != INT32_MIN) std::abort();
  if (!failed && base == 10 && std::strtoll(text.c_str(), nullptr, 10) != value) std::abort();
  return 0;
}
