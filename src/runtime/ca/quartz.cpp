#include "runtime/ca/quartz.h"

#include <algorithm>
#include <array>
#include <string>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// ---- animation objects ----

CaAnimationState* state_of(Environment& env, GuestAddr obj) {
  return objc_host_object_get_caanimation(objc_runtime(env), obj);
}

// How a typed property is passed and kept.
enum class PropKind : uint8_t { Double, Float, BoolNo, BoolYes, Retain, Copy };

struct AnimationProperty {
  std::string_view getter, setter, key;
  PropKind kind;
  double default_value;
};

// The typed properties of the five classes; kProps[I] is reached by the accessor templates.
constexpr AnimationProperty kProps[] = {
    // CAAnimation
    {"duration", "setDuration:", "duration", PropKind::Double, 0.0},
    {"beginTime", "setBeginTime:", "beginTime", PropKind::Double, 0.0},
    {"timeOffset", "setTimeOffset:", "timeOffset", PropKind::Double, 0.0},
    {"repeatCount", "setRepeatCount:", "repeatCount", PropKind::Float, 0.0},
    {"repeatDuration", "setRepeatDuration:", "repeatDuration", PropKind::Double, 0.0},
    {"speed", "setSpeed:", "speed", PropKind::Float, 1.0},
    {"autoreverses", "setAutoreverses:", "autoreverses", PropKind::BoolNo, 0.0},
    {"isRemovedOnCompletion", "setRemovedOnCompletion:", "removedOnCompletion", PropKind::BoolYes, 1.0},
    {"fillMode", "setFillMode:", "fillMode", PropKind::Copy, 0.0},
    {"timingFunction", "setTimingFunction:", "timingFunction", PropKind::Retain, 0.0},
    {"delegate", "setDelegate:", "delegate", PropKind::Retain, 0.0},
    // CAPropertyAnimation (from 11)
    {"keyPath", "setKeyPath:", "keyPath", PropKind::Copy, 0.0},
    {"isAdditive", "setAdditive:", "additive", PropKind::BoolNo, 0.0},
    {"isCumulative", "setCumulative:", "cumulative", PropKind::BoolNo, 0.0},
    // CABasicAnimation (from 14)
    {"fromValue", "setFromValue:", "fromValue", PropKind::Retain, 0.0},
    {"toValue", "setToValue:", "toValue", PropKind::Retain, 0.0},
    {"byValue", "setByValue:", "byValue", PropKind::Retain, 0.0},
    // CAKeyframeAnimation (from 17)
    {"values", "setValues:", "values", PropKind::Copy, 0.0},
    {"keyTimes", "setKeyTimes:", "keyTimes", PropKind::Copy, 0.0},
    {"path", "setPath:", "path", PropKind::Retain, 0.0},
    {"timingFunctions", "setTimingFunctions:", "timingFunctions", PropKind::Copy, 0.0},
    {"calculationMode", "setCalculationMode:", "calculationMode", PropKind::Copy, 0.0},
    {"rotationMode", "setRotationMode:", "rotationMode", PropKind::Copy, 0.0},
    // CATransition (from 23)
    {"type", "setType:", "type", PropKind::Copy, 0.0},
    {"subtype", "setSubtype:", "subtype", PropKind::Copy, 0.0},
    {"startProgress", "setStartProgress:", "startProgress", PropKind::Float, 0.0},
    {"endProgress", "setEndProgress:", "endProgress", PropKind::Float, 1.0},
    // CAKeyframeAnimation's Kochanek-Bartels parameters (from 27), kept for the cubic modes
    {"biasValues", "setBiasValues:", "biasValues", PropKind::Copy, 0.0},
    {"continuityValues", "setContinuityValues:", "continuityValues", PropKind::Copy, 0.0},
    {"tensionValues", "setTensionValues:", "tensionValues", PropKind::Copy, 0.0},
    // CATransition's filter (30) and CAPropertyAnimation's value function (31), kept
    {"filter", "setFilter:", "filter", PropKind::Retain, 0.0},
    {"valueFunction", "setValueFunction:", "valueFunction", PropKind::Retain, 0.0},
};

