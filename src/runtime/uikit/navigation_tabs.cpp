// UITabBarController: one of several view controllers shown above a 49-point tab bar whose tabs
// are the controllers' tab bar items. Taps on tabs are user selections, which involve the
// delegate; the app's own selections do not.
#include <algorithm>
#include <array>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/foundation/array.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/controls.h"
#include "runtime/uikit/navigation.h"
#include "runtime/uikit/records/bars.h"
#include "runtime/uikit/screen.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/window.h"
#include "runtime/uikit/view.h"

namespace vh {

namespace {

constexpr float kTabBarHeight = 49.0f;

UiTabBarControllerState& rec(Environment& env, GuestAddr tc) { return ui_ext_tab_bar_controller(env, tc); }
GuestAddr controller_at(Environment& env, GuestAddr tc, uint64_t index) {
  const std::vector<GuestAddr>& list = rec(env, tc).view_controllers;
  return index < list.size() ? list[size_t(index)] : 0;
}

void set_view_controllers(Environment& env, GuestAddr tc, std::vector<GuestAddr> list);

// The tabs put together as setViewControllers: makes them, in the nib's tab bar (its archived items
// give way to the controllers' tab bar items).
void TC_finish_nib(Environment& env, const UiNibDeferredPart& part) {
  const GuestAddr tc = part.object;
  if (!rec(env, tc).tab_bar && part.bar) {
    rec(env, tc).tab_bar = objc_retain(env, part.bar);
    ui_bar_set_owner(env, part.bar, tc);
  }
  set_view_controllers(env, tc, part.children);
}
// "UIViewControllers" (or "UIChildViewControllers" when it is absent) and "UITabBar".
GuestAddr TC_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  GuestAddr obj = ui_view_controller_super_send(env, self, "initWithCoder:", {coder});
  if (!obj) return 0;
  rec(env, obj);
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
  const std::vector<GuestAddr> list = rec(env, self).view_controllers;
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), list));
}
void TC_setViewControllers(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) {
  ui_tab_bar_controller_set_view_controllers(env, self, array);
}
void TC_setViewControllersAnimated(Environment& env, GuestAddr self, GuestAddr, GuestAddr array, uint32_t) {
  ui_tab_bar_controller_set_view_controllers(env, self, array);
}
uint32_t TC_selectedIndex(Environment& env, GuestAddr self, GuestAddr) { return uint32_t(rec(env, self).selected_index); }
void TC_setSelectedIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  ui_tab_bar_controller_select(env, self, index, false);
}
GuestAddr TC_selectedViewController(Environment& env, GuestAddr self, GuestAddr) {
  return controller_at(env, self, rec(env, self).selected_index);
}
void TC_setSelectedViewController(Environment& env, GuestAddr self, GuestAddr, GuestAddr controller) {
  const std::vector<GuestAddr>& list = rec(env, self).view_controllers;
  auto it = std::find(list.begin(), list.end(), controller);
  if (it == list.end()) return;
  ui_tab_bar_controller_select(env, self, uint64_t(it - list.begin()), false);
}
GuestAddr TC_delegate(Environment& env, GuestAddr self, GuestAddr) { return rec(env, self).delegate; }
void TC_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr d) { rec(env, self).delegate = d; }
// Every controller is asked, even after a NO.
bool TC_shouldAutorotate(Environment& env, GuestAddr self, GuestAddr, uint32_t orientation) {
  const std::vector<GuestAddr> list = rec(env, self).view_controllers;
  if (list.empty()) return orientation == 1;
  bool all = true;
  for (GuestAddr c : list)
    if (!(objc_send_named(env, c, "shouldAutorotateToInterfaceOrientation:", {orientation}) & 0xff)) all = false;
  return all;
}
void TC_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (std::optional<UiTabBarControllerState> r = ui_ext_take<UiTabBarControllerState>(env, self)) {
    for (GuestAddr c : r->view_controllers) ui_controller_set_parent(env, c, 0);
    for (GuestAddr c : r->view_controllers) objc_release(env, c);
    // The app may keep the bar: it must not go on naming a freed controller.
    ui_bar_set_owner(env, r->tab_bar, 0);
    objc_release(env, r->tab_bar);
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
    {"delegate", host_fn<&TC_delegate>, HostCallKind::leaf},
    {"setDelegate:", host_fn<&TC_setDelegate>, HostCallKind::leaf},
    {"shouldAutorotateToInterfaceOrientation:", host_fn<&TC_shouldAutorotate>},
    {"dealloc", host_fn<&TC_dealloc>},
};
constexpr HostClassDescriptor kNavigationTabsClasses[] = {
    {"UITabBarController", {}, kNavigationTabsMethods, "UIViewController"},
};

}  // namespace

