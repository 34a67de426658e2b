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
  // viewDidLoad still owed for a view that came with the controller's own archive (loadView's
  // road sends it itself): 0 none, or one of the three states below.
  uint8_t view_did_load_owed = 0;
};
// Owed once the nib that decoded the controller has made its connections.
inline constexpr uint8_t kViewDidLoadAfterConnections = 1;
// The same, and `view` was asked for before that: sent by the nib load itself.
inline constexpr uint8_t kViewDidLoadAskedEarly = 2;
// Owed at the next `view`.
inline constexpr uint8_t kViewDidLoadAtNextView = 3;
VH_HOST_STATE_ACCESSORS(UiViewControllerCoreState, uiviewcontroller)

}  // namespace vh
