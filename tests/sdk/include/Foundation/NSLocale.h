/* Guest SDK: calendars, date components, locales and number formatters. */
#ifndef _VH_NSLOCALE_H
#define _VH_NSLOCALE_H
#include <Foundation/Foundation.h>

/* Declares the calendar, locale and number formatting interfaces that guest code compiles against.
   Unit masks choose which fields a calendar works on, and NSDateComponents carries those fields
   between the caller and NSCalendar, which turns a date into components and components into a
   date. NSLocale answers key lookups about regional conventions, and both the calendar and the
   number formatter accept one. Enumerator values are built into callers as plain integers, so
   changing one means rebuilding everything that uses it. */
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
    NSWeekdayOrdinalCalendarUnit = 1024,
    NSQuarterCalendarUnit = 2048,
    NSWeekOfMonthCalendarUnit = 4096,
    NSWeekOfYearCalendarUnit = 8192,
    NSYearForWeekOfYearCalendarUnit = 16384,
    /* The last two bits select the object fields calendar and timeZone instead of a number. 1 <<
       20 is 1048576, well clear of 16384, the highest numeric unit. */
    NSCalendarCalendarUnit = 1 << 20,
    NSTimeZoneCalendarUnit = 1 << 21
};
/* Holds an OR of the unit bits: year, month and day together are 4 | 8 | 16 = 28. */
typedef NSUInteger NSCalendarUnit;
/* Marks a component that was not set. Zero cannot do this job, since hour 0 and second 0 are
   valid. Compare against it before doing arithmetic on a field. */
enum { NSUndefinedDateComponent = 0x7fffffff };

extern NSString *const NSGregorianCalendar;

/* NSDateComponents has a calendar property, so the class name must be known before its own
   interface appears. */
@class NSCalendar;
/* A mutable set of fields that a calendar has to interpret. The same object can describe a point
   in time or a length of time: in dateByAddingComponents:toDate:options: a day of 1 means one day
   later, not the first of the month. */
@interface NSDateComponents : NSObject <NSCopying>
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
/* The year that owns a week can differ from the calendar year: by ISO rules 1 January 2021 lies in
   week 53 of 2020. Pair weekOfYear with yearForWeekOfYear, not with year. */
@property NSInteger quarter, weekOfMonth, weekOfYear, yearForWeekOfYear;
@property (copy) NSCalendar *calendar;
@property (copy) NSTimeZone *timeZone;
- (NSDate *)date;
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
/* Each further name repeats *const because the star and the const bind to a single declarator,
   while extern covers the whole line. */
extern NSString *const NSLocaleScriptCode, *const NSLocaleVariantCode, *const NSLocaleDecimalSeparator;
extern NSString *const NSLocaleGroupingSeparator, *const NSLocaleUsesMetricSystem, *const NSLocaleMeasurementSystem;
extern NSString *const NSLocaleCalendar, *const NSLocaleQuotationBeginDelimiterKey, *const NSLocaleQuotationEndDelimiterKey;
extern NSString *const NSLocaleAlternateQuotationBeginDelimiterKey, *const NSLocaleAlternateQuotationEndDelimiterKey;
extern NSString *const NSCurrentLocaleDidChangeNotification, *const NSSystemTimeZoneDidChangeNotification;
/* Calendar identifiers, passed to initWithCalendarIdentifier: in the same way as
   NSGregorianCalendar. */
extern NSString *const NSBuddhistCalendar, *const NSChineseCalendar, *const NSHebrewCalendar, *const NSIslamicCalendar;
extern NSString *const NSIslamicCivilCalendar, *const NSJapaneseCalendar, *const NSRepublicOfChinaCalendar;
extern NSString *const NSPersianCalendar, *const NSIndianCalendar, *const NSISO8601Calendar;
/* These are exception names, not locale keys; a handler compares them with the name of a caught
   NSException. */
extern NSString *const NSDecimalNumberExactnessException, *const NSDecimalNumberOverflowException;
extern NSString *const NSDecimalNumberUnderflowException, *const NSDecimalNumberDivideByZeroException;
/* Keys for objectForKey:. For en_US the language code is "en", the country code "US" and the
   currency code "USD". */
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
+ (NSArray *)availableLocaleIdentifiers;
+ (NSArray *)ISOLanguageCodes;
+ (NSArray *)ISOCountryCodes;
+ (NSArray *)ISOCurrencyCodes;
+ (NSArray *)commonISOCurrencyCodes;
+ (NSString *)canonicalLocaleIdentifierFromString:(NSString *)string;
+ (NSString *)canonicalLanguageIdentifierFromString:(NSString *)string;
+ (NSDictionary *)componentsFromLocaleIdentifier:(NSString *)string;
+ (NSString *)localeIdentifierFromComponents:(NSDictionary *)dict;
+ (NSUInteger)characterDirectionForLanguage:(NSString *)isoLangCode;
+ (NSUInteger)lineDirectionForLanguage:(NSString *)isoLangCode;
+ (NSString *)localeIdentifierFromWindowsLocaleCode:(uint32_t)lcid;
+ (uint32_t)windowsLocaleCodeFromLocaleIdentifier:(NSString *)localeIdentifier;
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
enum {
    NSNumberFormatterBehaviorDefault = 0,
    NSNumberFormatterBehavior10_4 = 1040
};
typedef NSUInteger NSNumberFormatterBehavior;
enum {
    /* Decides where padding goes when the text is shorter than formatWidth. With width 6, padding
       "*" and prefix "$", 42 becomes "***$42" before the prefix and "$***42" after it. */
    NSNumberFormatterPadBeforePrefix = 0,
    NSNumberFormatterPadAfterPrefix = 1,
    NSNumberFormatterPadBeforeSuffix = 2,
    NSNumberFormatterPadAfterSuffix = 3
};
typedef NSUInteger NSNumberFormatterPadPosition;
enum {
    /* Down and up are relative to zero, while floor and ceiling are relative to the number line.
       Rounding -2.5 to an integer gives -2 for ceiling, down, half even and half down, and -3 for
       floor, up and half up. */
    NSNumberFormatterRoundCeiling = 0,
    NSNumberFormatterRoundFloor = 1,
    NSNumberFormatterRoundDown = 2,
    NSNumberFormatterRoundUp = 3,
    NSNumberFormatterRoundHalfEven = 4,
    NSNumberFormatterRoundHalfDown = 5,
    NSNumberFormatterRoundHalfUp = 6
};
typedef NSUInteger NSNumberFormatterRoundingMode;

