#include "runtime/ca/compositor.h"
#include "runtime/ca/quartz_anim.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/geometry_values.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/value.h"
#include "runtime/cg/cgpath.h"
#include "runtime/cg/color.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/records.h"
#include "runtime/ca/layer_state.h"
#include "runtime/ca/quartz.h"
#include "runtime/ca/view_source.h"

namespace vh {

namespace {

CaAnimationEngineState& engine(Environment& env) { return env_state<CaAnimationEngineState>(env); }

// ---- reading the animation copy ----

std::optional<double> number_of(Environment& env, GuestAddr anim, std::string_view key) {
  std::optional<CaAnimationValue> v = ca_animation_property(env, anim, key);
  if (!v || v->is_object) return std::nullopt;
  return v->number;
}
GuestAddr object_of(Environment& env, GuestAddr anim, std::string_view key) {
  std::optional<CaAnimationValue> v = ca_animation_property(env, anim, key);
  return v && v->is_object ? v->object : 0;
}
std::optional<std::string> text_of(Environment& env, GuestAddr anim, std::string_view key) {
  GuestAddr o = object_of(env, anim, key);
  if (!o) return std::nullopt;
  return ns_string_to_utf8(env, o);
}
std::optional<CaTimingPoints> timing_points(Environment& env, GuestAddr function) {
  const CaMediaTimingFunctionState* s = objc_host_object_get_camediatimingfunction(objc_runtime(env), function);
  if (!s) return std::nullopt;
  return CaTimingPoints{s->c1x, s->c1y, s->c2x, s->c2y};
}
bool is_linear(const CaTimingPoints& f) { return f[0] == 0 && f[1] == 0 && f[2] == 1 && f[3] == 1; }

struct KeyPathName {
  std::string_view text;
  CaKeyPath code;
};
constexpr KeyPathName kKeyPaths[] = {
    {"position", CaKeyPath::Position},
    {"position.x", CaKeyPath::PositionX},
    {"position.y", CaKeyPath::PositionY},
    {"opacity", CaKeyPath::Opacity},
    {"transform", CaKeyPath::Transform},
    {"transform.scale", CaKeyPath::TransformScale},
    {"transform.scale.x", CaKeyPath::TransformScaleX},
    {"transform.scale.y", CaKeyPath::TransformScaleY},
    {"transform.rotation", CaKeyPath::TransformRotation},
    {"transform.rotation.z", CaKeyPath::TransformRotation},
    {"transform.translation.x", CaKeyPath::TransformTranslationX},
    {"transform.translation.y", CaKeyPath::TransformTranslationY},
    {"transform.translation", CaKeyPath::TransformTranslation},
    {"bounds", CaKeyPath::Bounds},
    {"bounds.size", CaKeyPath::BoundsSize},
    {"cornerRadius", CaKeyPath::CornerRadius},
    {"zPosition", CaKeyPath::ZPosition},
    {"backgroundColor", CaKeyPath::BackgroundColor},
    {"strokeStart", CaKeyPath::StrokeStart},
    {"strokeEnd", CaKeyPath::StrokeEnd},
};

std::string class_name_of(Environment& env, GuestAddr obj) {
  return std::string(objc_class_name(objc_runtime(env), env_cpu(env).memory().read_u32(obj)));
}

// Odd as the tick and the fraction need it: saturated to a signed 64-bit integer, NaN as 0.
bool is_odd(double k) {
  if (std::isnan(k)) return false;
  if (k >= 9223372036854775807.0) return true;
  if (k < 0) return false;
  return (int64_t(k) & 1) != 0;
}
double repetitions(const CaAnimationEntry& e) {
  if (e.repeat_duration > 0) return e.repeat_duration / e.duration;
  if (e.repeat_count > 0) return e.repeat_count;
  return 1;
}
double span_of(const CaAnimationEntry& e) { return e.duration * repetitions(e) * (e.autoreverses ? 2 : 1); }

// ---- the model values ----

CaLayerProperties model_of(Environment& env, GuestAddr layer) {
  CaLayerProperties p;
  if (const CaLayerProperties* r = objc_record_peek<CaLayerProperties>(env, layer)) p = *r;
  // A view-backed layer's geometry and appearance are its view's.
  if (const CaLayerState* l = objc_host_object_get_calayer(objc_runtime(env), layer); l && l->owner_view)
    if (const UiViewState* v = objc_host_object_get_uiview(objc_runtime(env), l->owner_view)) {
      p.bounds = v->bounds;
      p.position = v->center;
      p.transform = v->transform;
      p.opacity = v->alpha;
      p.background_color = v->background_color;
    }
  return p;
}

std::vector<float> add(const std::vector<float>& a, const std::vector<float>& b, float sign) {
  std::vector<float> out(std::min(a.size(), b.size()));
  for (size_t k = 0; k < out.size(); k++) out[k] = a[k] + sign * b[k];
  return out;
}

std::vector<float> generated_key_times(size_t n) {
  std::vector<float> t(n);
  float d = n < 3 ? 1.0f : float(n - 1);
  for (size_t i = 0; i < n; i++) t[i] = float(i) / d;
  return t;
}

void release_entry(Environment& env, const CaAnimationEntry& e) {
  for (GuestAddr o : {e.key, e.animation, e.presentation_color})
    if (o) objc_release(env, o);
}

void tell(Environment& env, GuestAddr delegate, std::string_view sel, std::initializer_list<uint32_t> args) {
  if (!delegate) return;
  GuestAddr s = objc_intern_selector(env, sel);
  GuestAddr cls = env_cpu(env).memory().read_u32(delegate);
  if (!objc_cached_method_lookup(objc_runtime(env), cls, s)) return;
  objc_send_message(env, delegate, s, args);
}
void tell_stopped(Environment& env, GuestAddr delegate, GuestAddr animation, bool finished) {
  tell(env, delegate, "animationDidStop:finished:", {animation, finished ? 1u : 0u});
}

[[noreturn]] void key_path_fatal(Environment& env, const std::string& text, GuestAddr copy) {
  env_guest_crash(env, "-[CALayer addAnimation:forKey:]: animating key path \"" + text + "\" (" +
                           class_name_of(env, copy) + ") is not implemented");
}

// ---- adding ----

void add_transition(Environment& env, GuestAddr layer, GuestAddr copy) {
  CaTransitionEntry t;
  t.animation = copy;
  std::string type = text_of(env, copy, "type").value_or("fade");
  if (type == "fade") t.kind = CaTransitionKind::Fade;
  else if (type == "moveIn") t.kind = CaTransitionKind::MoveIn;
  else if (type == "push") t.kind = CaTransitionKind::Push;
  else if (type == "reveal") t.kind = CaTransitionKind::Reveal;
  else
    env_guest_crash(env, "CATransition type \"" + type + "\" is not implemented (fade, moveIn, push and reveal are)");
  std::string sub = text_of(env, copy, "subtype").value_or("");
  t.subtype = sub == "fromRight"    ? CaTransitionSubtype::FromRight
              : sub == "fromTop"    ? CaTransitionSubtype::FromTop
              : sub == "fromBottom" ? CaTransitionSubtype::FromBottom
                                    : CaTransitionSubtype::FromLeft;
  double duration = number_of(env, copy, "duration").value_or(0);
  t.duration = duration > 0 ? duration : 0.25;
  if (auto f = timing_points(env, object_of(env, copy, "timingFunction"))) t.timing_function = *f;
  t.start_progress = float(number_of(env, copy, "startProgress").value_or(0));
  t.end_progress = float(number_of(env, copy, "endProgress").value_or(1));
  if (!(t.start_progress < t.end_progress)) t.end_progress = 1.0f;
  t.delegate = object_of(env, copy, "delegate");
  double begin = number_of(env, copy, "beginTime").value_or(0);
  t.begin = begin > 0 ? begin : ca_media_time(env);
  ca_remove_transition(env, layer);
  engine(env).transitions[layer] = t;
}

void add_property_animation(Environment& env, GuestAddr layer, GuestAddr copy, GuestAddr key) {
  CaAnimationEntry e;
  e.animation = copy;
  std::string path = text_of(env, copy, "keyPath").value_or("");
  const KeyPathName* name = std::find_if(std::begin(kKeyPaths), std::end(kKeyPaths),
                                         [&](const KeyPathName& k) { return k.text == path; });
  if (name == std::end(kKeyPaths)) key_path_fatal(env, path, copy);
  e.key_path = name->code;
  CaLayerProperties model = model_of(env, layer);
  std::vector<float> current = ca_animation_current_value(env, model, layer, e.key_path);

  std::string mode = text_of(env, copy, "calculationMode").value_or("");
  bool paced = mode == "paced" || mode == "cubicPaced";
  e.calculation_mode = mode == "discrete"                        ? CaCalculationMode::Discrete
                       : (mode == "cubic" || mode == "cubicPaced") ? CaCalculationMode::Cubic
                                                                   : CaCalculationMode::Linear;
  bool keyframe = objc_is_kind_of_class_named(env, copy, "CAKeyframeAnimation");
  if (keyframe) {
    GuestAddr cg = object_of(env, copy, "path");
    if (e.key_path == CaKeyPath::Position && cg) {
      std::vector<std::vector<float>> points;
      for (const CgSubpath& sub : cg_path_state(env, cg).subpaths)
        for (const CGPoint& p : sub) points.push_back({p.x, p.y});
      e.key_times = ca_paced_key_times(points);
      for (auto& p : points) e.values.emplace_back(std::move(p));
    } else {
      for (GuestAddr v : ns_array_to_vec(env, object_of(env, copy, "values")))
        e.values.emplace_back(ca_animation_value_components(env, v, e.key_path).value_or(current));
      if (paced) {
        std::vector<std::vector<float>> plain;
        for (const auto& v : e.values) plain.push_back(*v);
        e.key_times = ca_paced_key_times(plain);
      } else if (GuestAddr times = object_of(env, copy, "keyTimes")) {
        for (GuestAddr n : ns_array_to_vec(env, times)) {
          std::optional<NumberValue> v = ns_number_value_of(env, n);
          e.key_times.push_back(v ? float(ns_number_to_double(*v)) : 0.0f);
        }
      }
    }
  } else if (objc_is_kind_of_class_named(env, copy, "CABasicAnimation")) {
    auto from = ca_animation_value_components(env, object_of(env, copy, "fromValue"), e.key_path);
    auto to = ca_animation_value_components(env, object_of(env, copy, "toValue"), e.key_path);
    auto by = ca_animation_value_components(env, object_of(env, copy, "byValue"), e.key_path);
    using V = std::optional<std::vector<float>>;
    if (from && to) e.values = {from, to};
    else if (from && by) e.values = {from, add(*from, *by, 1)};
    else if (from) e.values = {from, V{}};
    else if (to && by) e.values = {add(*to, *by, -1), to};
    else if (to) e.values = {current, to};
    else if (by) e.values = {current, add(current, *by, 1)};
    else e.values = {current, V{}};
  } else {
    env_guest_crash(env, "-[CALayer addAnimation:forKey:] with a " + class_name_of(env, copy) + " is not implemented");
  }
  if (e.values.empty()) e.values.emplace_back(current);
  if (e.key_times.size() != e.values.size()) e.key_times = generated_key_times(e.values.size());

  e.timing_function = timing_points(env, object_of(env, copy, "timingFunction"));
  for (GuestAddr f : ns_array_to_vec(env, object_of(env, copy, "timingFunctions")))
    if (auto points = timing_points(env, f)) e.timing_functions.push_back(*points);
  std::string fill = text_of(env, copy, "fillMode").value_or("removed");
  e.fill_backwards = fill == "both" || fill == "backwards";
  e.fill_forwards = fill == "both" || fill == "forwards";
  double duration = number_of(env, copy, "duration").value_or(0);
  e.duration = duration > 0 ? duration : 0.25;
  e.repeat_count = number_of(env, copy, "repeatCount").value_or(0);
  e.repeat_duration = number_of(env, copy, "repeatDuration").value_or(0);
  e.speed = number_of(env, copy, "speed").value_or(1);
  e.time_offset = number_of(env, copy, "timeOffset").value_or(0);
  e.autoreverses = number_of(env, copy, "autoreverses").value_or(0) != 0;
  e.removed_on_completion = number_of(env, copy, "removedOnCompletion").value_or(1) != 0;
  e.additive = number_of(env, copy, "additive").value_or(0) != 0;
  e.delegate = object_of(env, copy, "delegate");
  double begin = number_of(env, copy, "beginTime").value_or(0);
  e.begin = begin > 0 ? begin : ca_media_time(env);
  if (key) {
    ca_remove_animation_for_key(env, layer, key);
    e.key = objc_send_message(env, key, objc_intern_selector(env, "copy")).first;
  }
  ca_transaction_note_animation(env, e);
  e.serial = engine(env).next_serial++;
  ca_layer_animations(env, layer).entries.push_back(std::move(e));
  std::vector<GuestAddr>& listed = engine(env).animated_layers;
  if (std::find(listed.begin(), listed.end(), layer) == listed.end()) listed.push_back(layer);
}

// ---- CALayer methods ----

void CALayer_addAnimation_forKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr anim, GuestAddr key) {
  if (!anim) return;
  GuestAddr copy = objc_send_message(env, anim, objc_intern_selector(env, "copy")).first;
  if (objc_is_kind_of_class_named(env, copy, "CATransition"))
    add_transition(env, self, copy);
  else
    add_property_animation(env, self, copy, key);
}
GuestAddr CALayer_animationForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  const CaLayerAnimations* r = objc_record_peek<CaLayerAnimations>(env, self);
  if (!key || !r) return 0;
  std::vector<std::pair<GuestAddr, GuestAddr>> keyed;  // (key, animation): equality may run guest code
  for (const CaAnimationEntry& e : r->entries)
    if (e.key) keyed.push_back({e.key, e.animation});
  GuestAddr found = 0;
  for (const auto& [k, a] : keyed)
    if (ns_object_is_equal(env, k, key)) found = a;
  return found;
}
GuestAddr CALayer_animationKeys(Environment& env, GuestAddr self, GuestAddr) {
  const CaLayerAnimations* r = objc_record_peek<CaLayerAnimations>(env, self);
  if (!r) return 0;
  std::vector<GuestAddr> keys;
  for (const CaAnimationEntry& e : r->entries)
    if (e.key) keys.push_back(e.key);
  if (keys.empty()) return 0;
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), keys));
}
void CALayer_removeAnimationForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  ca_remove_animation_for_key(env, self, key);
}
void forget_layer(Environment& env, GuestAddr layer) { std::erase(engine(env).animated_layers, layer); }
void CALayer_removeAllAnimations(Environment& env, GuestAddr self, GuestAddr) {
  ca_remove_transition(env, self);
  if (std::optional<CaLayerAnimations> r = ca_take_layer_animations(env, self))
    for (const CaAnimationEntry& e : r->entries) {
      tell_stopped(env, e.delegate, e.animation, false);
      release_entry(env, e);
    }
  forget_layer(env, self);
}