const CaAnimationValue* find_value(Environment& env, GuestAddr obj, std::string_view key) {
  CaAnimationState* s = state_of(env, obj);
  if (!s) return nullptr;
  for (const CaAnimationProperty& p : s->entries)
    if (p.key == key) return &p.value;
  return nullptr;
}

// The copy rule: a private copy, stored (and so retained) and then released, so the animation
// holds its only reference; nil is stored without a message.
void store_copy(Environment& env, GuestAddr obj, std::string_view key, GuestAddr value) {
  if (!value) {
    ca_animation_set_property(env, obj, key, CaAnimationValue::of_object(0));
    return;
  }
  GuestAddr copy = objc_send_message(env, value, objc_intern_selector(env, "copy")).first;
  ca_animation_set_property(env, obj, key, CaAnimationValue::of_object(copy));
  objc_release(env, copy);
}

template <size_t I>
double get_double(Environment& env, GuestAddr self, GuestAddr) {
  const CaAnimationValue* v = find_value(env, self, kProps[I].key);
  return v && !v->is_object ? v->number : kProps[I].default_value;
}
template <size_t I>
float get_float(Environment& env, GuestAddr self, GuestAddr) {
  return float(get_double<I>(env, self, 0));
}
template <size_t I>
bool get_bool(Environment& env, GuestAddr self, GuestAddr) {
  const CaAnimationValue* v = find_value(env, self, kProps[I].key);
  if (!v || v->is_object) return kProps[I].kind == PropKind::BoolYes;
  return v->number != 0.0;
}
template <size_t I>
GuestAddr get_object(Environment& env, GuestAddr self, GuestAddr) {
  const CaAnimationValue* v = find_value(env, self, kProps[I].key);
  return v && v->is_object ? v->object : 0;
}
template <size_t I>
void set_double(Environment& env, GuestAddr self, GuestAddr, double v) {
  ca_animation_set_property(env, self, kProps[I].key, CaAnimationValue::of_number(v));
}
template <size_t I>
void set_float(Environment& env, GuestAddr self, GuestAddr, float v) {
  ca_animation_set_property(env, self, kProps[I].key, CaAnimationValue::of_number(double(v)));
}
template <size_t I>
void set_bool(Environment& env, GuestAddr self, GuestAddr, bool v) {
  ca_animation_set_property(env, self, kProps[I].key, CaAnimationValue::of_number(v ? 1.0 : 0.0));
}
template <size_t I>
void set_object(Environment& env, GuestAddr self, GuestAddr, GuestAddr v) {
  if constexpr (kProps[I].kind == PropKind::Copy)
    store_copy(env, self, kProps[I].key, v);
  else
    ca_animation_set_property(env, self, kProps[I].key, CaAnimationValue::of_object(v));
}

// The getter and setter of kProps[I], chosen by its kind. Getters never send a message.
template <size_t I>
constexpr std::array<HostMethod, 2> accessors() {
  constexpr PropKind k = kProps[I].kind;
  if constexpr (k == PropKind::Double)
    return {{{kProps[I].getter, host_fn<&get_double<I>>, HostCallKind::leaf},
             {kProps[I].setter, host_fn<&set_double<I>>, HostCallKind::leaf}}};
  else if constexpr (k == PropKind::Float)
    return {{{kProps[I].getter, host_fn<&get_float<I>>, HostCallKind::leaf},
             {kProps[I].setter, host_fn<&set_float<I>>, HostCallKind::leaf}}};
  else if constexpr (k == PropKind::BoolNo || k == PropKind::BoolYes)
    return {{{kProps[I].getter, host_fn<&get_bool<I>>, HostCallKind::leaf},
             {kProps[I].setter, host_fn<&set_bool<I>>, HostCallKind::leaf}}};
  else
    return {{{kProps[I].getter, host_fn<&get_object<I>>, HostCallKind::leaf},
             {kProps[I].setter, host_fn<&set_object<I>>}}};
}

