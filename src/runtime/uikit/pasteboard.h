// UIPasteboard: in-memory pasteboards, apart from the host's clipboard.
#pragma once
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

// One item of a pasteboard: its representations as (type, value), both owned.
using PasteboardItem = std::vector<std::pair<GuestAddr, GuestAddr>>;
struct PasteboardState {
  std::vector<PasteboardItem> items;
  GuestAddr name = 0;
  uint32_t change_count = 0;  // counts every change of the items
  bool persistent = false;
};
VH_HOST_STATE_ACCESSORS(PasteboardState, pasteboard)

std::span<const HostClassDescriptor> uikit_pasteboard_classes();

}  // namespace vh