double CACurrentMediaTime(Environment& env) { return ca_media_time(env); }

// ---- the CATransform3D helpers apps call directly (32-bit float arithmetic, rows as in guest
// memory, a point a row vector on the left) ----

CATransform3D transform_product(const CATransform3D& a, const CATransform3D& b) {
  CATransform3D out;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      float sum = 0;
      for (int k = 0; k < 4; k++) sum += a.m[4 * i + k] * b.m[4 * k + j];
      out.m[4 * i + j] = sum;
    }
  return out;
}
CATransform3D CATransform3DTranslate(Environment&, CATransform3D t, float tx, float ty, float tz) {
  for (int j = 0; j < 4; j++) t.m[12 + j] = tx * t.m[j] + ty * t.m[4 + j] + tz * t.m[8 + j] + t.m[12 + j];
  return t;
}
CATransform3D CATransform3DScale(Environment&, CATransform3D t, float sx, float sy, float sz) {
  for (int j = 0; j < 4; j++) {
    t.m[j] *= sx;
    t.m[4 + j] *= sy;
    t.m[8 + j] *= sz;
  }
  return t;
}
CATransform3D CATransform3DRotate(Environment&, CATransform3D t, float angle, float x, float y, float z) {
  float n = z * z + (y * y + x * x);
  if (n == 0) return t;
  float l = std::sqrt(n);
  x /= l;
  y /= l;
  z /= l;
  float s = std::sin(angle), c = std::cos(angle), C = 1 - c;
  const float r[16] = {x * x * C + c,     x * y * C + z * s, x * z * C - y * s, 0,
                       y * x * C - z * s, y * y * C + c,     y * z * C + x * s, 0,
                       z * x * C + y * s, z * y * C - x * s, z * z * C + c,     0,
                       0,                 0,                 0,                 1};
  CATransform3D rotation;
  std::copy(std::begin(r), std::end(r), rotation.m);
  return transform_product(rotation, t);
}

