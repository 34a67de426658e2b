// EventKit: the event store, calendars, events, alarms and recurrence rules.
#import <Foundation/Foundation.h>
#import <CoreGraphics/CoreGraphics.h>

typedef NSUInteger EKEntityType;
enum { EKEntityTypeEvent = 0, EKEntityTypeReminder = 1 };
typedef NSInteger EKAuthorizationStatus;
enum { EKAuthorizationStatusAuthorized = 3 };
typedef NSInteger EKSpan;
enum { EKSpanThisEvent = 0, EKSpanFutureEvents = 1 };
typedef NSInteger EKRecurrenceFrequency;
enum { EKRecurrenceFrequencyDaily = 0, EKRecurrenceFrequencyWeekly, EKRecurrenceFrequencyMonthly,
       EKRecurrenceFrequencyYearly };
enum { EKErrorNoStartDate = 3, EKErrorEventNotMutable = 11 };

extern NSString *const EKErrorDomain;

@interface EKCalendar : NSObject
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
@end

@interface EKRecurrenceEnd : NSObject <NSCopying>
+ (id)recurrenceEndWithEndDate:(NSDate *)endDate;
+ (id)recurrenceEndWithOccurrenceCount:(NSUInteger)count;
- (NSDate *)endDate;
- (NSUInteger)occurrenceCount;
@end

@interface EKRecurrenceDayOfWeek : NSObject <NSCopying>
+ (id)dayOfWeek:(NSInteger)dayOfTheWeek;
+ (id)dayOfWeek:(NSInteger)dayOfTheWeek weekNumber:(NSInteger)weekNumber;
- (NSInteger)dayOfTheWeek;
- (NSInteger)weekNumber;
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
@end

@class EKEventStore;

@interface EKCalendarItem : NSObject
@end

@interface EKEvent : EKCalendarItem
+ (EKEvent *)eventWithEventStore:(EKEventStore *)store;
- (NSString *)title;
- (void)setTitle:(NSString *)title;
- (NSString *)location;
- (void)setLocation:(NSString *)location;
- (NSString *)notes;
- (void)setNotes:(NSString *)notes;
- (NSDate *)startDate;
- (void)setStartDate:(NSDate *)date;
- (NSDate *)endDate;
- (void)setEndDate:(NSDate *)date;
- (NSURL *)URL;
- (void)setURL:(NSURL *)url;
- (EKCalendar *)calendar;
- (void)setCalendar:(EKCalendar *)calendar;
- (BOOL)isAllDay;
- (void)setAllDay:(BOOL)allDay;
- (NSString *)eventIdentifier;
- (NSArray *)alarms;
- (void)setAlarms:(NSArray *)alarms;
- (void)addAlarm:(EKAlarm *)alarm;
- (void)removeAlarm:(EKAlarm *)alarm;
- (NSArray *)recurrenceRules;
- (void)setRecurrenceRules:(NSArray *)rules;
- (BOOL)hasRecurrenceRules;
- (void)addRecurrenceRule:(EKRecurrenceRule *)rule;
- (void)removeRecurrenceRule:(EKRecurrenceRule *)rule;
@end

typedef void (^EKEventStoreRequestAccessCompletionHandler)(BOOL granted, NSError *error);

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
@end
