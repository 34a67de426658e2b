// CLLocationManager, CLLocation, CLGeocoder, Core Location's functions and constants and the
// location half of the devices tick. Access is denied: a started manager's delegate hears status
// 2 and error 1 of kCLErrorDomain on the next pass of the main run loop, and never a location; a
// region it is asked to monitor fails on that pass with error 4 and is never monitored.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/runloop.h"
#include "runtime/foundation/string.h"
#include "runtime/offline/devices/devices.h"
#include "runtime/offline/devices/devices_internal.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/owned_state.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/offline/records/location.h"

namespace vh {

namespace {

constexpr int32_t kStatusDenied = 2;
constexpr std::string_view kErrorDomain = "kCLErrorDomain";
constexpr std::string_view kDeniedText = "The operation couldn\u2019t be completed. (kCLErrorDomain error 1.)";
constexpr std::string_view kRegionDeniedText = "The operation couldn\u2019t be completed. (kCLErrorDomain error 4.)";
constexpr std::string_view kGeocodeText = "The geocoding service is not available on this device.";

// ---- CLLocationManager ----

LocationManagerState& manager_state(Environment& env, GuestAddr self) {
  return objc_host_object_get_or_insert<LocationManagerState>(objc_runtime(env), self);
}

int32_t CLLocationManager_class_authorizationStatus(Environment&, GuestAddr, GuestAddr) { return kStatusDenied; }

GuestAddr CLLocationManager_init(Environment& env, GuestAddr self, GuestAddr) {
  manager_state(env, self);
  return self;
}
double CLLocationManager_desiredAccuracy(Environment& env, GuestAddr self, GuestAddr) {
  return manager_state(env, self).desired_accuracy;
}
void CLLocationManager_setDesiredAccuracy(Environment& env, GuestAddr self, GuestAddr, double v) {
  manager_state(env, self).desired_accuracy = v;
}
double CLLocationManager_distanceFilter(Environment& env, GuestAddr self, GuestAddr) {
  return manager_state(env, self).distance_filter;
}
void CLLocationManager_setDistanceFilter(Environment& env, GuestAddr self, GuestAddr, double v) {
  manager_state(env, self).distance_filter = v;
}
double CLLocationManager_headingFilter(Environment& env, GuestAddr self, GuestAddr) {
  return manager_state(env, self).heading_filter;
}
void CLLocationManager_setHeadingFilter(Environment& env, GuestAddr self, GuestAddr, double v) {
  manager_state(env, self).heading_filter = v;
}
void CLLocationManager_setPurpose(Environment& env, GuestAddr self, GuestAddr, GuestAddr purpose) {
  manager_state(env, self);
  GuestAddr copy = objc_copy(env, purpose);
  // The copy may have run guest code: look the state up again.
  GuestAddr old = std::exchange(manager_state(env, self).purpose, copy);
  if (old) objc_release(env, old);
}

void CLLocationManager_startUpdatingLocation(Environment& env, GuestAddr self, GuestAddr) {
  manager_state(env, self);
  devices_install_tick(env);
  auto& pending = devices_state(env).pending_location_managers;
  if (std::find(pending.begin(), pending.end(), self) == pending.end()) pending.push_back(self);
}
void CLLocationManager_stopUpdatingLocation(Environment& env, GuestAddr self, GuestAddr) {
  manager_state(env, self);
  std::erase(devices_state(env).pending_location_managers, self);
}

// Region monitoring is denied with the rest: the request is remembered only until the delegate
// hears that it failed.
void CLLocationManager_startMonitoringForRegion(Environment& env, GuestAddr self, GuestAddr, GuestAddr region) {
  manager_state(env, self);
  devices_install_tick(env);
  devices_state(env).pending_region_failures.push_back({self, objc_retain(env, region)});
}
void CLLocationManager_startMonitoringForRegionWithAccuracy(Environment& env, GuestAddr self, GuestAddr sel,
                                                            GuestAddr region, double) {
  CLLocationManager_startMonitoringForRegion(env, self, sel, region);
}
GuestAddr CLLocationManager_monitoredRegions(Environment& env, GuestAddr, GuestAddr) {
  return objc_send_named(env, objc_class_by_name(env, "NSSet"), "set");
}
// No region can be monitored: the documented answer of a phone without the service.
double CLLocationManager_maximumRegionMonitoringDistance(Environment&, GuestAddr, GuestAddr) { return -1.0; }
int32_t CLLocationManager_headingOrientation(Environment& env, GuestAddr self, GuestAddr) {
  return manager_state(env, self).heading_orientation;
}
void CLLocationManager_setHeadingOrientation(Environment& env, GuestAddr self, GuestAddr, int32_t orientation) {
  manager_state(env, self).heading_orientation = orientation;
}

void CLLocationManager_setPausesLocationUpdatesAutomatically(Environment& env, GuestAddr self, GuestAddr,
                                                            uint32_t flag) {
  cl_location_manager_record(env, self).pauses_location_updates_automatically = (flag & 0xFF) ? 1 : 0;
}
bool CLLocationManager_pausesLocationUpdatesAutomatically(Environment& env, GuestAddr self, GuestAddr) {
  const auto* x = objc_record_peek<ClLocationManagerExtrasState>(env, self);
  return !x || x->pauses_location_updates_automatically != 0;
}
void CLLocationManager_setActivityType(Environment& env, GuestAddr self, GuestAddr, int32_t type) {
  cl_location_manager_record(env, self).activity_type = type;
}
int32_t CLLocationManager_activityType(Environment& env, GuestAddr self, GuestAddr) {
  const auto* x = objc_record_peek<ClLocationManagerExtrasState>(env, self);
  return x && x->activity_type != 0 ? x->activity_type : 1;
}
void CLLocationManager_setAllowsBackgroundLocationUpdates(Environment& env, GuestAddr self, GuestAddr,
                                                          uint32_t flag) {
  cl_location_manager_record(env, self).allows_background_location_updates = (flag & 0xFF) != 0;
}
bool CLLocationManager_allowsBackgroundLocationUpdates(Environment& env, GuestAddr self, GuestAddr) {
  const auto* x = objc_record_peek<ClLocationManagerExtrasState>(env, self);
  return x && x->allows_background_location_updates;
}
void CLLocationManager_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  DevicesState& d = devices_state(env);
  std::erase(d.pending_location_managers, self);
  std::erase(d.location_managers_in_tick, self);
  std::vector<GuestAddr> regions;
  std::erase_if(d.pending_region_failures, [&](const DevicesState::RegionRequest& r) {
    if (r.manager != self) return false;
    regions.push_back(r.region);
    return true;
  });
  cl_take_location_manager_record(env, self);
  LocationManagerState* s = objc_host_object_get_cllocationmanager(objc_runtime(env), self);
  if (GuestAddr purpose = s ? std::exchange(s->purpose, 0) : 0) objc_release(env, purpose);
  for (GuestAddr region : regions) objc_release(env, region);
  objc_free_object(env, self);
}

// ---- CLLocation ----

const LocationState kNoLocation{};
const LocationState& location(Environment& env, GuestAddr obj) {
  const LocationState* s = obj ? objc_host_object_get_cllocation(objc_runtime(env), obj) : nullptr;
  return s ? *s : kNoLocation;
}

GuestAddr CLLocation_initWithLatitude_longitude(Environment& env, GuestAddr self, GuestAddr, double lat,
                                                 double lon) {
  objc_host_object_insert_cllocation(objc_runtime(env), self,
                                     {lat, lon, 0, 0, -1.0, -1.0, -1.0, ns_date_now_reference_seconds()});
  return self;
}
GuestAddr CLLocation_initWithCoordinate(Environment& env, GuestAddr self, GuestAddr, double lat, double lon,
                                        double altitude, double horizontal, double vertical, GuestAddr date) {
  double when = date ? ns_date_reference_seconds(env, date) : ns_date_now_reference_seconds();
  objc_host_object_insert_cllocation(objc_runtime(env), self, {lat, lon, altitude, horizontal, vertical, -1.0, -1.0, when});
  return self;
}
GuestAddr CLLocation_initWithCoordinateCourseSpeed(Environment& env, GuestAddr self, GuestAddr, double lat, double lon,
                                                   double altitude, double horizontal, double vertical, double course,
                                                   double speed, GuestAddr date) {
  double when = date ? ns_date_reference_seconds(env, date) : ns_date_now_reference_seconds();
  objc_host_object_insert_cllocation(objc_runtime(env), self,
                                     {lat, lon, altitude, horizontal, vertical, course, speed, when});
  return self;
}
// A location in an archive: its eight values as numbers under keys of its own.
constexpr std::string_view kLocationKeys[] = {"CLLocation.latitude",  "CLLocation.longitude",
                                              "CLLocation.altitude",  "CLLocation.horizontalAccuracy",
                                              "CLLocation.verticalAccuracy", "CLLocation.course",
                                              "CLLocation.speed",     "CLLocation.timestamp"};
void CLLocation_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  const LocationState& s = objc_host_object_get_or_insert<LocationState>(objc_runtime(env), self);
  const double v[8] = {s.latitude, s.longitude, s.altitude, s.horizontal_accuracy,
                       s.vertical_accuracy, s.course, s.speed, s.timestamp};
  devices_encode_doubles(env, coder, kLocationKeys, v);
}
GuestAddr CLLocation_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  LocationState s;
  double* const v[8] = {&s.latitude, &s.longitude, &s.altitude, &s.horizontal_accuracy,
                        &s.vertical_accuracy, &s.course, &s.speed, &s.timestamp};
  devices_decode_doubles(env, coder, kLocationKeys, v);
  objc_host_object_insert_cllocation(objc_runtime(env), self, s);
  return self;
}

