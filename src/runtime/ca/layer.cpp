#include "runtime/ca/layer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <array>
#include <cstring>
#include <limits>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/cg/color.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/ca/layer_state.h"
#include "runtime/ca/quartz_anim.h"
#include "runtime/ca/records/layer.h"
#include "runtime/ca/view_source.h"

namespace vh {

namespace {

// ---- records ----

CaLayerState* layer_peek(Environment& env, GuestAddr layer) {
  return objc_host_object_get_calayer(objc_runtime(env), layer);
}
CaLayerState& layer_record(Environment& env, GuestAddr layer) {
  if (CaLayerState* l = layer_peek(env, layer)) return *l;
  return objc_host_object_insert_calayer(objc_runtime(env), layer, CaLayerState{});
}
// The view the layer backs, 0 for a standalone layer (decided anew on every call).
GuestAddr owner_of(Environment& env, GuestAddr layer) {
  const CaLayerState* l = layer_peek(env, layer);
  return l ? l->owner_view : 0;
}
UiViewState* view_peek(Environment& env, GuestAddr view) { return objc_host_object_get_uiview(objc_runtime(env), view); }
CaLayerProperties* props_peek(Environment& env, GuestAddr layer) { return objc_record_peek_mut<CaLayerProperties>(env, layer); }

template <GuestWordStruct T>
std::array<uint32_t, sizeof(T) / 4> words_of(const T& v) {
  std::array<uint32_t, sizeof(T) / 4> w;
  std::memcpy(w.data(), &v, sizeof(T));
  return w;
}
GuestWords send(Environment& env, GuestAddr obj, std::string_view sel, std::span<const uint32_t> args = {}) {
  return objc_send_message(env, obj, objc_intern_selector(env, sel), args);
}
GuestWords send1(Environment& env, GuestAddr obj, std::string_view sel, uint32_t arg) {
  return objc_send_message(env, obj, objc_intern_selector(env, sel), {arg});
}

// The marking walk from a layer whose owner and record the caller has already looked up.
void mark_from(Environment& env, GuestAddr layer, GuestAddr owner, const CaLayerProperties* p) {
  for (uint32_t steps = 0;; ++steps) {
    if (owner) {
      if (UiViewState* s = view_peek(env, owner)) s->needs_display = true;
      return;
    }
    if (!p || !p->superlayer || steps + 1 >= kCaMarkMaxLayers) return;
    layer = p->superlayer;
    owner = owner_of(env, layer);
    p = owner ? nullptr : props_peek(env, layer);
  }
}

// A retaining store into a field of the layer's record: the new object is retained before the
// old one is released, so storing the field's own value is safe.
void retaining_store(Environment& env, GuestAddr layer, GuestAddr CaLayerProperties::*field, GuestAddr obj) {
  if (obj) objc_retain(env, obj);
  CaLayerProperties& p = ca_layer_properties(env, layer);
  GuestAddr old = p.*field;
  p.*field = obj;
  if (old) objc_release(env, old);
}

bool is_identity(const CGAffineTransform& t) {
  return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == 0 && t.ty == 0;
}

void raise_gradient_version(CaLayerProperties& p) {
  if (p.gradient.present == 1) p.gradient.version++;
}

// ---- geometry ----

CGRect CALayer_bounds(Environment& env, GuestAddr self, GuestAddr) {
  if (GuestAddr v = owner_of(env, self)) {
    const UiViewState* s = view_peek(env, v);
    return s ? s->bounds : CGRect{};
  }
  const CaLayerProperties* p = props_peek(env, self);
  return p ? p->bounds : CGRect{};
}
void CALayer_setBounds(Environment& env, GuestAddr self, GuestAddr, CGRect r) {
  if (GuestAddr v = owner_of(env, self)) {
    send(env, v, "setBounds:", words_of(r));
    return;
  }
  CaLayerProperties& p = ca_layer_properties(env, self);
  p.bounds = r;
  raise_gradient_version(p);
  mark_from(env, self, 0, &p);
}
CGPoint CALayer_position(Environment& env, GuestAddr self, GuestAddr) {
  if (GuestAddr v = owner_of(env, self)) {
    const UiViewState* s = view_peek(env, v);
    return s ? s->center : CGPoint{};
  }
  const CaLayerProperties* p = props_peek(env, self);
  return p ? p->position : CGPoint{};
}
void CALayer_setPosition(Environment& env, GuestAddr self, GuestAddr, CGPoint pt) {
  if (GuestAddr v = owner_of(env, self)) {
    send(env, v, "setCenter:", words_of(pt));
    return;
  }
  CaLayerProperties& p = ca_layer_properties(env, self);
  p.position = pt;
  mark_from(env, self, 0, &p);
}
CGPoint CALayer_anchorPoint(Environment& env, GuestAddr self, GuestAddr) { return ca_layer_properties(env, self).anchor_point; }
void CALayer_setAnchorPoint(Environment& env, GuestAddr self, GuestAddr, CGPoint pt) {
  ca_layer_properties(env, self).anchor_point = pt;
  ca_layer_mark_needs_display(env, self);
}

CGAffineTransform CALayer_affineTransform(Environment& env, GuestAddr self, GuestAddr) {
  if (GuestAddr v = owner_of(env, self)) {
    const UiViewState* s = view_peek(env, v);
    return s ? s->transform : CGAffineTransform{};
  }
  return ca_layer_properties(env, self).transform;
}
void set_affine_transform(Environment& env, GuestAddr layer, const CGAffineTransform& t) {
  if (GuestAddr v = owner_of(env, layer)) {
    send(env, v, "setTransform:", words_of(t));
    return;
  }
  CaLayerProperties& p = ca_layer_properties(env, layer);
  p.transform = t;
  mark_from(env, layer, 0, &p);
}
void CALayer_setAffineTransform(Environment& env, GuestAddr self, GuestAddr, CGAffineTransform t) {
  set_affine_transform(env, self, t);
}
// The 2-D part of a 3-D transform and back: a, b, c, d, tx, ty are m11, m12, m21, m22, m41, m42.
CATransform3D widen(const CGAffineTransform& t) {
  CATransform3D m;
  m.m[0] = t.a, m.m[1] = t.b, m.m[4] = t.c, m.m[5] = t.d, m.m[12] = t.tx, m.m[13] = t.ty;
  return m;
}
CATransform3D CALayer_transform(Environment& env, GuestAddr self, GuestAddr) {
  return widen(CALayer_affineTransform(env, self, 0));
}
void CALayer_setTransform(Environment& env, GuestAddr self, GuestAddr, CATransform3D m) {
  set_affine_transform(env, self, CGAffineTransform{m.m[0], m.m[1], m.m[4], m.m[5], m.m[12], m.m[13]});
}

// The bounding box of the transformed bounds of a standalone layer; NaN coordinates are
// skipped, not propagated.
CGRect standalone_frame(const CaLayerProperties& p) {
  float w = p.bounds.size.width, h = p.bounds.size.height, ox = p.bounds.origin.x, oy = p.bounds.origin.y;
  float px = p.position.x, py = p.position.y, ax = p.anchor_point.x, ay = p.anchor_point.y;
  const CGAffineTransform& t = p.transform;
  if (is_identity(t)) return {{px - ax * w, py - ay * h}, {w, h}};
  float qx = ox + ax * w, qy = oy + ay * h;
  float min_x = std::numeric_limits<float>::max(), min_y = min_x, max_x = -min_x, max_y = -min_x;
  const float corners[4][2] = {{ox, oy}, {ox + w, oy}, {ox, oy + h}, {ox + w, oy + h}};
  for (const auto& k : corners) {
    float x = k[0] - qx, y = k[1] - qy;
    float mx = px + t.a * x + t.c * y + t.tx, my = py + t.b * x + t.d * y + t.ty;
    if (!std::isnan(mx)) min_x = std::min(min_x, mx), max_x = std::max(max_x, mx);
    if (!std::isnan(my)) min_y = std::min(min_y, my), max_y = std::max(max_y, my);
  }
  return {{min_x, min_y}, {max_x - min_x, max_y - min_y}};
}
CGRect CALayer_frame(Environment& env, GuestAddr self, GuestAddr) {
  if (GuestAddr v = owner_of(env, self)) return ca_view_source(env).view_frame(env, v);
  const CaLayerProperties* p = props_peek(env, self);
  return p ? standalone_frame(*p) : CGRect{};
}
void CALayer_setFrame(Environment& env, GuestAddr self, GuestAddr, CGRect f) {
  if (GuestAddr v = owner_of(env, self)) {
    ca_view_source(env).set_view_frame(env, v, f);
    return;
  }
  CaLayerProperties& p = ca_layer_properties(env, self);
  p.bounds.size = f.size;
  p.position = {f.origin.x + p.anchor_point.x * f.size.width, f.origin.y + p.anchor_point.y * f.size.height};
  raise_gradient_version(p);
  mark_from(env, self, 0, &p);
}

// ---- the tree ----

// The receiver of a tree method gets its records first.
CaLayerProperties& tree_receiver(Environment& env, GuestAddr self) {
  layer_record(env, self);
  return ca_layer_properties(env, self);
}
std::optional<size_t> find_sublayer(const CaLayerProperties& p, GuestAddr layer) {
  for (size_t i = 0; i < p.sublayers.size(); i++)
    if (p.sublayers[i].layer == layer) return i;
  return std::nullopt;
}

void CALayer_addSublayer(Environment& env, GuestAddr self, GuestAddr, GuestAddr layer) {
  tree_receiver(env, self);
  ca_layer_insert_sublayer(env, self, layer, std::nullopt);
}
void CALayer_insertSublayer_atIndex(Environment& env, GuestAddr self, GuestAddr, GuestAddr layer, uint32_t index) {
  tree_receiver(env, self);
  ca_layer_insert_sublayer(env, self, layer, index);
}
void CALayer_insertSublayer_above(Environment& env, GuestAddr self, GuestAddr, GuestAddr layer, GuestAddr sibling) {
  std::optional<size_t> at = find_sublayer(tree_receiver(env, self), sibling);
  ca_layer_insert_sublayer(env, self, layer, at ? std::optional<uint32_t>(uint32_t(*at + 1)) : std::nullopt);
}
void CALayer_insertSublayer_below(Environment& env, GuestAddr self, GuestAddr, GuestAddr layer, GuestAddr sibling) {
  std::optional<size_t> at = find_sublayer(tree_receiver(env, self), sibling);
  ca_layer_insert_sublayer(env, self, layer, uint32_t(at.value_or(0)));
}
void CALayer_replaceSublayer_with(Environment& env, GuestAddr self, GuestAddr, GuestAddr old_layer,
                                  GuestAddr new_layer) {
  // Replacing a layer by itself would insert it and then take it out again: it stays as it is.
  if (old_layer == new_layer) return;
  const CaLayerProperties* p = props_peek(env, self);
  std::optional<size_t> at = p ? find_sublayer(*p, old_layer) : std::nullopt;
  if (!at) return;
  ca_layer_insert_sublayer(env, self, new_layer, uint32_t(*at));
  if (ca_layer_detach(env, old_layer) && old_layer) objc_release(env, old_layer);
}
void CALayer_removeFromSuperlayer(Environment& env, GuestAddr self, GuestAddr) {
  if (GuestAddr v = owner_of(env, self)) {
    send(env, v, "removeFromSuperview");
    return;
  }
  if (ca_layer_detach(env, self)) objc_release(env, self);
}
std::vector<GuestAddr> sublayer_list(Environment& env, GuestAddr self) {
  std::vector<GuestAddr> ids;
  if (GuestAddr v = owner_of(env, self)) {
    if (const UiViewState* s = view_peek(env, v))
      for (GuestAddr sub : s->subviews)
        if (const UiViewState* c = view_peek(env, sub); c && c->layer) ids.push_back(c->layer);
  }
  if (const CaLayerProperties* p = props_peek(env, self))
    for (const CaSublayerEntry& e : p->sublayers) ids.push_back(e.layer);
  return ids;
}
GuestAddr CALayer_sublayers(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> ids = sublayer_list(env, self);
  if (ids.empty()) return 0;
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids));
}
GuestAddr CALayer_superlayer(Environment& env, GuestAddr self, GuestAddr) {
  if (GuestAddr v = owner_of(env, self)) {
    const UiViewState* s = view_peek(env, v);
    const UiViewState* parent = s && s->superview ? view_peek(env, s->superview) : nullptr;
    return parent ? parent->layer : 0;
  }
  return ca_layer_properties(env, self).superlayer;
}

