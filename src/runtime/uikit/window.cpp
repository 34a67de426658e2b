/*
 * Answers the UIWindow and UIScreen messages of guest apps from records kept on the host. Shared
 * state lives in uikit_state: the window list, the key window, the map from window to root
 * controller and the one screen object. Showing a window lists it, unhides it and then makes it
 * key, which sends messages back into the guest so that overrides run. Geometry comes from fixed
 * portrait screen sizes, and window coordinates differ by frame origins alone. The tables near the
 * end bind selectors to these functions, and the functions after them serve the other runtime
 * modules and the view dump.
 */
#include "runtime/uikit/window.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>

#include "common/text.h"
#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/notification.h"
#include "runtime/foundation/string.h"
#include "runtime/cg/color.h"
#include "runtime/libc/stdio.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/records.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/records/view.h"
#include "runtime/uikit/screen.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/touch.h"
#include "runtime/uikit/view.h"
#include "runtime/uikit/view_controller_present.h"
#include "runtime/uikit/view_controller_state.h"

namespace vh {

namespace {

// Gives null for an object without a view record; the callers here test for that before using the
// result.
UiViewState* peek(Environment& env, GuestAddr view) { return objc_host_object_get_uiview(objc_runtime(env), view); }

bool listed(Environment& env, GuestAddr window) {
  const std::vector<GuestAddr>& list = uikit_state(env).windows;
  return std::find(list.begin(), list.end(), window) != list.end();
}

// Prints the view before its subviews, so a line's indentation places it under the nearest less
// indented line above. The depth check comes before the view is looked at.
void dump_subtree(Environment& env, GuestAddr view, uint32_t depth) {
  if (depth > kUiViewMaxDepth) ui_view_tree_too_deep(env);
  std::optional<std::string> line = ui_view_dump_line(env, view, depth);
  if (!line) return;
  libc_write_host_stderr(*line);
  UiViewState* s = peek(env, view);
  if (!s) return;
  // The loop walks its own copy of the subviews, so it does not rely on the record or its vector
  // staying put during the recursion.
  std::vector<GuestAddr> subs = s->subviews;
  for (GuestAddr sub : subs) dump_subtree(env, sub, depth + 1);
}

// Fixed notation with two digits, so 0.5 gives 0.50. The largest float has 39 digits before the
// point, which with sign, point and decimals makes 43 characters and fits the buffer.
std::string two_decimals(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", double(v));
  return buf;
}

// ---- UIWindow ----

GuestAddr UIWindow_initWithFrame(Environment& env, GuestAddr self, GuestAddr, CGRect frame) {
  // The layer and frame are set up first, so a window that goes on the list below already has
  // them.
  ui_view_create_layer(env, self, frame);
  // Apps built against the old systems expect every window they make to be shown.
  if (ui_info_plist_sdk_version(env.bundle).major <= 3) ui_window_list_add(env, self);
  return self;
}
// Makes the window the key window: the one before it is told it resigned, then the window that
// it became key (each posting its notification), as the platform's makeKeyWindow does.
void make_key(Environment& env, GuestAddr self) {
  const GuestAddr before = uikit_state(env).key_window;
  // Making the current key window key again does nothing, so no second pair of notifications goes
  // out.
  if (before == self) return;
  // Stored before either message is sent: guest code that runs in resignKeyWindow already finds
  // the new window as key, and isKeyWindow answers false for the old one.
  uikit_state(env).key_window = self;
  if (before) objc_send_named(env, before, "resignKeyWindow");
  // The notification is posted by the base becomeKeyWindow, not here, so a subclass override runs
  // first and decides through its call to super whether it is posted.
  objc_send_named(env, self, "becomeKeyWindow");
}
// Listing makes the list retain the window, and the hidden flag is written straight to the record
// without sending setHidden:. Key status comes last, so guest code called from make_key finds the
// window listed and visible.
void UIWindow_makeKeyAndVisible(Environment& env, GuestAddr self, GuestAddr) {
  ui_window_list_add(env, self);
  ui_view_state(env, self).hidden = false;
  make_key(env, self);
}
void UIWindow_makeKeyWindow(Environment& env, GuestAddr self, GuestAddr) { make_key(env, self); }
// The window is the notification's object, which lets an observer register for one window.
void post_window_notification(Environment& env, GuestAddr self, std::string_view name) {
  ns_notification_center_post(env, ns_notification_new_autoreleased(env, ns_string_intern(env, name), self, 0));
}
void UIWindow_becomeKeyWindow(Environment& env, GuestAddr self, GuestAddr) {
  post_window_notification(env, self, "UIWindowDidBecomeKeyNotification");
}
void UIWindow_resignKeyWindow(Environment& env, GuestAddr self, GuestAddr) {
  post_window_notification(env, self, "UIWindowDidResignKeyNotification");
}

// Window coordinates and the screen's differ by the window's frame origin; a nil window stands
// for the screen.
CGPoint window_origin(Environment& env, GuestAddr window) {
  return window ? ui_view_frame(env, window).origin : CGPoint{};
}
// Goes through screen coordinates: the point plus the origin of self, less the origin of the
// target. With self at (0,20) and the target at (100,50), the point (10,5) becomes (-90,-25).
CGPoint UIWindow_convertPoint_toWindow(Environment& env, GuestAddr self, GuestAddr, CGPoint p, GuestAddr window) {
  const CGPoint from = window_origin(env, self), to = window_origin(env, window);
  return {p.x + from.x - to.x, p.y + from.y - to.y};
}
// The inverse is the same conversion with the two windows swapped. A nil window then becomes the
// receiver, which works because window_origin accepts 0; the 0 passed here fills the unused
// selector argument.
CGPoint UIWindow_convertPoint_fromWindow(Environment& env, GuestAddr self, GuestAddr, CGPoint p, GuestAddr window) {
  return UIWindow_convertPoint_toWindow(env, window, 0, p, self);
}
// The conversion is a pure shift, so converting the origin is enough and the size stays as it is.
CGRect UIWindow_convertRect_fromWindow(Environment& env, GuestAddr self, GuestAddr, CGRect r, GuestAddr window) {
  const CGPoint o = UIWindow_convertPoint_toWindow(env, window, 0, r.origin, self);
  return {o, r.size};
}
GuestAddr UIWindow_rootViewController(Environment& env, GuestAddr self, GuestAddr) {
  return ui_window_root_controller(env, self);
}
void UIWindow_setRootViewController(Environment& env, GuestAddr self, GuestAddr, GuestAddr controller) {
  // Retained before the old controller is released, so setting the same controller again cannot
  // drop its last reference. The map entry owns this reference until it is replaced.
  if (controller) objc_retain(env, controller);
  std::map<GuestAddr, GuestAddr>& map = uikit_state(env).root_controllers;
  GuestAddr previous = 0;
  if (auto it = map.find(self); it != map.end()) {
    previous = it->second;
    map.erase(it);
  }
  // A nil controller is stored as 0, which ui_window_root_controller reports the same way as a
  // missing entry.
  map[self] = controller;
  if (previous) {
    // The view is taken from the controller's record and not by sending it view, which in UIKit
    // would load a view that was not needed yet.
    if (UiViewControllerCoreState* c = objc_host_object_get_uiviewcontroller(objc_runtime(env), previous)) {
      UiViewState* v = peek(env, c->view);
      if (v && v->superview) ui_view_remove_from_superview(env, c->view);
    }
    // Released after its view has left the window, because the release may free the controller and
    // with it the record read above.
    objc_release(env, previous);
  }
  // Installed last, when the previous view is gone. If the same controller is set again, its view
  // was removed above and is put back here.
  if (controller) {
    ui_view_controller_install_root_view(env, self, controller);
  }
}
void UIWindow_sendEvent(Environment& env, GuestAddr self, GuestAddr, GuestAddr event) {
  ui_window_deliver_touches(env, self, event);
}

// Sent as a message so that the screen object is created on first use.
GuestAddr main_screen(Environment& env) { return objc_send_class_message(env, "UIScreen", "mainScreen", {}).first; }

// The main screen is accepted and changes nothing. A different value, 0 included, goes to the
// crash report.
void UIWindow_setScreen(Environment& env, GuestAddr, GuestAddr, GuestAddr screen) {
  if (screen != main_screen(env))
    env_guest_crash(env, "-[UIWindow setScreen:] with a screen other than the main screen (external displays) is not "
                         "implemented yet");
}
bool UIWindow_isKeyWindow(Environment& env, GuestAddr self, GuestAddr) { return ui_key_window(env) == self; }
// Every window is on the device's one screen.
GuestAddr UIWindow_screen(Environment& env, GuestAddr, GuestAddr) { return main_screen(env); }

// A window without a level record counts as 0, which is UIKit's normal window level.
float window_level(Environment& env, GuestAddr window) {
  const UiWindowLevelState* r = objc_record_peek<UiWindowLevelState>(env, window);
  return r ? r->window_level : 0.0f;
}
float UIWindow_windowLevel(Environment& env, GuestAddr self, GuestAddr) { return window_level(env, self); }
// Stores the level and re-sorts the window list by level, equal levels keeping their order, so
// the compositor draws higher levels later.
void UIWindow_setWindowLevel(Environment& env, GuestAddr self, GuestAddr, float level) {
  // Written before the sort, since the loop below reads the levels back from the records, this
  // window's among them.
  ui_ext_window_level(env, self).window_level = level;
  std::vector<GuestAddr>& windows = uikit_state(env).windows;
  std::vector<std::pair<float, GuestAddr>> keyed;
  keyed.reserve(windows.size());
  for (GuestAddr w : windows) keyed.emplace_back(window_level(env, w), w);
  // Comparing the level alone and sorting stably keeps equal windows in place: with A, B and C at
  // level 0, raising A to 1 gives B, C, A.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // The same windows are written back in a new order, so the list's references to them stay
  // balanced.
  for (size_t i = 0; i < keyed.size(); i++) windows[i] = keyed[i].second;
}

// ---- UIScreen ----

GuestAddr UIScreen_class_mainScreen(Environment& env, GuestAddr cls, GuestAddr) {
  if (GuestAddr s = uikit_state(env).main_screen) return s;
  GuestAddr screen = objc_alloc_instance(env, cls);
  // The state below keeps the bare address and later calls return it again, so the object must
  // outlive whatever releases the guest sends.
  objc_make_permanent(env, screen);
  objc_host_object_insert_uiscreen(objc_runtime(env), screen, UiScreenState{});
  uikit_state(env).main_screen = screen;
  return screen;
}
GuestAddr UIScreen_class_screens(Environment& env, GuestAddr cls, GuestAddr) {
  GuestAddr screen = objc_retain(env, objc_send_message(env, cls, objc_intern_selector(env, "mainScreen")).first);
  GuestAddr one[] = {screen};
  GuestAddr array = ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), one);
  // Autoreleased because the caller does not own the result of a method with such a name under
  // Cocoa's rules.
  return objc_autorelease(env, array);
}
// Sizes are in points and portrait; they do not follow the interface orientation.
CGSize screen_size(const Environment& env) { return env.ipad ? CGSize{768, 1024} : CGSize{320, 480}; }
CGRect UIScreen_bounds(Environment& env, GuestAddr, GuestAddr) { return {{0, 0}, screen_size(env)}; }
CGRect UIScreen_applicationFrame(Environment& env, GuestAddr, GuestAddr) { return ui_application_frame(env); }
// Pixels are points times this: 320x480 becomes 640x960 on the phone, while the iPad's 768x1024
// stays unchanged.
float UIScreen_scale(Environment& env, GuestAddr, GuestAddr) { return env.ipad ? 1.0f : 2.0f; }
// The receiving screen plays no part; the request goes on to CADisplayLink's class method with the
// same target and selector.
GuestAddr UIScreen_displayLinkWithTarget_selector(Environment& env, GuestAddr, GuestAddr, GuestAddr target,
                                                 GuestAddr sel) {
  const uint32_t args[] = {target, sel};
  return objc_send_class_message(env, "CADisplayLink", "displayLinkWithTarget:selector:", args).first;
}

