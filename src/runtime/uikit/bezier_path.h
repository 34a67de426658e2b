// UIBezierPath: a CGPath object it owns (one reference) with its drawing properties, drawn into
// the current UIGraphics context.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

// A UIBezierPath: the CGPath object it owns (one reference) and its drawing properties.
struct UiBezierPathState {
  GuestAddr path = 0;
  float line_width = 1.0f;
  uint32_t line_cap_style = 0;
  uint32_t line_join_style = 0;
  float miter_limit = 10.0f;
  float flatness = 0.6f;
  bool uses_even_odd_fill_rule = false;
  std::vector<float> line_dash;  // lengths in points, on and off in turn; empty for a solid line
  float line_dash_phase = 0.0f;
};
VH_HOST_STATE_ACCESSORS(UiBezierPathState, uibezierpath)

std::span<const HostClassDescriptor> uikit_bezier_path_classes();

}  // namespace vh
