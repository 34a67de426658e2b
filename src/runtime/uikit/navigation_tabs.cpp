// UITabBarController: one of several view controllers shown above a 49-point tab bar whose tabs
// are the controllers' tab bar items. Taps on tabs are user selections, which involve the
// delegate; the app's own selections do not.
#include <algorithm>
#include <array>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/controls.h"
#include "runtime/uikit/navigation.h"
#include "runtime/uikit/records/bars.h"
#include "runtime/uikit/records/view_controller.h"
#include "runtime/uikit/screen.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/window.h"
#include "runtime/uikit/view.h"
#include "runtime/uikit/view_controller_present.h"

namespace vh {

namespace {

constexpr float kTabBarHeight = 49.0f;

// More than five controllers show four tabs and a More tab, whose navigation controller lists the
// others; selectedIndex answers NSNotFound while that list itself is shown.
constexpr size_t kMostTabs = 5;
constexpr size_t kTabsBeforeMore = 4;
constexpr uint64_t kMoreListShown = 0x7fffffff;

GuestAddr controller_at(Environment& env, GuestAddr tc, uint64_t index) {
  const std::vector<GuestAddr>& list = ui_ext_tab_bar_controller(env, tc).view_controllers;
  return index < list.size() ? list[size_t(index)] : 0;
}
bool has_more_tab(Environment& env, GuestAddr tc) { return ui_ext_tab_bar_controller(env, tc).view_controllers.size() > kMostTabs; }
// Whether the index is shown through the More tab.
bool behind_more(Environment& env, GuestAddr tc, uint64_t index) {
  return has_more_tab(env, tc) && index >= kTabsBeforeMore;
}
bool is_navigation_controller(Environment& env, GuestAddr c) {
  return c && objc_is_kind_of_class_named(env, c, "UINavigationController");
}
// The controller whose view stands above the tab bar for the index: behind the More tab the More
// navigation controller (a navigation controller of the list shows itself, since it cannot be
// pushed onto another), else the controller at the index.
GuestAddr shown_for(Environment& env, GuestAddr tc, uint64_t index) {
  if (!behind_more(env, tc, index)) return controller_at(env, tc, index);
  if (GuestAddr c = controller_at(env, tc, index); is_navigation_controller(env, c)) return c;
  return ui_tab_bar_controller_more(env, tc);
}
// The tabs' items: every controller's, or with a More tab the first four and More's.
std::vector<GuestAddr> tab_items(Environment& env, GuestAddr tc) {
  const std::vector<GuestAddr> list = ui_ext_tab_bar_controller(env, tc).view_controllers;
  const size_t n = list.size() > kMostTabs ? kTabsBeforeMore : list.size();
  std::vector<GuestAddr> items;
  for (size_t i = 0; i < n; ++i) items.push_back(objc_send_named(env, list[i], "tabBarItem"));
  if (n < list.size()) items.push_back(objc_send_named(env, ui_tab_bar_controller_more(env, tc), "tabBarItem"));
  return items;
}
// Gives every controller of the list that lost its parent link (popped off the More navigation
// controller) the tab bar controller again.
void reclaim_children(Environment& env, GuestAddr tc) {
  const std::vector<GuestAddr> list = ui_ext_tab_bar_controller(env, tc).view_controllers;
  for (GuestAddr c : list)
    if (const UiViewControllerState* s = objc_record_peek<UiViewControllerState>(env, c); !s || !s->parent_view_controller)
      ui_controller_set_parent(env, c, tc);
}
// Behind the More tab the More navigation controller shows its list, or the list and the
// controller at the index pushed onto it: this goes back to the list when needed and answers
// the controller to push then (0 for none).
GuestAddr more_back_to_list(Environment& env, GuestAddr tc, uint64_t index) {
  const GuestAddr more = ui_tab_bar_controller_more(env, tc);
  const GuestAddr c = index == kMoreListShown ? 0 : controller_at(env, tc, index);
  if (c && objc_send_named(env, more, "topViewController") == c) return 0;
  ui_navigation_controller_pop_to_depth(env, more, 1, false);
  reclaim_children(env, tc);
  return is_navigation_controller(env, c) ? 0 : c;
}

void set_view_controllers(Environment& env, GuestAddr tc, std::vector<GuestAddr> list);

// The tabs put together as setViewControllers: makes them, in the nib's tab bar (its archived items
// give way to the controllers' tab bar items).
void TC_finish_nib(Environment& env, const UiNibDeferredPart& part) {
  const GuestAddr tc = part.object;
  if (!ui_ext_tab_bar_controller(env, tc).tab_bar && part.bar) {
    ui_ext_tab_bar_controller(env, tc).tab_bar = objc_retain(env, part.bar);
    ui_bar_set_owner(env, part.bar, tc);
  }
  set_view_controllers(env, tc, part.children);
}
// "UIViewControllers" (or "UIChildViewControllers" when it is absent) and "UITabBar".
GuestAddr TC_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  GuestAddr obj = ui_view_controller_super_send(env, self, "initWithCoder:", {coder});
  if (!obj) return 0;
  ui_ext_tab_bar_controller(env, obj);
  ui_nib_defer_container(env, obj, coder, "UITabBar", "", &TC_finish_nib);
  return obj;
}
void TC_loadView(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr view = ui_new_with_frame(env, "UIView", ui_application_frame(env));
  objc_send_named(env, self, "setView:", {view});
  objc_release(env, view);
  ui_tab_bar_controller_layout(env, self);
}
GuestAddr TC_tabBar(Environment& env, GuestAddr self, GuestAddr) { return ui_tab_bar_controller_tab_bar(env, self); }
GuestAddr TC_viewControllers(Environment& env, GuestAddr self, GuestAddr) {
  const std::vector<GuestAddr> list = ui_ext_tab_bar_controller(env, self).view_controllers;
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), list));
}
void TC_setViewControllers(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) {
  ui_tab_bar_controller_set_view_controllers(env, self, array);
}
void TC_setViewControllersAnimated(Environment& env, GuestAddr self, GuestAddr, GuestAddr array, uint32_t) {
  ui_tab_bar_controller_set_view_controllers(env, self, array);
}
uint32_t TC_selectedIndex(Environment& env, GuestAddr self, GuestAddr) { return uint32_t(ui_ext_tab_bar_controller(env, self).selected_index); }
void TC_setSelectedIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  // NSNotFound is no index: only setSelectedViewController: selects the More list itself.
  if (index == kMoreListShown) return;
  ui_tab_bar_controller_select(env, self, index, false);
}
GuestAddr TC_selectedViewController(Environment& env, GuestAddr self, GuestAddr) {
  const uint64_t index = ui_ext_tab_bar_controller(env, self).selected_index;
  if (index == kMoreListShown && has_more_tab(env, self)) return ui_tab_bar_controller_more(env, self);
  return controller_at(env, self, index);
}
GuestAddr TC_moreNavigationController(Environment& env, GuestAddr self, GuestAddr) {
  return ui_tab_bar_controller_more(env, self);
}
void TC_setSelectedViewController(Environment& env, GuestAddr self, GuestAddr, GuestAddr controller) {
  if (controller && controller == ui_ext_tab_bar_controller(env, self).more_navigation_controller) {
    ui_tab_bar_controller_select(env, self, kMoreListShown, false);
    return;
  }
  const std::vector<GuestAddr>& list = ui_ext_tab_bar_controller(env, self).view_controllers;
  auto it = std::find(list.begin(), list.end(), controller);
  if (it == list.end()) return;
  ui_tab_bar_controller_select(env, self, uint64_t(it - list.begin()), false);
}
GuestAddr TC_delegate(Environment& env, GuestAddr self, GuestAddr) { return ui_ext_tab_bar_controller(env, self).delegate; }
void TC_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr d) { ui_ext_tab_bar_controller(env, self).delegate = d; }
// Every controller is asked, even after a NO.
bool TC_shouldAutorotate(Environment& env, GuestAddr self, GuestAddr, uint32_t orientation) {
  const std::vector<GuestAddr> list = ui_ext_tab_bar_controller(env, self).view_controllers;
  if (list.empty()) return orientation == 1;
  bool all = true;
  for (GuestAddr c : list)
    if (!(objc_send_named(env, c, "shouldAutorotateToInterfaceOrientation:", {orientation}) & 0xff)) all = false;
  return all;
}
// The appearance messages go on to the controller shown above the tab bar; UIViewController's own
// are not called.
template <const char* Selector>
void TC_forward(Environment& env, GuestAddr self, GuestAddr, uint32_t animated) {
  if (GuestAddr shown = shown_for(env, self, ui_ext_tab_bar_controller(env, self).selected_index))
    ui_controller_appearance(env, shown, Selector, (animated & 0xff) != 0);
}
constexpr char kTabWillAppear[] = "viewWillAppear:";
constexpr char kTabDidAppear[] = "viewDidAppear:";
constexpr char kTabWillDisappear[] = "viewWillDisappear:";
constexpr char kTabDidDisappear[] = "viewDidDisappear:";
void TC_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (std::optional<UiTabBarControllerState> r = objc_record_take<UiTabBarControllerState>(env, self)) {
    for (GuestAddr c : r->view_controllers) ui_controller_set_parent(env, c, 0);
    for (GuestAddr c : r->view_controllers) objc_release(env, c);
    // The app may keep the bar: it must not go on naming a freed controller.
    ui_bar_set_owner(env, r->tab_bar, 0);
    objc_release(env, r->tab_bar);
    if (r->more_navigation_controller) {
      ui_controller_set_parent(env, r->more_navigation_controller, 0);
      objc_release(env, r->more_navigation_controller);
    }
  }
  ui_view_controller_super_send(env, self, "dealloc");
}

