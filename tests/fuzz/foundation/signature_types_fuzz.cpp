// Arbitrary bytes as a method type string: the splitter and the measurer finish on every input
// without host recursion that follows its nesting, and every text measures within 32 bits.
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/foundation/signature_types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vh;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const std::string& t : ns_signature_split_types(text)) {
    ns_signature_type_size(t);
    ns_signature_type_alignment(t);
    ns_signature_returns_via_pointer(t);
    ns_signature_compound_members(t);
  }
  ns_signature_type_size(text);
  return 0;
}
