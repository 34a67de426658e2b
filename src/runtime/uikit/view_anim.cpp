#include "runtime/uikit/view_anim.h"

#include <bit>
#include <cmath>
#include <limits>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/number.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/blocks.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/color.h"
#include "runtime/ca/compositor.h"
#include "runtime/uikit/frame_tick.h"
#include "runtime/uikit/view.h"

namespace vh {

namespace {

constexpr size_t kFloatsOfKind[kUiAnimKindCount] = {2, 2, 1, 6, 4};

bool low_byte(uint32_t word) { return (word & 0xFF) != 0; }

// The view's stored value of the kind, as the setters would record it.
UiViewAnimatedChange stored_value(Environment& env, const UiViewState& s, uint32_t kind) {
  UiViewAnimatedChange v;
  v.kind = kind;
  auto put = [&](std::initializer_list<float> f) { std::copy(f.begin(), f.end(), v.value); };
  switch (kind) {
    case kUiAnimCenter: put({s.center.x, s.center.y}); break;
    case kUiAnimBoundsSize: put({s.bounds.size.width, s.bounds.size.height}); break;
    case kUiAnimAlpha: put({s.alpha}); break;
    case kUiAnimTransform:
      put({s.transform.a, s.transform.b, s.transform.c, s.transform.d, s.transform.tx, s.transform.ty});
      break;
    default: {
      CgColorValue c = ui_color_rgba_or_clear(env, s.background_color);
      put({c.r, c.g, c.b, c.a});
    }
  }
  return v;
}

UiViewAnimatedChange interpolate(const UiViewAnimationEntry& e, float p) {
  UiViewAnimatedChange v = e.to;
  for (size_t i = 0; i < kFloatsOfKind[e.to.kind]; ++i) v.value[i] = e.from.value[i] + (e.to.value[i] - e.from.value[i]) * p;
  return v;
}

// Takes the entry of (view, kind) out of the running list; nothing when there is none.
void remove_entry(UiViewAnimationState& st, GuestAddr view, uint32_t kind) {
  auto* slots = st.by_view.find(view);
  if (!slots || (*slots)[kind] == 0) return;
  st.running.erase((*slots)[kind]);
  (*slots)[kind] = 0;
  bool any = false;
  for (uint64_t seq : *slots) any |= seq != 0;
  if (!any) st.by_view.take(view);
}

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
void UIView_class_setAnimationWillStartSelector(Environment& env, GuestAddr, GuestAddr, GuestAddr sel) {
  if (UiViewAnimationBlock* b = ui_view_animation_innermost_block(env)) b->will_start_selector = sel;
}
void UIView_class_setAnimationCurve(Environment& env, GuestAddr, GuestAddr, uint32_t curve) {
  if (UiViewAnimationBlock* b = ui_view_animation_innermost_block(env)) b->curve = curve;
}
void UIView_class_setAnimationDelay(Environment& env, GuestAddr, GuestAddr, double delay) {
  if (UiViewAnimationBlock* b = ui_view_animation_innermost_block(env)) b->delay = delay;
}
void UIView_class_setAnimationRepeatCount(Environment& env, GuestAddr, GuestAddr, float count) {
  if (UiViewAnimationBlock* b = ui_view_animation_innermost_block(env)) b->repeat_count = count >= 1e30f ? -1.0f : count;
}
void UIView_class_setAnimationRepeatAutoreverses(Environment& env, GuestAddr, GuestAddr, uint32_t flag) {
  if (UiViewAnimationBlock* b = ui_view_animation_innermost_block(env)) b->autoreverses = low_byte(flag);
}
void UIView_class_setAnimationBeginsFromCurrentState(Environment& env, GuestAddr, GuestAddr, uint32_t flag) {
  if (UiViewAnimationBlock* b = ui_view_animation_innermost_block(env)) b->begins_from_current_state = low_byte(flag);
}
void UIView_class_setAnimationTransition(Environment&, GuestAddr, GuestAddr, uint32_t, GuestAddr, uint32_t) {}
bool UIView_class_areAnimationsEnabled(Environment& env, GuestAddr, GuestAddr) {
  return !ui_view_animation_state(env).disabled;
}
void UIView_class_setAnimationsEnabled(Environment& env, GuestAddr, GuestAddr, uint32_t flag) {
  ui_view_animation_state(env).disabled = !low_byte(flag);
}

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

void UIView_class_animate(Environment& env, GuestAddr, GuestAddr, double duration, GuestAddr animations) {
  // No completion, and the options word 0 gives every default.
  ui_view_animate_block(env, duration, 0, 0, animations, 0);
}
void UIView_class_animate_completion(Environment& env, GuestAddr, GuestAddr, double duration, GuestAddr animations,
                                     GuestAddr completion) {
  ui_view_animate_block(env, duration, 0, 0, animations, completion);
}
void UIView_class_animate_delay_options(Environment& env, GuestAddr, GuestAddr, double duration, double delay,
                                        uint32_t options, GuestAddr animations, GuestAddr completion) {
  ui_view_animate_block(env, duration, delay, options, animations, completion);
}
void UIView_class_transition(Environment& env, GuestAddr, GuestAddr, GuestAddr, double duration, uint32_t options,
                             GuestAddr animations, GuestAddr completion) {
  ui_view_animate_block(env, duration, 0, options, animations, completion);
}

// The one view takes the other's place at once: with the show-hide option (1 << 8) the first is
// hidden and the second shown, otherwise the second joins the first's superview just above it and
// the first leaves its superview. The completion runs after the duration, as a block animation's.
void UIView_class_transitionFromView(Environment& env, GuestAddr, GuestAddr, GuestAddr from, GuestAddr to,
                                     double duration, uint32_t options, GuestAddr completion) {
  if (options & 0x100) {
    if (from) objc_send_named(env, from, "setHidden:", {1});
    if (to) objc_send_named(env, to, "setHidden:", {0});
  } else if (from) {
    if (GuestAddr parent = objc_send_named(env, from, "superview"); parent && to)
      objc_send_named(env, parent, "insertSubview:aboveSubview:", {to, from});
    objc_send_named(env, from, "removeFromSuperview");
  }
  ui_view_animate_block(env, duration, 0, options, 0, completion);
}

constexpr HostMethod kAnimClassMethods[] = {
    {"beginAnimations:context:", host_fn<&UIView_class_beginAnimations_context>, HostCallKind::leaf},
    {"setAnimationDuration:", host_fn<&UIView_class_setAnimationDuration>, HostCallKind::leaf},
    {"setAnimationDelegate:", host_fn<&UIView_class_setAnimationDelegate>, HostCallKind::leaf},
    {"setAnimationDidStopSelector:", host_fn<&UIView_class_setAnimationDidStopSelector>, HostCallKind::leaf},
    {"setAnimationWillStartSelector:", host_fn<&UIView_class_setAnimationWillStartSelector>, HostCallKind::leaf},
    {"setAnimationCurve:", host_fn<&UIView_class_setAnimationCurve>, HostCallKind::leaf},
    {"setAnimationDelay:", host_fn<&UIView_class_setAnimationDelay>, HostCallKind::leaf},
    {"setAnimationRepeatCount:", host_fn<&UIView_class_setAnimationRepeatCount>, HostCallKind::leaf},
    {"setAnimationRepeatAutoreverses:", host_fn<&UIView_class_setAnimationRepeatAutoreverses>, HostCallKind::leaf},
    {"setAnimationBeginsFromCurrentState:", host_fn<&UIView_class_setAnimationBeginsFromCurrentState>,
     HostCallKind::leaf},
    {"setAnimationTransition:forView:cache:", host_fn<&UIView_class_setAnimationTransition>, HostCallKind::leaf},
    {"areAnimationsEnabled", host_fn<&UIView_class_areAnimationsEnabled>, HostCallKind::leaf},
    {"setAnimationsEnabled:", host_fn<&UIView_class_setAnimationsEnabled>, HostCallKind::leaf},
    {"commitAnimations", host_fn<&UIView_class_commitAnimations>},
    {"animateWithDuration:animations:", host_fn<&UIView_class_animate>},
    {"animateWithDuration:animations:completion:", host_fn<&UIView_class_animate_completion>},
    {"animateWithDuration:delay:options:animations:completion:", host_fn<&UIView_class_animate_delay_options>},
    {"transitionWithView:duration:options:animations:completion:", host_fn<&UIView_class_transition>},
    {"transitionFromView:toView:duration:options:completion:", host_fn<&UIView_class_transitionFromView>},
};

constexpr HostCategoryDescriptor kViewAnimCategories[] = {
    {"UIView", kAnimClassMethods, {}},
};

}  // namespace

UiViewAnimationState& ui_view_animation_state(Environment& env) { return env_state<UiViewAnimationState>(env); }

UiAnimationProgress ui_view_animation_progress(const UiViewAnimationEntry& e, double now) {
  if (now < e.start) return {true, 0.0f};
  double t = (now - e.start) / std::fmax(e.duration, 0.000001);
  double cycles = std::numeric_limits<double>::infinity();
  if (!(e.repeat_count < 0)) {
    // fmax: a NaN count is one cycle, like every count below 1.
    cycles = std::fmax(double(e.repeat_count), 1.0);
    if (e.autoreverses) cycles *= 2;
  }
  if (t >= cycles) return {false, 0.0f};
  double whole = std::floor(t);
  double eased = std::fmax(0.0, std::fmin(1.0, t - whole));
  switch (e.curve) {
    case 1: eased = eased * eased * eased; break;
    case 2: eased = 1 - (1 - eased) * (1 - eased) * (1 - eased); break;
    case 3: break;
    default: eased = eased * eased * (3 - 2 * eased);
  }
  if (e.autoreverses && std::fmod(whole, 2.0) == 1.0) eased = 1 - eased;
  return {true, float(eased)};
}

UiViewAnimationBlock* ui_view_animation_innermost_block(Environment& env) {
  std::vector<UiViewAnimationBlock>& stack = uikit_state(env).animation_blocks;
  return stack.empty() ? nullptr : &stack.back();
}

void ui_view_animation_add_property(Environment& env, GuestAddr view, const UiViewAnimatedChange& change) {
  ui_view_animation_add_property_at(env, view, change, env_monotonic_seconds(env));
}

void ui_view_animation_add_property_at(Environment& env, GuestAddr view, const UiViewAnimatedChange& change,
                                       double now) {
  if (change.kind >= kUiAnimKindCount) return;
  UiViewAnimationState& st = ui_view_animation_state(env);
  const UiViewAnimationBlock* b = ui_view_animation_innermost_block(env);
  if (st.disabled || !b || !(b->duration > 0)) {
    remove_entry(st, view, change.kind);
    return;
  }
  const UiViewState* s = objc_host_object_get_uiview(objc_runtime(env), view);
  if (!s) return;
  UiViewAnimatedChange from = stored_value(env, *s, change.kind);
  auto* slots = st.by_view.find(view);
  if (b->begins_from_current_state && slots && (*slots)[change.kind]) {
    const UiViewAnimationEntry& running = st.running.at((*slots)[change.kind]);
    UiAnimationProgress p = ui_view_animation_progress(running, now);
    if (p.running) from = interpolate(running, p.progress);
  }
  remove_entry(st, view, change.kind);
  UiViewAnimationEntry e;
  e.start = now + b->delay;
  e.duration = b->duration;
  e.from = from;
  e.to = change;
  e.view = view;
  e.curve = b->curve;
  e.repeat_count = b->repeat_count;
  e.autoreverses = b->autoreverses;
  uint64_t seq = st.next_sequence++;
  st.running.emplace(seq, e);
  st.by_view.try_emplace(view).first->at(change.kind) = seq;
}

bool ui_view_animation_presentation(Environment& env, GuestAddr view, UiViewPresentation& out) {
  UiViewAnimationState* st = env_state_if<UiViewAnimationState>(env);
  if (!st || st->running.empty()) return false;
  return ui_view_animation_presentation_at(env, view, out, env_monotonic_seconds(env));
}

bool ui_view_animation_presentation_at(Environment& env, GuestAddr view, UiViewPresentation& out, double now) {
  UiViewAnimationState& st = ui_view_animation_state(env);
  if (st.running.empty()) return false;
  const auto* slots = st.by_view.find(view);
  if (!slots) return false;
  bool any = false;
  for (uint64_t seq : *slots) {
    if (seq == 0) continue;
    const UiViewAnimationEntry& e = st.running.at(seq);
    UiAnimationProgress p = ui_view_animation_progress(e, now);
    if (!p.running) continue;
    any = true;
    const UiViewAnimatedChange value = interpolate(e, p.progress);
    const float* v = value.value;
    switch (e.to.kind) {
      case kUiAnimCenter: out.center = CGPoint{v[0], v[1]}; break;
      case kUiAnimBoundsSize: out.bounds_size = CGSize{v[0], v[1]}; break;
      case kUiAnimAlpha: out.alpha = v[0]; break;
      case kUiAnimTransform: out.transform = CGAffineTransform{v[0], v[1], v[2], v[3], v[4], v[5]}; break;
      default: out.background_color = std::array<float, 4>{v[0], v[1], v[2], v[3]};
    }
  }
  return any;
}

void ui_view_animations_tick(Environment& env) { ui_view_animations_tick_at(env, env_monotonic_seconds(env)); }

void ui_view_animations_tick_at(Environment& env, double now) {
  UiViewAnimationState& st = ui_view_animation_state(env);
  for (auto it = st.running.begin(); it != st.running.end();) {
    const UiViewAnimationEntry& e = it->second;
    ++it;
    if (!ui_view_animation_progress(e, now).running) remove_entry(st, e.view, e.to.kind);
  }
  std::vector<GuestAddr> due;
  std::erase_if(st.completions, [&](const UiViewAnimationCompletion& c) {
    if (c.due > now) return false;
    due.push_back(c.block);
    return true;
  });
  for (GuestAddr block : due) {
    env_call_guest(env, objc_block_invoke(env, block), {block, 1});
    objc_block_release(env, block);
  }
}

void ui_view_animations_forget_view(Environment& env, GuestAddr view) {
  UiViewAnimationState* st = env_state_if<UiViewAnimationState>(env);
  if (!st || st->running.empty()) return;
  for (uint32_t kind = 0; kind < kUiAnimKindCount; ++kind) remove_entry(*st, view, kind);
}

void ui_view_animate_block(Environment& env, double duration, double delay, uint32_t options, GuestAddr animations,
                           GuestAddr completion) {
  UiViewAnimationBlock block;
  block.duration = duration;
  block.delay = delay;
  block.curve = (options >> 16) & 3;
  block.repeat_count = (options & 8) ? -1.0f : 1.0f;
  block.autoreverses = (options & 16) != 0;
  block.begins_from_current_state = (options & 4) != 0;
  std::vector<UiViewAnimationBlock>& stack = uikit_state(env).animation_blocks;
  stack.push_back(block);
  if (animations) env_call_guest(env, objc_block_invoke(env, animations), {animations});
  std::optional<UiViewAnimationBlock> popped;
  if (!uikit_state(env).animation_blocks.empty()) {
    popped = uikit_state(env).animation_blocks.back();
    uikit_state(env).animation_blocks.pop_back();
  }
  if (!completion) return;
  GuestAddr kept = objc_block_copy(env, completion);
  double due = std::numeric_limits<double>::infinity();
  if (!popped || !(popped->repeat_count < 0)) {
    double d = popped && popped->duration > 0 ? duration : 0;
    due = env_monotonic_seconds(env) + delay + d;
  }
  ui_view_animation_state(env).completions.push_back({due, kept});
}

double ui_view_animation_total_seconds(const UiViewAnimationBlock& block) {
  double d = block.repeat_count > 1 ? block.duration * double(block.repeat_count) : block.duration;
  return block.autoreverses ? block.delay + 2 * d : block.delay + d;
}

std::span<const HostCategoryDescriptor> uikit_view_anim_categories() { return kViewAnimCategories; }

}  // namespace vh
