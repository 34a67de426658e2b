// Store records of Core Animation: layer properties with the standalone sublayers, attached animations, shape layers.
// Object fields are guest addresses (0 nil), retained only where marked; flags are 0 or 1;
// tri-states are 0 NO, 1 YES, 2 not set. The owners give the fields their behaviour.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/cg/geometry.h"
#include "runtime/objc/records.h"

namespace vh {

// One standalone sublayer: the layer (retained) and how many subviews of the parent's view lay
// below it when it was inserted (0 when the parent backs no view).
struct CaSublayerEntry {
  GuestAddr layer = 0;
  uint64_t subview_slot = 0;
};

// CAGradientLayer values; present is 1 for a gradient layer (the other fields are set by its init).
struct CaGradientState {
  uint32_t present = 0;
  CGPoint start_point;
  CGPoint end_point;
  GuestAddr colors = 0;     // retained while present
  GuestAddr locations = 0;  // retained while present
  uint32_t version = 0;
};

struct CaLayerProperties {
  std::vector<CaSublayerEntry> sublayers;
  CaGradientState gradient;
  CGRect bounds;
  CGPoint position;
  CGPoint anchor_point{0.5f, 0.5f};
  CGAffineTransform transform;
  float opacity = 1.0f;
  GuestAddr background_color = 0;  // retained
  float corner_radius = 0.0f;
  float border_width = 0.0f;
  GuestAddr border_color = 0;  // retained
  float z_position = 0.0f;
  GuestAddr superlayer = 0;
  GuestAddr name = 0;  // retained
  GuestAddr delegate = 0;
  GuestAddr mask = 0;              // retained
  GuestAddr contents_gravity = 0;  // retained
  GuestAddr magnification_filter = 0;  // retained; nil reads as the linear filter
  GuestAddr minification_filter = 0;   // retained; nil reads as the linear filter
  CGSize shadow_offset{0.0f, -3.0f};
  GuestAddr shadow_color = 0;  // retained
  float shadow_opacity = 0.0f;
  float shadow_radius = 3.0f;
  bool hidden = false;
  bool masks_to_bounds = false;
  bool double_sided = true;  // NO: the layer's own drawing is left out while its back faces the viewer
  // Kept and answered: the media timing, the layout and display settings, the contents'
  // sub-rectangles, the action and style dictionaries.
  GuestAddr actions = 0;         // copied
  GuestAddr style = 0;           // copied
  GuestAddr layout_manager = 0;  // retained
  GuestAddr shadow_path = 0;     // retained
  GuestAddr fill_mode = 0;       // copied; nil reads as "removed"
  GuestAddr gradient_type = 0;   // CAGradientLayer's type, copied; nil reads as "axial"
  GuestAddr undefined_values = 0;  // retained NSMutableDictionary: the values of keys no property has
  CGRect contents_rect{{0, 0}, {1, 1}};
  CGRect contents_center{{0, 0}, {1, 1}};
  double begin_time = 0;
  double duration = 0;
  double time_offset = 0;
  double repeat_duration = 0;
  float repeat_count = 0;
  float speed = 1;
  float anchor_point_z = 0;
  float minification_filter_bias = 0;
  float rasterization_scale = 1;
  uint32_t autoresizing_mask = 0;
  uint32_t edge_antialiasing_mask = 15;
  std::array<float, 16> sublayer_transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  bool autoreverses = false;
  bool geometry_flipped = false;
  bool needs_display_on_bounds_change = false;
  bool needs_layout = false;
  bool should_rasterize = false;
};
VH_OBJC_RECORD_WITH_TAKE(CaLayerProperties, ca_layer_properties, ca_take_layer_properties)

// The animated key paths, by code.
enum class CaKeyPath : uint8_t {
  Position, PositionX, PositionY, Opacity, Transform, TransformScale, TransformScaleX, TransformScaleY,
  TransformRotation, TransformTranslationX, TransformTranslationY, TransformTranslation, Bounds, BoundsSize,
  CornerRadius, ZPosition, BackgroundColor, StrokeStart, StrokeEnd,
};
enum class CaCalculationMode : uint8_t { Linear, Discrete, Cubic };

// A timing function's inner control points c1x, c1y, c2x, c2y.
using CaTimingPoints = std::array<float, 4>;

// The snapshot addAnimation:forKey: takes of a property animation; values are lists of floats
// laid out by the key path, an absent value standing for the model value when evaluated.
struct CaAnimationEntry {
  std::vector<std::optional<std::vector<float>>> values;
  std::vector<float> key_times;
  std::vector<CaTimingPoints> timing_functions;
  double duration = 0.25;
  double repeat_count = 0;
  double repeat_duration = 0;
  double speed = 1;
  double time_offset = 0;
  std::optional<CaTimingPoints> timing_function;
  GuestAddr delegate = 0;  // not retained (the animation copy holds it)
  bool autoreverses = false;
  bool fill_backwards = false;
  bool fill_forwards = false;
  bool removed_on_completion = true;
  bool additive = false;
  CaCalculationMode calculation_mode = CaCalculationMode::Linear;
  CaKeyPath key_path = CaKeyPath::Position;
  double begin = 0;
  GuestAddr key = 0;                 // a copy of the key, owned; 0 for none
  GuestAddr animation = 0;           // the private copy, owned
  GuestAddr presentation_color = 0;  // owned; made by the presentation step
  bool started = false;
  uint64_t serial = 0;  // identifies the entry across callbacks
};

struct CaLayerAnimations {
  std::vector<CaAnimationEntry> entries;  // oldest first
};
VH_OBJC_RECORD_WITH_TAKE(CaLayerAnimations, ca_layer_animations, ca_take_layer_animations)

struct CaShapeLayerProperties {
  GuestAddr path = 0;          // retained
  GuestAddr fill_color = 0;    // retained; init sets opaque black
  GuestAddr stroke_color = 0;  // retained
  float line_width = 1.0f;
  float stroke_start = 0.0f;
  float stroke_end = 1.0f;
  float miter_limit = 10.0f;
  float line_dash_phase = 0.0f;
  GuestAddr line_dash_pattern = 0;  // copied
  GuestAddr line_cap = 0;           // copied
  GuestAddr line_join = 0;          // copied
  GuestAddr fill_rule = 0;          // copied
};
VH_OBJC_RECORD_WITH_TAKE(CaShapeLayerProperties, ca_shape_layer_properties, ca_take_shape_layer_properties)

}  // namespace vh