// ---- appearance ----

template <class T, T CaLayerProperties::*F>
T field_get(Environment& env, GuestAddr self, GuestAddr) {
  return ca_layer_properties(env, self).*F;
}
template <class T, T CaLayerProperties::*F, bool Marks>
void field_set(Environment& env, GuestAddr self, GuestAddr, T v) {
  ca_layer_properties(env, self).*F = v;
  if constexpr (Marks) ca_layer_mark_needs_display(env, self);
}
template <bool CaLayerProperties::*F>
void flag_set(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  ca_layer_properties(env, self).*F = v != 0;
  ca_layer_mark_needs_display(env, self);
}
template <GuestAddr CaLayerProperties::*F, bool Marks>
void object_set(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  retaining_store(env, self, F, obj);
  if constexpr (Marks) ca_layer_mark_needs_display(env, self);
}

// The scaling filters are stored only: the compositor always scales contents linearly.
template <GuestAddr CaLayerProperties::*F>
GuestAddr filter_get(Environment& env, GuestAddr self, GuestAddr) {
  const GuestAddr filter = ca_layer_properties(env, self).*F;
  return filter ? filter : ns_string_intern(env, "linear");
}

float CALayer_opacity(Environment& env, GuestAddr self, GuestAddr) {
  if (GuestAddr v = owner_of(env, self)) {
    const UiViewState* s = view_peek(env, v);
    return s ? s->alpha : 1.0f;
  }
  return ca_layer_properties(env, self).opacity;
}
void CALayer_setOpacity(Environment& env, GuestAddr self, GuestAddr, float value) {
  if (GuestAddr v = owner_of(env, self)) {
    send1(env, v, "setAlpha:", std::bit_cast<uint32_t>(value));
    return;
  }
  field_set<float, &CaLayerProperties::opacity, true>(env, self, 0, value);
}
bool CALayer_isHidden(Environment& env, GuestAddr self, GuestAddr) {
  if (GuestAddr v = owner_of(env, self)) {
    const UiViewState* s = view_peek(env, v);
    return s && s->hidden;
  }
  return ca_layer_properties(env, self).hidden;
}
void CALayer_setHidden(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  if (GuestAddr v = owner_of(env, self)) {
    send1(env, v, "setHidden:", flag != 0 ? 1 : 0);
    return;
  }
  flag_set<&CaLayerProperties::hidden>(env, self, 0, flag);
}
GuestAddr CALayer_backgroundColor(Environment& env, GuestAddr self, GuestAddr) {
  if (GuestAddr v = owner_of(env, self)) {
    const UiViewState* s = view_peek(env, v);
    return s ? s->background_color : 0;
  }
  return ca_layer_properties(env, self).background_color;
}
void CALayer_setBackgroundColor(Environment& env, GuestAddr self, GuestAddr, GuestAddr color) {
  if (GuestAddr v = owner_of(env, self)) {
    // The view takes plain colours only; anything else becomes a fully transparent black.
    GuestAddr given = color;
    if (color && !cg_color_value(env, color)) {
      static constexpr uint32_t kZeros[4] = {0, 0, 0, 0};
      given = objc_send_class_message(env, "UIColor", "colorWithRed:green:blue:alpha:", kZeros).first;
    }
    send1(env, v, "setBackgroundColor:", given);
    return;
  }
  object_set<&CaLayerProperties::background_color, true>(env, self, 0, color);
}
GuestAddr CALayer_delegate(Environment& env, GuestAddr self, GuestAddr) {
  if (GuestAddr v = owner_of(env, self)) return v;
  return ca_layer_properties(env, self).delegate;
}

