/*
 * Launches, runs and ends the guest's app, and answers for its UIApplication object. The entry
 * point settles the orientation, opens the host window, makes the application object and its
 * delegate, loads the main nib or storyboard, sends the launch callbacks and then stays in the run
 * loop; when that returns, termination sends the closing callbacks and exits the process. The
 * UIApplication methods work mostly on one shared application state, with a few settings in
 * records tied to the object itself. The order of the launch matters: each step fills in state
 * that later steps and guest callbacks read. The free functions at the end serve the launch with
 * orientation parsing, and give access to the window, notifications and the badge.
 */
#include "runtime/uikit/app.h"
#include "runtime/uikit/nib.h"
#include "runtime/uikit/storyboard.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "app/bundle.h"
#include "common/host_file.h"
#include "cpu/memory.h"
#include "host/window.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/notification.h"
#include "runtime/foundation/runloop.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/user_defaults.h"
#include "runtime/libc/process_control.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/blocks.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"
#include "runtime/uikit/device_family.h"
#include "runtime/objc/records.h"
#include "runtime/uikit/touch.h"
#include "runtime/uikit/icon.h"
#include "runtime/uikit/records/application.h"
#include "runtime/uikit/screen.h"
#include "runtime/uikit/shared_objects.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/view.h"

namespace vh {

// What one settings object holds: the type bits as they were given, and the categories, 0 when
// none were passed.
struct UiUserNotificationSettingsState {
  uint32_t types = 0;
  GuestAddr categories = 0;  // a copy, owned
};
VH_HOST_STATE_ACCESSORS(UiUserNotificationSettingsState, uiusernotificationsettings)

UiKitState::UiKitState() = default;
UiKitState::~UiKitState() = default;

namespace {

UiAppState& app_state(Environment& env) { return uikit_state(env).app; }
UiExtrasState& extras(Environment& env) { return env_state<UiExtrasState>(env); }

// Sends the callback when the delegate has a method for it (no forwarding).
void send_if_implemented(Environment& env, GuestAddr delegate, std::string_view selector,
                         std::initializer_list<uint32_t> args) {
  // A null delegate is accepted, so callers can pass the current one without a test. A delegate
  // that lacks the method is skipped silently, as these callbacks are optional.
  if (delegate && objc_responds_to_selector_named(env, delegate, selector))
    objc_send_named(env, delegate, selector, args);
}

// The window title stands in for the icon badge: an app named Game with a badge of 3 shows "Game
// (3)", while 0 or a negative number leaves the bare name.
std::string title_for_badge(Environment& env, int32_t n) {
  std::string name = ui_app_display_name(env.bundle);
  if (n >= 1) name += " (" + std::to_string(n) + ")";
  return name;
}

GuestAddr class_named(Environment& env, GuestAddr name, std::string_view what) {
  // The text in what goes straight before the class name in the crash message, so it has to end in
  // a space. The dereference at the end relies on env_guest_crash not returning.
  std::string text = ns_string_to_utf8(env, name);
  std::optional<GuestAddr> cls = objc_find_class_by_name(objc_runtime(env), text);
  if (!cls) env_guest_crash(env, std::string(what) + text + " not found");
  return *cls;
}

// The argument count and vector are accepted and not used. Either name may be null: without a
// principal name the class is UIApplication itself, and without a delegate name a main nib has to
// supply the delegate. Control does not come back to the guest's main in the normal course, since
// the last step exits the process.
void UIApplicationMain(Environment& env, uint32_t, GuestAddr, GuestAddr principal_name, GuestAddr delegate_name) {
  const std::string title = ui_app_display_name(env.bundle);
  // A saved orientation wins over the one from Info.plist, but only for the interface; the status
  // bar starts from Info.plist. With 3 in Info.plist and 1 in the file, the interface gets 1 and
  // the status bar 3.
  const uint32_t launch = ui_launch_orientation(env.bundle);
  std::optional<uint32_t> saved = ui_read_saved_orientation(ui_orientation_file_path(env.bundle.sandbox));
  ui_set_interface_orientation(env, saved.value_or(launch));
  app_state(env).status_bar_orientation = launch;

  const UiScreenGeometry g = ui_screen_geometry(env);
  // A screenshot is of the device's pixels: its run keeps the window at their size.
  HostWindowOpen opened = host_open_window(title, g.window_width, g.window_height, env.options.screenshot.has_value());
  // A window that cannot open is the host's set-up, not the app's fault: no guest report.
  if (!opened.window) {
    // A display error is printed with its own text alone, another failure with a lead-in that says
    // the window could not be opened. Both end the process with status 1.
    host_write_stderr((opened.display_error ? "error: " : "error: cannot open the window: ") + opened.error + "\n");
    env_end_process(env, 1);
  }
  // From here on the UIKit state owns the window; until this line ui_host_window returns null.
  uikit_state(env).host_window = std::move(opened.window);
  ui_app_icon_install(env);

  // The bar starts hidden only when the key exists, is a boolean and is true. A missing
  // dictionary, a missing key or a value of another type leaves it shown.
  const PlistDict* info = env.bundle.info_plist.as_dict();
  const PlistValue* hidden = info ? info->find("UIStatusBarHidden") : nullptr;
  app_state(env).status_bar_hidden = hidden && hidden->as_boolean() && *hidden->as_boolean();

  GuestAddr app_class =
      principal_name ? class_named(env, principal_name, "principal class ") : objc_class_by_name(env, "UIApplication");
  // This alloc passes the single-instance check in UIApplication_class_alloc because the
  // application is stored only afterwards. Storing it earlier would make the launch raise the
  // exception itself.
  GuestAddr app = objc_send_named(env, app_class, "alloc");
  objc_make_permanent(env, app);
  // Stored before init, so that guest code in a subclass's init already gets the object from
  // sharedApplication. It is stored again after init because an Objective-C init may return a
  // different object.
  app_state(env).application = app;
  app = objc_send_named(env, app, "init");
  app_state(env).application = app;

  // The plain key comes first; the phone-specific one is read only when the plain one gives no
  // string.
  std::optional<std::string> nib = bundle_info_string(env.bundle, "NSMainNibFile");
  if (!nib) nib = bundle_info_string(env.bundle, "NSMainNibFile~iphone");

  // A named delegate is created before the nib is loaded, so it is already in place while the
  // nib's objects are connected. The reference from alloc is kept, since the state itself takes no
  // retain. Without a name, the nib has to set the delegate, and the test after the load checks
  // that it did.
  if (delegate_name) {
    GuestAddr cls = class_named(env, delegate_name, "application delegate class ");
    GuestAddr d = objc_send_named(env, objc_send_named(env, cls, "alloc"), "init");
    app_state(env).delegate = d;
  } else if (!nib) {
    env_guest_crash(env, "UIApplicationMain called without a delegate class name or main nib");
  }

  if (nib) {
    // The load has a pool of its own, so its temporary objects are freed before the launch goes
    // on. The storyboard load below does the same.
    objc_autorelease_pool_push(env);
    ui_nib_load_main(env, *nib, app);
    objc_autorelease_pool_pop(env);
  }
  // Everything from here on may count on a delegate. The test comes after the nib load because
  // that is the last chance for a launch without a delegate name to get one.
  if (app_state(env).delegate == 0) env_guest_crash(env, "the main nib did not connect an application delegate");

  GuestAddr storyboard_window = 0;
  // A main nib rules the storyboard out. The test is for the presence of either key, whatever its
  // value. The window that comes back is kept aside and is not shown until the delegate has had
  // its launch callback.
  if (!info || (!info->contains("NSMainNibFile") && !info->contains("NSMainNibFile~iphone"))) {
    std::optional<std::string> board = ui_storyboard_main_name(env);
    if (board) {
      objc_autorelease_pool_push(env);
      storyboard_window = ui_storyboard_load_main(env, *board, app_state(env).delegate);
      objc_autorelease_pool_pop(env);
    }
  }

  // One pool spans the launch callbacks, the notifications and the first layout, and is emptied
  // just before the run loop starts.
  objc_autorelease_pool_push(env);
  // The delegate is read from the state again, as loading a nib or storyboard may have set another
  // one. The form with launch options is preferred and gets null options; the older form is sent
  // only when the first is not implemented, so a delegate with both gets one launch callback.
  GuestAddr d = app_state(env).delegate;
  if (objc_responds_to_selector_named(env, d, "application:didFinishLaunchingWithOptions:"))
    objc_send_named(env, d, "application:didFinishLaunchingWithOptions:", {app, 0});
  else
    send_if_implemented(env, d, "applicationDidFinishLaunching:", {app});
  // The storyboard's window is shown only if the launch callback has not already put it in the
  // window list, so a delegate that made it visible itself does not have it made key a second
  // time.
  if (storyboard_window) {
    const std::vector<GuestAddr>& windows = uikit_state(env).windows;
    if (std::find(windows.begin(), windows.end(), storyboard_window) == windows.end())
      objc_send_named(env, storyboard_window, "makeKeyAndVisible");
  }
  ui_app_post_notification(env, "UIApplicationDidFinishLaunchingNotification");
  // The delegate is read once more because the launch callback may have replaced it. As at the end
  // of the app's life, the delegate hears of a change before the notification's observers do.
  send_if_implemented(env, app_state(env).delegate, "applicationDidBecomeActive:", {app});
  ui_app_post_notification(env, "UIApplicationDidBecomeActiveNotification");
  // The windows are laid out once before the run loop's first pass, so a timer or a block that
  // the launch scheduled finds its views laid out, and what layoutSubviews autoreleases goes with
  // the launch pool. Layout only: nothing is displayed or composed here.
  const std::vector<GuestAddr> windows = uikit_state(env).windows;
  // The loop runs over a copy of the list: layout calls guest code, and a window added or removed
  // there would otherwise invalidate the iteration.
  for (GuestAddr w : windows) ui_view_layout_pass(env, w);
  objc_autorelease_pool_pop(env);

  // An infinite limit means that no deadline ends the loop. If it does return, the app is closed
  // down in the regular way, with its callbacks and saved defaults.
  ns_run_loop_run_until(env, std::numeric_limits<double>::infinity());
  ui_app_terminate(env);
}

// ---- UIApplication ----

GuestAddr UIApplication_class_sharedApplication(Environment& env, GuestAddr, GuestAddr) {
  // Null until UIApplicationMain has allocated the object.
  return app_state(env).application;
}
GuestAddr UIApplication_class_alloc(Environment& env, GuestAddr cls, GuestAddr) {
  // A second alloc raises once the application is stored, for a subclass that inherits this method
  // too.
  if (app_state(env).application)
    objc_raise_exception(env, "NSInternalInconsistencyException", "There can only be one UIApplication instance.");
  return objc_alloc_instance(env, cls);
}
GuestAddr UIApplication_init(Environment&, GuestAddr self, GuestAddr) { return self; }
GuestAddr UIApplication_delegate(Environment& env, GuestAddr, GuestAddr) { return app_state(env).delegate; }
// The delegate is stored without a retain, and the one it replaces is not released.
void UIApplication_setDelegate(Environment& env, GuestAddr, GuestAddr, GuestAddr d) { app_state(env).delegate = d; }
GuestAddr UIApplication_keyWindow(Environment& env, GuestAddr, GuestAddr) { return uikit_state(env).key_window; }
GuestAddr UIApplication_windows(Environment& env, GuestAddr, GuestAddr) {
  // The array is built from a copy of the window list and autoreleased, so the caller does not own
  // it and later changes to the list do not show in it.
  std::vector<GuestAddr> windows = uikit_state(env).windows;
  GuestAddr array = ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), windows);
  return objc_autorelease(env, array);
}
uint32_t UIApplication_statusBarOrientation(Environment& env, GuestAddr, GuestAddr) {
  return app_state(env).status_bar_orientation;
}
// A landscape status-bar orientation turns the host window's picture (ui_display_orientation);
// the interface orientation, the views and the screen's bounds stay as they are.
void UIApplication_setStatusBarOrientation_animated(Environment& env, GuestAddr, GuestAddr, uint32_t o, uint32_t) {
  ui_set_status_bar_orientation(env, o);
}
double UIApplication_statusBarOrientationAnimationDuration(Environment&, GuestAddr, GuestAddr) { return 0.3; }
void UIApplication_setStatusBarHidden(Environment& env, GuestAddr, GuestAddr, uint32_t hidden) {
  // A BOOL argument is one byte passed in a 32-bit word, so only the low byte counts: 0x100 reads
  // as NO and 0x101 as YES. The other flag setters here mask their argument in the same way.
  app_state(env).status_bar_hidden = (hidden & 0xFF) != 0;
}
// Serves both two-argument forms, with a BOOL and with an animation kind; the second argument is
// ignored and the bar changes at once.
void UIApplication_setStatusBarHidden2(Environment& env, GuestAddr, GuestAddr, uint32_t hidden, uint32_t) {
  app_state(env).status_bar_hidden = (hidden & 0xFF) != 0;
}
bool UIApplication_isStatusBarHidden(Environment& env, GuestAddr, GuestAddr) { return app_state(env).status_bar_hidden; }
void UIApplication_setIdleTimerDisabled(Environment& env, GuestAddr, GuestAddr, uint32_t flag) {
  app_state(env).idle_timer_disabled = (flag & 0xFF) != 0;
}
bool UIApplication_isIdleTimerDisabled(Environment& env, GuestAddr, GuestAddr) {
  return app_state(env).idle_timer_disabled;
}
void UIApplication_setNetworkActivityIndicatorVisible(Environment& env, GuestAddr, GuestAddr, uint32_t flag) {
  app_state(env).network_activity_indicator_visible = (flag & 0xFF) != 0;
}
bool UIApplication_applicationSupportsShakeToEdit(Environment& env, GuestAddr self, GuestAddr) {
  // Peeking does not add a record just to answer a question. An application that never set the
  // value has none, and the answer is then YES.
  const UiAppShakeToEditState* r = objc_record_peek<UiAppShakeToEditState>(env, self);
  return !r || r->supports_shake_to_edit != 0;
}
void UIApplication_setApplicationSupportsShakeToEdit(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  // Any nonzero low byte is stored as 1, so the getter's comparison with 0 is enough.
  ui_ext_application_shake_to_edit(env, self).supports_shake_to_edit = (v & 0xFF) != 0 ? 1 : 0;
}
int32_t UIApplication_statusBarStyle(Environment& env, GuestAddr self, GuestAddr) {
  // Without a record the style is 0, the default style. Both setters below write the same record,
  // the second ignoring its animation argument.
  const UiStatusBarStyleState* r = objc_record_peek<UiStatusBarStyleState>(env, self);
  return r ? r->status_bar_style : 0;
}
void UIApplication_setStatusBarStyle(Environment& env, GuestAddr self, GuestAddr, int32_t style) {
  ui_ext_status_bar_style(env, self).status_bar_style = style;
}
void UIApplication_setStatusBarStyle_animated(Environment& env, GuestAddr self, GuestAddr, int32_t style, uint32_t) {
  ui_ext_status_bar_style(env, self).status_bar_style = style;
}