GuestAddr ui_tab_bar_controller_tab_bar(Environment& env, GuestAddr tc) {
  if (GuestAddr bar = rec(env, tc).tab_bar) return bar;
  GuestAddr bar = ui_new_with_frame(env, "UITabBar", CGRect{{0, 0}, {320, kTabBarHeight}});
  ui_bar_set_owner(env, bar, tc);
  rec(env, tc).tab_bar = bar;
  return bar;
}

void ui_tab_bar_controller_layout(Environment& env, GuestAddr tc) {
  GuestAddr view = ui_controller_loaded_view(env, tc);
  if (!view) return;
  const CGRect b = ui_view_state(env, view).bounds;
  GuestAddr bar = ui_tab_bar_controller_tab_bar(env, tc);
  ui_view_set_frame(env, bar, CGRect{{b.origin.x, b.origin.y + b.size.height - kTabBarHeight},
                                     {b.size.width, kTabBarHeight}});
  ui_view_add_subview(env, view, bar);
  const GuestAddr selected = controller_at(env, tc, rec(env, tc).selected_index);
  const GuestAddr shown = rec(env, tc).shown_view_controller;
  if (shown != selected && shown)
    if (GuestAddr shown_view = ui_controller_loaded_view(env, shown)) ui_view_remove_from_superview(env, shown_view);
  rec(env, tc).shown_view_controller = selected;
  if (selected) {
    if (GuestAddr content = objc_send_named(env, selected, "view")) {
      ui_view_set_frame(env, content, CGRect{b.origin, {b.size.width, b.size.height - kTabBarHeight}});
      ui_view_add_subview(env, view, content);
    }
  }
  ui_view_add_subview(env, view, bar);
}

void ui_tab_bar_controller_select(Environment& env, GuestAddr tc, uint64_t index, bool user) {
  if (index >= rec(env, tc).view_controllers.size()) return;
  const GuestAddr controller = controller_at(env, tc, index);
  const GuestAddr delegate = rec(env, tc).delegate;
  const bool by_user = user && delegate;
  if (by_user && objc_responds_to_selector_named(env, delegate, "tabBarController:shouldSelectViewController:") &&
      !(objc_send_named(env, delegate, "tabBarController:shouldSelectViewController:", {tc, controller}) & 0xff))
    return;
  const GuestAddr old = controller_at(env, tc, rec(env, tc).selected_index);
  rec(env, tc).selected_index = index;
  GuestAddr bar = ui_tab_bar_controller_tab_bar(env, tc);
  GuestAddr item = objc_send_named(env, controller, "tabBarItem");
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
    GuestAddr d = rec(env, tc).delegate;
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
  const std::vector<GuestAddr> old = std::exchange(rec(env, tc).view_controllers, list);
  for (GuestAddr c : old)
    if (std::find(list.begin(), list.end(), c) == list.end()) ui_controller_set_parent(env, c, 0);
  for (GuestAddr c : old) objc_release(env, c);
  std::vector<GuestAddr> items;
  for (GuestAddr c : list) items.push_back(objc_send_named(env, c, "tabBarItem"));
  GuestAddr bar = ui_tab_bar_controller_tab_bar(env, tc);
  GuestAddr item_array =
      objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), items));
  ui_bar_set_items(env, bar, item_array);
  const uint64_t last = list.empty() ? 0 : list.size() - 1;
  ui_tab_bar_controller_select(env, tc, std::min(rec(env, tc).selected_index, last), false);
}
}  // namespace

std::span<const HostClassDescriptor> uikit_tab_bar_controller_classes() { return kNavigationTabsClasses; }

}  // namespace vh
