#include "runtime/uikit/view_anim.h"

#include <bit>

#include "runtime/abi/adapter.h"
#include "runtime/foundation/number.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/registry.h"
#include "runtime/uikit/frame_tick.h"
#include "runtime/uikit/state.h"

namespace vh {

namespace {

void UIView_class_beginAnimations_context(Environment& env, GuestAddr, GuestAddr, GuestAddr, GuestAddr context) {
  UiViewAnimationBlock block;
  block.context = context;
  uikit_state(env).animation_blocks.push_back(block);
}
void UIView_class_setAnimationDuration(Environment& env, GuestAddr, GuestAddr, double seconds) {
  if (UiViewAnimationBlock* b = ui_view_animation_innermost_block(env)) b->duration = seconds;
}
void UIView_class_setAnimationDelegate(Environment& env, GuestAddr, GuestAddr, GuestAddr delegate) {
  if (UiViewAnimationBlock* b = ui_view_animation_innermost_block(env)) b->delegate = delegate;
}
void UIView_class_setAnimationDidStopSelector(Environment& env, GuestAddr, GuestAddr, GuestAddr sel) {
  if (UiViewAnimationBlock* b = ui_view_animation_innermost_block(env)) b->did_stop_selector = sel;
}
void UIView_class_setAnimationTransition(Environment&, GuestAddr, GuestAddr, uint32_t, GuestAddr, uint32_t) {}

void UIView_class_commitAnimations(Environment& env, GuestAddr, GuestAddr) {
  std::vector<UiViewAnimationBlock>& stack = uikit_state(env).animation_blocks;
  if (stack.empty()) return;
  UiViewAnimationBlock block = stack.back();
  stack.pop_back();
  if (!block.delegate) return;
  if (block.will_start_selector &&
      objc_responds_to_selector_named(env, block.delegate, objc_selector_name(env, block.will_start_selector)))
    objc_send_message(env, block.delegate, block.will_start_selector, {0, block.context});
  if (!block.did_stop_selector) return;
  GuestAddr yes = ns_number_new_autoreleased(env, NumberValue::of_bool(true));
  ui_view_animation_schedule_stop(env, block.delegate, block.did_stop_selector, 0, yes, block.context,
                                  ui_view_animation_total_seconds(block));
}

constexpr HostMethod kAnimClassMethods[] = {
    {"beginAnimations:context:", host_fn<&UIView_class_beginAnimations_context>, HostCallKind::leaf},
    {"setAnimationDuration:", host_fn<&UIView_class_setAnimationDuration>, HostCallKind::leaf},
    {"setAnimationDelegate:", host_fn<&UIView_class_setAnimationDelegate>, HostCallKind::leaf},
    {"setAnimationDidStopSelector:", host_fn<&UIView_class_setAnimationDidStopSelector>, HostCallKind::leaf},
    {"setAnimationTransition:forView:cache:", host_fn<&UIView_class_setAnimationTransition>, HostCallKind::leaf},
    {"commitAnimations", host_fn<&UIView_class_commitAnimations>},
};

constexpr HostCategoryDescriptor kCategories[] = {
    {"UIView", kAnimClassMethods, {}},
};

}  // namespace

UiViewAnimationBlock* ui_view_animation_innermost_block(Environment& env) {
  std::vector<UiViewAnimationBlock>& stack = uikit_state(env).animation_blocks;
  return stack.empty() ? nullptr : &stack.back();
}

void ui_view_animation_add_property(Environment& env, GuestAddr view, const UiViewAnimatedChange& change) {
  auto record = uikit_state(env).hooks.ui_view_animation_add_property;
  if (!record) return;
  UiViewAnimationBlock* b = ui_view_animation_innermost_block(env);
  if (b && b->duration > 0) record(env, view, change);
}

double ui_view_animation_total_seconds(const UiViewAnimationBlock& block) {
  double d = block.repeat_count > 1 ? block.duration * double(block.repeat_count) : block.duration;
  return block.autoreverses ? block.delay + 2 * d : block.delay + d;
}

std::span<const HostCategoryDescriptor> uikit_view_anim_categories() { return kCategories; }

}  // namespace vh
