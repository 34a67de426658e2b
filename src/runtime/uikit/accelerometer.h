// UIAccelerometer and UIAcceleration: a device held still, gravity by interface orientation. The
// form ending in _at takes the clock reading, so tests drive it.
#pragma once
#include <cstdint>
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

struct AccelerometerState {
  double update_interval = 0.1;
  double next_due = 0;
  GuestAddr delegate = 0;  // not retained
};
VH_HOST_STATE_ACCESSORS(AccelerometerState, accelerometer)

struct AccelerationState {
  double x = 0, y = 0, z = 0;  // in units of g
  double timestamp = 0;
};
VH_HOST_STATE_ACCESSORS(AccelerationState, acceleration)

// The frame tick's accelerometer step: at most one reading to the shared accelerometer's delegate.
void ui_accelerometer_tick(Environment& env);
void ui_accelerometer_tick_at(Environment& env, double now);
// The gravity the device reports in an interface orientation (x, y, z).
struct UiGravity {
  double x, y, z;
};
UiGravity ui_accelerometer_gravity(uint32_t interface_orientation);

std::span<const HostClassDescriptor> uikit_accelerometer_classes();

}  // namespace vh
