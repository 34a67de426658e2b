// The frame tick: once per main run-loop turn it sends due animation-stop messages, lets every
// time-driven part of the interface take its step, composes a frame when one is due and handles
// the host window's input (touches, the command line's taps, text, keys, rotation, quit). It is
// the only place where host input is read.
#pragma once
#include <cstdint>
#include <vector>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;
struct UiKitState;

// One tick (the main run loop's hook). May not return: a quit event ends the process.
void ui_frame_tick(Environment& env);
// Makes the main run loop run the frame tick on its turns and ask the display links for its
// wake-up; done when the process is assembled.
void ui_install_run_loop_hooks(Environment& env);
// Queues a stop message for `delay` seconds from now; the receiver is retained until it is sent.
void ui_view_animation_schedule_stop(Environment& env, GuestAddr receiver, GuestAddr selector, uint32_t a1,
                                     uint32_t a2, uint32_t a3, double delay);

// A touch produced by the scripted taps: phase 0 began or 2 ended, at fractions of the screen.
struct UiTapTouch {
  uint8_t phase = 0;
  float x = 0, y = 0;
  bool operator==(const UiTapTouch&) const = default;
};
// Takes the taps due at `now` (their releases then due 0.1 s later) and the releases due, and
// answers their touches, presses first; width and height are the screen in points.
std::vector<UiTapTouch> ui_take_due_taps(UiKitState& s, double now, float width, float height);
// The next interface orientation of the rotate-device event: 1 → 4 → 2 → 3 → 1.
uint32_t ui_next_orientation(uint32_t orientation);

}  // namespace vh
