// EKEventStore, EKCalendar, EKEventPredicate and EventKit's constants: one in-memory store per
// object with its own calendar and the calendars the app saves; saving assigns a missing calendar
// and identifier. Every save and removal is committed at once, so commit: and reset have nothing
// left to do.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/runloop.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_constants.h"
#include "runtime/foundation/tables.h"
#include "runtime/offline/eventkit/eventkit.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/owned_state.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// The last event identifier number handed out, shared by every store (wraps at 2^32).
struct EkIdentifierCounter {
  // Raised before it is used, so the first event to be given an identifier gets number 1. It lives
  // in the environment and not in a store, which keeps two stores from handing out the same
  // number.
  uint32_t last = 0;
};

// Used both for the errors made here and for the exported _EKErrorDomain, so an app that compares
// an error's domain with the constant finds them equal.
constexpr std::string_view kErrorDomain = "EKErrorDomain";
// Every store gives its own calendar this same fixed identifier, so an app that remembers it finds
// the calendar again through another store object. Calendars the app saves get random identifiers
// instead.
constexpr std::string_view kCalendarIdentifier = "A1B2C3D4-CA1E-4DA2-8000-00000000CA1E";

// The store's state, made empty when the object has none; nullptr for an object carrying state of
// another kind.
EkEventStoreState* store_state(Environment& env, GuestAddr self) {
  if (EkEventStoreState* s = objc_host_object_get_ekeventstore(objc_runtime(env), self)) return s;
  if (objc_host_objects(objc_runtime(env)).contains(self)) return nullptr;
  // The pointer leads into the stored state. Callers look it up again after a call that may
  // allocate or insert objects, instead of keeping it across that call.
  return &objc_host_object_insert_ekeventstore(objc_runtime(env), self, {});
}

// A new string held once more than the pool will release.
GuestAddr held_string(Environment& env, std::string_view text) {
  return objc_retain(env, objc_autorelease(env, ns_string_from_utf8(env, text)));
}

// A new random identifier string held once more than the pool will release.
GuestAddr held_uuid(Environment& env) { return held_string(env, ns_uuid_text(ns_uuid_random_bytes(env))); }

// Gives the store's own calendar, made on the first call. The result is not retained for the
// caller, since the store holds the reference. It is 0 when the object carries state of another
// kind.
GuestAddr store_calendar(Environment& env, GuestAddr self) {
  EkEventStoreState* s = store_state(env, self);
  if (!s) return 0;
  if (s->default_calendar) return s->default_calendar;
  // The reference from this allocation becomes the one in default_calendar, so no further retain
  // is needed; EKEventStore_dealloc releases it.
  GuestAddr calendar = objc_alloc_instance(env, objc_class_by_name(env, "EKCalendar"));
  GuestAddr title = held_string(env, "Calendar");
  GuestAddr identifier = held_string(env, kCalendarIdentifier);
  // The colour is left nil, which makes EKCalendar_CGColor answer with the default one.
  objc_host_object_insert_ekcalendar(objc_runtime(env), calendar, {title, identifier});
  // Looked up again, because the lines above made strings and added another object's state.
  if ((s = store_state(env, self))) s->default_calendar = calendar;
  return calendar;
}

// Writes a new error to the guest's error cell, which holds a 32-bit object address. An address of
// 0 means that the caller wants no error, so none is made. The save and remove methods call this
// only when they fail and leave the cell untouched on success.
void write_error(Environment& env, GuestAddr error_out, int32_t code, std::string_view text) {
  if (error_out) env_memory(env).write_u32(error_out, ns_error_new(env, kErrorDomain, code, text));
}

// Looks in the index and not in the list, so the cost does not grow with the number of events.
// Membership goes by object address: another event object with the same identifier does not count.
bool contains(Environment& env, GuestAddr self, GuestAddr event) {
  const EkEventStoreState* s = store_state(env, self);
  return s && s->event_index.contains(event);
}

// The entity type is not looked at, so every type gets the same answer, in line with
// requestAccess, which always reports success.
uint32_t EKEventStore_class_authorizationStatus(Environment&, GuestAddr, GuestAddr, uint32_t) { return 3; }

