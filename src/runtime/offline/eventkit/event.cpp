// EKCalendarItem and EKEvent: a record of an item's properties, its alarms and recurrence rules;
// the store validates an event and fills in its calendar, identifier and dates when it is saved.
#include <algorithm>
#include <utility>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/tables.h"
#include "runtime/offline/eventkit/eventkit.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// Read in place of a record for nil and for objects that are not events, so getters need no null
// check of their own.
const EkEventState kNoEvent{};

// The reference may point into the live record, so callers read what they need from it, or copy
// it, before doing anything that could change the event.
const EkEventState& event_or_defaults(Environment& env, GuestAddr self) {
  const EkEventState* s = ek_event_state(env, self);
  return s ? *s : kNoEvent;
}

// The instance is of the class that received the message, so an app's subclass gets an object of
// its own kind. The store argument is not kept; the event starts with an empty record.
GuestAddr EKEvent_class_eventWithEventStore(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  GuestAddr event = objc_alloc_instance(env, ns_receiver_class(env, self));
  objc_host_object_insert_ekevent(objc_runtime(env), event, {});
  return objc_autorelease(env, event);
}

// Object properties: the getter answers the field, the setter stores the argument's copy (or the
// argument retained) before it releases the old value.
template <GuestAddr EkEventState::*F>
GuestAddr EKEvent_get(Environment& env, GuestAddr self, GuestAddr) {
  // The object is returned without an extra retain: the event still owns it, and a later set may
  // release it.
  return event_or_defaults(env, self).*F;
}
template <GuestAddr EkEventState::*F, bool Copy>
void EKEvent_set(Environment& env, GuestAddr self, GuestAddr, GuestAddr value) {
  // Checked before the copy, so nothing is made for an object that cannot store it.
  if (!ek_event_state(env, self)) return;
  GuestAddr kept = Copy ? objc_copy(env, value) : objc_retain(env, value);
  // Copying or retaining can run the value's own code, so the record is looked up again rather
  // than held across the call. If it has gone by then, the reference just taken is given back.
  EkEventState* s = ek_event_state(env, self);
  if (!s) {
    if (kept) objc_release(env, kept);
    return;
  }
  // Since the new reference is taken before the old one is dropped, setting a retained property to
  // the object it already holds does not free that object in between.
  GuestAddr old = std::exchange(s->*F, kept);
  if (old) objc_release(env, old);
}

bool EKEvent_isAllDay(Environment& env, GuestAddr self, GuestAddr) { return event_or_defaults(env, self).all_day; }
void EKEvent_setAllDay(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  // Only the low byte of the register carries the flag: 0x101 sets it, while 0x100 reads as false
  // despite being non-zero.
  if (EkEventState* s = ek_event_state(env, self)) s->all_day = (flag & 0xFF) != 0;
}

using ListField = std::vector<GuestAddr> EkEventState::*;

template <ListField L>
GuestAddr EKEvent_list(Environment& env, GuestAddr self, GuestAddr) {
  // A copy of the list, so building the array does not depend on the record staying as it is. The
  // app gets a snapshot that later adds and removes do not change, and nil rather than an empty
  // array when there are no items.
  const std::vector<GuestAddr> items = event_or_defaults(env, self).*L;
  if (items.empty()) return 0;
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), items));
}
template <ListField L>
bool EKEvent_hasList(Environment& env, GuestAddr self, GuestAddr) {
  return !(event_or_defaults(env, self).*L).empty();
}
bool EKCalendarItem_hasNotes(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr notes = event_or_defaults(env, self).notes;
  // An empty string counts as no notes, so setting notes to "" makes this false although the field
  // is not null.
  return notes && !ns_string_to_utf8(env, notes).empty();
}
// A new random identifier the first time it is asked for, the same one afterwards.
GuestAddr EKCalendarItem_UUID(Environment& env, GuestAddr self, GuestAddr) {
  if (!ek_event_state(env, self)) return 0;
  if (GuestAddr uuid = ek_event_state(env, self)->uuid) return uuid;
  GuestAddr uuid = ns_string_from_utf8(env, ns_uuid_text(ns_uuid_random_bytes(env)));
  // The record is fetched afresh here instead of reusing a pointer from before the string was
  // made. The event holds the string from now on, and dealloc releases it with the other fields.
  ek_event_state(env, self)->uuid = uuid;
  return uuid;
}

