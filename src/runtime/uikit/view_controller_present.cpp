#include "runtime/uikit/view_controller_present.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <span>
#include <utility>
#include <vector>

#include "host/window.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/runloop.h"
#include "runtime/objc/blocks.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/app.h"
#include "runtime/objc/records.h"
#include "runtime/uikit/navigation.h"
#include "runtime/uikit/records/view_controller.h"
#include "runtime/uikit/screen.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/view.h"
#include "runtime/uikit/view_controller_extras.h"
#include "runtime/uikit/view_controller_state.h"
#include "runtime/uikit/window.h"

namespace vh {

namespace {

// Where a controller stands in the appearance messages the system has sent it.
constexpr uint8_t kNotTold = 0, kAppearing = 1, kAppeared = 2, kDisappearing = 3, kDisappeared = 4;
UiViewControllerState* peek(Environment& env, GuestAddr c) { return objc_record_peek_mut<UiViewControllerState>(env, c); }
GuestAddr core_view(Environment& env, GuestAddr c) {
  const UiViewControllerCoreState* s = objc_host_object_get_uiviewcontroller(objc_runtime(env), c);
  return s ? s->view : 0;
}
void queue_completion(Environment& env, GuestAddr block) {
  if (!block) return;
  libc_defer_block_call(env, objc_block_copy(env, block), {}, {});
}
// Whether `c` is `start` or on the presenting chain above it.
bool on_presenting_chain(Environment& env, GuestAddr start, GuestAddr c) {
  GuestAddr x = start;
  for (uint32_t steps = 0; x && steps < kUiControllerChainLimit; ++steps) {
    if (x == c) return true;
    const UiViewControllerState* s = peek(env, x);
    x = s ? s->presenting_view_controller : 0;
  }
  return false;
}
// Whether `c` is `start` or one of its ancestors.
bool on_parent_chain(Environment& env, GuestAddr start, GuestAddr c) {
  GuestAddr x = start;
  for (uint32_t steps = 0; x && steps < kUiControllerChainLimit; ++steps) {
    if (x == c) return true;
    const UiViewControllerState* s = peek(env, x);
    x = s ? s->parent_view_controller : 0;
  }
  return false;
}
void remove_child(Environment& env, GuestAddr parent, GuestAddr child) {
  std::vector<GuestAddr>& kids = ui_ext_view_controller(env, parent).child_view_controllers;
  kids.erase(std::remove(kids.begin(), kids.end(), child), kids.end());
}

// A full-screen presentation takes the presenter's view out of the window once it has finished:
// the window's subview that holds it leaves (kept by the presented controller), so the window
// composes only what shows. On an iPad the page and form sheets (styles 1 and 2) leave it there.
void cover_presenter(Environment& env, GuestAddr p, GuestAddr c, GuestAddr window) {
  if (env.ipad) {
    const uint32_t style = objc_send_named(env, c, "modalPresentationStyle");
    if (style == 1 || style == 2) return;
  }
  GuestAddr top = core_view(env, p);
  if (!top || ui_is_window(env, top) != window || top == window) return;
  for (uint32_t steps = 0; ui_view_superview(env, top) != window && steps < kUiViewMaxDepth; ++steps)
    top = ui_view_superview(env, top);
  const std::vector<GuestAddr>& in_window = ui_view_state(env, window).subviews;
  const auto at = std::find(in_window.begin(), in_window.end(), top);
  if (at == in_window.end() || top == core_view(env, c)) return;
  UiViewControllerState& r = ui_ext_view_controller(env, c);
  r.covered_index = uint32_t(at - in_window.begin());
  r.covered_view = objc_retain(env, top);
  r.covered_window = window;
  ui_view_remove_from_superview(env, top);
}
// At dismissal the covered view goes back to its place in its window (behind what came after it).
void uncover_presenter(Environment& env, GuestAddr c) {
  UiViewControllerState& r = ui_ext_view_controller(env, c);
  const GuestAddr view = std::exchange(r.covered_view, 0);
  if (!view) return;
  const GuestAddr window = r.covered_window;
  if (!ui_view_superview(env, view)) {
    const std::vector<GuestAddr> after = ui_view_state(env, window).subviews;
    ui_view_add_subview(env, window, view);
    const size_t index = std::min<size_t>(r.covered_index, after.size());
    ui_view_move_behind(env, window, view, std::span<const GuestAddr>(after).subspan(index));
  }
  objc_release(env, view);
}

void dismiss_bounded(Environment& env, GuestAddr x, bool animated, GuestAddr completion, uint32_t depth) {
  GuestAddr p = ui_ext_view_controller(env, x).presented_view_controller ? x : ui_ext_view_controller(env, x).presenting_view_controller;
  if (!p) return;
  GuestAddr c = ui_ext_view_controller(env, p).presented_view_controller;
  if (!c) return;
  if (ui_ext_view_controller(env, c).presented_view_controller && depth < kUiControllerChainLimit)
    dismiss_bounded(env, c, false, 0, depth + 1);
  uncover_presenter(env, c);
  ui_controller_appearance(env, c, "viewWillDisappear:", animated);
  ui_controller_appearance(env, p, "viewWillAppear:", animated);
  if (GuestAddr v = core_view(env, c)) {
    const UiViewState* vs = objc_host_object_get_uiview(objc_runtime(env), v);
    if (vs && vs->superview) ui_view_remove_from_superview(env, v);
  }
  ui_ext_view_controller(env, c).presenting_view_controller = 0;
  ui_ext_view_controller(env, p).presented_view_controller = 0;
  ui_controller_appearance(env, c, "viewDidDisappear:", animated);
  ui_controller_appearance(env, p, "viewDidAppear:", animated);
  objc_send_named(env, c, "release");
  queue_completion(env, completion);
}

GuestAddr ancestor_of_class(Environment& env, GuestAddr self, std::string_view cls) {
  const UiViewControllerState* s = peek(env, self);
  GuestAddr x = s ? s->parent_view_controller : 0;
  for (uint32_t steps = 0; x && steps < kUiControllerChainLimit; ++steps) {
    if (objc_is_kind_of_class_named(env, x, cls)) return x;
    const UiViewControllerState* xs = peek(env, x);
    x = xs ? xs->parent_view_controller : 0;
  }
  return 0;
}

void UIViewController_presentModal(Environment& env, GuestAddr self, GuestAddr, GuestAddr c, uint32_t animated) {
  ui_view_controller_present(env, self, c, (animated & 0xff) != 0, 0);
}
void UIViewController_present(Environment& env, GuestAddr self, GuestAddr, GuestAddr c, uint32_t animated, GuestAddr done) {
  ui_view_controller_present(env, self, c, (animated & 0xff) != 0, done);
}
void UIViewController_dismissModal(Environment& env, GuestAddr self, GuestAddr, uint32_t animated) {
  ui_view_controller_dismiss(env, self, (animated & 0xff) != 0, 0);
}
void UIViewController_dismiss(Environment& env, GuestAddr self, GuestAddr, uint32_t animated, GuestAddr done) {
  ui_view_controller_dismiss(env, self, (animated & 0xff) != 0, done);
}
GuestAddr UIViewController_presented(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewControllerState* s = peek(env, self);
  return s ? s->presented_view_controller : 0;
}
GuestAddr UIViewController_presenting(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewControllerState* s = peek(env, self);
  return s ? s->presenting_view_controller : 0;
}
GuestAddr UIViewController_parent(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewControllerState* s = peek(env, self);
  if (!s) return 0;
  return s->parent_view_controller ? s->parent_view_controller : s->presenting_view_controller;
}
GuestAddr UIViewController_navigationController(Environment& env, GuestAddr self, GuestAddr) {
  return ancestor_of_class(env, self, "UINavigationController");
}
GuestAddr UIViewController_tabBarController(Environment& env, GuestAddr self, GuestAddr) {
  return ancestor_of_class(env, self, "UITabBarController");
}
GuestAddr UIViewController_navigationItem(Environment& env, GuestAddr self, GuestAddr) {
  return ui_view_controller_navigation_item(env, self);
}
GuestAddr UIViewController_tabBarItem(Environment& env, GuestAddr self, GuestAddr) {
  if (GuestAddr item = ui_ext_view_controller(env, self).tab_bar_item) return item;
  const UiViewControllerCoreState* c = objc_host_object_get_uiviewcontroller(objc_runtime(env), self);
  GuestAddr title = c ? c->title : 0;
  // A navigation controller without an item or a title of its own shows its root controller's
  // item in its tab, title and image alike.
  if (!title)
    if (GuestAddr root = ui_navigation_controller_root(env, self)) return objc_send_named(env, root, "tabBarItem");
  GuestAddr item = objc_send_named(env, objc_send_named(env, objc_class_by_name(env, "UITabBarItem"), "alloc"), "initWithTitle:image:tag:",
                        {title, 0, 0});
  ui_ext_view_controller(env, self).tab_bar_item = item;
  return item;
}
void UIViewController_setTabBarItem(Environment& env, GuestAddr self, GuestAddr, GuestAddr item) {
  if (item) objc_send_named(env, item, "retain");
  GuestAddr previous = ui_ext_view_controller(env, self).tab_bar_item;
  ui_ext_view_controller(env, self).tab_bar_item = item;
  if (previous) objc_send_named(env, previous, "release");
}
void UIViewController_addChild(Environment& env, GuestAddr self, GuestAddr, GuestAddr child) {
  if (!child) return;
  const std::vector<GuestAddr>& kids = ui_ext_view_controller(env, self).child_view_controllers;
  if (std::find(kids.begin(), kids.end(), child) != kids.end()) return;
  // A controller never becomes a child of itself or of one of its own descendants.
  if (on_parent_chain(env, self, child)) return;
  const GuestAddr old_parent = ui_ext_view_controller(env, child).parent_view_controller;
  objc_send_named(env, child, "willMoveToParentViewController:", {self});
  ui_view_controller_set_moving(env, child, true, true);
  // The new parent's reference comes before the old parent's goes, so a child that only the old
  // parent held is never freed on the way.
  GuestAddr kept = objc_send_named(env, child, "retain");
  if (old_parent && old_parent != self) {
    remove_child(env, old_parent, child);
    objc_send_named(env, child, "release");
  }
  ui_ext_view_controller(env, self).child_view_controllers.push_back(kept);
  ui_ext_view_controller(env, kept).parent_view_controller = self;
}
void UIViewController_removeFromParent(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr parent = ui_ext_view_controller(env, self).parent_view_controller;
  if (!parent) return;
  remove_child(env, parent, self);
  ui_ext_view_controller(env, self).parent_view_controller = 0;
  objc_send_named(env, self, "didMoveToParentViewController:", {0});
  ui_view_controller_set_moving(env, self, false, false);
  objc_send_named(env, self, "release");
}
GuestAddr UIViewController_children(Environment& env, GuestAddr self, GuestAddr) {
  const std::vector<GuestAddr> kids = ui_ext_view_controller(env, self).child_view_controllers;
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), kids));
}
bool answer_no(Environment&, GuestAddr, GuestAddr) { return false; }
void do_nothing(Environment&, GuestAddr, GuestAddr) {}
// A controller is moving to its parent from addChildViewController: until it is told it moved,
// and from its parent from being told it will move to none until it has moved.
void UIViewController_willMoveToParent(Environment& env, GuestAddr self, GuestAddr, GuestAddr parent) {
  if (!parent && ui_ext_view_controller(env, self).parent_view_controller) ui_view_controller_set_moving(env, self, false, true);
}
void UIViewController_didMoveToParent(Environment& env, GuestAddr self, GuestAddr, GuestAddr parent) {
  ui_view_controller_set_moving(env, self, parent != 0, false);
}