// The 20-point bar along the top of the screen as the window shows it (the interface orientation,
// or a landscape status-bar orientation), over the portrait screen size.
CGRect UIApplication_statusBarFrame(Environment& env, GuestAddr, GuestAddr) {
  // A hidden bar has an empty frame at the origin, so layout code that subtracts its height gets
  // the whole screen.
  if (uikit_state(env).app.status_bar_hidden) return {};
  const float w = env.ipad ? 768.0f : 320.0f, h = env.ipad ? 1024.0f : 480.0f;
  // The bar keeps to portrait coordinates, so it moves to another edge as the picture turns. On a
  // phone of 320 by 480, upside down gives {0, 460, 320, 20}, case 3 the right edge {300, 0, 20,
  // 480}, and case 4 the left edge {0, 0, 20, 480}.
  switch (ui_display_orientation(env)) {
    case 2: return {{0, h - 20}, {w, 20}};
    case 3: return {{w - 20, 0}, {20, h}};
    case 4: return {{0, 0}, {20, h}};
    default: return {{0, 0}, {w, 20}};
  }
}
// As with the animated form: the status bar turns, and with it the window's picture; the interface
// orientation stays.
void UIApplication_setStatusBarOrientation(Environment& env, GuestAddr, GuestAddr, uint32_t orientation) {
  ui_set_status_bar_orientation(env, orientation);
}
bool UIApplication_isNetworkActivityIndicatorVisible(Environment& env, GuestAddr, GuestAddr) {
  return uikit_state(env).app.network_activity_indicator_visible;
}

