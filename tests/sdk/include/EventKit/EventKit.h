// EventKit: the event store, calendars, events, alarms and recurrence rules.
#import <Foundation/Foundation.h>
#import <CoreGraphics/CoreGraphics.h>

// These values are plain numbers, not bits, so they cannot be combined to ask for events and
// reminders in one call.
typedef NSUInteger EKEntityType;
enum { EKEntityTypeEvent = 0, EKEntityTypeReminder = 1 };
typedef NSInteger EKAuthorizationStatus;
enum { EKAuthorizationStatusAuthorized = 3 };
typedef NSInteger EKSpan;
// The span matters for repeating events: it decides whether a save or removal touches one
// occurrence or that one and those after it.
enum { EKSpanThisEvent = 0, EKSpanFutureEvents = 1 };
typedef NSInteger EKRecurrenceFrequency;
// Daily is 0, so a zeroed variable reads as a daily rule. The interval multiplies the frequency:
// weekly with interval 2 means every second week.
enum { EKRecurrenceFrequencyDaily = 0, EKRecurrenceFrequencyWeekly, EKRecurrenceFrequencyMonthly,
       EKRecurrenceFrequencyYearly };
// The numbers are written out with gaps because they have to equal the platform's own codes; they
// have meaning only under EKErrorDomain.
enum { EKErrorNoCalendar = 1, EKErrorNoEndDate = 3, EKErrorObjectBelongsToDifferentStore = 11,
       EKErrorSourceDoesNotAllowCalendarAddDelete = 17 };
typedef NSInteger EKEventAvailability;
// Counting starts at -1, so busy is 0, free 1, tentative 2 and unavailable 3. Not-supported is
// therefore nonzero and passes a plain truth test.
enum { EKEventAvailabilityNotSupported = -1, EKEventAvailabilityBusy = 0, EKEventAvailabilityFree,
       EKEventAvailabilityTentative, EKEventAvailabilityUnavailable };
typedef NSUInteger EKCalendarEventAvailabilityMask;
// Each bit is 1 shifted by the matching EKEventAvailability value: tentative is 2 there and 1 << 2
// = 4 here. Do that shift before testing an availability against the mask, and leave out
// not-supported, whose -1 cannot be shifted.
enum { EKCalendarEventAvailabilityNone = 0, EKCalendarEventAvailabilityBusy = 1 << 0,
       EKCalendarEventAvailabilityFree = 1 << 1, EKCalendarEventAvailabilityTentative = 1 << 2,
       EKCalendarEventAvailabilityUnavailable = 1 << 3 };
typedef NSInteger EKEventStatus;
// Confirmed is 1, tentative 2 and canceled 3. Status is about whether the event goes ahead, and
// availability about how its time shows in scheduling, so the two tentative constants are not
// interchangeable.
enum { EKEventStatusNone = 0, EKEventStatusConfirmed, EKEventStatusTentative, EKEventStatusCanceled };

extern NSString *const EKErrorDomain;
// Posted when the calendar data changes, including from outside the app. Events already fetched
// may then be stale and should be refreshed or fetched again.
extern NSString *const EKEventStoreChangedNotification;

@class EKEventStore, EKSource, EKParticipant;

// A calendar belongs to the store it was created with, and edits to it last only once that store
// saves it. Being immutable concerns the calendar's own properties, while allowing content
// modifications concerns the events inside it.
@interface EKCalendar : NSObject
+ (EKCalendar *)calendarWithEventStore:(EKEventStore *)eventStore;
- (void)setTitle:(NSString *)title;
- (void)setCGColor:(CGColorRef)color;
- (BOOL)isImmutable;
- (BOOL)isSubscribed;
- (EKSource *)source;
- (EKCalendarEventAvailabilityMask)supportedEventAvailabilities;
- (NSString *)title;
- (NSString *)calendarIdentifier;
- (NSInteger)type;
- (BOOL)allowsContentModifications;
- (CGColorRef)CGColor;
@end

