#include "runtime/cg/color.h"

#include <array>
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

GuestAddr CGColorSpaceCreateDeviceRGB(Environment& env) { return cg_color_space_new(env, 3); }
GuestAddr CGColorSpaceCreateDeviceGray(Environment& env) { return cg_color_space_new(env, 1); }

uint32_t CGColorSpaceGetNumberOfComponents(Environment& env, GuestAddr space) {
  return cg_color_space_components(env, space);
}

GuestAddr CGColorSpaceCreateDeviceCMYK(Environment& env) { return cg_color_space_new(env, 4); }

// An indexed space over a base space: lastIndex + 1 colours of the base's components, one byte
// each, from the app's table; NULL for no base or more than 256 colours.
GuestAddr CGColorSpaceCreateIndexed(Environment& env, GuestAddr base, uint32_t last_index, GuestAddr table) {
  if (!base || last_index > 255 || !table) return 0;
  uint32_t n = cg_color_space_components(env, base);
  if (objc_host_object_get_cgcolorspace(objc_runtime(env), base)->model >= 5) return 0;  // a device base only
  uint32_t bytes = (last_index + 1) * n;
  const GuestMemory& mem = env_cpu(env).memory();
  mem.check(table, bytes);
  std::vector<uint8_t> entries(bytes);
  for (uint32_t i = 0; i < bytes; i++) entries[i] = mem.read_u8(table + i);
  GuestAddr space = cg_color_space_new(env, 1);
  objc_retain(env, base);
  CgColorSpaceState& s = *objc_host_object_get_cgcolorspace(objc_runtime(env), space);
  s.model = 5, s.base = base, s.last_index = last_index, s.table = std::move(entries);
  return space;
}
// A pattern space, with the base space of uncoloured patterns (or none for coloured ones).
GuestAddr CGColorSpaceCreatePattern(Environment& env, GuestAddr base) {
  bool has_base = base && objc_host_object_get_cgcolorspace(objc_runtime(env), base);
  GuestAddr space = cg_color_space_new(env, has_base ? cg_color_space_components(env, base) : 0);
  if (has_base) objc_retain(env, base);
  CgColorSpaceState& s = *objc_host_object_get_cgcolorspace(objc_runtime(env), space);
  s.model = 6, s.base = has_base ? base : 0;
  return space;
}
GuestAddr CGColorSpaceGetBaseColorSpace(Environment& env, GuestAddr space) {
  const CgColorSpaceState* s = objc_host_object_get_cgcolorspace(objc_runtime(env), space);
  return s ? s->base : 0;
}
uint32_t CGColorSpaceGetColorTableCount(Environment& env, GuestAddr space) {
  const CgColorSpaceState* s = objc_host_object_get_cgcolorspace(objc_runtime(env), space);
  return s && s->model == 5 ? s->last_index + 1 : 0;
}
void CGColorSpaceGetColorTable(Environment& env, GuestAddr space, GuestAddr out) {
  const CgColorSpaceState* s = objc_host_object_get_cgcolorspace(objc_runtime(env), space);
  if (!s || s->model != 5 || !out) return;
  std::vector<uint8_t> table = s->table;
  env_memory(env).write_bytes(out, std::span<const uint8_t>(table));
}
void CGColorSpace_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr base = 0;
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

template <size_t I>
GuestAddr build_space_name(Environment& env) {
  GuestAddr cell = mem_static_alloc(env, 4);
  env_memory(env).write_u32(cell, ns_string_intern(env, kNamedSpaces[I].symbol.substr(1)));
  return cell;
}
template <size_t... I>
constexpr auto make_space_names(std::index_sequence<I...>) {
  return std::array<DataSymbolEntry, sizeof...(I)>{{{kNamedSpaces[I].symbol, &build_space_name<I>}...}};
}
constexpr auto kColorDataSymbols = make_space_names(std::make_index_sequence<std::size(kNamedSpaces)>());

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
  uint32_t n = cg_color_space_components(env, space);
  const GuestMemory& mem = env_cpu(env).memory();
  auto at = [&](uint32_t i) { return mem.read_f32(components.addr + 4 * i); };
  CgColorValue value;
  const CgColorSpaceState* s = objc_host_object_get_cgcolorspace(objc_runtime(env), space);
  if (s && s->model == 6) env_guest_crash(env, "CGColorCreate with a pattern color space is not implemented");
  if (s && s->model == 5) {
    // The entry of the index (clamped into the table) in the base's components.
    float f = at(0);
    uint32_t index = !(f > 0) ? 0 : f >= float(s->last_index) ? s->last_index : uint32_t(f);
    uint32_t m = cg_color_space_components(env, s->base);
    const CgColorSpaceState* again = objc_host_object_get_cgcolorspace(objc_runtime(env), space);
    auto c = [&](uint32_t k) { return float(again->table[index * m + k]) / 255.0f; };
    if (m == 1) value = {c(0), c(0), c(0), at(1)};
    else if (m == 3) value = {c(0), c(1), c(2), at(1)};
    else value = {(1 - c(0)) * (1 - c(3)), (1 - c(1)) * (1 - c(3)), (1 - c(2)) * (1 - c(3)), at(1)};
  } else if (n == 4) {
    // Cyan, magenta, yellow and black as the device converts them: each colour is what its ink
    // and the black leave of the light.
    float k = at(3);
    value = {(1 - at(0)) * (1 - k), (1 - at(1)) * (1 - k), (1 - at(2)) * (1 - k), at(4)};
  } else if (n == 1) {
    float gray = at(0);
    value = {gray, gray, gray, at(1)};
  } else if (n == 3) {
    value = {at(0), at(1), at(2), at(3)};
  } else {
    env_guest_crash(env, "CGColorCreate with a " + std::to_string(n) + "-component color space is not implemented");
  }
  GuestAddr color = objc_alloc_instance(env, objc_class_by_name(env, "UIColor"));
  objc_host_object_insert_uicolor(objc_runtime(env), color, value);
  return color;
}

GuestAddr CGColorGetColorSpace(Environment& env, GuestAddr) { return cg_color_space_new(env, 3); }
uint32_t CGColorGetNumberOfComponents(Environment&, GuestAddr) { return 4; }

constexpr HostFunctionEntry kColorFunctions[] = {
    {"_CGColorSpaceGetTypeID", host_fn<&cg_type_id<kCgColorSpaceTypeId>>, HostCallKind::leaf},
    {"_CGColorSpaceCreateDeviceRGB", host_fn<&CGColorSpaceCreateDeviceRGB>},
    {"_CGColorSpaceCreateDeviceGray", host_fn<&CGColorSpaceCreateDeviceGray>},
    {"_CGColorSpaceCreateDeviceCMYK", host_fn<&CGColorSpaceCreateDeviceCMYK>},
    {"_CGColorSpaceCreateIndexed", host_fn<&CGColorSpaceCreateIndexed>},
    {"_CGColorSpaceCreatePattern", host_fn<&CGColorSpaceCreatePattern>},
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

constexpr HostMethod kColorSpaceMethods[] = {
    {"dealloc", host_fn<&CGColorSpace_dealloc>},
};
constexpr HostClassDescriptor kColorClasses[] = {
    {"CGColorSpace", {}, kColorSpaceMethods, "NSObject"},
};

}  // namespace

uint32_t cg_color_space_components(Environment& env, GuestAddr space) {
  CgColorSpaceState* s = objc_host_object_get_cgcolorspace(objc_runtime(env), space);
  return s ? s->components : 3;
}

const CgColorValue* cg_color_value(Environment& env, GuestAddr color) {
  return objc_host_object_get_uicolor(objc_runtime(env), color);
}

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
