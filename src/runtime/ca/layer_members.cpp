// CALayer's other members, joined to the class as a category: the media timing and the display,
// layout and contents settings it keeps and answers, redisplay and layout requests, the actions
// search, point, rectangle and time conversion between layers, hit testing, the copies
// (initWithLayer:, presentationLayer) and setSublayers:. QuartzCore's NSValue category (transforms)
// is here too.
#include "runtime/ca/layer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/ca/compositor.h"
#include "runtime/ca/layer_state.h"
#include "runtime/ca/quartz_anim.h"
#include "runtime/ca/records/layer.h"
#include "runtime/ca/view_source.h"
#include "runtime/cg/geometry.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/value.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {
// A namespace of its own inside, so that the unity build's neighbours' file-local names do not meet these.
namespace layer_members {

using P = CaLayerProperties;

GuestAddr owner_view(Environment& env, GuestAddr layer) {
  const CaLayerState* l = objc_host_object_get_calayer(objc_runtime(env), layer);
  return l ? l->owner_view : 0;
}

template <class T, T P::*F>
T kept_get(Environment& env, GuestAddr self, GuestAddr) {
  return ca_layer_properties(env, self).*F;
}
template <class T, T P::*F>
void kept_set(Environment& env, GuestAddr self, GuestAddr, T v) {
  ca_layer_properties(env, self).*F = v;
}
template <bool P::*F>
bool kept_flag_get(Environment& env, GuestAddr self, GuestAddr) {
  return ca_layer_properties(env, self).*F;
}
template <bool P::*F>
void kept_flag_set(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  ca_layer_properties(env, self).*F = (v & 0xFF) != 0;
}
// An object kept retained, or as a copy of its own (copy answers +1), released when replaced.
template <GuestAddr P::*F, bool Copies>
void kept_object_set(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  GuestAddr kept = !obj ? 0 : Copies ? objc_send_named(env, obj, "copy", {}) : objc_retain(env, obj);
  P& p = ca_layer_properties(env, self);
  GuestAddr old = p.*F;
  p.*F = kept;
  if (old) objc_release(env, old);
}

GuestAddr CALayer_fillMode(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr mode = ca_layer_properties(env, self).fill_mode;
  return mode ? mode : ns_string_intern(env, "removed");
}
CATransform3D CALayer_sublayerTransform(Environment& env, GuestAddr self, GuestAddr) {
  CATransform3D t;
  std::copy_n(ca_layer_properties(env, self).sublayer_transform.begin(), 16, t.m);
  return t;
}
void CALayer_setSublayerTransform(Environment& env, GuestAddr self, GuestAddr, CATransform3D t) {
  std::copy_n(t.m, 16, ca_layer_properties(env, self).sublayer_transform.begin());
  ca_layer_mark_needs_display(env, self);
}

// ---- display and layout requests ----

bool CALayer_needsDisplay(Environment& env, GuestAddr self, GuestAddr) {
  if (GuestAddr v = owner_view(env, self)) {
    const UiViewState* s = objc_host_object_get_uiview(objc_runtime(env), v);
    return s && s->needs_display;
  }
  return compositor_state(env).redraw_layers.contains(self);
}
void CALayer_setNeedsDisplayInRect(Environment& env, GuestAddr self, GuestAddr, CGRect) {
  objc_send_named(env, self, "setNeedsDisplay", {});
}
// The layer's content is made again: by its delegate's displayLayer: when it has one, else by the
// compositor's drawing of the layer (drawInContext: or the delegate's drawLayer:inContext:) at the
// next frame.
void CALayer_display(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr delegate = objc_send_named(env, self, "delegate", {});
  if (delegate && !owner_view(env, self) && objc_responds_to_selector_named(env, delegate, "displayLayer:")) {
    compositor_state(env).redraw_layers.erase(self);
    objc_send_named(env, delegate, "displayLayer:", {self});
    return;
  }
  objc_send_named(env, self, "setNeedsDisplay", {});
}
void CALayer_displayIfNeeded(Environment& env, GuestAddr self, GuestAddr) {
  if (CALayer_needsDisplay(env, self, 0)) objc_send_named(env, self, "display", {});
}
// The default drawing: the delegate's drawLayer:inContext:, when it has one.
void CALayer_drawInContext(Environment& env, GuestAddr self, GuestAddr, GuestAddr ctx) {
  GuestAddr delegate = objc_send_named(env, self, "delegate", {});
  if (delegate && objc_responds_to_selector_named(env, delegate, "drawLayer:inContext:"))
    objc_send_named(env, delegate, "drawLayer:inContext:", {self, ctx});
}

// A view-backed layer's layout is its view's.
void CALayer_setNeedsLayout(Environment& env, GuestAddr self, GuestAddr) {
  if (GuestAddr v = owner_view(env, self)) {
    objc_send_named(env, v, "setNeedsLayout", {});
    return;
  }
  ca_layer_properties(env, self).needs_layout = true;
}
bool CALayer_needsLayout(Environment& env, GuestAddr self, GuestAddr) {
  if (GuestAddr v = owner_view(env, self)) {
    const UiViewState* s = objc_host_object_get_uiview(objc_runtime(env), v);
    return s && s->needs_layout;
  }
  return ca_layer_properties(env, self).needs_layout;
}
// The layout manager's layoutSublayersOfLayer:, else the delegate's.
void CALayer_layoutSublayers(Environment& env, GuestAddr self, GuestAddr) {
  if (GuestAddr v = owner_view(env, self)) {
    objc_send_named(env, v, "layoutSubviews", {});
    return;
  }
  const P& p = ca_layer_properties(env, self);
  GuestAddr manager = p.layout_manager, delegate = p.delegate;
  if (manager && objc_responds_to_selector_named(env, manager, "layoutSublayersOfLayer:"))
    objc_send_named(env, manager, "layoutSublayersOfLayer:", {self});
  else if (delegate && objc_responds_to_selector_named(env, delegate, "layoutSublayersOfLayer:"))
    objc_send_named(env, delegate, "layoutSublayersOfLayer:", {self});
}
void CALayer_layoutIfNeeded(Environment& env, GuestAddr self, GuestAddr) {
  if (GuestAddr v = owner_view(env, self)) {
    objc_send_named(env, v, "layoutIfNeeded", {});
    return;
  }
  P& p = ca_layer_properties(env, self);
  if (!p.needs_layout) return;
  p.needs_layout = false;
  objc_send_named(env, self, "layoutSublayers", {});
}
CGSize CALayer_preferredFrameSize(Environment& env, GuestAddr self, GuestAddr) {
  return ca_layer_geometry(env, self).bounds.size;
}

// The autoresizing of a standalone layer's sublayers when its bounds change from old_size: each
// flexible part of a sublayer's mask (left margin 1, width 2, right margin 4, bottom 8, height 16,
// top 32) takes its share of the change.
void resize_axis(float delta, bool min_flex, bool size_flex, bool max_flex, float& origin, float& size) {
  int parts = int(min_flex) + int(size_flex) + int(max_flex);
  if (parts == 0 || delta == 0) return;
  float share = delta / float(parts);
  if (min_flex) origin += share;
  if (size_flex) size += share;
}
void CALayer_resizeWithOldSuperlayerSize(Environment& env, GuestAddr self, GuestAddr, CGSize old_size) {
  GuestAddr parent = ca_layer_superlayer(env, self);
  if (!parent || owner_view(env, self)) return;
  CGSize now = ca_layer_geometry(env, parent).bounds.size;
  P& p = ca_layer_properties(env, self);
  uint32_t m = p.autoresizing_mask;
  CaLayerGeometry g = ca_layer_geometry(env, self);
  float x = g.position.x - p.anchor_point.x * g.bounds.size.width;
  float y = g.position.y - p.anchor_point.y * g.bounds.size.height;
  float w = g.bounds.size.width, h = g.bounds.size.height;
  resize_axis(now.width - old_size.width, m & 1, m & 2, m & 4, x, w);
  resize_axis(now.height - old_size.height, m & 8, m & 16, m & 32, y, h);
  P& q = ca_layer_properties(env, self);
  q.bounds.size = {w, h};
  q.position = {x + q.anchor_point.x * w, y + q.anchor_point.y * h};
  ca_layer_mark_needs_display(env, self);
}
void CALayer_resizeSublayersWithOldSize(Environment& env, GuestAddr self, GuestAddr, CGSize old_size) {
  const P* p = objc_record_peek<P>(env, self);
  if (!p) return;
  std::vector<GuestAddr> subs;
  for (const CaSublayerEntry& e : p->sublayers) subs.push_back(e.layer);
  for (GuestAddr s : subs) {
    const std::array<uint32_t, 2> words = {std::bit_cast<uint32_t>(old_size.width), std::bit_cast<uint32_t>(old_size.height)};
    objc_send_message(env, s, objc_intern_selector(env, "resizeWithOldSuperlayerSize:"), words);
  }
}

// ---- actions ----

GuestAddr null_is_nil(Environment& env, GuestAddr obj) {
  return obj && objc_is_kind_of_class_named(env, obj, "NSNull") ? 0 : obj;
}
GuestAddr lookup(Environment& env, GuestAddr dict, GuestAddr key) {
  if (!dict || !objc_responds_to_selector_named(env, dict, "objectForKey:")) return 0;
  return objc_send_named(env, dict, "objectForKey:", {key});
}
// The documented search: the delegate's actionForLayer:forKey:, the actions dictionary, the style
// dictionary's "actions", then +defaultActionForKey:; an NSNull on the way ends it with nil.
GuestAddr CALayer_actionForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  GuestAddr delegate = objc_send_named(env, self, "delegate", {});
  if (delegate && objc_responds_to_selector_named(env, delegate, "actionForLayer:forKey:"))
    if (GuestAddr a = objc_send_named(env, delegate, "actionForLayer:forKey:", {self, key})) return null_is_nil(env, a);
  const P& p = ca_layer_properties(env, self);
  GuestAddr actions = p.actions, style = p.style;
  if (GuestAddr a = lookup(env, actions, key)) return null_is_nil(env, a);
  for (uint32_t depth = 0; style && depth < kCaMarkMaxLayers; depth++) {
    if (GuestAddr a = lookup(env, lookup(env, style, ns_string_intern(env, "actions")), key)) return null_is_nil(env, a);
    style = lookup(env, style, ns_string_intern(env, "style"));
  }
  GuestAddr cls = env_memory(env).read_u32(self);
  return objc_send_named(env, cls, "defaultActionForKey:", {key});
}

