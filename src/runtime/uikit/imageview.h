// UIImageView: an image, a highlighted image and timed animation images, shown by the
// compositor through ui_image_view_displayed_image; the view draws nothing itself.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// The image the view shows now: the running animation's frame, else the highlighted image when
// highlighted and set, else the image; 0 for none and for objects that are not image views.
GuestAddr ui_image_view_displayed_image(Environment& env, GuestAddr view);

// The index of the animation frame shown `t` seconds after the start, for `n` images over
// `duration` seconds (0 or less: n / 30) repeated `repeat` times (0 or less: for ever); none once
// the repeats have run out (or n is 0).
// Whether the view runs an image animation (its picture then changes with the clock).
bool ui_image_view_animating(Environment& env, GuestAddr view);

std::optional<uint64_t> ui_image_animation_frame(double t, double duration, uint64_t n, int32_t repeat);

std::span<const HostClassDescriptor> uikit_image_view_classes();

}  // namespace vh
