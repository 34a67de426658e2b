// UIApplication's status bar, background tasks and remote-notification answers as host
// categories. A background task's expiration handler is kept and never called.
#include "runtime/uikit/app_categories.h"

#include <limits>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/cg/geometry.h"
#include "runtime/objc/blocks.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/records.h"
#include "runtime/uikit/records/application.h"
#include "runtime/uikit/screen.h"
#include "runtime/uikit/shared_objects.h"
#include "runtime/uikit/state.h"

namespace vh {

namespace {


UiExtrasState& extras(Environment& env) { return env_state<UiExtrasState>(env); }


// ---- UIApplication ----

bool UIApplication_applicationSupportsShakeToEdit(Environment& env, GuestAddr self, GuestAddr) {
  const UiAppShakeToEditState* r = objc_record_peek<UiAppShakeToEditState>(env, self);
  return !r || r->supports_shake_to_edit != 0;
}
void UIApplication_setApplicationSupportsShakeToEdit(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  ui_ext_application_shake_to_edit(env, self).supports_shake_to_edit = (v & 0xFF) != 0 ? 1 : 0;
}
int32_t UIApplication_statusBarStyle(Environment& env, GuestAddr self, GuestAddr) {
  const UiStatusBarStyleState* r = objc_record_peek<UiStatusBarStyleState>(env, self);
  return r ? r->status_bar_style : 0;
}
void UIApplication_setStatusBarStyle(Environment& env, GuestAddr self, GuestAddr, int32_t style) {
  ui_ext_status_bar_style(env, self).status_bar_style = style;
}
void UIApplication_setStatusBarStyle_animated(Environment& env, GuestAddr self, GuestAddr, int32_t style, uint32_t) {
  ui_ext_status_bar_style(env, self).status_bar_style = style;
}

// The 20-point bar along the top of the interface orientation, over the portrait screen size.
CGRect UIApplication_statusBarFrame(Environment& env, GuestAddr, GuestAddr) {
  if (uikit_state(env).app.status_bar_hidden) return {};
  const float w = env.ipad ? 768.0f : 320.0f, h = env.ipad ? 1024.0f : 480.0f;
  switch (ui_interface_orientation(env)) {
    case 2: return {{0, h - 20}, {w, 20}};
    case 3: return {{w - 20, 0}, {20, h}};
    case 4: return {{0, 0}, {20, h}};
    default: return {{0, 0}, {w, 20}};
  }
}
// The interface orientation is what statusBarOrientation answers too.
void UIApplication_setStatusBarOrientation(Environment& env, GuestAddr, GuestAddr, uint32_t orientation) {
  ui_set_interface_orientation(env, orientation);
  uikit_state(env).app.status_bar_orientation = orientation;
}
bool UIApplication_isNetworkActivityIndicatorVisible(Environment& env, GuestAddr, GuestAddr) {
  return uikit_state(env).app.network_activity_indicator_visible;
}

uint32_t UIApplication_beginBackgroundTask(Environment& env, GuestAddr, GuestAddr, GuestAddr handler) {
  GuestAddr kept = handler ? objc_block_copy(env, handler) : 0;
  UiExtrasState& x = extras(env);
  uint32_t id = ++x.background_task_counter;
  x.background_tasks.push_back({id, kept});
  return id;
}
void UIApplication_endBackgroundTask(Environment& env, GuestAddr, GuestAddr, uint32_t id) {
  std::vector<UiBackgroundTask>& tasks = extras(env).background_tasks;
  for (auto it = tasks.begin(); it != tasks.end(); ++it) {
    if (it->identifier != id) continue;
    GuestAddr handler = it->handler;
    tasks.erase(it);
    if (handler) objc_block_release(env, handler);
    return;
  }
}
double UIApplication_backgroundTimeRemaining(Environment&, GuestAddr, GuestAddr) {
  return std::numeric_limits<double>::max();
}
uint32_t UIApplication_enabledRemoteNotificationTypes(Environment&, GuestAddr, GuestAddr) { return 0; }
void UIApplication_unregisterForRemoteNotifications(Environment&, GuestAddr, GuestAddr) {}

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

constexpr HostCategoryDescriptor kAppCategories[] = {
    {"UIApplication", {}, kApplicationMethods},
};

}  // namespace

std::span<const HostCategoryDescriptor> uikit_app_categories() { return kAppCategories; }

}  // namespace vh
