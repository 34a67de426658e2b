// UINavigationController: a stack of view controllers whose top one's view stands below the
// navigation bar and above the (optional) toolbar, the bar's items kept in step with the stack,
// and the appearance and delegate messages around every change made on screen.
#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/foundation/array.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/controls.h"
#include "runtime/uikit/navigation.h"
#include "runtime/uikit/nib.h"
#include "runtime/uikit/records/bars.h"
#include "runtime/uikit/records/view_controller.h"
#include "runtime/uikit/screen.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/window.h"
#include "runtime/uikit/view.h"
#include "runtime/uikit/view_controller_present.h"
#include "runtime/uikit/view_controller_state.h"

namespace vh {

namespace {

// Keeps three things in step: the stack of controllers, the item list of the navigation bar, and
// the one controller view standing in the content view. Push and pop edit the first two directly,
// without the bar's own push and pop, and so without its delegate. ui_navigation_controller_layout
// then brings the views into line, so the stack has to be changed before it runs. When the
// controller is on screen, the "will" messages go out before that layout and the "did" messages
// after it. A controller in the stack is held by one retain, and its parent link is cleared when
// it leaves.
GuestAddr top_of(Environment& env, GuestAddr nc) {
  const std::vector<GuestAddr>& s = ui_ext_navigation_controller(env, nc).view_controllers;
  return s.empty() ? 0 : s.back();
}
GuestAddr new_array(Environment& env, std::span<const GuestAddr> ids) {
  // Autoreleased, so the methods below can answer it to the app as it is.
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids));
}
void tell_delegate(Environment& env, GuestAddr nc, std::string_view selector, GuestAddr controller, bool animated) {
  GuestAddr delegate = ui_ext_navigation_controller(env, nc).delegate;
  // The delegate's methods are optional, so it is asked first whether it has this one.
  if (objc_responds_to_selector_named(env, delegate, selector))
    objc_send_named(env, delegate, selector, {nc, controller, animated ? 1u : 0u});
}