constexpr HostMethod kNavigationTabsMethods[] = {
    {"initWithCoder:", host_fn<&TC_initWithCoder>},
    {"loadView", host_fn<&TC_loadView>},
    {"tabBar", host_fn<&TC_tabBar>},
    {"viewControllers", host_fn<&TC_viewControllers>},
    {"setViewControllers:", host_fn<&TC_setViewControllers>},
    {"setViewControllers:animated:", host_fn<&TC_setViewControllersAnimated>},
    {"selectedIndex", host_fn<&TC_selectedIndex>, HostCallKind::leaf},
    {"setSelectedIndex:", host_fn<&TC_setSelectedIndex>},
    {"selectedViewController", host_fn<&TC_selectedViewController>},
    {"setSelectedViewController:", host_fn<&TC_setSelectedViewController>},
    {"moreNavigationController", host_fn<&TC_moreNavigationController>},
    {"delegate", host_fn<&TC_delegate>, HostCallKind::leaf},
    {"setDelegate:", host_fn<&TC_setDelegate>, HostCallKind::leaf},
    {"shouldAutorotateToInterfaceOrientation:", host_fn<&TC_shouldAutorotate>},
    {"viewWillAppear:", host_fn<&TC_forward<kTabWillAppear>>},
    {"viewDidAppear:", host_fn<&TC_forward<kTabDidAppear>>},
    {"viewWillDisappear:", host_fn<&TC_forward<kTabWillDisappear>>},
    {"viewDidDisappear:", host_fn<&TC_forward<kTabDidDisappear>>},
    {"dealloc", host_fn<&TC_dealloc>},
};
constexpr HostClassDescriptor kNavigationTabsClasses[] = {
    {"UITabBarController", {}, kNavigationTabsMethods, "UIViewController"},
};