// A key no property of the layer's class has: the layer keeps its value, as a key-value container
// does, and answers it; a key never set answers the class's default for it.
void CALayer_setValue_forUndefinedKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr value, GuestAddr key) {
  if (!key) return;
  GuestAddr dict = ca_layer_properties(env, self).undefined_values;
  if (!dict) {
    dict = objc_send_class_message(env, "NSMutableDictionary", "new", {}).first;
    ca_layer_properties(env, self).undefined_values = dict;
  }
  if (value)
    objc_send_named(env, dict, "setObject:forKey:", {value, key});
  else
    objc_send_named(env, dict, "removeObjectForKey:", {key});
}
GuestAddr CALayer_valueForUndefinedKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  if (!key) return 0;
  const P* p = objc_record_peek<P>(env, self);
  if (p && p->undefined_values)
    if (GuestAddr v = objc_send_named(env, p->undefined_values, "objectForKey:", {key})) return v;
  return objc_send_named(env, env_memory(env).read_u32(self), "defaultValueForKey:", {key});
}

// The documented defaults of the properties whose default is not zero or nil.
GuestAddr CALayer_class_defaultValueForKey(Environment& env, GuestAddr, GuestAddr, GuestAddr key) {
  if (!key) return 0;
  std::string k = ns_string_to_utf8(env, key);
  GuestAddr value_class = objc_class_by_name(env, "NSValue");
  auto floats = [&](std::initializer_list<float> v, std::string type) {
    std::vector<uint8_t> bytes(v.size() * 4);
    std::memcpy(bytes.data(), v.begin(), bytes.size());
    return ns_value_new_autoreleased(env, value_class, std::move(bytes), std::move(type));
  };
  if (k == "anchorPoint") return floats({0.5f, 0.5f}, std::string(CGPoint::objc_type));
  if (k == "shadowOffset") return floats({0.0f, -3.0f}, std::string(CGSize::objc_type));
  if (k == "transform" || k == "sublayerTransform")
    return floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, std::string(CATransform3D::objc_type));
  if (k == "contentsRect" || k == "contentsCenter") return floats({0, 0, 1, 1}, std::string(CGRect::objc_type));
  if (k == "opacity" || k == "speed" || k == "contentsScale" || k == "rasterizationScale")
    return ns_number_new_autoreleased(env, NumberValue::of_float(1));
  if (k == "shadowRadius") return ns_number_new_autoreleased(env, NumberValue::of_float(3));
  if (k == "edgeAntialiasingMask") return ns_number_new_autoreleased(env, NumberValue::of_uint(15));
  if (k == "doubleSided") return ns_number_new_autoreleased(env, NumberValue::of_bool(true));
  return 0;
}