GuestDoubles<2> CLLocation_coordinate(Environment& env, GuestAddr self, GuestAddr) {
  const LocationState& s = location(env, self);
  return {s.latitude, s.longitude};
}
double CLLocation_altitude(Environment& env, GuestAddr self, GuestAddr) { return location(env, self).altitude; }
double CLLocation_horizontalAccuracy(Environment& env, GuestAddr self, GuestAddr) {
  return location(env, self).horizontal_accuracy;
}
double CLLocation_verticalAccuracy(Environment& env, GuestAddr self, GuestAddr) {
  return location(env, self).vertical_accuracy;
}
double CLLocation_course(Environment& env, GuestAddr self, GuestAddr) { return location(env, self).course; }
double CLLocation_speed(Environment& env, GuestAddr self, GuestAddr) { return location(env, self).speed; }
GuestAddr CLLocation_timestamp(Environment& env, GuestAddr self, GuestAddr) {
  return objc_autorelease(env, ns_date_new(env, location(env, self).timestamp));
}
double CLLocation_distanceFromLocation(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  const LocationState& a = location(env, self);
  const LocationState& b = location(env, other);
  return cl_distance_metres(a.latitude, a.longitude, b.latitude, b.longitude);
}
GuestAddr CLLocation_description(Environment& env, GuestAddr self, GuestAddr) {
  const LocationState& s = location(env, self);
  char text[256];
  std::snprintf(text, sizeof text, "<%+.8f, %+.8f> +/- %.2fm (speed %.2f mps / course %.2f)", s.latitude,
                s.longitude, s.horizontal_accuracy, s.speed, s.course);
  return objc_autorelease(env, ns_string_from_utf8(env, text));
}

