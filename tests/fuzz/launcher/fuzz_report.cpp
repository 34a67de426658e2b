// The report builder on any output: it never fails, and its flags agree with its items.
#include <cstdlib>

#include "launcher/report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vh::EmulatorReport r = vh::launcher_build_report(std::string_view(reinterpret_cast<const char*>(data), size));
  if (r.unsupported != !r.items.empty() || r.message.empty() || (r.damaged && r.unsupported)) std::abort();
  return 0;
}
