/* Guest SDK: dates, time zones and date formatters. */
#ifndef _VH_NSDATE_H
#define _VH_NSDATE_H
#include <Foundation/Foundation.h>

/* Represents moments in time, the zones that give them a local clock reading, and the formatters
   that turn them into text and back. A date is only a count of seconds and holds no zone or
   calendar. Those enter when a date formatter, set up with a zone, locale, calendar and either
   styles or a pattern, converts it. The same date can therefore print differently from two
   formatters. */
@class NSTimeZone, NSLocale, NSCalendar;

/* Seconds from the start of 1970 to the reference date, the start of 2001 in GMT: 31 years with 8
   leap days are 11323 days, times 86400. Add it to a reference-based interval to get a 1970-based
   one. */
#define NSTimeIntervalSince1970 978307200.0

/* The class method timeIntervalSinceReferenceDate reads the current clock, while the instance
   method of that name reads the receiver. Intervals are signed, so timeIntervalSinceNow is
   negative for a past date. */
@interface NSDate : NSObject <NSCopying>
+ (id)date;
+ (id)dateWithTimeIntervalSinceNow:(NSTimeInterval)secs;
+ (id)dateWithTimeIntervalSince1970:(NSTimeInterval)secs;
+ (id)dateWithTimeIntervalSinceReferenceDate:(NSTimeInterval)secs;
+ (id)distantFuture;
+ (id)distantPast;
+ (NSTimeInterval)timeIntervalSinceReferenceDate;
- (id)init;
- (id)initWithTimeIntervalSinceNow:(NSTimeInterval)secs;
- (id)initWithTimeIntervalSince1970:(NSTimeInterval)secs;
- (id)initWithTimeIntervalSinceReferenceDate:(NSTimeInterval)secs;
- (NSTimeInterval)timeIntervalSinceReferenceDate;
- (NSTimeInterval)timeIntervalSince1970;
- (NSTimeInterval)timeIntervalSinceNow;
- (NSTimeInterval)timeIntervalSinceDate:(NSDate *)other;
- (id)dateByAddingTimeInterval:(NSTimeInterval)secs;
- (id)addTimeInterval:(NSTimeInterval)secs;
- (NSComparisonResult)compare:(NSDate *)other;
- (NSDate *)earlierDate:(NSDate *)other;
- (NSDate *)laterDate:(NSDate *)other;
- (BOOL)isEqualToDate:(NSDate *)other;
- (NSString *)descriptionWithLocale:(id)locale;
/* Dates are immutable: both adding methods return another date, and a caller that ignores the
   result has changed nothing. */
@end

@interface NSTimeZone : NSObject <NSCopying>
+ (NSTimeZone *)systemTimeZone;
+ (NSTimeZone *)localTimeZone;
+ (NSTimeZone *)defaultTimeZone;
+ (void)setDefaultTimeZone:(NSTimeZone *)zone;
+ (void)resetSystemTimeZone;
+ (id)timeZoneWithName:(NSString *)name;
+ (id)timeZoneForSecondsFromGMT:(NSInteger)seconds;
+ (id)timeZoneWithAbbreviation:(NSString *)abbreviation;
+ (NSArray *)knownTimeZoneNames;
- (id)initWithName:(NSString *)name;
- (NSString *)name;
- (NSString *)abbreviation;
- (NSString *)abbreviationForDate:(NSDate *)date;
- (NSInteger)secondsFromGMT;
- (NSInteger)secondsFromGMTForDate:(NSDate *)date;
- (BOOL)isDaylightSavingTime;
- (BOOL)isDaylightSavingTimeForDate:(NSDate *)date;
- (BOOL)isEqualToTimeZone:(NSTimeZone *)zone;
+ (NSDictionary *)abbreviationDictionary;
+ (void)setAbbreviationDictionary:(NSDictionary *)dict;
+ (NSString *)timeZoneDataVersion;
+ (id)timeZoneWithName:(NSString *)name data:(NSData *)data;
- (id)initWithName:(NSString *)name data:(NSData *)data;
- (NSData *)data;
- (NSTimeInterval)daylightSavingTimeOffset;
- (NSTimeInterval)daylightSavingTimeOffsetForDate:(NSDate *)date;
- (NSDate *)nextDaylightSavingTimeTransition;
- (NSDate *)nextDaylightSavingTimeTransitionAfterDate:(NSDate *)date;
- (NSString *)localizedName:(NSInteger)style locale:(NSLocale *)locale;
/* Offsets are positive east of GMT, so one hour ahead is 3600, and they include daylight saving.
   The forms without a date answer for the present moment; use the ForDate: forms for other dates,
   as the offset may differ. */
