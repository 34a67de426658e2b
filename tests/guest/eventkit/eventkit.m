/* EventKit's in-memory store: saving, identifiers, removal, lookups, predicates, access requests,
   the app's own calendars, events' properties and lists, alarms, recurrence rules and their checks. */
#import <EventKit/EventKit.h>
#import <UIKit/UIKit.h>
#include <stdio.h>

static void pass(void) { [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode beforeDate:[NSDate distantPast]]; }

static NSDate *at(double seconds) { return [NSDate dateWithTimeIntervalSinceReferenceDate:seconds]; }

static EKEvent *event_from(EKEventStore *store, double start, double end) {
    EKEvent *e = [EKEvent eventWithEventStore:store];
    [e setStartDate:at(start)];
    [e setEndDate:at(end)];
    return e;
}

static const char *error_text(NSError *error) {
    return error ? [[NSString stringWithFormat:@"%@ %d %@", [error domain], (int)[error code],
                                               [error localizedDescription]] UTF8String]
                 : "no error";
}

static void reason_of(const char *name, void (^block)(void)) {
    @try {
        block();
        printf("%s: no exception\n", name);
    } @catch (NSException *e) {
        printf("%s: %s: %s\n", name, [[e name] UTF8String], [[e reason] UTF8String]);
    }
}

static void store_cases(void) {
    EKEventStore *store = [[EKEventStore alloc] init];
    EKEventStore *other = [[EKEventStore alloc] init];
    printf("status: %d %d\n", (int)[EKEventStore authorizationStatusForEntityType:0],
           (int)[EKEventStore authorizationStatusForEntityType:7]);

    EKEvent *open = [EKEvent eventWithEventStore:store];
    [open setStartDate:at(10)];
    NSError *error = nil;
    BOOL ok = [store saveEvent:open span:EKSpanThisEvent error:&error];
    printf("save without end: %d %s; calendar %p identifier %p\n", ok, error_text(error), (void *)[open calendar],
           (void *)[open eventIdentifier]);

    EKEvent *a = event_from(store, 100, 200);
    EKEvent *b = event_from(nil, 300, 400);
    EKEvent *c = event_from(store, 500, 600);
    [store saveEvent:a span:EKSpanThisEvent error:NULL];
    unsigned long count = [a retainCount];
    [store saveEvent:a span:EKSpanThisEvent error:NULL];
    [other saveEvent:b span:EKSpanThisEvent error:NULL];
    [store saveEvent:b span:EKSpanThisEvent error:NULL];
    [store saveEvent:c span:EKSpanThisEvent error:NULL];
    printf("identifiers: %s %s %s\n", [[a eventIdentifier] UTF8String], [[b eventIdentifier] UTF8String],
           [[c eventIdentifier] UTF8String]);
    printf("saved twice: one reference %d, calendar is the store's %d\n", [a retainCount] == count,
           [a calendar] == [store defaultCalendarForNewEvents]);

    printf("lookup: %d %d %p\n", [store eventWithIdentifier:[b eventIdentifier]] == b,
           [other eventWithIdentifier:[c eventIdentifier]] == nil, (void *)[store eventWithIdentifier:nil]);
    error = nil;
    ok = [store removeEvent:b span:EKSpanThisEvent error:&error];
    printf("remove: %d %s; still in the other store %d\n", ok, error_text(error),
           [other eventWithIdentifier:[b eventIdentifier]] == b);
    ok = [store removeEvent:b span:EKSpanThisEvent error:&error];
    printf("remove again: %d %s; lookup %p; identifier kept %d\n", ok, error_text(error),
           (void *)[store eventWithIdentifier:[b eventIdentifier]], [b eventIdentifier] != nil);
    error = nil;
    printf("remove never saved: %d %s\n", [store removeEvent:open span:0 error:&error], error_text(error));
    printf("remove with NULL error: %d\n", [store removeEvent:open span:0 error:NULL]);

    NSArray *hits = [store eventsMatchingPredicate:[store predicateForEventsWithStartDate:at(200) endDate:at(500)
                                                                                 calendars:nil]];
    printf("touching both ends: %lu (%d %d)\n", (unsigned long)[hits count], [hits containsObject:a],
           [hits containsObject:c]);
    hits = [store eventsMatchingPredicate:[store predicateForEventsWithStartDate:at(201) endDate:at(499) calendars:nil]];
    printf("between: %lu, class %s\n", (unsigned long)[hits count], [NSStringFromClass([hits class]) UTF8String]);
    NSArray *own = [NSArray arrayWithObject:[store defaultCalendarForNewEvents]];
    NSArray *foreign = [NSArray arrayWithObject:[other defaultCalendarForNewEvents]];
    printf("own calendar: %lu; foreign calendar with the same identifier: %lu\n",
           (unsigned long)[[store eventsMatchingPredicate:[store predicateForEventsWithStartDate:at(0) endDate:at(1000)
                                                                                      calendars:own]] count],
           (unsigned long)[[store eventsMatchingPredicate:[store predicateForEventsWithStartDate:at(0) endDate:at(1000)
                                                                                      calendars:foreign]] count]);
    printf("nil and non-predicate: %p %p\n", (void *)[store eventsMatchingPredicate:nil],
           (void *)[store eventsMatchingPredicate:(NSPredicate *)@"x"]);
    EKCalendar *mine = [store defaultCalendarForNewEvents], *theirs = [other defaultCalendarForNewEvents];
    printf("two calendars: %d %s %s %d %d %lu\n", mine != theirs, [[mine title] UTF8String],
           [[mine calendarIdentifier] UTF8String], [[mine title] isEqual:[theirs title]], (int)[mine type],
           (unsigned long)[[store calendars] count]);
    const CGFloat *rgba = CGColorGetComponents([mine CGColor]);
    printf("colour: %.2f %.2f %.2f %.2f\n", rgba[0], rgba[1], rgba[2], rgba[3]);

    __block int calls = 0;
    [store requestAccessToEntityType:EKEntityTypeEvent completion:^(BOOL granted, NSError *e) {
        calls++;
        printf("access: granted %d error %p main %d\n", granted, (void *)e, [NSThread isMainThread]);
    }];
    printf("access requested: calls %d\n", calls);
    pass();
    printf("after a pass: calls %d\n", calls);
    reason_of("type 2", ^{ [store requestAccessToEntityType:2 completion:nil]; });
    reason_of("type -1", ^{ [store requestAccessToEntityType:(EKEntityType)-1 completion:nil]; });
    [store release];
    [other release];
}

