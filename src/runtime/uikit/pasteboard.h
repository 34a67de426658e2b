// UIPasteboard: in-memory pasteboards, apart from the host's clipboard.
#pragma once
#include <span>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct PasteboardState {
  std::vector<std::pair<GuestAddr, GuestAddr>> items;  // (type, value), both owned
  GuestAddr name = 0;
};
VH_HOST_STATE_ACCESSORS(PasteboardState, pasteboard)

std::span<const HostClassDescriptor> uikit_pasteboard_classes();

}  // namespace vh
