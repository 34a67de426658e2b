// Windows and the screen: the window list (the order the compositor draws and the frame tick
// lays out), the key window that receives touches, each window's root view controller, the one
// UIScreen, and the "[views]" dump of every window's tree that screenshots print when tracing.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;
struct CGRect;

// The window list, a copy to walk: back to front, each window retained by the list.
std::vector<GuestAddr> ui_window_list(Environment& env);
// Appends the window unless it is listed already (sending it retain first).
void ui_window_list_add(Environment& env, GuestAddr window);
// The key window (not retained), 0 before any window became key.
GuestAddr ui_key_window(Environment& env);
// The window's root view controller, 0 when none.
GuestAddr ui_window_root_controller(Environment& env, GuestAddr window);
// Sends hitTest:withEvent: with the point (x, y) in the view's bounds coordinates; the view hit or 0.
GuestAddr ui_view_hit_test(Environment& env, GuestAddr view, float x, float y, GuestAddr event);

// Prints every window of the list with its subviews, one "[views] " line per view on stderr.
void ui_dump_view_tree(Environment& env);
// The view's line, then its subviews' at depth + 1; nothing for an object without a view record.
void ui_dump_view_subtree(Environment& env, GuestAddr view, uint32_t depth);
// One view's dump line with its line feed; nothing for an object without a view record.
std::optional<std::string> ui_view_dump_line(Environment& env, GuestAddr view, uint32_t depth);
// A geometry number as the dump writes it: the shortest decimal that reads back as the same
// float, without exponent or a fractional part it does not need.
std::string ui_dump_number(float v);

// -[UIScreen applicationFrame]: the screen without the status bar's 20 points while it is shown.
// The default views of view controllers are made with it.
CGRect ui_application_frame(Environment& env);

// UIScreen's host record: it has no state of its own.
struct UiScreenState {};
VH_HOST_STATE_ACCESSORS(UiScreenState, uiscreen)

std::span<const HostClassDescriptor> uikit_window_classes();

}  // namespace vh