GuestAddr NC_initWithNibName(Environment& env, GuestAddr self, GuestAddr, GuestAddr name, GuestAddr bundle) {
  GuestAddr obj = ui_view_controller_super_send(env, self, "initWithNibName:bundle:", {name, bundle});
  // The result is dropped: the lookup is there so that the record exists from init on.
  // ui_navigation_controller_root only peeks for it and takes an object without one for no
  // navigation controller.
  if (obj) ui_ext_navigation_controller(env, obj);
  return obj;
}
GuestAddr NC_initWithRootViewController(Environment& env, GuestAddr self, GuestAddr, GuestAddr root) {
  // This goes straight to UIViewController's initializer and passes by the method above, so the
  // record is looked up here as well.
  GuestAddr obj = ui_view_controller_super_send(env, self, "initWithNibName:bundle:", {0, 0});
  if (!obj) return 0;
  ui_ext_navigation_controller(env, obj);
  // A nil root is allowed and leaves the stack empty.
  if (root) ui_navigation_controller_push(env, obj, root, false);
  return obj;
}
// The stack put together as pushes make it: the nib's bars (the missing ones made as at first use),
// then each controller pushed, so the bar's items are the controllers' navigation items, one each
// at its controller's place.
void NC_finish_nib(Environment& env, const UiNibDeferredPart& part) {
  const GuestAddr nc = part.object;
  // If something has already made the bars, those stay and the nib's bars are left aside; the
  // children are still pushed.
  if (!ui_ext_navigation_controller(env, nc).navigation_bar && part.bar) {
    ui_ext_navigation_controller(env, nc).navigation_bar = objc_retain(env, part.bar);
    ui_bar_set_owner(env, part.bar, nc);
    GuestAddr toolbar = part.toolbar ? objc_retain(env, part.toolbar)
                                     : ui_new_with_frame(env, "UIToolbar", CGRect{{0, 0}, {320, 44}});
    // Fetched only after the toolbar is made, because making it sends messages that could disturb
    // a reference taken earlier.
    UiNavigationControllerState& r = ui_ext_navigation_controller(env, nc);
    r.toolbar = toolbar;
    r.toolbar_hidden = true;
    // The archived items have to go, since each push below adds its controller's item: two
    // archived items and two children would otherwise leave four in the bar. The list is emptied
    // first and its items are released afterwards.
    const std::vector<GuestAddr> archived = std::exchange(ui_ext_bar(env, part.bar).items, {});
    for (GuestAddr item : archived) objc_release(env, item);
  }
  for (GuestAddr c : part.children) ui_navigation_controller_push(env, nc, c, false);
  // With no children no push has laid the bar out, and it would go on showing buttons for the
  // archived items just dropped.
  if (GuestAddr bar = ui_ext_navigation_controller(env, nc).navigation_bar) ui_bar_layout(env, bar);
}
GuestAddr NC_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  GuestAddr obj = ui_view_controller_super_send(env, self, "initWithCoder:", {coder});
  if (!obj) return 0;
  ui_ext_navigation_controller(env, obj);
  // The children and bars arrive later through NC_finish_nib, so the stack is still empty when
  // this returns.
  ui_nib_defer_container(env, obj, coder, "UINavigationBar", "UIToolbar", &NC_finish_nib);
  return obj;
}
void NC_loadView(Environment& env, GuestAddr self, GuestAddr) {
  ui_navigation_controller_ensure_bars(env, self);
  GuestAddr view = ui_new_with_frame(env, "UIView", ui_application_frame(env));
  // 18 is flexible width (2) plus flexible height (16), so the view follows the size of whatever
  // it is placed in.
  objc_send_named(env, view, "setAutoresizingMask:", {18});
  objc_send_named(env, view, "setBackgroundColor:",
       {objc_send_class_message(env, "UIColor", "blackColor", std::span<const uint32_t>()).first});
  // setView: must come before the layout, which looks for the loaded view and does nothing without
  // one. The release gives back the retain from making the view, as the controller now holds it.
  objc_send_named(env, self, "setView:", {view});
  objc_release(env, view);
  ui_navigation_controller_layout(env, self);
}
void NC_layout(Environment& env, GuestAddr self, GuestAddr) { ui_navigation_controller_layout(env, self); }
void NC_push(Environment& env, GuestAddr self, GuestAddr, GuestAddr controller, uint32_t animated) {
  ui_navigation_controller_push(env, self, controller, (animated & 0xff) != 0);
}
GuestAddr NC_pop(Environment& env, GuestAddr self, GuestAddr, uint32_t animated) {
  // Three controllers give a depth of 2 and so one popped controller. One controller, or none,
  // gives a depth of 0, which the pop refuses; the root therefore stays and the answer is nil.
  const size_t n = ui_ext_navigation_controller(env, self).view_controllers.size();
  std::vector<GuestAddr> popped =
      ui_navigation_controller_pop_to_depth(env, self, n ? n - 1 : 0, (animated & 0xff) != 0);
  return popped.empty() ? 0 : popped.front();
}
GuestAddr NC_popToRoot(Environment& env, GuestAddr self, GuestAddr, uint32_t animated) {
  // Already at the root, nothing is popped and the answer is an empty array.
  return new_array(env, ui_navigation_controller_pop_to_depth(env, self, 1, (animated & 0xff) != 0));
}
GuestAddr NC_popTo(Environment& env, GuestAddr self, GuestAddr, GuestAddr controller, uint32_t animated) {
  const std::vector<GuestAddr> stack = ui_ext_navigation_controller(env, self).view_controllers;
  std::vector<GuestAddr> popped;
  // The controller's place plus one is the depth that keeps the controller itself: in A, B, C,
  // popping to B finds place 1, keeps 2 and answers C. A controller that is not in the stack
  // changes nothing and gives an empty array.
  if (auto it = std::find(stack.begin(), stack.end(), controller); it != stack.end())
    popped = ui_navigation_controller_pop_to_depth(env, self, uint64_t(it - stack.begin()) + 1,
                                                   (animated & 0xff) != 0);
  return new_array(env, popped);
}
void NC_setViewControllers(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) {
  ui_navigation_controller_set_stack(env, self, array);
}
void NC_setViewControllersAnimated(Environment& env, GuestAddr self, GuestAddr, GuestAddr array, uint32_t) {
  ui_navigation_controller_set_stack(env, self, array);
}
GuestAddr NC_viewControllers(Environment& env, GuestAddr self, GuestAddr) {
  // The app gets a new array, which later pushes and pops leave as it is.
  const std::vector<GuestAddr> stack = ui_ext_navigation_controller(env, self).view_controllers;
  return new_array(env, stack);
}
GuestAddr NC_topViewController(Environment& env, GuestAddr self, GuestAddr) { return top_of(env, self); }
GuestAddr NC_visibleViewController(Environment& env, GuestAddr self, GuestAddr) {
  // A controller presented over this one covers the whole stack, so it comes before the top.
  if (GuestAddr presented = objc_send_named(env, self, "presentedViewController")) return presented;
  return top_of(env, self);
}
GuestAddr NC_delegate(Environment& env, GuestAddr self, GuestAddr) { return ui_ext_navigation_controller(env, self).delegate; }
void NC_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr d) { ui_ext_navigation_controller(env, self).delegate = d; }
GuestAddr NC_navigationBar(Environment& env, GuestAddr self, GuestAddr) {
  // The bars are made on demand here, so an app can set up the bar before the controller's view is
  // loaded.
  ui_navigation_controller_ensure_bars(env, self);
  return ui_ext_navigation_controller(env, self).navigation_bar;
}
GuestAddr NC_toolbar(Environment& env, GuestAddr self, GuestAddr) {
  ui_navigation_controller_ensure_bars(env, self);
  return ui_ext_navigation_controller(env, self).toolbar;
}
bool NC_isNavigationBarHidden(Environment& env, GuestAddr self, GuestAddr) {
  return ui_ext_navigation_controller(env, self).navigation_bar_hidden;
}
bool NC_isToolbarHidden(Environment& env, GuestAddr self, GuestAddr) { return ui_ext_navigation_controller(env, self).toolbar_hidden; }
void NC_setNavigationBarHidden(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  // The flag is stored before the layout, which reads it to add or remove the bar. While no view
  // is loaded the layout returns at once, and the flag takes effect when the view loads.
  ui_ext_navigation_controller(env, self).navigation_bar_hidden = (flag & 0xff) != 0;
  ui_navigation_controller_layout(env, self);
}
void NC_setNavigationBarHiddenAnimated(Environment& env, GuestAddr self, GuestAddr sel, uint32_t flag, uint32_t) {
  NC_setNavigationBarHidden(env, self, sel, flag);
}
void NC_setToolbarHidden(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  ui_ext_navigation_controller(env, self).toolbar_hidden = (flag & 0xff) != 0;
  ui_navigation_controller_layout(env, self);
}
void NC_setToolbarHiddenAnimated(Environment& env, GuestAddr self, GuestAddr sel, uint32_t flag, uint32_t) {
  NC_setToolbarHidden(env, self, sel, flag);
}
// The appearance messages go to the top controller only; UIViewController's own are not called.
template <const char* Selector>
void NC_forward(Environment& env, GuestAddr self, GuestAddr, uint32_t animated) {
  // An empty stack has nobody to tell, so the message ends here.
  if (GuestAddr top = top_of(env, self)) ui_controller_appearance(env, top, Selector, (animated & 0xff) != 0);
}
// A string literal cannot be a template argument, so the selectors are named arrays that
// NC_forward takes by address.
constexpr char kWillAppear[] = "viewWillAppear:";
constexpr char kDidAppear[] = "viewDidAppear:";
constexpr char kWillDisappear[] = "viewWillDisappear:";
constexpr char kDidDisappear[] = "viewDidDisappear:";
bool NC_shouldAutorotate(Environment& env, GuestAddr self, GuestAddr, uint32_t orientation) {
  // The top controller decides for the whole stack; with an empty stack only orientation 1,
  // portrait, is allowed.
  if (GuestAddr top = top_of(env, self))
    return (objc_send_named(env, top, "shouldAutorotateToInterfaceOrientation:", {orientation}) & 0xff) != 0;
  return orientation == 1;
}
void NC_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // Taking the record out first keeps code run by the releases below from finding the state of a
  // dying controller.
  if (std::optional<UiNavigationControllerState> r = objc_record_take<UiNavigationControllerState>(env, self)) {
    // All parent links are cleared before the first release. A release may run an app's dealloc,
    // and by then no controller of the stack should lead back to this object.
    for (GuestAddr c : r->view_controllers) ui_controller_set_parent(env, c, 0);
    for (GuestAddr c : r->view_controllers) objc_release(env, c);
    // The app may keep the bar: it must not go on naming a freed controller.
    ui_bar_set_owner(env, r->navigation_bar, 0);
    objc_release(env, r->navigation_bar);
    objc_release(env, r->toolbar);
    objc_release(env, r->content_view);
  }
  ui_view_controller_super_send(env, self, "dealloc");
}