// Shared by methods whose answer is fixed at 0: applicationState, where 0 means active, and
// isIgnoringInteractionEvents, where it means NO.
uint32_t UIApplication_zero(Environment&, GuestAddr, GuestAddr) { return 0; }
// Both openURL: and canOpenURL: land here, so the guest is told that a URL cannot be opened and is
// then refused consistently.
bool UIApplication_no_with_arg(Environment&, GuestAddr, GuestAddr, GuestAddr) { return false; }
// Takes the calls that have no effect here. Beginning to ignore interaction events is one of them,
// which agrees with the fixed NO that isIgnoringInteractionEvents returns.
void UIApplication_nothing(Environment&, GuestAddr, GuestAddr) {}
void UIApplication_registerForRemoteNotificationTypes(Environment& env, GuestAddr self, GuestAddr, uint32_t) {
  // Registration is answered with a failure within this same call, so the delegate's error method
  // runs before the guest's call returns. The newer form without types does the same.
  ui_app_report_remote_registration_failure(env, self);
}
void UIApplication_registerForRemoteNotifications(Environment& env, GuestAddr self, GuestAddr) {
  ui_app_report_remote_registration_failure(env, self);
}
uint32_t UIApplication_enabledRemoteNotificationTypes(Environment&, GuestAddr, GuestAddr) { return 0; }
void UIApplication_unregisterForRemoteNotifications(Environment&, GuestAddr, GuestAddr) {}
void UIApplication_setApplicationIconBadgeNumber(Environment& env, GuestAddr, GuestAddr, int32_t n) {
  ui_app_set_badge_number(env, n);
}
int32_t UIApplication_applicationIconBadgeNumber(Environment& env, GuestAddr, GuestAddr) {
  return app_state(env).badge_number;
}
// A nil target is the first object up the responder chain (from the first responder, else from
// the sender) with a method for the action; YES when one took it.
bool UIApplication_sendAction(Environment& env, GuestAddr, GuestAddr, GuestAddr action, GuestAddr target,
                              GuestAddr sender, GuestAddr event) {
  if (!target) target = ui_responder_action_receiver(env, action, sender, false);
  if (!target) return false;
  // A target that the caller names is not asked whether it has the method; only the search for a
  // null target looks for one. Sender and event are passed for every action, and a method that
  // declares fewer arguments leaves the rest unread.
  objc_send_message(env, target, action, {sender, event});
  return true;
}
void UIApplication_beginReceivingRemoteControlEvents(Environment& env, GuestAddr self, GuestAddr) {
  objc_record<UiAppRegistrationState>(env, self).receiving_remote_control_events = true;
}
void UIApplication_endReceivingRemoteControlEvents(Environment& env, GuestAddr self, GuestAddr) {
  objc_record<UiAppRegistrationState>(env, self).receiving_remote_control_events = false;
}
void UIApplication_registerUserNotificationSettings(Environment& env, GuestAddr self, GuestAddr, GuestAddr settings) {
  // The new object is retained before the old one is released, so registering the same settings
  // twice does not free them in between. The delegate then gets the very object that was
  // registered, with its types unchanged, before this call returns.
  if (settings) objc_retain(env, settings);
  UiAppRegistrationState& r = objc_record<UiAppRegistrationState>(env, self);
  GuestAddr old = r.current_user_notification_settings;
  r.current_user_notification_settings = settings;
  if (old) objc_release(env, old);
  send_if_implemented(env, app_state(env).delegate, "application:didRegisterUserNotificationSettings:",
                      {self, settings});
}
// Declared ahead of its definition because the getter below builds its default through it.
GuestAddr UIUserNotificationSettings_class_settings(Environment& env, GuestAddr cls, GuestAddr, uint32_t types,
                                                    GuestAddr categories);