// ---- the transition and status-bar queries ----

GuestAddr UIViewController_transitioningDelegate(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewControllerTransitionState* s = objc_record_peek<UiViewControllerTransitionState>(env, self);
  return s ? s->transitioning_delegate : 0;
}
void UIViewController_setTransitioningDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr delegate) {
  ui_ext_view_controller_transitioning(env, self).transitioning_delegate = delegate;
}
bool UIViewController_capturesStatusBar(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewControllerTransitionState* s = objc_record_peek<UiViewControllerTransitionState>(env, self);
  return s && s->modal_presentation_captures_status_bar_appearance;
}
void UIViewController_setCapturesStatusBar(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  ui_ext_view_controller_transitioning(env, self).modal_presentation_captures_status_bar_appearance = (flag & 0xff) != 0;
}

constexpr HostMethod kViewControllerPresentMethods[] = {
    {"presentModalViewController:animated:", host_fn<&UIViewController_presentModal>},
    {"presentViewController:animated:completion:", host_fn<&UIViewController_present>},
    {"dismissModalViewControllerAnimated:", host_fn<&UIViewController_dismissModal>},
    {"dismissViewControllerAnimated:completion:", host_fn<&UIViewController_dismiss>},
    {"modalViewController", host_fn<&UIViewController_presented>, HostCallKind::leaf},
    {"presentedViewController", host_fn<&UIViewController_presented>, HostCallKind::leaf},
    {"presentingViewController", host_fn<&UIViewController_presenting>, HostCallKind::leaf},
    {"parentViewController", host_fn<&UIViewController_parent>, HostCallKind::leaf},
    {"navigationController", host_fn<&UIViewController_navigationController>},
    {"tabBarController", host_fn<&UIViewController_tabBarController>},
    {"navigationItem", host_fn<&UIViewController_navigationItem>},
    {"tabBarItem", host_fn<&UIViewController_tabBarItem>},
    {"setTabBarItem:", host_fn<&UIViewController_setTabBarItem>},
    {"addChildViewController:", host_fn<&UIViewController_addChild>},
    {"removeFromParentViewController", host_fn<&UIViewController_removeFromParent>},
    {"childViewControllers", host_fn<&UIViewController_children>},
    {"willMoveToParentViewController:", host_fn<&UIViewController_willMoveToParent>, HostCallKind::leaf},
    {"didMoveToParentViewController:", host_fn<&UIViewController_didMoveToParent>, HostCallKind::leaf},
    {"setNeedsStatusBarAppearanceUpdate", host_fn<&do_nothing>, HostCallKind::leaf},
    {"isBeingPresented", host_fn<&answer_no>, HostCallKind::leaf},
    {"isBeingDismissed", host_fn<&answer_no>, HostCallKind::leaf},
    {"transitioningDelegate", host_fn<&UIViewController_transitioningDelegate>},
    {"setTransitioningDelegate:", host_fn<&UIViewController_setTransitioningDelegate>},
    {"modalPresentationCapturesStatusBarAppearance", host_fn<&UIViewController_capturesStatusBar>},
    {"setModalPresentationCapturesStatusBarAppearance:", host_fn<&UIViewController_setCapturesStatusBar>},
};
constexpr HostCategoryDescriptor kViewControllerPresentCategories[] = {
    {"UIViewController", {}, kViewControllerPresentMethods},
};

}  // namespace

