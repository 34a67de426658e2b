// EKAlarm, EKRecurrenceRule, EKRecurrenceEnd and EKRecurrenceDayOfWeek: value records made,
// checked and read back. No alarm fires and no rule is expanded into occurrences.
#include <string>
#include <vector>
#include <utility>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
#include "runtime/foundation/string.h"
#include "runtime/offline/eventkit/eventkit.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/owned_state.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// Makes an instance of the receiver's class, so a subclass gets an object of its own class, stores
// the given state for it and hands it to the autorelease pool. The state takes over references the
// caller already owns: a factory must copy or retain an object before it puts it in the state, and
// the object's dealloc gives that reference back.
template <class S>
GuestAddr new_autoreleased(Environment& env, GuestAddr cls, S state) {
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, cls));
  objc_host_objects(objc_runtime(env)).insert<S>(obj, std::move(state));
  return objc_autorelease(env, obj);
}
// Reads an object's state without making one. An object with no state of this kind reads as a
// default-made S, so getters give 0 or nil. The result may refer to the object's own stored state,
// so code that goes on to allocate or insert takes a copy first, as EKAlarm_copyWithZone does.
template <class S>
const S& state_or_zero(Environment& env, GuestAddr obj) {
  static const S kNone{};
  const S* s = objc_host_object_get<S>(objc_runtime(env), obj);
  return s ? *s : kNone;
}

// ---- EKAlarm ----

GuestAddr EKAlarm_class_alarmWithRelativeOffset(Environment& env, GuestAddr self, GuestAddr, double offset) {
  return new_autoreleased(env, self, EkAlarmState{offset, 0});
}
// The date is copied, and the reference from that copy passes into the state. The offset is 0
// because an alarm holds just one of the two kinds.
GuestAddr EKAlarm_class_alarmWithAbsoluteDate(Environment& env, GuestAddr self, GuestAddr, GuestAddr date) {
  GuestAddr copy = objc_copy(env, date);
  return new_autoreleased(env, self, EkAlarmState{0.0, copy});
}
// Reads 0 for an absolute alarm as well as for a relative one with no offset, so absoluteDate is
// what tells the two apart.
double EKAlarm_relativeOffset(Environment& env, GuestAddr self, GuestAddr) {
  return state_or_zero<EkAlarmState>(env, self).relative_offset;
}
GuestAddr EKAlarm_absoluteDate(Environment& env, GuestAddr self, GuestAddr) {
  return state_or_zero<EkAlarmState>(env, self).absolute_date;
}
// An alarm is either relative or absolute: setting one kind clears the other.
void EKAlarm_setRelativeOffset(Environment& env, GuestAddr self, GuestAddr, double offset) {
  EkAlarmState& s = objc_host_object_get_or_insert<EkAlarmState>(objc_runtime(env), self);
  s.relative_offset = offset;
  // The field is cleared before the old date is released, so the state never points at a date that
  // the release may have freed.
  if (GuestAddr old = std::exchange(s.absolute_date, 0)) objc_release(env, old);
}
void EKAlarm_setAbsoluteDate(Environment& env, GuestAddr self, GuestAddr, GuestAddr date) {
  // The copy is made before the state is looked up, so no reference into the state is held across
  // the copy. It also comes before the old date is released, which matters when the app passes
  // back the date the alarm already holds.
  GuestAddr copy = objc_copy(env, date);
  EkAlarmState& s = objc_host_object_get_or_insert<EkAlarmState>(objc_runtime(env), self);
  s.relative_offset = 0;
  if (GuestAddr old = std::exchange(s.absolute_date, copy)) objc_release(env, old);
}
// Alarms can change, so a copy is a new alarm of the same class with the same offset and date.
GuestAddr EKAlarm_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  // Taken by value: the allocation and the insert below both come before the last use of these
  // fields.
  const EkAlarmState s = state_or_zero<EkAlarmState>(env, self);
  GuestAddr copy = objc_alloc_instance(env, ns_receiver_class(env, self));
  // The two alarms share one date object, so the copy needs a reference of its own. Without the
  // retain, both deallocs would release the same one.
  objc_host_object_insert_ekalarm(objc_runtime(env), copy, {s.relative_offset, objc_retain(env, s.absolute_date)});
  return copy;
}

// ---- EKRecurrenceEnd ----