CATransform3D CATransform3DMakeTranslation(Environment&, float tx, float ty, float tz) {
  CATransform3D t;
  t.m[12] = tx, t.m[13] = ty, t.m[14] = tz;
  return t;
}
CATransform3D CATransform3DMakeScale(Environment&, float sx, float sy, float sz) {
  CATransform3D t;
  t.m[0] = sx, t.m[5] = sy, t.m[10] = sz;
  return t;
}
CATransform3D CATransform3DMakeRotation(Environment& env, float angle, float x, float y, float z) {
  return CATransform3DRotate(env, CATransform3D{}, angle, x, y, z);
}
// a then b: a point goes through a first, as a row vector on the left.
CATransform3D CATransform3DConcat(Environment&, CATransform3D a, CATransform3D b) { return transform_product(a, b); }
// Gauss-Jordan elimination with partial pivoting; a matrix without an inverse comes back as it
// was, as documented.
CATransform3D CATransform3DInvert(Environment&, CATransform3D t) {
  float a[4][8];
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      a[i][j] = t.m[4 * i + j];
      a[i][4 + j] = i == j ? 1.0f : 0.0f;
    }
  for (int col = 0; col < 4; col++) {
    int pivot = col;
    for (int r = col + 1; r < 4; r++)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    if (!(std::fabs(a[pivot][col]) > 0)) return t;  // singular, or not a number
    if (pivot != col) std::swap(a[pivot], a[col]);
    float d = a[col][col];
    for (int j = 0; j < 8; j++) a[col][j] /= d;
    for (int r = 0; r < 4; r++) {
      if (r == col || a[r][col] == 0) continue;
      float f = a[r][col];
      for (int j = 0; j < 8; j++) a[r][j] -= f * a[col][j];
    }
  }
  CATransform3D out;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) out.m[4 * i + j] = a[i][4 + j];
  return out;
}
bool transforms_equal(const CATransform3D& a, const CATransform3D& b) {
  for (int k = 0; k < 16; k++)
    if (!(a.m[k] == b.m[k])) return false;
  return true;
}
bool CATransform3DIsIdentity(Environment&, CATransform3D t) { return transforms_equal(t, CATransform3D{}); }
bool CATransform3DEqualToTransform(Environment&, CATransform3D a, CATransform3D b) { return transforms_equal(a, b); }
// Affine when the matrix leaves z and w alone: only m11, m12, m21, m22, m41 and m42 are free.
bool CATransform3DIsAffine(Environment&, CATransform3D t) {
  const float* m = t.m;
  return m[2] == 0 && m[3] == 0 && m[6] == 0 && m[7] == 0 && m[8] == 0 && m[9] == 0 && m[10] == 1 && m[11] == 0 &&
         m[14] == 0 && m[15] == 1;
}
CATransform3D CATransform3DMakeAffineTransform(Environment&, CGAffineTransform a) {
  CATransform3D t;
  t.m[0] = a.a, t.m[1] = a.b, t.m[4] = a.c, t.m[5] = a.d, t.m[12] = a.tx, t.m[13] = a.ty;
  return t;
}
CGAffineTransform CATransform3DGetAffineTransform(Environment&, CATransform3D t) {
  return {t.m[0], t.m[1], t.m[4], t.m[5], t.m[12], t.m[13]};
}

