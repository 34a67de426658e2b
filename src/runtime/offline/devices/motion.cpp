// CMMotionManager and its samples on a phone lying still: the accelerometer reads the gravity of
// the interface orientation, the gyroscope no rotation. Samples are pulled at any time while a
// sensor is active, or pushed to the handler block from the main run loop at the interval. The
// phone has no device-motion or magnetometer service: their starts are refused as on a phone
// without the hardware (never active, no sample, the handler never called), while their
// settings are kept as any manager keeps them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/runloop.h"
#include "runtime/offline/devices/devices.h"
#include "runtime/offline/devices/devices_internal.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/blocks.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/owned_state.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/accelerometer.h"
#include "runtime/uikit/screen.h"

namespace vh {

namespace {

// The state is created on first use, so any selector that comes through here works on a manager
// whose init never ran. Code that must not bring a record into being, such as dealloc and the
// tick, looks the state up directly and copes with null instead.
MotionManagerState& motion_state(Environment& env, GuestAddr self) {
  return objc_host_object_get_or_insert<MotionManagerState>(objc_runtime(env), self);
}

// Used both as a run-time argument and as a template argument, which lets one body serve both
// sensors. Several helpers treat whatever is not the accelerometer as the gyroscope, so a third
// value would need a branch in each of them.
enum class Sensor { accelerometer, gyroscope };

// A new autoreleased sample of the sensor, read now.
GuestAddr make_sample(Environment& env, Sensor sensor) {
  const bool accel = sensor == Sensor::accelerometer;
  // The class decides which vector selector the sample answers: acceleration on one, rotationRate
  // on the other. The stored record has the same shape for both.
  GuestAddr sample = objc_alloc_instance(env, objc_class_by_name(env, accel ? "CMAccelerometerData" : "CMGyroData"));
  // The same gravity UIAccelerometer measures.
  UiGravity v = accel ? ui_accelerometer_gravity(ui_interface_orientation(env)) : UiGravity{0, 0, 0};
  // The values are copied into the sample's own record, so a sample the app keeps does not change
  // when the interface is rotated later.
  objc_host_object_insert_cmmotion_sample(objc_runtime(env), sample, {v.x, v.y, v.z, env_monotonic_seconds(env) + 3600.0});
  // The caller gets no reference of its own. An app that wants the sample beyond the current
  // autorelease pool has to retain it.
  return objc_autorelease(env, sample);
}

GuestAddr MotionManager_init(Environment& env, GuestAddr self, GuestAddr) {
  // Called for its side effect: it makes sure the record exists before the tick can meet this
  // manager.
  motion_state(env, self);
  devices_install_tick(env);
  // The list holds the bare address without a retain, so it does not keep the manager alive, and
  // dealloc has to take it out again. Only managers in this list get pushed samples. If init runs
  // twice the address is listed twice, but the second visit in a tick finds the due time already
  // moved on and queues nothing.
  devices_state(env).motion_managers.push_back(self);
  return self;
}
double MotionManager_accelerometerUpdateInterval(Environment& env, GuestAddr self, GuestAddr) {
  return motion_state(env, self).accelerometer_interval;
}
void MotionManager_setAccelerometerUpdateInterval(Environment& env, GuestAddr self, GuestAddr, double v) {
  // The value is stored as given, and the lower limit is applied only when the next push is
  // scheduled. An app that sets 0 reads 0 back while its handler is paced at 0.01 s. A due time
  // already set is left alone, so a new interval counts from the push after it.
  motion_state(env, self).accelerometer_interval = v;
}
double MotionManager_gyroUpdateInterval(Environment& env, GuestAddr self, GuestAddr) {
  return motion_state(env, self).gyro_interval;
}
void MotionManager_setGyroUpdateInterval(Environment& env, GuestAddr self, GuestAddr, double v) {
  motion_state(env, self).gyro_interval = v;
}
// The field is a template parameter, so the device-motion and magnetometer intervals share one
// getter and one setter. Nothing in the tick reads these two; they are only kept for the app to
// read back.
template <double MotionManagerState::*F>
double MotionManager_interval(Environment& env, GuestAddr self, GuestAddr) {
  return motion_state(env, self).*F;
}
template <double MotionManagerState::*F>
void MotionManager_setInterval(Environment& env, GuestAddr self, GuestAddr, double v) {
  motion_state(env, self).*F = v;
}
bool MotionManager_showsDeviceMovementDisplay(Environment& env, GuestAddr self, GuestAddr) {
  return motion_state(env, self).shows_device_movement_display;
}
void MotionManager_setShowsDeviceMovementDisplay(Environment& env, GuestAddr self, GuestAddr, bool v) {
  motion_state(env, self).shows_device_movement_display = v;
}
// CMAttitudeReferenceFrameXArbitraryZVertical: the frame a manager reports until device-motion
// updates start with another, which never happens here.
constexpr uint32_t kDefaultReferenceFrame = 1;
uint32_t MotionManager_attitudeReferenceFrame(Environment& env, GuestAddr self, GuestAddr) {
  // The result does not depend on the state; the call only creates the record if it is not there
  // yet.
  motion_state(env, self);
  return kDefaultReferenceFrame;
}

// The sensor's two fields of a manager's state.
bool& active_flag(MotionManagerState& s, Sensor sensor) {
  return sensor == Sensor::accelerometer ? s.accelerometer_active : s.gyro_active;
}
GuestAddr& handler_field(MotionManagerState& s, Sensor sensor) {
  return sensor == Sensor::accelerometer ? s.accelerometer_handler : s.gyro_handler;
}

// Only the flag is set. A handler left by an earlier start with a handler stays in place and goes
// on being called; after a stop there is none, so this start gives pulled samples only.
template <Sensor S>
void MotionManager_start(Environment& env, GuestAddr self, GuestAddr) {
  active_flag(motion_state(env, self), S) = true;
}
// The queue argument is left unnamed because it is not used: the handler is called from the main
// run loop whatever queue the app passes. A null handler is accepted and makes the sensor active
// for pulling only, since the tick skips a sensor without a handler.
template <Sensor S>
void MotionManager_startWithHandler(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr handler) {
  // The block is copied before the state is fetched, so no reference into the state is held across
  // the copy.
  GuestAddr copy = handler ? objc_block_copy(env, handler) : 0;
  MotionManagerState& s = motion_state(env, self);
  active_flag(s, S) = true;
  // The new copy is in the field before the old one is released. Code that runs during the release
  // therefore sees the new handler, never a freed one, and starting again with the same block is
  // fine.
  GuestAddr old = std::exchange(handler_field(s, S), copy);
  if (old) objc_block_release(env, old);
}
template <Sensor S>
void MotionManager_stop(Environment& env, GuestAddr self, GuestAddr) {
  MotionManagerState& s = motion_state(env, self);
  active_flag(s, S) = false;
  // Clearing the flag stops pulled samples and clearing the handler stops pushed ones. The field
  // is emptied before the release, so a second stop finds 0 and releases nothing twice.
  if (GuestAddr old = std::exchange(handler_field(s, S), 0)) objc_block_release(env, old);
}
template <Sensor S>
bool MotionManager_isActive(Environment& env, GuestAddr self, GuestAddr) {
  return active_flag(motion_state(env, self), S);
}
// Each call on an active sensor makes a fresh sample, so there is data straight after the start,
// with no wait for an interval to pass. An inactive sensor answers nil. Pulling leaves the due
// times untouched and works alongside a handler.
template <Sensor S>
GuestAddr MotionManager_data(Environment& env, GuestAddr self, GuestAddr) {
  return active_flag(motion_state(env, self), S) ? make_sample(env, S) : 0;
}
void MotionManager_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // This comes first so that no tick can find the address of a manager that is being torn down. It
  // removes every entry equal to self, which also covers a repeated init.
  std::erase(devices_state(env).motion_managers, self);
  if (MotionManagerState* s = objc_host_object_get_cmmotionmanager(objc_runtime(env), self)) {
    // Both handlers are taken out of the record before either is released. A release can run code
    // of its own, and from then on the record pointer is no longer used.
    GuestAddr accel = std::exchange(s->accelerometer_handler, 0);
    GuestAddr gyro = std::exchange(s->gyro_handler, 0);
    if (accel) objc_block_release(env, accel);
    if (gyro) objc_block_release(env, gyro);
  }
  objc_free_object(env, self);
}

// Stands in for an object that has no sample record, so the accessors can read through a reference
// without a null check each.
const MotionSampleState kNoSample{};
const MotionSampleState& sample(Environment& env, GuestAddr obj) {
  const MotionSampleState* s = objc_host_object_get_cmmotion_sample(objc_runtime(env), obj);
  return s ? *s : kNoSample;
}
double CMLogItem_timestamp(Environment& env, GuestAddr self, GuestAddr) { return sample(env, self).timestamp; }

// A sample in an archive: its timestamp and its three components, as numbers under keys of its own.
constexpr std::string_view kSampleKeys[] = {"CMLogItem.timestamp", "CMLogItem.x", "CMLogItem.y", "CMLogItem.z"};
void CMLogItem_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  const MotionSampleState& s = sample(env, self);
  const double v[4] = {s.timestamp, s.x, s.y, s.z};
  devices_encode_doubles(env, coder, kSampleKeys, v);
}
GuestAddr CMLogItem_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  // Decoding goes into a local record, and the object's own record is looked up only afterwards,
  // so no pointer into the host object table is held while the coder is at work. An existing
  // record is overwritten in place; otherwise one is added.
  MotionSampleState s;
  double* const v[4] = {&s.timestamp, &s.x, &s.y, &s.z};
  devices_decode_doubles(env, coder, kSampleKeys, v);
  if (MotionSampleState* old = objc_host_object_get_cmmotion_sample(objc_runtime(env), self)) *old = s;
  else objc_host_object_insert_cmmotion_sample(objc_runtime(env), self, s);
  return self;
}
// Serves both acceleration and rotationRate, as the two sample classes differ only in the selector
// they register it under.
GuestDoubles<3> CMSample_vector(Environment& env, GuestAddr self, GuestAddr) {
  const MotionSampleState& s = sample(env, self);
  return {s.x, s.y, s.z};
}

