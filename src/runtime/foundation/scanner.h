// NSScanner: a cursor over a copy of a string's UTF-16 units that scans numbers, fixed strings and
// runs of characters, skipping white space (or the app's own set) before every scan.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct NsScannerState {
  std::u16string units;        // the text at initialisation
  uint32_t location = 0;       // 0 to units.size()
  GuestAddr string = 0;        // the string's copy, owned; nil for nil
  GuestAddr skip_set = 0;      // retained; nil when none
  bool skip_default = true;    // White_Space is skipped until setCharactersToBeSkipped:
  bool case_sensitive = false;
  GuestAddr locale = 0;        // retained; nil when none (numbers then read with "." as the point)
};
VH_HOST_STATE_ACCESSORS(NsScannerState, nsscanner)

std::span<const HostClassDescriptor> foundation_scanner_classes();

}  // namespace vh
