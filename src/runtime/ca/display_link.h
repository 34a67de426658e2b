// CADisplayLink, fired from the frame tick at 60 frames a second divided by the frame interval.
// The forms ending in _at take the clock reading, so tests drive them.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

struct DisplayLinkState {
  double last_fire = 0;  // the last firing slot, monotonic seconds
  double timestamp = 0;  // the last actual firing
  GuestAddr target = 0;  // retained; 0 after invalidate
  GuestAddr selector = 0;
  int32_t frame_interval = 1;  // at least 1
  bool paused = false;
  bool added = false;  // in the display-link list
};
VH_HOST_STATE_ACCESSORS(DisplayLinkState, display_link)

// The added display links in the order of adding, each once, each holding one retain.
struct CaDisplayLinks {
  std::vector<GuestAddr> display_links;
};

// The frame tick's display-link step: every added, unpaused link with a target that is due
// (within 2 ms) gets its message, the clock read once for the pass.
void ca_display_links_tick(Environment& env);
void ca_display_links_tick_at(Environment& env, double now);
// The earliest time some link becomes due; none without a link that can fire.
std::optional<double> ca_display_links_next_deadline(Environment& env);

std::span<const HostClassDescriptor> ca_display_link_classes();

}  // namespace vh