constexpr Sensor kA = Sensor::accelerometer, kG = Sensor::gyroscope;
// The template arguments tie each selector to its sensor or field, so the accelerometer and gyro
// rows must stay in step: a kA left in a gyro row would compile and quietly act on the other
// sensor.
const HostMethod kManagerMethods[] = {
    {"init", host_fn<&MotionManager_init>, HostCallKind::leaf},
    {"isAccelerometerAvailable", &host_stub_return_yes, HostCallKind::leaf},
    {"isGyroAvailable", &host_stub_return_yes, HostCallKind::leaf},
    {"isDeviceMotionAvailable", &host_stub_return_zero, HostCallKind::leaf},
    {"isMagnetometerAvailable", &host_stub_return_zero, HostCallKind::leaf},
    {"accelerometerUpdateInterval", host_fn<&MotionManager_accelerometerUpdateInterval>, HostCallKind::leaf},
    {"setAccelerometerUpdateInterval:", host_fn<&MotionManager_setAccelerometerUpdateInterval>, HostCallKind::leaf},
    {"gyroUpdateInterval", host_fn<&MotionManager_gyroUpdateInterval>, HostCallKind::leaf},
    {"setGyroUpdateInterval:", host_fn<&MotionManager_setGyroUpdateInterval>, HostCallKind::leaf},
    {"startAccelerometerUpdates", host_fn<&MotionManager_start<kA>>, HostCallKind::leaf},
    {"startAccelerometerUpdatesToQueue:withHandler:", host_fn<&MotionManager_startWithHandler<kA>>},
    {"stopAccelerometerUpdates", host_fn<&MotionManager_stop<kA>>},
    {"isAccelerometerActive", host_fn<&MotionManager_isActive<kA>>, HostCallKind::leaf},
    {"accelerometerData", host_fn<&MotionManager_data<kA>>},
    {"startGyroUpdates", host_fn<&MotionManager_start<kG>>, HostCallKind::leaf},
    {"startGyroUpdatesToQueue:withHandler:", host_fn<&MotionManager_startWithHandler<kG>>},
    {"stopGyroUpdates", host_fn<&MotionManager_stop<kG>>},
    {"isGyroActive", host_fn<&MotionManager_isActive<kG>>, HostCallKind::leaf},
    {"gyroData", host_fn<&MotionManager_data<kG>>},
    {"deviceMotionUpdateInterval", host_fn<&MotionManager_interval<&MotionManagerState::device_motion_interval>>, HostCallKind::leaf},
    {"setDeviceMotionUpdateInterval:", host_fn<&MotionManager_setInterval<&MotionManagerState::device_motion_interval>>, HostCallKind::leaf},
    {"magnetometerUpdateInterval", host_fn<&MotionManager_interval<&MotionManagerState::magnetometer_interval>>, HostCallKind::leaf},
    {"setMagnetometerUpdateInterval:", host_fn<&MotionManager_setInterval<&MotionManagerState::magnetometer_interval>>, HostCallKind::leaf},
    {"showsDeviceMovementDisplay", host_fn<&MotionManager_showsDeviceMovementDisplay>, HostCallKind::leaf},
    {"setShowsDeviceMovementDisplay:", host_fn<&MotionManager_setShowsDeviceMovementDisplay>, HostCallKind::leaf},
    {"attitudeReferenceFrame", host_fn<&MotionManager_attitudeReferenceFrame>, HostCallKind::leaf},
    // No device-motion or magnetometer service: starts do nothing, nothing is active or sampled.
    {"startDeviceMotionUpdates", &host_stub_return_void, HostCallKind::leaf},
    {"startDeviceMotionUpdatesToQueue:withHandler:", &host_stub_return_void, HostCallKind::leaf},
    {"startDeviceMotionUpdatesUsingReferenceFrame:", &host_stub_return_void, HostCallKind::leaf},
    {"startDeviceMotionUpdatesUsingReferenceFrame:toQueue:withHandler:", &host_stub_return_void, HostCallKind::leaf},
    {"stopDeviceMotionUpdates", &host_stub_return_void, HostCallKind::leaf},
    {"isDeviceMotionActive", &host_stub_return_zero, HostCallKind::leaf},
    {"deviceMotion", &host_stub_return_zero, HostCallKind::leaf},
    {"startMagnetometerUpdates", &host_stub_return_void, HostCallKind::leaf},
    {"startMagnetometerUpdatesToQueue:withHandler:", &host_stub_return_void, HostCallKind::leaf},
    {"stopMagnetometerUpdates", &host_stub_return_void, HostCallKind::leaf},
    {"isMagnetometerActive", &host_stub_return_zero, HostCallKind::leaf},
    {"magnetometerData", &host_stub_return_zero, HostCallKind::leaf},
    {"dealloc", host_fn<&MotionManager_dealloc>},
};
const HostMethod kLogItemMethods[] = {
    {"timestamp", host_fn<&CMLogItem_timestamp>, HostCallKind::leaf},
    // Samples never change: a copy is the sample itself.
    {"copyWithZone:", &host_stub_retain_self},
    {"encodeWithCoder:", host_fn<&CMLogItem_encodeWithCoder>},
    {"initWithCoder:", host_fn<&CMLogItem_initWithCoder>},
};
// No device-motion service, so no attitude reference frame is available.
const HostMethod kManagerClassMethods[] = {
    {"availableAttitudeReferenceFrames", &host_stub_return_zero, HostCallKind::leaf},
};
const HostMethod kAccelerometerDataMethods[] = {
    {"acceleration", host_fn<&CMSample_vector>, HostCallKind::leaf},
};
const HostMethod kGyroDataMethods[] = {
    {"rotationRate", host_fn<&CMSample_vector>, HostCallKind::leaf},
};

