// UIActivityIndicatorView: a twelve-spoke spinner drawn by its own drawRect:, turned by the
// clock (one spoke every 1/12 s) rather than by a timer: the compositor marks every spinner for
// display once per composed frame.
#pragma once
#include <cstdint>
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// The nib decoder's configuration: stores the three values (making the record); a spinner that
// is not animating and hides when stopped is hidden.
void ui_activity_indicator_state(Environment& env, GuestAddr view, int32_t style, bool animating,
                                 bool hides_when_stopped);
// Sets the needs-display flag of every spinner's view (animating or not).
void ui_activity_indicators_mark_dirty(Environment& env);
// The frame tick's step: while a spinner animates, each new spoke step (twelve a second) is a
// change of the screen; stopped spinners change nothing.
void ui_activity_indicators_tick(Environment& env);
bool ui_activity_indicator_hides_when_stopped(Environment& env, GuestAddr view);

std::span<const HostClassDescriptor> uikit_activity_classes();
std::span<const HostCategoryDescriptor> uikit_activity_categories();

}  // namespace vh
