// UIDevice: the shared device, made on the first request, with fixed answers (the model by the
// device family, one system version, a full battery) and the vendor identifier derived from the
// bundle identifier.
#include "runtime/uikit/device.h"

#include <cinttypes>
#include <cstdio>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/screen.h"
#include "runtime/uikit/shared_objects.h"

namespace vh {


std::string ui_vendor_identifier_text(std::string_view bundle_identifier) {
  std::string_view key = bundle_identifier;
  if (size_t dot = key.rfind('.'); dot != std::string_view::npos) key = key.substr(0, dot);
  auto fnv = [&](uint64_t hash) {
    for (unsigned char c : key) hash = (hash ^ c) * 0x100000001b3ull;
    return hash;
  };
  const uint64_t a = fnv(0xcbf2dd94f44e4c4bull), b = fnv(0xcbf2ea81ea464c57ull);
  char text[40];
  std::snprintf(text, sizeof text, "%08" PRIX64 "-%04" PRIX64 "-4%03" PRIX64 "-%04" PRIX64 "-%012" PRIX64, a >> 32,
                (a >> 16) & 0xFFFF, a & 0xFFF, ((b >> 48) & 0x3FFF) | 0x8000, b & uint64_t(0xFFFFFFFFFFFF));
  return text;
}

namespace {

UiMiscState& misc_state(Environment& env) { return env_state<UiMiscState>(env); }

GuestAddr UIDevice_class_currentDevice(Environment& env, GuestAddr self, GuestAddr) {
  return ui_current_device(env, ns_receiver_class(env, self));
}
GuestAddr UIDevice_model(Environment& env, GuestAddr, GuestAddr) {
  return ns_string_intern(env, env.ipad ? "iPad" : "iPhone");
}
GuestAddr UIDevice_systemName(Environment& env, GuestAddr, GuestAddr) { return ns_string_intern(env, "iPhone OS"); }
GuestAddr UIDevice_systemVersion(Environment& env, GuestAddr, GuestAddr) { return ns_string_intern(env, "5.1.1"); }
GuestAddr UIDevice_uniqueIdentifier(Environment& env, GuestAddr, GuestAddr) {
  return ns_string_intern(env, "6f7d1da172c884ac3d2309952c4487728c700942");
}
int32_t UIDevice_userInterfaceIdiom(Environment& env, GuestAddr, GuestAddr) { return env.ipad ? 1 : 0; }
int32_t UIDevice_orientation(Environment& env, GuestAddr, GuestAddr) { return int32_t(ui_interface_orientation(env)); }
float UIDevice_batteryLevel(Environment&, GuestAddr, GuestAddr) { return 1.0f; }
int32_t UIDevice_batteryState(Environment&, GuestAddr, GuestAddr) { return 3; }
bool answer_yes(Environment&, GuestAddr, GuestAddr) { return true; }
bool answer_no(Environment&, GuestAddr, GuestAddr) { return false; }
void do_nothing(Environment&, GuestAddr, GuestAddr) {}
void do_nothing_with_flag(Environment&, GuestAddr, GuestAddr, uint32_t) {}
GuestAddr UIDevice_identifierForVendor(Environment& env, GuestAddr, GuestAddr) {
  GuestAddr bundle = objc_send_class_message(env, "NSBundle", "mainBundle", {}).first;
  const std::string id = ui_vendor_identifier_text(ns_string_to_utf8(env, objc_send_named(env, bundle, "bundleIdentifier")));
  GuestAddr text = objc_autorelease(env, ns_string_from_utf8(env, id));
  GuestAddr uuid = objc_send_named(env, objc_send_named(env, objc_class_by_name(env, "NSUUID"), "alloc"), "initWithUUIDString:", {text});
  return uuid ? objc_send_named(env, uuid, "autorelease") : 0;
}

constexpr HostMethod kDeviceClassMethods[] = {
    {"currentDevice", host_fn<&UIDevice_class_currentDevice>},
};
constexpr HostMethod kDeviceMethods[] = {
    {"model", host_fn<&UIDevice_model>, HostCallKind::leaf},
    {"localizedModel", host_fn<&UIDevice_model>, HostCallKind::leaf},
    {"name", host_fn<&UIDevice_model>, HostCallKind::leaf},
    {"systemName", host_fn<&UIDevice_systemName>, HostCallKind::leaf},
    {"systemVersion", host_fn<&UIDevice_systemVersion>, HostCallKind::leaf},
    {"uniqueIdentifier", host_fn<&UIDevice_uniqueIdentifier>, HostCallKind::leaf},
    {"userInterfaceIdiom", host_fn<&UIDevice_userInterfaceIdiom>, HostCallKind::leaf},
    {"orientation", host_fn<&UIDevice_orientation>, HostCallKind::leaf},
    {"batteryLevel", host_fn<&UIDevice_batteryLevel>, HostCallKind::leaf},
    {"batteryState", host_fn<&UIDevice_batteryState>, HostCallKind::leaf},
    {"isMultitaskingSupported", host_fn<&answer_yes>, HostCallKind::leaf},
    {"isGeneratingDeviceOrientationNotifications", host_fn<&answer_no>, HostCallKind::leaf},
    {"isProximityMonitoringEnabled", host_fn<&answer_no>, HostCallKind::leaf},
    {"beginGeneratingDeviceOrientationNotifications", host_fn<&do_nothing>, HostCallKind::leaf},
    {"endGeneratingDeviceOrientationNotifications", host_fn<&do_nothing>, HostCallKind::leaf},
    {"setBatteryMonitoringEnabled:", host_fn<&do_nothing_with_flag>, HostCallKind::leaf},
    {"setProximityMonitoringEnabled:", host_fn<&do_nothing_with_flag>, HostCallKind::leaf},
    {"identifierForVendor", host_fn<&UIDevice_identifierForVendor>},
    {"isBatteryMonitoringEnabled", host_fn<&answer_no>, HostCallKind::leaf},
    // No proximity sensor reports: the device is never near the user's face.
    {"proximityState", host_fn<&answer_no>, HostCallKind::leaf},
    // The input click sounds only for a custom input view that asks for it, which no view here is.
    {"playInputClick", host_fn<&do_nothing>, HostCallKind::leaf},
};
constexpr HostClassDescriptor kDeviceClasses[] = {
    {"UIDevice", kDeviceClassMethods, kDeviceMethods, "NSObject"},
};

}  // namespace

// A new permanent instance of the class (retain and release leave it alone; it is never freed).
GuestAddr ui_new_permanent(Environment& env, GuestAddr cls) {
  GuestAddr obj = objc_alloc_instance(env, cls);
  objc_make_permanent(env, obj);
  return obj;
}

GuestAddr ui_current_device(Environment& env, GuestAddr cls) {
  if (!misc_state(env).device) {
    GuestAddr device = ui_new_permanent(env, cls ? cls : objc_class_by_name(env, "UIDevice"));
    misc_state(env).device = device;
  }
  return misc_state(env).device;
}

std::span<const HostClassDescriptor> uikit_device_classes() { return kDeviceClasses; }

}  // namespace vh