// viewWillLayoutSubviews leads to the controller's layout, so a change of the view's size, such as
// a rotation, frames the bars and the content again. The four appearance entries share one
// template.
constexpr HostMethod kNavigationControllerMethods[] = {
    {"initWithNibName:bundle:", host_fn<&NC_initWithNibName>},
    {"initWithRootViewController:", host_fn<&NC_initWithRootViewController>},
    {"initWithCoder:", host_fn<&NC_initWithCoder>},
    {"loadView", host_fn<&NC_loadView>},
    {"viewWillLayoutSubviews", host_fn<&NC_layout>},
    {"pushViewController:animated:", host_fn<&NC_push>},
    {"popViewControllerAnimated:", host_fn<&NC_pop>},
    {"popToRootViewControllerAnimated:", host_fn<&NC_popToRoot>},
    {"popToViewController:animated:", host_fn<&NC_popTo>},
    {"setViewControllers:", host_fn<&NC_setViewControllers>},
    {"setViewControllers:animated:", host_fn<&NC_setViewControllersAnimated>},
    {"viewControllers", host_fn<&NC_viewControllers>},
    {"topViewController", host_fn<&NC_topViewController>, HostCallKind::leaf},
    {"visibleViewController", host_fn<&NC_visibleViewController>},
    {"delegate", host_fn<&NC_delegate>, HostCallKind::leaf},
    {"setDelegate:", host_fn<&NC_setDelegate>, HostCallKind::leaf},
    {"navigationBar", host_fn<&NC_navigationBar>},
    {"toolbar", host_fn<&NC_toolbar>},
    {"isNavigationBarHidden", host_fn<&NC_isNavigationBarHidden>, HostCallKind::leaf},
    {"isToolbarHidden", host_fn<&NC_isToolbarHidden>, HostCallKind::leaf},
    {"setNavigationBarHidden:", host_fn<&NC_setNavigationBarHidden>},
    {"setNavigationBarHidden:animated:", host_fn<&NC_setNavigationBarHiddenAnimated>},
    {"setToolbarHidden:", host_fn<&NC_setToolbarHidden>},
    {"setToolbarHidden:animated:", host_fn<&NC_setToolbarHiddenAnimated>},
    {"viewWillAppear:", host_fn<&NC_forward<kWillAppear>>},
    {"viewDidAppear:", host_fn<&NC_forward<kDidAppear>>},
    {"viewWillDisappear:", host_fn<&NC_forward<kWillDisappear>>},
    {"viewDidDisappear:", host_fn<&NC_forward<kDidDisappear>>},
    {"shouldAutorotateToInterfaceOrientation:", host_fn<&NC_shouldAutorotate>},
    {"dealloc", host_fn<&NC_dealloc>},
};
constexpr HostClassDescriptor kNavigationControllerClasses[] = {
    {"UINavigationController", {}, kNavigationControllerMethods, "UIViewController"},
};

}  // namespace