// ---- the More tab's list: one row per controller that has no tab, with its item's title and
// image; a touched row shows its controller ----

// The tab bar controller that the list's navigation controller belongs to, when it has a More tab.
GuestAddr list_owner(Environment& env, GuestAddr list) {
  GuestAddr tc = objc_send_named(env, list, "tabBarController");
  return tc && has_more_tab(env, tc) ? tc : 0;
}
int32_t More_rows(Environment& env, GuestAddr self, GuestAddr, GuestAddr, int32_t) {
  GuestAddr tc = list_owner(env, self);
  return tc ? int32_t(ui_ext_tab_bar_controller(env, tc).view_controllers.size() - kTabsBeforeMore) : 0;
}
GuestAddr More_cell(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr path) {
  GuestAddr cell = objc_send_named(env, objc_send_named(env, objc_class_by_name(env, "UITableViewCell"), "alloc"),
                                   "initWithStyle:reuseIdentifier:", {0, 0});
  objc_autorelease(env, cell);
  GuestAddr tc = list_owner(env, self);
  const uint32_t row = objc_send_named(env, path, "row");
  if (GuestAddr c = tc ? controller_at(env, tc, uint64_t(kTabsBeforeMore) + row) : 0) {
    GuestAddr item = objc_send_named(env, c, "tabBarItem");
    objc_send_named(env, objc_send_named(env, cell, "textLabel"), "setText:", {objc_send_named(env, item, "title")});
    objc_send_named(env, objc_send_named(env, cell, "imageView"), "setImage:", {objc_send_named(env, item, "image")});
  }
  objc_send_named(env, cell, "setAccessoryType:", {1});
  return cell;
}
void More_select(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr path) {
  GuestAddr tc = list_owner(env, self);
  const uint32_t row = objc_send_named(env, path, "row");
  if (tc) ui_tab_bar_controller_select(env, tc, uint64_t(kTabsBeforeMore) + row, false);
}
// The list of the moment each time it is shown.
void More_viewWillAppear(Environment& env, GuestAddr self, GuestAddr, uint32_t animated) {
  ui_class_super_send(env, "UITableViewController", "viewWillAppear:", self, {animated});
  objc_send_named(env, objc_send_named(env, self, "tableView"), "reloadData");
}
// Back on the list (its back button popped the controller shown): the list is the selection.
void More_viewDidAppear(Environment& env, GuestAddr self, GuestAddr, uint32_t animated) {
  ui_view_controller_super_send(env, self, "viewDidAppear:", {animated});
  GuestAddr tc = list_owner(env, self);
  if (!tc || !behind_more(env, tc, ui_ext_tab_bar_controller(env, tc).selected_index)) return;
  if (shown_for(env, tc, ui_ext_tab_bar_controller(env, tc).selected_index) != ui_ext_tab_bar_controller(env, tc).more_navigation_controller) return;
  ui_ext_tab_bar_controller(env, tc).selected_index = kMoreListShown;
  reclaim_children(env, tc);
}

