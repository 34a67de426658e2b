// CATransaction: a stack of frames with their settings, the latest end of the animations added
// inside each, and completion blocks run on the main queue once those have ended.
#include <cmath>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/runloop.h"
#include "runtime/foundation/string.h"
#include "runtime/libc/dispatch.h"
#include "runtime/objc/blocks.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/ca/quartz_anim.h"

namespace vh {

namespace {

std::vector<CaTransactionFrame>& stack(Environment& env) { return env_state<CaAnimationEngineState>(env).transaction_stack; }

// An implicit frame, committed by a delayed perform on a later pass of the main run loop.
void open_implicit_frame(Environment& env) {
  if (!stack(env).empty()) return;
  stack(env).emplace_back();
  GuestAddr cls = objc_class_by_name(env, "CATransaction");
  ns_schedule_perform_on_main_thread(env, cls, objc_intern_selector(env, "commit"), 0, 0);
}

void set_value(Environment& env, const std::string& key, GuestAddr value) {
  open_implicit_frame(env);
  if (value) objc_retain(env, value);
  std::vector<std::pair<std::string, GuestAddr>>& values = stack(env).back().values;
  GuestAddr old = 0;
  for (auto it = values.begin(); it != values.end(); ++it)
    if (it->first == key) {
      old = it->second;
      values.erase(it);
      break;
    }
  values.emplace_back(key, value);
  if (old) objc_release(env, old);
}

// The innermost frame's entry for the key, searching outwards; none when no frame has it.
std::optional<GuestAddr> find_value(Environment& env, std::string_view key) {
  CaAnimationEngineState* s = env_state_if<CaAnimationEngineState>(env);
  if (!s) return std::nullopt;
  for (auto frame = s->transaction_stack.rbegin(); frame != s->transaction_stack.rend(); ++frame)
    for (const auto& [k, v] : frame->values)
      if (k == key) return v;
  return std::nullopt;
}
double number(Environment& env, std::string_view key, double fallback) {
  std::optional<GuestAddr> v = find_value(env, key);
  if (!v || !*v) return fallback;
  std::optional<NumberValue> n = ns_number_value_of(env, *v);
  return n ? ns_number_to_double(*n) : fallback;
}

void CATransaction_begin(Environment& env, GuestAddr, GuestAddr) { stack(env).emplace_back(); }
void CATransaction_commit(Environment& env, GuestAddr, GuestAddr) {
  if (stack(env).empty()) return;
  CaTransactionFrame f = std::move(stack(env).back());
  stack(env).pop_back();
  for (const auto& [k, v] : f.values)
    if (v) objc_release(env, v);
  if (!stack(env).empty()) {
    CaTransactionFrame& p = stack(env).back();
    if (!(p.end_time > f.end_time) && !std::isnan(f.end_time)) p.end_time = f.end_time;
    p.never_ends = p.never_ends || f.never_ends;
  }
  if (!f.completion_block) return;
  if (!f.never_ends) {
    double now = ca_media_time(env);
    double due = std::isnan(f.end_time) ? now : std::max(f.end_time, now);
    DispatchWorkItem item;
    item.kind = DispatchWorkItem::Kind::Block;
    item.word1 = objc_block_copy(env, f.completion_block);
    libdispatch_after(env, due, libdispatch_main_queue(env), item);
  }
  objc_block_release(env, f.completion_block);
}
void CATransaction_flush(Environment&, GuestAddr, GuestAddr) {}
double CATransaction_animationDuration(Environment& env, GuestAddr, GuestAddr) {
  return number(env, "animationDuration", 0.25);
}
void CATransaction_setAnimationDuration(Environment& env, GuestAddr, GuestAddr, double d) {
  set_value(env, "animationDuration", ns_number_new_autoreleased(env, NumberValue::of_double(d)));
}
bool CATransaction_disableActions(Environment& env, GuestAddr, GuestAddr) {
  return number(env, "disableActions", 0) != 0;
}
void CATransaction_setDisableActions(Environment& env, GuestAddr, GuestAddr, bool flag) {
  set_value(env, "disableActions", ns_number_new_autoreleased(env, NumberValue::of_bool(flag)));
}
GuestAddr CATransaction_animationTimingFunction(Environment& env, GuestAddr, GuestAddr) {
  return find_value(env, "animationTimingFunction").value_or(0);
}
void CATransaction_setAnimationTimingFunction(Environment& env, GuestAddr, GuestAddr, GuestAddr f) {
  set_value(env, "animationTimingFunction", f);
}
GuestAddr CATransaction_completionBlock(Environment& env, GuestAddr, GuestAddr) {
  CaAnimationEngineState* s = env_state_if<CaAnimationEngineState>(env);
  return s && !s->transaction_stack.empty() ? s->transaction_stack.back().completion_block : 0;
}
void CATransaction_setCompletionBlock(Environment& env, GuestAddr, GuestAddr, GuestAddr block) {
  open_implicit_frame(env);
  GuestAddr copy = objc_block_copy(env, block);
  GuestAddr old = std::exchange(stack(env).back().completion_block, copy);
  if (old) objc_block_release(env, old);
}
GuestAddr CATransaction_valueForKey(Environment& env, GuestAddr, GuestAddr, GuestAddr key) {
  return find_value(env, ns_string_to_utf8(env, key)).value_or(0);
}
void CATransaction_setValue_forKey(Environment& env, GuestAddr, GuestAddr, GuestAddr value, GuestAddr key) {
  set_value(env, ns_string_to_utf8(env, key), value);
}

constexpr HostMethod kQuartzTransactionClassMethods[] = {
    {"begin", host_fn<&CATransaction_begin>, HostCallKind::leaf},
    {"commit", host_fn<&CATransaction_commit>},
    {"flush", host_fn<&CATransaction_flush>, HostCallKind::leaf},
    {"animationDuration", host_fn<&CATransaction_animationDuration>},
    {"setAnimationDuration:", host_fn<&CATransaction_setAnimationDuration>},
    {"disableActions", host_fn<&CATransaction_disableActions>},
    {"setDisableActions:", host_fn<&CATransaction_setDisableActions>},
    {"animationTimingFunction", host_fn<&CATransaction_animationTimingFunction>, HostCallKind::leaf},
    {"setAnimationTimingFunction:", host_fn<&CATransaction_setAnimationTimingFunction>},
    {"completionBlock", host_fn<&CATransaction_completionBlock>, HostCallKind::leaf},
    {"setCompletionBlock:", host_fn<&CATransaction_setCompletionBlock>},
    {"valueForKey:", host_fn<&CATransaction_valueForKey>},
    {"setValue:forKey:", host_fn<&CATransaction_setValue_forKey>},
    // Every layer call is answered on the one emulator thread, so no value changes under a caller
    // between the two: nothing to hold.
    {"lock", &host_stub_nothing},
    {"unlock", &host_stub_nothing},
};

constexpr HostClassDescriptor kQuartzTransactionClasses[] = {
    {"CATransaction", kQuartzTransactionClassMethods, {}, "NSObject"},
};

}  // namespace

void ca_transaction_note_animation(Environment& env, const CaAnimationEntry& e) {
  CaAnimationEngineState* s = env_state_if<CaAnimationEngineState>(env);
  if (!s || s->transaction_stack.empty()) return;
  CaTransactionFrame& f = s->transaction_stack.back();
  if (std::isinf(e.repeat_count) || std::isinf(e.repeat_duration)) {
    f.never_ends = true;
    return;
  }
  double reps = e.repeat_duration > 0 ? e.repeat_duration / std::max(e.duration, 1e-9)
                : e.repeat_count > 0  ? e.repeat_count
                                      : 1;
  double end = (reps * e.duration * (e.autoreverses ? 2 : 1) - e.time_offset) / (e.speed > 0 ? e.speed : 1) + e.begin;
  if (end > f.end_time) f.end_time = end;
}

std::span<const HostClassDescriptor> ca_transaction_classes() { return kQuartzTransactionClasses; }

}  // namespace vh