// ---- life cycle ----

GuestAddr CALayer_class_layer(Environment& env, GuestAddr cls, GuestAddr) {
  GuestAddr obj = send(env, cls, "alloc").first;
  GuestAddr made = send(env, obj, "init").first;
  return made ? objc_autorelease(env, made) : 0;
}

// ---- CAGradientLayer ----

constexpr CGPoint kGradientStart{0.5f, 0.0f};
constexpr CGPoint kGradientEnd{0.5f, 1.0f};

// The gradient part of the layer's record, made (version 1) when it is not there yet.
CaGradientState& gradient_of(Environment& env, GuestAddr layer) {
  CaGradientState& g = ca_layer_properties(env, layer).gradient;
  if (g.present == 0) g = CaGradientState{1, kGradientStart, kGradientEnd, 0, 0, 1};
  return g;
}
// A setter's gradient: an existing one with its version raised, or a new one at version 2.
CaGradientState& gradient_for_change(Environment& env, GuestAddr layer) {
  CaGradientState& g = ca_layer_properties(env, layer).gradient;
  if (g.present == 0)
    g = CaGradientState{1, kGradientStart, kGradientEnd, 0, 0, 2};
  else
    g.version++;
  return g;
}

GuestAddr CAGradientLayer_init(Environment& env, GuestAddr self, GuestAddr) {
  layer_record(env, self);
  gradient_of(env, self);
  return self;
}
GuestAddr CAGradientLayer_colors(Environment& env, GuestAddr self, GuestAddr) { return gradient_of(env, self).colors; }
GuestAddr CAGradientLayer_locations(Environment& env, GuestAddr self, GuestAddr) {
  return gradient_of(env, self).locations;
}
CGPoint CAGradientLayer_startPoint(Environment& env, GuestAddr self, GuestAddr) {
  return gradient_of(env, self).start_point;
}
CGPoint CAGradientLayer_endPoint(Environment& env, GuestAddr self, GuestAddr) { return gradient_of(env, self).end_point; }

