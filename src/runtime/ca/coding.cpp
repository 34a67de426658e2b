// NSCoding of Core Animation's objects in keyed archives: a layer's geometry, appearance, timing
// and sublayers, an animation's properties as it keeps them (each key with its object or number),
// a timing function's control points. Values travel as objects (NSNumber, NSValue) under keys of
// the class's own.
#include "runtime/ca/layer.h"

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/ca/layer_state.h"
#include "runtime/ca/quartz.h"
#include "runtime/ca/records/layer.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/value.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {
namespace ca_coding {

void put(Environment& env, GuestAddr coder, std::string_view key, GuestAddr obj) {
  if (obj) objc_send_named(env, coder, "encodeObject:forKey:", {obj, ns_string_intern(env, key)});
}
GuestAddr get(Environment& env, GuestAddr coder, std::string_view key) {
  return objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, key)});
}
void put_number(Environment& env, GuestAddr coder, std::string_view key, double v) {
  put(env, coder, key, ns_number_new_autoreleased(env, NumberValue::of_double(v)));
}
std::optional<double> get_number(Environment& env, GuestAddr coder, std::string_view key) {
  std::optional<NumberValue> v = ns_number_value_of(env, get(env, coder, key));
  return v ? std::optional<double>(ns_number_to_double(*v)) : std::nullopt;
}
template <class T>
void put_value(Environment& env, GuestAddr coder, std::string_view key, const T& v) {
  std::vector<uint8_t> bytes(sizeof(T));
  std::memcpy(bytes.data(), &v, sizeof(T));
  put(env, coder, key, ns_value_new_autoreleased(env, objc_class_by_name(env, "NSValue"), std::move(bytes),
                                                 std::string(T::objc_type)));
}
template <class T>
std::optional<T> get_value(Environment& env, GuestAddr coder, std::string_view key) {
  GuestAddr v = get(env, coder, key);
  const NsValueState* s = v ? objc_host_object_get_nsvalue(objc_runtime(env), v) : nullptr;
  if (!s || s->bytes.size() < sizeof(T)) return std::nullopt;
  T out;
  std::memcpy(&out, s->bytes.data(), sizeof(T));
  return out;
}
template <class T>
std::vector<uint32_t> words(const T& v) {
  std::vector<uint32_t> w(sizeof(T) / 4);
  std::memcpy(w.data(), &v, sizeof(T));
  return w;
}
void send_words(Environment& env, GuestAddr obj, std::string_view sel, const std::vector<uint32_t>& w) {
  objc_send_message(env, obj, objc_intern_selector(env, sel), w);
}

// ---- CAMediaTimingFunction ----

constexpr std::string_view kPointKeys[] = {"CAMediaTimingFunction.c1x", "CAMediaTimingFunction.c1y",
                                           "CAMediaTimingFunction.c2x", "CAMediaTimingFunction.c2y"};
void CAMediaTimingFunction_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  CaMediaTimingFunctionState f;
  if (const CaMediaTimingFunctionState* s = objc_host_object_get_camediatimingfunction(objc_runtime(env), self)) f = *s;
  const float v[4] = {f.c1x, f.c1y, f.c2x, f.c2y};
  for (int i = 0; i < 4; i++) put_number(env, coder, kPointKeys[i], v[i]);
}
GuestAddr CAMediaTimingFunction_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  CaMediaTimingFunctionState f;
  float* v[4] = {&f.c1x, &f.c1y, &f.c2x, &f.c2y};
  for (int i = 0; i < 4; i++)
    if (std::optional<double> n = get_number(env, coder, kPointKeys[i])) *v[i] = float(*n);
  objc_host_object_insert_camediatimingfunction(objc_runtime(env), self, f);
  return self;
}

// ---- CAAnimation ----

// The list of keys, each marked as holding an object ("o:") or a number ("n:"), then each value.
void CAAnimation_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  const CaAnimationState* s = objc_host_object_get_caanimation(objc_runtime(env), self);
  CaAnimationState copy = s ? *s : CaAnimationState{};
  std::vector<GuestAddr> names;
  for (const CaAnimationProperty& p : copy.entries) {
    if (p.key == "delegate") continue;  // the delegate is not the animation's to archive
    names.push_back(ns_string_new_autoreleased(env, (p.value.is_object ? "o:" : "n:") + p.key));
    if (p.value.is_object) put(env, coder, "CAAnimation." + p.key, p.value.object);
    else put_number(env, coder, "CAAnimation." + p.key, p.value.number);
  }
  GuestAddr list = ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), names);
  put(env, coder, "CAAnimation.keys", list);
  objc_release(env, list);
}
GuestAddr CAAnimation_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  if (!objc_host_object_get_caanimation(objc_runtime(env), self))
    objc_host_object_insert_caanimation(objc_runtime(env), self, CaAnimationState{});
  GuestAddr list = get(env, coder, "CAAnimation.keys");
  if (!list || !objc_is_kind_of_class_named(env, list, "NSArray")) return self;
  for (GuestAddr name : ns_array_to_vec(env, list)) {
    std::string text = ns_string_to_utf8(env, name);
    if (text.size() < 2 || text[1] != ':') continue;
    std::string key = text.substr(2);
    if (text[0] == 'o') {
      if (GuestAddr obj = get(env, coder, "CAAnimation." + key))
        ca_animation_set_property(env, self, key, CaAnimationValue::of_object(obj));
    } else if (std::optional<double> n = get_number(env, coder, "CAAnimation." + key)) {
      ca_animation_set_property(env, self, key, CaAnimationValue::of_number(*n));
    }
  }
  return self;
}

// ---- CALayer ----