// The method table of a class: its own methods, then the accessors of kProps[First, Last).
template <size_t N, size_t First, size_t... I>
constexpr std::array<HostMethod, N + 2 * sizeof...(I)> with_accessors(const std::array<HostMethod, N>& own,
                                                                      std::index_sequence<I...>) {
  std::array<HostMethod, N + 2 * sizeof...(I)> out{};
  for (size_t i = 0; i < N; i++) out[i] = own[i];
  size_t at = N;
  ((out[at++] = accessors<First + I>()[0], out[at++] = accessors<First + I>()[1]), ...);
  return out;
}
template <size_t First, size_t Last, size_t N>
constexpr auto class_methods(const std::array<HostMethod, N>& own) {
  return with_accessors<N, First>(own, std::make_index_sequence<Last - First>());
}

GuestAddr new_animation(Environment& env, GuestAddr cls) {
  GuestAddr obj = objc_alloc_instance(env, cls);
  objc_host_object_insert_caanimation(objc_runtime(env), obj, CaAnimationState{});
  return obj;
}
GuestAddr CAAnimation_class_animation(Environment& env, GuestAddr cls, GuestAddr) {
  return objc_autorelease(env, new_animation(env, cls));
}
GuestAddr CAPropertyAnimation_class_animationWithKeyPath(Environment& env, GuestAddr cls, GuestAddr, GuestAddr path) {
  GuestAddr obj = new_animation(env, cls);
  store_copy(env, obj, "keyPath", path);
  return objc_autorelease(env, obj);
}
GuestAddr CAAnimation_init(Environment& env, GuestAddr self, GuestAddr) {
  if (!state_of(env, self)) objc_host_object_insert_caanimation(objc_runtime(env), self, CaAnimationState{});
  return self;
}
GuestAddr CAAnimation_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  GuestAddr cls = env_cpu(env).memory().read_u32(self);
  GuestAddr copy = objc_alloc_instance(env, cls);
  CaAnimationState s;
  if (const CaAnimationState* from = state_of(env, self)) s = *from;
  for (const CaAnimationProperty& p : s.entries)
    if (p.value.is_object && p.value.object) objc_retain(env, p.value.object);
  objc_host_object_insert_caanimation(objc_runtime(env), copy, std::move(s));
  return copy;
}
void CAAnimation_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<CaAnimationProperty> entries;
  if (CaAnimationState* s = state_of(env, self)) entries = std::move(s->entries);
  for (const CaAnimationProperty& p : entries)
    if (p.value.is_object && p.value.object) objc_release(env, p.value.object);
  objc_free_object(env, self);
}
void CAAnimation_setValue_forKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr value, GuestAddr key) {
  ca_animation_set_property(env, self, ns_string_to_utf8(env, key), CaAnimationValue::of_object(value));
}
// Any key keeps its value; a key of no property of the animation's, never set, answers the
// class's default for it (a property's key answers nil until it is set).
GuestAddr CAAnimation_valueForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  const std::string k = ns_string_to_utf8(env, key);
  const CaAnimationValue* v = find_value(env, self, k);
  if (!v) {
    const bool property =
        std::any_of(std::begin(kProps), std::end(kProps), [&](const AnimationProperty& p) { return p.key == k; });
    return key && !property ? objc_send_named(env, env_memory(env).read_u32(self), "defaultValueForKey:", {key}) : 0;
  }
  if (v->is_object) return v->object;
  return ns_number_new_autoreleased(env, NumberValue::of_double(v->number));
}