// Queues one pushed sample of the sensor when it is due.
void push_if_due(Environment& env, GuestAddr manager, Sensor sensor, double now) {
  // A plain lookup that creates nothing: a manager whose record is gone is skipped rather than
  // given a new one.
  MotionManagerState* s = objc_host_object_get_cmmotionmanager(objc_runtime(env), manager);
  if (!s) return;
  const bool accel = sensor == Sensor::accelerometer;
  GuestAddr handler = handler_field(*s, sensor);
  double& due = accel ? s->accelerometer_next_due : s->gyro_next_due;
  // Written as a negated >= so that a due time that is not a number also counts as not due.
  if (!handler || !active_flag(*s, sensor) || !(now >= due)) return;
  // The due time moves on before the sample is made, so this reference into the record is finished
  // with before anything is allocated.
  due = cm_next_due(accel ? s->accelerometer_interval : s->gyro_interval, now);
  GuestAddr obj = make_sample(env, sensor);
  // The handler's two arguments: the sample, and nil for the error.
  const GuestAddr objects[] = {obj, 0};
  libc_defer_block_call_objects(env, handler, objects);
}

}  // namespace

double cm_next_due(double interval, double now) {
  // The NaN test is needed because NaN < 0.01 is false and would let NaN through as the step.
  // Zero, negative and tiny intervals become 0.01 s: at now = 5, an interval of 0 gives 5.01 and
  // one of 0.02 gives 5.02.
  const double step = std::isnan(interval) || interval < 0.01 ? 0.01 : interval;
  // The step counts from now, not from the missed due time, so a late pass is not followed by a
  // burst. With an interval of 0.02 and a due time of 5.00, a tick at 5.03 queues one sample and
  // sets 5.05.
  return step + now;
}

// The motion half: no guest code runs here, the handler calls run on a later pass.
void cl_devices_motion_tick(Environment& env) {
  DevicesState& d = devices_state(env);
  if (d.motion_managers.empty()) return;
  const double now = env_monotonic_seconds(env);
  // The loop walks a copy, so a change to the list of managers during the pass cannot invalidate
  // the iteration.
  const std::vector<GuestAddr> managers = d.motion_managers;
  for (GuestAddr m : managers) {
    push_if_due(env, m, Sensor::accelerometer, now);
    push_if_due(env, m, Sensor::gyroscope, now);
  }
}

std::span<const HostClassDescriptor> devices_motion_classes() {
  // Static, because the returned span only points at the array. The two data classes inherit
  // timestamp, copying and coding from CMLogItem and add just their vector selector.
  static const HostClassDescriptor kClasses[] = {
      {"CMMotionManager", kManagerClassMethods, kManagerMethods, "NSObject"},
      {"CMLogItem", {}, kLogItemMethods, "NSObject"},
      {"CMAccelerometerData", {}, kAccelerometerDataMethods, "CMLogItem"},
      {"CMGyroData", {}, kGyroDataMethods, "CMLogItem"},
  };
  return kClasses;
}

}  // namespace vh