void ui_nib_defer_container(Environment& env, GuestAddr controller, GuestAddr coder, std::string_view bar_key,
                            std::string_view toolbar_key, void (*finish)(Environment&, const UiNibDeferredPart&)) {
  GuestAddr list = ui_nib_object(env, coder, "UIViewControllers");
  GuestAddr children = ui_nib_object(env, coder, "UIChildViewControllers");
  // The part carries what `finish` will need, since the coder is not passed on to it.
  UiNibDeferredPart part;
  part.object = controller;
  part.children = ns_array_to_vec(env, list ? list : children);
  part.bar = ui_nib_object(env, coder, bar_key);
  part.toolbar = toolbar_key.empty() ? 0 : ui_nib_object(env, coder, toolbar_key);
  part.finish = finish;
  ui_nib_after_decoding(env, coder, std::move(part));
}

GuestAddr ui_new_with_frame(Environment& env, std::string_view cls, CGRect frame) {
  // alloc and initWithFrame: go out as messages, so a class's own versions of them run. The frame
  // travels as four words, and the answer is what init returned, which need not be the object
  // alloc made.
  GuestAddr obj = objc_send_named(env, objc_class_by_name(env, cls), "alloc");
  const std::array<uint32_t, 4> words = ui_rect_words(frame);
  return objc_send_message(env, obj, objc_intern_selector(env, "initWithFrame:"), words).first;
}

