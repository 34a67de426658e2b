// Store records of UIImage: the orientation a CGImage was wrapped with, and the stretch caps.
// Object fields are guest addresses (0 nil), retained only where marked; flags are 0 or 1;
// tri-states are 0 NO, 1 YES, 2 not set. The owners give the fields their behaviour.
#pragma once
#include <cstdint>
#include "runtime/objc/records.h"

namespace vh {

struct UiImageOrientationState {
  int32_t set = 0;          // 1 once the constructor stored an image
  GuestAddr kept_image = 0;  // a CGImage, retained
  uint32_t orientation = 0;  // UIImageOrientation
};
VH_OBJC_RECORD_WITH_TAKE(UiImageOrientationState, ui_ext_image_scale_orientation, ui_ext_take_image_scale_orientation)

// The caps (the stretchable form's left and top; the resizable form's four insets, whose middle
// is tiled), and what an animated image or an identified one carries beside its first frame.
struct UiImageCapsState {
  float left_cap_width = 0.0f;
  float top_cap_height = 0.0f;
  float bottom_cap = 0.0f;
  float right_cap = 0.0f;
  int32_t tiled = 0;                   // 1 for resizableImageWithCapInsets:'s tiled middle
  GuestAddr images = 0;                // an animated image's frames, an NSArray, retained
  double duration = 0;                 // an animated image's seconds for one pass of its frames
  GuestAddr accessibility_identifier = 0;  // an NSString copy, retained
};
VH_OBJC_RECORD_WITH_TAKE(UiImageCapsState, ui_ext_image_caps, ui_ext_take_image_caps)

}  // namespace vh