GuestAddr UIApplication_currentUserNotificationSettings(Environment& env, GuestAddr self, GuestAddr) {
  // Before any registration, or after a null one, the answer is a new autoreleased object with no
  // types and no categories. It is not stored, so two such calls return two different objects.
  if (const UiAppRegistrationState* r = objc_record_peek<UiAppRegistrationState>(env, self))
    if (r->current_user_notification_settings) return r->current_user_notification_settings;
  return UIUserNotificationSettings_class_settings(env, objc_class_by_name(env, "UIUserNotificationSettings"), 0, 0, 0);
}
// A background task's expiration handler is kept and never called.
uint32_t UIApplication_beginBackgroundTask(Environment& env, GuestAddr, GuestAddr, GuestAddr handler) {
  // A block may live on the caller's stack, so it is copied to outlast this call. The task's entry
  // owns the copy until endBackgroundTask releases it.
  GuestAddr kept = handler ? objc_block_copy(env, handler) : 0;
  UiExtrasState& x = extras(env);
  // The id comes from a running counter and not from the list's size, so ending a task does not
  // free its number for the next one.
  uint32_t id = ++x.background_task_counter;
  x.background_tasks.push_back({id, kept});
  return id;
}
void UIApplication_endBackgroundTask(Environment& env, GuestAddr, GuestAddr, uint32_t id) {
  std::vector<UiBackgroundTask>& tasks = extras(env).background_tasks;
  // An unknown id, or one already ended, falls through the loop without effect. The entry is
  // erased before its block is released, because a release can run guest code that begins or ends
  // other tasks and so changes this list. The return has to follow, since the erase has
  // invalidated the iterator.
  for (auto it = tasks.begin(); it != tasks.end(); ++it) {
    if (it->identifier != id) continue;
    GuestAddr handler = it->handler;
    tasks.erase(it);
    if (handler) objc_block_release(env, handler);
    return;
  }
}
double UIApplication_backgroundTimeRemaining(Environment&, GuestAddr, GuestAddr) {
  // The largest double stands for no limit, the value UIKit gives an app in the foreground.
  return std::numeric_limits<double>::max();
}
uint32_t UIApplication_beginBackgroundTaskWithName(Environment& env, GuestAddr self, GuestAddr, GuestAddr,
                                                   GuestAddr handler) {
  // The task's name is dropped. Going through a message rather than a direct call lets a
  // subclass's override of the plain form take part.
  return objc_send_named(env, self, "beginBackgroundTaskWithExpirationHandler:", {handler});
}