// Makes the empty state early. The other methods also go through store_state, so a store whose
// init never ran still works.
GuestAddr EKEventStore_init(Environment& env, GuestAddr self, GuestAddr) {
  store_state(env, self);
  return self;
}
void EKEventStore_requestAccess(Environment& env, GuestAddr, GuestAddr, uint32_t type, GuestAddr completion) {
  // Only types 0 and 1 are accepted; anything else raises before the completion is queued.
  if (type > 1)
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "-[EKEventStore requestAccessToEntityType:completion:] invalid entity type " +
                             std::to_string(type));
  // The block's two arguments: granted is 1 and the error is nil. The call is deferred, so the
  // app's completion runs after this method has returned and not inside it.
  const uint32_t words[] = {1, 0};
  libc_defer_block_call(env, completion, words, {});
}
GuestAddr EKEventStore_defaultCalendar(Environment& env, GuestAddr self, GuestAddr) {
  return store_calendar(env, self);
}
// Declared ahead because the calendars getter comes before the definition.
std::vector<GuestAddr> store_calendars(Environment& env, GuestAddr self);
// Builds a new array on each call, so a calendar saved later does not show up in an array the app
// already has. The store's own calendar comes first and is made here if need be.
GuestAddr EKEventStore_calendars(Environment& env, GuestAddr self, GuestAddr) {
  const std::vector<GuestAddr> items = store_calendars(env, self);
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), items));
}

