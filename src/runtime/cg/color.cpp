/*
 * Keeps color spaces as host records and converts components given in them to RGBA values. The
 * guest constructors go through cg_color_space_new, which stores a component count; the indexed,
 * pattern and Lab ones then set the model and its extra data on the record. CGColorCreate passes
 * the app's floats to cg_color_from_components, which picks the conversion from that record, and
 * stores the result in a UIColor instance. Indexed and pattern spaces hold a reference to their
 * base, which the class's dealloc gives back.
 */
#include "runtime/cg/color.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env_core.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"
#include "runtime/cg/type_ids.h"

namespace vh {

namespace {

// L*a*b* to device RGB: to XYZ relative to the space's white point, adapted to D65 by scaling
// each coordinate (so the space's white becomes D65's white whatever the point), then the sRGB
// primaries and transfer curve, clamped to 0…1.
CgColorValue lab_to_rgb(float l, float a, float b, float alpha) {
  // The inverse of the CIE lightness function: a cube above 6/29 and a straight line near black.
  // Both branches give 216/24389 at 6/29, so there is no jump between them.
  auto finv = [](float t) { return t > 6.0f / 29.0f ? t * t * t : 3.0f * (36.0f / 841.0f) * (t - 4.0f / 29.0f); };
  float fy = (l + 16.0f) / 116.0f, fx = fy + a / 500.0f, fz = fy - b / 200.0f;
  // The factors are D65's white. For l = 100 and a = b = 0, the three f values are 1, so x, y, z
  // are that white and the matrix below gives about 1 for red, green and blue. For l = 0 they are
  // 4/29 and the result is black.
  float x = 0.95047f * finv(fx), y = finv(fy), z = 1.08883f * finv(fz);
  auto encode = [](float v) {
    // Negative values, which colors outside the sRGB range produce, take the linear branch, so the
    // power function isn't given a negative base. The clamp then brings them to 0.
    float c = v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
    return std::clamp(c, 0.0f, 1.0f);
  };
  float r = 3.2404542f * x - 1.5371385f * y - 0.4985314f * z;
  float g = -0.9692660f * x + 1.8760108f * y + 0.0415560f * z;
  float bl = 0.0556434f * x - 0.2040259f * y + 1.0572252f * z;
  return {encode(r), encode(g), encode(bl), alpha};
}

GuestAddr CGColorSpaceCreateDeviceRGB(Environment& env) { return cg_color_space_new(env, 3); }
GuestAddr CGColorSpaceCreateDeviceGray(Environment& env) { return cg_color_space_new(env, 1); }

uint32_t CGColorSpaceGetNumberOfComponents(Environment& env, GuestAddr space) {
  return cg_color_space_components(env, space);
}

GuestAddr CGColorSpaceCreateDeviceCMYK(Environment& env) { return cg_color_space_new(env, 4); }

// An indexed space over a base space: lastIndex + 1 colours of the base's components, one byte
// each, from the app's table; NULL for no base or more than 256 colours.
GuestAddr CGColorSpaceCreateIndexed(Environment& env, GuestAddr base, uint32_t last_index, GuestAddr table) {
  // The limit on last_index comes before the size is computed, so the addition below can't wrap
  // round to 0.
  if (!base || last_index > 255 || !table) return 0;
  uint32_t n = cg_color_space_components(env, base);
  if (objc_host_object_get_cgcolorspace(objc_runtime(env), base)->model >= 5) return 0;  // a device base only
  // A last index of 15 over an RGB base means 16 * 3 = 48 bytes.
  uint32_t bytes = (last_index + 1) * n;
  const GuestMemory& mem = env_cpu(env).memory();
  mem.check(table, bytes);
  std::vector<uint8_t> entries(bytes);
  for (uint32_t i = 0; i < bytes; i++) entries[i] = mem.read_u8(table + i);
  // The space has one component of its own, the index; the base's count matters just for reading
  // the table.
  GuestAddr space = cg_color_space_new(env, 1);
  // The space keeps its base alive until CGColorSpace_dealloc releases it.
  objc_retain(env, base);
  CgColorSpaceState& s = *objc_host_object_get_cgcolorspace(objc_runtime(env), space);
  s.model = 5, s.base = base, s.last_index = last_index, s.table = std::move(entries);
  return space;
}
// A pattern space, with the base space of uncoloured patterns (or none for coloured ones).
GuestAddr CGColorSpaceCreatePattern(Environment& env, GuestAddr base) {
  // An address without a color space record is treated as no base: the space gets zero components
  // and nothing is retained.
  bool has_base = base && objc_host_object_get_cgcolorspace(objc_runtime(env), base);
  GuestAddr space = cg_color_space_new(env, has_base ? cg_color_space_components(env, base) : 0);
  if (has_base) objc_retain(env, base);
  CgColorSpaceState& s = *objc_host_object_get_cgcolorspace(objc_runtime(env), space);
  s.model = 6, s.base = has_base ? base : 0;
  return space;
}
// A CIE L*a*b* space: three components relative to the app's white point (black point and the
// a*, b* ranges are accepted and not needed for the conversion). NULL without a white point or
// with one of non-positive Y, as the platform refuses.
GuestAddr CGColorSpaceCreateLab(Environment& env, GuestPtr<float> white, GuestAddr, GuestAddr) {
  if (!white.addr) return 0;
  const GuestMemory& mem = env_cpu(env).memory();
  float w[3] = {mem.read_f32(white.addr), mem.read_f32(white.addr + 4), mem.read_f32(white.addr + 8)};
  // All three coordinates must be positive, and the negated comparison turns down NaN as well.
  if (!(w[0] > 0) || !(w[1] > 0) || !(w[2] > 0)) return 0;
  GuestAddr space = cg_color_space_new(env, 3);
  CgColorSpaceState& s = *objc_host_object_get_cgcolorspace(objc_runtime(env), space);
  // Without the model the three components would be read as red, green and blue.
  s.model = 3;
  std::copy(w, w + 3, s.white);
  return space;
}

// The base is returned without a retain, so the caller doesn't own it. It is set for indexed and
// pattern spaces.
GuestAddr CGColorSpaceGetBaseColorSpace(Environment& env, GuestAddr space) {
  const CgColorSpaceState* s = objc_host_object_get_cgcolorspace(objc_runtime(env), space);
  return s ? s->base : 0;
}
// The record stores the last valid index, so the count is one more. Other models report 0, having
// no table.
uint32_t CGColorSpaceGetColorTableCount(Environment& env, GuestAddr space) {
  const CgColorSpaceState* s = objc_host_object_get_cgcolorspace(objc_runtime(env), space);
  return s && s->model == 5 ? s->last_index + 1 : 0;
}
// The app's buffer has to hold the color count times the base's component count in bytes; no size
// is passed to check it against.
void CGColorSpaceGetColorTable(Environment& env, GuestAddr space, GuestAddr out) {
  const CgColorSpaceState* s = objc_host_object_get_cgcolorspace(objc_runtime(env), space);
  if (!s || s->model != 5 || !out) return;
  std::vector<uint8_t> table = s->table;
  env_memory(env).write_bytes(out, std::span<const uint8_t>(table));
}
void CGColorSpace_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr base = 0;
  // The reference is taken out of the record before the release. Releasing the base can run
  // another dealloc, and by then this record no longer refers to it; the object itself is freed
  // last.
  if (CgColorSpaceState* s = objc_host_object_get_cgcolorspace(objc_runtime(env), self)) base = std::exchange(s->base, 0);
  if (base) objc_release(env, base);
  objc_free_object(env, self);
}

// ---- named, calibrated and ICC-based spaces: the device space of as many components ----

struct NamedSpace {
  std::string_view symbol;  // the exported constant, whose text is its own name
  uint32_t components;
};
constexpr NamedSpace kNamedSpaces[] = {
    {"_kCGColorSpaceGenericGray", 1},      {"_kCGColorSpaceGenericGrayGamma2_2", 1},
    {"_kCGColorSpaceGenericRGB", 3},       {"_kCGColorSpaceGenericRGBLinear", 3},
    {"_kCGColorSpaceSRGB", 3},             {"_kCGColorSpaceAdobeRGB1998", 3},
    {"_kCGColorSpaceGenericCMYK", 4},
};
// Matches the string's text against the constants without their leading underscore, so
// "kCGColorSpaceSRGB" gives a three-component space. An unknown name gives NULL rather than a
// default space.
GuestAddr CGColorSpaceCreateWithName(Environment& env, GuestAddr name) {
  if (!name) return 0;
  std::string text = ns_string_to_utf8(env, name);
  for (const NamedSpace& n : kNamedSpaces)
    if (n.symbol.substr(1) == text) return cg_color_space_new(env, n.components);
  return 0;
}
GuestAddr CGColorSpaceCreateCalibratedGray(Environment& env, GuestAddr, GuestAddr, float) {
  return cg_color_space_new(env, 1);
}
GuestAddr CGColorSpaceCreateCalibratedRGB(Environment& env, GuestAddr, GuestAddr, GuestAddr, GuestAddr) {
  return cg_color_space_new(env, 3);
}
// Gray, RGB and CMYK profiles; NULL for other component counts.
GuestAddr CGColorSpaceCreateICCBased(Environment& env, uint32_t components, GuestAddr, GuestAddr, GuestAddr) {
  return components == 1 || components == 3 || components == 4 ? cg_color_space_new(env, components) : 0;
}
// No space keeps a profile.
GuestAddr CGColorSpaceCopyICCProfile(Environment&, GuestAddr) { return 0; }

// One instance is generated per named space, because the symbol table wants a plain function for
// each entry. The symbol's address is that of a variable, so a 4-byte guest cell is made to hold
// the pointer to the interned string.
template <size_t I>
GuestAddr build_space_name(Environment& env) {
  GuestAddr cell = mem_static_alloc(env, 4);
  env_memory(env).write_u32(cell, ns_string_intern(env, kNamedSpaces[I].symbol.substr(1)));
  return cell;
}
// Expands the index list into one symbol entry per named space, at compile time.
template <size_t... I>
constexpr auto make_space_names(std::index_sequence<I...>) {
  return std::array<DataSymbolEntry, sizeof...(I)>{{{kNamedSpaces[I].symbol, &build_space_name<I>}...}};
}
// Its length follows kNamedSpaces, so a row added there is exported and accepted by
// CGColorSpaceCreateWithName with no further change.
constexpr auto kColorDataSymbols = make_space_names(std::make_index_sequence<std::size(kNamedSpaces)>());

// A model set on the record wins; otherwise the component count decides, four giving 2. The order
// matters: an indexed space has one component and a Lab space three, and by count alone they would
// pass for monochrome and RGB.
int32_t CGColorSpaceGetModel(Environment& env, GuestAddr space) {
  if (const CgColorSpaceState* s = objc_host_object_get_cgcolorspace(objc_runtime(env), space); s && s->model >= 0)
    return s->model;
  switch (cg_color_space_components(env, space)) {
    case 1: return 0;  // monochrome
    case 3: return 1;  // RGB
    case 4: return 2;  // CMYK
    default: return -1;
  }
}

GuestAddr CGColorCreate(Environment& env, GuestAddr space, GuestPtr<float> components) {
  const CgColorSpaceState* s = objc_host_object_get_cgcolorspace(objc_runtime(env), space);
  if (s && s->model == 6) env_guest_crash(env, "CGColorCreate with a pattern color space is not implemented");
  uint32_t n = cg_color_space_components(env, space);
  // This check also protects the array below, whose five slots are enough for four components and
  // alpha.
  if (n != 1 && n != 3 && n != 4)
    env_guest_crash(env, "CGColorCreate with a " + std::to_string(n) + "-component color space is not implemented");
  const GuestMemory& mem = env_cpu(env).memory();
  float c[5];
  // The loop runs to n inclusive because alpha follows the components: two floats for gray or an
  // index, four for RGB, five for CMYK.
  for (uint32_t i = 0; i <= n; i++) c[i] = mem.read_f32(components.addr + 4 * i);
  CgColorValue value = cg_color_from_components(env, space, std::span<const float>(c, n + 1));
  // A color is made as a UIColor instance with a UIColor record, the same record that
  // cg_color_value reads.
  GuestAddr color = objc_alloc_instance(env, objc_class_by_name(env, "UIColor"));
  objc_host_object_insert_uicolor(objc_runtime(env), color, value);
  return color;
}

// A color is stored converted to RGBA, without the space it was made in, so the answer is an RGB
// space for any color.
GuestAddr CGColorGetColorSpace(Environment& env, GuestAddr) { return cg_color_space_new(env, 3); }
// Red, green, blue and alpha: the count includes alpha, and a color made from gray or CMYK reports
// four as well.
uint32_t CGColorGetNumberOfComponents(Environment&, GuestAddr) { return 4; }

constexpr HostFunctionEntry kColorFunctions[] = {
    {"_CGColorSpaceGetTypeID", host_fn<&cg_type_id<kCgColorSpaceTypeId>>, HostCallKind::leaf},
    {"_CGColorSpaceCreateDeviceRGB", host_fn<&CGColorSpaceCreateDeviceRGB>},
    {"_CGColorSpaceCreateDeviceGray", host_fn<&CGColorSpaceCreateDeviceGray>},
    {"_CGColorSpaceCreateDeviceCMYK", host_fn<&CGColorSpaceCreateDeviceCMYK>},
    {"_CGColorSpaceCreateIndexed", host_fn<&CGColorSpaceCreateIndexed>},
    {"_CGColorSpaceCreatePattern", host_fn<&CGColorSpaceCreatePattern>},
    {"_CGColorSpaceCreateLab", host_fn<&CGColorSpaceCreateLab>},
    {"_CGColorSpaceCreateWithName", host_fn<&CGColorSpaceCreateWithName>},
    {"_CGColorSpaceCreateCalibratedGray", host_fn<&CGColorSpaceCreateCalibratedGray>},
    {"_CGColorSpaceCreateCalibratedRGB", host_fn<&CGColorSpaceCreateCalibratedRGB>},
    {"_CGColorSpaceCreateICCBased", host_fn<&CGColorSpaceCreateICCBased>},
    {"_CGColorSpaceCopyICCProfile", host_fn<&CGColorSpaceCopyICCProfile>, HostCallKind::leaf},
    {"_CGColorSpaceGetBaseColorSpace", host_fn<&CGColorSpaceGetBaseColorSpace>, HostCallKind::leaf},
    {"_CGColorSpaceGetColorTableCount", host_fn<&CGColorSpaceGetColorTableCount>, HostCallKind::leaf},
    {"_CGColorSpaceGetColorTable", host_fn<&CGColorSpaceGetColorTable>},
    {"_CGColorSpaceGetNumberOfComponents", host_fn<&CGColorSpaceGetNumberOfComponents>},
    {"_CGColorSpaceGetModel", host_fn<&CGColorSpaceGetModel>},
    {"_CGColorSpaceRetain", &host_stub_retain_self},
    {"_CGColorSpaceRelease", &host_stub_release},
    {"_CGColorCreate", host_fn<&CGColorCreate>},
    {"_CGColorGetColorSpace", host_fn<&CGColorGetColorSpace>},
    {"_CGColorGetNumberOfComponents", host_fn<&CGColorGetNumberOfComponents>},
    {"_CGColorRetain", &host_stub_retain_self},
    {"_CGColorRelease", &host_stub_release},
};

// The class needs its own dealloc because of the base reference; the inherited one knows nothing
// of it, and the base would stay retained.
constexpr HostMethod kColorSpaceMethods[] = {
    {"dealloc", host_fn<&CGColorSpace_dealloc>},
};
constexpr HostClassDescriptor kColorClasses[] = {
    {"CGColorSpace", {}, kColorSpaceMethods, "NSObject"},
};

}  // namespace

