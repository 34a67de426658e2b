// Core Animation layers: CALayer's geometry, tree and appearance methods and CAGradientLayer.
// A layer that backs a view answers and changes its geometry, opacity, hidden flag and
// background colour through the view (UiViewState, UIView messages); a standalone layer keeps
// them in its CaLayerProperties (records/layer.h), together with its standalone sublayers.
// The core methods (init, contents, contentsScale, opaque, setNeedsDisplay, dealloc) are the
// views' (view.cpp); the methods here join the same class as a category.
#pragma once
#include <string_view>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/foundation/geometry_values.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;
struct CaGradientState;

// One colour stop of a gradient, as the compositor draws it.
struct CaGradientStop {
  float location = 0;
  float red = 0, green = 0, blue = 0, alpha = 0;
};

// The walks up the superlayer chain look at no more than this many layers.
inline constexpr uint32_t kCaMarkMaxLayers = 64;

// Sets the needs-display flag of the nearest view at or above the layer: the layer's own view,
// or that of the first view-backed ancestor within kCaMarkMaxLayers layers.
void ca_layer_mark_needs_display(Environment& env, GuestAddr layer);
// Puts the child under the parent at the index (none: on top). A view-backed child moves its
// view under the parent's view instead; under a standalone parent that is fatal. A nil child
// changes nothing.
void ca_layer_insert_sublayer(Environment& env, GuestAddr parent, GuestAddr child, std::optional<uint32_t> index);
// Takes a standalone layer out of its superlayer's list; answers whether it had one. No
// reference changes hands: the caller releases the list's reference.
bool ca_layer_detach(Environment& env, GuestAddr layer);
// A layer's geometry as its methods answer it: a view-backed layer's is its view's (anchored at
// the centre of its bounds, as views are), a standalone layer's its own.
struct CaLayerGeometry {
  CGRect bounds;
  CGPoint position;
  CGPoint anchor{0.5f, 0.5f};
  CGAffineTransform transform;
  float opacity = 1;
  bool hidden = false;
};
CaLayerGeometry ca_layer_geometry(Environment& env, GuestAddr layer);
// The map from a layer's own coordinates to its superlayer's.
CGAffineTransform ca_layer_to_superlayer(const CaLayerGeometry& g);
// The superlayer as -superlayer answers it (the backing layer of a view's superview).
GuestAddr ca_layer_superlayer(Environment& env, GuestAddr layer);
// The layers -sublayers lists: a view's subviews' layers, then the standalone ones.
std::vector<GuestAddr> ca_layer_sublayer_list(Environment& env, GuestAddr layer);

// ca_layer_dealloc_state (layer_state.h) ends a layer's records: its animations (a hook), then
// its CaLayerProperties, releasing what it owns; its sublayers become free layers.

// The gradient's stops in the app's order (unsorted): one per colour.
std::vector<CaGradientStop> ca_gradient_stops(Environment& env, const CaGradientState& gradient);
// The gradient as width × height premultiplied RGBA bytes, row 0 the top of the layer; none
// when it has no stop.
std::optional<std::vector<uint8_t>> ca_gradient_rasterise(Environment& env, const CaGradientState& gradient,
                                                          uint32_t width, uint32_t height);
// The pixels from stops already made (the host side of ca_gradient_rasterise).
std::optional<std::vector<uint8_t>> ca_gradient_rasterise_stops(std::vector<CaGradientStop> stops,
                                                                const CaGradientState& gradient, uint32_t width,
                                                                uint32_t height);

std::span<const HostCategoryDescriptor> ca_layer_categories();
// The rest of CALayer's members and QuartzCore's NSValue category (layer_members.cpp).
std::span<const HostCategoryDescriptor> ca_layer_member_categories();
// NSCoding of layers, animations and timing functions (coding.cpp).
std::span<const HostCategoryDescriptor> ca_coding_categories();
// renderInContext: (layer_render.cpp).
std::span<const HostCategoryDescriptor> ca_layer_render_categories();
std::span<const HostClassDescriptor> ca_layer_classes();
// CALayer itself and CAEAGLLayer (layer_core.cpp).
std::span<const HostClassDescriptor> ca_layer_core_classes();

}  // namespace vh