// ---- UIUserNotificationSettings ----

GuestAddr UIUserNotificationSettings_class_settings(Environment& env, GuestAddr cls, GuestAddr, uint32_t types,
                                                    GuestAddr categories) {
  GuestAddr obj = objc_alloc_instance(env, cls);
  // The copy belongs to the settings object, whose dealloc releases it, so a later change to the
  // caller's set does not reach it. The finished object is autoreleased, as a class factory
  // method's result is not owned by the caller.
  GuestAddr copy = categories ? objc_send_named(env, categories, "copy") : 0;
  objc_host_object_insert_uiusernotificationsettings(objc_runtime(env), obj,
                                                       UiUserNotificationSettingsState{types, copy});
  return objc_autorelease(env, obj);
}
uint32_t UIUserNotificationSettings_types(Environment& env, GuestAddr self, GuestAddr) {
  auto* s = objc_host_object_get_uiusernotificationsettings(objc_runtime(env), self);
  // An object without a record, such as one made by a bare alloc, answers 0 here and null for its
  // categories.
  return s ? s->types : 0;
}
GuestAddr UIUserNotificationSettings_categories(Environment& env, GuestAddr self, GuestAddr) {
  auto* s = objc_host_object_get_uiusernotificationsettings(objc_runtime(env), self);
  return s ? s->categories : 0;
}
void UIUserNotificationSettings_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  auto* s = objc_host_object_get_uiusernotificationsettings(objc_runtime(env), self);
  // Gives up the copy made by settingsForTypes:categories: before the object itself is freed; the
  // pointer is null when there were no categories.
  GuestAddr categories = s ? s->categories : 0;
  if (categories) objc_release(env, categories);
  objc_free_object(env, self);
}