constexpr HostMethod kMoreListMethods[] = {
    {"tableView:numberOfRowsInSection:", host_fn<&More_rows>},
    {"tableView:cellForRowAtIndexPath:", host_fn<&More_cell>},
    {"tableView:didSelectRowAtIndexPath:", host_fn<&More_select>},
    {"viewWillAppear:", host_fn<&More_viewWillAppear>},
    {"viewDidAppear:", host_fn<&More_viewDidAppear>},
};
constexpr HostClassDescriptor kMoreListClasses[] = {
    {"UIMoreListController", {}, kMoreListMethods, "UITableViewController"},
};

}  // namespace

GuestAddr ui_tab_bar_controller_tab_bar(Environment& env, GuestAddr tc) {
  if (GuestAddr bar = ui_ext_tab_bar_controller(env, tc).tab_bar) return bar;
  GuestAddr bar = ui_new_with_frame(env, "UITabBar", CGRect{{0, 0}, {320, kTabBarHeight}});
  ui_bar_set_owner(env, bar, tc);
  ui_ext_tab_bar_controller(env, tc).tab_bar = bar;
  return bar;
}

GuestAddr ui_tab_bar_controller_more(Environment& env, GuestAddr tc) {
  if (GuestAddr more = ui_ext_tab_bar_controller(env, tc).more_navigation_controller) return more;
  GuestAddr list = objc_send_named(env, objc_send_named(env, objc_class_by_name(env, "UIMoreListController"), "alloc"),
                                   "initWithStyle:", {0});
  objc_send_named(env, list, "setTitle:", {objc_autorelease(env, ns_string_from_utf8(env, "More"))});
  GuestAddr more = objc_send_named(env, objc_send_named(env, objc_class_by_name(env, "UINavigationController"), "alloc"),
                                   "initWithRootViewController:", {list});
  objc_release(env, list);
  GuestAddr item = objc_send_named(env, objc_send_named(env, objc_class_by_name(env, "UITabBarItem"), "alloc"),
                                   "initWithTabBarSystemItem:tag:", {0, 0});
  objc_send_named(env, more, "setTabBarItem:", {item});
  objc_release(env, item);
  ui_controller_set_parent(env, more, tc);
  ui_ext_tab_bar_controller(env, tc).more_navigation_controller = more;
  return more;
}

void ui_tab_bar_controller_select_tab(Environment& env, GuestAddr tc, uint64_t tab) {
  const bool more = has_more_tab(env, tc);
  if (more && tab > kTabsBeforeMore) return;
  ui_tab_bar_controller_select(env, tc, more && tab == kTabsBeforeMore ? kMoreListShown : tab, true);
}

void ui_tab_bar_controller_layout(Environment& env, GuestAddr tc) {
  GuestAddr view = ui_controller_loaded_view(env, tc);
  if (!view) return;
  const CGRect b = ui_view_state(env, view).bounds;
  GuestAddr bar = ui_tab_bar_controller_tab_bar(env, tc);
  ui_view_set_frame(env, bar, CGRect{{b.origin.x, b.origin.y + b.size.height - kTabBarHeight},
                                     {b.size.width, kTabBarHeight}});
  ui_view_add_subview(env, view, bar);
  const GuestAddr selected = shown_for(env, tc, ui_ext_tab_bar_controller(env, tc).selected_index);
  const GuestAddr shown = ui_ext_tab_bar_controller(env, tc).shown_view_controller;
  if (shown != selected && shown)
    if (GuestAddr shown_view = ui_controller_loaded_view(env, shown)) ui_view_remove_from_superview(env, shown_view);
  ui_ext_tab_bar_controller(env, tc).shown_view_controller = selected;
  if (selected) {
    if (GuestAddr content = objc_send_named(env, selected, "view")) {
      ui_view_set_frame(env, content, CGRect{b.origin, {b.size.width, b.size.height - kTabBarHeight}});
      ui_view_add_subview(env, view, content);
    }
  }
  ui_view_add_subview(env, view, bar);
}