constexpr HostMethod kLayerAnimationMethods[] = {
    {"addAnimation:forKey:", host_fn<&CALayer_addAnimation_forKey>},
    {"animationForKey:", host_fn<&CALayer_animationForKey>},
    {"animationKeys", host_fn<&CALayer_animationKeys>},
    {"removeAnimationForKey:", host_fn<&CALayer_removeAnimationForKey>},
    {"removeAllAnimations", host_fn<&CALayer_removeAllAnimations>},
};
constexpr HostCategoryDescriptor kQuartzAnimCategories[] = {
    {"CALayer", {}, kLayerAnimationMethods},
};
constexpr HostFunctionEntry kQuartzAnimFunctions[] = {
    {"_CACurrentMediaTime", host_fn<&CACurrentMediaTime>, HostCallKind::leaf},
    {"_CATransform3DTranslate", host_fn<&CATransform3DTranslate>, HostCallKind::leaf},
    {"_CATransform3DScale", host_fn<&CATransform3DScale>, HostCallKind::leaf},
    {"_CATransform3DRotate", host_fn<&CATransform3DRotate>, HostCallKind::leaf},
    {"_CATransform3DMakeTranslation", host_fn<&CATransform3DMakeTranslation>, HostCallKind::leaf},
    {"_CATransform3DMakeScale", host_fn<&CATransform3DMakeScale>, HostCallKind::leaf},
    {"_CATransform3DMakeRotation", host_fn<&CATransform3DMakeRotation>, HostCallKind::leaf},
    {"_CATransform3DConcat", host_fn<&CATransform3DConcat>, HostCallKind::leaf},
    {"_CATransform3DInvert", host_fn<&CATransform3DInvert>, HostCallKind::leaf},
    {"_CATransform3DIsIdentity", host_fn<&CATransform3DIsIdentity>, HostCallKind::leaf},
    {"_CATransform3DIsAffine", host_fn<&CATransform3DIsAffine>, HostCallKind::leaf},
    {"_CATransform3DEqualToTransform", host_fn<&CATransform3DEqualToTransform>, HostCallKind::leaf},
    {"_CATransform3DMakeAffineTransform", host_fn<&CATransform3DMakeAffineTransform>, HostCallKind::leaf},
    {"_CATransform3DGetAffineTransform", host_fn<&CATransform3DGetAffineTransform>, HostCallKind::leaf},
};

// ---- presentation ----

