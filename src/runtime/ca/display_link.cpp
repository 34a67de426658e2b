// CADisplayLink: links fired from the frame tick at 60 frames a second divided by the frame
// interval, each added link held once in Core Animation's list of added links.
#include "runtime/ca/display_link.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/string.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

constexpr double kLinkRate = 60.0;
constexpr double kLinkTolerance = 0.002;

CaDisplayLinks& link_list(Environment& env) { return env_state<CaDisplayLinks>(env); }

DisplayLinkState* link_state(Environment& env, GuestAddr link) { return objc_host_object_get_display_link(objc_runtime(env), link); }

void take_out_of_list(Environment& env, GuestAddr link, DisplayLinkState& s) {
  if (!s.added) return;
  s.added = false;
  std::erase(link_list(env).display_links, link);
  objc_release(env, link);
}
GuestAddr CADisplayLink_class_displayLinkWithTarget(Environment& env, GuestAddr self, GuestAddr, GuestAddr target,
                                                    GuestAddr selector) {
  GuestAddr link = objc_alloc_instance(env, ns_receiver_class(env, self));
  if (target) objc_retain(env, target);
  DisplayLinkState s;
  s.target = target;
  s.selector = selector;
  objc_host_object_insert_display_link(objc_runtime(env), link, s);
  return objc_autorelease(env, link);
}
void CADisplayLink_addToRunLoop(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr) {
  DisplayLinkState* s = link_state(env, self);
  if (!s || s->added) return;
  s->added = true;
  link_list(env).display_links.push_back(objc_retain(env, self));
}
void CADisplayLink_removeFromRunLoop(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr) {
  if (DisplayLinkState* s = link_state(env, self)) take_out_of_list(env, self, *s);
}
void CADisplayLink_invalidate(Environment& env, GuestAddr self, GuestAddr) {
  DisplayLinkState* s = link_state(env, self);
  if (!s) return;
  GuestAddr target = std::exchange(s->target, 0);
  take_out_of_list(env, self, *s);
  if (target) objc_release(env, target);
}
void CADisplayLink_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  DisplayLinkState* s = link_state(env, self);
  if (GuestAddr target = s ? std::exchange(s->target, 0) : 0) objc_release(env, target);
  objc_free_object(env, self);
}
bool CADisplayLink_isPaused(Environment& env, GuestAddr self, GuestAddr) {
  DisplayLinkState* s = link_state(env, self);
  return s && s->paused;
}
void CADisplayLink_setPaused(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  if (DisplayLinkState* s = link_state(env, self)) s->paused = (flag & 0xFF) != 0;
}
int32_t CADisplayLink_frameInterval(Environment& env, GuestAddr self, GuestAddr) {
  DisplayLinkState* s = link_state(env, self);
  return s ? s->frame_interval : 1;
}
void CADisplayLink_setFrameInterval(Environment& env, GuestAddr self, GuestAddr, int32_t interval) {
  if (DisplayLinkState* s = link_state(env, self)) s->frame_interval = std::max(interval, 1);
}
double CADisplayLink_timestamp(Environment& env, GuestAddr self, GuestAddr) {
  DisplayLinkState* s = link_state(env, self);
  return s ? s->timestamp : 0;
}
double CADisplayLink_duration(Environment&, GuestAddr, GuestAddr) { return 1.0 / kLinkRate; }

constexpr HostMethod kLinkClassMethods[] = {
    {"displayLinkWithTarget:selector:", host_fn<&CADisplayLink_class_displayLinkWithTarget>},
};
constexpr HostMethod kLinkMethods[] = {
    {"addToRunLoop:forMode:", host_fn<&CADisplayLink_addToRunLoop>},
    {"removeFromRunLoop:forMode:", host_fn<&CADisplayLink_removeFromRunLoop>},
    {"invalidate", host_fn<&CADisplayLink_invalidate>},
    {"dealloc", host_fn<&CADisplayLink_dealloc>},
    {"isPaused", host_fn<&CADisplayLink_isPaused>, HostCallKind::leaf},
    {"setPaused:", host_fn<&CADisplayLink_setPaused>, HostCallKind::leaf},
    {"frameInterval", host_fn<&CADisplayLink_frameInterval>, HostCallKind::leaf},
    {"setFrameInterval:", host_fn<&CADisplayLink_setFrameInterval>, HostCallKind::leaf},
    {"timestamp", host_fn<&CADisplayLink_timestamp>, HostCallKind::leaf},
    {"duration", host_fn<&CADisplayLink_duration>, HostCallKind::leaf},
};
constexpr HostClassDescriptor kDisplayLinkClasses[] = {
    {"CADisplayLink", kLinkClassMethods, kLinkMethods, "NSObject"},
};

}  // namespace

void ca_display_links_tick(Environment& env) {
  CaDisplayLinks* m = env_state_if<CaDisplayLinks>(env);
  if (m && !m->display_links.empty()) ca_display_links_tick_at(env, env_monotonic_seconds(env));
}

void ca_display_links_tick_at(Environment& env, double now) {
  const std::vector<GuestAddr> links = link_list(env).display_links;
  for (GuestAddr link : links) {
    DisplayLinkState* s = link_state(env, link);
    if (!s || !s->target || s->paused) continue;
    double p = s->frame_interval / kLinkRate;
    double elapsed = now - s->last_fire;
    if (p - kLinkTolerance > elapsed) continue;
    // The slot fired is the latest frame boundary not after now (within the tolerance): after a
    // late frame the next firing comes at the next boundary, the slots missed are dropped.
    s->last_fire = elapsed > 3 * p ? now : s->last_fire + std::max(1.0, std::floor((elapsed + kLinkTolerance) / p)) * p;
    s->timestamp = now;
    GuestAddr target = s->target, selector = s->selector;
    objc_retain(env, link);
    objc_send_message(env, target, selector, {link});
    objc_release(env, link);
  }
}

std::optional<double> ca_display_links_next_deadline(Environment& env) {
  CaDisplayLinks* m = env_state_if<CaDisplayLinks>(env);
  if (!m) return std::nullopt;
  std::optional<double> best;
  for (GuestAddr link : m->display_links) {
    const DisplayLinkState* s = link_state(env, link);
    if (!s || !s->target || s->paused) continue;
    double at = s->last_fire + s->frame_interval / kLinkRate;
    if (!best || at < *best) best = at;
  }
  return best;
}

std::span<const HostClassDescriptor> ca_display_link_classes() { return kDisplayLinkClasses; }

}  // namespace vh