// ---- coordinates and time ----

CGPoint apply_to(const CGAffineTransform& t, CGPoint p) { return cg_affine_apply(t, p.x, p.y); }

// From the layer's coordinates to those of the top of its tree (nil: no change).
CGAffineTransform to_root(Environment& env, GuestAddr layer) {
  CGAffineTransform m;
  for (uint32_t steps = 0; layer && steps < kUiViewMaxDepth; steps++) {
    m = cg_affine_concat(m, ca_layer_to_superlayer(ca_layer_geometry(env, layer)));
    layer = ca_layer_superlayer(env, layer);
  }
  return m;
}
CGAffineTransform between(Environment& env, GuestAddr from, GuestAddr to) {
  return cg_affine_concat(to_root(env, from), cg_affine_invert(to_root(env, to)));
}
CGRect map_rect(const CGAffineTransform& m, CGRect r) {
  const CGPoint corners[4] = {{r.origin.x, r.origin.y},
                              {r.origin.x + r.size.width, r.origin.y},
                              {r.origin.x, r.origin.y + r.size.height},
                              {r.origin.x + r.size.width, r.origin.y + r.size.height}};
  CGPoint a = apply_to(m, corners[0]);
  float x0 = a.x, x1 = a.x, y0 = a.y, y1 = a.y;
  for (int k = 1; k < 4; k++) {
    CGPoint q = apply_to(m, corners[k]);
    x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
  }
  return {{x0, y0}, {x1 - x0, y1 - y0}};
}
CGPoint CALayer_convertPoint_fromLayer(Environment& env, GuestAddr self, GuestAddr, CGPoint p, GuestAddr layer) {
  return apply_to(between(env, layer, self), p);
}
CGPoint CALayer_convertPoint_toLayer(Environment& env, GuestAddr self, GuestAddr, CGPoint p, GuestAddr layer) {
  return apply_to(between(env, self, layer), p);
}
CGRect CALayer_convertRect_fromLayer(Environment& env, GuestAddr self, GuestAddr, CGRect r, GuestAddr layer) {
  return map_rect(between(env, layer, self), r);
}
CGRect CALayer_convertRect_toLayer(Environment& env, GuestAddr self, GuestAddr, CGRect r, GuestAddr layer) {
  return map_rect(between(env, self, layer), r);
}