// The app's event road: each window that one of the event's touches is in gets the event once,
// in the order of the touches; an event without touches has no window to go to.
void UIApplication_sendEvent(Environment& env, GuestAddr, GuestAddr, GuestAddr event) {
  if (!event) return;
  GuestAddr touches = objc_send_named(env, event, "allTouches");
  GuestAddr all = touches ? objc_send_named(env, touches, "allObjects") : 0;
  // The windows are collected before the first one gets the event, so a handler that moves or ends
  // a touch does not change who receives it. Touches in windows A, B and A give [A, B]; a touch
  // without a window adds nothing.
  std::vector<GuestAddr> windows;
  for (GuestAddr touch : all ? ns_array_to_vec(env, all) : std::vector<GuestAddr>{}) {
    GuestAddr window = objc_send_named(env, touch, "window");
    if (window && std::find(windows.begin(), windows.end(), window) == windows.end()) windows.push_back(window);
  }
  for (GuestAddr window : windows) objc_send_named(env, window, "sendEvent:", {event});
}
// The app never runs in the background here, so no keep-alive handler is installed.
bool UIApplication_setKeepAliveTimeout(Environment&, GuestAddr, GuestAddr, double, GuestAddr) { return false; }
// The device has no passcode lock, so protected files are always readable.
bool UIApplication_isProtectedDataAvailable(Environment&, GuestAddr, GuestAddr) { return true; }
// The one device locale, en_US, reads left to right (UIUserInterfaceLayoutDirectionLeftToRight).
uint32_t UIApplication_userInterfaceLayoutDirection(Environment&, GuestAddr, GuestAddr) { return 0; }
// The orientations Info.plist names for the device family (UIInterfaceOrientationMask bits),
// else the family's default: every orientation on an iPad, all but upside down on a phone.
uint32_t UIApplication_supportedInterfaceOrientationsForWindow(Environment& env, GuestAddr, GuestAddr, GuestAddr) {
  const PlistDict* info = env.bundle.info_plist.as_dict();
  const PlistValue* list = info ? info->find(env.ipad ? "UISupportedInterfaceOrientations~ipad"
                                                      : "UISupportedInterfaceOrientations~iphone")
                                : nullptr;
  // The plain key is read only when the family's own key is missing. A family list that is present
  // but holds no strings goes straight to the default.
  if (!list && info) list = info->find("UISupportedInterfaceOrientations");
  uint32_t mask = 0;
  // Each name sets the bit whose position is its orientation code, so portrait (1) with landscape
  // right (3) gives 2 + 8 = 10. A name that ui_orientation_code does not know counts as portrait.
  if (const PlistArray* a = list ? list->as_array() : nullptr)
    for (const PlistValue& v : *a)
      if (const std::string* name = v.as_string()) mask |= 1u << ui_orientation_code(*name);
  // A mask of 0 means that nothing usable was listed. The iPad's 30 is 2 + 4 + 8 + 16; the phone's
  // 26 leaves out the 4, which is upside down.
  return mask ? mask : env.ipad ? 30u : 26u;
}

