// UIAccelerometer and UIAcceleration: a device held still, whose readings are the gravity of
// the interface orientation, delivered from the frame tick to the shared accelerometer's delegate.
#include "runtime/uikit/accelerometer.h"

#include <cmath>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/string.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/screen.h"
#include "runtime/uikit/shared_objects.h"

namespace vh {

namespace {

UiMiscState& misc_state(Environment& env) { return env_state<UiMiscState>(env); }

AccelerometerState* accel_state(Environment& env, GuestAddr obj) { return objc_host_object_get_accelerometer(objc_runtime(env), obj); }

GuestAddr UIAccelerometer_class_sharedAccelerometer(Environment& env, GuestAddr self, GuestAddr) {
  UiMiscState& m = misc_state(env);
  if (!m.accelerometer) {
    GuestAddr a = ui_new_permanent(env, ns_receiver_class(env, self));
    objc_host_object_insert_accelerometer(objc_runtime(env), a, AccelerometerState{});
    misc_state(env).accelerometer = a;
  }
  return misc_state(env).accelerometer;
}
GuestAddr UIAccelerometer_delegate(Environment& env, GuestAddr self, GuestAddr) {
  AccelerometerState* s = accel_state(env, self);
  return s ? s->delegate : 0;
}
void UIAccelerometer_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr delegate) {
  if (AccelerometerState* s = accel_state(env, self)) s->delegate = delegate;
}
double UIAccelerometer_updateInterval(Environment& env, GuestAddr self, GuestAddr) {
  AccelerometerState* s = accel_state(env, self);
  return s ? s->update_interval : 0.1;
}
void UIAccelerometer_setUpdateInterval(Environment& env, GuestAddr self, GuestAddr, double interval) {
  // fmax: NaN gives the floor too.
  if (AccelerometerState* s = accel_state(env, self)) s->update_interval = std::fmax(interval, 0.01);
}

const AccelerationState kNoAcceleration{};
const AccelerationState& acceleration(Environment& env, GuestAddr obj) {
  const AccelerationState* s = objc_host_object_get_acceleration(objc_runtime(env), obj);
  return s ? *s : kNoAcceleration;
}
double UIAcceleration_x(Environment& env, GuestAddr self, GuestAddr) { return acceleration(env, self).x; }
double UIAcceleration_y(Environment& env, GuestAddr self, GuestAddr) { return acceleration(env, self).y; }
double UIAcceleration_z(Environment& env, GuestAddr self, GuestAddr) { return acceleration(env, self).z; }
double UIAcceleration_timestamp(Environment& env, GuestAddr self, GuestAddr) { return acceleration(env, self).timestamp; }

constexpr HostMethod kAccelerometerClassMethods[] = {
    {"sharedAccelerometer", host_fn<&UIAccelerometer_class_sharedAccelerometer>},
};
constexpr HostMethod kAccelerometerMethods[] = {
    {"delegate", host_fn<&UIAccelerometer_delegate>, HostCallKind::leaf},
    {"setDelegate:", host_fn<&UIAccelerometer_setDelegate>, HostCallKind::leaf},
    {"updateInterval", host_fn<&UIAccelerometer_updateInterval>, HostCallKind::leaf},
    {"setUpdateInterval:", host_fn<&UIAccelerometer_setUpdateInterval>, HostCallKind::leaf},
};
constexpr HostMethod kAccelerationMethods[] = {
    {"x", host_fn<&UIAcceleration_x>, HostCallKind::leaf},
    {"y", host_fn<&UIAcceleration_y>, HostCallKind::leaf},
    {"z", host_fn<&UIAcceleration_z>, HostCallKind::leaf},
    {"timestamp", host_fn<&UIAcceleration_timestamp>, HostCallKind::leaf},
};
constexpr HostClassDescriptor kAccelerometerClasses[] = {
    {"UIAccelerometer", kAccelerometerClassMethods, kAccelerometerMethods, "NSObject"},
    {"UIAcceleration", {}, kAccelerationMethods, "NSObject"},
};

}  // namespace

UiGravity ui_accelerometer_gravity(uint32_t orientation) {
  switch (orientation) {
    case 2: return {0, 1, 0};
    case 3: return {-1, 0, 0};
    case 4: return {1, 0, 0};
    case 5: return {0, 0, -1};
    case 6: return {0, 0, 1};
    default: return {0, -1, 0};
  }
}

void ui_accelerometer_tick(Environment& env) {
  UiMiscState* m = env_state_if<UiMiscState>(env);
  if (m && m->accelerometer) ui_accelerometer_tick_at(env, env_monotonic_seconds(env));
}

void ui_accelerometer_tick_at(Environment& env, double now) {
  GuestAddr shared = misc_state(env).accelerometer;
  AccelerometerState* s = shared ? accel_state(env, shared) : nullptr;
  if (!s || !s->delegate || now < s->next_due) return;
  GuestAddr delegate = s->delegate;
  GuestAddr sel = objc_intern_selector(env, "accelerometer:didAccelerate:");
  if (!objc_cached_method_lookup(objc_runtime(env), env.mem().read_u32(delegate), sel)) return;
  s->next_due = now + s->update_interval;
  GuestAddr reading = objc_alloc_instance(env, objc_class_by_name(env, "UIAcceleration"));
  UiGravity g = ui_accelerometer_gravity(ui_interface_orientation(env));
  objc_host_object_insert_acceleration(objc_runtime(env), reading, AccelerationState{g.x, g.y, g.z, now});
  objc_autorelease(env, reading);
  objc_send_message(env, delegate, sel, {shared, reading});
}

std::span<const HostClassDescriptor> uikit_accelerometer_classes() { return kAccelerometerClasses; }

}  // namespace vh