// ---- CLGeocoder ----

void fail_geocode(Environment& env, GuestAddr self, GuestAddr handler) {
  GuestAddr error = ns_error_new(env, kErrorDomain, 2, kGeocodeText);
  if (!objc_host_object_get_clgeocoder(objc_runtime(env), self)) objc_host_object_insert_clgeocoder(objc_runtime(env), self, {});
  if (!handler) return;
  const uint32_t words[] = {0, error};
  const GuestAddr keep[] = {error};
  libc_defer_block_call(env, handler, words, keep);
}
void CLGeocoder_geocode(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr handler) {
  fail_geocode(env, self, handler);
}
void CLGeocoder_geocodeInRegion(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr,
                                GuestAddr handler) {
  fail_geocode(env, self, handler);
}
void CLGeocoder_geocodeAddressDictionary(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr handler) {
  fail_geocode(env, self, handler);
}
void CLGeocoder_cancelGeocode(Environment& env, GuestAddr self, GuestAddr) {
  if (GeocoderState* s = objc_host_object_get_clgeocoder(objc_runtime(env), self)) s->geocoding = 0;
}
bool CLGeocoder_isGeocoding(Environment& env, GuestAddr self, GuestAddr) {
  const GeocoderState* s = objc_host_object_get_clgeocoder(objc_runtime(env), self);
  return s && s->geocoding != 0;
}

