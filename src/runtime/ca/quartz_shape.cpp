// CAShapeLayer: a path filled and stroked into the layer's picture, with strokeStart and
// strokeEnd (animatable) trimming the stroke by length.
#include <cmath>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/string.h"
#include "runtime/cg/cgpath.h"
#include "runtime/cg/color.h"
#include "runtime/cg/paint.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/array.h"
#include "runtime/cg/path.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/ca/compositor.h"
#include "runtime/objc/records.h"
#include "runtime/ca/quartz_anim.h"
#include "runtime/ca/records/layer.h"

namespace vh {

namespace {

// Setters only add the layer to the compositor's redraw set; no drawing happens during the
// property change itself.
void request_redraw(Environment& env, GuestAddr layer) {
  compositor_state(env).redraw_layers.insert(layer);
}

// Setter for the object fields: Copy picks between sending copy and retain. The new reference is
// taken before the old one is released, so setting the object that is already stored cannot free
// it in between. A null value just clears the field.
template <GuestAddr CaShapeLayerProperties::*F, bool Copy>
void object_set(Environment& env, GuestAddr self, GuestAddr, GuestAddr value) {
  GuestAddr kept = 0;
  if (value) kept = objc_send_message(env, value, objc_intern_selector(env, Copy ? "copy" : "retain")).first;
  // The record is looked up after the message send, so no reference into it is held while the copy
  // or retain method runs.
  CaShapeLayerProperties& s = ca_shape_layer_properties(env, self);
  GuestAddr old = std::exchange(s.*F, kept);
  if (old) objc_release(env, old);
  request_redraw(env, self);
}
// Gives the stored field as it is: objects come back without an extra retain, and strokeStart and
// strokeEnd give the model value even while an animation changes what is drawn.
template <class T, T CaShapeLayerProperties::*F>
T field_get(Environment& env, GuestAddr self, GuestAddr) {
  return ca_shape_layer_properties(env, self).*F;
}
// Stores the number unchecked. An out-of-range value such as a strokeEnd of 1.5 stays readable as
// set; the drawing code does the limiting.
template <float CaShapeLayerProperties::*F>
void float_set(Environment& env, GuestAddr self, GuestAddr, float v) {
  ca_shape_layer_properties(env, self).*F = v;
  request_redraw(env, self);
}

// Calls CALayer's own init implementation directly on self, because sending init to a shape layer
// would dispatch back to this function.
GuestAddr CAShapeLayer_init(Environment& env, GuestAddr self, GuestAddr sel) {
  GuestAddr layer_cls = objc_class_by_name(env, "CALayer");
  std::optional<GuestAddr> imp = objc_cached_method_lookup(objc_runtime(env), layer_cls, sel);
  GuestAddr made = imp ? objc_call_imp(env, *imp, {self, sel}).first
                       : objc_send_message(env, self, objc_intern_selector(env, "init")).first;
  if (!made) return 0;
  // An object that already has its shape record keeps it; going on would overwrite its fill color
  // without releasing it.
  if (objc_record_peek<CaShapeLayerProperties>(env, made)) return made;
  // The default fill is opaque black. The reference from the allocation passes to the record, and
  // setFillColor: releases it when the color is replaced.
  GuestAddr black = objc_alloc_instance(env, objc_class_by_name(env, "UIColor"));
  objc_host_object_insert_uicolor(objc_runtime(env), black, CgColorValue{0, 0, 0, 1});
  ca_shape_layer_properties(env, made).fill_color = black;
  return made;
}

CgColorValue colour_of(Environment& env, GuestAddr c) {
  const CgColorValue* v = cg_color_value(env, c);
  return v ? *v : CgColorValue{};
}

// The pieces of the subpaths between the lengths `from` and `to` along them.
CgSubpaths trimmed(const CgSubpaths& subpaths, float s, float e) {
  // Lengths run over all subpaths together, so the fractions refer to the whole path. With
  // subpaths of length 30 and 10, s = 0.5 and e = 1 give from = 20 and to = 40: the last 10 of the
  // first and all of the second.
  float total = 0;
  for (const CgSubpath& sub : subpaths)
    for (size_t i = 1; i < sub.size(); i++) total += std::hypot(sub[i].x - sub[i - 1].x, sub[i].y - sub[i - 1].y);
  CgSubpaths out;
  // Written as a negation so that a NaN total ends here as well as an empty or zero-length path.
  if (!(total > 0)) return out;
  auto clamp01 = [](float v) { return v < 0 ? 0.0f : (v > 1 ? 1.0f : v); };
  float from = total * clamp01(s), to = total * clamp01(e);
  // Length covered before the current segment; it is not reset between subpaths.
  float u = 0;
  for (const CgSubpath& sub : subpaths) {
    CgSubpath piece;
    // Closes the piece being built; fewer than two points make no line and are dropped.
    auto finish = [&] {
      if (piece.size() >= 2) out.push_back(piece);
      piece.clear();
    };
    for (size_t i = 1; i < sub.size(); i++) {
      CGPoint v = sub[i - 1];
      float dx = sub[i].x - v.x, dy = sub[i].y - v.y;
      float len2 = dx * dx + dy * dy;
      // A repeated point adds no length, and dividing by its zero length below would be invalid.
      if (len2 == 0) continue;
      float len = std::sqrt(len2);
      if (u <= to && u + len >= from) {
        // f0 and f1 are the fractions of this segment where the kept part starts and ends. For a
        // segment of length 10 at u = 10, with from = 15 and to = 18, they are 0.5 and 0.8. A
        // start before the segment becomes 0, and an end past it becomes 1.
        float f0 = (from - u) / len;
        f0 = f0 > 0 ? f0 : 0;  // NaN gives 0
        float f1 = std::fmin((to - u) / len, 1.0f);
        CGPoint a{v.x + f0 * dx, v.y + f0 * dy}, b{v.x + f1 * dx, v.y + f1 * dy};
        // A part that begins exactly where the piece ends extends it, so the corner stays inside
        // one line instead of becoming two loose ends.
        if (!piece.empty() && piece.back().x == a.x && piece.back().y == a.y) {
          piece.push_back(b);
        } else {
          finish();
          piece = {a, b};
        }
      }
      u += len;
    }
    // Ends the piece with its subpath, so no line ever bridges the gap to the next one.
    finish();
  }
  return out;
}

void CAShapeLayer_drawInContext(Environment& env, GuestAddr self, GuestAddr, GuestAddr ctx) {
  CaShapeLayerProperties s = ca_shape_layer_properties(env, self);
  if (!s.path) return;
  // The dash lengths, numbers in the layer's units; anything else in the array counts as 0.
  std::vector<float> dash;
  if (s.line_dash_pattern && objc_is_kind_of_class_named(env, s.line_dash_pattern, "NSArray"))
    for (GuestAddr n : ns_array_to_vec(env, s.line_dash_pattern)) {
      std::optional<NumberValue> v = ns_number_value_of(env, n);
      float len = v ? float(ns_number_to_double(*v)) : 0.0f;
      dash.push_back(len >= 0 ? len : 0.0f);  // a negative or NaN length counts as 0
    }
  // A missing name, or one other than even-odd, selects the nonzero rule.
  CgFillRule rule = s.fill_rule && ns_string_to_utf8(env, s.fill_rule) == "even-odd" ? CgFillRule::EvenOdd
                                                                                     : CgFillRule::NonZero;
  uint32_t join = 0;
  if (s.line_join) {
    std::string j = ns_string_to_utf8(env, s.line_join);
    join = j == "round" ? 1 : j == "bevel" ? 2 : 0;
  }
  // The fill goes first, so the stroke lies on top of it, and it covers the whole path whatever
  // the stroke range is.
  if (s.fill_color) cg_fill_path_object(env, ctx, s.path, colour_of(env, s.fill_color), rule);
  if (!s.stroke_color || !(s.line_width > 0)) return;
  CgColorValue stroke = colour_of(env, s.stroke_color);
  float start = ca_shape_stroke_value(env, self, CaKeyPath::StrokeStart, s.stroke_start);
  float end = ca_shape_stroke_value(env, self, CaKeyPath::StrokeEnd, s.stroke_end);
  // An undashed stroke over the full range can use the layer's own path object, without building a
  // temporary one.
  if (start <= 0 && end >= 1 && dash.empty()) {
    cg_stroke_path_object(env, ctx, s.path, stroke, s.line_width, join);
    return;
  }
  // An empty or reversed range, such as 0.6 to 0.4, strokes nothing; a NaN at either end also
  // stops here.
  if (!(start < end)) return;
  CgSubpaths pieces = start <= 0 && end >= 1 ? cg_path_state(env, s.path).subpaths
                                             : trimmed(cg_path_state(env, s.path).subpaths, start, end);
  // Dashing comes after trimming, so the pattern is laid along the remaining pieces rather than
  // the whole path.
  if (!dash.empty()) pieces = cg_dash_subpaths(pieces, dash, s.line_dash_phase);
  // The stroke call takes a path object, so the pieces are moved into a temporary one, which is
  // released after drawing.
  GuestAddr piece_path = objc_alloc_instance(env, objc_class_by_name(env, "CGPath"));
  objc_host_object_insert_cgpath(objc_runtime(env), piece_path, CgPathState{});
  for (CgSubpath& p : pieces) cg_path_elements(env, piece_path, std::move(p));
  cg_stroke_path_object(env, ctx, piece_path, stroke, s.line_width, join);
  objc_release(env, piece_path);
}

using P = CaShapeLayerProperties;
// The true argument marks fields whose value is copied (the names and the dash array); colors and
// the path are retained. The getters, which just read a field, are marked leaf.
constexpr HostMethod kQuartzShapeMethods[] = {
    {"setLineDashPattern:", host_fn<&object_set<&P::line_dash_pattern, true>>},
    {"setFillColor:", host_fn<&object_set<&P::fill_color, false>>},
    {"setLineJoin:", host_fn<&object_set<&P::line_join, true>>},
    {"setPath:", host_fn<&object_set<&P::path, false>>},
    {"setFillRule:", host_fn<&object_set<&P::fill_rule, true>>},
    {"setMiterLimit:", host_fn<&float_set<&P::miter_limit>>},
    {"lineWidth", host_fn<&field_get<float, &P::line_width>>, HostCallKind::leaf},
    {"setStrokeColor:", host_fn<&object_set<&P::stroke_color, false>>},
    {"strokeEnd", host_fn<&field_get<float, &P::stroke_end>>, HostCallKind::leaf},
    {"strokeStart", host_fn<&field_get<float, &P::stroke_start>>, HostCallKind::leaf},
    {"setLineWidth:", host_fn<&float_set<&P::line_width>>},
    {"setStrokeEnd:", host_fn<&float_set<&P::stroke_end>>},
    {"drawInContext:", host_fn<&CAShapeLayer_drawInContext>},
    {"setStrokeStart:", host_fn<&float_set<&P::stroke_start>>},
    {"lineCap", host_fn<&field_get<GuestAddr, &P::line_cap>>, HostCallKind::leaf},
    {"lineDashPattern", host_fn<&field_get<GuestAddr, &P::line_dash_pattern>>, HostCallKind::leaf},
    {"fillColor", host_fn<&field_get<GuestAddr, &P::fill_color>>, HostCallKind::leaf},
    {"init", host_fn<&CAShapeLayer_init>},
    {"lineJoin", host_fn<&field_get<GuestAddr, &P::line_join>>, HostCallKind::leaf},
    {"path", host_fn<&field_get<GuestAddr, &P::path>>, HostCallKind::leaf},
    {"fillRule", host_fn<&field_get<GuestAddr, &P::fill_rule>>, HostCallKind::leaf},
    {"miterLimit", host_fn<&field_get<float, &P::miter_limit>>, HostCallKind::leaf},
    {"strokeColor", host_fn<&field_get<GuestAddr, &P::stroke_color>>, HostCallKind::leaf},
    {"setLineCap:", host_fn<&object_set<&P::line_cap, true>>},
    {"lineDashPhase", host_fn<&field_get<float, &P::line_dash_phase>>, HostCallKind::leaf},
    {"setLineDashPhase:", host_fn<&float_set<&P::line_dash_phase>>},
};

constexpr HostClassDescriptor kQuartzShapeClasses[] = {
    {"CAShapeLayer", {}, kQuartzShapeMethods, "CALayer"},
};

}  // namespace

float ca_shape_stroke_value(Environment& env, GuestAddr layer, CaKeyPath code, float model) {
  const CaLayerAnimations* r = objc_record_peek<CaLayerAnimations>(env, layer);
  if (!r) return model;
  float result = model;
  // Read once, so that all entries are evaluated at the same instant.
  double now = ca_media_time(env);
  // Every matching entry starts from the model value, not from the result of the one before, so
  // the last one shown decides. With a model of 1, an additive entry at -0.25 gives 0.75, while a
  // plain entry at 0.4 gives 0.4.
  for (const CaAnimationEntry& e : r->entries) {
    if (e.key_path != code) continue;
    std::optional<float> t = ca_animation_fraction(e, now);
    if (!t) continue;
    std::vector<float> w = ca_animation_interpolate(e, {model}, *t);
    float w0 = w.empty() ? model : w[0];
    result = e.additive ? w0 + model : w0;
  }
  return result;
}

std::span<const HostClassDescriptor> ca_shape_layer_classes() { return kQuartzShapeClasses; }

}  // namespace vh