template <GuestAddr CaGradientState::*F>
void gradient_array_set(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) {
  GuestAddr copy = array ? send(env, array, "copy").first : 0;
  CaGradientState& g = gradient_for_change(env, self);
  GuestAddr old = g.*F;
  g.*F = copy;
  if (old) objc_release(env, old);
  ca_layer_mark_needs_display(env, self);
}
template <CGPoint CaGradientState::*F>
void gradient_point_set(Environment& env, GuestAddr self, GuestAddr, CGPoint pt) {
  gradient_for_change(env, self).*F = pt;
  ca_layer_mark_needs_display(env, self);
}

// IEEE total order of floats as unsigned keys: negative NaNs first, then -inf ... -0, +0 ... +inf,
// positive NaNs last.
uint32_t total_order_key(float f) {
  uint32_t b = std::bit_cast<uint32_t>(f);
  return (b & 0x80000000u) ? ~b : (b | 0x80000000u);
}
float clamp01(float v) { return v > 0 ? (v < 1 ? v : 1) : 0; }  // NaN gives 0
// 0.5 + 255·A·c, clamped to 0..255 and truncated (A and c already in 0..1).
uint8_t colour_byte(float a, float c) {
  float b = 0.5f + 255.0f * a * c;
  return uint8_t(b < 255.0f ? b : 255.0f);
}

