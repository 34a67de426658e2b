// Core Location and Core Motion on a phone whose user denied the app location access and which
// lies perfectly still: location managers are told of the denial by the run-loop step
// cl_devices_tick, geocoding fails, CLLocation is a working value class; the motion manager's
// accelerometer reads gravity for the interface orientation and its gyroscope a zero rotation.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

// The framework-wide lists.
struct DevicesState {
  // Started location managers not yet told, in start order; each at most once.
  std::vector<GuestAddr> pending_location_managers;
  // The managers the running tick took from the pending list; dealloc removes from it as well,
  // so a manager freed by a delegate during the tick is skipped.
  std::vector<GuestAddr> location_managers_in_tick;
  // Regions a manager was asked to monitor, each to hear of the denial on the next pass; the
  // region is retained until then.
  struct RegionRequest {
    GuestAddr manager = 0, region = 0;
  };
  std::vector<RegionRequest> pending_region_failures;
  // Initialised motion managers in init order.
  std::vector<GuestAddr> motion_managers;
};

struct LocationManagerState {
  double desired_accuracy = -1.0;
  double distance_filter = -1.0;
  double heading_filter = 1.0;
  int32_t heading_orientation = 1;  // CLDeviceOrientationPortrait
  GuestAddr delegate = 0;  // not retained
  GuestAddr purpose = 0;   // an owned copy
};
VH_HOST_STATE_ACCESSORS(LocationManagerState, cllocationmanager)

struct LocationState {
  double latitude = 0, longitude = 0, altitude = 0;
  double horizontal_accuracy = 0, vertical_accuracy = 0;
  double course = 0, speed = 0;
  double timestamp = 0;  // reference seconds
};
VH_HOST_STATE_ACCESSORS(LocationState, cllocation)

struct GeocoderState {
  uint32_t geocoding = 0;
};
VH_HOST_STATE_ACCESSORS(GeocoderState, clgeocoder)

struct MotionManagerState {
  double accelerometer_interval = 0.01;
  double gyro_interval = 0.01;
  // The services the phone lacks keep their settings all the same.
  double device_motion_interval = 0.01;
  double magnetometer_interval = 0.01;
  double accelerometer_next_due = 0;
  double gyro_next_due = 0;
  GuestAddr accelerometer_handler = 0;  // an owned block copy
  GuestAddr gyro_handler = 0;           // an owned block copy
  bool accelerometer_active = false;
  bool gyro_active = false;
  bool shows_device_movement_display = false;
};
VH_HOST_STATE_ACCESSORS(MotionManagerState, cmmotionmanager)

struct MotionSampleState {
  double x = 0, y = 0, z = 0, timestamp = 0;
};
VH_HOST_STATE_ACCESSORS(MotionSampleState, cmmotion_sample)

// One step of the main run loop's pass: the location half, then the motion half.
void cl_devices_tick(Environment& env);

// The next due time of a pushed sample delivered at now: the interval floored at 0.01 s (NaN
// counts as 0.01) after now.
double cm_next_due(double interval, double now);
// The haversine distance in metres between two coordinates in degrees.
double cl_distance_metres(double lat1, double lon1, double lat2, double lon2);

std::span<const HostClassDescriptor> devices_classes();
std::span<const DataSymbolEntry> devices_data_symbols();
std::span<const HostFunctionEntry> devices_functions();

}  // namespace vh