// Checks the dates, fills in a missing calendar and identifier, marks the event as saved and adds
// it to the store if it is not there yet. Saving again keeps the calendar and identifier and only
// updates the marks. The span argument is ignored. The event's state is looked up again after each
// step that may allocate.
bool EKEventStore_saveEvent(Environment& env, GuestAddr self, GuestAddr, GuestAddr event, int32_t,
                            GuestAddr error_out) {
  EkEventState* e = ek_event_state(env, event);
  // An object without event state gets a default one from ek_event_state, whose dates are nil, so
  // it fails here too. Nothing has been assigned yet, so a refused event gets no calendar,
  // identifier or number.
  if (!e || !e->start_date || !e->end_date) {
    write_error(env, error_out, 3, "The event has no start or end date.");
    return false;
  }
  if (!e->calendar) {
    GuestAddr calendar = store_calendar(env, self);
    // The event needs a reference of its own besides the store's, because each releases the
    // calendar separately.
    objc_retain(env, calendar);
    if ((e = ek_event_state(env, event))) e->calendar = calendar;
  }
  // Only an event without an identifier gets one, so eventWithIdentifier: goes on finding an event
  // under its first identifier after later saves.
  if ((e = ek_event_state(env, event)) && !e->identifier) {
    uint32_t& counter = env_state<EkIdentifierCounter>(env).last;
    counter++;
    char text[64];
    // The number fills the last group as twelve hex digits: event 26 ends in 00000000001A. The
    // text is always 36 characters, which fits the buffer.
    std::snprintf(text, sizeof text, "A1B2C3D4-CA1E-4DA2-8000-%012X", counter);
    GuestAddr identifier = held_string(env, text);
    if ((e = ek_event_state(env, event))) e->identifier = identifier;
  }
  // Comes before the membership test, so that saving an event already in the store still updates
  // its modification date.
  ek_event_mark_saved(env, event);
  EkEventStoreState* s = store_state(env, self);
  // An event already in the store is not added or retained again. The store holds one reference
  // for each event, and removal gives back just one.
  if (!s || s->event_index.contains(event)) return true;
  objc_retain(env, event);
  if ((s = store_state(env, self))) {
    // The list keeps the order of saving and the index answers membership. The two must change
    // together, here and in both removal methods.
    s->events.push_back(event);
    s->event_index.insert(event);
  }
  return true;
}
// Takes the event out of the list and the index and gives up the store's reference. The event's
// calendar and identifier stay set, so an event the app still holds keeps its identifier if it is
// saved again. The span is ignored.
bool EKEventStore_removeEvent(Environment& env, GuestAddr self, GuestAddr, GuestAddr event, int32_t,
                              GuestAddr error_out) {
  if (!contains(env, self, event)) {
    write_error(env, error_out, 11, "The event does not belong to this event store.");
    return false;
  }
  EkEventStoreState* s = store_state(env, self);
  std::erase(s->events, event);
  s->event_index.erase(event);
  // Released only after both containers have dropped the address, since this may be the last
  // reference to the event.
  objc_release(env, event);
  return true;
}
// Compares the identifiers as text, so any string object with the same characters will do. The
// events are tried in order of saving, and the one returned is not retained for the caller.
GuestAddr EKEventStore_eventWithIdentifier(Environment& env, GuestAddr self, GuestAddr, GuestAddr identifier) {
  const std::string wanted = ns_string_to_utf8(env, identifier);
  const EkEventStoreState* s = store_state(env, self);
  if (!s) return 0;
  // A copy of the list, because the loop calls ek_event_state, which can add state, and the string
  // code, while the store's own vector could change.
  const std::vector<GuestAddr> events = s->events;
  for (GuestAddr event : events) {
    const EkEventState* e = ek_event_state(env, event);
    GuestAddr id = e ? e->identifier : 0;
    if (id && ns_string_to_utf8(env, id) == wanted) return event;
  }
  return 0;
}
// Turns the dates into seconds at once, so the predicate holds no date objects. It records nothing
// about the store that made it, so any store can evaluate it.
GuestAddr EKEventStore_predicate(Environment& env, GuestAddr, GuestAddr, GuestAddr start, GuestAddr end,
                                 GuestAddr calendars) {
  EkEventPredicateState p;
  p.start_seconds = ns_date_reference_seconds(env, start);
  p.end_seconds = ns_date_reference_seconds(env, end);
  p.calendars = ns_array_to_vec(env, calendars);
  // The predicate keeps the calendars themselves and not the app's array, so each needs a
  // reference, which EKEventPredicate_dealloc releases.
  for (GuestAddr c : p.calendars) objc_retain(env, c);
  GuestAddr predicate = objc_alloc_instance(env, objc_class_by_name(env, "EKEventPredicate"));
  objc_host_object_insert_ekeventpredicate(objc_runtime(env), predicate, std::move(p));
  return objc_autorelease(env, predicate);
}
// Goes through the saved events and collects those that overlap the predicate's time range and lie
// in one of its calendars. The matches come in order of saving, not sorted by date. No match gives
// an empty array.
GuestAddr EKEventStore_eventsMatching(Environment& env, GuestAddr self, GuestAddr, GuestAddr predicate) {
  const EkEventPredicateState* found = predicate ? objc_host_object_get_ekeventpredicate(objc_runtime(env), predicate) : nullptr;
  // Only predicates made by EKEventStore_predicate carry this state; nil or any other object gives
  // nil and not an empty array.
  if (!found) return 0;
  // The predicate's state and the event list are both copied, so the loop does not rely on stored
  // state while it calls into other code.
  const EkEventPredicateState p = *found;
  const EkEventStoreState* s = store_state(env, self);
  const std::vector<GuestAddr> events = s ? s->events : std::vector<GuestAddr>{};
  std::vector<GuestAddr> matches;
  for (GuestAddr event : events) {
    const EkEventState* e = ek_event_state(env, event);
    GuestAddr start_date = e ? e->start_date : 0, end_date = e ? e->end_date : 0;
    GuestAddr calendar = e ? e->calendar : 0;
    const double start = ns_date_reference_seconds(env, start_date);
    const double end = ns_date_reference_seconds(env, end_date);
    // Keeps events that overlap the range, both ends included. For a range of 100 to 200, an event
    // from 50 to 100 and one from 200 to 250 match, while one from 201 to 300 does not. Written as
    // a negated test, it also skips an event whose time is not a number.
    if (!(start <= p.end_seconds && end >= p.start_seconds)) continue;
    // An empty list means any calendar. Otherwise the event's calendar must be one of the listed
    // objects, compared by address, and an event with no calendar is skipped.
    if (!p.calendars.empty() &&
        (!calendar || std::find(p.calendars.begin(), p.calendars.end(), calendar) == p.calendars.end()))
      continue;
    matches.push_back(event);
  }
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), matches));
}
// The events that match, each given to the block with the stop cell until the block sets it.
void EKEventStore_enumerateEvents(Environment& env, GuestAddr self, GuestAddr, GuestAddr predicate, GuestAddr block) {
  constexpr std::string_view kMethod = "-[EKEventStore enumerateEventsMatchingPredicate:usingBlock:]";
  // The block is checked before the search, under the method name that is used again for the
  // calls.
  ns_check_block(env, block, kMethod);
  GuestAddr matches = EKEventStore_eventsMatching(env, self, 0, predicate);
  // The events are fixed before the first call, so a block that saves or removes events does not
  // change which ones are visited.
  const std::vector<GuestAddr> events = ns_array_to_vec(env, matches);
  ns_call_block_with_stop(env, block, kMethod, events.size(), [&](uint64_t i) {
    // Only the event's address is given here; the helper adds the stop cell and ends the loop when
    // the block sets it.
    return std::vector<uint32_t>{events[i]};
  });
}
// The unnamed argument is the commit flag. It is ignored, so the event is saved at once even when
// the app passes NO and means to call commit: later. Removal below works the same way.
bool EKEventStore_saveEventCommit(Environment& env, GuestAddr self, GuestAddr, GuestAddr event, int32_t span,
                                  uint32_t, GuestAddr error_out) {
  return EKEventStore_saveEvent(env, self, 0, event, span, error_out);
}
bool EKEventStore_removeEventCommit(Environment& env, GuestAddr self, GuestAddr, GuestAddr event, int32_t span,
                                    uint32_t, GuestAddr error_out) {
  return EKEventStore_removeEvent(env, self, 0, event, span, error_out);
}
// Made at random on first need and then kept, so one store object always gives the same identifier
// while two store objects differ. The store holds the string.
GuestAddr EKEventStore_eventStoreIdentifier(Environment& env, GuestAddr self, GuestAddr) {
  EkEventStoreState* s = store_state(env, self);
  if (!s) return 0;
  if (s->identifier) return s->identifier;
  GuestAddr identifier = held_uuid(env);
  if ((s = store_state(env, self))) s->identifier = identifier;
  return identifier;
}
// Every calendar of the store: its own, then the app's in order of saving.
std::vector<GuestAddr> store_calendars(Environment& env, GuestAddr self) {
  // Called before the store's state is fetched below, because it may make the calendar and add its
  // state. It gives 0 only for an object that is no store, and then the list is empty.
  GuestAddr calendar = store_calendar(env, self);
  std::vector<GuestAddr> items;
  if (!calendar) return items;
  items.push_back(calendar);
  const EkEventStoreState* s = store_state(env, self);
  if (s) items.insert(items.end(), s->calendars.begin(), s->calendars.end());
  return items;
}
// Searches the store's own calendar as well as the saved ones. Since store_calendars makes the own
// calendar on demand, its fixed identifier is found even on a new store.
GuestAddr EKEventStore_calendarWithIdentifier(Environment& env, GuestAddr self, GuestAddr, GuestAddr identifier) {
  const std::string wanted = ns_string_to_utf8(env, identifier);
  for (GuestAddr calendar : store_calendars(env, self)) {
    const EkCalendarState* c = objc_host_object_get_ekcalendar(objc_runtime(env), calendar);
    GuestAddr id = c ? c->identifier : 0;
    if (id && ns_string_to_utf8(env, id) == wanted) return calendar;
  }
  return 0;
}
bool EKEventStore_saveCalendar(Environment& env, GuestAddr self, GuestAddr, GuestAddr calendar, uint32_t,
                               GuestAddr error_out) {
  // An object that carries state of another kind is no calendar (and keeps its state).
  ObjcRuntime& rt = objc_runtime(env);
  if (!calendar || (!objc_host_object_get_ekcalendar(rt, calendar) && objc_host_objects(rt).contains(calendar))) {
    write_error(env, error_out, 1, "No calendar has been set.");
    return false;
  }
  // An object with no state at all is accepted and becomes a calendar here. An identifier is made
  // only when there is none, so saving a calendar again does not change it.
  if (!objc_host_object_get_or_insert<EkCalendarState>(rt, calendar).identifier) {
    GuestAddr identifier = held_uuid(env);
    objc_host_object_get_or_insert<EkCalendarState>(objc_runtime(env), calendar).identifier = identifier;
  }
  // The list includes the store's own calendar, so saving that one succeeds without adding it to
  // the app's calendars, where removeCalendar would otherwise find it.
  const std::vector<GuestAddr> known = store_calendars(env, self);
  if (std::find(known.begin(), known.end(), calendar) != known.end()) return true;
  objc_retain(env, calendar);
  if (EkEventStoreState* s = store_state(env, self)) s->calendars.push_back(calendar);
  return true;
}
// Removing one of the app's calendars removes its events from the store too; the store's own
// calendar stays.
bool EKEventStore_removeCalendar(Environment& env, GuestAddr self, GuestAddr, GuestAddr calendar, uint32_t,
                                 GuestAddr error_out) {
  EkEventStoreState* s = store_state(env, self);
  // The own calendar may not exist yet, in which case default_calendar is 0; the test for a nil
  // calendar keeps nil from matching it.
  if (s && calendar && calendar == s->default_calendar) {
    write_error(env, error_out, 17, "The store's own calendar cannot be deleted.");
    return false;
  }
  if (!s || !calendar || std::find(s->calendars.begin(), s->calendars.end(), calendar) == s->calendars.end()) {
    write_error(env, error_out, 11, "The calendar does not belong to this event store.");
    return false;
  }
  std::erase(s->calendars, calendar);
  // The events to drop are collected first, since erasing from the list during this loop would
  // invalidate its iterator. The loop reads with the plain getter and not ek_event_state, so no
  // state is made while s is in use.
  std::vector<GuestAddr> gone;
  for (GuestAddr event : s->events) {
    const EkEventState* e = objc_host_object_get_ekevent(objc_runtime(env), event);
    if (e && e->calendar == calendar) gone.push_back(event);
  }
  for (GuestAddr event : gone) {
    std::erase(s->events, event);
    s->event_index.erase(event);
  }
  // The releases wait until the calendar and its events are out of every container, so a dealloc
  // they set off finds the store consistent. The last one gives back the reference taken by
  // saveCalendar. An event the app still holds keeps its own reference to the calendar.
  for (GuestAddr event : gone) objc_release(env, event);
  objc_release(env, calendar);
  return true;
}
// Gives an empty array and not nil, so the app can loop over it; sourceWithIdentifier: accordingly
// finds nothing.
GuestAddr EKEventStore_sources(Environment& env, GuestAddr, GuestAddr) {
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), {}));
}