void ui_view_controller_present(Environment& env, GuestAddr p, GuestAddr c, bool animated, GuestAddr completion) {
  if (!c || ui_ext_view_controller(env, p).presented_view_controller) return;
  // A controller that is the presenter or presents it already (directly or further up) is refused.
  if (on_presenting_chain(env, p, c)) return;
  objc_send_named(env, c, "retain");
  ui_ext_view_controller(env, p).presented_view_controller = c;
  ui_ext_view_controller(env, c).presenting_view_controller = p;
  GuestAddr window = 0;
  if (GuestAddr pv = core_view(env, p)) window = ui_is_window(env, pv);
  if (!window) window = ui_key_window(env);
  GuestAddr v = objc_send_named(env, c, "view");
  ui_controller_appearance(env, c, "viewWillAppear:", animated);
  ui_controller_appearance(env, p, "viewWillDisappear:", animated);
  if (window && v) {
    ui_view_controller_layout_in_window(env, c, window, UiPlacementTurn::keep);
    ui_view_add_subview(env, window, v);
  }
  ui_controller_appearance(env, p, "viewDidDisappear:", animated);
  ui_controller_appearance(env, c, "viewDidAppear:", animated);
  // Still presented (its appearance messages may have dismissed it) and shown in the window.
  if (window && v && ui_ext_view_controller(env, p).presented_view_controller == c && ui_is_window(env, v) == window)
    cover_presenter(env, p, c, window);
  queue_completion(env, completion);
}

