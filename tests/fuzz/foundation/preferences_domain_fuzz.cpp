// The preferences-domain loader over any file bytes: it answers a dictionary or nothing, and a
// loaded dictionary written in the binary form loads back with the same keys.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "common/plist.h"
#include "runtime/foundation/user_defaults_values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::optional<vh::PlistValue> domain = vh::ns_preferences_domain_value(std::span<const uint8_t>(data, size));
  if (!domain) return 0;
  if (!domain->is(vh::PlistKind::Dictionary)) abort();
  vh::PlistWriteResult written = vh::plist_write_binary(*domain);
  if (!written) return 0;  // strings that are not UTF-8 cannot be written
  std::optional<vh::PlistValue> again = vh::ns_preferences_domain_value(written.bytes);
  if (!again || again->as_dict()->size() != domain->as_dict()->size()) abort();
  return 0;
}
