// UIImageView: its record in the content views' map, the images' retain rules and the clock-driven
// image animation.
#include "runtime/uikit/imageview.h"
#include "runtime/uikit/image.h"

#include <cmath>
#include <limits>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/coder.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/content_state.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/drawn_control.h"
#include "runtime/uikit/view.h"

namespace vh {

namespace {

// The record for writing: the compositor draws what it holds, so a look counts as a change.
UiImageViewState& rec(Environment& env, GuestAddr view) {
  ui_note_screen_change(env);
  // A view without a record gets a default one here, which the initialisers rely on. The reference
  // points into the map, so take it after calls that might change the map.
  return ui_content_views_state(env).image_views[view];
}

// An image's size in points: pixels over its scale (at least 0.01); (0, 0) without image state.
CGSize point_size(Environment& env, GuestAddr image) {
  std::optional<UiDrawnImage> i = ui_drawn_image(env, image);
  if (!i) return {};
  // fmax also turns a NaN scale into 0.01, so the division is always by a positive number. A 200 ×
  // 100 pixel image at scale 2 measures 100 × 50 points.
  float scale = std::fmax(i->scale, 0.01f);
  return {i->pixel_width / scale, i->pixel_height / scale};
}

// The current animation frame's image, ending a finished animation; 0 for none.
// The frames that play: the highlighted ones while highlighted, when there are any.
GuestAddr playing_images(const UiImageViewState& r) {
  // A highlighted view without highlighted frames falls back to the normal ones; the result is 0
  // when it has neither.
  return r.highlighted && r.highlighted_animation_images ? r.highlighted_animation_images : r.animation_images;
}
// The picture the view shows when its frames do not play, and whether it is an animated image.
GuestAddr shown_image(const UiImageViewState& r) {
  return r.highlighted && r.highlighted_image ? r.highlighted_image : r.image;
}
bool shown_image_animated(Environment& env, const UiImageViewState& r) {
  // The flag is tested first, so a view known to hold still images skips the lookup of the image
  // itself.
  return r.may_animate && ui_image_is_animated(env, shown_image(r));
}
GuestAddr animation_frame(Environment& env, GuestAddr view, UiImageViewState& r) {
  if (!r.animating || !playing_images(r)) return 0;
  // The values used below come from a copy, because r may point into the map and the calls that
  // follow could change it.
  const UiImageViewState copy = r;
  std::vector<GuestAddr> images = ns_array_to_vec(env, playing_images(copy));
  std::optional<uint64_t> i = ui_image_animation_frame(env_monotonic_seconds(env) - copy.start_time,
                                                       copy.animation_duration, images.size(),
                                                       copy.animation_repeat_count);
  // The index is already reduced modulo the number of frames, so it is within the array.
  if (i) return images[*i];
  // No index although there are frames means the repeats are used up, so the animation ends here,
  // when somebody asks for a frame, and not by a timer. An empty array leaves the flag set. The
  // record is looked up afresh, and doing so also notes the screen change back to the still
  // picture.
  if (!images.empty()) rec(env, view).animating = false;
  return 0;
}

GuestAddr UIImageView_initWithFrame(Environment& env, GuestAddr self, GuestAddr, CGRect frame) {
  // The superclass may answer another object or 0, so everything after this works on obj and not
  // on self.
  GuestAddr obj = ui_view_super_send(env, self, "initWithFrame:", ui_rect_words(frame));
  if (!obj) return 0;
  rec(env, obj);
  // Image views ignore touches unless the app turns interaction on. The coder path does not do
  // this and keeps what the superclass set up.
  if (UiViewState* s = objc_host_object_get_uiview(objc_runtime(env), obj)) s->user_interaction_enabled = false;
  return obj;
}

// Stores a retained object in one of the record's fields, releasing what it replaces; the object
// already stored changes nothing.
void store_retained(Environment& env, GuestAddr self, GuestAddr UiImageViewState::*field, GuestAddr value) {
  // Leaving before rec is called means that setting the same image again notes no screen change. A
  // view without a record goes on and gets one.
  if (const UiImageViewState* now = ui_content_views_state(env).image_views.find(self); now && now->*field == value)
    return;
  // Retained before the old object is released, in case the old one was what kept the new one
  // alive.
  objc_retain(env, value);
  // Worked out before the record's reference is taken. When env_plain_engine answers true, any
  // stored value counts as possibly animated, and the check at drawing time decides.
  const bool may_animate = env_plain_engine(env) || ui_image_is_animated(env, value);
  UiImageViewState& r = rec(env, self);
  GuestAddr old = r.*field;
  r.*field = value;
  // Bit 1 stands for the normal image and bit 2 for the highlighted one, so replacing one keeps
  // what is known of the other. With both set (3), storing a still normal image leaves 2. Any
  // other field gives bit 0, which changes nothing.
  const uint8_t bit = field == &UiImageViewState::image ? 1 : field == &UiImageViewState::highlighted_image ? 2 : 0;
  r.may_animate = uint8_t(may_animate ? r.may_animate | bit : r.may_animate & ~bit);
  // The release comes last, when the record already names the new object, so code run by a dealloc
  // finds it consistent.
  objc_release(env, old);
}

GuestAddr init_with_images(Environment& env, GuestAddr self, GuestAddr image, GuestAddr highlighted, bool both) {
  // The view takes its size from the normal image alone; without an image the frame is empty. The
  // frame goes through the initWithFrame: message, so a subclass's override runs, and the images
  // are stored afterwards in the object it answers.
  CGSize size = point_size(env, image);
  GuestAddr obj =
      objc_send_message(env, self, objc_intern_selector(env, "initWithFrame:"), ui_rect_words({{0, 0}, size})).first;
  if (!obj) return 0;
  store_retained(env, obj, &UiImageViewState::image, image);
  if (both) store_retained(env, obj, &UiImageViewState::highlighted_image, highlighted);
  return obj;
}
GuestAddr UIImageView_initWithImage(Environment& env, GuestAddr self, GuestAddr, GuestAddr image) {
  return init_with_images(env, self, image, 0, false);
}
GuestAddr UIImageView_initWithImageHighlighted(Environment& env, GuestAddr self, GuestAddr, GuestAddr image,
                                               GuestAddr highlighted) {
  return init_with_images(env, self, image, highlighted, true);
}

GuestAddr UIImageView_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  GuestAddr obj = ui_view_super_send(env, self, "initWithCoder:", {coder});
  if (!obj) return 0;
  rec(env, obj);
  // Each key is optional: one that is missing or decodes to nothing leaves its image unset.
  for (const char* key : {"UIImage", "UIHighlightedImage"}) {
    std::optional<ArchiveValue> v = ns_coder_lookup_key(env, coder, key);
    GuestAddr image = v ? ns_coder_decode_object_value(env, coder, *v) : 0;
    // The third letter tells the keys apart: 'I' in UIImage, 'H' in UIHighlightedImage. Sending
    // the setter as a message lets a subclass's override see the image, and the setter takes the
    // view's own reference.
    if (image)
      objc_send_message(env, obj, objc_intern_selector(env, key[2] == 'I' ? "setImage:" : "setHighlightedImage:"),
                        {image});
  }
  return obj;
}

template <GuestAddr UiImageViewState::*F>
GuestAddr get_object(Environment& env, GuestAddr self, GuestAddr) {
  // Answers the record's object without retaining it; the view keeps its reference.
  return rec(env, self).*F;
}
template <GuestAddr UiImageViewState::*F>
void set_retained(Environment& env, GuestAddr self, GuestAddr, GuestAddr value) {
  store_retained(env, self, F, value);
}

bool UIImageView_isHighlighted(Environment& env, GuestAddr self, GuestAddr) { return rec(env, self).highlighted; }
void UIImageView_setHighlighted(Environment& env, GuestAddr self, GuestAddr, uint32_t on) {
  // Any nonzero argument counts as on. An unchanged value returns before a screen change is noted.
  if (const UiImageViewState* now = ui_content_views_state(env).image_views.find(self);
      now && now->highlighted == (on != 0))
    return;
  rec(env, self).highlighted = on != 0;
}
template <GuestAddr UiImageViewState::*F>
void set_copied(Environment& env, GuestAddr self, GuestAddr, GuestAddr images) {
  // The copy arrives with a reference the record takes over, so it is not retained again. Later
  // changes to an app's mutable array do not reach the view. Null clears the frames.
  GuestAddr copy = images ? objc_send_message(env, images, objc_intern_selector(env, "copy"), {}).first : 0;
  // Taken only after the copy message, which can run app code that changes the records.
  UiImageViewState& r = rec(env, self);
  GuestAddr old = r.*F;
  r.*F = copy;
  objc_release(env, old);
}
double UIImageView_animationDuration(Environment& env, GuestAddr self, GuestAddr) {
  return rec(env, self).animation_duration;
}
void UIImageView_setAnimationDuration(Environment& env, GuestAddr self, GuestAddr, double d) {
  // The start time stays, so a running animation jumps to where the new duration puts it: one
  // second into 4 frames, a change from 2 to 4 seconds moves it from frame 2 to frame 1.
  rec(env, self).animation_duration = d;
}
int32_t UIImageView_animationRepeatCount(Environment& env, GuestAddr self, GuestAddr) {
  return rec(env, self).animation_repeat_count;
}
void UIImageView_setAnimationRepeatCount(Environment& env, GuestAddr self, GuestAddr, int32_t n) {
  rec(env, self).animation_repeat_count = n;
}
void UIImageView_startAnimating(Environment& env, GuestAddr self, GuestAddr) {
  UiImageViewState& r = rec(env, self);
  // Starting a running animation again does not rewind it.
  if (r.animating) return;
  r.animating = true;
  r.start_time = env_monotonic_seconds(env);
}
void UIImageView_stopAnimating(Environment& env, GuestAddr self, GuestAddr) { rec(env, self).animating = false; }
bool UIImageView_isAnimating(Environment& env, GuestAddr self, GuestAddr) {
  // Asks for the current frame instead of reading the flag, so an animation whose repeats have run
  // out answers false and is ended on the way. One started without frames also answers false.
  return animation_frame(env, self, rec(env, self)) != 0;
}
CGSize UIImageView_sizeThatFits(Environment& env, GuestAddr self, GuestAddr, CGSize) {
  // The offered size is ignored, and so is the highlighted image.
  return point_size(env, rec(env, self).image);
}
void UIImageView_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // The record leaves the map before its objects are released, so nothing those releases run can
  // find images that are being freed. The superclass's dealloc comes last, as it ends the view
  // itself.
  if (std::optional<UiImageViewState> r = ui_content_views_state(env).image_views.take(self)) {
    objc_release(env, r->image);
    objc_release(env, r->highlighted_image);
    objc_release(env, r->animation_images);
    objc_release(env, r->highlighted_animation_images);
  }
  ui_view_super_send(env, self, "dealloc");
}

