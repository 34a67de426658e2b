#include "runtime/cg/color.h"

#include <string>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

namespace {

GuestAddr CGColorSpaceCreateDeviceRGB(Environment& env) { return cg_color_space_new(env, 3); }
GuestAddr CGColorSpaceCreateDeviceGray(Environment& env) { return cg_color_space_new(env, 1); }

uint32_t CGColorSpaceGetNumberOfComponents(Environment& env, GuestAddr space) {
  return cg_color_space_components(env, space);
}

int32_t CGColorSpaceGetModel(Environment& env, GuestAddr space) {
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
  if (n == 1) {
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
    {"_CGColorSpaceCreateDeviceRGB", host_fn<&CGColorSpaceCreateDeviceRGB>},
    {"_CGColorSpaceCreateDeviceGray", host_fn<&CGColorSpaceCreateDeviceGray>},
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

constexpr HostClassDescriptor kColorClasses[] = {
    {"CGColorSpace", {}, {}, "NSObject"},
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
  objc_host_object_insert_cgcolorspace(objc_runtime(env), space, CgColorSpaceState{components});
  return space;
}

std::span<const HostFunctionEntry> cg_color_functions() { return kColorFunctions; }
std::span<const HostClassDescriptor> cg_color_classes() { return kColorClasses; }

}  // namespace vh