GuestAddr ui_controller_loaded_view(Environment& env, GuestAddr controller) {
  // Reads the stored view and never loads it; sending "view" would load it, which the layout does
  // on purpose for the top controller only.
  const UiViewControllerCoreState* c = objc_host_object_get_uiviewcontroller(objc_runtime(env), controller);
  return c ? c->view : 0;
}
void ui_controller_set_parent(Environment& env, GuestAddr controller, GuestAddr parent) {
  if (!controller) return;
  // Setting a parent goes through the full record, while clearing only peeks: a controller without
  // a record has no link to clear. The parent is stored without a retain, so whoever sets it must
  // clear it before going away, as NC_dealloc does.
  if (parent) ui_ext_view_controller(env, controller).parent_view_controller = parent;
  else if (UiViewControllerState* s = objc_record_peek_mut<UiViewControllerState>(env, controller))
    s->parent_view_controller = 0;
}
bool ui_controller_visible(Environment& env, GuestAddr controller) {
  GuestAddr view = ui_controller_loaded_view(env, controller);
  return view && ui_is_window(env, view);
}
GuestAddr ui_navigation_controller_root(Environment& env, GuestAddr nc) {
  // Peeking leaves an object of another class untouched and gives 0 for it.
  const UiNavigationControllerState* r = objc_record_peek<UiNavigationControllerState>(env, nc);
  return r && !r->view_controllers.empty() ? r->view_controllers.front() : 0;
}

float ui_navigation_bar_height(Environment& env) {
  const uint32_t o = ui_interface_orientation(env);
  return o == 3 || o == 4 ? 32.0f : 44.0f;
}

void ui_navigation_controller_ensure_bars(Environment& env, GuestAddr nc) {
  // Only the navigation bar is tested, so the two bars have to be set together, as they are here
  // and in NC_finish_nib.
  if (ui_ext_navigation_controller(env, nc).navigation_bar) return;
  // A starting size only; ui_navigation_controller_layout gives the bars their real frames.
  const CGRect frame{{0, 0}, {320, 44}};
  GuestAddr bar = ui_new_with_frame(env, "UINavigationBar", frame);
  ui_bar_set_owner(env, bar, nc);
  ui_ext_navigation_controller(env, nc).navigation_bar = bar;
  GuestAddr toolbar = ui_new_with_frame(env, "UIToolbar", frame);
  // The record is fetched again after the toolbar is made, because making a view sends messages.
  UiNavigationControllerState& r = ui_ext_navigation_controller(env, nc);
  r.toolbar = toolbar;
  // A new toolbar starts hidden, so the first layout leaves its space to the content until the app
  // shows it.
  r.toolbar_hidden = true;
}

