// View controllers shown by other controllers and by windows: modal presentation and dismissal
// with their appearance messages and deferred completions, placing a controller's view in a
// window for the orientation and the status bar, child containment and the ancestor lookups.
#pragma once
#include <span>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// The longest presenting chain or ancestor walk followed; longer ones are cut short.
inline constexpr uint32_t kUiControllerChainLimit = 4096;

void ui_view_controller_present(Environment& env, GuestAddr presenter, GuestAddr controller, bool animated,
                                GuestAddr completion);
void ui_view_controller_dismiss(Environment& env, GuestAddr controller, bool animated, GuestAddr completion);
// Whether placing a controller's view may turn the device: a window's own controller (its root,
// or the first controller whose view is added to it) turns portrait to an orientation it accepts
// when it refuses portrait; a presented one is placed in the orientation it finds.
enum class UiPlacementTurn { keep, device };
// Places the controller's view for the current orientation in the window (or a screen-sized one).
// True when the placement turned the device (sending the controller its rotation callbacks).
bool ui_view_controller_layout_in_window(Environment& env, GuestAddr controller, GuestAddr window,
                                         UiPlacementTurn turn);
// A window's root view controller: its view placed in the window with the appearance messages.
void ui_view_controller_install_root_view(Environment& env, GuestAddr window, GuestAddr controller);
// One of the four appearance messages (viewWillAppear:, viewDidAppear:, viewWillDisappear:,
// viewDidDisappear:) to a controller, with the flag as its one argument word. Each road the
// system shows a controller by (a window's root, a view added to a window, presentation, a
// container showing its child) sends through here, and a controller already appearing or shown
// is not told again that it appears, nor one already leaving or gone that it disappears.
void ui_controller_appearance(Environment& env, GuestAddr controller, std::string_view selector, bool animated);
// The controller whose view this is, when it is one (0 otherwise).
GuestAddr ui_view_controller_of_view(Environment& env, GuestAddr view);
// The controller's UINavigationItem, made with its title on first use.
GuestAddr ui_view_controller_navigation_item(Environment& env, GuestAddr controller);

std::span<const HostCategoryDescriptor> uikit_view_controller_present_categories();

}  // namespace vh