using S = UiImageViewState;
// The methods marked leaf just read or write the record or the clock; those that send messages,
// retain or release objects, or read images and arrays are not marked.
constexpr HostMethod kImageviewMethods[] = {
    {"initWithFrame:", host_fn<&UIImageView_initWithFrame>},
    {"initWithImage:", host_fn<&UIImageView_initWithImage>},
    {"initWithImage:highlightedImage:", host_fn<&UIImageView_initWithImageHighlighted>},
    {"initWithCoder:", host_fn<&UIImageView_initWithCoder>},
    {"image", host_fn<&get_object<&S::image>>, HostCallKind::leaf},
    {"setImage:", host_fn<&set_retained<&S::image>>},
    {"highlightedImage", host_fn<&get_object<&S::highlighted_image>>, HostCallKind::leaf},
    {"setHighlightedImage:", host_fn<&set_retained<&S::highlighted_image>>},
    {"isHighlighted", host_fn<&UIImageView_isHighlighted>, HostCallKind::leaf},
    {"setHighlighted:", host_fn<&UIImageView_setHighlighted>, HostCallKind::leaf},
    {"animationImages", host_fn<&get_object<&S::animation_images>>, HostCallKind::leaf},
    {"setAnimationImages:", host_fn<&set_copied<&S::animation_images>>},
    {"highlightedAnimationImages", host_fn<&get_object<&S::highlighted_animation_images>>, HostCallKind::leaf},
    {"setHighlightedAnimationImages:", host_fn<&set_copied<&S::highlighted_animation_images>>},
    {"animationDuration", host_fn<&UIImageView_animationDuration>, HostCallKind::leaf},
    {"setAnimationDuration:", host_fn<&UIImageView_setAnimationDuration>, HostCallKind::leaf},
    {"animationRepeatCount", host_fn<&UIImageView_animationRepeatCount>, HostCallKind::leaf},
    {"setAnimationRepeatCount:", host_fn<&UIImageView_setAnimationRepeatCount>, HostCallKind::leaf},
    {"startAnimating", host_fn<&UIImageView_startAnimating>, HostCallKind::leaf},
    {"stopAnimating", host_fn<&UIImageView_stopAnimating>, HostCallKind::leaf},
    {"isAnimating", host_fn<&UIImageView_isAnimating>},
    {"sizeThatFits:", host_fn<&UIImageView_sizeThatFits>},
    {"dealloc", host_fn<&UIImageView_dealloc>},
};

