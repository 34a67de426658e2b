// UiViewControllerCoreState: the host record of a UIViewController (its view, nib name and title).
// The view slot and the view's viewController link are kept consistent by
// ui_view_controller_set_view (view.h); the controller's other state lives in the per-object store.
#pragma once
#include "cpu/guest_addr.h"
#include "runtime/objc/store.h"

namespace vh {

struct UiViewControllerCoreState {
  GuestAddr view = 0;      // retained
  GuestAddr nib_name = 0;  // retained
  GuestAddr title = 0;     // retained
};
VH_HOST_STATE_ACCESSORS(UiViewControllerCoreState, uiviewcontroller)

}  // namespace vh
