// The members of UIViewController beside its core and its presentation: the presentation-context
// and popover flags, the layout and rotation hooks a subclass overrides, the header and footer
// views that rotate with it, its containers, the transition between two of its children, segues
// (none: storyboards carry none) and its coding.
#include <string>
#include <vector>

#include "common/text.h"
#include "runtime/abi/adapter.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/kept_values.h"
#include "runtime/uikit/view.h"
#include "runtime/uikit/view_anim.h"
#include "runtime/uikit/view_controller_extras.h"

namespace vh {

namespace {

using namespace kept;

// Flags kept per controller.
enum ControllerSlot : uint64_t {
  kDefinesPresentationContext = kKeptSlotViewController,
  kProvidesPresentationContextTransitionStyle,
  kModalInPopover,
  kMovingToParent,
  kMovingFromParent,
};

// The default hooks: a subclass overrides them to take part; here they do nothing.
void VC_hook(Environment&, GuestAddr, GuestAddr) {}
void VC_hook_1(Environment&, GuestAddr, GuestAddr, uint32_t) {}
void VC_hook_2(Environment&, GuestAddr, GuestAddr, uint32_t, double) {}
void VC_prepareForSegue(Environment&, GuestAddr, GuestAddr, GuestAddr, GuestAddr) {}

// Children's appearance and rotation messages are passed on by their containers.
bool VC_forwardsToChildren(Environment&, GuestAddr, GuestAddr) { return true; }

// The keyboard stays up when a form sheet (presentation style 2) ends its editing.
bool VC_disablesAutomaticKeyboardDismissal(Environment& env, GuestAddr self, GuestAddr) {
  return objc_send_named(env, self, "modalPresentationStyle") == 2;
}

// The views that turn with the controller: its navigation controller's bar above, its tab bar
// controller's bar below.
GuestAddr VC_rotatingHeaderView(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr nav = objc_send_named(env, self, "navigationController");
  return nav && objc_responds_to_selector_named(env, nav, "navigationBar") ? objc_send_named(env, nav, "navigationBar")
                                                                          : 0;
}
GuestAddr VC_rotatingFooterView(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr tabs = objc_send_named(env, self, "tabBarController");
  return tabs && objc_responds_to_selector_named(env, tabs, "tabBar") ? objc_send_named(env, tabs, "tabBar") : 0;
}

// The nearest container of the class up the parent chain; nil when there is none.
GuestAddr container_of(Environment& env, GuestAddr self, std::string_view class_name) {
  GuestAddr c = objc_send_named(env, self, "parentViewController");
  for (uint32_t steps = 0; c && steps < 256; ++steps) {
    if (objc_is_kind_of_class_named(env, c, class_name)) return c;
    c = objc_send_named(env, c, "parentViewController");
  }
  return 0;
}
GuestAddr VC_splitViewController(Environment& env, GuestAddr self, GuestAddr) {
  return container_of(env, self, "UISplitViewController");
}
GuestAddr VC_searchDisplayController(Environment&, GuestAddr, GuestAddr) { return 0; }

std::string describe(Environment& env, GuestAddr obj) {
  GuestAddr cls = obj ? env_cpu(env).memory().read_u32(obj) : 0;
  return "<" + std::string(cls ? objc_class_name(objc_runtime(env), cls) : "nil") + ": 0x" + hex_text(obj) + ">";
}

// Storyboards carry no segues here, so every identifier is one the controller does not have.
void VC_performSegue(Environment& env, GuestAddr self, GuestAddr, GuestAddr identifier, GuestAddr) {
  const std::string id = identifier ? ns_string_to_utf8(env, identifier) : std::string("(null)");
  objc_raise_exception(env, "NSInvalidArgumentException",
                       "Receiver (" + describe(env, self) + ") has no segue with identifier '" + id + "'");
}

// Two children of the receiver swap views: the new one's view takes the old one's frame and
// place, the animations run as a block animation's and the completion after the duration.
void VC_transition(Environment& env, GuestAddr self, GuestAddr, GuestAddr from, GuestAddr to, double duration,
                   uint32_t options, GuestAddr animations, GuestAddr completion) {
  if (!from || !to || objc_send_named(env, from, "parentViewController") != self ||
      objc_send_named(env, to, "parentViewController") != self)
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "Children view controllers " + describe(env, from) + " and " + describe(env, to) +
                             " must have a common parent view controller when calling "
                             "-[UIViewController transitionFromViewController:toViewController:duration:options:"
                             "animations:completion:]");
  GuestAddr old_view = objc_send_named(env, from, "view");
  GuestAddr new_view = objc_send_named(env, to, "view");
  if (GuestAddr parent = objc_send_named(env, old_view, "superview")) {
    objc_send_named(env, new_view, "setFrame:", ui_rect_words(ui_view_frame(env, old_view)));
    objc_send_named(env, parent, "insertSubview:aboveSubview:", {new_view, old_view});
  }
  objc_send_named(env, old_view, "removeFromSuperview");
  ui_view_animate_block(env, duration, 0, options, animations, completion);
}

// Coding: the keys the controller's initWithCoder: reads back.
void VC_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  for (const char* key : {"UITitle", "UINibName"}) {
    GuestAddr value = objc_send_named(env, self, key[2] == 'T' ? "title" : "nibName");
    if (value) objc_send_named(env, coder, "encodeObject:forKey:", {value, ns_string_new_autoreleased(env, key)});
  }
}