// The default of a key of the animation's own properties: the numbers that do not start at zero.
GuestAddr CAAnimation_class_defaultValueForKey(Environment& env, GuestAddr, GuestAddr, GuestAddr key) {
  if (!key) return 0;
  std::string k = ns_string_to_utf8(env, key);
  for (const AnimationProperty& p : kProps)
    if (p.key == k && p.default_value != 0 && p.kind != PropKind::Copy && p.kind != PropKind::Retain)
      return ns_number_new_autoreleased(env, p.kind == PropKind::BoolYes ? NumberValue::of_bool(true)
                                                                         : NumberValue::of_double(p.default_value));
  return 0;
}
// The animation as an action: it is added to the layer under the key.
void CAAnimation_runActionForKey_object_arguments(Environment& env, GuestAddr self, GuestAddr, GuestAddr key,
                                                  GuestAddr object, GuestAddr) {
  if (object) objc_send_named(env, object, "addAnimation:forKey:", {self, key});
}

constexpr auto kAnimationMethods = class_methods<0, 11>(std::array<HostMethod, 7>{{
    {"runActionForKey:object:arguments:", host_fn<&CAAnimation_runActionForKey_object_arguments>},
    {"shouldArchiveValueForKey:", &host_stub_return_yes},
    {"init", host_fn<&CAAnimation_init>, HostCallKind::leaf},
    {"copyWithZone:", host_fn<&CAAnimation_copyWithZone>},
    {"dealloc", host_fn<&CAAnimation_dealloc>},
    {"setValue:forKey:", host_fn<&CAAnimation_setValue_forKey>},
    {"valueForKey:", host_fn<&CAAnimation_valueForKey>},
}});
constexpr HostMethod kAnimationClassMethods[] = {
    {"animation", host_fn<&CAAnimation_class_animation>},
    {"defaultValueForKey:", host_fn<&CAAnimation_class_defaultValueForKey>},
};
constexpr auto kPropertyAnimationMethods = class_methods<11, 14>(class_methods<31, 32>(std::array<HostMethod, 0>{}));
constexpr HostMethod kPropertyAnimationClassMethods[] = {
    {"animationWithKeyPath:", host_fn<&CAPropertyAnimation_class_animationWithKeyPath>},
};
constexpr auto kBasicAnimationMethods = class_methods<14, 17>(std::array<HostMethod, 0>{});
constexpr auto kKeyframeAnimationMethods = class_methods<17, 23>(class_methods<27, 30>(std::array<HostMethod, 0>{}));
constexpr auto kTransitionMethods = class_methods<23, 27>(class_methods<30, 31>(std::array<HostMethod, 0>{}));
static_assert(std::size(kProps) == 32);

// ---- timing functions ----

struct NamedFunction {
  std::string_view name;
  CaMediaTimingFunctionState points;
};
constexpr NamedFunction kNamedFunctions[] = {
    {"linear", {0.0f, 0.0f, 1.0f, 1.0f}},
    {"easeIn", {0.42f, 0.0f, 1.0f, 1.0f}},
    {"easeOut", {0.0f, 0.0f, 0.58f, 1.0f}},
    {"easeInEaseOut", {0.42f, 0.0f, 0.58f, 1.0f}},
    {"default", {0.25f, 0.1f, 0.25f, 1.0f}},
};

