// UIScreen's modes and brightness as host categories, and the class UIScreenMode: one permanent
// mode of the device family's pixel size; the brightness is stored and answered.
#include "runtime/uikit/screen_mode.h"

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/cg/geometry.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/shared_objects.h"

namespace vh {

namespace {

UiExtrasState& extras(Environment& env) { return env_state<UiExtrasState>(env); }

// ---- UIScreen ----

GuestAddr screen_mode(Environment& env) {
  if (GuestAddr m = extras(env).screen_mode) return m;
  GuestAddr mode = objc_alloc_instance(env, objc_class_by_name(env, "UIScreenMode"));
  objc_make_permanent(env, mode);
  extras(env).screen_mode = mode;
  return mode;
}
GuestAddr UIScreen_currentMode(Environment& env, GuestAddr, GuestAddr) { return screen_mode(env); }
GuestAddr UIScreen_availableModes(Environment& env, GuestAddr, GuestAddr) {
  const GuestAddr one[] = {screen_mode(env)};
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), one));
}
void UIScreen_setCurrentMode(Environment& env, GuestAddr, GuestAddr, GuestAddr mode) {
  if (mode != screen_mode(env))
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "-[UIScreen setCurrentMode:]: the mode is not one of the screen's availableModes");
}
float UIScreen_brightness(Environment& env, GuestAddr, GuestAddr) { return extras(env).brightness; }
void UIScreen_setBrightness(Environment& env, GuestAddr, GuestAddr, float v) {
  extras(env).brightness = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}
GuestAddr UIScreen_mirroredScreen(Environment&, GuestAddr, GuestAddr) { return 0; }
// Kept and answered: the device's own screen is never overscanned and dims in hardware.
uint32_t UIScreen_overscanCompensation(Environment& env, GuestAddr, GuestAddr) {
  return extras(env).overscan_compensation;
}
void UIScreen_setOverscanCompensation(Environment& env, GuestAddr, GuestAddr, uint32_t v) {
  extras(env).overscan_compensation = v;
}
bool UIScreen_wantsSoftwareDimming(Environment& env, GuestAddr, GuestAddr) { return extras(env).wants_software_dimming; }
void UIScreen_setWantsSoftwareDimming(Environment& env, GuestAddr, GuestAddr, uint32_t v) {
  extras(env).wants_software_dimming = (v & 0xFF) != 0;
}

// ---- UIScreenMode ----

CGSize UIScreenMode_size(Environment& env, GuestAddr, GuestAddr) {
  return env.ipad ? CGSize{768, 1024} : CGSize{640, 960};
}
float UIScreenMode_pixelAspectRatio(Environment&, GuestAddr, GuestAddr) { return 1.0f; }

constexpr HostMethod kScreenMethods[] = {
    {"currentMode", host_fn<&UIScreen_currentMode>},
    {"preferredMode", host_fn<&UIScreen_currentMode>},
    {"availableModes", host_fn<&UIScreen_availableModes>},
    {"setCurrentMode:", host_fn<&UIScreen_setCurrentMode>},
    {"brightness", host_fn<&UIScreen_brightness>, HostCallKind::leaf},
    {"setBrightness:", host_fn<&UIScreen_setBrightness>, HostCallKind::leaf},
    {"mirroredScreen", host_fn<&UIScreen_mirroredScreen>, HostCallKind::leaf},
    {"overscanCompensation", host_fn<&UIScreen_overscanCompensation>, HostCallKind::leaf},
    {"setOverscanCompensation:", host_fn<&UIScreen_setOverscanCompensation>, HostCallKind::leaf},
    {"wantsSoftwareDimming", host_fn<&UIScreen_wantsSoftwareDimming>, HostCallKind::leaf},
    {"setWantsSoftwareDimming:", host_fn<&UIScreen_setWantsSoftwareDimming>, HostCallKind::leaf},
};

constexpr HostMethod kScreenModeMethods[] = {
    {"size", host_fn<&UIScreenMode_size>, HostCallKind::leaf},
    {"pixelAspectRatio", host_fn<&UIScreenMode_pixelAspectRatio>, HostCallKind::leaf},
};

constexpr HostClassDescriptor kScreenModeClasses[] = {
    {"UIScreenMode", {}, kScreenModeMethods, "NSObject"},
};

constexpr HostCategoryDescriptor kScreenModeCategories[] = {
    {"UIScreen", {}, kScreenMethods},
};

}  // namespace

std::span<const HostClassDescriptor> uikit_screen_mode_classes() { return kScreenModeClasses; }
std::span<const HostCategoryDescriptor> uikit_screen_categories() { return kScreenModeCategories; }

}  // namespace vh