constexpr HostMethod kLayerClassMethods[] = {
    {"layer", host_fn<&CALayer_class_layer>},
};

// Leaf setters whose view-backed path sends a message do so before they change anything, so a
// send that needs guest code abandons the leaf call and it runs again on the ordinary path.
constexpr HostMethod kLayerMethods[] = {
    {"bounds", host_fn<&CALayer_bounds>, HostCallKind::leaf},
    {"setBounds:", host_fn<&CALayer_setBounds>},
    {"position", host_fn<&CALayer_position>, HostCallKind::leaf},
    {"setPosition:", host_fn<&CALayer_setPosition>, HostCallKind::leaf},
    {"anchorPoint", host_fn<&CALayer_anchorPoint>, HostCallKind::leaf},
    {"setAnchorPoint:", host_fn<&CALayer_setAnchorPoint>, HostCallKind::leaf},
    {"zPosition", host_fn<&field_get<float, &CaLayerProperties::z_position>>, HostCallKind::leaf},
    {"setZPosition:", host_fn<&field_set<float, &CaLayerProperties::z_position, true>>, HostCallKind::leaf},
    {"affineTransform", host_fn<&CALayer_affineTransform>, HostCallKind::leaf},
    {"setAffineTransform:", host_fn<&CALayer_setAffineTransform>},
    {"transform", host_fn<&CALayer_transform>, HostCallKind::leaf},
    {"setTransform:", host_fn<&CALayer_setTransform>},
    {"frame", host_fn<&CALayer_frame>, HostCallKind::leaf},
    {"setFrame:", host_fn<&CALayer_setFrame>},
    {"addSublayer:", host_fn<&CALayer_addSublayer>},
    {"insertSublayer:atIndex:", host_fn<&CALayer_insertSublayer_atIndex>},
    {"insertSublayer:above:", host_fn<&CALayer_insertSublayer_above>},
    {"insertSublayer:below:", host_fn<&CALayer_insertSublayer_below>},
    {"replaceSublayer:with:", host_fn<&CALayer_replaceSublayer_with>},
    {"removeFromSuperlayer", host_fn<&CALayer_removeFromSuperlayer>},
    {"sublayers", host_fn<&CALayer_sublayers>},
    {"superlayer", host_fn<&CALayer_superlayer>, HostCallKind::leaf},
    {"backgroundColor", host_fn<&CALayer_backgroundColor>, HostCallKind::leaf},
    {"setBackgroundColor:", host_fn<&CALayer_setBackgroundColor>},
    {"borderColor", host_fn<&field_get<GuestAddr, &CaLayerProperties::border_color>>, HostCallKind::leaf},
    {"setBorderColor:", host_fn<&object_set<&CaLayerProperties::border_color, true>>},
    {"borderWidth", host_fn<&field_get<float, &CaLayerProperties::border_width>>, HostCallKind::leaf},
    {"setBorderWidth:", host_fn<&field_set<float, &CaLayerProperties::border_width, true>>, HostCallKind::leaf},
    {"cornerRadius", host_fn<&field_get<float, &CaLayerProperties::corner_radius>>, HostCallKind::leaf},
    {"setCornerRadius:", host_fn<&field_set<float, &CaLayerProperties::corner_radius, true>>, HostCallKind::leaf},
    {"shadowColor", host_fn<&field_get<GuestAddr, &CaLayerProperties::shadow_color>>, HostCallKind::leaf},
    {"setShadowColor:", host_fn<&object_set<&CaLayerProperties::shadow_color, false>>},
    {"shadowOffset", host_fn<&field_get<CGSize, &CaLayerProperties::shadow_offset>>, HostCallKind::leaf},
    {"setShadowOffset:", host_fn<&field_set<CGSize, &CaLayerProperties::shadow_offset, false>>, HostCallKind::leaf},
    {"shadowOpacity", host_fn<&field_get<float, &CaLayerProperties::shadow_opacity>>, HostCallKind::leaf},
    {"setShadowOpacity:", host_fn<&field_set<float, &CaLayerProperties::shadow_opacity, false>>, HostCallKind::leaf},
    {"shadowRadius", host_fn<&field_get<float, &CaLayerProperties::shadow_radius>>, HostCallKind::leaf},
    {"setShadowRadius:", host_fn<&field_set<float, &CaLayerProperties::shadow_radius, false>>, HostCallKind::leaf},
    {"opacity", host_fn<&CALayer_opacity>, HostCallKind::leaf},
    {"setOpacity:", host_fn<&CALayer_setOpacity>},
    {"isHidden", host_fn<&CALayer_isHidden>, HostCallKind::leaf},
    {"setHidden:", host_fn<&CALayer_setHidden>},
    {"mask", host_fn<&field_get<GuestAddr, &CaLayerProperties::mask>>, HostCallKind::leaf},
    {"setMask:", host_fn<&object_set<&CaLayerProperties::mask, true>>},
    {"masksToBounds", host_fn<&field_get<bool, &CaLayerProperties::masks_to_bounds>>, HostCallKind::leaf},
    {"setMasksToBounds:", host_fn<&flag_set<&CaLayerProperties::masks_to_bounds>>, HostCallKind::leaf},
    {"isDoubleSided", host_fn<&field_get<bool, &CaLayerProperties::double_sided>>, HostCallKind::leaf},
    {"setDoubleSided:", host_fn<&flag_set<&CaLayerProperties::double_sided>>, HostCallKind::leaf},
    {"contentsGravity", host_fn<&field_get<GuestAddr, &CaLayerProperties::contents_gravity>>, HostCallKind::leaf},
    {"setContentsGravity:", host_fn<&object_set<&CaLayerProperties::contents_gravity, true>>},
    {"magnificationFilter", host_fn<&filter_get<&CaLayerProperties::magnification_filter>>},
    {"setMagnificationFilter:", host_fn<&object_set<&CaLayerProperties::magnification_filter, false>>},
    {"minificationFilter", host_fn<&filter_get<&CaLayerProperties::minification_filter>>},
    {"setMinificationFilter:", host_fn<&object_set<&CaLayerProperties::minification_filter, false>>},
    {"name", host_fn<&field_get<GuestAddr, &CaLayerProperties::name>>, HostCallKind::leaf},
    {"setName:", host_fn<&object_set<&CaLayerProperties::name, true>>},
    {"delegate", host_fn<&CALayer_delegate>, HostCallKind::leaf},
    {"setDelegate:", host_fn<&field_set<GuestAddr, &CaLayerProperties::delegate, false>>, HostCallKind::leaf},
};