GuestAddr new_function(Environment& env, GuestAddr cls, const CaMediaTimingFunctionState& points) {
  GuestAddr obj = objc_alloc_instance(env, cls);
  objc_host_object_insert_camediatimingfunction(objc_runtime(env), obj, points);
  return objc_autorelease(env, obj);
}
GuestAddr CAMediaTimingFunction_class_functionWithName(Environment& env, GuestAddr cls, GuestAddr, GuestAddr name) {
  std::string text = ns_string_to_utf8(env, name);
  for (const NamedFunction& f : kNamedFunctions)
    if (f.name == text) return new_function(env, cls, f.points);
  objc_raise_exception(env, "NSInvalidArgumentException", "+[CAMediaTimingFunction functionWithName:] unknown name " + text);
}
GuestAddr CAMediaTimingFunction_class_functionWithControlPoints(Environment& env, GuestAddr cls, GuestAddr, float c1x,
                                                                float c1y, float c2x, float c2y) {
  return new_function(env, cls, {c1x, c1y, c2x, c2y});
}
GuestAddr CAMediaTimingFunction_initWithControlPoints(Environment& env, GuestAddr self, GuestAddr, float c1x, float c1y,
                                                      float c2x, float c2y) {
  objc_host_object_insert_camediatimingfunction(objc_runtime(env), self, {c1x, c1y, c2x, c2y});
  return self;
}
void CAMediaTimingFunction_getControlPointAtIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t index,
                                                  GuestAddr values) {
  if (index > 3)
    objc_raise_exception(env, "NSRangeException", "-[CAMediaTimingFunction getControlPointAtIndex:values:] index " +
                                                      std::to_string(index) + " out of range");
  CaMediaTimingFunctionState f;  // linear without state
  if (const CaMediaTimingFunctionState* s = objc_host_object_get_camediatimingfunction(objc_runtime(env), self)) f = *s;
  const float points[4][2] = {{0, 0}, {f.c1x, f.c1y}, {f.c2x, f.c2y}, {1, 1}};
  const GuestMemory& mem = env_cpu(env).memory();
  mem.write_f32(values, points[index][0]);
  mem.write_f32(values + 4, points[index][1]);
}
GuestAddr CAMediaTimingFunction_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return objc_retain(env, self);
}

constexpr HostMethod kFunctionClassMethods[] = {
    {"functionWithName:", host_fn<&CAMediaTimingFunction_class_functionWithName>},
    {"functionWithControlPoints::::", host_fn<&CAMediaTimingFunction_class_functionWithControlPoints>},
};
constexpr HostMethod kFunctionMethods[] = {
    {"initWithControlPoints::::", host_fn<&CAMediaTimingFunction_initWithControlPoints>, HostCallKind::leaf},
    {"getControlPointAtIndex:values:", host_fn<&CAMediaTimingFunction_getControlPointAtIndex>},
    {"copyWithZone:", host_fn<&CAMediaTimingFunction_copyWithZone>},
};

constexpr HostClassDescriptor kQuartzClasses[] = {
    {"CAAnimation", kAnimationClassMethods, kAnimationMethods, "NSObject"},
    {"CAPropertyAnimation", kPropertyAnimationClassMethods, kPropertyAnimationMethods, "CAAnimation"},
    {"CABasicAnimation", {}, kBasicAnimationMethods, "CAPropertyAnimation"},
    {"CAKeyframeAnimation", {}, kKeyframeAnimationMethods, "CAPropertyAnimation"},
    {"CATransition", {}, kTransitionMethods, "CAAnimation"},
    {"CAMediaTimingFunction", kFunctionClassMethods, kFunctionMethods, "NSObject"},
};

}  // namespace

void ca_animation_set_property(Environment& env, GuestAddr animation, std::string_view key, CaAnimationValue value) {
  if (!state_of(env, animation)) objc_host_object_insert_caanimation(objc_runtime(env), animation, CaAnimationState{});
  if (value.is_object && value.object) objc_retain(env, value.object);
  // The retain may have run guest code: look the state up again.
  CaAnimationState* s = state_of(env, animation);
  if (!s) s = &objc_host_object_insert_caanimation(objc_runtime(env), animation, CaAnimationState{});
  std::optional<CaAnimationValue> old;
  for (auto it = s->entries.begin(); it != s->entries.end(); ++it)
    if (it->key == key) {
      old = it->value;
      s->entries.erase(it);
      break;
    }
  s->entries.push_back({std::string(key), value});
  if (old && old->is_object && old->object) objc_release(env, old->object);
}

std::optional<CaAnimationValue> ca_animation_property(Environment& env, GuestAddr animation, std::string_view key) {
  const CaAnimationValue* v = find_value(env, animation, key);
  return v ? std::optional<CaAnimationValue>(*v) : std::nullopt;
}

std::span<const HostClassDescriptor> ca_quartz_classes() { return kQuartzClasses; }

}  // namespace vh