float bezier_axis(float m, float p1, float p2) {
  float u = 1 - m;
  return m * m * m + 3 * u * m * m * p2 + 3 * u * u * m * p1;
}

CGAffineTransform scaled(const CGAffineTransform& m, float sx, float sy) {
  return {m.a * sx, m.b * sx, m.c * sy, m.d * sy, m.tx, m.ty};
}

void write_back(Environment& env, CaAnimationEntry& e, const CaLayerProperties& model, CaLayerProperties& out,
                const std::vector<float>& w) {
  auto at = [&](size_t k) { return k < w.size() ? w[k] : 0.0f; };
  bool add = e.additive;
  const CGAffineTransform& m = model.transform;
  switch (e.key_path) {
    case CaKeyPath::Position:
      out.position = add ? CGPoint{model.position.x + at(0), model.position.y + at(1)} : CGPoint{at(0), at(1)};
      break;
    case CaKeyPath::PositionX: out.position.x = add ? model.position.x + at(0) : at(0); break;
    case CaKeyPath::PositionY: out.position.y = add ? model.position.y + at(0) : at(0); break;
    case CaKeyPath::Opacity: out.opacity = add ? model.opacity + at(0) : at(0); break;
    case CaKeyPath::Transform:
      if (add)
        out.transform = {at(0) * m.a + at(1) * m.c,         at(0) * m.b + at(1) * m.d,
                         at(2) * m.a + at(3) * m.c,         at(2) * m.b + at(3) * m.d,
                         at(4) * m.a + at(5) * m.c + m.tx, at(4) * m.b + at(5) * m.d + m.ty};
      else
        out.transform = {at(0), at(1), at(2), at(3), at(4), at(5)};
      break;
    case CaKeyPath::TransformScale:
    case CaKeyPath::TransformScaleX:
    case CaKeyPath::TransformScaleY: {
      float sx = at(0), sy = at(0);
      if (!add) {
        float ab = m.a * m.a + m.b * m.b, cd = m.c * m.c + m.d * m.d;
        if (ab > 0) sx = at(0) / std::sqrt(ab);
        if (cd > 0) sy = at(0) / std::sqrt(cd);
      }
      if (e.key_path == CaKeyPath::TransformScaleX) sy = 1;
      if (e.key_path == CaKeyPath::TransformScaleY) sx = 1;
      out.transform = scaled(m, sx, sy);
      break;
    }
    case CaKeyPath::TransformRotation: {
      float angle = add ? at(0) : at(0) - std::atan2(m.b, m.a);
      float s = std::sin(angle), k = std::cos(angle);
      out.transform = {k * m.a + s * m.c, k * m.b + s * m.d, k * m.c - s * m.a, k * m.d - s * m.b, m.tx, m.ty};
      break;
    }
    case CaKeyPath::TransformTranslationX:
      out.transform = m;
      out.transform.tx = add ? m.tx + at(0) : at(0);
      break;
    case CaKeyPath::TransformTranslationY:
      out.transform = m;
      out.transform.ty = add ? m.ty + at(0) : at(0);
      break;
    case CaKeyPath::TransformTranslation:
      out.transform = m;
      out.transform.tx = add ? m.tx + at(0) : at(0);
      out.transform.ty = add ? m.ty + at(1) : at(1);
      break;
    case CaKeyPath::Bounds:
      out.bounds = add ? CGRect{{model.bounds.origin.x + at(0), model.bounds.origin.y + at(1)},
                                {model.bounds.size.width + at(2), model.bounds.size.height + at(3)}}
                       : CGRect{{at(0), at(1)}, {at(2), at(3)}};
      break;
    case CaKeyPath::BoundsSize:
      out.bounds.size = add ? CGSize{model.bounds.size.width + at(0), model.bounds.size.height + at(1)}
                            : CGSize{at(0), at(1)};
      break;
    case CaKeyPath::CornerRadius: out.corner_radius = add ? model.corner_radius + at(0) : at(0); break;
    case CaKeyPath::ZPosition: out.z_position = add ? model.z_position + at(0) : at(0); break;
    case CaKeyPath::BackgroundColor:
      if (!e.presentation_color) e.presentation_color = objc_alloc_instance(env, objc_class_by_name(env, "UIColor"));
      objc_host_object_insert_uicolor(objc_runtime(env), e.presentation_color, CgColorValue{at(0), at(1), at(2), at(3)});
      out.background_color = e.presentation_color;
      break;
    case CaKeyPath::StrokeStart:
    case CaKeyPath::StrokeEnd: break;
  }
}

}  // namespace

double ca_media_time(Environment& env) { return env_monotonic_seconds(env); }

std::optional<float> ca_animation_fraction(const CaAnimationEntry& e, double now) {
  double local = (now - e.begin) * e.speed + e.time_offset;
  if (local < 0) {
    if (e.fill_backwards) return 0.0f;
    return std::nullopt;
  }
  double reps = repetitions(e);
  double span = span_of(e);
  double t;
  if (local < span) {  // a NaN local counts as finished
    double q = local / e.duration, k = std::floor(q), f = q - k;
    t = e.autoreverses && is_odd(k) ? 1 - f : f;
  } else {
    if (!e.fill_forwards) return std::nullopt;
    if (!e.autoreverses) {
      double f = reps - std::floor(reps);
      t = f == 0 ? 1 : f;
    } else {
      double q = span / e.duration, k = std::floor(q), f = q - k;
      if (f == 0) t = is_odd(k) ? 1 : 0;
      else t = is_odd(k) ? 1 - f : f;
    }
  }
  return float(t);
}