constexpr HostMethod kGradientMethods[] = {
    {"init", host_fn<&CAGradientLayer_init>},
    {"colors", host_fn<&CAGradientLayer_colors>, HostCallKind::leaf},
    {"locations", host_fn<&CAGradientLayer_locations>, HostCallKind::leaf},
    {"startPoint", host_fn<&CAGradientLayer_startPoint>, HostCallKind::leaf},
    {"endPoint", host_fn<&CAGradientLayer_endPoint>, HostCallKind::leaf},
    {"setColors:", host_fn<&gradient_array_set<&CaGradientState::colors>>},
    {"setLocations:", host_fn<&gradient_array_set<&CaGradientState::locations>>},
    {"setStartPoint:", host_fn<&gradient_point_set<&CaGradientState::start_point>>, HostCallKind::leaf},
    {"setEndPoint:", host_fn<&gradient_point_set<&CaGradientState::end_point>>, HostCallKind::leaf},
};

constexpr HostCategoryDescriptor kLayerCategories[] = {
    {"CALayer", kLayerClassMethods, kLayerMethods},
};

constexpr HostClassDescriptor kLayerClasses[] = {
    {"CAGradientLayer", {}, kGradientMethods, "CALayer"},
};

}  // namespace

CaLayerGeometry ca_layer_geometry(Environment& env, GuestAddr layer) {
  CaLayerGeometry g;
  g.bounds = CALayer_bounds(env, layer, 0);
  g.position = CALayer_position(env, layer, 0);
  g.transform = CALayer_affineTransform(env, layer, 0);
  g.opacity = CALayer_opacity(env, layer, 0);
  g.hidden = CALayer_isHidden(env, layer, 0);
  if (!owner_of(env, layer))
    if (const CaLayerProperties* p = props_peek(env, layer)) g.anchor = p->anchor_point;
  return g;
}
CGAffineTransform ca_layer_to_superlayer(const CaLayerGeometry& g) {
  const CGAffineTransform& t = g.transform;
  float qx = g.bounds.origin.x + g.anchor.x * g.bounds.size.width;
  float qy = g.bounds.origin.y + g.anchor.y * g.bounds.size.height;
  return {t.a, t.b, t.c, t.d, g.position.x + t.tx - (t.a * qx + t.c * qy), g.position.y + t.ty - (t.b * qx + t.d * qy)};
}
GuestAddr ca_layer_superlayer(Environment& env, GuestAddr layer) {
  if (owner_of(env, layer)) return CALayer_superlayer(env, layer, 0);
  const CaLayerProperties* p = props_peek(env, layer);
  return p ? p->superlayer : 0;
}
std::vector<GuestAddr> ca_layer_sublayer_list(Environment& env, GuestAddr layer) { return sublayer_list(env, layer); }