constexpr HostMethod kControllerExtras[] = {
    {"definesPresentationContext", host_fn<&get_flag<kDefinesPresentationContext>>, HostCallKind::leaf},
    {"setDefinesPresentationContext:", host_fn<&set_flag<kDefinesPresentationContext>>, HostCallKind::leaf},
    {"providesPresentationContextTransitionStyle", host_fn<&get_flag<kProvidesPresentationContextTransitionStyle>>,
     HostCallKind::leaf},
    {"setProvidesPresentationContextTransitionStyle:", host_fn<&set_flag<kProvidesPresentationContextTransitionStyle>>,
     HostCallKind::leaf},
    {"isModalInPopover", host_fn<&get_flag<kModalInPopover>>, HostCallKind::leaf},
    {"setModalInPopover:", host_fn<&set_flag<kModalInPopover>>, HostCallKind::leaf},
    {"isMovingToParentViewController", host_fn<&get_flag<kMovingToParent>>, HostCallKind::leaf},
    {"isMovingFromParentViewController", host_fn<&get_flag<kMovingFromParent>>, HostCallKind::leaf},
    {"automaticallyForwardAppearanceAndRotationMethodsToChildViewControllers", host_fn<&VC_forwardsToChildren>,
     HostCallKind::leaf},
    {"disablesAutomaticKeyboardDismissal", host_fn<&VC_disablesAutomaticKeyboardDismissal>},
    {"viewWillLayoutSubviews", host_fn<&VC_hook>, HostCallKind::leaf},
    {"viewDidLayoutSubviews", host_fn<&VC_hook>, HostCallKind::leaf},
    {"willAnimateFirstHalfOfRotationToInterfaceOrientation:duration:", host_fn<&VC_hook_2>, HostCallKind::leaf},
    {"didAnimateFirstHalfOfRotationToInterfaceOrientation:", host_fn<&VC_hook_1>, HostCallKind::leaf},
    {"willAnimateSecondHalfOfRotationFromInterfaceOrientation:duration:", host_fn<&VC_hook_2>, HostCallKind::leaf},
    {"rotatingHeaderView", host_fn<&VC_rotatingHeaderView>},
    {"rotatingFooterView", host_fn<&VC_rotatingFooterView>},
    {"splitViewController", host_fn<&VC_splitViewController>},
    {"searchDisplayController", host_fn<&VC_searchDisplayController>, HostCallKind::leaf},
    {"performSegueWithIdentifier:sender:", host_fn<&VC_performSegue>},
    {"prepareForSegue:sender:", host_fn<&VC_prepareForSegue>, HostCallKind::leaf},
    {"transitionFromViewController:toViewController:duration:options:animations:completion:",
     host_fn<&VC_transition>},
    {"encodeWithCoder:", host_fn<&VC_encodeWithCoder>},
};

constexpr HostCategoryDescriptor kControllerExtrasCategories[] = {
    {"UIViewController", {}, kControllerExtras},
};

}  // namespace

void ui_view_controller_set_moving(Environment& env, GuestAddr controller, bool to_parent, bool moving) {
  store_offset(env, controller, key(to_parent ? kMovingToParent : kMovingFromParent), UiOffset{moving ? 1.0f : 0.0f, 0});
}

std::span<const HostCategoryDescriptor> uikit_view_controller_extras_categories() { return kControllerExtrasCategories; }

}  // namespace vh
