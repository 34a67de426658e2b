// UIKit content views' state in the Environment: the scroll views with a running offset
// animation and the image views' records. Included by the scroll-view and image-view modules.
#pragma once
#include <cstdint>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/flat_map.h"

namespace vh {

struct Environment;

// One UIImageView's images and animation.
struct UiImageViewState {
  bool animating = false;
  double start_time = 0.0;          // monotonic seconds; meaningful only while animating
  double animation_duration = 0.0;  // 0 or less: N / 30 seconds for N images
  GuestAddr image = 0;              // retained
  GuestAddr highlighted_image = 0;  // retained
  // Which of image (1) and highlighted_image (2) may be animated images, noted as they are stored
  // (an image is made animated or still and stays so; the plain engine notes every image), so the
  // compositor's question for the shown picture each frame asks the image only then.
  uint8_t may_animate = 0;
  GuestAddr animation_images = 0;   // an owned copy of the array given
  GuestAddr highlighted_animation_images = 0;  // the same, played while highlighted
  int32_t animation_repeat_count = 0;  // 0 or less repeats for ever
  bool highlighted = false;
};

struct UiContentViewsState {
  // Scroll views whose offset animation runs, in order; each entry holds one reference.
  std::vector<GuestAddr> animating_scroll_views;
  // UIImageView -> its record.
  FlatMap<GuestAddr, UiImageViewState> image_views;
};

UiContentViewsState& ui_content_views_state(Environment& env);

}  // namespace vh