int32_t EKEvent_availability(Environment& env, GuestAddr self, GuestAddr) {
  return event_or_defaults(env, self).availability;
}
void EKEvent_setAvailability(Environment& env, GuestAddr self, GuestAddr, int32_t availability) {
  if (EkEventState* s = ek_event_state(env, self)) s->availability = availability;
}
// The app's events are no birthdays of the address book's people: kABRecordInvalidID.
int32_t EKEvent_birthdayPersonID(Environment&, GuestAddr, GuestAddr) { return -1; }
// The order of the two start dates (NSOrderedAscending -1 when this one is earlier).
int32_t EKEvent_compareStartDateWithEvent(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  const double mine = ns_date_reference_seconds(env, event_or_defaults(env, self).start_date);
  const double theirs = ns_date_reference_seconds(env, event_or_defaults(env, other).start_date);
  // Dates that are equal give 0. With starts at 100 and 160 seconds the result is -1, and with the
  // events swapped it is 1.
  return mine < theirs ? -1 : (theirs < mine ? 1 : 0);
}
template <ListField L>
void EKEvent_add(Environment& env, GuestAddr self, GuestAddr, GuestAddr item) {
  if (!ek_event_state(env, self)) return;
  // The retain comes before the list is touched, and the record is looked up again after it. No
  // check for duplicates is made: adding an object twice gives two entries with a retain each.
  objc_retain(env, item);
  if (EkEventState* s = ek_event_state(env, self)) (s->*L).push_back(item);
}
// Alarms: every entry of the object goes; rules: the first. Either way one release.
template <ListField L, bool Every>
void EKEvent_remove(Environment& env, GuestAddr self, GuestAddr, GuestAddr item) {
  EkEventState* s = ek_event_state(env, self);
  if (!s) return;
  std::vector<GuestAddr>& list = s->*L;
  // The match is by address, not by isEqual:, so an equal but separate object is not removed. An
  // item that is not in the list leaves the list and its reference count alone.
  auto first = std::find(list.begin(), list.end(), item);
  if (first == list.end()) return;
  if (Every) std::erase(list, item);
  else list.erase(first);
  // Done last, once the list no longer names the item, because the release may free it and run its
  // dealloc.
  objc_release(env, item);
}
template <ListField L>
void EKEvent_setList(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) {
  if (!ek_event_state(env, self)) return;
  std::vector<GuestAddr> items = ns_array_to_vec(env, array);
  // The new items are retained before the old ones are released, so an item present in both lists
  // survives the change.
  for (GuestAddr item : items) objc_retain(env, item);
  EkEventState* s = ek_event_state(env, self);
  std::vector<GuestAddr> old;
  // The old list is swapped out whole and released only after the record holds the new one, so
  // code run by those releases sees a complete list. Without a record the new retains are undone
  // and old stays empty.
  if (s) old = std::exchange(s->*L, std::move(items));
  else
    for (GuestAddr item : items) objc_release(env, item);
  for (GuestAddr item : old) objc_release(env, item);
}

void EKEvent_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> held;
  // Looked up directly rather than through ek_event_state, which would add a new record to an
  // object that is about to be freed.
  if (const EkEventState* s = objc_host_object_get_ekevent(objc_runtime(env), self)) {
    // The addresses are copied out first, so the releases do not depend on the record. Each object
    // field the event owns has to be named here; one added to the state but not to this list would
    // leak.
    held = {s->title,      s->location, s->notes, s->start_date,    s->end_date,          s->calendar, s->identifier,
            s->url,        s->time_zone, s->uuid, s->creation_date, s->last_modified_date};
    held.insert(held.end(), s->alarms.begin(), s->alarms.end());
    held.insert(held.end(), s->recurrence_rules.begin(), s->recurrence_rules.end());
  }
  for (GuestAddr obj : held) objc_release(env, obj);
  objc_free_object(env, self);
}