static void event_cases(void) {
    EKEvent *e = [[EKEvent alloc] init];
    printf("new event: %p %p %p %p %d %d %p %p\n", (void *)[e title], (void *)[e startDate], (void *)[e calendar],
           (void *)[e eventIdentifier], [e isAllDay], [e hasRecurrenceRules], (void *)[e alarms],
           (void *)[e recurrenceRules]);
    NSMutableString *title = [NSMutableString stringWithString:@"Lunch"];
    [e setTitle:title];
    [title appendString:@" moved"];
    [e setLocation:@"Cafe"];
    printf("copies: %s %s\n", [[e title] UTF8String], [[e location] UTF8String]);
    [e setAllDay:(BOOL)0x100];
    printf("low byte: %d\n", [e isAllDay]);
    [e setAllDay:YES];
    printf("all day: %d\n", [e isAllDay]);

    EKAlarm *alarm = [EKAlarm alarmWithRelativeOffset:-900.0];
    [e addAlarm:alarm];
    [e addAlarm:alarm];
    printf("alarm twice: %lu\n", (unsigned long)[[e alarms] count]);
    unsigned long before = [alarm retainCount];
    [e removeAlarm:alarm];
    printf("removed: alarms %p, released once %d\n", (void *)[e alarms], [alarm retainCount] == before - 1);
    [e removeAlarm:alarm];
    printf("removed again changes nothing: %d\n", [alarm retainCount] == before - 1);
    [e addAlarm:nil];
    NSArray *with_nil = [e alarms];
    printf("nil entry: %lu\n", (unsigned long)[with_nil count]);
    [e setAlarms:[NSArray array]];
    printf("empty array: %p\n", (void *)[e alarms]);
    [e setAlarms:[NSArray arrayWithObjects:alarm, [EKAlarm alarmWithAbsoluteDate:at(5)], nil]];
    printf("set alarms: %lu\n", (unsigned long)[[e alarms] count]);
    [e setAlarms:nil];
    printf("nil array: %p\n", (void *)[e alarms]);

    EKRecurrenceRule *rule = [[EKRecurrenceRule alloc] initRecurrenceWithFrequency:3 interval:0 end:nil];
    [e addRecurrenceRule:rule];
    [e addRecurrenceRule:rule];
    [e removeRecurrenceRule:rule];
    printf("rule twice, removed once: %lu %d\n", (unsigned long)[[e recurrenceRules] count], [e hasRecurrenceRules]);
    [e removeRecurrenceRule:rule];
    printf("last rule removed: %d\n", [e hasRecurrenceRules]);
    [e release];
}