@interface EKAlarm : NSObject
+ (EKAlarm *)alarmWithRelativeOffset:(NSTimeInterval)offset;
+ (EKAlarm *)alarmWithAbsoluteDate:(NSDate *)date;
- (NSTimeInterval)relativeOffset;
- (NSDate *)absoluteDate;
- (void)setRelativeOffset:(NSTimeInterval)offset;
- (void)setAbsoluteDate:(NSDate *)date;
// An alarm is either relative or absolute. The relative offset is in seconds from the event's
// start and is negative for earlier times: -900 fires 15 minutes before.
@end

@interface EKRecurrenceEnd : NSObject <NSCopying>
+ (id)recurrenceEndWithEndDate:(NSDate *)endDate;
+ (id)recurrenceEndWithOccurrenceCount:(NSUInteger)count;
- (NSDate *)endDate;
- (NSUInteger)occurrenceCount;
// A rule ends by date or by count, not both. An occurrence count of 0 means the end is set by
// date.
@end

@interface EKRecurrenceDayOfWeek : NSObject <NSCopying>
+ (id)dayOfWeek:(NSInteger)dayOfTheWeek;
+ (id)dayOfWeek:(NSInteger)dayOfTheWeek weekNumber:(NSInteger)weekNumber;
- (id)initWithDayOfTheWeek:(NSInteger)dayOfTheWeek weekNumber:(NSInteger)weekNumber;
- (NSInteger)dayOfTheWeek;
- (NSInteger)weekNumber;
// Days run from 1 for Sunday to 7 for Saturday. Week number 0 means every such week, and negative
// numbers count from the end: day 6 with week -1 in a monthly rule is the last Friday.
@end

@interface EKRecurrenceRule : NSObject <NSCopying>
- (id)initRecurrenceWithFrequency:(EKRecurrenceFrequency)type interval:(NSInteger)interval end:(EKRecurrenceEnd *)end;
- (id)initRecurrenceWithFrequency:(EKRecurrenceFrequency)type
                         interval:(NSInteger)interval
                    daysOfTheWeek:(NSArray *)days
                   daysOfTheMonth:(NSArray *)monthDays
                  monthsOfTheYear:(NSArray *)months
                   weeksOfTheYear:(NSArray *)weeksOfTheYear
                    daysOfTheYear:(NSArray *)daysOfTheYear
                     setPositions:(NSArray *)setPositions
                              end:(EKRecurrenceEnd *)end;
- (EKRecurrenceFrequency)frequency;
- (NSInteger)interval;
- (NSArray *)daysOfTheWeek;
- (NSArray *)daysOfTheMonth;
- (NSArray *)monthsOfTheYear;
- (NSArray *)weeksOfTheYear;
- (NSArray *)daysOfTheYear;
- (NSArray *)setPositions;
- (EKRecurrenceEnd *)recurrenceEnd;
- (void)setRecurrenceEnd:(EKRecurrenceEnd *)end;
- (NSString *)calendarIdentifier;
- (NSInteger)firstDayOfTheWeek;
// Set positions pick from the days the other arrays produce: a monthly rule listing Monday to
// Friday with position -1 gives the last weekday of the month. Apart from its end, a rule has no
// setters, so changing it means building a new one.
@end

@interface EKCalendarItem : NSObject
- (NSString *)UUID;
- (NSString *)title;
- (void)setTitle:(NSString *)title;
- (NSString *)location;
- (void)setLocation:(NSString *)location;
- (NSString *)notes;
- (void)setNotes:(NSString *)notes;
- (BOOL)hasNotes;
- (NSURL *)URL;
- (void)setURL:(NSURL *)url;
- (NSTimeZone *)timeZone;
- (void)setTimeZone:(NSTimeZone *)timeZone;
- (EKCalendar *)calendar;
- (void)setCalendar:(EKCalendar *)calendar;
- (NSDate *)creationDate;
- (NSDate *)lastModifiedDate;
- (NSArray *)attendees;
- (BOOL)hasAttendees;
- (NSArray *)alarms;
- (void)setAlarms:(NSArray *)alarms;
- (BOOL)hasAlarms;
- (void)addAlarm:(EKAlarm *)alarm;
- (void)removeAlarm:(EKAlarm *)alarm;
- (NSArray *)recurrenceRules;
- (void)setRecurrenceRules:(NSArray *)rules;
- (BOOL)hasRecurrenceRules;
- (void)addRecurrenceRule:(EKRecurrenceRule *)rule;
- (void)removeRecurrenceRule:(EKRecurrenceRule *)rule;
// The setters change only the object in memory; for an event, the store's save call is what makes
// them last.
@end