GuestAddr EKRecurrenceEnd_class_withEndDate(Environment& env, GuestAddr self, GuestAddr, GuestAddr date) {
  // The end date is retained, not copied as an alarm's date is. This is the reference that the
  // dealloc entry in kEndMethods releases.
  objc_retain(env, date);
  return new_autoreleased(env, self, EkRecurrenceEndState{date, 0});
}
// An end has either a date or a count. This form leaves the date nil, and the form with a date
// leaves the count 0, so each getter gives zero for the other kind.
GuestAddr EKRecurrenceEnd_class_withOccurrenceCount(Environment& env, GuestAddr self, GuestAddr, uint32_t count) {
  return new_autoreleased(env, self, EkRecurrenceEndState{0, count});
}
GuestAddr EKRecurrenceEnd_endDate(Environment& env, GuestAddr self, GuestAddr) {
  return state_or_zero<EkRecurrenceEndState>(env, self).end_date;
}
uint32_t EKRecurrenceEnd_occurrenceCount(Environment& env, GuestAddr self, GuestAddr) {
  return state_or_zero<EkRecurrenceEndState>(env, self).occurrence_count;
}

// ---- EKRecurrenceDayOfWeek ----

void check_day(Environment& env, uint32_t day) {
  if (day < 1 || day > 7)
    objc_raise_exception(env, "NSInvalidArgumentException", "EKRecurrenceDayOfWeek: invalid day " + std::to_string(day));
}
GuestAddr EKRecurrenceDayOfWeek_class_dayOfWeek(Environment& env, GuestAddr self, GuestAddr, uint32_t day) {
  // The check comes before the allocation, so a refused day leaves no object behind.
  check_day(env, day);
  // Week number 0 is what the form without a week stores, the same as passing 0 to
  // dayOfWeek:weekNumber:.
  return new_autoreleased(env, self, EkRecurrenceDayOfWeekState{int32_t(day), 0});
}
GuestAddr EKRecurrenceDayOfWeek_class_dayOfWeek_weekNumber(Environment& env, GuestAddr self, GuestAddr, uint32_t day,
                                                           int32_t week) {
  check_day(env, day);
  return new_autoreleased(env, self, EkRecurrenceDayOfWeekState{int32_t(day), week});
}
// Fills in an object that the app has already allocated, so unlike the class methods it neither
// allocates nor autoreleases. The day is checked before any state is stored; the week number is
// kept as given.
GuestAddr EKRecurrenceDayOfWeek_init(Environment& env, GuestAddr self, GuestAddr, uint32_t day, int32_t week) {
  check_day(env, day);
  objc_host_object_insert_ekrecurrencedayofweek(objc_runtime(env), self, {int32_t(day), week});
  return self;
}
// Gives 0 for an object that was never initialised, a value that check_day lets no real record
// hold.
int32_t EKRecurrenceDayOfWeek_dayOfTheWeek(Environment& env, GuestAddr self, GuestAddr) {
  return state_or_zero<EkRecurrenceDayOfWeekState>(env, self).day_of_the_week;
}
int32_t EKRecurrenceDayOfWeek_weekNumber(Environment& env, GuestAddr self, GuestAddr) {
  return state_or_zero<EkRecurrenceDayOfWeekState>(env, self).week_number;
}

// ---- EKRecurrenceRule ----