namespace {

// The view the top controller's view stands in: made at the first layout and placed behind every
// subview the controller's view has, so what the app adds to that view (then or later) stays in
// front of the content; placed there again only when something took it out.
GuestAddr content_view_in(Environment& env, GuestAddr nc, GuestAddr view) {
  GuestAddr content = ui_ext_navigation_controller(env, nc).content_view;
  // The record keeps the retain from making the view, and NC_dealloc gives it back.
  if (!content) {
    content = ui_new_with_frame(env, "UIView", CGRect{});
    objc_send_named(env, content, "setAutoresizingMask:", {18});
    ui_ext_navigation_controller(env, nc).content_view = content;
  }
  if (ui_view_superview(env, content) != view) {
    // The list of subviews is copied before the content view is added, so it names just the views
    // that were there already and that the content has to go behind.
    const std::vector<GuestAddr> behind = ui_view_state(env, view).subviews;
    ui_view_add_subview(env, view, content);
    ui_view_move_behind(env, view, content, behind);
  }
  return content;
}

// A bar shown by the controller: framed, and added when it is not in the view yet (a bar already
// there keeps its place among the app's views).
void place_bar(Environment& env, GuestAddr view, GuestAddr bar, CGRect frame) {
  ui_view_set_frame(env, bar, frame);
  if (ui_view_superview(env, bar) != view) ui_view_add_subview(env, view, bar);
}

}  // namespace

void ui_navigation_controller_layout(Environment& env, GuestAddr nc) {
  GuestAddr view = ui_controller_loaded_view(env, nc);
  // Nothing is laid out before the view is loaded. Changes to the stack or the flags wait in the
  // record until NC_loadView calls this again.
  if (!view) return;
  ui_navigation_controller_ensure_bars(env, nc);
  const GuestAddr container = content_view_in(env, nc, view);
  const CGRect b = ui_view_state(env, view).bounds;
  const float bar_h = ui_navigation_bar_height(env);
  // The content starts as the whole view, and each shown bar takes its height off. In a 320 by 460
  // view with both 44-point bars showing, the content starts at y 44 and is 460 - 88 = 372 high,
  // and the toolbar stands at 416.
  CGRect content = b;
  const UiNavigationControllerState r = ui_ext_navigation_controller(env, nc);
  if (r.navigation_bar_hidden) {
    ui_view_remove_from_superview(env, r.navigation_bar);
  } else {
    place_bar(env, view, r.navigation_bar, CGRect{b.origin, {b.size.width, bar_h}});
    content.origin.y += bar_h;
    content.size.height -= bar_h;
  }
  if (r.toolbar_hidden) {
    ui_view_remove_from_superview(env, r.toolbar);
  } else {
    place_bar(env, view, r.toolbar, CGRect{{b.origin.x, b.origin.y + b.size.height - bar_h}, {b.size.width, bar_h}});
    content.size.height -= bar_h;
  }
  ui_view_set_frame(env, container, content);
  const GuestAddr top = top_of(env, nc);
  // The record remembers whose view was placed last, so only a change of the top takes a view out.
  // The old top must still be alive here, which is why a pop gives up its controllers after the
  // layout.
  if (ui_ext_navigation_controller(env, nc).last_shown_view_controller != top) {
    if (GuestAddr shown_view = ui_controller_loaded_view(env, ui_ext_navigation_controller(env, nc).last_shown_view_controller))
      ui_view_remove_from_superview(env, shown_view);
    ui_ext_navigation_controller(env, nc).last_shown_view_controller = top;
  }
  if (top) {
    // This message loads the view when needed, so a pushed controller's view is first loaded when
    // it is laid out as the top.
    if (GuestAddr top_view = objc_send_named(env, top, "view")) {
      // The frame is in the content view's own coordinates, so it starts at 0, 0; the bars are
      // already allowed for in the container's frame.
      ui_view_set_frame(env, top_view, CGRect{{0, 0}, content.size});
      // A transform left on the view from elsewhere would show it turned or scaled inside the
      // container, so it is set back to the identity.
      ui_view_state(env, top_view).transform = CGAffineTransform{1, 0, 0, 1, 0, 0};
      // A view already in place is not added again, so repeated layouts only frame it.
      if (ui_view_superview(env, top_view) != container) ui_view_add_subview(env, container, top_view);
    }
  }
}