// ---- the class tables ----

const HostMethod kManagerClassMethods[] = {
    {"locationServicesEnabled", &host_stub_return_yes, HostCallKind::leaf},
    {"authorizationStatus", host_fn<&CLLocationManager_class_authorizationStatus>, HostCallKind::leaf},
    {"headingAvailable", &host_stub_return_zero, HostCallKind::leaf},
    {"significantLocationChangeMonitoringAvailable", &host_stub_return_zero, HostCallKind::leaf},
    {"regionMonitoringAvailable", &host_stub_return_zero, HostCallKind::leaf},
    {"regionMonitoringEnabled", &host_stub_return_zero, HostCallKind::leaf},
};
const HostMethod kManagerMethods[] = {
    {"init", host_fn<&CLLocationManager_init>, HostCallKind::leaf},
    {"delegate", host_fn<&objc_state_get<LocationManagerState, &LocationManagerState::delegate>>, HostCallKind::leaf},
    {"setDelegate:", host_fn<&objc_state_set<LocationManagerState, &LocationManagerState::delegate>>,
     HostCallKind::leaf},
    {"desiredAccuracy", host_fn<&CLLocationManager_desiredAccuracy>, HostCallKind::leaf},
    {"setDesiredAccuracy:", host_fn<&CLLocationManager_setDesiredAccuracy>, HostCallKind::leaf},
    {"distanceFilter", host_fn<&CLLocationManager_distanceFilter>, HostCallKind::leaf},
    {"setDistanceFilter:", host_fn<&CLLocationManager_setDistanceFilter>, HostCallKind::leaf},
    {"headingFilter", host_fn<&CLLocationManager_headingFilter>, HostCallKind::leaf},
    {"setHeadingFilter:", host_fn<&CLLocationManager_setHeadingFilter>, HostCallKind::leaf},
    {"purpose", host_fn<&objc_state_get<LocationManagerState, &LocationManagerState::purpose>>, HostCallKind::leaf},
    {"setPurpose:", host_fn<&CLLocationManager_setPurpose>},
    {"location", &host_stub_return_zero, HostCallKind::leaf},
    {"heading", &host_stub_return_zero, HostCallKind::leaf},
    {"headingAvailable", &host_stub_return_zero, HostCallKind::leaf},
    {"locationServicesEnabled", &host_stub_return_yes, HostCallKind::leaf},
    {"startUpdatingLocation", host_fn<&CLLocationManager_startUpdatingLocation>, HostCallKind::leaf},
    {"stopUpdatingLocation", host_fn<&CLLocationManager_stopUpdatingLocation>, HostCallKind::leaf},
    {"startMonitoringSignificantLocationChanges", host_fn<&CLLocationManager_startUpdatingLocation>,
     HostCallKind::leaf},
    {"stopMonitoringSignificantLocationChanges", host_fn<&CLLocationManager_stopUpdatingLocation>,
     HostCallKind::leaf},
    {"startUpdatingHeading", &host_stub_nothing, HostCallKind::leaf},
    {"stopUpdatingHeading", &host_stub_nothing, HostCallKind::leaf},
    {"setPausesLocationUpdatesAutomatically:", host_fn<&CLLocationManager_setPausesLocationUpdatesAutomatically>,
     HostCallKind::leaf},
    {"pausesLocationUpdatesAutomatically", host_fn<&CLLocationManager_pausesLocationUpdatesAutomatically>,
     HostCallKind::leaf},
    {"setActivityType:", host_fn<&CLLocationManager_setActivityType>, HostCallKind::leaf},
    {"activityType", host_fn<&CLLocationManager_activityType>, HostCallKind::leaf},
    {"setAllowsBackgroundLocationUpdates:", host_fn<&CLLocationManager_setAllowsBackgroundLocationUpdates>,
     HostCallKind::leaf},
    {"allowsBackgroundLocationUpdates", host_fn<&CLLocationManager_allowsBackgroundLocationUpdates>,
     HostCallKind::leaf},
    {"startMonitoringForRegion:", host_fn<&CLLocationManager_startMonitoringForRegion>},
    {"startMonitoringForRegion:desiredAccuracy:", host_fn<&CLLocationManager_startMonitoringForRegionWithAccuracy>},
    {"stopMonitoringForRegion:", &host_stub_nothing, HostCallKind::leaf},
    {"monitoredRegions", host_fn<&CLLocationManager_monitoredRegions>},
    {"maximumRegionMonitoringDistance", host_fn<&CLLocationManager_maximumRegionMonitoringDistance>,
     HostCallKind::leaf},
    {"headingOrientation", host_fn<&CLLocationManager_headingOrientation>, HostCallKind::leaf},
    {"setHeadingOrientation:", host_fn<&CLLocationManager_setHeadingOrientation>, HostCallKind::leaf},
    {"dismissHeadingCalibrationDisplay", &host_stub_nothing, HostCallKind::leaf},
    {"requestWhenInUseAuthorization", &host_stub_nothing, HostCallKind::leaf},
    {"requestAlwaysAuthorization", &host_stub_nothing, HostCallKind::leaf},
    {"dealloc", host_fn<&CLLocationManager_dealloc>},
};
const HostMethod kLocationMethods[] = {
    {"initWithLatitude:longitude:", host_fn<&CLLocation_initWithLatitude_longitude>, HostCallKind::leaf},
    {"initWithCoordinate:altitude:horizontalAccuracy:verticalAccuracy:timestamp:",
     host_fn<&CLLocation_initWithCoordinate>},
    {"initWithCoordinate:altitude:horizontalAccuracy:verticalAccuracy:course:speed:timestamp:",
     host_fn<&CLLocation_initWithCoordinateCourseSpeed>},
    {"encodeWithCoder:", host_fn<&CLLocation_encodeWithCoder>},
    {"initWithCoder:", host_fn<&CLLocation_initWithCoder>},
    {"coordinate", host_fn<&CLLocation_coordinate>, HostCallKind::leaf},
    {"altitude", host_fn<&CLLocation_altitude>, HostCallKind::leaf},
    {"horizontalAccuracy", host_fn<&CLLocation_horizontalAccuracy>, HostCallKind::leaf},
    {"verticalAccuracy", host_fn<&CLLocation_verticalAccuracy>, HostCallKind::leaf},
    {"course", host_fn<&CLLocation_course>, HostCallKind::leaf},
    {"speed", host_fn<&CLLocation_speed>, HostCallKind::leaf},
    {"timestamp", host_fn<&CLLocation_timestamp>},
    {"distanceFromLocation:", host_fn<&CLLocation_distanceFromLocation>, HostCallKind::leaf},
    {"getDistanceFrom:", host_fn<&CLLocation_distanceFromLocation>, HostCallKind::leaf},
    {"description", host_fn<&CLLocation_description>},
    {"copyWithZone:", &host_stub_retain_self},
};
const HostMethod kGeocoderMethods[] = {
    {"reverseGeocodeLocation:completionHandler:", host_fn<&CLGeocoder_geocode>},
    {"geocodeAddressString:completionHandler:", host_fn<&CLGeocoder_geocode>},
    {"geocodeAddressString:inRegion:completionHandler:", host_fn<&CLGeocoder_geocodeInRegion>},
    {"geocodeAddressDictionary:completionHandler:", host_fn<&CLGeocoder_geocodeAddressDictionary>},
    {"cancelGeocode", host_fn<&CLGeocoder_cancelGeocode>, HostCallKind::leaf},
    {"isGeocoding", host_fn<&CLGeocoder_isGeocoding>, HostCallKind::leaf},
};