static void recurrence_cases(void) {
    reason_of("day 0", ^{ [EKRecurrenceDayOfWeek dayOfWeek:0]; });
    reason_of("day 8", ^{ [EKRecurrenceDayOfWeek dayOfWeek:8]; });
    reason_of("day -1", ^{ [EKRecurrenceDayOfWeek dayOfWeek:-1]; });
    EKRecurrenceDayOfWeek *d = [EKRecurrenceDayOfWeek dayOfWeek:7 weekNumber:-1];
    printf("day: %d %d\n", (int)[d dayOfTheWeek], (int)[d weekNumber]);
    reason_of("frequency 4", ^{ [[EKRecurrenceRule alloc] initRecurrenceWithFrequency:4 interval:1 end:nil]; });
    EKRecurrenceRule *r = [[EKRecurrenceRule alloc] initRecurrenceWithFrequency:3 interval:0 end:nil];
    printf("short rule: %d %d %p %p %p %p %p %p %p\n", (int)[r frequency], (int)[r interval], (void *)[r daysOfTheWeek],
           (void *)[r daysOfTheMonth], (void *)[r monthsOfTheYear], (void *)[r weeksOfTheYear],
           (void *)[r daysOfTheYear], (void *)[r setPositions], (void *)[r recurrenceEnd]);
    NSMutableArray *days = [NSMutableArray arrayWithObject:d];
    EKRecurrenceEnd *end = [EKRecurrenceEnd recurrenceEndWithOccurrenceCount:0];
    EKRecurrenceRule *full = [[EKRecurrenceRule alloc] initRecurrenceWithFrequency:1 interval:-2 daysOfTheWeek:days
        daysOfTheMonth:nil monthsOfTheYear:nil weeksOfTheYear:nil daysOfTheYear:nil setPositions:nil end:end];
    [days addObject:d];
    printf("long rule: %d %d %lu %d\n", (int)[full frequency], (int)[full interval],
           (unsigned long)[[full daysOfTheWeek] count], [full recurrenceEnd] == end);
    printf("end: %lu %p\n", (unsigned long)[end occurrenceCount], (void *)[end endDate]);
    unsigned long rc = [full retainCount];
    printf("copy is itself: %d %d\n", [full copy] == full, [full retainCount] == rc + 1);
    unsigned long end_rc = [end retainCount];
    [full setRecurrenceEnd:nil];
    printf("end cleared: %p released %d\n", (void *)[full recurrenceEnd], [end retainCount] == end_rc - 1);
    EKAlarm *absolute = [EKAlarm alarmWithAbsoluteDate:at(42)];
    printf("alarms: %.1f %.1f %p\n", [[EKAlarm alarmWithRelativeOffset:-900.0] relativeOffset],
           [absolute relativeOffset], (void *)[[EKAlarm alarmWithRelativeOffset:1] absoluteDate]);
    printf("absolute date: %.1f\n", [[absolute absoluteDate] timeIntervalSinceReferenceDate]);
}