void check_frequency(Environment& env, uint32_t frequency) {
  // Accepts 0 to 3. The value is unsigned, so one test also refuses negative input, which arrives
  // as a very large number.
  if (frequency > 3)
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "EKRecurrenceRule: invalid frequency " + std::to_string(frequency));
}
// Shared body of both initialisers. It checks the frequency first, then fills a local state and
// stores it whole, so a refused frequency leaves the object as it was. The arrays must come in the
// order of the header's list, because EKRecurrenceRule_array reads them back by index.
GuestAddr init_rule(Environment& env, GuestAddr self, uint32_t frequency, int32_t interval,
                    const GuestAddr (&arrays)[6], GuestAddr end) {
  check_frequency(env, frequency);
  // An object carrying state of another kind keeps it.
  if (!objc_host_object_get_ekrecurrencerule(objc_runtime(env), self) && objc_host_objects(objc_runtime(env)).contains(self)) return self;
  EkRecurrenceRuleState s;
  s.frequency = int32_t(frequency);
  // An interval of 0 is stored as 1, while 2 stays 2.
  s.interval = interval == 0 ? 1 : interval;
  // Each array is copied, so a mutable array that the app changes later does not alter the rule.
  // The end is only retained, so the rule and the app share that object.
  for (int i = 0; i < 6; i++) s.arrays[i] = objc_copy(env, arrays[i]);
  s.recurrence_end = objc_retain(env, end);
  // From here the stored state owns the six copies and the retained end, and
  // EKRecurrenceRule_dealloc releases them.
  objc_host_object_insert_ekrecurrencerule(objc_runtime(env), self, s);
  return self;
}
GuestAddr EKRecurrenceRule_initShort(Environment& env, GuestAddr self, GuestAddr, uint32_t frequency,
                                     int32_t interval, GuestAddr end) {
  // The empty braces give six nil arrays, so the short form is the long form with no restrictions
  // on days, weeks, months or positions.
  return init_rule(env, self, frequency, interval, {}, end);
}
GuestAddr EKRecurrenceRule_initLong(Environment& env, GuestAddr self, GuestAddr, uint32_t frequency, int32_t interval,
                                    GuestAddr days_of_week, GuestAddr days_of_month, GuestAddr months,
                                    GuestAddr weeks, GuestAddr days_of_year, GuestAddr positions, GuestAddr end) {
  return init_rule(env, self, frequency, interval,
                   {days_of_week, days_of_month, months, weeks, days_of_year, positions}, end);
}
int32_t EKRecurrenceRule_frequency(Environment& env, GuestAddr self, GuestAddr) {
  return state_or_zero<EkRecurrenceRuleState>(env, self).frequency;
}
// Does not go through state_or_zero, because a default-made rule state has interval 1. An object
// without rule state must read as 0 here, like its other numbers.
int32_t EKRecurrenceRule_interval(Environment& env, GuestAddr self, GuestAddr) {
  const EkRecurrenceRuleState* s = objc_host_object_get_ekrecurrencerule(objc_runtime(env), self);
  return s ? s->interval : 0;
}
template <int I>
GuestAddr EKRecurrenceRule_array(Environment& env, GuestAddr self, GuestAddr) {
  return state_or_zero<EkRecurrenceRuleState>(env, self).arrays[I];
}
// Rules count in the Gregorian calendar; no first day of the week is set.
GuestAddr EKRecurrenceRule_calendarIdentifier(Environment& env, GuestAddr, GuestAddr) {
  return ns_string_intern(env, "gregorian");
}
GuestAddr EKRecurrenceRule_recurrenceEnd(Environment& env, GuestAddr self, GuestAddr) {
  return state_or_zero<EkRecurrenceRuleState>(env, self).recurrence_end;
}
void EKRecurrenceRule_setRecurrenceEnd(Environment& env, GuestAddr self, GuestAddr, GuestAddr end) {
  // An object without rule state is left alone; a setter that made one would turn an uninitialised
  // object into a rule.
  if (!objc_host_object_get_ekrecurrencerule(objc_runtime(env), self)) return;
  // The new end is retained before the old one is released. If the app sets the end the rule
  // already holds, its count goes from 1 to 2 and back to 1, where the reverse order would free
  // it.
  objc_retain(env, end);
  EkRecurrenceRuleState* s = objc_host_object_get_ekrecurrencerule(objc_runtime(env), self);
  // The state is looked up again after the retain. If it is gone, old becomes the new end itself,
  // so the release below undoes the retain.
  GuestAddr old = s ? std::exchange(s->recurrence_end, end) : end;
  if (old) objc_release(env, old);
}
void EKRecurrenceRule_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // The references are copied out first, because a release may run other deallocs while the loop
  // is still going. The list has seven entries, the six arrays and the end, and the object itself
  // is freed last.
  std::vector<GuestAddr> held;
  if (const EkRecurrenceRuleState* s = objc_host_object_get_ekrecurrencerule(objc_runtime(env), self)) {
    held.assign(std::begin(s->arrays), std::end(s->arrays));
    held.push_back(s->recurrence_end);
  }
  for (GuestAddr obj : held) objc_release(env, obj);
  objc_free_object(env, self);
}

