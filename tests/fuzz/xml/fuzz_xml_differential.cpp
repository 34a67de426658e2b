// The reader against the host's libxml2: whatever libxml2 accepts without a report (and holds
// no DOCTYPE) the reader accepts with the same names, values and character data.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "xml_differential.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  xmlInitParser();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string diff = xml_differential::check(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!diff.empty()) {
    std::fprintf(stderr, "%s\n", diff.c_str());
    std::abort();
  }
  return 0;
}