void ui_navigation_controller_push(Environment& env, GuestAddr nc, GuestAddr controller, bool animated) {
  if (!controller) return;
  const std::vector<GuestAddr>& stack = ui_ext_navigation_controller(env, nc).view_controllers;
  // A controller already in the stack is ignored. Pushed twice, it would put its one navigation
  // item into the bar twice, and a pop would clear the parent link of a controller still in the
  // stack.
  if (std::find(stack.begin(), stack.end(), controller) != stack.end()) return;
  // Visibility and the old top are read before the stack changes, since the messages below are
  // about the state before the push.
  const bool visible = ui_controller_visible(env, nc);
  const GuestAddr old_top = top_of(env, nc);
  // The stack's own retain; a pop later turns it into an autorelease.
  ui_ext_navigation_controller(env, nc).view_controllers.push_back(objc_retain(env, controller));
  ui_controller_set_parent(env, controller, nc);
  ui_navigation_controller_ensure_bars(env, nc);
  const GuestAddr bar = ui_ext_navigation_controller(env, nc).navigation_bar;
  // The bar's list needs a retain of its own, apart from the controller's hold on its item.
  GuestAddr item = objc_retain(env, ui_view_controller_navigation_item(env, controller));
  ui_navigation_item_set_bar(env, item, bar);
  // The item goes directly into the record, so the bar's delegate is neither asked nor told. The
  // layout below must then be called by hand.
  ui_ext_bar(env, bar).items.push_back(item);
  ui_bar_layout(env, bar);
  // Off screen no appearance or delegate messages are sent. The top controller gets its appearance
  // messages through NC_forward when this controller itself appears.
  if (!visible) {
    ui_navigation_controller_layout(env, nc);
    return;
  }
  tell_delegate(env, nc, "navigationController:willShowViewController:animated:", controller, animated);
  ui_controller_appearance(env, old_top, "viewWillDisappear:", animated);
  ui_controller_appearance(env, controller, "viewWillAppear:", animated);
  // The views change places here, between the two sets of messages: in the "will" calls the old
  // view still stands, in the "did" calls the new one does.
  ui_navigation_controller_layout(env, nc);
  ui_controller_appearance(env, old_top, "viewDidDisappear:", animated);
  ui_controller_appearance(env, controller, "viewDidAppear:", animated);
  tell_delegate(env, nc, "navigationController:didShowViewController:animated:", controller, animated);
}