void ui_view_controller_dismiss(Environment& env, GuestAddr x, bool animated, GuestAddr completion) {
  dismiss_bounded(env, x, animated, completion, 0);
}

bool ui_view_controller_layout_in_window(Environment& env, GuestAddr c, GuestAddr window, UiPlacementTurn turn) {
  GuestAddr v = objc_send_named(env, c, "view");
  if (!v) return false;
  auto accepts = [&](uint32_t o) { return (objc_send_named(env, c, "shouldAutorotateToInterfaceOrientation:", {o}) & 0xff) != 0; };
  const uint32_t current = ui_interface_orientation(env);
  uint32_t o = current;
  if (o != 1) {
    if (!accepts(o)) o = 1;
  } else if (turn == UiPlacementTurn::device) {
    // A controller that refuses portrait turns the device to the first orientation it accepts.
    for (uint32_t candidate : {1u, 3u, 4u, 2u})
      if (accepts(candidate)) {
        o = candidate;
        break;
      }
  }
  ui_ext_view_controller(env, c).interface_orientation = int32_t(o);
  // Only a turn away from portrait moves the device; a refused landscape places the view in
  // portrait and leaves the device as it is.
  const bool turned = current == 1 && o != 1;
  if (turned) {
    ui_set_interface_orientation(env, o);
    uikit_state(env).app.status_bar_orientation = o;
    if (HostWindow* w = ui_host_window(env)) {
      const UiScreenGeometry turned_geometry = ui_screen_geometry(env);
      host_resize_window(*w, turned_geometry.window_width, turned_geometry.window_height);
    }
    objc_send_named(env, c, "willRotateToInterfaceOrientation:duration:", {o, 0, 0});
  }
  const bool full = uikit_state(env).app.status_bar_hidden || ui_ext_view_controller(env, c).wants_full_screen_layout;
  const float h = full ? 0.0f : 20.0f;
  const UiScreenGeometry g = ui_screen_geometry(env);
  float w = g.portrait_width, t = g.portrait_height;
  const bool landscape = o == 3 || o == 4;
  if (landscape) std::swap(w, t);
  float u = 0, vv = 0, wd = g.portrait_width, ht = g.portrait_height;
  if (window) {
    const UiViewState* ws = objc_host_object_get_uiview(objc_runtime(env), window);
    u = ws ? ws->bounds.origin.x : 0;
    vv = ws ? ws->bounds.origin.y : 0;
    wd = ws ? ws->bounds.size.width : 0;
    ht = ws ? ws->bounds.size.height : 0;
  }
  const float theta = o == 2 ? std::numbers::pi_v<float>
                      : o == 3 ? std::numbers::pi_v<float> / 2
                      : o == 4 ? -std::numbers::pi_v<float> / 2
                               : 0.0f;
  const float cs = o == 1 ? 1.0f : std::cos(theta), sn = o == 1 ? 0.0f : std::sin(theta);
  CGAffineTransform transform{1, 0, 0, 1, 0, 0};
  if (o != 1) transform = CGAffineTransform{cs, sn, -sn, cs, 0, 0};
  const CGRect bounds{{0, 0}, {w, t - h}};
  const float big_g = landscape ? wd : ht, big_f = landscape ? ht : wd;
  const float dy = h + (t - h) / 2 - big_g / 2, dx = w / 2 - big_f / 2;
  const CGPoint center{u + wd / 2 + dx * cs - dy * sn, vv + ht / 2 + dx * sn + dy * cs};
  ui_view_set_geometry(env, v, bounds, center, transform);
  if (turned) objc_send_named(env, c, "didRotateFromInterfaceOrientation:", {1});
  return turned;
}

