// The extras of UIApplication (status bar, background tasks), UIViewController (popover size,
// toolbar items, nib), UIScrollView (indicator insets), UITableViewCell (accessory action) and
// UIImage (made from a CGImage with a scale and an orientation).
#include "runtime/uikit/more.h"

#include <limits>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/string.h"
#include "runtime/frameworks/cg/geometry.h"
#include "runtime/frameworks/cg/image.h"
#include "runtime/objc/blocks.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/device_family.h"
#include "runtime/uikit/ext_store.h"
#include "runtime/uikit/image.h"
#include "runtime/uikit/records/application.h"
#include "runtime/uikit/records/image.h"
#include "runtime/uikit/records/scroll_view.h"
#include "runtime/uikit/records/table_view.h"
#include "runtime/uikit/records/view_controller.h"
#include "runtime/uikit/screen.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/view_controller_state.h"

namespace vh {

namespace {

// The record belongs to the environment, so every UIApplication object that asks shares one task
// counter and one task list.
UiExtrasState& extras(Environment& env) { return env.frameworks.ui_extras.get(); }

// Interns the selector text on each call and hands back only the first result, so it suits methods
// that answer an object or nothing. The message may land in a method of the app, so a reference
// into a state record should not be held across it.
GuestAddr send(Environment& env, GuestAddr obj, std::string_view sel, std::initializer_list<uint32_t> args = {}) {
  return objc_send_message(env, obj, objc_intern_selector(env, sel), args).first;
}

// Whether the object's class has a method for the selector (a plain lookup, no forwarding).
bool implements(Environment& env, GuestAddr obj, std::string_view sel) {
  // A zero object answers false before the runtime is asked, which lets a caller pass on the
  // result of an earlier send unchecked.
  return obj && objc_responds_to_selector_named(env, obj, sel);
}

// ---- UIApplication ----

bool UIApplication_applicationSupportsShakeToEdit(Environment& env, GuestAddr self, GuestAddr) {
  const UiAppShakeToEditState* r = ui_ext_peek<UiAppShakeToEditState>(env, self);
  // Without a record the answer is true: shake to edit is on until the app turns it off.
  return !r || r->supports_shake_to_edit != 0;
}
void UIApplication_setApplicationSupportsShakeToEdit(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  // Only the low byte of the argument register counts as the BOOL; 0x100 therefore stores 0 and
  // 0x101 stores 1.
  ui_ext_application_shake_to_edit(env, self).supports_shake_to_edit = (v & 0xFF) != 0 ? 1 : 0;
}
int32_t UIApplication_statusBarStyle(Environment& env, GuestAddr self, GuestAddr) {
  const UiStatusBarStyleState* r = ui_ext_peek<UiStatusBarStyleState>(env, self);
  return r ? r->status_bar_style : 0;
}
void UIApplication_setStatusBarStyle(Environment& env, GuestAddr self, GuestAddr, int32_t style) {
  ui_ext_status_bar_style(env, self).status_bar_style = style;
}
// The animation flag is ignored and the style takes effect at once, as with setStatusBarStyle:.
void UIApplication_setStatusBarStyle_animated(Environment& env, GuestAddr self, GuestAddr, int32_t style, uint32_t) {
  ui_ext_status_bar_style(env, self).status_bar_style = style;
}

// The 20-point bar along the top of the interface orientation, over the portrait screen size.
CGRect UIApplication_statusBarFrame(Environment& env, GuestAddr, GuestAddr) {
  // A hidden bar has the zero rectangle, in whichever orientation.
  if (uikit_state(env).app.status_bar_hidden) return {};
  // The portrait size is kept even in landscape, so the landscape cases below give a bar 20 wide
  // and h tall instead of swapping w and h.
  const float w = ui_ipad_mode() ? 768.0f : 320.0f, h = ui_ipad_mode() ? 1024.0f : 480.0f;
  switch (ui_interface_orientation(env)) {
    // Upside down, the bar lies along the portrait bottom edge: on the 320 by 480 screen that is
    // origin (0, 460), size 320 by 20.
    case 2: return {{0, h - 20}, {w, 20}};
    // The two landscape cases put the bar on a long side: 3 gives origin (300, 0) and size 20 by
    // 480 on the small screen, 4 the same size at the origin.
    case 3: return {{w - 20, 0}, {20, h}};
    case 4: return {{0, 0}, {20, h}};
    default: return {{0, 0}, {w, 20}};
  }
}
// The interface orientation is what statusBarOrientation answers too.
void UIApplication_setStatusBarOrientation(Environment& env, GuestAddr, GuestAddr, uint32_t orientation) {
  // Both values are written together so that they agree; statusBarFrame asks
  // ui_interface_orientation and does not look at status_bar_orientation.
  ui_set_interface_orientation(env, orientation);
  uikit_state(env).app.status_bar_orientation = orientation;
}
bool UIApplication_isNetworkActivityIndicatorVisible(Environment& env, GuestAddr, GuestAddr) {
  return uikit_state(env).app.network_activity_indicator_visible;
}

// The block is copied because the caller's block may live on its stack, which is gone once the
// caller returns. The copy is owned by the task entry until endBackgroundTask: releases it.
uint32_t UIApplication_beginBackgroundTask(Environment& env, GuestAddr, GuestAddr, GuestAddr handler) {
  GuestAddr kept = handler ? objc_block_copy(env, handler) : 0;
  UiExtrasState& x = extras(env);
  // Counting up before use makes the first identifier 1, leaving 0 free, the value UIKit uses for
  // an invalid task.
  uint32_t id = ++x.background_task_counter;
  x.background_tasks.push_back({id, kept});
  return id;
}
// An identifier that is not in the list, such as 0 or one already ended, runs through the loop and
// changes nothing.
void UIApplication_endBackgroundTask(Environment& env, GuestAddr, GuestAddr, uint32_t id) {
  std::vector<UiBackgroundTask>& tasks = extras(env).background_tasks;
  for (auto it = tasks.begin(); it != tasks.end(); ++it) {
    if (it->identifier != id) continue;
    // The handler is read out first because erase invalidates the iterator. The release comes
    // after the erase, so anything it sets off finds the list without this task, and the return
    // keeps the loop from stepping a dead iterator.
    GuestAddr handler = it->handler;
    tasks.erase(it);
    if (handler) objc_block_release(env, handler);
    return;
  }
}
// The largest double stands for no time limit, so an app that compares the remaining time with a
// threshold goes on working.
double UIApplication_backgroundTimeRemaining(Environment&, GuestAddr, GuestAddr) {
  return std::numeric_limits<double>::max();
}
// 0 is the empty set of notification types: nothing is registered, which is also why unregistering
// has nothing to do.
uint32_t UIApplication_enabledRemoteNotificationTypes(Environment&, GuestAddr, GuestAddr) { return 0; }
void UIApplication_unregisterForRemoteNotifications(Environment&, GuestAddr, GuestAddr) {}

// ---- UIViewController ----

CGSize UIViewController_contentSizeForViewInPopover(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewControllerPopoverToolbarState* r = ui_ext_peek<UiViewControllerPopoverToolbarState>(env, self);
  // The flag, not the size, tells whether the app set one, so an explicit 0 by 0 is answered as
  // set and not replaced by 320 by 1100.
  if (!r || !r->popover_size_set) return {320, 1100};
  return {r->content_size_width, r->content_size_height};
}
void UIViewController_setContentSizeForViewInPopover(Environment& env, GuestAddr self, GuestAddr, CGSize size) {
  UiViewControllerPopoverToolbarState& r = ui_ext_view_controller_popover_toolbar(env, self);
  r.popover_size_set = 1;
  r.content_size_width = size.width;
  r.content_size_height = size.height;
}
// The array is answered without an extra retain; the record keeps the ownership, and a later
// setToolbarItems: releases it.
GuestAddr UIViewController_toolbarItems(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewControllerPopoverToolbarState* r = ui_ext_peek<UiViewControllerPopoverToolbarState>(env, self);
  return r ? r->toolbar_items : 0;
}
// Stores a copy of the items; the navigation controller's toolbar shows them at once when the
// receiver is its top controller.
void UIViewController_setToolbarItems(Environment& env, GuestAddr self, GuestAddr, GuestAddr items) {
  // The copy is sent before the record is looked up, so no reference into the store is held while
  // the message runs. The record takes over the reference that copy returns; zero items clear it.
  GuestAddr copy = items ? send(env, items, "copy") : 0;
  UiViewControllerPopoverToolbarState& r = ui_ext_view_controller_popover_toolbar(env, self);
  GuestAddr old = r.toolbar_items;
  r.toolbar_items = copy;
  // The old array is released only after the new one is in place, so the record never points to a
  // released array, even when copy answers the same object again.
  if (old) objc_release(env, old);
  // From here on r is no longer used, since each of these messages may run other code. A
  // controller outside a navigation controller, or below the top one, only keeps its items.
  GuestAddr nav = send(env, self, "navigationController");
  if (!nav || !implements(env, nav, "topViewController") || send(env, nav, "topViewController") != self) return;
  if (!implements(env, nav, "toolbar")) return;
  GuestAddr toolbar = send(env, nav, "toolbar");
  // Zero items are passed on too and clear the toolbar. The second argument is the animated flag,
  // always 0 here.
  if (implements(env, toolbar, "setItems:animated:")) send(env, toolbar, "setItems:animated:", {copy, 0});
}
// The animated flag is dropped, and the selector argument can be 0 because setToolbarItems: does
// not use it.
void UIViewController_setToolbarItems_animated(Environment& env, GuestAddr self, GuestAddr, GuestAddr items, uint32_t) {
  UIViewController_setToolbarItems(env, self, 0, items);
}
GuestAddr UIViewController_nibName(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewControllerCoreState* c = objc_host_object_get_uiviewcontroller(objc_runtime(env), self);
  return c ? c->nib_name : 0;
}
// Answers the main bundle for every controller, without looking at the receiver.
GuestAddr UIViewController_nibBundle(Environment& env, GuestAddr, GuestAddr) {
  return objc_send_class_message(env, "NSBundle", "mainBundle", {}).first;
}

// ---- UIScrollView and UITableViewCell ----

void UIScrollView_setScrollIndicatorInsets(Environment& env, GuestAddr self, GuestAddr, UIEdgeInsets insets) {
  ui_ext_scroll_indicator_insets(env, self).insets = insets;
}
UIEdgeInsets UIScrollView_scrollIndicatorInsets(Environment& env, GuestAddr self, GuestAddr) {
  const UiScrollIndicatorInsetsState* r = ui_ext_peek<UiScrollIndicatorInsetsState>(env, self);
  return r ? r->insets : UIEdgeInsets{};
}
// The action is a selector, not an object, so it is stored as a plain address with no retain or
// release.
void UITableViewCell_setAccessoryAction(Environment& env, GuestAddr self, GuestAddr, GuestAddr action) {
  ui_ext_cell_accessory_action(env, self).accessory_action = action;
}
GuestAddr UITableViewCell_accessoryAction(Environment& env, GuestAddr self, GuestAddr) {
  const UiCellAccessoryActionState* r = ui_ext_peek<UiCellAccessoryActionState>(env, self);
  return r ? r->accessory_action : 0;
}

// ---- UIImage ----

// Gives the image its CGImage (taking over one reference) and scale, releasing a CGImage that an
// earlier initialiser gave it.
void set_image_state(Environment& env, GuestAddr image, GuestAddr cg, float scale) {
  ObjcRuntime& rt = objc_runtime(env);
  const UiImageState* old = objc_host_object_get_uiimage(rt, image);
  // Read before the insert, which replaces the record that old points to. The release waits until
  // the new state is stored; if both are the same CGImage, the reference handed in keeps it alive.
  GuestAddr replaced = old ? old->cg_image : 0;
  objc_host_object_insert_uiimage(rt, image, UiImageState{cg, scale});
  if (replaced) objc_release(env, replaced);
}

GuestAddr UIImage_initWithCGImage(Environment& env, GuestAddr self, GuestAddr, GuestAddr cg) {
  if (!cg) {
    // An initialiser consumes its receiver, so when it answers nil it must release the object from
    // alloc or that object would leak.
    objc_release(env, self);
    return 0;
  }
  // The retain makes the reference that set_image_state takes over; the caller keeps its own.
  set_image_state(env, self, objc_retain(env, cg), 1.0f);
  return self;
}

// Shared by the initialiser and the class method. It consumes self as an initialiser does, and an
// orientation of 8 or more ends in the fatal error of ui_image_apply_orientation.
GuestAddr init_oriented(Environment& env, GuestAddr self, GuestAddr cg, float scale, uint32_t orientation) {
  if (!cg) {
    objc_release(env, self);
    return 0;
  }
  GuestAddr drawn = ui_image_apply_orientation(env, cg, orientation);
  // drawn already carries one reference, for orientation 0 as well, so no retain is needed. A
  // scale of zero, below zero or NaN fails the comparison and becomes 1.
  set_image_state(env, self, drawn, scale > 0 ? scale : 1.0f);
  if (orientation != 0) {
    // The source CGImage is what -CGImage hands out; a second initialiser replaces it.
    objc_retain(env, cg);
    UiImageOrientationState& r = ui_ext_image_scale_orientation(env, self);
    // The new source was retained above, before this release, so giving the same CGImage twice
    // does not free it in between.
    GuestAddr replaced = r.set ? r.kept_image : 0;
    r = {1, cg, orientation};
    if (replaced) objc_release(env, replaced);
  }
  return self;
}
GuestAddr UIImage_initWithCGImage_scale_orientation(Environment& env, GuestAddr self, GuestAddr, GuestAddr cg,
                                                    float scale, uint32_t orientation) {
  return init_oriented(env, self, cg, scale, orientation);
}
GuestAddr UIImage_class_imageWithCGImage_scale_orientation(Environment& env, GuestAddr cls, GuestAddr, GuestAddr cg,
                                                           float scale, uint32_t orientation) {
  // Tested before the allocation, so no instance is made just to be thrown away and autorelease is
  // not handed 0.
  if (!cg) return 0;
  GuestAddr image = objc_alloc_instance(env, ns_receiver_class(env, cls));
  // Calls the shared function directly and not by message, so a subclass's own
  // initWithCGImage:scale:orientation: is not run. The autorelease balances the alloc.
  return objc_autorelease(env, init_oriented(env, image, cg, scale, orientation));
}
// Reports the orientation the image was made with, although the pixels in its state are already
// turned; drawing code that applied it again would turn them twice.
uint32_t UIImage_imageOrientation(Environment& env, GuestAddr self, GuestAddr) {
  const UiImageOrientationState* r = ui_ext_peek<UiImageOrientationState>(env, self);
  return r && r->set ? r->orientation : 0;
}

// In these tables the entries without the leaf mark are those whose bodies send messages, copy or
// release blocks, or retain and release objects. Look at the mark again when a body changes.
constexpr HostMethod kApplicationMethods[] = {
    {"applicationSupportsShakeToEdit", host_fn<&UIApplication_applicationSupportsShakeToEdit>, HostCallKind::leaf},
    {"setApplicationSupportsShakeToEdit:", host_fn<&UIApplication_setApplicationSupportsShakeToEdit>,
     HostCallKind::leaf},
    {"statusBarStyle", host_fn<&UIApplication_statusBarStyle>, HostCallKind::leaf},
    {"setStatusBarStyle:", host_fn<&UIApplication_setStatusBarStyle>, HostCallKind::leaf},
    {"setStatusBarStyle:animated:", host_fn<&UIApplication_setStatusBarStyle_animated>, HostCallKind::leaf},
    {"statusBarFrame", host_fn<&UIApplication_statusBarFrame>, HostCallKind::leaf},
    {"setStatusBarOrientation:", host_fn<&UIApplication_setStatusBarOrientation>, HostCallKind::leaf},
    {"isNetworkActivityIndicatorVisible", host_fn<&UIApplication_isNetworkActivityIndicatorVisible>,
     HostCallKind::leaf},
    {"beginBackgroundTaskWithExpirationHandler:", host_fn<&UIApplication_beginBackgroundTask>},
    {"endBackgroundTask:", host_fn<&UIApplication_endBackgroundTask>},
    {"backgroundTimeRemaining", host_fn<&UIApplication_backgroundTimeRemaining>, HostCallKind::leaf},
    {"enabledRemoteNotificationTypes", host_fn<&UIApplication_enabledRemoteNotificationTypes>, HostCallKind::leaf},
    {"unregisterForRemoteNotifications", host_fn<&UIApplication_unregisterForRemoteNotifications>,
     HostCallKind::leaf},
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
};

constexpr HostMethod kScrollViewMethods[] = {
    {"setScrollIndicatorInsets:", host_fn<&UIScrollView_setScrollIndicatorInsets>, HostCallKind::leaf},
    {"scrollIndicatorInsets", host_fn<&UIScrollView_scrollIndicatorInsets>, HostCallKind::leaf},
};

constexpr HostMethod kCellMethods[] = {
    {"setAccessoryAction:", host_fn<&UITableViewCell_setAccessoryAction>, HostCallKind::leaf},
    {"accessoryAction", host_fn<&UITableViewCell_accessoryAction>, HostCallKind::leaf},
};

constexpr HostMethod kImageClassMethods[] = {
    {"imageWithCGImage:scale:orientation:", host_fn<&UIImage_class_imageWithCGImage_scale_orientation>},
};
constexpr HostMethod kImageMethods[] = {
    {"initWithCGImage:", host_fn<&UIImage_initWithCGImage>},
    {"initWithCGImage:scale:orientation:", host_fn<&UIImage_initWithCGImage_scale_orientation>},
    {"imageOrientation", host_fn<&UIImage_imageOrientation>, HostCallKind::leaf},
};

// Each entry holds the class name, then the class methods, then the instance methods; empty braces
// mean no class methods.
constexpr HostCategoryDescriptor kCategories[] = {
    {"UIApplication", {}, kApplicationMethods},
    {"UIViewController", {}, kViewControllerMethods},
    {"UIScrollView", {}, kScrollViewMethods},
    {"UITableViewCell", {}, kCellMethods},
    {"UIImage", kImageClassMethods, kImageMethods},
};

// The source row and column of pixel (x, y) of the turned image, for orientations 1 to 7.
std::pair<uint32_t, uint32_t> source_of(uint32_t orientation, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  switch (orientation) {
    case 1: return {h - 1 - y, w - 1 - x};
    case 2: return {x, w - 1 - y};
    case 3: return {h - 1 - x, y};
    case 4: return {y, w - 1 - x};
    case 5: return {h - 1 - y, x};
    case 6: return {h - 1 - x, w - 1 - y};
    // Reached only for 7, a swap of rows and columns, since the caller has dealt with 0 and with 8
    // and above.
    default: return {x, y};
  }
}

}  // namespace

GuestAddr ui_image_apply_orientation(Environment& env, GuestAddr cg_image, uint32_t orientation) {
  if (orientation >= 8) env_guest_crash(env, "UIImage with invalid UIImageOrientation " + std::to_string(orientation));
  // Comes before the pixel check, so an upright source is passed on without its pixels being
  // looked at.
  if (orientation == 0) return objc_retain(env, cg_image);
  const CgImageState* src = cg_image_pixels_state(env, cg_image);
  if (!src) env_guest_crash(env, "UIImage orientation applied to an invalid CGImage");
  const uint32_t w = src->width, h = src->height;
  // These four exchange rows and columns, so a 3 by 2 source gives a 2 by 3 output. The set must
  // match the cases of source_of that take the row from x, or its subtractions would wrap below
  // zero.
  const bool swapped = orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7;
  CgImageState out;
  out.width = swapped ? h : w;
  out.height = swapped ? w : h;
  out.has_alpha = src->has_alpha;
  out.is_gray = src->is_gray;
  // Four bytes a pixel, for gray images too. The cast makes the product size_t, so it does not
  // overflow 32 bits.
  out.pixels.resize(size_t(w) * h * 4);
  uint8_t* dst = out.pixels.data();
  // dst simply moves on four bytes a pixel, so rows must stay the outer loop and columns the inner
  // one.
  for (uint32_t y = 0; y < out.height; y++)
    for (uint32_t x = 0; x < out.width; x++, dst += 4) {
      auto [r, c] = source_of(orientation, x, y, w, h);
      // Source rows are packed with no padding. With a 3 by 2 source and orientation 3, output (1,
      // 2) maps to row 0, column 2, which is byte offset 8.
      const uint8_t* p = src->pixels.data() + (size_t(r) * w + c) * 4;
      std::copy(p, p + 4, dst);
    }
  return cg_image_new(env, std::move(out));
}

// The span points at a constant table with static storage, so it stays valid for the whole run.
std::span<const HostCategoryDescriptor> uikit_more_app_categories() { return kCategories; }

}  // namespace vh
