/* Saves n new events into a fresh store, then searches them once. */
#import <EventKit/EventKit.h>

void bench_save(unsigned n) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    EKEventStore *store = [[EKEventStore alloc] init];
    NSDate *start = [NSDate dateWithTimeIntervalSinceReferenceDate:0];
    NSDate *end = [NSDate dateWithTimeIntervalSinceReferenceDate:3600];
    for (unsigned i = 0; i < n; i++) {
        EKEvent *e = [[EKEvent alloc] init];
        [e setStartDate:start];
        [e setEndDate:end];
        [store saveEvent:e span:EKSpanThisEvent error:NULL];
        [e release];
    }
    [store eventsMatchingPredicate:[store predicateForEventsWithStartDate:start endDate:end calendars:nil]];
    [store release];
    [pool release];
}

int main(void) { return 0; }