// The entries marked leaf read host state and send no message. The screen method lacks the mark
// because it sends mainScreen.
constexpr HostMethod kWindowMethods[] = {
    {"initWithFrame:", host_fn<&UIWindow_initWithFrame>},
    {"makeKeyAndVisible", host_fn<&UIWindow_makeKeyAndVisible>},
    {"makeKeyWindow", host_fn<&UIWindow_makeKeyWindow>},
    {"rootViewController", host_fn<&UIWindow_rootViewController>, HostCallKind::leaf},
    {"setRootViewController:", host_fn<&UIWindow_setRootViewController>},
    {"sendEvent:", host_fn<&UIWindow_sendEvent>},
    {"setScreen:", host_fn<&UIWindow_setScreen>},
    {"isKeyWindow", host_fn<&UIWindow_isKeyWindow>, HostCallKind::leaf},
    {"becomeKeyWindow", host_fn<&UIWindow_becomeKeyWindow>},
    {"resignKeyWindow", host_fn<&UIWindow_resignKeyWindow>},
    {"convertPoint:toWindow:", host_fn<&UIWindow_convertPoint_toWindow>},
    {"convertPoint:fromWindow:", host_fn<&UIWindow_convertPoint_fromWindow>},
    {"convertRect:fromWindow:", host_fn<&UIWindow_convertRect_fromWindow>},
    {"screen", host_fn<&UIWindow_screen>},
    {"windowLevel", host_fn<&UIWindow_windowLevel>, HostCallKind::leaf},
    {"setWindowLevel:", host_fn<&UIWindow_setWindowLevel>},
};

