// UIView animations: the stack of open blocks (begin/commit and the block forms), the running
// property animations that the setters record, the pending completion blocks, the timing
// function, and the three operations other parts call: the setters' recording, the compositor's
// presentation of a view, and the frame tick's step. The forms ending in _at take the clock
// reading, so tests drive them; the others read env_monotonic_seconds.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/flat_map.h"
#include "runtime/objc/host_class.h"
#include "runtime/uikit/state.h"

namespace vh {

struct Environment;
struct UiViewPresentation;  // runtime/ca/compositor.h

// The kinds of UiViewAnimatedChange.
enum UiAnimatedKind : uint32_t {
  kUiAnimCenter = 0,
  kUiAnimBoundsSize = 1,
  kUiAnimAlpha = 2,
  kUiAnimTransform = 3,
  kUiAnimBackgroundColor = 4,
  kUiAnimKindCount = 5,
};

// One running animation of one property of one view (at most one per view and kind).
struct UiViewAnimationEntry {
  double start = 0;     // recording time + delay
  double duration = 0;  // seconds per cycle
  UiViewAnimatedChange from, to;
  GuestAddr view = 0;  // not retained; -[UIView dealloc] removes the view's entries
  uint32_t curve = 0;
  float repeat_count = 1.0f;  // negative: endless
  bool autoreverses = false;
};

// A copied completion block and when it is due (+infinity: never).
struct UiViewAnimationCompletion {
  double due = 0;
  GuestAddr block = 0;
};

struct UiViewAnimationState {
  // The running entries in recording order, keyed by a recording sequence number, and each
  // animated view's sequence numbers by kind (0: none), so a view without animations costs one
  // probe.
  std::map<uint64_t, UiViewAnimationEntry> running;
  FlatMap<uint32_t, std::array<uint64_t, kUiAnimKindCount>> by_view;
  uint64_t next_sequence = 1;
  std::vector<UiViewAnimationCompletion> completions;
  bool disabled = false;
};
UiViewAnimationState& ui_view_animation_state(Environment& env);

struct UiAnimationProgress {
  bool running = false;
  float progress = 0;
};
// The timing function of an entry at `now`.
UiAnimationProgress ui_view_animation_progress(const UiViewAnimationEntry& e, double now);

// The innermost open block, nullptr when none is open; valid until guest code runs.
UiViewAnimationBlock* ui_view_animation_innermost_block(Environment& env);
// Called by a view setter with the new value before it stores it: inside an open block with a
// duration above 0 (and animations enabled) the change becomes a running entry from the stored
// value; otherwise the property's running animation is cancelled.
void ui_view_animation_add_property(Environment& env, GuestAddr view, const UiViewAnimatedChange& change);
void ui_view_animation_add_property_at(Environment& env, GuestAddr view, const UiViewAnimatedChange& change, double now);
// The in-flight values to draw for the view; false when none of its properties animates.
bool ui_view_animation_presentation(Environment& env, GuestAddr view, UiViewPresentation& out);
bool ui_view_animation_presentation_at(Environment& env, GuestAddr view, UiViewPresentation& out, double now);
// The frame tick's step: finished entries dropped, then the due completions called (finished YES).
void ui_view_animations_tick(Environment& env);
void ui_view_animations_tick_at(Environment& env, double now);
// -[UIView dealloc]: the view's running entries go (pending completions stay).
void ui_view_animations_forget_view(Environment& env, GuestAddr view);
// The body of the block forms: push, run the animations block, pop, schedule the completion.
void ui_view_animate_block(Environment& env, double duration, double delay, uint32_t options, GuestAddr animations,
                           GuestAddr completion);
// The seconds from the commit to the stop message: delay + d, or delay + 2·d with autoreverse,
// where d is duration × repeatCount for a repeat count above 1, else the duration.
double ui_view_animation_total_seconds(const UiViewAnimationBlock& block);

std::span<const HostCategoryDescriptor> uikit_view_anim_categories();

}  // namespace vh
