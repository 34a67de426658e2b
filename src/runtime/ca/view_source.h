// What Core Animation reads of the framework that keeps the views. A view-backed layer's
// geometry and appearance are its view's, and the compositor draws the view tree with the
// pictures the views show: the view's record is declared here and kept by UIKit, and the rest
// comes through CaViewSource, a table of functions UIKit fills when the process is assembled
// (uikit_install_ca_view_source). Core Animation includes nothing of UIKit.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/cg/geometry.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;
struct HostWindow;
struct CgImageState;
struct UiViewPresentation;  // runtime/ca/compositor.h

// The deepest view tree the walks accept; deeper trees are a fatal guest error.
inline constexpr uint32_t kUiViewMaxDepth = 4096;

// A view's record: its place in the tree, its geometry and what it shows.
struct UiViewState {
  std::vector<GuestAddr> subviews;  // back to front, each retained
  CGRect bounds;
  CGPoint center;
  CGAffineTransform transform;
  GuestAddr superview = 0;  // not retained
  GuestAddr layer = 0;      // owns the layer's +1
  float alpha = 1.0f;
  GuestAddr background_color = 0;  // retained
  uint32_t tag = 0;
  uint32_t autoresizing_mask = 0;
  uint32_t content_mode = 0;
  GuestAddr view_controller = 0;  // not retained
  bool hidden = false;
  bool opaque = true;
  bool user_interaction_enabled = true;
  bool multiple_touch_enabled = false;
  bool autoresizes_subviews = true;
  bool clips_to_bounds = false;
  bool needs_layout = true;
  bool needs_display = true;
};
VH_HOST_STATE_SHOWN(UiViewState, uiview)
VH_HOST_STATE_ACCESSORS(UiViewState, uiview)

// The tile the screen repeats for a colour drawn as a pattern: RGBA bytes, unpremultiplied, opaque,
// one pixel a point.
struct CaPatternTile {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// The calls Core Animation makes into UIKit. Every entry is filled before the app runs.
struct CaViewSource {
  // The host window the frames go to (nullptr before it opens) and the interface orientation
  // (1-4).
  HostWindow* (*host_window)(Environment& env) = nullptr;
  uint32_t (*interface_orientation)(Environment& env) = nullptr;
  // The windows to compose, back to front.
  const std::vector<GuestAddr>& (*windows)(Environment& env) = nullptr;
  // The modal overlay (alerts, action sheets, the keyboard): whether it must be drawn again, and
  // its drawing over the composed frame.
  bool (*overlay_needs_redraw)(Environment& env) = nullptr;
  bool (*overlay_shown)(Environment& env) = nullptr;
  void (*draw_overlay)(Environment& env) = nullptr;
  // Whether views are being animated by UIView animations now, and the in-flight values of a view.
  bool (*view_animations_running)(Environment& env) = nullptr;
  bool (*view_presentation)(Environment& env, GuestAddr view, UiViewPresentation& out) = nullptr;
  // Before each frame: spinning activity indicators ask for their next picture.
  void (*before_frame)(Environment& env) = nullptr;
  // The view's frame (from bounds, center and transform) and its setting.
  CGRect (*view_frame)(Environment& env, GuestAddr view) = nullptr;
  void (*set_view_frame)(Environment& env, GuestAddr view, CGRect frame) = nullptr;
  // The current UIGraphics context stack, for drawRect: into the compositor's bitmaps.
  // The push retains the context; the pop takes off its topmost occurrence (when the drawing
  // code left it there) and releases it.
  void (*push_graphics_context)(Environment& env, GuestAddr context) = nullptr;
  void (*pop_graphics_context)(Environment& env, GuestAddr context) = nullptr;
  // The image an image view shows (0 for any other view) and whether it animates its images.
  GuestAddr (*displayed_image)(Environment& env, GuestAddr view) = nullptr;
  bool (*image_view_animating)(Environment& env, GuestAddr view) = nullptr;
  // A UIImage's CGImage and scale, its stretch caps, and its pixels stretched to a size.
  std::optional<std::pair<GuestAddr, float>> (*image_lookup)(Environment& env, GuestAddr image) = nullptr;
  std::optional<std::pair<float, float>> (*image_caps)(Environment& env, GuestAddr image) = nullptr;
  std::optional<CgImageState> (*image_rgba_pixels)(Environment& env, GuestAddr image, uint32_t width,
                                                   uint32_t height) = nullptr;
  // The tile of a system colour that the phone draws as a pattern (the grouped table background's
  // pinstripes, the flipside and textured greys); none for any other colour.
  std::optional<CaPatternTile> (*color_tile)(Environment& env, GuestAddr color) = nullptr;
  // The CGImage and scale (1 when not positive) of the pattern image of a UIColor made from one;
  // none for any other colour.
  std::optional<std::pair<GuestAddr, float>> (*color_pattern)(Environment& env, GuestAddr color) = nullptr;
  // The view tree's dump on the console, beside a screenshot.
  void (*dump_view_tree)(Environment& env) = nullptr;
};

// The Environment's table (empty until UIKit fills it).
CaViewSource& ca_view_source(Environment& env);

}  // namespace vh