struct FloatProperty {
  std::string_view key, getter, setter;
};
constexpr FloatProperty kLayerFloats[] = {
    {"CALayer.opacity", "opacity", "setOpacity:"},
    {"CALayer.zPosition", "zPosition", "setZPosition:"},
    {"CALayer.cornerRadius", "cornerRadius", "setCornerRadius:"},
    {"CALayer.borderWidth", "borderWidth", "setBorderWidth:"},
    {"CALayer.shadowOpacity", "shadowOpacity", "setShadowOpacity:"},
    {"CALayer.shadowRadius", "shadowRadius", "setShadowRadius:"},
    {"CALayer.contentsScale", "contentsScale", "setContentsScale:"},
    {"CALayer.speed", "speed", "setSpeed:"},
};
constexpr FloatProperty kLayerFlags[] = {
    {"CALayer.hidden", "isHidden", "setHidden:"},
    {"CALayer.masksToBounds", "masksToBounds", "setMasksToBounds:"},
    {"CALayer.doubleSided", "isDoubleSided", "setDoubleSided:"},
    {"CALayer.opaque", "isOpaque", "setOpaque:"},
};
constexpr FloatProperty kLayerObjects[] = {
    {"CALayer.name", "name", "setName:"},
    {"CALayer.contentsGravity", "contentsGravity", "setContentsGravity:"},
};

// The geometry, appearance and timing an app sets on a layer, and its standalone sublayers
// (through the archiver, so each is archived once).
void CALayer_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  CaLayerGeometry g = ca_layer_geometry(env, self);
  put_value(env, coder, "CALayer.bounds", g.bounds);
  put_value(env, coder, "CALayer.position", g.position);
  put_value(env, coder, "CALayer.anchorPoint", ca_layer_properties(env, self).anchor_point);
  put_value(env, coder, "CALayer.transform", g.transform);
  for (const FloatProperty& f : kLayerFloats)
    put_number(env, coder, f.key, std::bit_cast<float>(objc_send_named(env, self, f.getter, {})));
  for (const FloatProperty& f : kLayerFlags)
    put(env, coder, f.key, ns_number_new_autoreleased(env, NumberValue::of_bool((objc_send_named(env, self, f.getter, {}) & 0xFF) != 0)));
  for (const FloatProperty& f : kLayerObjects) put(env, coder, f.key, objc_send_named(env, self, f.getter, {}));
  std::vector<GuestAddr> subs;
  if (const CaLayerProperties* p = objc_record_peek<CaLayerProperties>(env, self))
    for (const CaSublayerEntry& e : p->sublayers) subs.push_back(e.layer);
  if (!subs.empty()) {
    GuestAddr list = ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), subs);
    put(env, coder, "CALayer.sublayers", list);
    objc_release(env, list);
  }
}
GuestAddr CALayer_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  self = objc_send_named(env, self, "init", {});
  if (!self) return 0;
  if (auto b = get_value<CGRect>(env, coder, "CALayer.bounds")) send_words(env, self, "setBounds:", words(*b));
  if (auto a = get_value<CGPoint>(env, coder, "CALayer.anchorPoint")) send_words(env, self, "setAnchorPoint:", words(*a));
  if (auto p = get_value<CGPoint>(env, coder, "CALayer.position")) send_words(env, self, "setPosition:", words(*p));
  if (auto t = get_value<CGAffineTransform>(env, coder, "CALayer.transform"))
    send_words(env, self, "setAffineTransform:", words(*t));
  for (const FloatProperty& f : kLayerFloats)
    if (std::optional<double> n = get_number(env, coder, f.key))
      objc_send_named(env, self, f.setter, {std::bit_cast<uint32_t>(float(*n))});
  for (const FloatProperty& f : kLayerFlags)
    if (std::optional<double> n = get_number(env, coder, f.key)) objc_send_named(env, self, f.setter, {*n != 0 ? 1u : 0u});
  for (const FloatProperty& f : kLayerObjects)
    if (GuestAddr obj = get(env, coder, f.key)) objc_send_named(env, self, f.setter, {obj});
  GuestAddr list = get(env, coder, "CALayer.sublayers");
  if (list && objc_is_kind_of_class_named(env, list, "NSArray"))
    for (GuestAddr sub : ns_array_to_vec(env, list))
      if (objc_is_kind_of_class_named(env, sub, "CALayer")) objc_send_named(env, self, "addSublayer:", {sub});
  return self;
}

constexpr HostMethod kLayerCodingMethods[] = {
    {"encodeWithCoder:", host_fn<&CALayer_encodeWithCoder>},
    {"initWithCoder:", host_fn<&CALayer_initWithCoder>},
};
constexpr HostMethod kAnimationCodingMethods[] = {
    {"encodeWithCoder:", host_fn<&CAAnimation_encodeWithCoder>},
    {"initWithCoder:", host_fn<&CAAnimation_initWithCoder>},
};
constexpr HostMethod kFunctionCodingMethods[] = {
    {"encodeWithCoder:", host_fn<&CAMediaTimingFunction_encodeWithCoder>},
    {"initWithCoder:", host_fn<&CAMediaTimingFunction_initWithCoder>},
};
constexpr HostCategoryDescriptor kCodingCategories[] = {
    {"CALayer", {}, kLayerCodingMethods},
    {"CAAnimation", {}, kAnimationCodingMethods},
    {"CAMediaTimingFunction", {}, kFunctionCodingMethods},
};

}  // namespace ca_coding
}  // namespace

std::span<const HostCategoryDescriptor> ca_coding_categories() { return ca_coding::kCodingCategories; }

}  // namespace vh