// An address without a record counts as a three-component space, so callers passing no space get
// RGB.
uint32_t cg_color_space_components(Environment& env, GuestAddr space) {
  CgColorSpaceState* s = objc_host_object_get_cgcolorspace(objc_runtime(env), space);
  return s ? s->components : 3;
}

// The result points into the color's own record, or is null when the address has none, so callers
// must test it.
const CgColorValue* cg_color_value(Environment& env, GuestAddr color) {
  return objc_host_object_get_uicolor(objc_runtime(env), color);
}

CgColorValue cg_color_from_components(Environment& env, GuestAddr space, std::span<const float> c) {
  // A missing component reads as 1, so a list without alpha gives an opaque color.
  auto at = [&](size_t i) { return i < c.size() ? c[i] : 1.0f; };
  const CgColorSpaceState* s = objc_host_object_get_cgcolorspace(objc_runtime(env), space);
  uint32_t n = s ? s->components : 3;
  if (s && s->model == 5) {
    // The entry of the index (clamped into the table) in the base's components.
    float f = at(0);
    // The clamp comes before the conversion because converting a negative or too large float to an
    // unsigned integer is undefined. With a last index of 3, -2 and NaN give 0, 2.7 gives 2 and 9
    // gives 3.
    uint32_t index = !(f > 0) ? 0 : f >= float(s->last_index) ? s->last_index : uint32_t(f);
    uint32_t m = cg_color_space_components(env, s->base);
    const CgColorSpaceState* again = objc_host_object_get_cgcolorspace(objc_runtime(env), space);
    // Entries lie one after another: component 1 of entry 2 over an RGB base is byte 2 * 3 + 1 =
    // 7. A byte of 255 becomes 1.0.
    auto e = [&](uint32_t k) { return float(again->table[index * m + k]) / 255.0f; };
    if (m == 1) return {e(0), e(0), e(0), at(1)};
    if (m == 3) return {e(0), e(1), e(2), at(1)};
    // What remains is a four-component base, converted like CMYK below. Alpha is the second value
    // passed in, after the index, whatever the base is.
    return {(1 - e(0)) * (1 - e(3)), (1 - e(1)) * (1 - e(3)), (1 - e(2)) * (1 - e(3)), at(1)};
  }
  // Tested before the component count, which is 3 here and would lead to the RGB return.
  if (s && s->model == 3) return lab_to_rgb(at(0), at(1), at(2), at(3));
  if (n == 4) {
    // Cyan, magenta, yellow and black as the device converts them: each colour is what its ink
    // and the black leave of the light.
    float k = at(3);
    // With cyan 0.2, magenta 0, yellow 1 and black 0.5 the result is red 0.8 * 0.5 = 0.4, green
    // 0.5 and blue 0. Alpha is the fifth value.
    return {(1 - at(0)) * (1 - k), (1 - at(1)) * (1 - k), (1 - at(2)) * (1 - k), at(4)};
  }
  if (n == 1) return {at(0), at(0), at(0), at(1)};
  return {at(0), at(1), at(2), at(3)};
}

// Sets nothing but the component count; a constructor for a special space fills in the model
// afterwards.
GuestAddr cg_color_space_new(Environment& env, uint32_t components) {
  GuestAddr space = objc_alloc_instance(env, objc_class_by_name(env, "CGColorSpace"));
  CgColorSpaceState state;
  state.components = components;
  objc_host_object_insert_cgcolorspace(objc_runtime(env), space, std::move(state));
  return space;
}

std::span<const HostFunctionEntry> cg_color_functions() { return kColorFunctions; }
std::span<const DataSymbolEntry> cg_color_data_symbols() { return kColorDataSymbols; }
std::span<const HostClassDescriptor> cg_color_classes() { return kColorClasses; }

}  // namespace vh
