// The rest of UIView's and UIResponder's members: exchanging subviews, the hooks of a view's moves,
// the content stretch, and the responder's motion, remote-control and edit-action questions,
// which go up the responder chain as the platform's own responders pass them on.
#include <algorithm>
#include <bit>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/records.h"
#include "runtime/objc/registry.h"
#include "runtime/uikit/view.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/view_anim.h"

namespace vh {

// The stretchable part of a view's content, in unit coordinates.
struct UiViewContentStretchState {
  CGRect stretch{{0, 0}, {1, 1}};
};
VH_OBJC_RECORD(UiViewContentStretchState, ui_ext_view_content_stretch)

namespace {

// An index past the end stops the app with the range exception, as the platform's array does.
void UIView_exchangeSubviews(Environment& env, GuestAddr self, GuestAddr, uint32_t a, uint32_t b) {
  std::vector<GuestAddr>& list = ui_view_state(env, self).subviews;
  if (a >= list.size() || b >= list.size())
    objc_raise_exception(env, "NSRangeException",
                         "-[UIView exchangeSubviewAtIndex:withSubviewAtIndex:]: index " + std::to_string(std::max(a, b)) +
                             " beyond bounds [0 .. " + std::to_string(int64_t(list.size()) - 1) + "]");
  std::swap(list[a], list[b]);
  ui_view_state(env, self).needs_display = true;
}

// The hooks of the view's moves, which the moves send: nothing of their own to do.
void UIView_hook(Environment&, GuestAddr, GuestAddr, GuestAddr) {}

CGRect UIView_contentStretch(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewContentStretchState* s = objc_record_peek<UiViewContentStretchState>(env, self);
  return s ? s->stretch : CGRect{{0, 0}, {1, 1}};
}
// Stored and answered: contents scale as a whole.
void UIView_setContentStretch(Environment& env, GuestAddr self, GuestAddr, CGRect r) {
  ui_ext_view_content_stretch(env, self).stretch = r;
}

// The start date of the innermost animation block becomes its delay from now.
void UIView_class_setAnimationStartDate(Environment& env, GuestAddr, GuestAddr, GuestAddr date) {
  UiViewAnimationBlock* block = ui_view_animation_innermost_block(env);
  if (!block || !date) return;
  GuestWords w = objc_send_message(env, date, objc_intern_selector(env, "timeIntervalSinceNow"));
  double from_now = std::bit_cast<double>(uint64_t(w.first) | uint64_t(w.second) << 32);
  if (UiViewAnimationBlock* b = ui_view_animation_innermost_block(env)) b->delay = from_now > 0 ? from_now : 0;
}

// ---- UIResponder ----

bool UIResponder_yes(Environment&, GuestAddr, GuestAddr) { return true; }

GuestAddr next_of(Environment& env, GuestAddr responder) { return objc_send_named(env, responder, "nextResponder"); }

// Motion and remote-control events go on to the next responder; the last one drops them.
void UIResponder_passEvent(Environment& env, GuestAddr self, GuestAddr cmd, uint32_t subtype, GuestAddr event) {
  if (GuestAddr next = next_of(env, self)) objc_send_message(env, next, cmd, {subtype, event});
}
void UIResponder_passRemoteControl(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr event) {
  if (GuestAddr next = next_of(env, self)) objc_send_message(env, next, cmd, {event});
}

// YES when the receiver's class has a method for the action; otherwise the next responder is asked.
bool UIResponder_canPerformAction(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr action, GuestAddr sender) {
  if (!action) return false;
  if (objc_responds_to_selector_named(env, self, objc_selector_name(env, action))) return true;
  GuestAddr next = next_of(env, self);
  return next && (objc_send_message(env, next, cmd, {action, sender}).first & 0xFF) != 0;
}

// The next responder's undo manager; nil at the end of the chain.
GuestAddr UIResponder_undoManager(Environment& env, GuestAddr self, GuestAddr cmd) {
  GuestAddr next = next_of(env, self);
  return next ? objc_send_message(env, next, cmd).first : 0;
}

// A responder has no input view of its own: the system keyboard serves it.
GuestAddr UIResponder_none(Environment&, GuestAddr, GuestAddr) { return 0; }
// Nothing to load again while no custom input view exists.
void UIResponder_reloadInputViews(Environment&, GuestAddr, GuestAddr) {}

constexpr HostMethod kViewExtrasClassMethods[] = {
    {"setAnimationStartDate:", host_fn<&UIView_class_setAnimationStartDate>},
};
constexpr HostMethod kViewExtrasMethods[] = {
    {"exchangeSubviewAtIndex:withSubviewAtIndex:", host_fn<&UIView_exchangeSubviews>},
    {"didAddSubview:", host_fn<&UIView_hook>, HostCallKind::leaf},
    {"willRemoveSubview:", host_fn<&UIView_hook>, HostCallKind::leaf},
    {"willMoveToSuperview:", host_fn<&UIView_hook>, HostCallKind::leaf},
    {"willMoveToWindow:", host_fn<&UIView_hook>, HostCallKind::leaf},
    {"contentStretch", host_fn<&UIView_contentStretch>, HostCallKind::leaf},
    {"setContentStretch:", host_fn<&UIView_setContentStretch>, HostCallKind::leaf},
};
constexpr HostMethod kResponderExtrasMethods[] = {
    {"canResignFirstResponder", host_fn<&UIResponder_yes>, HostCallKind::leaf},
    {"motionBegan:withEvent:", host_fn<&UIResponder_passEvent>},
    {"motionEnded:withEvent:", host_fn<&UIResponder_passEvent>},
    {"motionCancelled:withEvent:", host_fn<&UIResponder_passEvent>},
    {"remoteControlReceivedWithEvent:", host_fn<&UIResponder_passRemoteControl>},
    {"canPerformAction:withSender:", host_fn<&UIResponder_canPerformAction>},
    {"undoManager", host_fn<&UIResponder_undoManager>},
    {"inputView", host_fn<&UIResponder_none>, HostCallKind::leaf},
    {"inputAccessoryView", host_fn<&UIResponder_none>, HostCallKind::leaf},
    {"reloadInputViews", host_fn<&UIResponder_reloadInputViews>, HostCallKind::leaf},
};

constexpr HostCategoryDescriptor kViewExtrasCategories[] = {
    {"UIView", kViewExtrasClassMethods, kViewExtrasMethods},
    {"UIResponder", {}, kResponderExtrasMethods},
};

}  // namespace

std::span<const HostCategoryDescriptor> uikit_view_extras_categories() { return kViewExtrasCategories; }

}  // namespace vh