@end
enum {
    /* These are the values for the style argument of localizedName:locale:. Adding 1 selects the
       short name and adding 2 the daylight saving name, so 3 is both. */
    NSTimeZoneNameStyleStandard = 0,
    NSTimeZoneNameStyleShortStandard = 1,
    NSTimeZoneNameStyleDaylightSaving = 2,
    NSTimeZoneNameStyleShortDaylightSaving = 3
};

@interface NSFormatter : NSObject <NSCopying>
- (NSString *)stringForObjectValue:(id)obj;
- (NSString *)editingStringForObjectValue:(id)obj;
- (id)attributedStringForObjectValue:(id)obj withDefaultAttributes:(id)attrs;
- (BOOL)isPartialStringValid:(NSString *)partialString newEditingString:(NSString **)newString
            errorDescription:(NSString **)error;
- (BOOL)isPartialStringValid:(NSString **)partialStringPtr proposedSelectedRange:(NSRange *)proposedSelRangePtr
              originalString:(NSString *)origString originalSelectedRange:(NSRange)origSelRange
            errorDescription:(NSString **)error;
/* The longer check receives the text and selection by pointer, so it can correct both, while the
   shorter one hands a replacement back through newString. */
@end

enum {
    /* Date and time styles are set separately, and this value leaves its part out: a short date
       style with no time style prints only the date. */
    NSDateFormatterNoStyle = 0,
    NSDateFormatterShortStyle = 1,
    NSDateFormatterMediumStyle = 2,
    NSDateFormatterLongStyle = 3,
    NSDateFormatterFullStyle = 4
};
typedef NSUInteger NSDateFormatterStyle;
enum { NSDateFormatterBehaviorDefault = 0, NSDateFormatterBehavior10_0 = 1000, NSDateFormatterBehavior10_4 = 1040 };
typedef NSUInteger NSDateFormatterBehavior;

/* A pattern given to setDateFormat: is used in place of the styles. Text that doesn't fit gives a
   nil date. Parsing depends on locale and zone, so set both for text in a fixed format. */
@interface NSDateFormatter : NSFormatter
+ (NSString *)localizedStringFromDate:(NSDate *)date dateStyle:(NSDateFormatterStyle)ds timeStyle:(NSDateFormatterStyle)ts;
- (NSString *)dateFormat;
- (void)setDateFormat:(NSString *)format;
- (NSDateFormatterStyle)dateStyle;
- (void)setDateStyle:(NSDateFormatterStyle)style;
- (NSDateFormatterStyle)timeStyle;
- (void)setTimeStyle:(NSDateFormatterStyle)style;
- (NSTimeZone *)timeZone;
- (void)setTimeZone:(NSTimeZone *)zone;
- (id)locale;
- (void)setLocale:(id)locale;
- (id)calendar;
- (void)setCalendar:(id)calendar;
- (BOOL)isLenient;
- (void)setLenient:(BOOL)lenient;
- (NSDateFormatterBehavior)formatterBehavior;
- (void)setFormatterBehavior:(NSDateFormatterBehavior)behavior;
- (NSString *)AMSymbol;
- (void)setAMSymbol:(NSString *)symbol;
- (NSString *)PMSymbol;
- (void)setPMSymbol:(NSString *)symbol;
- (NSString *)stringFromDate:(NSDate *)date;
- (NSDate *)dateFromString:(NSString *)string;
+ (NSString *)dateFormatFromTemplate:(NSString *)tmplate options:(NSUInteger)opts locale:(id)locale;
+ (NSDateFormatterBehavior)defaultFormatterBehavior;
+ (void)setDefaultFormatterBehavior:(NSDateFormatterBehavior)behavior;
/* The arrays are indexed from 0 while calendar components count from 1: March is month 3 but index
   2. As the properties copy, changing a mutable array after setting it has no effect on the
   formatter. */
@property (copy) NSArray *eraSymbols, *longEraSymbols, *monthSymbols, *shortMonthSymbols, *veryShortMonthSymbols;
/* Standalone names are for a month shown without a day, since some languages use a different word
   form there. */
@property (copy) NSArray *standaloneMonthSymbols, *shortStandaloneMonthSymbols, *veryShortStandaloneMonthSymbols;
@property (copy) NSArray *weekdaySymbols, *shortWeekdaySymbols, *veryShortWeekdaySymbols;
@property (copy) NSArray *standaloneWeekdaySymbols, *shortStandaloneWeekdaySymbols, *veryShortStandaloneWeekdaySymbols;
@property (copy) NSArray *quarterSymbols, *shortQuarterSymbols, *standaloneQuarterSymbols, *shortStandaloneQuarterSymbols;
/* The first date opens the hundred years in which two-digit years are placed: starting at 1950, 50
   is read as 1950 and 49 as 2049. */
@property (copy) NSDate *twoDigitStartDate, *gregorianStartDate, *defaultDate;
/* Relative formatting replaces nearby dates with words such as today, where the locale has them. */
@property BOOL generatesCalendarDates, doesRelativeDateFormatting;
@end

#endif