// A layer's local time from its superlayer's: (t - beginTime) * speed + timeOffset; the top of the
// tree counts in media time.
double time_to_root(Environment& env, GuestAddr layer, double t) {
  for (uint32_t steps = 0; layer && steps < kUiViewMaxDepth; steps++) {
    const P& p = ca_layer_properties(env, layer);
    if (p.speed != 0) t = (t - p.time_offset) / p.speed + p.begin_time;
    layer = ca_layer_superlayer(env, layer);
  }
  return t;
}
double time_from_root(Environment& env, GuestAddr layer, double t) {
  std::vector<GuestAddr> chain;
  for (uint32_t steps = 0; layer && steps < kUiViewMaxDepth; steps++) {
    chain.push_back(layer);
    layer = ca_layer_superlayer(env, layer);
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const P& p = ca_layer_properties(env, *it);
    t = (t - p.begin_time) * p.speed + p.time_offset;
  }
  return t;
}
double CALayer_convertTime_fromLayer(Environment& env, GuestAddr self, GuestAddr, double t, GuestAddr layer) {
  return time_from_root(env, self, time_to_root(env, layer, t));
}
double CALayer_convertTime_toLayer(Environment& env, GuestAddr self, GuestAddr, double t, GuestAddr layer) {
  return time_from_root(env, layer, time_to_root(env, self, t));
}