static void calendar_cases(void) {
    EKEventStore *store = [[EKEventStore alloc] init];
    EKEventStore *other = [[EKEventStore alloc] init];
    NSString *sid = [store eventStoreIdentifier];
    printf("store identifier: %lu stable %d differs %d; sources %lu; commit %d\n", (unsigned long)[sid length],
           [[store eventStoreIdentifier] isEqual:sid], ![[other eventStoreIdentifier] isEqual:sid],
           (unsigned long)[[store sources] count], [store commit:NULL]);
    EKCalendar *own = [store defaultCalendarForNewEvents];
    printf("own calendar: immutable %d subscribed %d source %p availabilities %lu found %d\n", [own isImmutable],
           [own isSubscribed], (void *)[own source], (unsigned long)[own supportedEventAvailabilities],
           [store calendarWithIdentifier:[own calendarIdentifier]] == own);

    EKCalendar *mine = [EKCalendar calendarWithEventStore:store];
    printf("new calendar: %p %p\n", (void *)[mine title], (void *)[mine calendarIdentifier]);
    NSMutableString *name = [NSMutableString stringWithString:@"Trips"];
    [mine setTitle:name];
    [name appendString:@"!"];
    CGColorRef red = [[UIColor redColor] CGColor];
    [mine setCGColor:red];
    NSError *error = nil;
    BOOL ok = [store saveCalendar:mine commit:YES error:&error];
    printf("saved: %d %s; title %s; identifier %lu; colour kept %d; calendars %lu; found %d\n", ok,
           error_text(error), [[mine title] UTF8String], (unsigned long)[[mine calendarIdentifier] length],
           [mine CGColor] == red, (unsigned long)[[store calendars] count],
           [store calendarWithIdentifier:[mine calendarIdentifier]] == mine);
    [store saveCalendar:mine commit:YES error:NULL];
    printf("saved twice: calendars %lu; other store finds it %d\n", (unsigned long)[[store calendars] count],
           [other calendarWithIdentifier:[mine calendarIdentifier]] != nil);

    EKEvent *trip = event_from(store, 100, 200), *stay = event_from(store, 150, 300);
    [trip setCalendar:mine];
    [store saveEvent:trip span:EKSpanThisEvent commit:YES error:NULL];
    [store saveEvent:stay span:EKSpanThisEvent commit:NO error:NULL];
    NSString *trip_id = [trip eventIdentifier];
    NSPredicate *all = [store predicateForEventsWithStartDate:at(0) endDate:at(1000) calendars:nil];
    __block int seen = 0;
    [store enumerateEventsMatchingPredicate:all usingBlock:^(EKEvent *e, BOOL *stop) { seen++; }];
    __block int until_stop = 0;
    [store enumerateEventsMatchingPredicate:all usingBlock:^(EKEvent *e, BOOL *stop) {
        until_stop++;
        *stop = YES;
    }];
    printf("enumerated: %d; stopped after %d\n", seen, until_stop);

    ok = [store removeCalendar:mine commit:YES error:&error];
    printf("calendar removed: %d; its event gone %d; other event kept %d; calendars %lu\n", ok,
           [store eventWithIdentifier:trip_id] == nil, [store eventWithIdentifier:[stay eventIdentifier]] == stay,
           (unsigned long)[[store calendars] count]);
    error = nil;
    ok = [store removeCalendar:mine commit:YES error:&error];
    printf("removed again: %d %s\n", ok, error_text(error));
    error = nil;
    ok = [store removeCalendar:own commit:YES error:&error];
    printf("own calendar: %d %s\n", ok, error_text(error));
    error = nil;
    ok = [store saveCalendar:nil commit:YES error:&error];
    printf("nil calendar: %d %s\n", ok, error_text(error));
    error = nil;
    ok = [store saveCalendar:(EKCalendar *)stay commit:YES error:&error];
    printf("an event as calendar: %d %s; event kept %d\n", ok, error_text(error),
           [store eventWithIdentifier:[stay eventIdentifier]] == stay);
    error = nil;
    ok = [store removeEvent:stay span:EKSpanThisEvent commit:YES error:&error];
    printf("remove with commit: %d %s; found %p\n", ok, error_text(error),
           (void *)[store eventWithIdentifier:[stay eventIdentifier]]);
    [store reset];
    [store refreshSourcesIfNecessary];
    printf("notification: %s\n", [EKEventStoreChangedNotification UTF8String]);
    [store release];
    [other release];
}