const HostMethod kAlarmClassMethods[] = {
    {"alarmWithRelativeOffset:", host_fn<&EKAlarm_class_alarmWithRelativeOffset>},
    {"alarmWithAbsoluteDate:", host_fn<&EKAlarm_class_alarmWithAbsoluteDate>},
};
// In these tables leaf marks getters that only read state and stubs that return a constant.
// Methods that allocate, copy, retain or release go without it. The dealloc entry names
// absolute_date, the one reference an alarm holds; another held field would have to be added to
// it.
const HostMethod kAlarmMethods[] = {
    {"relativeOffset", host_fn<&EKAlarm_relativeOffset>, HostCallKind::leaf},
    {"absoluteDate", host_fn<&EKAlarm_absoluteDate>, HostCallKind::leaf},
    {"setRelativeOffset:", host_fn<&EKAlarm_setRelativeOffset>},
    {"setAbsoluteDate:", host_fn<&EKAlarm_setAbsoluteDate>},
    {"copyWithZone:", host_fn<&EKAlarm_copyWithZone>},
    {"dealloc", host_fn<&objc_dealloc_releasing<EkAlarmState, &EkAlarmState::absolute_date>>},
};
const HostMethod kRuleMethods[] = {
    {"initRecurrenceWithFrequency:interval:end:", host_fn<&EKRecurrenceRule_initShort>},
    {"initRecurrenceWithFrequency:interval:daysOfTheWeek:daysOfTheMonth:monthsOfTheYear:weeksOfTheYear:"
     "daysOfTheYear:setPositions:end:",
     host_fn<&EKRecurrenceRule_initLong>},
    {"frequency", host_fn<&EKRecurrenceRule_frequency>, HostCallKind::leaf},
    {"interval", host_fn<&EKRecurrenceRule_interval>, HostCallKind::leaf},
    {"daysOfTheWeek", host_fn<&EKRecurrenceRule_array<0>>, HostCallKind::leaf},
    {"daysOfTheMonth", host_fn<&EKRecurrenceRule_array<1>>, HostCallKind::leaf},
    {"monthsOfTheYear", host_fn<&EKRecurrenceRule_array<2>>, HostCallKind::leaf},
    {"weeksOfTheYear", host_fn<&EKRecurrenceRule_array<3>>, HostCallKind::leaf},
    {"daysOfTheYear", host_fn<&EKRecurrenceRule_array<4>>, HostCallKind::leaf},
    {"setPositions", host_fn<&EKRecurrenceRule_array<5>>, HostCallKind::leaf},
    {"recurrenceEnd", host_fn<&EKRecurrenceRule_recurrenceEnd>, HostCallKind::leaf},
    {"calendarIdentifier", host_fn<&EKRecurrenceRule_calendarIdentifier>},
    {"firstDayOfTheWeek", &host_stub_return_zero, HostCallKind::leaf},
    {"setRecurrenceEnd:", host_fn<&EKRecurrenceRule_setRecurrenceEnd>},
    {"copyWithZone:", &host_stub_retain_self},
    {"dealloc", host_fn<&EKRecurrenceRule_dealloc>},
};
const HostMethod kEndClassMethods[] = {
    {"recurrenceEndWithEndDate:", host_fn<&EKRecurrenceEnd_class_withEndDate>},
    {"recurrenceEndWithOccurrenceCount:", host_fn<&EKRecurrenceEnd_class_withOccurrenceCount>},
};
// An end has no setters, so copyWithZone: can return the same object with one more reference,
// unlike an alarm, which needs a real copy.
const HostMethod kEndMethods[] = {
    {"endDate", host_fn<&EKRecurrenceEnd_endDate>, HostCallKind::leaf},
    {"occurrenceCount", host_fn<&EKRecurrenceEnd_occurrenceCount>, HostCallKind::leaf},
    {"copyWithZone:", &host_stub_retain_self},
    {"dealloc", host_fn<&objc_dealloc_releasing<EkRecurrenceEndState, &EkRecurrenceEndState::end_date>>},
};
const HostMethod kDayClassMethods[] = {
    {"dayOfWeek:", host_fn<&EKRecurrenceDayOfWeek_class_dayOfWeek>},
    {"dayOfWeek:weekNumber:", host_fn<&EKRecurrenceDayOfWeek_class_dayOfWeek_weekNumber>},
};
// There is no dealloc entry because the state is two integers and holds no references.
const HostMethod kDayMethods[] = {
    {"initWithDayOfTheWeek:weekNumber:", host_fn<&EKRecurrenceDayOfWeek_init>},
    {"dayOfTheWeek", host_fn<&EKRecurrenceDayOfWeek_dayOfTheWeek>, HostCallKind::leaf},
    {"weekNumber", host_fn<&EKRecurrenceDayOfWeek_weekNumber>, HostCallKind::leaf},
    {"copyWithZone:", &host_stub_retain_self},
};

}  // namespace

std::span<const HostClassDescriptor> ek_recurrence_classes() {
  // Static, because the returned span only points at the table. EKRecurrenceRule has no class
  // methods, so the app makes rules through alloc and one of the two initialisers.
  static const HostClassDescriptor kClasses[] = {
      {"EKAlarm", kAlarmClassMethods, kAlarmMethods, "NSObject"},
      {"EKRecurrenceRule", {}, kRuleMethods, "NSObject"},
      {"EKRecurrenceEnd", kEndClassMethods, kEndMethods, "NSObject"},
      {"EKRecurrenceDayOfWeek", kDayClassMethods, kDayMethods, "NSObject"},
  };
  return kClasses;
}

}  // namespace vh