bool contains(const CGRect& b, CGPoint p) {
  return p.x >= b.origin.x && p.x < b.origin.x + b.size.width && p.y >= b.origin.y && p.y < b.origin.y + b.size.height;
}
bool CALayer_containsPoint(Environment& env, GuestAddr self, GuestAddr, CGPoint p) {
  return contains(ca_layer_geometry(env, self).bounds, p);
}
// The farthest descendant, front first, whose bounds hold the point (given in the superlayer's
// coordinates); hidden layers and what lies outside a layer's bounds are not hit.
GuestAddr hit(Environment& env, GuestAddr layer, CGPoint p, uint32_t depth) {
  CaLayerGeometry g = ca_layer_geometry(env, layer);
  if (g.hidden || depth > kUiViewMaxDepth) return 0;
  CGPoint local = apply_to(cg_affine_invert(ca_layer_to_superlayer(g)), p);
  if (!contains(g.bounds, local)) return 0;
  std::vector<GuestAddr> subs = ca_layer_sublayer_list(env, layer);
  for (auto it = subs.rbegin(); it != subs.rend(); ++it)
    if (GuestAddr h = hit(env, *it, local, depth + 1)) return h;
  return layer;
}
GuestAddr CALayer_hitTest(Environment& env, GuestAddr self, GuestAddr, CGPoint p) { return hit(env, self, p, 0); }
CGRect CALayer_visibleRect(Environment& env, GuestAddr self, GuestAddr) { return ca_layer_geometry(env, self).bounds; }

// Contents appear flipped when an odd number of the layer and its superlayers flip their geometry.
bool CALayer_contentsAreFlipped(Environment& env, GuestAddr self, GuestAddr) {
  bool flipped = false;
  GuestAddr layer = self;
  for (uint32_t steps = 0; layer && steps < kUiViewMaxDepth; steps++) {
    if (const P* p = objc_record_peek<P>(env, layer)) flipped ^= p->geometry_flipped;
    layer = ca_layer_superlayer(env, layer);
  }
  return flipped;
}

// ---- copies ----

// The copy's records: every value of the other layer (a view-backed one's geometry from its view,
// with `values` standing for the layer's own when given), its contents; no sublayers, no
// superlayer, no animations. Objects are retained again for the copy.
void copy_layer_values(Environment& env, GuestAddr self, GuestAddr other, const P& values) {
  CaLayerState* mine = objc_host_object_get_calayer(objc_runtime(env), self);
  if (!mine) mine = &objc_host_object_insert_calayer(objc_runtime(env), self, CaLayerState{});
  if (const CaLayerState* theirs = objc_host_object_get_calayer(objc_runtime(env), other)) {
    GuestAddr contents = theirs->contents;
    mine->contents_scale = theirs->contents_scale;
    mine->opaque = theirs->opaque;
    if (contents) objc_retain(env, contents);
    mine = objc_host_object_get_calayer(objc_runtime(env), self);
    if (GuestAddr old = std::exchange(mine->contents, contents)) objc_release(env, old);
  }
  P copy = values;
  copy.sublayers.clear();
  copy.superlayer = 0;
  GuestAddr* owned[] = {&copy.background_color, &copy.border_color, &copy.name, &copy.mask, &copy.contents_gravity,
                        &copy.shadow_color, &copy.magnification_filter, &copy.minification_filter, &copy.actions,
                        &copy.style, &copy.layout_manager, &copy.shadow_path, &copy.fill_mode,
                        &copy.gradient_type};
  for (GuestAddr* o : owned)
    if (*o) objc_retain(env, *o);
  // The copy's own keys are a dictionary of its own.
  if (copy.undefined_values) copy.undefined_values = objc_send_named(env, copy.undefined_values, "mutableCopy");
  if (copy.gradient.present == 1) {
    if (copy.gradient.colors) objc_retain(env, copy.gradient.colors);
    if (copy.gradient.locations) objc_retain(env, copy.gradient.locations);
  }
  if (std::optional<P> before = ca_take_layer_properties(env, self)) {
    // An init that made records already: what they held goes.
    for (GuestAddr o : {before->background_color, before->border_color, before->name, before->mask,
                        before->contents_gravity, before->shadow_color, before->magnification_filter,
                        before->minification_filter, before->actions, before->style, before->layout_manager,
                        before->shadow_path, before->fill_mode, before->gradient_type, before->undefined_values})
      if (o) objc_release(env, o);
    if (before->gradient.present == 1)
      for (GuestAddr o : {before->gradient.colors, before->gradient.locations})
        if (o) objc_release(env, o);
    for (const CaSublayerEntry& e : before->sublayers) {
      if (P* sub = objc_record_peek_mut<P>(env, e.layer)) sub->superlayer = 0;
      objc_release(env, e.layer);
    }
  }
  ca_layer_properties(env, self) = std::move(copy);
}
P model_values(Environment& env, GuestAddr layer) {
  P p;
  if (const P* r = objc_record_peek<P>(env, layer)) p = *r;
  if (owner_view(env, layer)) {
    CaLayerGeometry g = ca_layer_geometry(env, layer);
    p.bounds = g.bounds, p.position = g.position, p.transform = g.transform, p.opacity = g.opacity, p.hidden = g.hidden;
    p.anchor_point = {0.5f, 0.5f};
    p.background_color = objc_send_named(env, layer, "backgroundColor", {});
  }
  return p;
}
GuestAddr CALayer_initWithLayer(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  if (other && other != self) copy_layer_values(env, self, other, model_values(env, other));
  else if (!objc_host_object_get_calayer(objc_runtime(env), self))
    objc_host_object_insert_calayer(objc_runtime(env), self, CaLayerState{});
  return self;
}
// A copy of the layer as it is shown now: its running animations applied to its values.
GuestAddr CALayer_presentationLayer(Environment& env, GuestAddr self, GuestAddr) {
  P values = ca_layer_presentation_values(env, self);
  if (owner_view(env, self)) values.anchor_point = {0.5f, 0.5f};
  values.hidden = ca_layer_geometry(env, self).hidden;
  GuestAddr cls = env_memory(env).read_u32(self);
  GuestAddr copy = objc_alloc_instance(env, cls);
  objc_host_object_insert_calayer(objc_runtime(env), copy, CaLayerState{});
  copy_layer_values(env, copy, self, values);
  return objc_autorelease(env, copy);
}