float ca_bezier_ease(const CaTimingPoints& f, float x) {
  float lo = 0, hi = 1;
  for (int i = 0; i < 40; i++) {
    float m = (lo + hi) * 0.5f;
    if (x > bezier_axis(m, f[0], f[2])) lo = m;
    else hi = m;
  }
  float m = (lo + hi) * 0.5f;
  return bezier_axis(m, f[1], f[3]);
}

std::vector<float> ca_animation_interpolate(const CaAnimationEntry& e, const std::vector<float>& model, float t) {
  if (e.timing_function) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    if (!is_linear(*e.timing_function)) t = ca_bezier_ease(*e.timing_function, t);
  }
  // The values by reference, absent ones standing for the model (no copies on this hot path).
  size_t n = e.values.size();
  if (n == 0) return model;
  auto value = [&](size_t i) -> const std::vector<float>& { return e.values[i] ? *e.values[i] : model; };
  if (n == 1) return value(0);
  size_t d = std::max<size_t>(n, 2);
  auto key_time = [&](size_t i) { return i < e.key_times.size() ? e.key_times[i] : 0.0f; };
  size_t seg = d - 2;
  if (!std::isnan(t)) {
    for (size_t i = 0; i < d - 2; i++)
      if (t <= key_time(i + 1)) {
        seg = i;
        break;
      }
  } else {
    seg = 0;
  }
  float g = (t - key_time(seg)) / std::max(key_time(seg + 1) - key_time(seg), 1e-6f);
  g = g < 0 ? 0 : (g > 1 ? 1 : g);
  if (std::isnan(g)) g = 0;
  const CaTimingPoints* seg_fn = nullptr;
  if (e.timing_functions.size() == 1) seg_fn = &e.timing_functions[0];
  else if (seg < e.timing_functions.size()) seg_fn = &e.timing_functions[seg];
  if (seg_fn && !is_linear(*seg_fn)) g = ca_bezier_ease(*seg_fn, g);
  const std::vector<float>& a = value(seg);
  const std::vector<float>& b = value(seg + 1);
  std::vector<float> out;
  switch (e.calculation_mode) {
    case CaCalculationMode::Discrete: return t >= 1 ? value(n - 1) : a;
    case CaCalculationMode::Linear:
      out.resize(std::min(a.size(), b.size()));
      for (size_t k = 0; k < out.size(); k++) out[k] = (b[k] - a[k]) * g + a[k];
      return out;
    case CaCalculationMode::Cubic: {
      const std::vector<float>& p0 = seg == 0 ? value(0) : value(seg - 1);
      const std::vector<float>& p3 = seg + 2 >= n ? value(seg + 1) : value(seg + 2);
      size_t m = std::min({p0.size(), a.size(), b.size(), p3.size()});
      float g2 = g * g, g3 = g2 * g;
      for (size_t k = 0; k < m; k++)
        out.push_back(0.5f * (2 * a[k] + (b[k] - p0[k]) * g + (2 * p0[k] - 5 * a[k] + 4 * b[k] - p3[k]) * g2 +
                              (-p0[k] + 3 * a[k] - 3 * b[k] + p3[k]) * g3));
      return out;
    }
  }
  return out;
}

std::vector<float> ca_paced_key_times(const std::vector<std::vector<float>>& values) {
  size_t n = values.size();
  if (n == 0) return {};
  std::vector<float> c(n, 0.0f);
  for (size_t i = 1; i < n; i++) {
    float sum = 0;
    for (size_t k = 0; k < std::min(values[i].size(), values[i - 1].size()); k++) {
      float d = values[i][k] - values[i - 1][k];
      sum += d * d;
    }
    c[i] = c[i - 1] + std::sqrt(sum);
  }
  if (!(c[n - 1] > 0)) return generated_key_times(n);
  for (float& x : c) x = x / c[n - 1];
  return c;
}

std::vector<float> ca_animation_current_value(Environment& env, const CaLayerProperties& p, GuestAddr layer,
                                              CaKeyPath key_path) {
  const CGAffineTransform& t = p.transform;
  switch (key_path) {
    case CaKeyPath::Position: return {p.position.x, p.position.y};
    case CaKeyPath::PositionX: return {p.position.x};
    case CaKeyPath::PositionY: return {p.position.y};
    case CaKeyPath::Opacity: return {p.opacity};
    case CaKeyPath::Transform: return {t.a, t.b, t.c, t.d, t.tx, t.ty};
    case CaKeyPath::TransformScale:
    case CaKeyPath::TransformScaleX: return {std::sqrt(t.a * t.a + t.b * t.b)};
    case CaKeyPath::TransformScaleY: return {std::sqrt(t.c * t.c + t.d * t.d)};
    case CaKeyPath::TransformRotation: return {std::atan2(t.b, t.a)};
    case CaKeyPath::TransformTranslationX: return {t.tx};
    case CaKeyPath::TransformTranslationY: return {t.ty};
    case CaKeyPath::TransformTranslation: return {t.tx, t.ty};
    case CaKeyPath::Bounds: return {p.bounds.origin.x, p.bounds.origin.y, p.bounds.size.width, p.bounds.size.height};
    case CaKeyPath::BoundsSize: return {p.bounds.size.width, p.bounds.size.height};
    case CaKeyPath::CornerRadius: return {p.corner_radius};
    case CaKeyPath::ZPosition: return {p.z_position};
    case CaKeyPath::BackgroundColor: {
      const CgColorValue* c = p.background_color ? cg_color_value(env, p.background_color) : nullptr;
      return c ? std::vector<float>{c->r, c->g, c->b, c->a} : std::vector<float>{0, 0, 0, 0};
    }
    case CaKeyPath::StrokeStart: {
      const CaShapeLayerProperties* s = objc_record_peek<CaShapeLayerProperties>(env, layer);
      return {s ? s->stroke_start : 0.0f};
    }
    case CaKeyPath::StrokeEnd: {
      const CaShapeLayerProperties* s = objc_record_peek<CaShapeLayerProperties>(env, layer);
      return {s ? s->stroke_end : 1.0f};
    }
  }
  return {};
}

