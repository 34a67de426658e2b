/*
 * Adds methods to six existing UIKit classes through the category table at the end. Some answers
 * are fixed, some are computed on each call, and some are kept in extension records beside the
 * object. Setters make such a record and getters peek at it, so an object that was never set gives
 * the default and gains no record. Methods that return new objects follow the Objective-C
 * ownership rules: init returns an owned object, the others an autoreleased one.
 */
#include "runtime/uikit/later.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "runtime/abi/adapter.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/string.h"
#include "runtime/frameworks/cg/color.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/ext_store.h"
#include "runtime/uikit/image.h"
#include "runtime/uikit/records/controls.h"
#include "runtime/uikit/records/view_controller.h"
#include "runtime/uikit/view.h"

namespace vh {

std::string ui_vendor_identifier_text(std::string_view bundle_identifier) {
  std::string_view key = bundle_identifier;
  // For "com.example.game" the key is "com.example", so apps that share this prefix get the same
  // identifier. A name without a dot is used whole.
  if (size_t dot = key.rfind('.'); dot != std::string_view::npos) key = key.substr(0, dot);
  auto fnv = [&](uint64_t hash) {
    // The byte is mixed in before the multiplication, which wraps modulo 2 to the 64th. Reading
    // the characters as unsigned keeps bytes above 0x7F from being sign-extended over the upper
    // bits.
    for (unsigned char c : key) hash = (hash ^ c) * 0x100000001b3ull;
    return hash;
  };
  // One hash has 64 bits and a UUID needs 128, so the key is hashed twice from different start
  // values. The result depends on nothing but the key and so stays the same between runs; changing
  // either constant would change the identifier of each app.
  const uint64_t a = fnv(0xcbf2dd94f44e4c4bull), b = fnv(0xcbf2ea81ea464c57ull);
  char text[40];
  // The first hash fills the first three groups, with the digit 4 written in place of its bits 12
  // to 15. The fourth group keeps 14 bits and sets the top one, so 0xFFFF becomes 0xBFFF and the
  // group stays within 8000 to BFFF. The text has 32 digits and 4 hyphens, so 37 bytes with the
  // terminator fit the buffer.
  std::snprintf(text, sizeof text, "%08" PRIX64 "-%04" PRIX64 "-4%03" PRIX64 "-%04" PRIX64 "-%012" PRIX64, a >> 32,
                (a >> 16) & 0xFFFF, a & 0xFFF, ((b >> 48) & 0x3FFF) | 0x8000, b & uint64_t(0xFFFFFFFFFFFF));
  return text;
}

namespace {

GuestAddr send(Environment& env, GuestAddr obj, std::string_view selector, std::initializer_list<uint32_t> args = {}) {
  return objc_send_message(env, obj, objc_intern_selector(env, selector), args).first;
}

GuestAddr UIDevice_identifierForVendor(Environment& env, GuestAddr, GuestAddr) {
  GuestAddr bundle = objc_send_class_message(env, "NSBundle", "mainBundle", {}).first;
  const std::string id = ui_vendor_identifier_text(ns_string_to_utf8(env, send(env, bundle, "bundleIdentifier")));
  GuestAddr text = objc_autorelease(env, ns_string_from_utf8(env, id));
  // Each call builds a new NSUUID, equal in value to the earlier ones. The init result is owned,
  // so it is autoreleased before it is returned, and a failed init gives null.
  GuestAddr uuid = send(env, send(env, objc_class_by_name(env, "NSUUID"), "alloc"), "initWithUUIDString:", {text});
  return uuid ? send(env, uuid, "autorelease") : 0;
}
bool answer_no(Environment&, GuestAddr, GuestAddr) { return false; }
void do_nothing(Environment&, GuestAddr, GuestAddr) {}

GuestAddr UIViewController_transitioningDelegate(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewControllerTransitionState* s = ui_ext_peek<UiViewControllerTransitionState>(env, self);
  return s ? s->transitioning_delegate : 0;
}
void UIViewController_setTransitioningDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr delegate) {
  // The delegate is stored without a retain, so the record does not keep it alive.
  ui_ext_view_controller_transitioning(env, self).transitioning_delegate = delegate;
}
bool UIViewController_capturesStatusBar(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewControllerTransitionState* s = ui_ext_peek<UiViewControllerTransitionState>(env, self);
  return s && s->modal_presentation_captures_status_bar_appearance;
}
void UIViewController_setCapturesStatusBar(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  // Only the low byte of the argument word carries the flag.
  ui_ext_view_controller_transitioning(env, self).modal_presentation_captures_status_bar_appearance = (flag & 0xff) != 0;
}

bool UIView_isDescendantOfView(Environment& env, GuestAddr self, GuestAddr, GuestAddr view) {
  // The walk starts at self, so a view is a descendant of itself. A null view gives false, because
  // the loop ends before a null can be compared. The step limit stops the walk if the superview
  // chain is very deep or forms a loop.
  GuestAddr c = self;
  for (uint32_t steps = 0; c && steps < kUiViewMaxDepth; ++steps) {
    if (c == view) return true;
    // The parent is asked for by message, so an overridden superview is respected.
    c = send(env, c, "superview");
  }
  return false;
}

GuestAddr UIColor_colorWithAlphaComponent(Environment& env, GuestAddr self, GuestAddr, float alpha) {
  CgColorValue c;
  // The components are copied out before the new colour enters the table that the pointer came
  // from. The receiver itself is not changed.
  if (const CgColorValue* own = objc_host_object_get_uicolor(objc_runtime(env), self)) c = *own;
  // An alpha of 1.5 becomes 1 and -0.2 becomes 0. NaN passes through clamp because its comparisons
  // are false, so the next line, true for NaN alone, turns it into 0.
  c.a = std::clamp(alpha, 0.0f, 1.0f);
  if (!(alpha == alpha)) c.a = 0.0f;
  GuestAddr color = objc_alloc_instance(env, objc_class_by_name(env, "UIColor"));
  objc_host_object_insert_uicolor(objc_runtime(env), color, c);
  return objc_autorelease(env, color);
}

bool UIButton_adjustsImageWhenHighlighted(Environment& env, GuestAddr self, GuestAddr) {
  const UiButtonAdjustsImageState* s = ui_ext_peek<UiButtonAdjustsImageState>(env, self);
  // Without a record the answer is yes, so a button adjusts its image until it is told otherwise.
  return !s || s->adjusts_image_when_highlighted != 0;
}
void UIButton_setAdjustsImageWhenHighlighted(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  ui_ext_button_adjusts_image(env, self).adjusts_image_when_highlighted = (flag & 0xff) != 0 ? 1 : 0;
}

// Zero, a negative scale and NaN all fail the comparison and give 1, while 2 stays 2.
float scale_or_one(float scale) { return scale > 0 ? scale : 1.0f; }
GuestAddr UIImage_class_imageWithData_scale(Environment& env, GuestAddr self, GuestAddr, GuestAddr data, float scale) {
  GuestAddr image = ui_image_new_from_bytes(env, ns_receiver_class(env, self), ns_data_bytes(env, data), scale_or_one(scale));
  // The new image is owned, so it is autoreleased for the caller; an image that could not be made
  // gives null.
  return image ? objc_autorelease(env, image) : 0;
}
GuestAddr UIImage_initWithData_scale(Environment& env, GuestAddr self, GuestAddr, GuestAddr data, float scale) {
  // The class and the bytes are read before the receiver is freed, because self cannot be used
  // afterwards. The caller gets a different object, owned as an init result is, and must use that
  // one.
  GuestAddr cls = ns_receiver_class(env, self);
  std::vector<uint8_t> bytes = ns_data_bytes(env, data);
  objc_free_object(env, self);
  return ui_image_new_from_bytes(env, cls, bytes, scale_or_one(scale));
}

constexpr HostMethod kDeviceMethods[] = {
    {"identifierForVendor", host_fn<&UIDevice_identifierForVendor>},
    {"isBatteryMonitoringEnabled", host_fn<&answer_no>, HostCallKind::leaf},
};
constexpr HostMethod kControllerClassMethods[] = {
    {"attemptRotationToDeviceOrientation", host_fn<&do_nothing>, HostCallKind::leaf},
};
constexpr HostMethod kControllerMethods[] = {
    {"setNeedsStatusBarAppearanceUpdate", host_fn<&do_nothing>, HostCallKind::leaf},
    {"isBeingPresented", host_fn<&answer_no>, HostCallKind::leaf},
    {"isBeingDismissed", host_fn<&answer_no>, HostCallKind::leaf},
    {"transitioningDelegate", host_fn<&UIViewController_transitioningDelegate>},
    {"setTransitioningDelegate:", host_fn<&UIViewController_setTransitioningDelegate>},
    {"modalPresentationCapturesStatusBarAppearance", host_fn<&UIViewController_capturesStatusBar>},
    {"setModalPresentationCapturesStatusBarAppearance:", host_fn<&UIViewController_setCapturesStatusBar>},
};
constexpr HostMethod kViewMethods[] = {
    {"isDescendantOfView:", host_fn<&UIView_isDescendantOfView>},
};
constexpr HostMethod kColorMethods[] = {
    {"colorWithAlphaComponent:", host_fn<&UIColor_colorWithAlphaComponent>},
};
constexpr HostMethod kImageClassMethods[] = {
    {"imageWithData:scale:", host_fn<&UIImage_class_imageWithData_scale>},
};
constexpr HostMethod kImageMethods[] = {
    {"initWithData:scale:", host_fn<&UIImage_initWithData_scale>},
};
constexpr HostMethod kButtonMethods[] = {
    {"adjustsImageWhenHighlighted", host_fn<&UIButton_adjustsImageWhenHighlighted>, HostCallKind::leaf},
    {"setAdjustsImageWhenHighlighted:", host_fn<&UIButton_setAdjustsImageWhenHighlighted>, HostCallKind::leaf},
};
// The middle column holds class methods and the last one instance methods, which is why the
// rotation call and imageWithData:scale: have tables of their own.
constexpr HostCategoryDescriptor kCategories[] = {
    {"UIDevice", {}, kDeviceMethods},
    {"UIViewController", kControllerClassMethods, kControllerMethods},
    {"UIView", {}, kViewMethods},
    {"UIColor", {}, kColorMethods},
    {"UIImage", kImageClassMethods, kImageMethods},
    {"UIButton", {}, kButtonMethods},
};

}  // namespace

std::span<const HostCategoryDescriptor> uikit_later_categories() { return kCategories; }

}  // namespace vh
