// UIViewController's core: the three initialisers, the lazy view (from the controller's nib, a
// nib named after its class, or a plain full-screen view), the title, the responder chain, the
// orientation query, the plain properties and the teardown.
#pragma once
#include <optional>
#include <span>
#include <string>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// The nib a controller without a nib name loads its view from: its class name when such a nib
// exists, else the class name without a final "Controller" when that one exists; none otherwise.
std::optional<std::string> ui_view_controller_load_view_from_nib(Environment& env, GuestAddr controller);

// The end of the connections of the nib that decoded `object`: a controller whose view came with
// it in the nib gets viewDidLoad now when its view was asked for already, else at its next `view`.
void ui_view_controller_nib_connected(Environment& env, GuestAddr object);

std::span<const HostClassDescriptor> uikit_view_controller_classes();

}  // namespace vh
