// Store records of GLKit: GLKViewController pacing and GLKView drawables. Their deallocs take them with objc_record_take<R>.
// Object fields are guest addresses (0 nil), retained only where marked; flags are 0 or 1;
// tri-states are 0 NO, 1 YES, 2 not set. The owners give the fields their behaviour.
#pragma once
#include <cstdint>
#include "runtime/objc/records.h"

namespace vh {

struct GlkViewControllerState {
  double first_resume_time = -1.0;  // negative: never
  double last_resume_time = -1.0;
  double last_update_time = -1.0;
  double last_draw_time = -1.0;
  double time_since_last_update = 0.0;
  double time_since_last_draw = 0.0;
  double next_frame_time = 0.0;
  GuestAddr delegate = 0;
  int32_t preferred_frames_per_second = 30;
  int32_t frames_displayed = 0;
  bool paused = false;
  bool pause_on_will_resign_active = true;
  bool resume_on_did_become_active = true;
};
VH_OBJC_RECORD(GlkViewControllerState, glk_view_controller_record)

struct GlkViewState {
  GuestAddr context = 0;  // an EAGLContext, retained
  GuestAddr delegate = 0;
  int32_t drawable_color_format = 0;
  int32_t drawable_depth_format = 0;
  int32_t drawable_stencil_format = 0;
  int32_t drawable_multisample = 0;
  uint32_t framebuffer = 0;  // GL names, 0 without a drawable
  uint32_t color_renderbuffer = 0;
  uint32_t depth_renderbuffer = 0;
  int32_t drawable_width = 0;
  int32_t drawable_height = 0;
  bool enable_set_needs_display = true;
};
VH_OBJC_RECORD(GlkViewState, glk_view_record)

}  // namespace vh