@interface NSNumberFormatter : NSFormatter
+ (NSString *)localizedStringFromNumber:(NSNumber *)num numberStyle:(NSNumberFormatterStyle)nstyle;
+ (NSNumberFormatterBehavior)defaultFormatterBehavior;
+ (void)setDefaultFormatterBehavior:(NSNumberFormatterBehavior)behavior;
- (NSString *)stringFromNumber:(NSNumber *)number;
- (NSNumber *)numberFromString:(NSString *)string;
- (BOOL)getObjectValue:(id *)obj forString:(NSString *)string range:(NSRange *)rangep error:(NSError **)error;
/* Choose the style before adjusting separators, symbols or digit counts, because a style brings
   its own set of defaults for them. */
@property NSNumberFormatterStyle numberStyle;
@property NSNumberFormatterBehavior formatterBehavior;
@property (copy) NSLocale *locale;
/* When set, parsing yields NSDecimalNumber objects, which hold a decimal such as 0.1 exactly where
   a binary double cannot. */
@property BOOL generatesDecimalNumbers;
@property (copy) NSString *negativeFormat, *positiveFormat;
@property (copy) NSDictionary *textAttributesForNegativeValues, *textAttributesForPositiveValues;
@property (copy) NSDictionary *textAttributesForZero, *textAttributesForNil, *textAttributesForNotANumber;
@property (copy) NSDictionary *textAttributesForPositiveInfinity, *textAttributesForNegativeInfinity;
@property BOOL allowsFloats, alwaysShowsDecimalSeparator, usesGroupingSeparator, usesSignificantDigits;
@property (copy) NSString *decimalSeparator, *currencyDecimalSeparator, *groupingSeparator;
@property (copy) NSString *currencyGroupingSeparator, *zeroSymbol, *nilSymbol, *notANumberSymbol;
@property (copy) NSString *positiveInfinitySymbol, *negativeInfinitySymbol, *positivePrefix, *positiveSuffix;
@property (copy) NSString *negativePrefix, *negativeSuffix, *currencyCode, *currencySymbol;
@property (copy) NSString *internationalCurrencySymbol, *percentSymbol, *perMillSymbol, *minusSign, *plusSign;
@property (copy) NSString *exponentSymbol, *paddingCharacter;
/* The primary size applies to the group next to the decimal point and the secondary size to the
   groups left of it. Sizes 3 and 2 turn 12345678 into 1,23,45,678. */
@property NSUInteger groupingSize, secondaryGroupingSize, formatWidth;
/* The multiplier is applied when formatting and undone when parsing: with 100, 0.25 is shown as 25
   and 25 is read as 0.25. */
@property (copy) NSNumber *multiplier, *roundingIncrement, *minimum, *maximum;
@property NSNumberFormatterPadPosition paddingPosition;
@property NSNumberFormatterRoundingMode roundingMode;
/* Minimums pad with zeros and maximums round. With both fraction limits at 2, 3 becomes 3.00 and
   3.14159 becomes 3.14. */
@property NSUInteger minimumIntegerDigits, maximumIntegerDigits, minimumFractionDigits, maximumFractionDigits;
/* Takes effect only when usesSignificantDigits is on. A maximum of 3 then shows 12345 as 12300. */
@property NSUInteger minimumSignificantDigits, maximumSignificantDigits;
/* The attribute renames just the getter, to isLenient; the setter remains setLenient:. */
@property (getter=isLenient) BOOL lenient;
@property (getter=isPartialStringValidationEnabled) BOOL partialStringValidationEnabled;
@end
@interface NSCalendar (Members)
- (NSString *)calendarIdentifier;
- (NSUInteger)firstWeekday;
- (void)setFirstWeekday:(NSUInteger)weekday;
- (NSUInteger)minimumDaysInFirstWeek;
- (void)setMinimumDaysInFirstWeek:(NSUInteger)days;
- (id)locale;
- (void)setLocale:(NSLocale *)locale;
- (id)timeZone;
- (void)setTimeZone:(NSTimeZone *)zone;
- (NSRange)minimumRangeOfUnit:(NSCalendarUnit)unit;
- (NSRange)maximumRangeOfUnit:(NSCalendarUnit)unit;
- (NSRange)rangeOfUnit:(NSCalendarUnit)smaller inUnit:(NSCalendarUnit)larger forDate:(NSDate *)date;
- (NSUInteger)ordinalityOfUnit:(NSCalendarUnit)smaller inUnit:(NSCalendarUnit)larger forDate:(NSDate *)date;
- (BOOL)rangeOfUnit:(NSCalendarUnit)unit startDate:(NSDate **)datep interval:(NSTimeInterval *)tip forDate:(NSDate *)date;
@end

#endif