std::vector<GuestAddr> ui_navigation_controller_pop_to_depth(Environment& env, GuestAddr nc, uint64_t depth,
                                                             bool animated) {
  const size_t count = ui_ext_navigation_controller(env, nc).view_controllers.size();
  // A depth of 0 would remove the root and is refused; a depth of the whole stack or more leaves
  // nothing to pop.
  if (depth == 0 || depth >= count) return {};
  const bool visible = ui_controller_visible(env, nc);
  const GuestAddr old_top = top_of(env, nc);
  std::vector<GuestAddr>& stack = ui_ext_navigation_controller(env, nc).view_controllers;
  // The stack's retains pass to this list along with the controllers. With A, B, C and a depth of
  // 1 it holds B and C, and A becomes the top.
  std::vector<GuestAddr> removed(stack.begin() + ptrdiff_t(depth), stack.end());
  stack.resize(depth);
  const GuestAddr new_top = stack.back();
  ui_navigation_controller_ensure_bars(env, nc);
  const GuestAddr bar = ui_ext_navigation_controller(env, nc).navigation_bar;
  std::vector<GuestAddr>& items = ui_ext_bar(env, bar).items;
  // The bar may hold fewer items than there are controllers to remove, for instance after the app
  // set its items directly; the smaller count keeps the range within the list.
  const size_t take = std::min(removed.size(), items.size());
  const std::vector<GuestAddr> gone(items.end() - ptrdiff_t(take), items.end());
  items.resize(items.size() - take);
  // The items are released after the list has been cut, so code run by a release finds no item in
  // the bar that is already given up.
  for (GuestAddr item : gone) objc_release(env, item);
  ui_bar_layout(env, bar);
  if (visible) {
    tell_delegate(env, nc, "navigationController:willShowViewController:animated:", new_top, animated);
    ui_controller_appearance(env, old_top, "viewWillDisappear:", animated);
    ui_controller_appearance(env, new_top, "viewWillAppear:", animated);
  }
  // Laid out while the removed controllers are still retained, because the layout looks up the one
  // shown last in order to take its view out.
  ui_navigation_controller_layout(env, nc);
  for (GuestAddr c : removed) {
    // The layout has taken out the view of the controller shown last; this covers any other
    // removed controller whose view still stands somewhere.
    if (GuestAddr v = ui_controller_loaded_view(env, c)) ui_view_remove_from_superview(env, v);
    ui_controller_set_parent(env, c, 0);
  }
  if (visible) {
    ui_controller_appearance(env, old_top, "viewDidDisappear:", animated);
    ui_controller_appearance(env, new_top, "viewDidAppear:", animated);
    tell_delegate(env, nc, "navigationController:didShowViewController:animated:", new_top, animated);
  }
  // Given up only at the end: the controllers have to live through viewDidDisappear:, and the
  // caller can still answer them to the app.
  for (GuestAddr c : removed) objc_autorelease(env, c);
  return removed;
}

void ui_navigation_controller_set_stack(Environment& env, GuestAddr nc, GuestAddr array) {
  const std::vector<GuestAddr> controllers = ns_array_to_vec(env, array);
  if (!ui_ext_navigation_controller(env, nc).view_controllers.empty()) {
    // Everything above the root leaves by the normal pop, with its messages when on screen. The
    // root is then taken out by hand below, since a pop never removes it.
    ui_navigation_controller_pop_to_depth(env, nc, 1, false);
    // The stack is emptied before the releases, so code they run sees an empty stack and not
    // controllers on their way out.
    std::vector<GuestAddr> stack = std::exchange(ui_ext_navigation_controller(env, nc).view_controllers, {});
    const GuestAddr root = stack.empty() ? 0 : stack.front();
    for (size_t i = 1; i < stack.size(); ++i) objc_release(env, stack[i]);  // only when a message pushed more
    ui_navigation_controller_ensure_bars(env, nc);
    // The bar's items go along with the controllers; any left here would stand under those the
    // pushes add.
    const std::vector<GuestAddr> items = std::exchange(ui_ext_bar(env, ui_ext_navigation_controller(env, nc).navigation_bar).items, {});
    for (GuestAddr item : items) objc_release(env, item);
    if (GuestAddr v = ui_controller_loaded_view(env, root)) ui_view_remove_from_superview(env, v);
    // Cleared before the root is released: the next layout would otherwise look up the view of a
    // controller that may be gone. It also makes the new top count as a change.
    ui_ext_navigation_controller(env, nc).last_shown_view_controller = 0;
    ui_controller_set_parent(env, root, 0);
    objc_release(env, root);
  }
  // The new stack is built from ordinary pushes, so a controller that appears twice in the array
  // enters once, at its first place. A nil or empty array leaves the stack empty.
  for (GuestAddr c : controllers) ui_navigation_controller_push(env, nc, c, false);
}

std::span<const HostClassDescriptor> uikit_navigation_controller_classes() { return kNavigationControllerClasses; }

}  // namespace vh