static void item_cases(void) {
    EKEventStore *store = [[EKEventStore alloc] init];
    EKEvent *e = event_from(store, 100, 200);
    NSString *uuid = [e UUID];
    printf("uuid: %lu stable %d differs %d\n", (unsigned long)[uuid length], [[e UUID] isEqual:uuid],
           ![[event_from(store, 0, 1) UUID] isEqual:uuid]);
    printf("defaults: attendees %p %d alarms %d zone %p created %p modified %p availability %d status %d "
           "organizer %p detached %d refresh %d birthday %d\n",
           (void *)[e attendees], [e hasAttendees], [e hasAlarms], (void *)[e timeZone], (void *)[e creationDate],
           (void *)[e lastModifiedDate], (int)[e availability], (int)[e status], (void *)[e organizer], [e isDetached],
           [e refresh], (int)[e birthdayPersonID]);
    const char *notes_cases[] = {"nil", "empty", "text"};
    NSString *notes_values[] = {nil, @"", @"Bring maps"};
    for (int i = 0; i < 3; i++) {
        [e setNotes:notes_values[i]];
        printf("hasNotes %s: %d\n", notes_cases[i], [e hasNotes]);
    }
    [e addAlarm:[EKAlarm alarmWithRelativeOffset:-60]];
    [e setTimeZone:[NSTimeZone timeZoneWithName:@"Europe/Paris"]];
    [e setAvailability:EKEventAvailabilityTentative];
    printf("set: alarms %d zone %s availability %d\n", [e hasAlarms], [[[e timeZone] name] UTF8String],
           (int)[e availability]);
    double before = [NSDate timeIntervalSinceReferenceDate];
    [store saveEvent:e span:EKSpanThisEvent error:NULL];
    NSDate *created = [e creationDate];
    printf("saved: created %d modified %d\n", created && [created timeIntervalSinceReferenceDate] >= before - 1,
           [[e lastModifiedDate] timeIntervalSinceReferenceDate] >= [created timeIntervalSinceReferenceDate]);
    [store saveEvent:e span:EKSpanThisEvent error:NULL];
    printf("saved again: same creation date %d\n", [e creationDate] == created);

    EKEvent *early = event_from(nil, 50, 60), *same = event_from(nil, 100, 999);
    printf("compare start: %d %d %d\n", (int)[early compareStartDateWithEvent:e], (int)[same compareStartDateWithEvent:e],
           (int)[e compareStartDateWithEvent:early]);

    EKAlarm *alarm = [EKAlarm alarmWithRelativeOffset:-300];
    [alarm setAbsoluteDate:at(77)];
    printf("alarm made absolute: %.1f %.1f\n", [alarm relativeOffset], [[alarm absoluteDate] timeIntervalSinceReferenceDate]);
    EKAlarm *copy = [alarm copy];
    printf("alarm copy: new object %d same date %.1f\n", copy != alarm, [[copy absoluteDate] timeIntervalSinceReferenceDate]);
    [alarm setRelativeOffset:-120];
    printf("alarm made relative: %.1f %p; copy kept %.1f\n", [alarm relativeOffset], (void *)[alarm absoluteDate],
           [[copy absoluteDate] timeIntervalSinceReferenceDate]);
    [copy release];

    EKRecurrenceDayOfWeek *d = [[EKRecurrenceDayOfWeek alloc] initWithDayOfTheWeek:2 weekNumber:-1];
    printf("day from init: %d %d\n", (int)[d dayOfTheWeek], (int)[d weekNumber]);
    [d release];
    reason_of("init day 9", ^{ [[EKRecurrenceDayOfWeek alloc] initWithDayOfTheWeek:9 weekNumber:0]; });
    EKRecurrenceRule *r = [[EKRecurrenceRule alloc] initRecurrenceWithFrequency:0 interval:1 end:nil];
    printf("rule calendar: %s first day %d\n", [[r calendarIdentifier] UTF8String], (int)[r firstDayOfTheWeek]);
    [r release];
    [store release];
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    store_cases();
    event_cases();
    recurrence_cases();
    calendar_cases();
    item_cases();
    [pool release];
    return 0;
}