// ---- constants: each symbol its own 16-byte-aligned cell ----

template <uint64_t Bits>
GuestAddr build_double(Environment& env) {
  GuestAddr cell = mem_static_alloc(env, 8);
  env_cpu(env).memory().write_f64(cell, std::bit_cast<double>(Bits));
  return cell;
}
template <const std::string_view& Text>
GuestAddr build_string(Environment& env) {
  GuestAddr cell = mem_static_alloc(env, 4);
  env_cpu(env).memory().write_u32(cell, ns_string_intern(env, Text));
  return cell;
}
constexpr std::string_view kAlternateRegionKey = "kCLErrorUserInfoAlternateRegionKey";
constexpr uint64_t bits(double v) { return std::bit_cast<uint64_t>(v); }
// kCLLocationCoordinate2DInvalid: the coordinate (-180, -180).
GuestAddr build_invalid_coordinate(Environment& env) {
  GuestAddr cell = mem_static_alloc(env, 16);
  env_cpu(env).memory().write_f64(cell, -180.0);
  env_cpu(env).memory().write_f64(cell + 8, -180.0);
  return cell;
}

// ---- functions ----

GuestDoubles<2> CLLocationCoordinate2DMake(Environment&, double latitude, double longitude) {
  return {latitude, longitude};
}
// Latitude within +-90 and longitude within +-180 degrees, bounds included; NaN is never valid.
bool CLLocationCoordinate2DIsValid(Environment&, double latitude, double longitude) {
  return latitude >= -90.0 && latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0;
}
const HostFunctionEntry kLocationFunctions[] = {
    {"_CLLocationCoordinate2DMake", host_fn<&CLLocationCoordinate2DMake>, HostCallKind::leaf},
    {"_CLLocationCoordinate2DIsValid", host_fn<&CLLocationCoordinate2DIsValid>, HostCallKind::leaf},
};

