#include <bit>
#include "runtime/uikit/color.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/pending_frees.h"
#include "runtime/foundation/string.h"
#include "runtime/cg/paint.h"
#include "runtime/cg/pattern.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/ca/compositor.h"
#include "runtime/uikit/controls_state.h"
#include "runtime/uikit/exports.h"
#include "runtime/uikit/state.h"
#include "runtime/cg/type_ids.h"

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
  ui_controls_state(env).color_system_patterns.erase(self);
  GuestAddr kept = objc_retain(env, image);
  GuestAddr old = 0;
  if (UiColorPatternState* p = objc_host_object_get_uicolor_pattern(objc_runtime(env), self)) old = p->image;
  objc_host_object_insert_uicolor_pattern(objc_runtime(env), self, UiColorPatternState{kept});
  objc_release(env, old);
}

// Replaces the receiver's state with a plain colour, releasing an earlier pattern's image.
void set_plain(Environment& env, GuestAddr self, const CgColorValue& value) {
  ui_controls_state(env).color_system_patterns.erase(self);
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

// The patterns of the system colours that the phone draws as patterns.
enum class SystemPattern : uint8_t { none, pinstripes, flipside, textured, under_page };

struct FixedColor {
  std::string_view selector;
  CgColorValue value;
  SystemPattern pattern = SystemPattern::none;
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
    {"groupTableViewBackgroundColor", {0.773f, 0.8f, 0.831f, 1}, SystemPattern::pinstripes},
    {"viewFlipsideBackgroundColor", {0.122f, 0.129f, 0.141f, 1}, SystemPattern::flipside},
    {"scrollViewTexturedBackgroundColor", {0.435f, 0.443f, 0.471f, 1}, SystemPattern::textured},
    {"underPageBackgroundColor", {0.267f, 0.282f, 0.314f, 1}, SystemPattern::under_page},
};
constexpr size_t kFixedCount = std::size(kFixedColors);
static_assert(kFixedCount == 21);

// Gives the colour the fixed colour's value, and its pattern on the screen.
void set_fixed(Environment& env, GuestAddr color, const FixedColor& fixed) {
  set_plain(env, color, fixed.value);
  auto& patterns = ui_controls_state(env).color_system_patterns;
  if (fixed.pattern == SystemPattern::none) patterns.erase(color);
  else patterns[color] = uint8_t(fixed.pattern);
}

template <size_t I>
GuestAddr UIColor_fixed(Environment& env, GuestAddr cls, GuestAddr) {
  GuestAddr color = objc_alloc_instance(env, ns_receiver_class(env, cls));
  set_fixed(env, color, kFixedColors[I]);
  return objc_autorelease(env, color);
}

uint8_t to_byte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
// A small deterministic noise in -1..1 for the pixel, the same on every run.
float grain(uint32_t x, uint32_t y) {
  uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 13;
  return float(h & 0xFFFF) / 32767.5f - 1.0f;
}
// The tile of a pattern: vertical pinstripes for the grouped background (4 points of its colour,
// 3 a little lighter), a fine grain on the flipside grey, and a woven grain on the two textured
// greys (a slightly darker thread every fourth row and column).
UiColorTile make_tile(SystemPattern pattern, const CgColorValue& base) {
  UiColorTile t;
  const bool pinstripes = pattern == SystemPattern::pinstripes;
  t.width = pinstripes ? 7 : 16;
  t.height = pinstripes ? 1 : 16;
  t.rgba.resize(size_t(t.width) * t.height * 4);
  for (uint32_t y = 0; y < t.height; y++)
    for (uint32_t x = 0; x < t.width; x++) {
      float d = 0;
      if (pinstripes) d = x >= 4 ? 0.024f : 0.0f;
      else if (pattern == SystemPattern::flipside) d = 0.012f * grain(x, y);
      else d = 0.03f * grain(x, y) - ((x % 4 == 0) || (y % 4 == 0) ? 0.02f : 0.0f);
      uint8_t* p = &t.rgba[(size_t(y) * t.width + x) * 4];
      p[0] = to_byte(base.r + d);
      p[1] = to_byte(base.g + d);
      p[2] = to_byte(base.b + d);
      p[3] = 255;
    }
  return t;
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
  // The texture of its pattern image or system tile, when one was drawn.
  ca_invalidate(env, self);
  if (UiColorPatternState* p = objc_host_object_get_uicolor_pattern(objc_runtime(env), self)) objc_release(env, p->image);
  cg_color_pattern_release(env, self);  // a CGColorCreateWithPattern colour's pattern
  ui_controls_state(env).color_system_patterns.erase(self);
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

float CGColorGetAlpha(Environment& env, GuestAddr color) { return ui_color_rgba_or_clear(env, color).a; }
// Colours are immutable: the copy is the colour itself, owned once more.
GuestAddr CGColorCreateCopy(Environment& env, GuestAddr color) { return color ? objc_retain(env, color) : 0; }
GuestAddr CGColorCreateCopyWithAlpha(Environment& env, GuestAddr color, float alpha) {
  if (!color) return 0;
  CgColorValue v = ui_color_rgba_or_clear(env, color);
  const uint32_t words[4] = {std::bit_cast<uint32_t>(v.r), std::bit_cast<uint32_t>(v.g), std::bit_cast<uint32_t>(v.b),
                             std::bit_cast<uint32_t>(alpha)};
  GuestAddr made = objc_send_class_message(env, "UIColor", "colorWithRed:green:blue:alpha:", words).first;
  return made ? objc_retain(env, made) : 0;
}

// Hue, saturation and brightness of the colour's red, green and blue (each 0..1 for components in
// 0..1): the hue a fraction of the turn from red, 0 for a grey.
struct Hsb {
  float h = 0, s = 0, v = 0;
};
Hsb hsb_of(const CgColorValue& c) {
  const float max = std::max({c.r, c.g, c.b});
  const float min = std::min({c.r, c.g, c.b});
  const float delta = max - min;
  Hsb out;
  out.v = max;
  out.s = max > 0 ? delta / max : 0.0f;
  if (delta > 0) {
    float h = c.r == max ? (c.g - c.b) / delta : c.g == max ? 2.0f + (c.b - c.r) / delta : 4.0f + (c.r - c.g) / delta;
    h /= 6.0f;
    if (h < 0) h += 1.0f;
    out.h = h;
  }
  return out;
}
// The colour of hue, saturation and brightness, each taken within 0..1 as documented.
CgColorValue rgb_of(float h, float s, float v, float a) {
  auto unit = [](float x) { return x == x ? std::clamp(x, 0.0f, 1.0f) : 0.0f; };
  h = unit(h), s = unit(s), v = unit(v);
  if (s == 0) return {v, v, v, a};
  const float h6 = h >= 1.0f ? 0.0f : h * 6.0f;
  const int sector = int(h6);
  const float f = h6 - float(sector);
  const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (sector) {
    case 0: return {v, t, p, a};
    case 1: return {q, v, p, a};
    case 2: return {p, v, t, a};
    case 3: return {p, q, v, a};
    case 4: return {t, p, v, a};
    default: return {v, p, q, a};
  }
}

GuestAddr UIColor_colorWithHSBA(Environment& env, GuestAddr cls, GuestAddr, float h, float s, float b, float a) {
  return autoreleased_of(env, cls, rgb_of(h, s, b, a));
}
GuestAddr UIColor_initWithHSBA(Environment& env, GuestAddr self, GuestAddr, float h, float s, float b, float a) {
  set_plain(env, self, rgb_of(h, s, b, a));
  return self;
}
GuestAddr UIColor_initWithCGColor(Environment& env, GuestAddr self, GuestAddr, GuestAddr color) {
  if (UiColorPatternState* p = color ? objc_host_object_get_uicolor_pattern(objc_runtime(env), color) : nullptr)
    set_pattern(env, self, p->image);
  else
    set_plain(env, self, ui_color_rgba_or_clear(env, color));
  return self;
}

void write_floats(Environment& env, std::initializer_list<std::pair<GuestPtr<float>, float>> out) {
  const GuestMemory& mem = env_cpu(env).memory();
  for (const auto& [p, value] : out)
    if (p.addr) mem.write_f32(p.addr, value);
}

// A pattern colour has no components to convert: NO, the pointers untouched.
bool UIColor_getHSBA(Environment& env, GuestAddr self, GuestAddr, GuestPtr<float> h, GuestPtr<float> s,
                     GuestPtr<float> b, GuestPtr<float> a) {
  const CgColorValue* c = objc_host_object_get_uicolor(objc_runtime(env), self);
  if (!c) return false;
  const Hsb v = hsb_of(*c);
  write_floats(env, {{h, v.h}, {s, v.s}, {b, v.v}, {a, c->a}});
  return true;
}
// Only a grey (red, green and blue equal) is in the white colour space's reach; any other colour
// answers NO with the pointers untouched, as a colour of another space does on the phone.
bool UIColor_getWhite(Environment& env, GuestAddr self, GuestAddr, GuestPtr<float> w, GuestPtr<float> a) {
  const CgColorValue* c = objc_host_object_get_uicolor(objc_runtime(env), self);
  if (!c || c->r != c->g || c->g != c->b) return false;
  write_floats(env, {{w, c->r}, {a, c->a}});
  return true;
}

GuestAddr key_of(Environment& env, std::string_view key) { return ns_string_intern(env, key); }
void encode_float(Environment& env, GuestAddr coder, float value, std::string_view key) {
  objc_send_named(env, coder, "encodeFloat:forKey:", {std::bit_cast<uint32_t>(value), key_of(env, key)});
}

// Keyed coding under the keys initWithCoder: reads: a system pattern by its selector, a pattern
// image as an object, a grey by its white, any other colour by its three components; the alpha
// with each, and the component count.
void UIColor_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  const auto& patterns = ui_controls_state(env).color_system_patterns;
  if (auto it = patterns.find(self); it != patterns.end()) {
    for (const FixedColor& fixed : kFixedColors)
      if (uint8_t(fixed.pattern) == it->second) {
        GuestAddr name = objc_autorelease(env, ns_string_from_utf8(env, fixed.selector));
        objc_send_named(env, coder, "encodeObject:forKey:", {name, key_of(env, "UIPatternSelector")});
        return;
      }
  }
  if (UiColorPatternState* p = objc_host_object_get_uicolor_pattern(objc_runtime(env), self)) {
    objc_send_named(env, coder, "encodeObject:forKey:", {p->image, key_of(env, "UIPatternImage")});
    return;
  }
  const CgColorValue c = ui_color_rgba_or_clear(env, self);
  const bool grey = c.r == c.g && c.g == c.b;
  if (grey) {
    encode_float(env, coder, c.r, "UIWhite");
  } else {
    encode_float(env, coder, c.r, "UIRed");
    encode_float(env, coder, c.g, "UIGreen");
    encode_float(env, coder, c.b, "UIBlue");
  }
  encode_float(env, coder, c.a, "UIAlpha");
  objc_send_named(env, coder, "encodeInt:forKey:", {grey ? 2u : 4u, key_of(env, "UIColorComponentCount")});
}

// Core Image is not part of the system: no CIColor exists to make a colour from or to answer.
GuestAddr UIColor_colorWithCIColor(Environment&, GuestAddr, GuestAddr, GuestAddr) { return 0; }
GuestAddr UIColor_initWithCIColor(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  objc_release(env, self);
  return 0;
}
GuestAddr UIColor_CIColor(Environment&, GuestAddr, GuestAddr) { return 0; }

constexpr HostFunctionEntry kColorFunctions[] = {
    {"_CGColorGetTypeID", host_fn<&cg_type_id<kCgColorTypeId>>, HostCallKind::leaf},
    {"_CGColorGetAlpha", host_fn<&CGColorGetAlpha>, HostCallKind::leaf},
    {"_CGColorCreateCopy", host_fn<&CGColorCreateCopy>},
    {"_CGColorCreateCopyWithAlpha", host_fn<&CGColorCreateCopyWithAlpha>},
    {"_CGColorGetComponents", host_fn<&CGColorGetComponents>, HostCallKind::leaf},
    {"_CGColorEqualToColor", host_fn<&CGColorEqualToColor>, HostCallKind::leaf},
};

template <size_t... I>
constexpr std::array<HostMethod, sizeof...(I) + 6> make_class_methods(std::index_sequence<I...>) {
  return {{
      {"colorWithRed:green:blue:alpha:", host_fn<&UIColor_colorWithRGBA>},
      {"colorWithWhite:alpha:", host_fn<&UIColor_colorWithWhite>},
      {"colorWithCGColor:", host_fn<&UIColor_colorWithCGColor>},
      {"colorWithPatternImage:", host_fn<&UIColor_colorWithPatternImage>},
      {"colorWithHue:saturation:brightness:alpha:", host_fn<&UIColor_colorWithHSBA>},
      {"colorWithCIColor:", host_fn<&UIColor_colorWithCIColor>},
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
    {"initWithHue:saturation:brightness:alpha:", host_fn<&UIColor_initWithHSBA>},
    {"initWithCGColor:", host_fn<&UIColor_initWithCGColor>},
    {"getHue:saturation:brightness:alpha:", host_fn<&UIColor_getHSBA>, HostCallKind::leaf},
    {"getWhite:alpha:", host_fn<&UIColor_getWhite>, HostCallKind::leaf},
    {"encodeWithCoder:", host_fn<&UIColor_encodeWithCoder>},
    {"initWithCIColor:", host_fn<&UIColor_initWithCIColor>},
    {"CIColor", host_fn<&UIColor_CIColor>, HostCallKind::leaf},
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

std::optional<UiColorTile> ui_color_system_tile(Environment& env, GuestAddr color) {
  const auto& patterns = ui_controls_state(env).color_system_patterns;
  auto it = color ? patterns.find(color) : patterns.end();
  if (it == patterns.end()) return std::nullopt;
  for (const FixedColor& fixed : kFixedColors)
    if (uint8_t(fixed.pattern) == it->second) return make_tile(fixed.pattern, fixed.value);
  return std::nullopt;
}

bool ui_color_set_system(Environment& env, GuestAddr color, std::string_view name) {
  for (const FixedColor& fixed : kFixedColors)
    if (fixed.selector == name) {
      set_fixed(env, color, fixed);
      return true;
    }
  return false;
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