void ui_view_controller_install_root_view(Environment& env, GuestAddr window, GuestAddr c) {
  // Only a controller has a view to show; any other object is kept as the root and shown nowhere.
  if (!objc_responds_to_selector_named(env, c, "view")) return;
  GuestAddr v = objc_send_named(env, c, "view");
  if (!v) return;
  ui_controller_appearance(env, c, "viewWillAppear:", false);
  ui_view_controller_layout_in_window(env, c, window, UiPlacementTurn::device);
  ui_view_add_subview(env, window, v);
  ui_controller_appearance(env, c, "viewDidAppear:", false);
}

void ui_controller_appearance(Environment& env, GuestAddr controller, std::string_view selector, bool animated) {
  if (!controller) return;
  // The state each message leaves, and the states in which it would be said a second time.
  uint8_t next = 0, same = 0, also = 0;
  if (selector == "viewWillAppear:") next = kAppearing, same = kAppearing, also = kAppeared;
  else if (selector == "viewDidAppear:") next = kAppeared, same = kAppeared, also = kAppeared;
  else if (selector == "viewWillDisappear:") next = kDisappearing, same = kDisappearing, also = kDisappeared;
  else if (selector == "viewDidDisappear:") next = kDisappeared, same = kDisappeared, also = kDisappeared;
  if (next) {
    const UiViewControllerState* e = peek(env, controller);
    const uint8_t now = e ? e->appearance : kNotTold;
    if (now == same || now == also) return;
    ui_ext_view_controller(env, controller).appearance = next;
  }
  objc_send_named(env, controller, selector, {animated ? 1u : 0u});
}

GuestAddr ui_view_controller_of_view(Environment& env, GuestAddr view) {
  const UiViewState* s = view ? objc_host_object_get_uiview(objc_runtime(env), view) : nullptr;
  return s ? s->view_controller : 0;
}

GuestAddr ui_view_controller_navigation_item(Environment& env, GuestAddr c) {
  if (GuestAddr item = ui_ext_view_controller(env, c).navigation_item) return item;
  const UiViewControllerCoreState* core = objc_host_object_get_uiviewcontroller(objc_runtime(env), c);
  GuestAddr title = core ? core->title : 0;
  GuestAddr item = objc_send_named(env, objc_send_named(env, objc_class_by_name(env, "UINavigationItem"), "alloc"), "initWithTitle:", {title});
  ui_ext_view_controller(env, c).navigation_item = item;
  return item;
}

std::span<const HostCategoryDescriptor> uikit_view_controller_present_categories() { return kViewControllerPresentCategories; }

}  // namespace vh
