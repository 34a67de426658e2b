#include "runtime/foundation/date.h"

#include <bit>
#include <cstdio>
#include <ctime>

#include "common/civil.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/foundation/descriptions.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/timezone_ops.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

VH_HOST_STATE_ACCESSORS(NsDateState, nsdate)

namespace {

constexpr double kUnixOffset = double(kReferenceDateUnixSeconds);
constexpr double kDistantPast = -63114076800.0;
constexpr double kDistantFuture = 63113904000.0;

NsDateState* state_of(Environment& env, GuestAddr date) { return objc_host_object_get_nsdate(objc_runtime(env), date); }

void store(Environment& env, GuestAddr date, double seconds) {
  objc_host_object_insert_nsdate(objc_runtime(env), date, NsDateState{seconds});
}

// A new autoreleased instance of the class holding the seconds.
GuestAddr new_autoreleased(Environment& env, GuestAddr cls, double seconds) {
  GuestAddr d = objc_alloc_instance(env, cls);
  store(env, d, seconds);
  return objc_autorelease(env, d);
}

GuestAddr NSDate_class_date(Environment& env, GuestAddr cls, GuestAddr) {
  return new_autoreleased(env, cls, ns_date_now_reference_seconds());
}
GuestAddr NSDate_class_dateWithTimeIntervalSinceNow(Environment& env, GuestAddr cls, GuestAddr, double t) {
  return new_autoreleased(env, cls, ns_date_now_reference_seconds() + t);
}
GuestAddr NSDate_class_dateWithTimeIntervalSince1970(Environment& env, GuestAddr cls, GuestAddr, double t) {
  return new_autoreleased(env, cls, t - kUnixOffset);
}
GuestAddr NSDate_class_dateWithTimeIntervalSinceReferenceDate(Environment& env, GuestAddr cls, GuestAddr, double t) {
  return new_autoreleased(env, cls, t);
}
GuestAddr NSDate_class_distantFuture(Environment& env, GuestAddr cls, GuestAddr) {
  return new_autoreleased(env, cls, kDistantFuture);
}
GuestAddr NSDate_class_distantPast(Environment& env, GuestAddr cls, GuestAddr) {
  return new_autoreleased(env, cls, kDistantPast);
}
double NSDate_class_timeIntervalSinceReferenceDate(Environment&, GuestAddr, GuestAddr) {
  return ns_date_now_reference_seconds();
}

GuestAddr NSDate_init(Environment& env, GuestAddr self, GuestAddr) {
  store(env, self, ns_date_now_reference_seconds());
  return self;
}
GuestAddr NSDate_initWithTimeIntervalSinceNow(Environment& env, GuestAddr self, GuestAddr, double t) {
  store(env, self, ns_date_now_reference_seconds() + t);
  return self;
}
GuestAddr NSDate_initWithTimeIntervalSince1970(Environment& env, GuestAddr self, GuestAddr, double t) {
  store(env, self, t - kUnixOffset);
  return self;
}
GuestAddr NSDate_initWithTimeIntervalSinceReferenceDate(Environment& env, GuestAddr self, GuestAddr, double t) {
  store(env, self, t);
  return self;
}
// An object without state (an app subclass that neither initialised it nor overrides this
// method) answers 0.0, without a send, so ns_date_reference_seconds cannot recurse.
double NSDate_timeIntervalSinceReferenceDate(Environment& env, GuestAddr self, GuestAddr) {
  NsDateState* s = state_of(env, self);
  return s ? s->seconds : 0.0;
}
double NSDate_timeIntervalSince1970(Environment& env, GuestAddr self, GuestAddr) {
  return ns_date_reference_seconds(env, self) + kUnixOffset;
}
double NSDate_timeIntervalSinceNow(Environment& env, GuestAddr self, GuestAddr) {
  return ns_date_reference_seconds(env, self) - ns_date_now_reference_seconds();
}
double NSDate_timeIntervalSinceDate(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  return ns_date_reference_seconds(env, self) - ns_date_reference_seconds(env, other);
}
GuestAddr NSDate_dateByAddingTimeInterval(Environment& env, GuestAddr self, GuestAddr, double t) {
  double v = ns_date_reference_seconds(env, self) + t;
  return new_autoreleased(env, env_cpu(env).memory().read_u32(self), v);
}
int32_t NSDate_compare(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  double a = ns_date_reference_seconds(env, self), b = ns_date_reference_seconds(env, other);
  return a < b ? -1 : a > b ? 1 : 0;
}
GuestAddr NSDate_earlierDate(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  return ns_date_reference_seconds(env, self) <= ns_date_reference_seconds(env, other) ? self : other;
}
GuestAddr NSDate_laterDate(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  return ns_date_reference_seconds(env, self) >= ns_date_reference_seconds(env, other) ? self : other;
}
bool NSDate_isEqual(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  if (!other || !objc_is_kind_of_class_named(env, other, "NSDate")) return false;
  return ns_date_reference_seconds(env, self) == ns_date_reference_seconds(env, other);
}
GuestAddr NSDate_description(Environment& env, GuestAddr self, GuestAddr) {
  return objc_autorelease(env, ns_string_from_utf8(env, ns_date_description_text(ns_date_reference_seconds(env, self))));
}

GuestAddr NSDate_class_dateWithTimeIntervalSinceDate(Environment& env, GuestAddr, GuestAddr, double interval,
                                                     GuestAddr date) {
  return objc_autorelease(env, ns_date_new(env, interval + ns_date_reference_seconds(env, date)));
}
GuestAddr NSDate_initWithTimeIntervalSinceDate(Environment& env, GuestAddr self, GuestAddr, double interval,
                                               GuestAddr date) {
  double seconds = interval + ns_date_reference_seconds(env, date);
  objc_host_object_insert<NsDateState>(objc_runtime(env), self, NsDateState{seconds});
  return self;
}

constexpr HostMethod kDateClassMethods[] = {
    {"date", host_fn<&NSDate_class_date>},
    {"dateWithTimeIntervalSinceNow:", host_fn<&NSDate_class_dateWithTimeIntervalSinceNow>},
    {"dateWithTimeIntervalSince1970:", host_fn<&NSDate_class_dateWithTimeIntervalSince1970>},
    {"dateWithTimeIntervalSinceReferenceDate:", host_fn<&NSDate_class_dateWithTimeIntervalSinceReferenceDate>},
    {"distantFuture", host_fn<&NSDate_class_distantFuture>},
    {"distantPast", host_fn<&NSDate_class_distantPast>},
    {"timeIntervalSinceReferenceDate", host_fn<&NSDate_class_timeIntervalSinceReferenceDate>},
    {"dateWithTimeInterval:sinceDate:", host_fn<&NSDate_class_dateWithTimeIntervalSinceDate>},
};

constexpr HostMethod kDateInstanceMethods[] = {
    {"init", host_fn<&NSDate_init>},
    {"initWithTimeIntervalSinceNow:", host_fn<&NSDate_initWithTimeIntervalSinceNow>},
    {"initWithTimeIntervalSince1970:", host_fn<&NSDate_initWithTimeIntervalSince1970>},
    {"initWithTimeIntervalSinceReferenceDate:", host_fn<&NSDate_initWithTimeIntervalSinceReferenceDate>},
    {"timeIntervalSinceReferenceDate", host_fn<&NSDate_timeIntervalSinceReferenceDate>},
    {"timeIntervalSince1970", host_fn<&NSDate_timeIntervalSince1970>},
    {"timeIntervalSinceNow", host_fn<&NSDate_timeIntervalSinceNow>},
    {"timeIntervalSinceDate:", host_fn<&NSDate_timeIntervalSinceDate>},
    {"dateByAddingTimeInterval:", host_fn<&NSDate_dateByAddingTimeInterval>},
    {"addTimeInterval:", host_fn<&NSDate_dateByAddingTimeInterval>},
    {"compare:", host_fn<&NSDate_compare>},
    {"earlierDate:", host_fn<&NSDate_earlierDate>},
    {"laterDate:", host_fn<&NSDate_laterDate>},
    {"isEqual:", host_fn<&NSDate_isEqual>},
    {"isEqualToDate:", host_fn<&NSDate_isEqual>},
    {"description", host_fn<&NSDate_description>},
    {"copyWithZone:", &host_stub_retain_self},
    {"initWithTimeInterval:sinceDate:", host_fn<&NSDate_initWithTimeIntervalSinceDate>},
    {"descriptionWithLocale:", host_fn<&ns_description_with_locale>},
};

constexpr HostClassDescriptor kDateClasses[] = {
    {"NSDate", kDateClassMethods, kDateInstanceMethods, "NSObject"},
};

}  // namespace

