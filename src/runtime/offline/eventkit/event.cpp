// EKEvent: a record of an event's properties, its alarms and recurrence rules; the store
// validates it and fills in its calendar and identifier when it is saved.
#include <algorithm>
#include <utility>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/array.h"
#include "runtime/offline/eventkit/eventkit.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

const EkEventState kNoEvent{};

const EkEventState& event_or_defaults(Environment& env, GuestAddr self) {
  const EkEventState* s = ek_event_state(env, self);
  return s ? *s : kNoEvent;
}

GuestAddr EKEvent_class_eventWithEventStore(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  GuestAddr event = objc_alloc_instance(env, ns_receiver_class(env, self));
  objc_host_object_insert_ekevent(objc_runtime(env), event, {});
  return objc_autorelease(env, event);
}

// Object properties: the getter answers the field, the setter stores the argument's copy (or the
// argument retained) before it releases the old value.
template <GuestAddr EkEventState::*F>
GuestAddr EKEvent_get(Environment& env, GuestAddr self, GuestAddr) {
  return event_or_defaults(env, self).*F;
}
template <GuestAddr EkEventState::*F, bool Copy>
void EKEvent_set(Environment& env, GuestAddr self, GuestAddr, GuestAddr value) {
  if (!ek_event_state(env, self)) return;
  GuestAddr kept = Copy ? objc_copy(env, value) : objc_retain(env, value);
  EkEventState* s = ek_event_state(env, self);
  if (!s) {
    if (kept) objc_release(env, kept);
    return;
  }
  GuestAddr old = std::exchange(s->*F, kept);
  if (old) objc_release(env, old);
}

bool EKEvent_isAllDay(Environment& env, GuestAddr self, GuestAddr) { return event_or_defaults(env, self).all_day; }
void EKEvent_setAllDay(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  if (EkEventState* s = ek_event_state(env, self)) s->all_day = (flag & 0xFF) != 0;
}

using ListField = std::vector<GuestAddr> EkEventState::*;

template <ListField L>
GuestAddr EKEvent_list(Environment& env, GuestAddr self, GuestAddr) {
  const std::vector<GuestAddr> items = event_or_defaults(env, self).*L;
  if (items.empty()) return 0;
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), items));
}
bool EKEvent_hasRecurrenceRules(Environment& env, GuestAddr self, GuestAddr) {
  return !event_or_defaults(env, self).recurrence_rules.empty();
}
template <ListField L>
void EKEvent_add(Environment& env, GuestAddr self, GuestAddr, GuestAddr item) {
  if (!ek_event_state(env, self)) return;
  objc_retain(env, item);
  if (EkEventState* s = ek_event_state(env, self)) (s->*L).push_back(item);
}
// Alarms: every entry of the object goes; rules: the first. Either way one release.
template <ListField L, bool Every>
void EKEvent_remove(Environment& env, GuestAddr self, GuestAddr, GuestAddr item) {
  EkEventState* s = ek_event_state(env, self);
  if (!s) return;
  std::vector<GuestAddr>& list = s->*L;
  auto first = std::find(list.begin(), list.end(), item);
  if (first == list.end()) return;
  if (Every) std::erase(list, item);
  else list.erase(first);
  objc_release(env, item);
}
template <ListField L>
void EKEvent_setList(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) {
  if (!ek_event_state(env, self)) return;
  std::vector<GuestAddr> items = ns_array_to_vec(env, array);
  for (GuestAddr item : items) objc_retain(env, item);
  EkEventState* s = ek_event_state(env, self);
  std::vector<GuestAddr> old;
  if (s) old = std::exchange(s->*L, std::move(items));
  else
    for (GuestAddr item : items) objc_release(env, item);
  for (GuestAddr item : old) objc_release(env, item);
}

