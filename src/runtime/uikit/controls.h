// The calls of a superclass's own implementation that the system's subclasses of UIViewController
// and UIView make (the host form of a message to super), and the controllers built on them that
// hold no bar: UITableViewController and UIPopoverController.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/uikit/drawn_control.h"

namespace vh {

struct Environment;

// UIViewController's own implementation of the selector, categories included, never the
// receiver's override: no +initialize, no forwarding. Answers r0, which initialisers go on with
// as self. UIView's counterpart, ui_view_super_send, is in drawn_control.h.
inline GuestAddr ui_view_controller_super_send(Environment& env, GuestAddr self, std::string_view selector,
                                               std::span<const uint32_t> args) {
  return ui_class_super_send(env, "UIViewController", selector, self, args).first;
}
inline GuestAddr ui_view_controller_super_send(Environment& env, GuestAddr self, std::string_view selector,
                                               std::initializer_list<uint32_t> args = {}) {
  return ui_class_super_send(env, "UIViewController", selector, self, args).first;
}

std::span<const HostClassDescriptor> uikit_table_view_controller_classes();
// UIPopoverController and the view that covers the window while a popover shows (popover.cpp).
std::span<const HostClassDescriptor> uikit_popover_classes();

}  // namespace vh
