// TWTweetComposeViewController, and the alert that every composer shows when it comes on screen.
#include "runtime/offline/twitter/twitter.h"

#include <utility>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
#include "runtime/offline/gamekit/gamekit.h"
#include "runtime/offline/gamekit/service_ui.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/blocks.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/controls.h"

namespace vh {

namespace {

TwitterState& twitter_state(Environment& env) { return env_state<GameKitState>(env).twitter; }

GuestAddr TWTweet_init(Environment& env, GuestAddr self, GuestAddr) {
  return ui_view_controller_super_send(env, self, "initWithNibName:bundle:", {0, 0});
}

GuestAddr TWTweet_completionHandler(Environment& env, GuestAddr self, GuestAddr) {
  const auto& handlers = twitter_state(env).completion_handlers;
  auto it = handlers.find(self);
  return it == handlers.end() ? 0 : it->second;
}
void TWTweet_setCompletionHandler(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  GuestAddr copy = block ? objc_block_copy(env, block) : 0;
  GuestAddr old = std::exchange(twitter_state(env).completion_handlers[self], copy);
  if (old) objc_block_release(env, old);
}

// A clear view of the device's portrait screen size, whatever the orientation.
void TWTweet_loadView(Environment& env, GuestAddr self, GuestAddr) {
  const CGRect frame{{0, 0}, env.ipad ? CGSize{768, 1024} : CGSize{320, 480}};
  const auto w = ui_rect_words(frame);
  GuestAddr view = service_send(env, service_send_class(env, "UIView", "alloc"), "initWithFrame:", {w[0], w[1], w[2], w[3]});
  service_send(env, view, "setBackgroundColor:", {service_send_class(env, "UIColor", "clearColor")});
  service_send(env, self, "setView:", {view});
  objc_release(env, view);
}

void TWTweet_viewDidAppear(Environment& env, GuestAddr self, GuestAddr, bool) {
  service_show_alert(env, self, "No Twitter Accounts",
                      "There are no Twitter accounts configured. You can add or create a Twitter account in Settings.",
                      "Cancel");
}

// The handler is called with "cancelled" at once; without one the composer dismisses itself. The
// composer stays alive until the tick's pool drains, even when the handler dismisses it.
void TWTweet_clicked(Environment& env, GuestAddr self, GuestAddr, GuestAddr, int32_t) {
  objc_autorelease(env, objc_retain(env, self));
  if (GuestAddr block = TWTweet_completionHandler(env, self, 0)) {
    const uint32_t args[] = {block, 0};
    env_call_guest(env, objc_block_invoke(env, block), args);
    return;
  }
  service_send(env, self, "dismissModalViewControllerAnimated:", {1});
}

void TWTweet_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  auto& handlers = twitter_state(env).completion_handlers;
  if (auto it = handlers.find(self); it != handlers.end()) {
    GuestAddr block = it->second;
    handlers.erase(it);
    if (block) objc_block_release(env, block);
  }
  ui_view_controller_super_send(env, self, "dealloc");
}

const HostMethod kTweetClassMethods[] = {
    {"canSendTweet", &host_stub_return_zero, HostCallKind::leaf},
};
const HostMethod kTweetMethods[] = {
    {"init", host_fn<&TWTweet_init>},
    {"setInitialText:", &host_stub_return_yes, HostCallKind::leaf},
    {"addImage:", &host_stub_return_yes, HostCallKind::leaf},
    {"addURL:", &host_stub_return_yes, HostCallKind::leaf},
    {"removeAllImages", &host_stub_return_yes, HostCallKind::leaf},
    {"removeAllURLs", &host_stub_return_yes, HostCallKind::leaf},
    {"completionHandler", host_fn<&TWTweet_completionHandler>, HostCallKind::leaf},
    {"setCompletionHandler:", host_fn<&TWTweet_setCompletionHandler>},
    {"loadView", host_fn<&TWTweet_loadView>},
    {"viewDidAppear:", host_fn<&TWTweet_viewDidAppear>},
    {"alertView:clickedButtonAtIndex:", host_fn<&TWTweet_clicked>},
    {"dealloc", host_fn<&TWTweet_dealloc>},
};
const HostClassDescriptor kTwitterClasses[] = {
    {"TWTweetComposeViewController", kTweetClassMethods, kTweetMethods, "UIViewController"},
};

}  // namespace

std::span<const HostClassDescriptor> twitter_classes() { return kTwitterClasses; }

}  // namespace vh