@interface EKEvent : EKCalendarItem
+ (EKEvent *)eventWithEventStore:(EKEventStore *)store;
- (NSDate *)startDate;
- (void)setStartDate:(NSDate *)date;
- (NSDate *)endDate;
- (void)setEndDate:(NSDate *)date;
- (BOOL)isAllDay;
- (void)setAllDay:(BOOL)allDay;
- (NSString *)eventIdentifier;
- (EKEventAvailability)availability;
- (void)setAvailability:(EKEventAvailability)availability;
- (NSComparisonResult)compareStartDateWithEvent:(EKEvent *)other;
- (EKParticipant *)organizer;
- (EKEventStatus)status;
- (BOOL)isDetached;
- (BOOL)refresh;
- (NSInteger)birthdayPersonID;
// Give an event a calendar, a start and an end before saving; lacking a calendar or an end date is
// reported with the matching EKError code.
@end

typedef void (^EKEventStoreRequestAccessCompletionHandler)(BOOL granted, NSError *error);

// Request access first, and wait for the completion block before fetching or saving. Fetches take
// a predicate built by the store itself, where nil calendars means all calendars. Judge a save or
// removal by its BOOL result, and read the error only when that is NO.
@interface EKEventStore : NSObject
+ (EKAuthorizationStatus)authorizationStatusForEntityType:(EKEntityType)entityType;
- (void)requestAccessToEntityType:(EKEntityType)entityType completion:(EKEventStoreRequestAccessCompletionHandler)completion;
- (EKCalendar *)defaultCalendarForNewEvents;
- (NSArray *)calendars;
- (BOOL)saveEvent:(EKEvent *)event span:(EKSpan)span error:(NSError **)error;
- (BOOL)removeEvent:(EKEvent *)event span:(EKSpan)span error:(NSError **)error;
- (EKEvent *)eventWithIdentifier:(NSString *)identifier;
- (NSPredicate *)predicateForEventsWithStartDate:(NSDate *)startDate endDate:(NSDate *)endDate calendars:(NSArray *)calendars;
- (NSArray *)eventsMatchingPredicate:(NSPredicate *)predicate;
- (void)enumerateEventsMatchingPredicate:(NSPredicate *)predicate usingBlock:(void (^)(EKEvent *event, BOOL *stop))block;
- (BOOL)saveEvent:(EKEvent *)event span:(EKSpan)span commit:(BOOL)commit error:(NSError **)error;
- (BOOL)removeEvent:(EKEvent *)event span:(EKSpan)span commit:(BOOL)commit error:(NSError **)error;
- (NSString *)eventStoreIdentifier;
- (NSArray *)sources;
- (EKSource *)sourceWithIdentifier:(NSString *)identifier;
- (EKCalendar *)calendarWithIdentifier:(NSString *)identifier;
- (BOOL)saveCalendar:(EKCalendar *)calendar commit:(BOOL)commit error:(NSError **)error;
- (BOOL)removeCalendar:(EKCalendar *)calendar commit:(BOOL)commit error:(NSError **)error;
- (BOOL)commit:(NSError **)error;
- (void)reset;
- (void)refreshSourcesIfNecessary;
// Passing NO for commit queues a change until commit: is called, which lets many edits be written
// in one go; reset discards those still waiting. The save and remove calls without a commit
// argument write at once.
@end