void ca_layer_mark_needs_display(Environment& env, GuestAddr layer) {
  GuestAddr owner = owner_of(env, layer);
  mark_from(env, layer, owner, owner ? nullptr : props_peek(env, layer));
}

void ca_layer_insert_sublayer(Environment& env, GuestAddr parent, GuestAddr child, std::optional<uint32_t> index) {
  if (!child) return;
  GuestAddr child_view = layer_record(env, child).owner_view;
  ca_layer_properties(env, child);
  if (child_view) {
    GuestAddr parent_view = owner_of(env, parent);
    if (!parent_view)
      env_guest_crash(env, "CALayer: moving a view's backing layer under a standalone layer is not implemented yet");
    if (index)
      send(env, parent_view, "insertSubview:atIndex:", std::array<uint32_t, 2>{child_view, *index});
    else
      send1(env, parent_view, "addSubview:", child_view);
    return;
  }
  child = objc_retain(env, child);
  if (ca_layer_detach(env, child)) objc_release(env, child);
  uint64_t n = 0;
  if (GuestAddr parent_view = owner_of(env, parent))
    if (const UiViewState* s = view_peek(env, parent_view)) n = s->subviews.size();
  CaLayerProperties& p = ca_layer_properties(env, parent);
  size_t at = index ? std::min<size_t>(*index, p.sublayers.size()) : p.sublayers.size();
  p.sublayers.insert(p.sublayers.begin() + ptrdiff_t(at), CaSublayerEntry{child, index ? std::min<uint64_t>(*index, n) : n});
  ca_layer_properties(env, child).superlayer = parent;
  ca_layer_mark_needs_display(env, parent);
}

bool ca_layer_detach(Environment& env, GuestAddr layer) {
  GuestAddr parent = ca_layer_properties(env, layer).superlayer;
  if (!parent) return false;
  std::erase_if(ca_layer_properties(env, parent).sublayers, [&](const CaSublayerEntry& e) { return e.layer == layer; });
  ca_layer_properties(env, layer).superlayer = 0;
  ca_layer_mark_needs_display(env, parent);
  return true;
}

void ca_layer_dealloc_state(Environment& env, GuestAddr layer) {
  ca_layer_drop_animations(env, layer);
  std::optional<CaLayerProperties> p = ca_take_layer_properties(env, layer);
  if (!p) return;
  std::vector<GuestAddr> owned = {p->background_color, p->border_color, p->name,
                                  p->mask,             p->contents_gravity, p->shadow_color,
                                  p->magnification_filter, p->minification_filter, p->actions, p->style,
                                  p->layout_manager, p->shadow_path, p->fill_mode, p->gradient_type,
                                  p->undefined_values};
  if (p->gradient.present == 1) {
    owned.push_back(p->gradient.colors);
    owned.push_back(p->gradient.locations);
  }
  for (const CaSublayerEntry& e : p->sublayers) {
    if (CaLayerProperties* sub = props_peek(env, e.layer)) sub->superlayer = 0;
    owned.push_back(e.layer);
  }
  for (GuestAddr obj : owned)
    if (obj) objc_release(env, obj);
}