// Uses the plain getter, so a store that never had state does not get one made on its way out. The
// references are copied out, released, and only then is the object freed. The index needs no
// releases, because it lists the same events without holding them.
void EKEventStore_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> held;
  if (const EkEventStoreState* s = objc_host_object_get_ekeventstore(objc_runtime(env), self)) {
    held = s->events;
    held.push_back(s->default_calendar);
    held.insert(held.end(), s->calendars.begin(), s->calendars.end());
    held.push_back(s->identifier);
  }
  for (GuestAddr obj : held) objc_release(env, obj);
  objc_free_object(env, self);
}

// ---- EKCalendar ----

GuestAddr EKCalendar_title(Environment& env, GuestAddr self, GuestAddr) {
  const EkCalendarState* s = objc_host_object_get_ekcalendar(objc_runtime(env), self);
  return s ? s->title : 0;
}
// Nil for a calendar made with calendarWithEventStore: until saveCalendar assigns an identifier.
GuestAddr EKCalendar_calendarIdentifier(Environment& env, GuestAddr self, GuestAddr) {
  const EkCalendarState* s = objc_host_object_get_ekcalendar(objc_runtime(env), self);
  return s ? s->identifier : 0;
}
// A calendar the app makes: no title until it sets one, an identifier when it is saved.
GuestAddr EKCalendar_class_calendarWithEventStore(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  // The event store argument is not kept: the calendar joins a store only when saveCalendar: is
  // called on that store.
  GuestAddr calendar = objc_alloc_instance(env, ns_receiver_class(env, self));
  objc_host_object_insert_ekcalendar(objc_runtime(env), calendar, {});
  return objc_autorelease(env, calendar);
}
void EKCalendar_setTitle(Environment& env, GuestAddr self, GuestAddr, GuestAddr title) {
  // A copy, so a mutable string that the app changes later does not alter the title. It is stored
  // before the old title is released.
  GuestAddr copy = objc_copy(env, title);
  GuestAddr old = std::exchange(objc_host_object_get_or_insert<EkCalendarState>(objc_runtime(env), self).title, copy);
  if (old) objc_release(env, old);
}
void EKCalendar_setCGColor(Environment& env, GuestAddr self, GuestAddr, GuestAddr color) {
  // The colour is retained, not copied, and before the old one is released, so setting the same
  // colour again cannot free it.
  objc_retain(env, color);
  GuestAddr old = std::exchange(objc_host_object_get_or_insert<EkCalendarState>(objc_runtime(env), self).color, color);
  if (old) objc_release(env, old);
}
// EKCalendarEventAvailabilityBusy | EKCalendarEventAvailabilityFree: what a local calendar keeps.
uint32_t EKCalendar_supportedEventAvailabilities(Environment&, GuestAddr, GuestAddr) { return 3; }

