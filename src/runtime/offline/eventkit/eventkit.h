// EventKit on an in-memory store: each EKEventStore keeps its own list of saved events, one
// calendar made on first need and the calendars the app saves; access is always granted; every
// change is committed at once and nothing reaches the disk. Events, alarms and recurrence rules
// are plain records of what the app sets.
#pragma once
#include <cstdint>
#include <span>
#include <unordered_set>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct EkEventStoreState {
  std::vector<GuestAddr> events;              // in order of saving, each held once
  std::unordered_set<GuestAddr> event_index;  // the same events, for membership
  GuestAddr default_calendar = 0;             // held
  std::vector<GuestAddr> calendars;           // the app's saved calendars, in order, each held once
  GuestAddr identifier = 0;                   // held; made on first need
};
VH_HOST_STATE_ACCESSORS(EkEventStoreState, ekeventstore)

struct EkCalendarState {
  GuestAddr title = 0, identifier = 0;  // held
  GuestAddr color = 0;                  // held; nil: the default colour
};
VH_HOST_STATE_ACCESSORS(EkCalendarState, ekcalendar)

struct EkEventPredicateState {
  std::vector<GuestAddr> calendars;  // non-nil entries held; empty: any calendar
  double start_seconds = 0, end_seconds = 0;
};
VH_HOST_STATE_ACCESSORS(EkEventPredicateState, ekeventpredicate)

// Object fields hold one reference each when not nil; list entries likewise (nil entries allowed).
struct EkEventState {
  GuestAddr title = 0, location = 0, notes = 0, start_date = 0, end_date = 0, calendar = 0, identifier = 0,
            url = 0;
  GuestAddr time_zone = 0, uuid = 0, creation_date = 0, last_modified_date = 0;
  bool all_day = false;
  int32_t availability = 0;  // EKEventAvailabilityBusy
  std::vector<GuestAddr> alarms, recurrence_rules;
};
VH_HOST_STATE_ACCESSORS(EkEventState, ekevent)

struct EkAlarmState {
  double relative_offset = 0;
  GuestAddr absolute_date = 0;  // held
};
VH_HOST_STATE_ACCESSORS(EkAlarmState, ekalarm)

struct EkRecurrenceEndState {
  GuestAddr end_date = 0;  // held
  uint32_t occurrence_count = 0;
};
VH_HOST_STATE_ACCESSORS(EkRecurrenceEndState, ekrecurrenceend)

struct EkRecurrenceDayOfWeekState {
  int32_t day_of_the_week = 0, week_number = 0;
};
VH_HOST_STATE_ACCESSORS(EkRecurrenceDayOfWeekState, ekrecurrencedayofweek)

struct EkRecurrenceRuleState {
  int32_t frequency = 0, interval = 1;
  // daysOfTheWeek, daysOfTheMonth, monthsOfTheYear, weeksOfTheYear, daysOfTheYear, setPositions
  GuestAddr arrays[6] = {};  // held
  GuestAddr recurrence_end = 0;  // held
};
VH_HOST_STATE_ACCESSORS(EkRecurrenceRuleState, ekrecurrencerule)

// The event's state for reading and writing: made with the defaults when the object has no host
// state; nullptr when it carries state of another kind (which is kept).
EkEventState* ek_event_state(Environment& env, GuestAddr event);
// Marks a saved event: its creation date on the first save, its modification date on each.
void ek_event_mark_saved(Environment& env, GuestAddr event);

std::span<const HostClassDescriptor> eventkit_classes();
std::span<const DataSymbolEntry> eventkit_data_symbols();

// The parts of the class table each file gives.
std::span<const HostClassDescriptor> ek_store_classes();
std::span<const HostClassDescriptor> ek_event_classes();
std::span<const HostClassDescriptor> ek_recurrence_classes();

}  // namespace vh