constexpr HostMethod kAppClassMethods[] = {
    {"sharedApplication", host_fn<&UIApplication_class_sharedApplication>, HostCallKind::leaf},
    {"alloc", host_fn<&UIApplication_class_alloc>},
};
// Several selectors share one function where the answer or effect is the same. Handlers that send
// messages themselves, such as sendEvent: and sendAction:to:from:forEvent:, are not marked leaf,
// and a new one of that kind should follow them.
constexpr HostMethod kAppInstanceMethods[] = {
    {"init", host_fn<&UIApplication_init>, HostCallKind::leaf},
    {"delegate", host_fn<&UIApplication_delegate>, HostCallKind::leaf},
    {"setDelegate:", host_fn<&UIApplication_setDelegate>, HostCallKind::leaf},
    {"keyWindow", host_fn<&UIApplication_keyWindow>, HostCallKind::leaf},
    {"windows", host_fn<&UIApplication_windows>},
    {"statusBarOrientation", host_fn<&UIApplication_statusBarOrientation>, HostCallKind::leaf},
    {"setStatusBarOrientation:animated:", host_fn<&UIApplication_setStatusBarOrientation_animated>,
     HostCallKind::leaf},
    {"statusBarOrientationAnimationDuration", host_fn<&UIApplication_statusBarOrientationAnimationDuration>,
     HostCallKind::leaf},
    {"setStatusBarHidden:", host_fn<&UIApplication_setStatusBarHidden>, HostCallKind::leaf},
    {"setStatusBarHidden:animated:", host_fn<&UIApplication_setStatusBarHidden2>, HostCallKind::leaf},
    {"setStatusBarHidden:withAnimation:", host_fn<&UIApplication_setStatusBarHidden2>, HostCallKind::leaf},
    {"isStatusBarHidden", host_fn<&UIApplication_isStatusBarHidden>, HostCallKind::leaf},
    {"setIdleTimerDisabled:", host_fn<&UIApplication_setIdleTimerDisabled>, HostCallKind::leaf},
    {"isIdleTimerDisabled", host_fn<&UIApplication_isIdleTimerDisabled>, HostCallKind::leaf},
    {"setNetworkActivityIndicatorVisible:", host_fn<&UIApplication_setNetworkActivityIndicatorVisible>,
     HostCallKind::leaf},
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
    {"applicationState", host_fn<&UIApplication_zero>, HostCallKind::leaf},
    {"openURL:", host_fn<&UIApplication_no_with_arg>, HostCallKind::leaf},
    {"canOpenURL:", host_fn<&UIApplication_no_with_arg>, HostCallKind::leaf},
    {"beginIgnoringInteractionEvents", host_fn<&UIApplication_nothing>, HostCallKind::leaf},
    {"endIgnoringInteractionEvents", host_fn<&UIApplication_nothing>, HostCallKind::leaf},
    {"isIgnoringInteractionEvents", host_fn<&UIApplication_zero>, HostCallKind::leaf},
    {"registerForRemoteNotificationTypes:", host_fn<&UIApplication_registerForRemoteNotificationTypes>},
    {"setApplicationIconBadgeNumber:", host_fn<&UIApplication_setApplicationIconBadgeNumber>},
    {"applicationIconBadgeNumber", host_fn<&UIApplication_applicationIconBadgeNumber>, HostCallKind::leaf},
    {"sendAction:to:from:forEvent:", host_fn<&UIApplication_sendAction>},
    // Later-system additions.
    {"ignoreSnapshotOnNextApplicationLaunch", host_fn<&UIApplication_nothing>, HostCallKind::leaf},
    {"beginReceivingRemoteControlEvents", host_fn<&UIApplication_beginReceivingRemoteControlEvents>},
    {"endReceivingRemoteControlEvents", host_fn<&UIApplication_endReceivingRemoteControlEvents>},
    {"registerForRemoteNotifications", host_fn<&UIApplication_registerForRemoteNotifications>},
    {"enabledRemoteNotificationTypes", host_fn<&UIApplication_enabledRemoteNotificationTypes>, HostCallKind::leaf},
    {"unregisterForRemoteNotifications", host_fn<&UIApplication_unregisterForRemoteNotifications>,
     HostCallKind::leaf},
    {"registerUserNotificationSettings:", host_fn<&UIApplication_registerUserNotificationSettings>},
    {"currentUserNotificationSettings", host_fn<&UIApplication_currentUserNotificationSettings>},
    {"beginBackgroundTaskWithName:expirationHandler:", host_fn<&UIApplication_beginBackgroundTaskWithName>},
    {"beginBackgroundTaskWithExpirationHandler:", host_fn<&UIApplication_beginBackgroundTask>},
    {"endBackgroundTask:", host_fn<&UIApplication_endBackgroundTask>},
    {"backgroundTimeRemaining", host_fn<&UIApplication_backgroundTimeRemaining>, HostCallKind::leaf},
    {"sendEvent:", host_fn<&UIApplication_sendEvent>},
    {"setKeepAliveTimeout:handler:", host_fn<&UIApplication_setKeepAliveTimeout>, HostCallKind::leaf},
    {"clearKeepAliveTimeout", host_fn<&UIApplication_nothing>, HostCallKind::leaf},
    {"isProtectedDataAvailable", host_fn<&UIApplication_isProtectedDataAvailable>, HostCallKind::leaf},
    {"userInterfaceLayoutDirection", host_fn<&UIApplication_userInterfaceLayoutDirection>, HostCallKind::leaf},
    {"supportedInterfaceOrientationsForWindow:", host_fn<&UIApplication_supportedInterfaceOrientationsForWindow>,
     HostCallKind::leaf},
};
constexpr HostMethod kSettingsClassMethods[] = {
    {"settingsForTypes:categories:", host_fn<&UIUserNotificationSettings_class_settings>},
};
constexpr HostMethod kSettingsInstanceMethods[] = {
    {"types", host_fn<&UIUserNotificationSettings_types>, HostCallKind::leaf},
    {"categories", host_fn<&UIUserNotificationSettings_categories>, HostCallKind::leaf},
    {"dealloc", host_fn<&UIUserNotificationSettings_dealloc>},
};
// UIApplication descends from UIResponder, which makes it part of the responder chain.
constexpr HostClassDescriptor kAppClasses[] = {
    {"UIApplication", kAppClassMethods, kAppInstanceMethods, "UIResponder"},
    {"UIUserNotificationSettings", kSettingsClassMethods, kSettingsInstanceMethods, "NSObject"},
};

// The leading underscore is part of the name, as C symbols carry one in Mach-O binaries.
constexpr HostFunctionEntry kAppFunctions[] = {
    {"_UIApplicationMain", host_fn<&UIApplicationMain>},
};

// Lists the six ASCII blanks directly, so the result does not depend on the locale and a negative
// char needs no cast, as it would for std::isspace.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

// The codes are UIKit's UIInterfaceOrientation values, 1 to 4. Portrait has no test of its own: it
// shares the 1 with unknown and empty names, so callers always get a usable code.
uint32_t ui_orientation_code(std::string_view name) {
  if (name == "UIInterfaceOrientationPortraitUpsideDown") return 2;
  if (name == "UIInterfaceOrientationLandscapeRight") return 3;
  if (name == "UIInterfaceOrientationLandscapeLeft") return 4;
  return 1;
}

uint32_t ui_launch_orientation(const AppBundle& bundle) {
  // The single-orientation key settles the matter when it is there; the lists are read only
  // without it.
  if (std::optional<std::string> o = bundle_info_string(bundle, "UIInterfaceOrientation"))
    return ui_orientation_code(*o);
  const PlistDict* info = bundle.info_plist.as_dict();
  const PlistValue* list = info ? info->find("UISupportedInterfaceOrientations~iphone") : nullptr;
  if (!list && info) list = info->find("UISupportedInterfaceOrientations");
  // Entries that are not strings are skipped. Portrait wins wherever it stands in the list, and
  // otherwise the first name decides: [LandscapeLeft, Portrait] gives 1, while [LandscapeLeft,
  // LandscapeRight] gives 4. An empty list gives portrait.
  std::vector<std::string> names;
  if (const PlistArray* a = list ? list->as_array() : nullptr)
    for (const PlistValue& v : *a)
      if (const std::string* s = v.as_string()) names.push_back(*s);
  for (const std::string& n : names)
    if (n == "UIInterfaceOrientationPortrait") return 1;
  return names.empty() ? 1 : ui_orientation_code(names.front());
}