CaLayerProperties ca_layer_presentation_values(Environment& env, GuestAddr layer) {
  CaLayerProperties p = model_of(env, layer);
  ca_animation_values(env, layer, p);
  return p;
}

std::optional<std::vector<float>> ca_animation_value_components(Environment& env, GuestAddr value, CaKeyPath key_path) {
  if (!value) return std::nullopt;
  auto floats = [&]() -> std::optional<std::vector<float>> {
    const NsValueState* s = objc_host_object_get_nsvalue(objc_runtime(env), value);
    if (!s) return std::nullopt;
    std::vector<float> out(s->bytes.size() / 4);  // trailing bytes short of a word are ignored
    std::memcpy(out.data(), s->bytes.data(), out.size() * 4);
    return out;
  };
  switch (key_path) {
    case CaKeyPath::Position:
    case CaKeyPath::TransformTranslation:
    case CaKeyPath::BoundsSize: {
      auto f = floats();
      if (!f || f->size() < 2) return std::nullopt;
      return std::vector<float>{(*f)[0], (*f)[1]};
    }
    case CaKeyPath::Bounds: {
      auto f = floats();
      if (!f || f->size() < 4) return std::nullopt;
      return std::vector<float>(f->begin(), f->begin() + 4);
    }
    case CaKeyPath::Transform: {
      auto f = floats();
      if (!f || f->size() < 6) return std::nullopt;
      const std::vector<float>& m = *f;
      if (m.size() >= 16) return std::vector<float>{m[0], m[1], m[4], m[5], m[12], m[13]};
      return std::vector<float>(m.begin(), m.begin() + 6);
    }
    case CaKeyPath::BackgroundColor: {
      const CgColorValue* c = cg_color_value(env, value);
      return c ? std::vector<float>{c->r, c->g, c->b, c->a} : std::vector<float>{0, 0, 0, 0};
    }
    default: {
      std::optional<NumberValue> n = ns_number_value_of(env, value);
      if (!n) return std::nullopt;
      return std::vector<float>{float(ns_number_to_double(*n))};
    }
  }
}

void ca_animation_values(Environment& env, GuestAddr layer, CaLayerProperties& properties) {
  CaLayerAnimations* r = objc_record_peek_mut<CaLayerAnimations>(env, layer);
  if (!r) return;
  // Every entry reads the model as it was. With one entry the caller's record is still the model
  // when it is read (each write-back reads a field before it writes it), so no copy is needed.
  std::optional<CaLayerProperties> copy;
  if (r->entries.size() > 1) copy = properties;
  const CaLayerProperties& model = copy ? *copy : properties;
  double now = ca_media_time(env);
  for (size_t i = 0; i < r->entries.size(); i++) {
    CaAnimationEntry& e = r->entries[i];
    std::optional<float> t = ca_animation_fraction(e, now);
    if (!t) continue;
    std::vector<float> w = ca_animation_interpolate(e, ca_animation_current_value(env, model, layer, e.key_path), *t);
    write_back(env, e, model, properties, w);
    r = objc_record_peek_mut<CaLayerAnimations>(env, layer);  // the colour's allocation may not move it, but be safe
    if (!r) return;
  }
}

std::optional<CaTransitionProgress> ca_transition_progress(Environment& env, GuestAddr layer) {
  CaAnimationEngineState* s = env_state_if<CaAnimationEngineState>(env);
  if (!s) return std::nullopt;
  auto it = s->transitions.find(layer);
  if (it == s->transitions.end()) return std::nullopt;
  const CaTransitionEntry& e = it->second;
  double t = (ca_media_time(env) - e.begin) / e.duration;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  float tf = float(t);
  tf = tf < 0 ? 0 : (tf > 1 ? 1 : tf);
  if (!is_linear(e.timing_function)) tf = ca_bezier_ease(e.timing_function, tf);
  return CaTransitionProgress{e.start_progress + (e.end_progress - e.start_progress) * tf, e.kind, e.subtype};
}

void ca_animations_tick(Environment& env) { ca_animations_tick_at(env, ca_media_time(env)); }

bool ca_animations_running(Environment& env) {
  const CaAnimationEngineState* e = env_state_if<CaAnimationEngineState>(env);
  return e && (!e->transitions.empty() || !e->animated_layers.empty());
}

bool ca_animations_shown(Environment& env, bool (*shows)(Environment&, GuestAddr layer)) {
  const CaAnimationEngineState* e = env_state_if<CaAnimationEngineState>(env);
  if (!e) return false;
  for (const auto& [layer, t] : e->transitions)
    if (shows(env, layer)) return true;
  for (GuestAddr layer : e->animated_layers)
    if (shows(env, layer)) return true;
  return false;
}