void ui_tab_bar_controller_select(Environment& env, GuestAddr tc, uint64_t index, bool user) {
  if (index == kMoreListShown ? !has_more_tab(env, tc) : index >= ui_ext_tab_bar_controller(env, tc).view_controllers.size()) return;
  const bool more = behind_more(env, tc, index);
  const GuestAddr controller = shown_for(env, tc, index);
  const GuestAddr delegate = ui_ext_tab_bar_controller(env, tc).delegate;
  const bool by_user = user && delegate;
  if (by_user && objc_responds_to_selector_named(env, delegate, "tabBarController:shouldSelectViewController:") &&
      !(objc_send_named(env, delegate, "tabBarController:shouldSelectViewController:", {tc, controller}) & 0xff))
    return;
  const GuestAddr old = shown_for(env, tc, ui_ext_tab_bar_controller(env, tc).selected_index);
  // The More list's stack first: its own appearance messages go out while it is on screen, the
  // pushed controller's with the new selection.
  const GuestAddr pushed = more ? more_back_to_list(env, tc, index) : 0;
  ui_ext_tab_bar_controller(env, tc).selected_index = index;
  if (pushed) ui_navigation_controller_push(env, ui_tab_bar_controller_more(env, tc), pushed, false);
  GuestAddr bar = ui_tab_bar_controller_tab_bar(env, tc);
  GuestAddr item = more ? objc_send_named(env, ui_tab_bar_controller_more(env, tc), "tabBarItem")
                        : objc_send_named(env, controller, "tabBarItem");
  ui_ext_bar(env, bar).selected_item = item;
  ui_bar_layout(env, bar);
  if (ui_controller_visible(env, tc) && controller != old) {
    ui_controller_appearance(env, old, "viewWillDisappear:", false);
    ui_controller_appearance(env, controller, "viewWillAppear:", false);
    ui_tab_bar_controller_layout(env, tc);
    ui_controller_appearance(env, old, "viewDidDisappear:", false);
    ui_controller_appearance(env, controller, "viewDidAppear:", false);
  } else {
    ui_tab_bar_controller_layout(env, tc);
  }
  if (by_user) {
    GuestAddr d = ui_ext_tab_bar_controller(env, tc).delegate;
    if (objc_responds_to_selector_named(env, d, "tabBarController:didSelectViewController:"))
      objc_send_named(env, d, "tabBarController:didSelectViewController:", {tc, controller});
  }
}

void ui_tab_bar_controller_set_view_controllers(Environment& env, GuestAddr tc, GuestAddr array) {
  set_view_controllers(env, tc, ns_array_to_vec(env, array));
}

namespace {
void set_view_controllers(Environment& env, GuestAddr tc, std::vector<GuestAddr> list) {
  for (GuestAddr c : list) objc_retain(env, c);
  for (GuestAddr c : list) ui_controller_set_parent(env, c, tc);
  const std::vector<GuestAddr> old = std::exchange(ui_ext_tab_bar_controller(env, tc).view_controllers, list);
  for (GuestAddr c : old)
    if (std::find(list.begin(), list.end(), c) == list.end()) ui_controller_set_parent(env, c, 0);
  for (GuestAddr c : old) objc_release(env, c);
  const std::vector<GuestAddr> items = tab_items(env, tc);
  GuestAddr bar = ui_tab_bar_controller_tab_bar(env, tc);
  GuestAddr item_array =
      objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), items));
  ui_bar_set_items(env, bar, item_array);
  const uint64_t last = list.empty() ? 0 : list.size() - 1;
  const uint64_t selected = ui_ext_tab_bar_controller(env, tc).selected_index;
  if (selected == kMoreListShown && has_more_tab(env, tc)) ui_tab_bar_controller_select(env, tc, selected, false);
  else ui_tab_bar_controller_select(env, tc, std::min(selected, last), false);
}
}  // namespace

std::span<const HostClassDescriptor> uikit_tab_bar_controller_classes() { return kNavigationTabsClasses; }
std::span<const HostClassDescriptor> uikit_more_list_classes() { return kMoreListClasses; }

}  // namespace vh