const DataSymbolEntry kLocationDataSymbols[] = {
    {"_kCLLocationAccuracyBestForNavigation", &build_double<bits(-2.0)>},
    {"_kCLLocationAccuracyBest", &build_double<bits(-1.0)>},
    {"_kCLLocationAccuracyNearestTenMeters", &build_double<bits(10.0)>},
    {"_kCLLocationAccuracyHundredMeters", &build_double<bits(100.0)>},
    {"_kCLLocationAccuracyKilometer", &build_double<bits(1000.0)>},
    {"_kCLLocationAccuracyThreeKilometers", &build_double<bits(3000.0)>},
    {"_kCLDistanceFilterNone", &build_double<bits(-1.0)>},
    {"_kCLHeadingFilterNone", &build_double<bits(-1.0)>},
    {"_kCLLocationCoordinate2DInvalid", &build_invalid_coordinate},
    {"_kCLErrorDomain", &build_string<kErrorDomain>},
    {"_kCLErrorUserInfoAlternateRegionKey", &build_string<kAlternateRegionKey>},
};

}  // namespace

double cl_distance_metres(double lat1, double lon1, double lat2, double lon2) {
  constexpr double k = 0.017453292519943295;
  const double s1 = std::sin((lat2 - lat1) * k * 0.5);
  const double s2 = std::sin((lon2 - lon1) * k * 0.5);
  const double a = s1 * s1 + std::cos(lat1 * k) * std::cos(lat2 * k) * s2 * s2;
  return std::atan2(std::sqrt(a), std::sqrt(1 - a)) * 12742000.0;
}