std::optional<uint32_t> ui_parse_saved_orientation(std::string_view t) {
  while (!t.empty() && is_space(t.front())) t.remove_prefix(1);
  while (!t.empty() && is_space(t.back())) t.remove_suffix(1);
  // std::from_chars does not accept a plus sign, so one is removed by hand: " +3\n" gives 3. A
  // second plus, or nothing after the first, is refused.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty() || t.front() == '+') return std::nullopt;
  int32_t v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole text has to be one number from 1 to 4. "3x" stops short of the end, "5" and "-1" are
  // out of range, and a number too large for 32 bits sets the error code; each gives no value.
  if (ec != std::errc() || end != t.data() + t.size() || v < 1 || v > 4) return std::nullopt;
  return uint32_t(v);
}

std::optional<uint32_t> ui_read_saved_orientation(const std::filesystem::path& file) {
  // A file that is missing or cannot be read is not an error: the caller gets no value and falls
  // back to the launch orientation.
  std::optional<std::vector<uint8_t>> bytes = host_read_own_file(file);
  if (!bytes) return std::nullopt;
  // The view points into the local buffer, which is fine because only the parsed number leaves the
  // function.
  return ui_parse_saved_orientation(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

HostWindow* ui_host_window(Environment& env) {
  // Looks the state up without requiring it to exist, so this can be asked before UIKit is set up.
  // The pointer is borrowed, as the state keeps ownership of the window.
  UiKitState* s = env_state_if<UiKitState>(env);
  return s ? s->host_window.get() : nullptr;
}

bool ui_host_gl_exists(Environment& env) {
  UiKitState& ui = uikit_state(env);
  // The tests go from the outside in: a host window record, its window, and then its GL context.
  // All three must be present.
  return ui.host_window && ui.host_window->window && ui.host_window->gl;
}

void ui_app_post_notification(Environment& env, std::string_view name) {
  // The application is the notification's object, so observers that filter on it are reached, and
  // there is no user info. The posting code does not need to own the notification, as it is
  // autoreleased.
  GuestAddr n = ns_notification_new_autoreleased(env, ns_string_intern(env, name), app_state(env).application, 0);
  ns_notification_center_post(env, n);
}

void ui_app_terminate(Environment& env) {
  GuestAddr app = app_state(env).application;
  // The steps follow the order in which an app leaves the screen: resign active, enter background,
  // terminate, with the delegate told before the observers each time. The delegate is read again
  // at each step, since a callback or an observer may have replaced it. Without a delegate the
  // same notifications still go out.
  if (GuestAddr d = app_state(env).delegate) {
    send_if_implemented(env, d, "applicationWillResignActive:", {app});
    ui_app_post_notification(env, "UIApplicationWillResignActiveNotification");
    send_if_implemented(env, app_state(env).delegate, "applicationDidEnterBackground:", {app});
  } else {
    ui_app_post_notification(env, "UIApplicationWillResignActiveNotification");
  }
  ui_app_post_notification(env, "UIApplicationDidEnterBackgroundNotification");
  send_if_implemented(env, app_state(env).delegate, "applicationWillTerminate:", {app});
  ui_app_post_notification(env, "UIApplicationWillTerminateNotification");
  // Saved after the last callback and notification, so defaults written in any of them are
  // included, and before the exit, after which nothing more runs.
  ns_user_defaults_save(env);
  libc_exit_process(env, 0);
}

void ui_app_set_badge_number(Environment& env, int32_t n) {
  // The number is stored even without a window, so the getter stays right; only the title change
  // depends on one.
  app_state(env).badge_number = n;
  if (HostWindow* w = ui_host_window(env)) host_set_window_title(*w, title_for_badge(env, n));
}

void ui_app_report_remote_registration_failure(Environment& env, GuestAddr application) {
  GuestAddr d = app_state(env).delegate;
  constexpr std::string_view kSelector = "application:didFailToRegisterForRemoteNotificationsWithError:";
  // A delegate without the method ends the call here, before an error object is made for nobody.
  if (!d || !objc_responds_to_selector_named(env, d, kSelector)) return;
  GuestAddr error = ns_error_new(env, "NSCocoaErrorDomain", 3010, "remote notifications are not supported on this device");
  objc_send_named(env, d, kSelector, {application, error});
}

// Both spans look into constant tables with static storage, so they stay valid for the life of the
// process.
std::span<const HostFunctionEntry> uikit_app_functions() { return kAppFunctions; }
std::span<const HostClassDescriptor> uikit_app_classes() { return kAppClasses; }

}  // namespace vh