void ca_animations_tick_at(Environment& env, double now) {
  if (!env_state_if<CaAnimationEngineState>(env)) return;
  // Transitions.
  std::vector<GuestAddr> with_transition;
  for (const auto& [layer, t] : engine(env).transitions) with_transition.push_back(layer);
  for (GuestAddr layer : with_transition) {
    auto it = engine(env).transitions.find(layer);
    if (it == engine(env).transitions.end()) continue;
    double begin = it->second.begin, duration = it->second.duration;
    if (!it->second.started && now >= begin) {
      it->second.started = true;
      tell(env, it->second.delegate, "animationDidStart:", {it->second.animation});
    }
    if (now >= begin + duration) {
      auto again = engine(env).transitions.find(layer);
      if (again == engine(env).transitions.end()) continue;
      CaTransitionEntry done = again->second;
      engine(env).transitions.erase(again);
      ca_forget_transition_snapshot(env, layer);
      tell_stopped(env, done.delegate, done.animation, true);
      objc_release(env, done.animation);
    }
  }
  // Property animations, each entry found again by its serial number after every callback.
  std::vector<GuestAddr> layers = engine(env).animated_layers;
  for (GuestAddr layer : layers) {
    // Entries are read without counting a change of the screen: a running animation asks for
    // frames through the frame tick, only where it can show.
    const CaLayerAnimations* r = objc_record_peek<CaLayerAnimations>(env, layer);
    // The serial numbers of the entries there at the start; the buffer is reused across layers
    // and ticks (a nested tick from a callback finds it taken and makes its own).
    std::vector<uint64_t> serials = std::move(engine(env).tick_scratch);
    serials.clear();
    if (r)
      for (const CaAnimationEntry& e : r->entries) serials.push_back(e.serial);
    auto find = [&](uint64_t serial) -> const CaAnimationEntry* {
      const CaLayerAnimations* rec = objc_record_peek<CaLayerAnimations>(env, layer);
      if (!rec) return nullptr;
      for (const CaAnimationEntry& e : rec->entries)
        if (e.serial == serial) return &e;
      return nullptr;
    };
    auto change = [&](uint64_t serial) -> CaAnimationEntry& {
      CaLayerAnimations* rec = objc_record_peek_mut<CaLayerAnimations>(env, layer);
      return *std::find_if(rec->entries.begin(), rec->entries.end(),
                           [&](const CaAnimationEntry& x) { return x.serial == serial; });
    };
    bool redraw = false;
    for (uint64_t serial : serials) {
      const CaAnimationEntry* e = find(serial);
      if (!e) continue;
      if (e->key_path == CaKeyPath::StrokeStart || e->key_path == CaKeyPath::StrokeEnd) redraw = true;
      double local = (now - e->begin) * e->speed + e->time_offset;
      if (local < 0) continue;
      if (!e->started) {
        change(serial).started = true;
        tell(env, e->delegate, "animationDidStart:", {e->animation});
        if (!(e = find(serial))) continue;
      }
      if (local < span_of(*e)) continue;
      if (!e->removed_on_completion) {
        GuestAddr delegate = std::exchange(change(serial).delegate, 0);
        tell_stopped(env, delegate, e->animation, true);
        continue;
      }
      CaLayerAnimations* rec = objc_record_peek_mut<CaLayerAnimations>(env, layer);
      auto it = std::find_if(rec->entries.begin(), rec->entries.end(),
                             [&](const CaAnimationEntry& x) { return x.serial == serial; });
      CaAnimationEntry done = std::move(*it);
      rec->entries.erase(it);
      tell_stopped(env, done.delegate, done.animation, true);
      release_entry(env, done);
    }
    engine(env).tick_scratch = std::move(serials);
    if (redraw)
      compositor_state(env).redraw_layers.insert(layer);
    const CaLayerAnimations* rec = objc_record_peek<CaLayerAnimations>(env, layer);
    if (!rec || rec->entries.empty()) {
      ca_take_layer_animations(env, layer);
      forget_layer(env, layer);
    }
  }
}

void ca_remove_animation_for_key(Environment& env, GuestAddr layer, GuestAddr key) {
  CaLayerAnimations* r = objc_record_peek_mut<CaLayerAnimations>(env, layer);
  if (!r || !key) return;
  std::vector<std::pair<uint64_t, GuestAddr>> keyed;
  for (const CaAnimationEntry& e : r->entries)
    if (e.key) keyed.push_back({e.serial, e.key});
  for (const auto& [serial, k] : keyed) {
    if (!ns_object_is_equal(env, k, key)) continue;
    CaLayerAnimations* rec = objc_record_peek_mut<CaLayerAnimations>(env, layer);
    if (!rec) return;
    auto it = std::find_if(rec->entries.begin(), rec->entries.end(),
                           [&](const CaAnimationEntry& x) { return x.serial == serial; });
    if (it == rec->entries.end()) return;
    CaAnimationEntry done = std::move(*it);
    rec->entries.erase(it);
    tell_stopped(env, done.delegate, done.animation, false);
    release_entry(env, done);
    return;
  }
}

void ca_remove_transition(Environment& env, GuestAddr layer) {
  CaAnimationEngineState* s = env_state_if<CaAnimationEngineState>(env);
  if (!s) return;
  auto it = s->transitions.find(layer);
  if (it == s->transitions.end()) return;
  CaTransitionEntry done = it->second;
  s->transitions.erase(it);
  ca_forget_transition_snapshot(env, layer);
  tell_stopped(env, done.delegate, done.animation, false);
  objc_release(env, done.animation);
}

void ca_layer_drop_animations(Environment& env, GuestAddr layer) {
  ca_remove_transition(env, layer);
  if (std::optional<CaLayerAnimations> r = ca_take_layer_animations(env, layer))
    for (const CaAnimationEntry& e : r->entries) release_entry(env, e);
  if (env_state_if<CaAnimationEngineState>(env)) forget_layer(env, layer);
  if (std::optional<CaShapeLayerProperties> s = ca_take_shape_layer_properties(env, layer))
    for (GuestAddr o : {s->path, s->fill_color, s->stroke_color, s->line_dash_pattern, s->line_cap, s->line_join,
                        s->fill_rule})
      if (o) objc_release(env, o);
}

std::span<const HostCategoryDescriptor> ca_quartz_anim_categories() { return kQuartzAnimCategories; }
std::span<const HostFunctionEntry> ca_quartz_anim_functions() { return kQuartzAnimFunctions; }

}  // namespace vh