// The colour the app set, else a new default colour each call; the colour object is its own CGColor.
GuestAddr EKCalendar_CGColor(Environment& env, GuestAddr self, GuestAddr) {
  if (const EkCalendarState* s = objc_host_object_get_ekcalendar(objc_runtime(env), self); s && s->color)
    return s->color;
  // The message takes its float arguments as 32-bit words, so the bits are passed unchanged: 1.0f
  // becomes 0x3F800000, where a plain conversion would give 1.
  auto f = [](float v) { return std::bit_cast<uint32_t>(v); };
  const uint32_t components[] = {f(0.42f), f(0.71f), f(0.96f), f(1.0f)};
  // The default colour is not stored in the calendar, so the color field stays nil until the app
  // sets one.
  GuestAddr color = objc_send_class_message(env, "UIColor", "colorWithRed:green:blue:alpha:", components).first;
  return objc_send_message(env, color, objc_intern_selector(env, "CGColor"), {}).first;
}

// ---- EKEventPredicate ----

void EKEventPredicate_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // The calendars are copied out before the releases, as in the store's dealloc, and the predicate
  // is freed last.
  std::vector<GuestAddr> held;
  if (const EkEventPredicateState* s = objc_host_object_get_ekeventpredicate(objc_runtime(env), self)) held = s->calendars;
  for (GuestAddr obj : held) objc_release(env, obj);
  objc_free_object(env, self);
}

