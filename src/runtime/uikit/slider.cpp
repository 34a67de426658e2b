// UISlider: a value within a range, a two-coloured track and a round thumb that follows drags.
#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/abi/adapter.h"
#include "runtime/cg/paint.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/controls_state.h"
#include "runtime/uikit/view.h"
#include "runtime/uikit/drawn_control.h"
#include "runtime/uikit/exports.h"
#include "runtime/uikit/nib.h"
#include "runtime/uikit/records/controls.h"

namespace vh {

namespace {

// Holds a value between two bounds, lets a touch drag it and draws it as a thumb on a track. The
// state is one UiSliderState record per slider; the initialiser from a nib, the setters and the
// dragging all pass the value through limit before storing it. A touch goes to track_touch, which
// turns its position into a value, and the touch methods then send the control events. Dragging
// and drawing share track_area and thumb_size, so that the thumb is drawn where the finger put it.
constexpr uint32_t kValueChanged = 0x1000;
constexpr uint32_t kTouchCancel = 0x100;
// The side of the default round thumb in points, also used as the height of a slider created
// without one.
constexpr float kThumbSide = 23.0f;

// Limits v to the range between the ordered bounds; NaN bounds limit nothing (every comparison
// with NaN is false), a NaN value stays NaN.
float limit(const UiSliderState& s, float v) {
  // Reversed bounds are put in order first: with minimum 10 and maximum 0, the range is 0 to 10
  // and 12 becomes 10.
  bool ordered = s.maximum_value >= s.minimum_value;
  float lo = ordered ? s.minimum_value : s.maximum_value;
  float hi = ordered ? s.maximum_value : s.minimum_value;
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

// NaN fails both comparisons and passes through unchanged.
float clamp01(float f) { return f < 0 ? 0.0f : (f > 1 ? 1.0f : f); }

// An image's size in points, or the fallback without one.
CGSize image_size(Environment& env, GuestAddr image, CGSize fallback) {
  if (std::optional<UiDrawnImage> im = ui_drawn_image(env, image)) {
    // A scale of 0 or less counts as 1, which avoids dividing by zero. An image 46 pixels wide at
    // scale 2 is 23 points wide.
    float scale = im->scale > 0 ? im->scale : 1.0f;
    return {im->pixel_width / scale, im->pixel_height / scale};
  }
  return fallback;
}
CGSize thumb_size(Environment& env, GuestAddr thumb_image) {
  return image_size(env, thumb_image, {kThumbSide, kThumbSide});
}

// The value images' sizes, and the part of the bounds left to the track between them (each image
// and a gap of kValueImageGap taken off its side).
constexpr float kValueImageGap = 4.0f;
// Without an image the size is 0 by 0, unlike the thumb, which falls back to its default side.
CGSize value_image_size(Environment& env, GuestAddr image) { return image_size(env, image, {0, 0}); }
// With bounds 200 wide, a minimum image of 20 and a maximum image of 16, the track area starts at
// 24 and is 200 - 24 - 20 = 156 wide.
CGRect track_area(Environment& env, const UiSliderState& s, CGRect b) {
  if (s.minimum_value_image) {
    const float used = value_image_size(env, s.minimum_value_image).width + kValueImageGap;
    b.origin.x += used;
    b.size.width -= used;
  }
  if (s.maximum_value_image) b.size.width -= value_image_size(env, s.maximum_value_image).width + kValueImageGap;
  // Images wider than the bounds would leave a negative width, so it stops at 0.
  b.size.width = std::max(b.size.width, 0.0f);
  return b;
}

GuestAddr UISlider_initWithFrame(Environment& env, GuestAddr self, GuestAddr, CGRect frame) {
  // The negated test catches a NaN height as well as zero and negative ones.
  if (!(frame.size.height > 0)) frame.size.height = kThumbSide;
  return ui_drawn_init_with_frame(env, "UIControl", self, frame, &ui_drawn_make_record<UiSliderState>);
}
// A nib's slider: the control's keys, then its range, value (limited to the range), continuity and
// value images.
GuestAddr UISlider_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  GuestAddr obj = ui_class_super_send(env, "UIControl", "initWithCoder:", self, {coder}).first;
  if (!obj) return 0;
  // The keys are read into locals before the record is looked up, so that no reference into it is
  // held while the nib's objects are decoded.
  const float value = ui_nib_number(env, coder, "UIValue", 0.0f);
  const float minimum = ui_nib_number(env, coder, "UIMinValue", 0.0f);
  const float maximum = ui_nib_number(env, coder, "UIMaxValue", 1.0f);
  const bool continuous = ui_nib_flag(env, coder, "UIContinuous", true);
  GuestAddr min_image = objc_retain(env, ui_nib_object(env, coder, "UIMinimumValueImage"));
  GuestAddr max_image = objc_retain(env, ui_nib_object(env, coder, "UIMaximumValueImage"));
  UiSliderState& s = ui_ext_slider(env, obj);
  s.minimum_value = minimum;
  s.maximum_value = maximum;
  // Both bounds must be stored before this, because limit reads them from the record. An archived
  // value of 5 with the default bounds 0 and 1 becomes 1.
  s.value = limit(s, value);
  s.continuous = continuous;
  // The new images, retained above, go in first and the previous ones are released afterwards.
  GuestAddr old[] = {std::exchange(s.minimum_value_image, min_image), std::exchange(s.maximum_value_image, max_image)};
  for (GuestAddr o : old) objc_release(env, o);
  return obj;
}

float UISlider_value(Environment& env, GuestAddr self, GuestAddr) { return ui_ext_slider(env, self).value; }
void UISlider_setValue(Environment& env, GuestAddr self, GuestAddr, float v) {
  // Compares with the value as it would be stored: a slider already at its maximum of 1 ignores a
  // set to 3 and is not redrawn.
  if (const UiSliderState* now = objc_record_peek<UiSliderState>(env, self); now && ui_same_value(now->value, limit(*now, v)))
    return;
  UiSliderState& s = ui_ext_slider(env, self);
  // A value set by code sends no event; those come from the touch methods.
  s.value = limit(s, v);
  ui_mark_for_display(env, self);
}
// The animated flag is not used, so the thumb jumps to its new place.
void UISlider_setValueAnimated(Environment& env, GuestAddr self, GuestAddr sel, float v, uint32_t) {
  UISlider_setValue(env, self, sel, v);
}
float UISlider_minimumValue(Environment& env, GuestAddr self, GuestAddr) { return ui_ext_slider(env, self).minimum_value; }
float UISlider_maximumValue(Environment& env, GuestAddr self, GuestAddr) { return ui_ext_slider(env, self).maximum_value; }
// One body serves both bounds, chosen by the member given as F. The value is limited again after
// the change: 5 in a range of 0 to 10 becomes 3 when the maximum drops to 3, and raising the
// maximum later does not bring 5 back.
template <float UiSliderState::*F>
void set_bound(Environment& env, GuestAddr self, GuestAddr, float v) {
  UiSliderState& s = ui_ext_slider(env, self);
  s.*F = v;
  // While the bounds are set one after the other they may be reversed for a moment, which limit
  // allows: value 5, maximum 10 and a new minimum of 20 give 10, the lower end.
  s.value = limit(s, s.value);
  ui_mark_for_display(env, self);
}
bool UISlider_isContinuous(Environment& env, GuestAddr self, GuestAddr) { return ui_ext_slider(env, self).continuous; }
void UISlider_setContinuous(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  // Just the low byte of the argument carries the BOOL.
  ui_ext_slider(env, self).continuous = (v & 0xFF) != 0;
}
// True from the start of a touch until it ends or is cancelled.
bool UISlider_isTracking(Environment& env, GuestAddr self, GuestAddr) { return ui_ext_slider(env, self).tracking; }

// The state argument is ignored: one image is kept per role and returned for whichever state is
// asked.
template <GuestAddr UiSliderState::*F>
GuestAddr image_for_state(Environment& env, GuestAddr self, GuestAddr, uint32_t) {
  return ui_ext_slider(env, self).*F;
}
template <GuestAddr UiSliderState::*F>
void set_image_for_state(Environment& env, GuestAddr self, GuestAddr sel, GuestAddr image, uint32_t state) {
  // State 0 is the normal state. An image given for another state is not stored, so it can't
  // replace the normal one.
  if (state == 0) ui_drawn_set_retained<UiSliderState, F>(env, self, sel, image);
}

// The value under the touch, limited to the range.
void track_touch(Environment& env, GuestAddr self, GuestAddr touches) {
  float px = ui_drawn_touch_location(env, self, touches).x;
  CGRect b = track_area(env, ui_ext_slider(env, self), ui_drawn_bounds(env, self));
  float tw = thumb_size(env, ui_ext_slider(env, self).thumb_image).width;
  // The thumb's centre travels from half a thumb inside one end to half a thumb inside the other.
  // On a track of 200 with a thumb of 23, a touch at 100 gives (100 - 11.5) / 177 = 0.5. The floor
  // of 1 avoids dividing by zero when the thumb fills the track.
  float f = clamp01((px - b.origin.x - tw / 2) / std::max(b.size.width - tw, 1.0f));
  UiSliderState& s = ui_ext_slider(env, self);
  // Also works with reversed bounds: minimum 10, maximum 0 and a fraction of 0.25 give 7.5. The
  // final limit catches rounding just past a bound.
  s.value = limit(s, f * (s.maximum_value - s.minimum_value) + s.minimum_value);
  ui_mark_for_display(env, self);
}

void UISlider_touchesBegan(Environment& env, GuestAddr self, GuestAddr, GuestAddr touches, GuestAddr event) {
  // Set before the first event, so that a touch-down handler already finds the slider tracking.
  ui_ext_slider(env, self).tracking = true;
  ui_control_send_actions(env, self, kUiControlEventTouchDown, event);
  // Follows the touch-down event, whose handler therefore still reads the old value. The
  // value-changed event below comes after the move and shows the new one.
  track_touch(env, self, touches);
  if (ui_ext_slider(env, self).continuous) ui_control_send_actions(env, self, kValueChanged, event);
}
void UISlider_touchesMoved(Environment& env, GuestAddr self, GuestAddr, GuestAddr touches, GuestAddr event) {
  track_touch(env, self, touches);
  // A slider that is not continuous moves and redraws here but reports nothing until the touch
  // ends.
  if (ui_ext_slider(env, self).continuous) ui_control_send_actions(env, self, kValueChanged, event);
}
void UISlider_touchesEnded(Environment& env, GuestAddr self, GuestAddr, GuestAddr touches, GuestAddr event) {
  track_touch(env, self, touches);
  UiSliderState& s = ui_ext_slider(env, self);
  // Tracking is off and the final value stored before the events go out. The record reference is
  // last read in the test below, before a handler can run.
  s.tracking = false;
  // This is the single report of the drag for a slider that is not continuous; it comes before the
  // touch-up event.
  if (!s.continuous) ui_control_send_actions(env, self, kValueChanged, event);
  ui_control_send_actions(env, self, kUiControlEventTouchUpInside, event);
}
void UISlider_touchesCancelled(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr event) {
  // The value stays where the drag left it and is not put back to what it was before the touch.
  ui_ext_slider(env, self).tracking = false;
  ui_control_send_actions(env, self, kTouchCancel, event);
}

// ---- the rectangles the drawing uses ----

// A value image at its own size at its end of the bounds, centred vertically; empty without one.
CGRect value_image_rect(Environment& env, GuestAddr image, const CGRect& b, bool right) {
  const float mid_y = b.origin.y + b.size.height / 2;
  // Without an image the result still has a position, the end of the bounds at half height, with
  // no size.
  if (!image) return {{right ? b.origin.x + b.size.width : b.origin.x, mid_y}, {0, 0}};
  const CGSize is = value_image_size(env, image);
  // In bounds of 200 by 44, a right-hand image of 20 by 10 is placed at x = 180, y = 22 - 5 = 17.
  return {{right ? b.origin.x + b.size.width - is.width : b.origin.x, mid_y - is.height / 2}, is};
}
CGRect UISlider_minimumValueImageRectForBounds(Environment& env, GuestAddr self, GuestAddr, CGRect b) {
  return value_image_rect(env, ui_ext_slider(env, self).minimum_value_image, b, false);
}
CGRect UISlider_maximumValueImageRectForBounds(Environment& env, GuestAddr self, GuestAddr, CGRect b) {
  return value_image_rect(env, ui_ext_slider(env, self).maximum_value_image, b, true);
}
// The track: 4 points high across the room between the value images, 2 points in at either end.
CGRect UISlider_trackRectForBounds(Environment& env, GuestAddr self, GuestAddr, CGRect bounds) {
  const CGRect b = track_area(env, ui_ext_slider(env, self), bounds);
  const float mid_y = bounds.origin.y + bounds.size.height / 2;
  return {{b.origin.x + 2, mid_y - 2}, {std::max(b.size.width - 4, 0.0f), 4}};
}
// The thumb for a value: its centre travels the track less half a thumb at either end.
CGRect UISlider_thumbRectForBounds(Environment& env, GuestAddr self, GuestAddr, CGRect, CGRect track, float value) {
  const UiSliderState s = ui_ext_slider(env, self);
  // Undoes the 2-point insets of trackRectForBounds:, so the rectangle passed in should be one
  // made that way.
  const float x = track.origin.x - 2, w = track.size.width + 4;
  const float span = s.maximum_value - s.minimum_value;
  // Bounds that are practically equal would divide by almost zero, so the thumb then rests at the
  // start. The value is the argument, limited to the range, not the one stored in the record.
  const float fraction = std::fabs(span) < 1.1920929e-7f ? 0.0f : clamp01((limit(s, value) - s.minimum_value) / span);
  const CGSize thumb = thumb_size(env, s.thumb_image);
  // For a track starting at 2 and 196 wide, x is 0 and w is 200; value 5 in a range of 0 to 10
  // puts the centre at 11.5 + 0.5 * 177 = 100.
  const float cx = x + thumb.width / 2 + fraction * std::max(w - thumb.width, 0.0f);
  const float mid_y = track.origin.y + track.size.height / 2;
  return {{cx - thumb.width / 2, mid_y - thumb.height / 2}, thumb};
}

void UISlider_drawRect(Environment& env, GuestAddr self, GuestAddr, CGRect) {
  GuestAddr ctx = ui_graphics_current_context(env);
  if (!ctx) return;
  // Draws from a copy of the record, so one set of values serves the whole picture.
  const UiSliderState s = ui_ext_slider(env, self);
  const CGRect bounds = ui_drawn_bounds(env, self);
  const float mid_y = bounds.origin.y + bounds.size.height / 2;
  // The value images, at their own size at either end, centred on the track.
  if (s.minimum_value_image) {
    const CGSize is = value_image_size(env, s.minimum_value_image);
    ui_drawn_draw_image(env, ctx, {{bounds.origin.x, mid_y - is.height / 2}, is}, s.minimum_value_image, 1.0f);
  }
  if (s.maximum_value_image) {
    const CGSize is = value_image_size(env, s.maximum_value_image);
    ui_drawn_draw_image(env, ctx, {{bounds.origin.x + bounds.size.width - is.width, mid_y - is.height / 2}, is},
                        s.maximum_value_image, 1.0f);
  }
  CGRect b = track_area(env, s, bounds);
  float x = b.origin.x, w = b.size.width;
  float span = s.maximum_value - s.minimum_value;
  float fraction = std::fabs(span) < 1.1920929e-7f ? 0.0f : clamp01((s.value - s.minimum_value) / span);
  CGSize thumb = thumb_size(env, s.thumb_image);
  float tw = thumb.width, th = thumb.height;
  // The same travel as in thumbRectForBounds: and the reverse of track_touch. The drawing computes
  // it here and does not call the rectangle methods, so a change to the insets or the travel has
  // to be made in each place.
  float cx = x + tw / 2 + fraction * std::max(w - tw, 0.0f);
  // The filled part runs from the inset at the start to the thumb's centre and the other part from
  // there on, so the joint lies under the thumb. At the very start the width would be negative for
  // a thumb narrower than 4 points, hence the floor of 0.
  CGRect min_track{{x + 2, mid_y - 2}, {std::max(cx - x - 2, 0.0f), 4}};
  // A track image takes the place of the colour and is drawn into the same rectangle, 4 points
  // high.
  if (s.minimum_track_image)
    ui_drawn_draw_image(env, ctx, min_track, s.minimum_track_image, 1.0f);
  else
    cg_fill_rect_rgba(env, ctx, min_track, ui_drawn_color(env, s.minimum_track_tint_color, {0.16f, 0.45f, 0.88f, 1}));
  CGRect max_track{{cx, mid_y - 2}, {std::max(x + w - 2 - cx, 0.0f), 4}};
  if (s.maximum_track_image)
    ui_drawn_draw_image(env, ctx, max_track, s.maximum_track_image, 1.0f);
  else
    cg_fill_rect_rgba(env, ctx, max_track, ui_drawn_color(env, s.maximum_track_tint_color, {0.72f, 0.73f, 0.76f, 1}));
  CGRect t{{cx - tw / 2, mid_y - th / 2}, {tw, th}};
  if (s.thumb_image) {
    ui_drawn_draw_image(env, ctx, t, s.thumb_image, 1.0f);
    // An image brings its own look, so the rim and the tint below are left out.
    return;
  }
  // A darker disc half a point larger on every side is painted first; the part the thumb leaves
  // uncovered is its rim.
  cg_fill_ellipse_rgba(env, ctx, {{t.origin.x - 0.5f, t.origin.y - 0.5f}, {tw + 1, th + 1}}, {0.55f, 0.56f, 0.60f, 1});
  cg_fill_ellipse_rgba(env, ctx, t, ui_drawn_color(env, s.thumb_tint_color, {0.98f, 0.98f, 0.98f, 1}));
}

// The list names the object fields of the record that this class retains. A retained field added
// to the record has to be added here too.
void UISlider_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  ui_drawn_dealloc<UiSliderState, &UiSliderState::minimum_track_tint_color, &UiSliderState::maximum_track_tint_color,
                   &UiSliderState::thumb_tint_color, &UiSliderState::thumb_image, &UiSliderState::minimum_track_image,
                   &UiSliderState::maximum_track_image, &UiSliderState::minimum_value_image,
                   &UiSliderState::maximum_value_image>(env, self, "UIControl");
}

// The width asked, as high as the thumb (23 points by default).
CGSize UISlider_sizeThatFits(Environment& env, GuestAddr self, GuestAddr, CGSize asked) {
  // A slider without a record is measured as one without a thumb image, giving the default height
  // of 23.
  const UiSliderState* s = objc_record_peek<UiSliderState>(env, self);
  return {asked.width, thumb_size(env, s ? s->thumb_image : 0).height};
}

// Several selectors share a handler or a field: continuous and isContinuous run the same function,
// and currentThumbImage reads the field that thumbImageForState: returns. The setters that retain
// an object are not marked leaf, while the plain number setters are.
constexpr HostMethod kSliderMethods[] = {
    {"initWithFrame:", host_fn<&UISlider_initWithFrame>},
    {"initWithCoder:", host_fn<&UISlider_initWithCoder>},
    {"sizeThatFits:", host_fn<&UISlider_sizeThatFits>},
    {"value", host_fn<&UISlider_value>, HostCallKind::leaf},
    {"setValue:", host_fn<&UISlider_setValue>, HostCallKind::leaf},
    {"setValue:animated:", host_fn<&UISlider_setValueAnimated>, HostCallKind::leaf},
    {"minimumValue", host_fn<&UISlider_minimumValue>, HostCallKind::leaf},
    {"setMinimumValue:", host_fn<&set_bound<&UiSliderState::minimum_value>>, HostCallKind::leaf},
    {"maximumValue", host_fn<&UISlider_maximumValue>, HostCallKind::leaf},
    {"setMaximumValue:", host_fn<&set_bound<&UiSliderState::maximum_value>>, HostCallKind::leaf},
    {"isContinuous", host_fn<&UISlider_isContinuous>, HostCallKind::leaf},
    {"continuous", host_fn<&UISlider_isContinuous>, HostCallKind::leaf},
    {"setContinuous:", host_fn<&UISlider_setContinuous>, HostCallKind::leaf},
    {"isTracking", host_fn<&UISlider_isTracking>, HostCallKind::leaf},
    {"minimumTrackTintColor", host_fn<&ui_drawn_get_object<UiSliderState, &UiSliderState::minimum_track_tint_color>>, HostCallKind::leaf},
    {"setMinimumTrackTintColor:", host_fn<&ui_drawn_set_retained<UiSliderState, &UiSliderState::minimum_track_tint_color>>},
    {"maximumTrackTintColor", host_fn<&ui_drawn_get_object<UiSliderState, &UiSliderState::maximum_track_tint_color>>, HostCallKind::leaf},
    {"setMaximumTrackTintColor:", host_fn<&ui_drawn_set_retained<UiSliderState, &UiSliderState::maximum_track_tint_color>>},
    {"thumbTintColor", host_fn<&ui_drawn_get_object<UiSliderState, &UiSliderState::thumb_tint_color>>, HostCallKind::leaf},
    {"setThumbTintColor:", host_fn<&ui_drawn_set_retained<UiSliderState, &UiSliderState::thumb_tint_color>>},
    {"thumbImageForState:", host_fn<&image_for_state<&UiSliderState::thumb_image>>, HostCallKind::leaf},
    {"setThumbImage:forState:", host_fn<&set_image_for_state<&UiSliderState::thumb_image>>},
    {"minimumTrackImageForState:", host_fn<&image_for_state<&UiSliderState::minimum_track_image>>, HostCallKind::leaf},
    {"setMinimumTrackImage:forState:", host_fn<&set_image_for_state<&UiSliderState::minimum_track_image>>},
    {"maximumTrackImageForState:", host_fn<&image_for_state<&UiSliderState::maximum_track_image>>, HostCallKind::leaf},
    {"setMaximumTrackImage:forState:", host_fn<&set_image_for_state<&UiSliderState::maximum_track_image>>},
    {"currentThumbImage", host_fn<&ui_drawn_get_object<UiSliderState, &UiSliderState::thumb_image>>, HostCallKind::leaf},
    {"minimumValueImage", host_fn<&ui_drawn_get_object<UiSliderState, &UiSliderState::minimum_value_image>>, HostCallKind::leaf},
    {"setMinimumValueImage:", host_fn<&ui_drawn_set_retained<UiSliderState, &UiSliderState::minimum_value_image>>},
    {"maximumValueImage", host_fn<&ui_drawn_get_object<UiSliderState, &UiSliderState::maximum_value_image>>, HostCallKind::leaf},
    {"setMaximumValueImage:", host_fn<&ui_drawn_set_retained<UiSliderState, &UiSliderState::maximum_value_image>>},
    {"currentMinimumTrackImage", host_fn<&ui_drawn_get_object<UiSliderState, &UiSliderState::minimum_track_image>>, HostCallKind::leaf},
    {"currentMaximumTrackImage", host_fn<&ui_drawn_get_object<UiSliderState, &UiSliderState::maximum_track_image>>, HostCallKind::leaf},
    {"minimumValueImageRectForBounds:", host_fn<&UISlider_minimumValueImageRectForBounds>, HostCallKind::leaf},
    {"maximumValueImageRectForBounds:", host_fn<&UISlider_maximumValueImageRectForBounds>, HostCallKind::leaf},
    {"trackRectForBounds:", host_fn<&UISlider_trackRectForBounds>, HostCallKind::leaf},
    {"thumbRectForBounds:trackRect:value:", host_fn<&UISlider_thumbRectForBounds>, HostCallKind::leaf},
    {"drawRect:", host_fn<&UISlider_drawRect>},
    {"touchesBegan:withEvent:", host_fn<&UISlider_touchesBegan>},
    {"touchesMoved:withEvent:", host_fn<&UISlider_touchesMoved>},
    {"touchesEnded:withEvent:", host_fn<&UISlider_touchesEnded>},
    {"touchesCancelled:withEvent:", host_fn<&UISlider_touchesCancelled>},
    {"dealloc", host_fn<&UISlider_dealloc>},
};

// The superclass is the one that the initialisers and dealloc above pass on to.
constexpr HostClassDescriptor kSliderClasses[] = {
    {"UISlider", {}, kSliderMethods, "UIControl"},
};

}  // namespace

// Refers to a constant array with static storage, so the caller may keep the span.
std::span<const HostClassDescriptor> uikit_slider_classes() { return kSliderClasses; }

}  // namespace vh
