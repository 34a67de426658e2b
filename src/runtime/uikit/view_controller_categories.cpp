// Methods UIViewController gains as host categories: the popover content size, toolbar items
// (shown at once by the navigation controller when the receiver is its top controller), the nib
// name and bundle, the transitioning delegate and the stored or default answers of the
// presentation and status-bar queries.
#include "runtime/uikit/view_controller_categories.h"

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/cg/geometry.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/records.h"
#include "runtime/uikit/records/view_controller.h"
#include "runtime/uikit/view_controller_state.h"

namespace vh {

namespace {

// Whether the object's class has a method for the selector (a plain lookup, no forwarding).
bool implements(Environment& env, GuestAddr obj, std::string_view sel) {
  return obj && objc_responds_to_selector_named(env, obj, sel);
}

bool answer_no(Environment&, GuestAddr, GuestAddr) { return false; }
void do_nothing(Environment&, GuestAddr, GuestAddr) {}

// ---- UIViewController ----

CGSize UIViewController_contentSizeForViewInPopover(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewControllerPopoverToolbarState* r = objc_record_peek<UiViewControllerPopoverToolbarState>(env, self);
  if (!r || !r->popover_size_set) return {320, 1100};
  return {r->content_size_width, r->content_size_height};
}
void UIViewController_setContentSizeForViewInPopover(Environment& env, GuestAddr self, GuestAddr, CGSize size) {
  UiViewControllerPopoverToolbarState& r = ui_ext_view_controller_popover_toolbar(env, self);
  r.popover_size_set = 1;
  r.content_size_width = size.width;
  r.content_size_height = size.height;
}
GuestAddr UIViewController_toolbarItems(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewControllerPopoverToolbarState* r = objc_record_peek<UiViewControllerPopoverToolbarState>(env, self);
  return r ? r->toolbar_items : 0;
}
// Stores a copy of the items; the navigation controller's toolbar shows them at once when the
// receiver is its top controller.
void UIViewController_setToolbarItems(Environment& env, GuestAddr self, GuestAddr, GuestAddr items) {
  GuestAddr copy = items ? objc_send_named(env, items, "copy") : 0;
  UiViewControllerPopoverToolbarState& r = ui_ext_view_controller_popover_toolbar(env, self);
  GuestAddr old = r.toolbar_items;
  r.toolbar_items = copy;
  if (old) objc_release(env, old);
  GuestAddr nav = objc_send_named(env, self, "navigationController");
  if (!nav || !implements(env, nav, "topViewController") || objc_send_named(env, nav, "topViewController") != self) return;
  if (!implements(env, nav, "toolbar")) return;
  GuestAddr toolbar = objc_send_named(env, nav, "toolbar");
  if (implements(env, toolbar, "setItems:animated:")) objc_send_named(env, toolbar, "setItems:animated:", {copy, 0});
}
void UIViewController_setToolbarItems_animated(Environment& env, GuestAddr self, GuestAddr, GuestAddr items, uint32_t) {
  UIViewController_setToolbarItems(env, self, 0, items);
}
GuestAddr UIViewController_nibName(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewControllerCoreState* c = objc_host_object_get_uiviewcontroller(objc_runtime(env), self);
  return c ? c->nib_name : 0;
}
GuestAddr UIViewController_nibBundle(Environment& env, GuestAddr, GuestAddr) {
  return objc_send_class_message(env, "NSBundle", "mainBundle", {}).first;
}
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

constexpr HostMethod kControllerClassMethods[] = {
    {"attemptRotationToDeviceOrientation", host_fn<&do_nothing>, HostCallKind::leaf},
};
constexpr HostMethod kViewControllerMethods[] = {
    {"contentSizeForViewInPopover", host_fn<&UIViewController_contentSizeForViewInPopover>, HostCallKind::leaf},
    {"setContentSizeForViewInPopover:", host_fn<&UIViewController_setContentSizeForViewInPopover>,
     HostCallKind::leaf},
    {"toolbarItems", host_fn<&UIViewController_toolbarItems>, HostCallKind::leaf},
    {"setToolbarItems:", host_fn<&UIViewController_setToolbarItems>},
    {"setToolbarItems:animated:", host_fn<&UIViewController_setToolbarItems_animated>},
    {"nibName", host_fn<&UIViewController_nibName>, HostCallKind::leaf},
    {"nibBundle", host_fn<&UIViewController_nibBundle>},
    {"setNeedsStatusBarAppearanceUpdate", host_fn<&do_nothing>, HostCallKind::leaf},
    {"isBeingPresented", host_fn<&answer_no>, HostCallKind::leaf},
    {"isBeingDismissed", host_fn<&answer_no>, HostCallKind::leaf},
    {"transitioningDelegate", host_fn<&UIViewController_transitioningDelegate>},
    {"setTransitioningDelegate:", host_fn<&UIViewController_setTransitioningDelegate>},
    {"modalPresentationCapturesStatusBarAppearance", host_fn<&UIViewController_capturesStatusBar>},
    {"setModalPresentationCapturesStatusBarAppearance:", host_fn<&UIViewController_setCapturesStatusBar>},
};
constexpr HostCategoryDescriptor kViewControllerCategories[] = {
    {"UIViewController", kControllerClassMethods, kViewControllerMethods},
};

}  // namespace

std::span<const HostCategoryDescriptor> uikit_view_controller_categories() { return kViewControllerCategories; }

}  // namespace vh