std::vector<CaGradientStop> ca_gradient_stops(Environment& env, const CaGradientState& gradient) {
  auto elements = [&](GuestAddr array) {
    // Anything but an array counts as none.
    if (!array || !objc_is_kind_of_class_named(env, array, "NSArray")) return std::vector<GuestAddr>{};
    return ns_array_to_vec(env, array);
  };
  std::vector<GuestAddr> colors = elements(gradient.colors);
  std::vector<float> locations;
  for (GuestAddr n : elements(gradient.locations)) {
    std::optional<NumberValue> v = ns_number_value_of(env, n);
    locations.push_back(v ? float(ns_number_to_double(*v)) : 0.0f);
  }
  size_t count = colors.size();
  std::vector<CaGradientStop> stops;
  stops.reserve(count);
  for (size_t i = 0; i < count; i++) {
    CaGradientStop s;
    if (i < locations.size())
      s.location = locations[i];
    else
      s.location = count < 2 ? 0.0f : float(i) / float(count - 1);
    if (const CgColorValue* c = cg_color_value(env, colors[i])) {
      s.red = c->r, s.green = c->g, s.blue = c->b, s.alpha = c->a;
    }
    stops.push_back(s);
  }
  return stops;
}

std::optional<std::vector<uint8_t>> ca_gradient_rasterise(Environment& env, const CaGradientState& gradient,
                                                          uint32_t width, uint32_t height) {
  return ca_gradient_rasterise_stops(ca_gradient_stops(env, gradient), gradient, width, height);
}

std::optional<std::vector<uint8_t>> ca_gradient_rasterise_stops(std::vector<CaGradientStop> stops,
                                                                const CaGradientState& gradient, uint32_t width,
                                                                uint32_t height) {
  if (stops.empty()) return std::nullopt;
  std::stable_sort(stops.begin(), stops.end(), [](const CaGradientStop& a, const CaGradientStop& b) {
    return total_order_key(a.location) < total_order_key(b.location);
  });
  float sx = gradient.start_point.x, sy = gradient.start_point.y;
  float dx = gradient.end_point.x - sx, dy = gradient.end_point.y - sy;
  float d = dx * dx + dy * dy;
  if (!(d > 0.000001f)) d = 0.000001f;
  const CaGradientStop& first = stops.front();
  const CaGradientStop& last = stops.back();
  auto colour_at = [&](float t) -> CaGradientStop {
    // A t that is not a number (from non-finite end points) takes the first stop's colour.
    if (std::isnan(t) || stops.size() == 1 || t <= first.location) return first;
    if (t >= last.location) return last;
    size_t k = 0;
    for (size_t i = 0; i + 1 < stops.size(); i++)
      if (stops[i].location <= t && t <= stops[i + 1].location) {
        k = i;
        break;
      }
    const CaGradientStop& a = stops[k];
    const CaGradientStop& b = stops[k + 1];
    float f = a.location < b.location ? (t - a.location) / (b.location - a.location) : 0.0f;
    return {t, a.red + (b.red - a.red) * f, a.green + (b.green - a.green) * f, a.blue + (b.blue - a.blue) * f,
            a.alpha + (b.alpha - a.alpha) * f};
  };
  std::vector<uint8_t> out(size_t(width) * height * 4);
  // t = ((x − sx)·dx + (y − sy)·dy) / D, with the column and row terms computed once each (the
  // same float operations, so the same results); a pixel whose t equals its left neighbour's
  // repeats its bytes, which makes axis-aligned gradients cheap.
  std::vector<float> column_terms(width);
  for (uint32_t c = 0; c < width; c++) column_terms[c] = ((float(c) + 0.5f) / float(width) - sx) * dx;
  uint8_t* px = out.data();
  for (uint32_t r = 0; r < height; r++) {
    float row_term = ((float(r) + 0.5f) / float(height) - sy) * dy;
    uint32_t last_t = 0;
    for (uint32_t c = 0; c < width; c++, px += 4) {
      float t = (column_terms[c] + row_term) / d;
      if (!std::isnan(t)) t = t < 0 ? 0 : (t > 1 ? 1 : t);
      uint32_t t_bits = std::bit_cast<uint32_t>(t);
      if (c > 0 && t_bits == last_t) {
        std::memcpy(px, px - 4, 4);
        continue;
      }
      last_t = t_bits;
      CaGradientStop col = colour_at(t);
      float a = clamp01(col.alpha);
      px[0] = colour_byte(a, clamp01(col.red));
      px[1] = colour_byte(a, clamp01(col.green));
      px[2] = colour_byte(a, clamp01(col.blue));
      px[3] = colour_byte(a, 1.0f);
    }
  }
  return out;
}

std::span<const HostCategoryDescriptor> ca_layer_categories() { return kLayerCategories; }
std::span<const HostClassDescriptor> ca_layer_classes() { return kLayerClasses; }

}  // namespace vh