const HostMethod kStoreClassMethods[] = {
    {"authorizationStatusForEntityType:", host_fn<&EKEventStore_class_authorizationStatus>, HostCallKind::leaf},
};
// The save and remove selectors with and without commit: end in the same code. Since no change is
// ever pending, commit: simply answers YES and reset does nothing.
const HostMethod kStoreMethods[] = {
    {"init", host_fn<&EKEventStore_init>, HostCallKind::leaf},
    {"requestAccessToEntityType:completion:", host_fn<&EKEventStore_requestAccess>},
    {"defaultCalendarForNewEvents", host_fn<&EKEventStore_defaultCalendar>},
    {"calendars", host_fn<&EKEventStore_calendars>},
    {"saveEvent:span:error:", host_fn<&EKEventStore_saveEvent>},
    {"removeEvent:span:error:", host_fn<&EKEventStore_removeEvent>},
    {"eventWithIdentifier:", host_fn<&EKEventStore_eventWithIdentifier>},
    {"predicateForEventsWithStartDate:endDate:calendars:", host_fn<&EKEventStore_predicate>},
    {"eventsMatchingPredicate:", host_fn<&EKEventStore_eventsMatching>},
    {"enumerateEventsMatchingPredicate:usingBlock:", host_fn<&EKEventStore_enumerateEvents>},
    {"saveEvent:span:commit:error:", host_fn<&EKEventStore_saveEventCommit>},
    {"removeEvent:span:commit:error:", host_fn<&EKEventStore_removeEventCommit>},
    {"eventStoreIdentifier", host_fn<&EKEventStore_eventStoreIdentifier>},
    {"calendarWithIdentifier:", host_fn<&EKEventStore_calendarWithIdentifier>},
    {"saveCalendar:commit:error:", host_fn<&EKEventStore_saveCalendar>},
    {"removeCalendar:commit:error:", host_fn<&EKEventStore_removeCalendar>},
    {"sources", host_fn<&EKEventStore_sources>},
    {"sourceWithIdentifier:", &host_stub_return_zero, HostCallKind::leaf},
    {"commit:", &host_stub_return_yes, HostCallKind::leaf},
    {"reset", &host_stub_return_void, HostCallKind::leaf},
    {"refreshSourcesIfNecessary", &host_stub_return_void, HostCallKind::leaf},
    {"dealloc", host_fn<&EKEventStore_dealloc>},
};
const HostMethod kCalendarClassMethods[] = {
    {"calendarWithEventStore:", host_fn<&EKCalendar_class_calendarWithEventStore>},
};
// The dealloc entry lists every reference in EkCalendarState; a new held field must be added to it
// or its object is never released.
const HostMethod kCalendarMethods[] = {
    {"title", host_fn<&EKCalendar_title>, HostCallKind::leaf},
    {"setTitle:", host_fn<&EKCalendar_setTitle>},
    {"setCGColor:", host_fn<&EKCalendar_setCGColor>},
    {"supportedEventAvailabilities", host_fn<&EKCalendar_supportedEventAvailabilities>, HostCallKind::leaf},
    {"isImmutable", &host_stub_return_zero, HostCallKind::leaf},
    {"isSubscribed", &host_stub_return_zero, HostCallKind::leaf},
    {"source", &host_stub_return_zero, HostCallKind::leaf},
    {"dealloc",
     host_fn<&objc_dealloc_releasing<EkCalendarState, &EkCalendarState::title, &EkCalendarState::identifier,
                                     &EkCalendarState::color>>},
    {"calendarIdentifier", host_fn<&EKCalendar_calendarIdentifier>, HostCallKind::leaf},
    {"type", &host_stub_return_zero, HostCallKind::leaf},
    {"allowsContentModifications", &host_stub_return_yes, HostCallKind::leaf},
    {"CGColor", host_fn<&EKCalendar_CGColor>},
};
// Only dealloc is given, to release the held calendars; everything else comes from NSPredicate.
const HostMethod kPredicateMethods[] = {
    {"dealloc", host_fn<&EKEventPredicate_dealloc>},
};