// The standalone sublayers are replaced by the array's layers, in its order.
void CALayer_setSublayers(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) {
  std::vector<GuestAddr> wanted = array ? ns_array_to_vec(env, array) : std::vector<GuestAddr>{};
  for (GuestAddr l : wanted) objc_retain(env, l);  // kept alive while the old list goes
  std::vector<GuestAddr> old;
  if (const P* p = objc_record_peek<P>(env, self))
    for (const CaSublayerEntry& e : p->sublayers) old.push_back(e.layer);
  for (GuestAddr l : old)
    if (ca_layer_detach(env, l)) objc_release(env, l);
  for (GuestAddr l : wanted) ca_layer_insert_sublayer(env, self, l, std::nullopt);
  for (GuestAddr l : wanted) objc_release(env, l);
}

// ---- QuartzCore's NSValue ----

GuestAddr NSValue_class_valueWithCATransform3D(Environment& env, GuestAddr cls, GuestAddr, CATransform3D t) {
  std::vector<uint8_t> bytes(64);
  std::memcpy(bytes.data(), t.m, 64);
  return ns_value_new_autoreleased(env, cls, std::move(bytes), std::string(CATransform3D::objc_type));
}
CATransform3D NSValue_CATransform3DValue(Environment& env, GuestAddr self, GuestAddr) {
  CATransform3D t;
  if (const NsValueState* s = objc_host_object_get_nsvalue(objc_runtime(env), self); s && s->bytes.size() >= 64)
    std::memcpy(t.m, s->bytes.data(), 64);
  return t;
}

constexpr HostMethod kLayerMemberClassMethods[] = {
    {"defaultValueForKey:", host_fn<&CALayer_class_defaultValueForKey>},
    {"defaultActionForKey:", &host_stub_return_zero},
    {"needsDisplayForKey:", &host_stub_return_zero},
};

