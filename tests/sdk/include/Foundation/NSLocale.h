/* Guest SDK: calendars, date components, locales and number formatters. */
#ifndef _VH_NSLOCALE_H
#define _VH_NSLOCALE_H
#include <Foundation/Foundation.h>

enum {
    NSEraCalendarUnit = 2,
    NSYearCalendarUnit = 4,
    NSMonthCalendarUnit = 8,
    NSDayCalendarUnit = 16,
    NSHourCalendarUnit = 32,
    NSMinuteCalendarUnit = 64,
    NSSecondCalendarUnit = 128,
    NSWeekCalendarUnit = 256,
    NSWeekdayCalendarUnit = 512,
    NSWeekdayOrdinalCalendarUnit = 1024
};
typedef NSUInteger NSCalendarUnit;
enum { NSUndefinedDateComponent = 0x7fffffff };

extern NSString *const NSGregorianCalendar;

@interface NSDateComponents : NSObject
- (NSInteger)era;
- (NSInteger)year;
- (NSInteger)month;
- (NSInteger)day;
- (NSInteger)hour;
- (NSInteger)minute;
- (NSInteger)second;
- (NSInteger)week;
- (NSInteger)weekday;
- (NSInteger)weekdayOrdinal;
- (void)setEra:(NSInteger)v;
- (void)setYear:(NSInteger)v;
- (void)setMonth:(NSInteger)v;
- (void)setDay:(NSInteger)v;
- (void)setHour:(NSInteger)v;
- (void)setMinute:(NSInteger)v;
- (void)setSecond:(NSInteger)v;
- (void)setWeek:(NSInteger)v;
- (void)setWeekday:(NSInteger)v;
- (void)setWeekdayOrdinal:(NSInteger)v;
@end

@interface NSCalendar : NSObject
+ (id)currentCalendar;
+ (id)autoupdatingCurrentCalendar;
- (id)initWithCalendarIdentifier:(NSString *)identifier;
- (NSDateComponents *)components:(NSUInteger)unitFlags fromDate:(NSDate *)date;
- (NSDate *)dateFromComponents:(NSDateComponents *)comps;
- (NSDate *)dateByAddingComponents:(NSDateComponents *)comps toDate:(NSDate *)date options:(NSUInteger)opts;
- (NSDateComponents *)components:(NSUInteger)unitFlags fromDate:(NSDate *)startingDate
                          toDate:(NSDate *)resultDate options:(NSUInteger)opts;
@end

extern NSString *const NSLocaleIdentifier;
extern NSString *const NSLocaleLanguageCode;
extern NSString *const NSLocaleCountryCode;
extern NSString *const NSLocaleCurrencyCode;
extern NSString *const NSLocaleCurrencySymbol;

@interface NSLocale : NSObject
+ (id)currentLocale;
+ (id)systemLocale;
+ (id)autoupdatingCurrentLocale;
+ (NSArray *)preferredLanguages;
+ (id)localeWithLocaleIdentifier:(NSString *)identifier;
- (id)initWithLocaleIdentifier:(NSString *)identifier;
- (NSString *)localeIdentifier;
- (id)objectForKey:(id)key;
- (NSString *)displayNameForKey:(id)key value:(id)value;
@end

enum {
    NSNumberFormatterNoStyle = 0,
    NSNumberFormatterDecimalStyle = 1,
    NSNumberFormatterCurrencyStyle = 2,
    NSNumberFormatterPercentStyle = 3,
    NSNumberFormatterScientificStyle = 4,
    NSNumberFormatterSpellOutStyle = 5
};
typedef NSUInteger NSNumberFormatterStyle;

@interface NSNumberFormatter : NSFormatter
- (void)setNumberStyle:(NSNumberFormatterStyle)style;
- (void)setMinimumFractionDigits:(NSUInteger)n;
- (void)setMaximumFractionDigits:(NSUInteger)n;
- (void)setUsesGroupingSeparator:(BOOL)b;
- (void)setCurrencyCode:(NSString *)code;
- (void)setCurrencySymbol:(NSString *)symbol;
- (void)setLocale:(NSLocale *)locale;
- (NSString *)stringFromNumber:(NSNumber *)number;
- (NSNumber *)numberFromString:(NSString *)string;
@end
@interface NSCalendar (Members)
- (NSString *)calendarIdentifier;
- (NSUInteger)firstWeekday;
- (NSUInteger)minimumDaysInFirstWeek;
- (id)locale;
- (id)timeZone;
@end

#endif