// The location half of the tick. The managers are taken first, so starts from a delegate wait
// for the next pass; each told manager is retained across its two messages, so a delegate that
// releases it in the first still gets the second with a live manager.
void cl_devices_location_tick(Environment& env) {
  DevicesState& d = devices_state(env);
  if (!d.pending_location_managers.empty()) {
    d.location_managers_in_tick = std::exchange(d.pending_location_managers, {});
    const GuestAddr status_sel = objc_intern_selector(env, "locationManager:didChangeAuthorizationStatus:");
    const GuestAddr fail_sel = objc_intern_selector(env, "locationManager:didFailWithError:");
    while (!d.location_managers_in_tick.empty()) {
      GuestAddr manager = d.location_managers_in_tick.front();
      d.location_managers_in_tick.erase(d.location_managers_in_tick.begin());
      const LocationManagerState* s = objc_host_object_get_cllocationmanager(objc_runtime(env), manager);
      if (!s) continue;
      GuestAddr delegate = s->delegate;
      if (!delegate) continue;
      objc_retain(env, manager);
      if (objc_responds_to_selector_named(env, delegate, "locationManager:didChangeAuthorizationStatus:"))
        objc_send_message(env, delegate, status_sel, {manager, uint32_t(kStatusDenied)});
      if (objc_responds_to_selector_named(env, delegate, "locationManager:didFailWithError:")) {
        GuestAddr error = ns_error_new(env, kErrorDomain, 1, kDeniedText);
        objc_send_message(env, delegate, fail_sel, {manager, error});
      }
      objc_release(env, manager);
    }
  }
  // The regions asked for before this pass; a region asked for from a delegate waits for the next.
  // The tick runs on every pass of the main run loop: with none asked for it interns nothing.
  if (d.pending_region_failures.empty()) return;
  std::vector<DevicesState::RegionRequest> regions = std::exchange(d.pending_region_failures, {});
  const GuestAddr region_sel = objc_intern_selector(env, "locationManager:monitoringDidFailForRegion:withError:");
  for (const DevicesState::RegionRequest& r : regions) {
    const LocationManagerState* s = objc_host_object_get_cllocationmanager(objc_runtime(env), r.manager);
    GuestAddr delegate = s ? s->delegate : 0;
    if (delegate && objc_responds_to_selector_named(env, delegate, "locationManager:monitoringDidFailForRegion:withError:")) {
      objc_retain(env, r.manager);
      GuestAddr error = ns_error_new(env, kErrorDomain, 4, kRegionDeniedText);
      objc_send_message(env, delegate, region_sel, {r.manager, r.region, error});
      objc_release(env, r.manager);
    }
    objc_release(env, r.region);
  }
}

std::span<const HostClassDescriptor> devices_location_classes() {
  static const HostClassDescriptor kClasses[] = {
      {"CLLocationManager", kManagerClassMethods, kManagerMethods, "NSObject"},
      {"CLLocation", {}, kLocationMethods, "NSObject"},
      {"CLGeocoder", {}, kGeocoderMethods, "NSObject"},
  };
  return kClasses;
}

std::span<const DataSymbolEntry> devices_data_symbols() { return kLocationDataSymbols; }
std::span<const HostFunctionEntry> devices_functions() { return kLocationFunctions; }

}  // namespace vh