double ns_date_reference_seconds(Environment& env, GuestAddr date) {
  if (!date) return 0.0;
  if (NsDateState* s = state_of(env, date)) return s->seconds;
  GuestWords w = objc_send_message(env, date, objc_intern_selector(env, "timeIntervalSinceReferenceDate"));
  return std::bit_cast<double>(uint64_t(w.first) | uint64_t(w.second) << 32);
}

double ns_date_now_reference_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  if (ts.tv_sec < 0) return -kUnixOffset;
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9 - kUnixOffset;
}

GuestAddr ns_date_new(Environment& env, double reference_seconds) {
  GuestAddr d = objc_alloc_instance(env, objc_class_by_name(env, "NSDate"));
  store(env, d, reference_seconds);
  return d;
}

std::string ns_date_description_text(double reference_seconds) {
  int64_t u = floor_to_int64_saturating(reference_seconds + kUnixOffset);
  int64_t days = floor_div(u, 86400), secs = floor_mod(u, 86400);
  CivilDate c = civil_from_days(days);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02d:%02d:%02d +0000", (long long)c.year, c.month, c.day,
                int(secs / 3600), int(secs / 60 % 60), int(secs % 60));
  return buf;
}

std::span<const HostClassDescriptor> foundation_date_classes() { return kDateClasses; }

}  // namespace vh