constexpr HostMethod kScreenClassMethods[] = {
    {"mainScreen", host_fn<&UIScreen_class_mainScreen>},
    {"screens", host_fn<&UIScreen_class_screens>},
};

constexpr HostMethod kScreenMethods[] = {
    {"bounds", host_fn<&UIScreen_bounds>, HostCallKind::leaf},
    {"applicationFrame", host_fn<&UIScreen_applicationFrame>, HostCallKind::leaf},
    {"scale", host_fn<&UIScreen_scale>, HostCallKind::leaf},
    {"displayLinkWithTarget:selector:", host_fn<&UIScreen_displayLinkWithTarget_selector>},
};

// UIWindow derives from UIView, so selectors that are not in its table are answered by the view
// class.
constexpr HostClassDescriptor kWindowClasses[] = {
    {"UIWindow", {}, kWindowMethods, "UIView"},
    {"UIScreen", kScreenClassMethods, kScreenMethods, "NSObject"},
};

}  // namespace

std::vector<GuestAddr> ui_window_list(Environment& env) { return uikit_state(env).windows; }

void ui_window_list_add(Environment& env, GuestAddr window) {
  if (listed(env, window)) return;
  objc_retain(env, window);
  // Asked again because the retain is a message and guest code may have listed the window
  // meanwhile; without this check it could appear twice.
  if (!listed(env, window)) {
    uikit_state(env).windows.push_back(window);
    ui_note_screen_change(env);
  }
}