constexpr HostClassDescriptor kImageviewClasses[] = {
    {"UIImageView", {}, kImageviewMethods, "UIView"},
};

}  // namespace

std::optional<uint64_t> ui_image_animation_frame(double t, double duration, uint64_t n, int32_t repeat) {
  if (n == 0) return std::nullopt;
  // A duration of 0, a negative one or NaN gives each frame a thirtieth of a second, so 15 frames
  // take half a second.
  double d = duration > 0 ? duration : double(n) / 30.0;
  // A repeat count of 0 or less loops for ever. With a duration of 0.5 and 2 repeats, the
  // animation is over from t = 1.0 on.
  if (repeat > 0 && t >= double(repeat) * d) return std::nullopt;
  // Counts frames since the start over all loops: t = 0.75 with 4 frames in 0.5 seconds gives 6,
  // and the remainder below makes that frame 2.
  double product = std::floor(t / d * double(n));
  uint64_t index = 0;
  // Converting a double beyond the 64-bit range is undefined, so such a count saturates. Negative
  // and NaN products fail both tests and leave frame 0.
  if (product >= 18446744073709551615.0) index = std::numeric_limits<uint64_t>::max();
  else if (product > 0) index = uint64_t(product);
  return index % n;
}

namespace {

// The picture of a view whose frames play or whose image may be an animated one.
[[gnu::noinline]] GuestAddr moving_picture(Environment& env, GuestAddr view, UiImageViewState* r) {
  if (r->animating && playing_images(*r)) {
    if (GuestAddr frame = animation_frame(env, view, *r)) return frame;
    // animation_frame may have changed the map, so the old pointer is not used again. With the
    // animation over, the view falls through to its still picture.
    r = ui_content_views_state(env).image_views.find(view);
    if (!r) return 0;
  }
  // An animated image plays its frames in a loop for as long as it is shown.
  GuestAddr shown = shown_image(*r);
  if (!shown_image_animated(env, *r)) return shown;
  // Uses the clock itself and not a start time of the view, so views asked at the same moment show
  // the same frame of a shared image.
  return ui_image_animated_frame(env, shown, env_monotonic_seconds(env));
}

}  // namespace

GuestAddr ui_image_view_displayed_image(Environment& env, GuestAddr view) {
  // Uses find and not rec, so that drawing a view neither creates a record nor counts as a screen
  // change.
  UiImageViewState* r = ui_content_views_state(env).image_views.find(view);
  if (!r) return 0;
  // A still picture (the compositor asks for it every frame) is answered without the clock.
  if (!r->animating && !r->may_animate) [[likely]]
    return shown_image(*r);
  return moving_picture(env, view, r);
}

bool ui_image_view_animating(Environment& env, GuestAddr view) {
  const UiImageViewState* r = ui_content_views_state(env).image_views.find(view);
  if (!r) return false;
  bool moves = (r->animating && playing_images(*r)) || shown_image_animated(env, *r);
  // A picture that cannot show (hidden, out of every window, covered) moves nothing on screen.
  return moves && ui_view_seen(env, view);
}

std::span<const HostClassDescriptor> uikit_image_view_classes() { return kImageviewClasses; }

}  // namespace vh
