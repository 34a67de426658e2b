// UIView's host record and the view-tree operations the rest of UIKit, the compositor and the
// controls share. A view's frame is never stored: it derives from bounds size, center and
// transform. Records may vanish whenever guest code runs: fetch them again after every send.
// Where a new UIView field goes: into UiViewState (ca/view_source.h) if every view carries it and
// the compositor or a walk of the tree reads it, else into a record of uikit/records/view.h.
#pragma once
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/cg/geometry.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"
#include "runtime/ca/view_source.h"

namespace vh {

struct Environment;

// Whether a value set is the one already stored, bit for bit (NaN set again is the same value; -0
// and +0 differ): a setter given the stored value marks nothing and counts no change of the screen.
template <class T>
bool ui_same_value(const T& a, const T& b) {
  static_assert(std::is_trivially_copyable_v<T>);
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}


// A change of what the screen shows that no shown record holds (the window list, the overlay, a
// new OpenGL ES or movie picture, the host window): the next frame slot composes.
void ui_note_screen_change(Environment& env);
// The count of such changes and of writes to the shown records, since the start.
uint64_t ui_screen_version(Environment& env);
// The record for the marks that the compositor and the frame tick make themselves (a redraw they
// ask for that changes no picture): counts no change; nullptr without one.
UiViewState* ui_view_state_quiet(Environment& env, GuestAddr view);

// The view's record; an object without one is the fatal "UIView method on uninitialised view 0x…".
UiViewState& ui_view_state(Environment& env, GuestAddr view);
// Creates the backing layer (of the class's layerClass, allocated without init) and a fresh record.
void ui_view_create_layer(Environment& env, GuestAddr view, CGRect frame);
CGRect ui_view_frame(Environment& env, GuestAddr view);
// The view's bounds as the screen sees them, through every superview up to and with the window.
CGRect ui_view_screen_rect(Environment& env, GuestAddr view);
void ui_view_set_frame(Environment& env, GuestAddr view, CGRect frame);
void ui_view_set_geometry(Environment& env, GuestAddr view, CGRect bounds, CGPoint center, CGAffineTransform t);
void ui_view_autoresize_subviews(Environment& env, GuestAddr view, float old_w, float old_h);
void ui_view_add_subview(Environment& env, GuestAddr parent, GuestAddr child);
void ui_view_remove_from_superview(Environment& env, GuestAddr view);
// The view's superview, 0 without one.
GuestAddr ui_view_superview(Environment& env, GuestAddr view);
// Moves the subview `child` of `parent` just behind the first of `in_front` that is a subview of
// `parent` too; with none of them there it stays where it is.
void ui_view_move_behind(Environment& env, GuestAddr parent, GuestAddr child, std::span<const GuestAddr> in_front);
// Whether anything the view draws can show on screen: it lies in a window the compositor
// composes, neither it nor a view above it is hidden or fully transparent, and no view drawn
// after it (a later sibling of it or of a view above it, or a later window) covers its whole
// rectangle with an opaque background. Animations of a view that is not seen ask for no frame.
bool ui_view_seen(Environment& env, GuestAddr view);
// Whether an animation of the view itself can show: as ui_view_seen, but the view's own opacity
// does not count (its animation may fade it from what it had), nor, when the animation moves it
// (`moves`), the views that cover where it stands now.
bool ui_view_animation_seen(Environment& env, GuestAddr view, bool moves);
// The screen rectangle (portrait points) around `rect` of the view's coordinates: its four
// corners through the view and every view above it; the view records are read quietly.
CGRect ui_view_rect_on_screen(Environment& env, GuestAddr view, CGRect rect);
// The window containing the view (the view itself when it is one), 0 when none.
GuestAddr ui_is_window(Environment& env, GuestAddr view);
GuestAddr ui_view_find_by_tag(Environment& env, GuestAddr view, uint32_t tag);
// -[UIResponder isFirstResponder], also the text fields' and text views': whether the receiver is
// the one first responder.
bool UIResponder_isFirstResponder(Environment& env, GuestAddr self, GuestAddr cmd);
// The object that takes an action sent to no target: the first object with a method for it on the
// responder chain from the first responder, or from `sender` when there is none, then the
// application and, when it is a UIResponder (or with any_delegate whatever it is), the
// application's delegate; 0 when none has one.
GuestAddr ui_responder_action_receiver(Environment& env, GuestAddr action, GuestAddr sender, bool any_delegate);
void ui_view_layout_pass(Environment& env, GuestAddr view);
// -[... sizeThatFits:] of a view with a natural height of its own and no width of its own: the
// width asked, the height given (bars, sliders, progress views, pickers).
template <int Height>
CGSize ui_view_fit_width_asked(Environment&, GuestAddr, GuestAddr, CGSize asked) {
  return {asked.width, float(Height)};
}
// A point in window coordinates (the space the root of the view's tree is placed in) to the
// view's bounds coordinates.
CGPoint ui_view_convert_point_from_window(Environment& env, GuestAddr view, float x, float y);
// Links a controller and its view: the controller's view slot (UiViewControllerCoreState, made
// when missing) holds the view (+1), and the view's viewController names the controller.
void ui_view_controller_set_view(Environment& env, GuestAddr controller, GuestAddr view);

// The fatal guest error of a walk that went deeper than kUiViewMaxDepth.
[[noreturn]] void ui_view_tree_too_deep(Environment& env);

std::span<const HostClassDescriptor> uikit_view_classes();
// UIView's accessibility properties (view_accessibility.cpp).
std::span<const HostCategoryDescriptor> uikit_view_accessibility_categories();
std::span<const HostCategoryDescriptor> uikit_view_extras_categories();

}  // namespace vh