constexpr HostMethod kLayerMemberMethods[] = {
    {"setValue:forUndefinedKey:", host_fn<&CALayer_setValue_forUndefinedKey>},
    {"valueForUndefinedKey:", host_fn<&CALayer_valueForUndefinedKey>},
    {"actions", host_fn<&kept_get<GuestAddr, &P::actions>>, HostCallKind::leaf},
    {"setActions:", host_fn<&kept_object_set<&P::actions, true>>},
    {"style", host_fn<&kept_get<GuestAddr, &P::style>>, HostCallKind::leaf},
    {"setStyle:", host_fn<&kept_object_set<&P::style, true>>},
    {"layoutManager", host_fn<&kept_get<GuestAddr, &P::layout_manager>>, HostCallKind::leaf},
    {"setLayoutManager:", host_fn<&kept_object_set<&P::layout_manager, false>>},
    {"shadowPath", host_fn<&kept_get<GuestAddr, &P::shadow_path>>, HostCallKind::leaf},
    {"setShadowPath:", host_fn<&kept_object_set<&P::shadow_path, false>>},
    {"fillMode", host_fn<&CALayer_fillMode>},
    {"setFillMode:", host_fn<&kept_object_set<&P::fill_mode, true>>},
    {"contentsRect", host_fn<&kept_get<CGRect, &P::contents_rect>>, HostCallKind::leaf},
    {"setContentsRect:", host_fn<&kept_set<CGRect, &P::contents_rect>>, HostCallKind::leaf},
    {"contentsCenter", host_fn<&kept_get<CGRect, &P::contents_center>>, HostCallKind::leaf},
    {"setContentsCenter:", host_fn<&kept_set<CGRect, &P::contents_center>>, HostCallKind::leaf},
    {"beginTime", host_fn<&kept_get<double, &P::begin_time>>, HostCallKind::leaf},
    {"setBeginTime:", host_fn<&kept_set<double, &P::begin_time>>, HostCallKind::leaf},
    {"duration", host_fn<&kept_get<double, &P::duration>>, HostCallKind::leaf},
    {"setDuration:", host_fn<&kept_set<double, &P::duration>>, HostCallKind::leaf},
    {"timeOffset", host_fn<&kept_get<double, &P::time_offset>>, HostCallKind::leaf},
    {"setTimeOffset:", host_fn<&kept_set<double, &P::time_offset>>, HostCallKind::leaf},
    {"repeatDuration", host_fn<&kept_get<double, &P::repeat_duration>>, HostCallKind::leaf},
    {"setRepeatDuration:", host_fn<&kept_set<double, &P::repeat_duration>>, HostCallKind::leaf},
    {"repeatCount", host_fn<&kept_get<float, &P::repeat_count>>, HostCallKind::leaf},
    {"setRepeatCount:", host_fn<&kept_set<float, &P::repeat_count>>, HostCallKind::leaf},
    {"speed", host_fn<&kept_get<float, &P::speed>>, HostCallKind::leaf},
    {"setSpeed:", host_fn<&kept_set<float, &P::speed>>, HostCallKind::leaf},
    {"autoreverses", host_fn<&kept_flag_get<&P::autoreverses>>, HostCallKind::leaf},
    {"setAutoreverses:", host_fn<&kept_flag_set<&P::autoreverses>>, HostCallKind::leaf},
    {"anchorPointZ", host_fn<&kept_get<float, &P::anchor_point_z>>, HostCallKind::leaf},
    {"setAnchorPointZ:", host_fn<&kept_set<float, &P::anchor_point_z>>, HostCallKind::leaf},
    {"minificationFilterBias", host_fn<&kept_get<float, &P::minification_filter_bias>>, HostCallKind::leaf},
    {"setMinificationFilterBias:", host_fn<&kept_set<float, &P::minification_filter_bias>>, HostCallKind::leaf},
    {"rasterizationScale", host_fn<&kept_get<float, &P::rasterization_scale>>, HostCallKind::leaf},
    {"setRasterizationScale:", host_fn<&kept_set<float, &P::rasterization_scale>>, HostCallKind::leaf},
    {"shouldRasterize", host_fn<&kept_flag_get<&P::should_rasterize>>, HostCallKind::leaf},
    {"setShouldRasterize:", host_fn<&kept_flag_set<&P::should_rasterize>>, HostCallKind::leaf},
    {"autoresizingMask", host_fn<&kept_get<uint32_t, &P::autoresizing_mask>>, HostCallKind::leaf},
    {"setAutoresizingMask:", host_fn<&kept_set<uint32_t, &P::autoresizing_mask>>, HostCallKind::leaf},
    {"edgeAntialiasingMask", host_fn<&kept_get<uint32_t, &P::edge_antialiasing_mask>>, HostCallKind::leaf},
    {"setEdgeAntialiasingMask:", host_fn<&kept_set<uint32_t, &P::edge_antialiasing_mask>>, HostCallKind::leaf},
    {"isGeometryFlipped", host_fn<&kept_flag_get<&P::geometry_flipped>>, HostCallKind::leaf},
    {"setGeometryFlipped:", host_fn<&kept_flag_set<&P::geometry_flipped>>, HostCallKind::leaf},
    {"needsDisplayOnBoundsChange", host_fn<&kept_flag_get<&P::needs_display_on_bounds_change>>, HostCallKind::leaf},
    {"setNeedsDisplayOnBoundsChange:", host_fn<&kept_flag_set<&P::needs_display_on_bounds_change>>,
     HostCallKind::leaf},
    {"sublayerTransform", host_fn<&CALayer_sublayerTransform>, HostCallKind::leaf},
    {"setSublayerTransform:", host_fn<&CALayer_setSublayerTransform>, HostCallKind::leaf},
    {"needsDisplay", host_fn<&CALayer_needsDisplay>, HostCallKind::leaf},
    {"setNeedsDisplayInRect:", host_fn<&CALayer_setNeedsDisplayInRect>},
    {"display", host_fn<&CALayer_display>},
    {"displayIfNeeded", host_fn<&CALayer_displayIfNeeded>},
    {"drawInContext:", host_fn<&CALayer_drawInContext>},
    {"setNeedsLayout", host_fn<&CALayer_setNeedsLayout>},
    {"needsLayout", host_fn<&CALayer_needsLayout>, HostCallKind::leaf},
    {"layoutSublayers", host_fn<&CALayer_layoutSublayers>},
    {"layoutIfNeeded", host_fn<&CALayer_layoutIfNeeded>},
    {"preferredFrameSize", host_fn<&CALayer_preferredFrameSize>, HostCallKind::leaf},
    {"resizeWithOldSuperlayerSize:", host_fn<&CALayer_resizeWithOldSuperlayerSize>},
    {"resizeSublayersWithOldSize:", host_fn<&CALayer_resizeSublayersWithOldSize>},
    {"actionForKey:", host_fn<&CALayer_actionForKey>},
    {"convertPoint:fromLayer:", host_fn<&CALayer_convertPoint_fromLayer>, HostCallKind::leaf},
    {"convertPoint:toLayer:", host_fn<&CALayer_convertPoint_toLayer>, HostCallKind::leaf},
    {"convertRect:fromLayer:", host_fn<&CALayer_convertRect_fromLayer>, HostCallKind::leaf},
    {"convertRect:toLayer:", host_fn<&CALayer_convertRect_toLayer>, HostCallKind::leaf},
    {"convertTime:fromLayer:", host_fn<&CALayer_convertTime_fromLayer>, HostCallKind::leaf},
    {"convertTime:toLayer:", host_fn<&CALayer_convertTime_toLayer>, HostCallKind::leaf},
    {"containsPoint:", host_fn<&CALayer_containsPoint>, HostCallKind::leaf},
    {"hitTest:", host_fn<&CALayer_hitTest>, HostCallKind::leaf},
    {"visibleRect", host_fn<&CALayer_visibleRect>, HostCallKind::leaf},
    {"contentsAreFlipped", host_fn<&CALayer_contentsAreFlipped>, HostCallKind::leaf},
    {"initWithLayer:", host_fn<&CALayer_initWithLayer>},
    {"presentationLayer", host_fn<&CALayer_presentationLayer>},
    {"modelLayer", &host_stub_return_self},
    {"setSublayers:", host_fn<&CALayer_setSublayers>},
    {"scrollPoint:", &host_stub_nothing},
    {"scrollRectToVisible:", &host_stub_nothing},
    {"shouldArchiveValueForKey:", &host_stub_return_yes},
};

GuestAddr CAGradientLayer_type(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr type = ca_layer_properties(env, self).gradient_type;
  return type ? type : ns_string_intern(env, "axial");
}
constexpr HostMethod kGradientTypeMethods[] = {
    {"type", host_fn<&CAGradientLayer_type>},
    {"setType:", host_fn<&kept_object_set<&P::gradient_type, true>>},
};

constexpr HostMethod kValueTransformClassMethods[] = {
    {"valueWithCATransform3D:", host_fn<&NSValue_class_valueWithCATransform3D>},
};
constexpr HostMethod kValueTransformMethods[] = {
    {"CATransform3DValue", host_fn<&NSValue_CATransform3DValue>},
};

constexpr HostCategoryDescriptor kLayerMemberCategories[] = {
    {"CALayer", kLayerMemberClassMethods, kLayerMemberMethods},
    {"CAGradientLayer", {}, kGradientTypeMethods},
    {"NSValue", kValueTransformClassMethods, kValueTransformMethods},
};

}  // namespace layer_members
}  // namespace

std::span<const HostCategoryDescriptor> ca_layer_member_categories() { return layer_members::kLayerMemberCategories; }

}  // namespace vh