constexpr StringConstant kStrings[] = {
    {"_EKErrorDomain", kErrorDomain},
    {"_EKEventStoreChangedNotification", "EKEventStoreChangedNotification"},
};
// Built at compile time from kStrings, so a new constant needs only another row there.
constexpr auto kStoreDataSymbols = string_constant_symbols<kStrings>();

}  // namespace

std::span<const HostClassDescriptor> ek_store_classes() {
  // Static, because the span only points at the table. EKEventEditViewController adds no methods,
  // so it behaves as a plain UINavigationController under its own name.
  static const HostClassDescriptor kClasses[] = {
      {"EKEventStore", kStoreClassMethods, kStoreMethods, "NSObject"},
      {"EKCalendar", kCalendarClassMethods, kCalendarMethods, "NSObject"},
      {"EKEventPredicate", {}, kPredicateMethods, "NSPredicate"},
      {"EKEventEditViewController", {}, {}, "UINavigationController"},
  };
  return kClasses;
}

std::span<const HostClassDescriptor> eventkit_classes() {
  // The three tables are joined once, on the first call, and the static vector keeps the span
  // valid afterwards. A new class has to go into one of the three lists to be part of it.
  static const std::vector<HostClassDescriptor> kAll =
      objc_join_class_tables({ek_store_classes(), ek_event_classes(), ek_recurrence_classes()});
  return kAll;
}
std::span<const DataSymbolEntry> eventkit_data_symbols() { return kStoreDataSymbols; }

}  // namespace vh
