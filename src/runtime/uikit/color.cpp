#include "runtime/uikit/color.h"

#include <algorithm>
#include <array>
#include <utility>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/pending_frees.h"
#include "runtime/foundation/string.h"
#include "runtime/cg/paint.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/ca/compositor.h"
#include "runtime/uikit/controls_state.h"
#include "runtime/uikit/exports.h"
#include "runtime/uikit/state.h"

namespace vh {

namespace {

GuestAddr new_pattern(Environment& env, GuestAddr cls, GuestAddr image) {
  GuestAddr kept = objc_retain(env, image);
  GuestAddr obj = objc_alloc_instance(env, cls);
  objc_host_object_insert_uicolor_pattern(objc_runtime(env), obj, UiColorPatternState{kept});
  return obj;
}

// Replaces the receiver's state with a pattern of the image, retained; the image that an earlier
// pattern state held is released.
void set_pattern(Environment& env, GuestAddr self, GuestAddr image) {
  GuestAddr kept = objc_retain(env, image);
  GuestAddr old = 0;
  if (UiColorPatternState* p = objc_host_object_get_uicolor_pattern(objc_runtime(env), self)) old = p->image;
  objc_host_object_insert_uicolor_pattern(objc_runtime(env), self, UiColorPatternState{kept});
  objc_release(env, old);
}

// Replaces the receiver's state with a plain colour, releasing an earlier pattern's image.
void set_plain(Environment& env, GuestAddr self, const CgColorValue& value) {
  GuestAddr old = 0;
  if (UiColorPatternState* p = objc_host_object_get_uicolor_pattern(objc_runtime(env), self)) old = p->image;
  objc_host_object_insert_uicolor(objc_runtime(env), self, value);
  objc_release(env, old);
}

GuestAddr autoreleased_of(Environment& env, GuestAddr receiver, const CgColorValue& value) {
  return objc_autorelease(env, ui_color_new(env, ns_receiver_class(env, receiver), value));
}

GuestAddr UIColor_colorWithRGBA(Environment& env, GuestAddr cls, GuestAddr, float r, float g, float b, float a) {
  return autoreleased_of(env, cls, {r, g, b, a});
}
GuestAddr UIColor_colorWithWhite(Environment& env, GuestAddr cls, GuestAddr, float w, float a) {
  return autoreleased_of(env, cls, {w, w, w, a});
}
GuestAddr UIColor_colorWithCGColor(Environment& env, GuestAddr cls, GuestAddr, GuestAddr color) {
  if (UiColorPatternState* p = objc_host_object_get_uicolor_pattern(objc_runtime(env), color))
    return objc_autorelease(env, new_pattern(env, ns_receiver_class(env, cls), p->image));
  return autoreleased_of(env, cls, ui_color_rgba_or_clear(env, color));
}
GuestAddr UIColor_colorWithPatternImage(Environment& env, GuestAddr cls, GuestAddr, GuestAddr image) {
  return objc_autorelease(env, new_pattern(env, ns_receiver_class(env, cls), image));
}

struct FixedColor {
  std::string_view selector;
  CgColorValue value;
};
constexpr float kThird = 1.0f / 3.0f, kTwoThirds = 2.0f / 3.0f;
constexpr FixedColor kFixedColors[] = {
    {"clearColor", {0, 0, 0, 0}},
    {"blackColor", {0, 0, 0, 1}},
    {"darkTextColor", {0, 0, 0, 1}},
    {"whiteColor", {1, 1, 1, 1}},
    {"grayColor", {0.5f, 0.5f, 0.5f, 1}},
    {"lightGrayColor", {kTwoThirds, kTwoThirds, kTwoThirds, 1}},
    {"darkGrayColor", {kThird, kThird, kThird, 1}},
    {"redColor", {1, 0, 0, 1}},
    {"greenColor", {0, 1, 0, 1}},
    {"blueColor", {0, 0, 1, 1}},
    {"cyanColor", {0, 1, 1, 1}},
    {"yellowColor", {1, 1, 0, 1}},
    {"magentaColor", {1, 0, 1, 1}},
    {"orangeColor", {1, 0.5f, 0, 1}},
    {"purpleColor", {0.5f, 0, 0.5f, 1}},
    {"brownColor", {0.6f, 0.4f, 0.2f, 1}},
    {"lightTextColor", {1, 1, 1, 0.6f}},
    {"groupTableViewBackgroundColor", {0.773f, 0.8f, 0.831f, 1}},
    {"viewFlipsideBackgroundColor", {0.122f, 0.129f, 0.141f, 1}},
};
constexpr size_t kFixedCount = std::size(kFixedColors);
static_assert(kFixedCount == 19);

template <size_t I>
GuestAddr UIColor_fixed(Environment& env, GuestAddr cls, GuestAddr) {
  return autoreleased_of(env, cls, kFixedColors[I].value);
}

GuestAddr UIColor_initWithRGBA(Environment& env, GuestAddr self, GuestAddr, float r, float g, float b, float a) {
  set_plain(env, self, {r, g, b, a});
  return self;
}
GuestAddr UIColor_initWithWhite(Environment& env, GuestAddr self, GuestAddr, float w, float a) {
  set_plain(env, self, {w, w, w, a});
  return self;
}
GuestAddr UIColor_initWithPatternImage(Environment& env, GuestAddr self, GuestAddr, GuestAddr image) {
  set_pattern(env, self, image);
  return self;
}

bool UIColor_getRGBA(Environment& env, GuestAddr self, GuestAddr, GuestPtr<float> r, GuestPtr<float> g,
                     GuestPtr<float> b, GuestPtr<float> a) {
  CgColorValue v = ui_color_rgba_or_clear(env, self);
  const GuestMemory& mem = env_cpu(env).memory();
  const std::pair<GuestPtr<float>, float> out[] = {{r, v.r}, {g, v.g}, {b, v.b}, {a, v.a}};
  for (const auto& [p, value] : out)
    if (p.addr) mem.write_f32(p.addr, value);
  return true;
}

// The colours of the current UIKit context: setFill the fill colour, setStroke the stroke colour
// and set both; nothing without a context.
void UIColor_setFill(Environment& env, GuestAddr self, GuestAddr) {
  if (GuestAddr context = ui_graphics_current_context(env))
    cg_set_fill_rgba(env, context, ui_color_rgba_or_clear(env, self));
}
void UIColor_setStroke(Environment& env, GuestAddr self, GuestAddr) {
  if (GuestAddr context = ui_graphics_current_context(env))
    cg_set_stroke_rgba(env, context, ui_color_rgba_or_clear(env, self));
}
void UIColor_set(Environment& env, GuestAddr self, GuestAddr sel) {
  UIColor_setFill(env, self, sel);
  UIColor_setStroke(env, self, sel);
}

GuestAddr UIColor_CGColor(Environment&, GuestAddr self, GuestAddr) { return self; }

void UIColor_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (UiColorPatternState* p = objc_host_object_get_uicolor_pattern(objc_runtime(env), self)) {
    GuestAddr image = p->image;
    ca_forget_pattern_texture(env, self);
    objc_release(env, image);
  }
  auto& blocks = ui_controls_state(env).color_components;
  if (auto it = blocks.find(self); it != blocks.end()) {
    env_heap(env).free(it->second);
    blocks.erase(it);
  }
  objc_free_object(env, self);
}

// A UIColor keeps one block for its life, rewritten on each call; any other object (nil
// included) gets a block of its own, freed at the end of the run-loop pass.
GuestAddr CGColorGetComponents(Environment& env, GuestAddr color) {
  GuestAddr block = 0;
  if (color && objc_is_kind_of_class_named(env, color, "UIColor")) {
    auto& blocks = ui_controls_state(env).color_components;
    auto [it, made] = blocks.try_emplace(color, 0);
    if (made) it->second = env_heap(env).alloc(16);
    block = it->second;
  } else {
    block = env_heap(env).alloc(16);
    env_queue_guest_free(env, block);
  }
  CgColorValue v = ui_color_rgba_or_clear(env, color);
  const GuestMemory& mem = env_cpu(env).memory();
  mem.write_f32(block, v.r);
  mem.write_f32(block + 4, v.g);
  mem.write_f32(block + 8, v.b);
  mem.write_f32(block + 12, v.a);
  return block;
}

bool CGColorEqualToColor(Environment& env, GuestAddr a, GuestAddr b) {
  if (a == b) return true;
  if (!a || !b) return false;
  const CgColorValue* x = cg_color_value(env, a);
  const CgColorValue* y = cg_color_value(env, b);
  if (!x || !y) return false;
  return x->r == y->r && x->g == y->g && x->b == y->b && x->a == y->a;
}

constexpr HostFunctionEntry kColorFunctions[] = {
    {"_CGColorGetComponents", host_fn<&CGColorGetComponents>, HostCallKind::leaf},
    {"_CGColorEqualToColor", host_fn<&CGColorEqualToColor>, HostCallKind::leaf},
};

template <size_t... I>
constexpr std::array<HostMethod, sizeof...(I) + 4> make_class_methods(std::index_sequence<I...>) {
  return {{
      {"colorWithRed:green:blue:alpha:", host_fn<&UIColor_colorWithRGBA>},
      {"colorWithWhite:alpha:", host_fn<&UIColor_colorWithWhite>},
      {"colorWithCGColor:", host_fn<&UIColor_colorWithCGColor>},
      {"colorWithPatternImage:", host_fn<&UIColor_colorWithPatternImage>},
      {kFixedColors[I].selector, host_fn<&UIColor_fixed<I>>}...,
  }};
}
constexpr auto kClassMethods = make_class_methods(std::make_index_sequence<kFixedCount>());

GuestAddr UIColor_colorWithAlphaComponent(Environment& env, GuestAddr self, GuestAddr, float alpha) {
  CgColorValue c;
  if (const CgColorValue* own = objc_host_object_get_uicolor(objc_runtime(env), self)) c = *own;
  c.a = std::clamp(alpha, 0.0f, 1.0f);
  if (!(alpha == alpha)) c.a = 0.0f;
  GuestAddr color = objc_alloc_instance(env, objc_class_by_name(env, "UIColor"));
  objc_host_object_insert_uicolor(objc_runtime(env), color, c);
  return objc_autorelease(env, color);
}

constexpr HostMethod kColorInstanceMethods[] = {
    {"initWithRed:green:blue:alpha:", host_fn<&UIColor_initWithRGBA>},
    {"initWithWhite:alpha:", host_fn<&UIColor_initWithWhite>},
    {"initWithPatternImage:", host_fn<&UIColor_initWithPatternImage>},
    {"getRed:green:blue:alpha:", host_fn<&UIColor_getRGBA>, HostCallKind::leaf},
    {"set", host_fn<&UIColor_set>, HostCallKind::leaf},
    {"setFill", host_fn<&UIColor_setFill>, HostCallKind::leaf},
    {"setStroke", host_fn<&UIColor_setStroke>, HostCallKind::leaf},
    {"CGColor", host_fn<&UIColor_CGColor>, HostCallKind::leaf},
    {"dealloc", host_fn<&UIColor_dealloc>},
    {"colorWithAlphaComponent:", host_fn<&UIColor_colorWithAlphaComponent>},
};

constexpr HostClassDescriptor kColorClasses[] = {
    {"UIColor", kClassMethods, kColorInstanceMethods, "NSObject"},
};

}  // namespace

CgColorValue ui_color_rgba_or_clear(Environment& env, GuestAddr color) {
  if (!color) return {};
  const CgColorValue* v = cg_color_value(env, color);
  return v ? *v : CgColorValue{};
}

GuestAddr ui_color_pattern_image(Environment& env, GuestAddr color) {
  const UiColorPatternState* p = color ? objc_host_object_get_uicolor_pattern(objc_runtime(env), color) : nullptr;
  return p ? p->image : 0;
}

GuestAddr ui_color_new(Environment& env, GuestAddr cls, const CgColorValue& rgba) {
  GuestAddr obj = objc_alloc_instance(env, cls);
  objc_host_object_insert_uicolor(objc_runtime(env), obj, rgba);
  return obj;
}

GuestAddr ui_color_new_autoreleased(Environment& env, const CgColorValue& rgba) {
  return objc_autorelease(env, ui_color_new(env, objc_class_by_name(env, "UIColor"), rgba));
}

std::span<const HostFunctionEntry> ui_color_functions() { return kColorFunctions; }
std::span<const HostClassDescriptor> uikit_color_classes() { return kColorClasses; }

}  // namespace vh