using E = EkEventState;
// The second template argument chooses between copying and retaining. The calendar is the one
// property here that is retained, so the event goes on sharing the very object the app set. The
// two dates have no setter because ek_event_mark_saved writes them.
const HostMethod kCalendarItemMethods[] = {
    {"title", host_fn<&EKEvent_get<&E::title>>, HostCallKind::leaf},
    {"setTitle:", host_fn<&EKEvent_set<&E::title, true>>},
    {"location", host_fn<&EKEvent_get<&E::location>>, HostCallKind::leaf},
    {"setLocation:", host_fn<&EKEvent_set<&E::location, true>>},
    {"notes", host_fn<&EKEvent_get<&E::notes>>, HostCallKind::leaf},
    {"setNotes:", host_fn<&EKEvent_set<&E::notes, true>>},
    {"hasNotes", host_fn<&EKCalendarItem_hasNotes>},
    {"URL", host_fn<&EKEvent_get<&E::url>>, HostCallKind::leaf},
    {"setURL:", host_fn<&EKEvent_set<&E::url, true>>},
    {"timeZone", host_fn<&EKEvent_get<&E::time_zone>>, HostCallKind::leaf},
    {"setTimeZone:", host_fn<&EKEvent_set<&E::time_zone, true>>},
    {"calendar", host_fn<&EKEvent_get<&E::calendar>>, HostCallKind::leaf},
    {"setCalendar:", host_fn<&EKEvent_set<&E::calendar, false>>},
    {"UUID", host_fn<&EKCalendarItem_UUID>},
    {"creationDate", host_fn<&EKEvent_get<&E::creation_date>>, HostCallKind::leaf},
    {"lastModifiedDate", host_fn<&EKEvent_get<&E::last_modified_date>>, HostCallKind::leaf},
    {"attendees", &host_stub_return_zero, HostCallKind::leaf},
    {"hasAttendees", &host_stub_return_zero, HostCallKind::leaf},
    {"alarms", host_fn<&EKEvent_list<&E::alarms>>},
    {"hasAlarms", host_fn<&EKEvent_hasList<&E::alarms>>, HostCallKind::leaf},
    {"addAlarm:", host_fn<&EKEvent_add<&E::alarms>>},
    {"removeAlarm:", host_fn<&EKEvent_remove<&E::alarms, true>>},
    {"setAlarms:", host_fn<&EKEvent_setList<&E::alarms>>},
    {"recurrenceRules", host_fn<&EKEvent_list<&E::recurrence_rules>>},
    {"hasRecurrenceRules", host_fn<&EKEvent_hasList<&E::recurrence_rules>>, HostCallKind::leaf},
    {"addRecurrenceRule:", host_fn<&EKEvent_add<&E::recurrence_rules>>},
    {"removeRecurrenceRule:", host_fn<&EKEvent_remove<&E::recurrence_rules, false>>},
    {"setRecurrenceRules:", host_fn<&EKEvent_setList<&E::recurrence_rules>>},
    {"dealloc", host_fn<&EKEvent_dealloc>},
};
const HostMethod kEventClassMethods[] = {
    {"eventWithEventStore:", host_fn<&EKEvent_class_eventWithEventStore>},
};
// EKEvent adds only what a calendar item lacks; both classes keep their values in the same record,
// so the inherited dealloc releases the start date, end date and identifier too.
const HostMethod kEventMethods[] = {
    {"startDate", host_fn<&EKEvent_get<&E::start_date>>, HostCallKind::leaf},
    {"setStartDate:", host_fn<&EKEvent_set<&E::start_date, true>>},
    {"endDate", host_fn<&EKEvent_get<&E::end_date>>, HostCallKind::leaf},
    {"setEndDate:", host_fn<&EKEvent_set<&E::end_date, true>>},
    {"isAllDay", host_fn<&EKEvent_isAllDay>, HostCallKind::leaf},
    {"setAllDay:", host_fn<&EKEvent_setAllDay>, HostCallKind::leaf},
    {"eventIdentifier", host_fn<&EKEvent_get<&E::identifier>>, HostCallKind::leaf},
    {"availability", host_fn<&EKEvent_availability>, HostCallKind::leaf},
    {"setAvailability:", host_fn<&EKEvent_setAvailability>, HostCallKind::leaf},
    {"compareStartDateWithEvent:", host_fn<&EKEvent_compareStartDateWithEvent>},
    // A local event: nobody organises it or is invited, it is no detached occurrence, and it is
    // always as fresh as the store.
    {"organizer", &host_stub_return_zero, HostCallKind::leaf},
    {"status", &host_stub_return_zero, HostCallKind::leaf},
    {"isDetached", &host_stub_return_zero, HostCallKind::leaf},
    {"refresh", &host_stub_return_yes, HostCallKind::leaf},
    {"birthdayPersonID", host_fn<&EKEvent_birthdayPersonID>, HostCallKind::leaf},
};

}  // namespace

// More than a lookup: an object with no host state at all is given an empty record, which lets
// events made by plain alloc and init work. One that already has host state of another kind gets
// null, so that state is not replaced.
EkEventState* ek_event_state(Environment& env, GuestAddr event) {
  if (!event) return nullptr;
  if (EkEventState* s = objc_host_object_get_ekevent(objc_runtime(env), event)) return s;
  if (objc_host_objects(objc_runtime(env)).contains(event)) return nullptr;
  return &objc_host_object_insert_ekevent(objc_runtime(env), event, {});
}

void ek_event_mark_saved(Environment& env, GuestAddr event) {
  if (!ek_event_state(env, event)) return;
  const double now = ns_date_now_reference_seconds();
  GuestAddr modified = ns_date_new(env, now);
  // A creation date is made only if the event has none. Saved first at 1000 and again at 1060, it
  // keeps 1000 as its creation date and gets 1060 as its last change. Both dates of a first save
  // come from one clock reading but are separate objects, each with its own reference.
  GuestAddr created = ek_event_state(env, event)->creation_date ? 0 : ns_date_new(env, now);
  // Fetched after both dates have been made, so no pointer into the record is held across an
  // allocation.
  EkEventState* s = ek_event_state(env, event);
  if (created) s->creation_date = created;
  if (GuestAddr old = std::exchange(s->last_modified_date, modified)) objc_release(env, old);
}

std::span<const HostClassDescriptor> ek_event_classes() {
  // Static, so the span returned still points at live descriptors after the function has ended.
  static const HostClassDescriptor kClasses[] = {
      {"EKCalendarItem", {}, kCalendarItemMethods, "NSObject"},
      {"EKEvent", kEventClassMethods, kEventMethods, "EKCalendarItem"},
  };
  return kClasses;
}

}  // namespace vh
