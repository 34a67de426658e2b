// Bars and their controllers: bar items (UIBarItem, UIBarButtonItem, UITabBarItem), navigation
// items, the three bars (UINavigationBar, UIToolbar, UITabBar) with their one layout and drawing,
// UINavigationController and UITabBarController. Nothing animates: every animated flag is passed
// on to the appearance and delegate messages and the change is made at once. Bars rebuild their
// button views from their items at every layout.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/cg/geometry.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;
struct UiNibDeferredPart;

// The height a navigation controller gives both its bars: 44, or 32 in landscape.
float ui_navigation_bar_height(Environment& env);

// Bar items. Lays out the bar the item was last placed in, when it still has one.
void ui_bar_item_changed(Environment& env, GuestAddr item);
// The view a bar shows for the item at the button height: none for spaces; a custom view as it
// is; else a rounded-rect button (autoreleased) whose touch up inside fires the item.
struct UiBarItemView {
  bool made = false;
  GuestAddr view = 0;
  float width = 0;
};
UiBarItemView ui_bar_item_view(Environment& env, GuestAddr item, float height);
// Sets the item's owner (its UiBarItemState) and enters it in the bar's linked items.
void ui_bar_item_set_owner(Environment& env, GuestAddr item, GuestAddr bar);

// Navigation items. Lays out the bar the item was last put in, when it still has one.
void ui_navigation_item_changed(Environment& env, GuestAddr item);
// Sets the navigation item's bar and enters it in the bar's linked items.
void ui_navigation_item_set_bar(Environment& env, GuestAddr item, GuestAddr bar);

// Bars. Rebuilds the bar's subviews from its items by its class, then marks it for display.
void ui_bar_layout(Environment& env, GuestAddr bar);
// Replaces the bar's items with the array's (nil: none), linking each to the bar; lays it out.
void ui_bar_set_items(Environment& env, GuestAddr bar, GuestAddr array);
// Sets the controller that owns the bar (0 for none).
void ui_bar_set_owner(Environment& env, GuestAddr bar, GuestAddr controller);
// Pops the navigation bar's top item, asking and telling its delegate; answers it autoreleased,
// or nil.
GuestAddr ui_navigation_bar_pop_item(Environment& env, GuestAddr bar);
// The navigation bar's layout (the UINavigationBar branch of ui_bar_layout).
void ui_navigation_bar_layout(Environment& env, GuestAddr bar);
// The view is retained and kept among the bar's laid-out views after being framed and added.
void ui_bar_place_view(Environment& env, GuestAddr bar, GuestAddr view, float x, float y, float w, float h);
// The shared UIBarButtonItem/UIButton font: the bold system font at the size (autoreleased).
GuestAddr ui_bar_bold_font(Environment& env, float size);

// A new object of the class made with alloc and initWithFrame: as messages (the caller owns it).
GuestAddr ui_new_with_frame(Environment& env, std::string_view cls, CGRect frame);
// What both bar controllers ask of their child controllers: the loaded view (0 while not
// loaded), and the parent link that navigationController and tabBarController follow.
GuestAddr ui_controller_loaded_view(Environment& env, GuestAddr controller);
void ui_controller_set_parent(Environment& env, GuestAddr controller, GuestAddr parent);
// A container controller decoded from a nib: its children ("UIViewControllers", or
// "UIChildViewControllers" when that is absent; both name the same objects, so one list is taken)
// and its bars (under the keys; an empty key reads none), handed to `finish` once the whole nib is
// decoded (ui_nib_after_decoding).
void ui_nib_defer_container(Environment& env, GuestAddr controller, GuestAddr coder, std::string_view bar_key,
                            std::string_view toolbar_key, void (*finish)(Environment&, const UiNibDeferredPart&));
// Whether the controller's view is loaded and lies in a window.
bool ui_controller_visible(Environment& env, GuestAddr controller);

// Navigation controllers.
void ui_navigation_controller_ensure_bars(Environment& env, GuestAddr nc);
void ui_navigation_controller_layout(Environment& env, GuestAddr nc);
void ui_navigation_controller_push(Environment& env, GuestAddr nc, GuestAddr controller, bool animated);
// Keeps `depth` controllers; answers the popped ones, bottom first, each autoreleased.
std::vector<GuestAddr> ui_navigation_controller_pop_to_depth(Environment& env, GuestAddr nc, uint64_t depth,
                                                             bool animated);
void ui_navigation_controller_set_stack(Environment& env, GuestAddr nc, GuestAddr array);
// The bottom controller of a navigation controller's stack; 0 for an empty stack or an object
// that is no navigation controller.
GuestAddr ui_navigation_controller_root(Environment& env, GuestAddr nc);

// Tab bar controllers.
GuestAddr ui_tab_bar_controller_tab_bar(Environment& env, GuestAddr tc);
void ui_tab_bar_controller_layout(Environment& env, GuestAddr tc);
void ui_tab_bar_controller_select(Environment& env, GuestAddr tc, uint64_t index, bool user);
void ui_tab_bar_controller_set_view_controllers(Environment& env, GuestAddr tc, GuestAddr array);
// A tap on the tab at the index: the controller there, or the More list for the More tab.
void ui_tab_bar_controller_select_tab(Environment& env, GuestAddr tc, uint64_t tab);
// The More navigation controller (made on first use): its root lists the controllers that the
// four tabs before the More tab leave out.
GuestAddr ui_tab_bar_controller_more(Environment& env, GuestAddr tc);

std::span<const HostClassDescriptor> uikit_bar_item_classes();
std::span<const HostClassDescriptor> uikit_bar_classes();
// The customisations bars and bar items keep (bars_extras.cpp): released and dropped by the
// deallocs of the bars, the bar items and the navigation items.
void ui_bar_extras_drop(Environment& env, GuestAddr obj);
std::span<const HostCategoryDescriptor> uikit_bars_extras_categories();
std::span<const HostClassDescriptor> uikit_navigation_controller_classes();
std::span<const HostClassDescriptor> uikit_tab_bar_controller_classes();
// The More tab's list, a table view controller (registered after UITableViewController).
std::span<const HostClassDescriptor> uikit_more_list_classes();

}  // namespace vh