GuestAddr ui_key_window(Environment& env) { return uikit_state(env).key_window; }

// The screen less the status bar's 20-point strip, in the screen's portrait coordinates: along the
// top, or along the side where a landscape bar lies (the right edge for landscape right, the left
// for landscape left).
CGRect ui_application_frame(Environment& env) {
  CGSize s = screen_size(env);
  const UiAppState& app = uikit_state(env).app;
  // A hidden bar takes no strip, so this comes before the orientation is looked at.
  if (app.status_bar_hidden) return {{0, 0}, s};
  if (app.status_bar_orientation == 3) return {{0, 0}, {s.width - 20, s.height}};
  if (app.status_bar_orientation == 4) return {{20, 0}, {s.width - 20, s.height}};
  // On the phone this gives (0,20) with 320x460, while the two landscape cases above give 300x480.
  return {{0, 20}, {s.width, s.height - 20}};
}

// Uses find and not the subscript operator, so asking about a window does not add an entry for it.
GuestAddr ui_window_root_controller(Environment& env, GuestAddr window) {
  const std::map<GuestAddr, GuestAddr>& map = uikit_state(env).root_controllers;
  auto it = map.find(window);
  return it == map.end() ? 0 : it->second;
}

// Sent as a message so that overrides in the guest take part. The coordinates travel as raw float
// bits: 1.0 is passed as 0x3F800000, where a plain conversion would pass 1.
GuestAddr ui_view_hit_test(Environment& env, GuestAddr view, float x, float y, GuestAddr event) {
  return objc_send_message(env, view, objc_intern_selector(env, "hitTest:withEvent:"),
                           {std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y), event})
      .first;
}

std::string ui_dump_number(float v) {
  char buf[128];
  // Without a precision, to_chars picks the shortest digits, so 320.0 is written as 320. Even the
  // smallest floats need only about fifty characters in this form, well within the buffer.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return ec == std::errc() ? std::string(buf, end) : std::string("nan");
}

std::optional<std::string> ui_view_dump_line(Environment& env, GuestAddr view, uint32_t depth) {
  UiViewState* s = peek(env, view);
  if (!s) return std::nullopt;
  std::string line = "[views] ";
  line.append(2 * size_t(depth), ' ');
  // The first word of an Objective-C object is its class pointer, so the line names the object's
  // actual class.
  line += objc_class_name(objc_runtime(env), env_cpu(env).memory().read_u32(view));
  line += " " + hex_text(view);
  line += " center=(" + ui_dump_number(s->center.x) + "," + ui_dump_number(s->center.y) + ")";
  // The size is that of the bounds and the center lies in the superview: without a transform,
  // center (160,240) with size 320x480 covers the area from (0,0) to (320,480).
  line += " size=(" + ui_dump_number(s->bounds.size.width) + "x" + ui_dump_number(s->bounds.size.height) + ")";
  if (s->hidden) line += " hidden";
  // Hidden, alpha and background appear only when they differ from a plain opaque view, which
  // keeps ordinary lines short.
  if (s->alpha < 1) line += " alpha=" + two_decimals(s->alpha);
  if (const CgColorValue* c = s->background_color ? cg_color_value(env, s->background_color) : nullptr)
    line += " bg=(" + two_decimals(c->r) + "," + two_decimals(c->g) + "," + two_decimals(c->b) + "," +
            two_decimals(c->a) + ")";
  line += "\n";
  return line;
}

void ui_dump_view_subtree(Environment& env, GuestAddr view, uint32_t depth) { dump_subtree(env, view, depth); }

void ui_dump_view_tree(Environment& env) {
  for (GuestAddr w : ui_window_list(env)) ui_dump_view_subtree(env, w, 0);
}

std::span<const HostClassDescriptor> uikit_window_classes() { return kWindowClasses; }

}  // namespace vh
