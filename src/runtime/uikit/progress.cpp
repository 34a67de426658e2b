// UIProgressView: a bar filled from the left by a progress between 0 and 1.
#include <algorithm>

#include "runtime/abi/adapter.h"
#include "runtime/cg/paint.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/drawn_control.h"
#include "runtime/uikit/exports.h"
#include "runtime/uikit/records/controls.h"
#include "runtime/uikit/view.h"

namespace vh {

namespace {

// The bar style is 11 points high, every other style 9.
float style_height(int32_t style) { return style == 1 ? 11.0f : 9.0f; }

// Style 1 gives a view of 150 by 11 points at 0,0, any other style 150 by 9. From here on obj is
// used and not self, because the superclass's initializer may answer with another object, or with
// 0 when it fails.
GuestAddr UIProgress_initWithStyle(Environment& env, GuestAddr self, GuestAddr, int32_t style) {
  CGRect frame{{0, 0}, {150.0f, style_height(style)}};
  GuestAddr obj = ui_class_super_send(env, "UIView", "initWithFrame:", self, ui_rect_words(frame)).first;
  if (!obj) return 0;
  ui_ext_progress_view(env, obj).progress_view_style = style;
  ui_drawn_finish_init(env, obj, &ui_drawn_make_record<UiProgressViewState>);
  return obj;
}
// The frame is taken as it is; its height is not adjusted to the style.
GuestAddr UIProgress_initWithFrame(Environment& env, GuestAddr self, GuestAddr, CGRect frame) {
  return ui_drawn_init_with_frame(env, "UIView", self, frame, &ui_drawn_make_record<UiProgressViewState>);
}

// Without a record it answers 0 and makes none.
float UIProgress_progress(Environment& env, GuestAddr self, GuestAddr) {
  const UiProgressViewState* s = objc_record_peek<UiProgressViewState>(env, self);
  return s ? s->progress : 0.0f;
}
void UIProgress_setProgress(Environment& env, GuestAddr self, GuestAddr, float p) {
  // Limits the value to the range 0 to 1: -0.5 is stored as 0 and 1.5 as 1.
  const float v = p < 0 ? 0.0f : (p > 1 ? 1.0f : p);
  // An unchanged value costs no redraw. The test uses the limited value, so setting 1.5 on a full
  // bar also stops here.
  if (const UiProgressViewState* now = objc_record_peek<UiProgressViewState>(env, self); now && ui_same_value(now->progress, v)) return;
  ui_ext_progress_view(env, self).progress = v;
  ui_mark_for_display(env, self);
}
// The flag is ignored: the new value shows at the next drawing.
void UIProgress_setProgressAnimated(Environment& env, GuestAddr self, GuestAddr sel, float p, uint32_t) {
  UIProgress_setProgress(env, self, sel, p);
}
// The width asked, the style's height.
CGSize UIProgress_sizeThatFits(Environment& env, GuestAddr self, GuestAddr, CGSize asked) {
  const UiProgressViewState* s = objc_record_peek<UiProgressViewState>(env, self);
  // Without a record the style counts as 0. Asked for 200 by 50, the bar style answers 200 by 11.
  return {asked.width, style_height(s ? s->progress_view_style : 0)};
}
int32_t UIProgress_style(Environment& env, GuestAddr self, GuestAddr) { return ui_ext_progress_view(env, self).progress_view_style; }
void UIProgress_setStyle(Environment& env, GuestAddr self, GuestAddr, int32_t style) {
  // Setting the same style again needs no redraw. A change leaves the frame alone; the new height
  // shows up only in what sizeThatFits: answers.
  if (const UiProgressViewState* now = objc_record_peek<UiProgressViewState>(env, self); now && now->progress_view_style == style) return;
  ui_ext_progress_view(env, self).progress_view_style = style;
  ui_mark_for_display(env, self);
}

// Paints from back to front: a border colour over the whole bounds, the track one point inside it,
// then the filled part and its highlight. Each layer relies on covering the one before.
void UIProgress_drawRect(Environment& env, GuestAddr self, GuestAddr, CGRect) {
  GuestAddr ctx = ui_graphics_current_context(env);
  if (!ctx) return;
  const UiProgressViewState* found = objc_record_peek<UiProgressViewState>(env, self);
  // Works on a copy; a view without a record is drawn with the defaults and gets none made.
  const UiProgressViewState s = found ? *found : UiProgressViewState{};
  // The bar style has a darker default track than the other styles.
  CgColorValue track_default = found && s.progress_view_style == 1 ? CgColorValue{0.35f, 0.38f, 0.42f, 1}
                                                                   : CgColorValue{0.82f, 0.83f, 0.85f, 1};
  CgColorValue track = ui_drawn_color(env, s.track_tint_color, track_default);
  CgColorValue fill = ui_drawn_color(env, s.progress_tint_color, {0.16f, 0.45f, 0.88f, 1});
  CGRect b = ui_drawn_bounds(env, self);
  // Only a one point rim of this stays visible once the opaque default track is painted over it.
  cg_fill_rect_rgba(env, ctx, b, {0.45f, 0.47f, 0.50f, 1});
  // Bounds of 150 by 9 give 148 by 7 at 1,1. The max keeps bounds narrower than 2 points from
  // yielding a negative size.
  CGRect inner{{b.origin.x + 1, b.origin.y + 1}, {std::max(b.size.width - 2, 0.0f), std::max(b.size.height - 2, 0.0f)}};
  if (s.track_image)
    ui_drawn_draw_image(env, ctx, inner, s.track_image, 1.0f);
  else
    cg_fill_rect_rgba(env, ctx, inner, track);
  // A progress of 0.25 on an inner width of 148 fills 37 points.
  float pw = (found ? s.progress : 0.0f) * inner.size.width;
  // Written as a negation so that a width that is not a number ends here too, with just the track
  // drawn.
  if (!(pw > 0)) return;
  // An image takes the place of both the fill colour and the highlight, hence the early return.
  if (s.progress_image) {
    ui_drawn_draw_image(env, ctx, {inner.origin, {pw, inner.size.height}}, s.progress_image, 1.0f);
    return;
  }
  cg_fill_rect_rgba(env, ctx, {inner.origin, {pw, inner.size.height}}, fill);
  // A faint white over the upper half, 3.5 of 7 points, gives the fill its gloss.
  cg_fill_rect_rgba(env, ctx, {inner.origin, {pw, inner.size.height * 0.5f}}, {1, 1, 1, 0.18f});
}

void UIProgress_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // Names the four members that the retaining setters in the table below store. A new member of
  // that kind belongs in this list as well, or its reference would not be given up with the view.
  ui_drawn_dealloc<UiProgressViewState, &UiProgressViewState::progress_tint_color, &UiProgressViewState::track_tint_color, &UiProgressViewState::progress_image, &UiProgressViewState::track_image>(env, self,
                                                                                                       "UIView");
}

// The colour and image properties have no functions of their own: the shared getter and setter
// templates are instantiated with the member to use. Their setters retain and release objects and
// are not marked leaf, unlike the getters.
constexpr HostMethod kProgressMethods[] = {
    {"initWithProgressViewStyle:", host_fn<&UIProgress_initWithStyle>},
    {"initWithFrame:", host_fn<&UIProgress_initWithFrame>},
    {"progress", host_fn<&UIProgress_progress>, HostCallKind::leaf},
    {"setProgress:", host_fn<&UIProgress_setProgress>, HostCallKind::leaf},
    {"setProgress:animated:", host_fn<&UIProgress_setProgressAnimated>, HostCallKind::leaf},
    {"progressViewStyle", host_fn<&UIProgress_style>, HostCallKind::leaf},
    {"sizeThatFits:", host_fn<&UIProgress_sizeThatFits>},
    {"setProgressViewStyle:", host_fn<&UIProgress_setStyle>, HostCallKind::leaf},
    {"progressTintColor", host_fn<&ui_drawn_get_object<UiProgressViewState, &UiProgressViewState::progress_tint_color>>, HostCallKind::leaf},
    {"setProgressTintColor:", host_fn<&ui_drawn_set_retained<UiProgressViewState, &UiProgressViewState::progress_tint_color>>},
    {"trackTintColor", host_fn<&ui_drawn_get_object<UiProgressViewState, &UiProgressViewState::track_tint_color>>, HostCallKind::leaf},
    {"setTrackTintColor:", host_fn<&ui_drawn_set_retained<UiProgressViewState, &UiProgressViewState::track_tint_color>>},
    {"progressImage", host_fn<&ui_drawn_get_object<UiProgressViewState, &UiProgressViewState::progress_image>>, HostCallKind::leaf},
    {"setProgressImage:", host_fn<&ui_drawn_set_retained<UiProgressViewState, &UiProgressViewState::progress_image>>},
    {"trackImage", host_fn<&ui_drawn_get_object<UiProgressViewState, &UiProgressViewState::track_image>>, HostCallKind::leaf},
    {"setTrackImage:", host_fn<&ui_drawn_set_retained<UiProgressViewState, &UiProgressViewState::track_image>>},
    {"drawRect:", host_fn<&UIProgress_drawRect>},
    {"dealloc", host_fn<&UIProgress_dealloc>},
};

constexpr HostClassDescriptor kProgressClasses[] = {
    {"UIProgressView", {}, kProgressMethods, "UIView"},
};

}  // namespace

// The table has static storage, so the caller may keep the span.
std::span<const HostClassDescriptor> uikit_progress_classes() { return kProgressClasses; }

}  // namespace vh