void EKEvent_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> held;
  if (const EkEventState* s = objc_host_object_get_ekevent(objc_runtime(env), self)) {
    held = {s->title, s->location, s->notes, s->start_date, s->end_date, s->calendar, s->identifier, s->url};
    held.insert(held.end(), s->alarms.begin(), s->alarms.end());
    held.insert(held.end(), s->recurrence_rules.begin(), s->recurrence_rules.end());
  }
  for (GuestAddr obj : held) objc_release(env, obj);
  objc_free_object(env, self);
}

using E = EkEventState;
const HostMethod kEventClassMethods[] = {
    {"eventWithEventStore:", host_fn<&EKEvent_class_eventWithEventStore>},
};
const HostMethod kEventMethods[] = {
    {"title", host_fn<&EKEvent_get<&E::title>>, HostCallKind::leaf},
    {"setTitle:", host_fn<&EKEvent_set<&E::title, true>>},
    {"location", host_fn<&EKEvent_get<&E::location>>, HostCallKind::leaf},
    {"setLocation:", host_fn<&EKEvent_set<&E::location, true>>},
    {"notes", host_fn<&EKEvent_get<&E::notes>>, HostCallKind::leaf},
    {"setNotes:", host_fn<&EKEvent_set<&E::notes, true>>},
    {"startDate", host_fn<&EKEvent_get<&E::start_date>>, HostCallKind::leaf},
    {"setStartDate:", host_fn<&EKEvent_set<&E::start_date, true>>},
    {"endDate", host_fn<&EKEvent_get<&E::end_date>>, HostCallKind::leaf},
    {"setEndDate:", host_fn<&EKEvent_set<&E::end_date, true>>},
    {"URL", host_fn<&EKEvent_get<&E::url>>, HostCallKind::leaf},
    {"setURL:", host_fn<&EKEvent_set<&E::url, true>>},
    {"calendar", host_fn<&EKEvent_get<&E::calendar>>, HostCallKind::leaf},
    {"setCalendar:", host_fn<&EKEvent_set<&E::calendar, false>>},
    {"isAllDay", host_fn<&EKEvent_isAllDay>, HostCallKind::leaf},
    {"setAllDay:", host_fn<&EKEvent_setAllDay>, HostCallKind::leaf},
    {"eventIdentifier", host_fn<&EKEvent_get<&E::identifier>>, HostCallKind::leaf},
    {"alarms", host_fn<&EKEvent_list<&E::alarms>>},
    {"recurrenceRules", host_fn<&EKEvent_list<&E::recurrence_rules>>},
    {"hasRecurrenceRules", host_fn<&EKEvent_hasRecurrenceRules>, HostCallKind::leaf},
    {"addAlarm:", host_fn<&EKEvent_add<&E::alarms>>},
    {"addRecurrenceRule:", host_fn<&EKEvent_add<&E::recurrence_rules>>},
    {"removeAlarm:", host_fn<&EKEvent_remove<&E::alarms, true>>},
    {"removeRecurrenceRule:", host_fn<&EKEvent_remove<&E::recurrence_rules, false>>},
    {"setAlarms:", host_fn<&EKEvent_setList<&E::alarms>>},
    {"setRecurrenceRules:", host_fn<&EKEvent_setList<&E::recurrence_rules>>},
    {"dealloc", host_fn<&EKEvent_dealloc>},
};

}  // namespace

EkEventState* ek_event_state(Environment& env, GuestAddr event) {
  if (!event) return nullptr;
  if (EkEventState* s = objc_host_object_get_ekevent(objc_runtime(env), event)) return s;
  if (objc_host_objects(objc_runtime(env)).contains(event)) return nullptr;
  return &objc_host_object_insert_ekevent(objc_runtime(env), event, {});
}

std::span<const HostClassDescriptor> ek_event_classes() {
  static const HostClassDescriptor kClasses[] = {
      {"EKCalendarItem", {}, {}, "NSObject"},
      {"EKEvent", kEventClassMethods, kEventMethods, "EKCalendarItem"},
  };
  return kClasses;
}

}  // namespace vh
