// GKLeaderboardViewController, GKAchievementViewController and GKFriendRequestComposeViewController:
// navigation controllers that show "Game Center Unavailable" under their titles with a Done
// button; and the helpers the other offline service screens share.
#include <bit>
#include <utility>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
#include "runtime/foundation/string.h"
#include "runtime/offline/gamekit/gamekit.h"
#include "runtime/offline/gamekit/service_ui.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/registry.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/drawn_control.h"
#include "runtime/offline/records/gamekit.h"

namespace vh {

GuestAddr service_send(Environment& env, GuestAddr receiver, std::string_view selector,
                       std::initializer_list<uint32_t> args) {
  return objc_send_message(env, receiver, objc_intern_selector(env, selector), args).first;
}
GuestAddr service_send_class(Environment& env, std::string_view cls, std::string_view selector) {
  return objc_send_class_message(env, cls, selector, {}).first;
}
GuestAddr service_text(Environment& env, std::string_view text) {
  return objc_autorelease(env, ns_string_from_utf8(env, text));
}
void service_show_alert(Environment& env, GuestAddr composer, std::string_view title, std::string_view message,
                        std::string_view button) {
  GuestAddr alert = service_send(env, service_send_class(env, "UIAlertView", "alloc"),
                                 "initWithTitle:message:delegate:cancelButtonTitle:otherButtonTitles:",
                                 {service_text(env, title), service_text(env, message), composer,
                                  service_text(env, button), 0});
  service_send(env, alert, "show");
  objc_release(env, alert);
}

namespace {

using Record = GkViewControllerState;

uint32_t word(float f) { return std::bit_cast<uint32_t>(f); }

// The placeholder root controller (owned by the caller): the notice on the grouped background
// under the title, with a Done item whose target is the Game Center controller.
GuestAddr gk_build_unavailable_screen(Environment& env, GuestAddr controller, std::string_view title) {
  const float w = env.ipad ? 768 : 320, h = env.ipad ? 1024 : 480;
  GuestAddr root = service_send(env, service_send_class(env, "UIViewController", "alloc"), "init");
  GuestAddr view = service_send(env, service_send_class(env, "UIView", "alloc"), "initWithFrame:",
                                {0, 0, word(w), word(h)});
  service_send(env, view, "setBackgroundColor:", {service_send_class(env, "UIColor", "groupTableViewBackgroundColor")});
  GuestAddr label = service_send(env, service_send_class(env, "UILabel", "alloc"), "initWithFrame:",
                                 {word(20), word(120), word(w - 40), word(120)});
  service_send(env, label, "setText:", {service_text(env, "Game Center Unavailable\nPlayer is not signed in")});
  service_send(env, label, "setNumberOfLines:", {0});
  service_send(env, label, "setTextAlignment:", {1});
  service_send(env, label, "setBackgroundColor:", {service_send_class(env, "UIColor", "clearColor")});
  service_send(env, view, "addSubview:", {label});
  objc_release(env, label);
  service_send(env, root, "setView:", {view});
  objc_release(env, view);
  service_send(env, root, "setTitle:", {service_text(env, title)});
  GuestAddr done = service_send(env, service_send_class(env, "UIBarButtonItem", "alloc"),
                                "initWithBarButtonSystemItem:target:action:",
                                {0, controller, objc_intern_selector(env, "_vornhavenDone:")});
  service_send(env, service_send(env, root, "navigationItem"), "setRightBarButtonItem:", {done});
  objc_release(env, done);
  return root;
}

template <const char* Title>
GuestAddr GKScreen_init(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr root = gk_build_unavailable_screen(env, self, Title);
  GuestAddr controller =
      ui_class_super_send(env, "UINavigationController", "initWithRootViewController:", self, {root}).first;
  objc_release(env, root);
  if (controller) gk_view_controller_record(env, controller);
  return controller;
}

// Done: the finish message to a delegate that implements it, else the controller dismisses itself.
// The controller stays alive until the tick's pool drains, even when the delegate dismisses it.
template <const char* Finish>
void GKScreen_done(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  objc_autorelease(env, objc_retain(env, self));
  const Record* r = objc_record_peek<Record>(env, self);
  GuestAddr delegate = r ? r->delegate : 0;
  if (delegate && objc_responds_to_selector_named(env, delegate, Finish)) {
    service_send(env, delegate, Finish, {self});
    return;
  }
  service_send(env, self, "dismissModalViewControllerAnimated:", {1});
}

uint32_t GKLeaderboardVC_timeScope(Environment& env, GuestAddr self, GuestAddr) {
  return uint32_t(gk_view_controller_record(env, self).time_scope);
}
void GKLeaderboardVC_setTimeScope(Environment& env, GuestAddr self, GuestAddr, uint32_t scope) {
  gk_view_controller_record(env, self).time_scope = int32_t(scope);
}
void GKScreen_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (std::optional<Record> r = gk_take_view_controller_record(env, self)) objc_release(env, r->category);
  ui_class_super_send(env, "UINavigationController", "dealloc", self);
}

constexpr char kFriendTitle[] = "Friend Request", kAchievementTitle[] = "Achievements",
               kLeaderboardTitle[] = "Leaderboards";
constexpr char kFriendFinish[] = "friendRequestComposeViewControllerDidFinish:",
               kAchievementFinish[] = "achievementViewControllerDidFinish:",
               kLeaderboardFinish[] = "leaderboardViewControllerDidFinish:";
constexpr HostFn kDelegate = host_fn<&ui_drawn_get_object<Record, &Record::delegate>>;
constexpr HostFn kSetDelegate = host_fn<&service_set_field<Record, &Record::delegate>>;
constexpr HostFn kDealloc = host_fn<&GKScreen_dealloc>;

const HostMethod kFriendClassMethods[] = {
    {"maxNumberOfRecipients", &host_stub_return_zero, HostCallKind::leaf},
};
const HostMethod kFriendMethods[] = {
    {"init", host_fn<&GKScreen_init<kFriendTitle>>},
    {"composeViewDelegate", kDelegate},
    {"setComposeViewDelegate:", kSetDelegate},
    {"setMessage:", &host_stub_return_void, HostCallKind::leaf},
    {"addRecipientsWithEmailAddresses:", &host_stub_return_void, HostCallKind::leaf},
    {"addRecipientsWithPlayerIDs:", &host_stub_return_void, HostCallKind::leaf},
    {"_vornhavenDone:", host_fn<&GKScreen_done<kFriendFinish>>},
    {"dealloc", kDealloc},
};
const HostMethod kAchievementMethods[] = {
    {"init", host_fn<&GKScreen_init<kAchievementTitle>>},
    {"achievementDelegate", kDelegate},
    {"setAchievementDelegate:", kSetDelegate},
    {"_vornhavenDone:", host_fn<&GKScreen_done<kAchievementFinish>>},
    {"dealloc", kDealloc},
};
const HostMethod kLeaderboardMethods[] = {
    {"init", host_fn<&GKScreen_init<kLeaderboardTitle>>},
    {"leaderboardDelegate", kDelegate},
    {"setLeaderboardDelegate:", kSetDelegate},
    {"category", host_fn<&ui_drawn_get_object<Record, &Record::category>>},
    {"setCategory:", host_fn<&service_set_copy<Record, &Record::category>>},
    {"timeScope", host_fn<&GKLeaderboardVC_timeScope>},
    {"setTimeScope:", host_fn<&GKLeaderboardVC_setTimeScope>},
    {"_vornhavenDone:", host_fn<&GKScreen_done<kLeaderboardFinish>>},
    {"dealloc", kDealloc},
};
const HostClassDescriptor kScreensClasses[] = {
    {"GKFriendRequestComposeViewController", kFriendClassMethods, kFriendMethods, "UINavigationController"},
    {"GKAchievementViewController", {}, kAchievementMethods, "UINavigationController"},
    {"GKLeaderboardViewController", {}, kLeaderboardMethods, "UINavigationController"},
};

}  // namespace

std::span<const HostClassDescriptor> gamekit_screen_classes() { return kScreensClasses; }

}  // namespace vh
