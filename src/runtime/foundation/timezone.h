// NSTimeZone: the permanent system zone "GMT", the default zone, fixed-offset zones and the
// named zones of the host's time-zone database.
#pragma once
#include <memory>
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/foundation/timezone_ops.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;
class TimeZoneDatabase;

// The time-zone part of the Environment.
struct TimeZoneState {
  TimeZoneState();
  ~TimeZoneState();
  GuestAddr system_zone = 0;   // made once, never freed
  GuestAddr default_zone = 0;  // holds one reference
  std::unique_ptr<TimeZoneDatabase> database;
};

TimeZoneDatabase& ns_time_zone_database(Environment& env);
// The system zone, made on first use.
GuestAddr ns_time_zone_system(Environment& env);
// The default zone; the system zone (retained) until the app sets another.
GuestAddr ns_time_zone_default(Environment& env);
// A copy of the zone's state: nil is the default zone; an object without zone state is the
// fixed zone "GMT".
NsTimeZoneState ns_time_zone_state_of(Environment& env, GuestAddr zone);

// localizedName:locale:'s English name of the zone in the NSTimeZoneNameStyle; empty when
// there is none.
std::string ns_time_zone_localized_name(const NsTimeZoneState& zone, uint32_t style);

std::span<const HostClassDescriptor> foundation_timezone_classes();

}  // namespace vh
