/* Guest SDK: CF time zones, calendars and Gregorian dates, the rest of CFLocale, date
   formatters, number-formatter parsing, and CFURL's resource properties and bookmarks. */
#ifndef _VH_CF_CFTIMEZONE_H
#define _VH_CF_CFTIMEZONE_H
#include <CoreFoundation/CFRunLoop.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Declares what guest code needs to move between absolute times, which are seconds counted from
   the start of 2001 GMT, and the years, months, names and text that people read. A time zone
   supplies the offset for a given moment, a calendar divides time into units, and a locale
   supplies the language and customs that formatters apply. Parsing runs the other way, from text
   back to dates or numbers. The closing part reads and sets properties of the file behind a URL
   and stores its location as bookmark data. Create and Copy results must be released by the
   caller. */
typedef const struct __CFTimeZone *CFTimeZoneRef;
typedef struct __CFCalendar *CFCalendarRef;
typedef struct __CFDateFormatter *CFDateFormatterRef;

/* A point in calendar time without its zone, which is why conversions take a CFTimeZoneRef beside
   it. With 8-byte doubles the fields pack into 16 bytes: year at 0, the four small fields at 4 to
   7, second at 8. The order is part of the binary interface because the structure is passed and
   returned by value. */
typedef struct {
    SInt32 year;
    /* Counted from 1, so January is 1, unlike tm_mon in the C library. */
    SInt8 month;
    SInt8 day;
    SInt8 hour;
    SInt8 minute;
    /* Keeps the fraction of a second, so compare with a tolerance after a round trip. */
    double second;
} CFGregorianDate;
/* A signed amount of time, not a date: fields may be negative or exceed their usual limits, hence
   SInt32 where the date uses SInt8. Set unused fields to 0, since each one contributes to the sum. */
typedef struct {
    SInt32 years;
    SInt32 months;
    SInt32 days;
    SInt32 hours;
    SInt32 minutes;
    double seconds;
} CFGregorianUnits;
/* Bits that select fields of the two structures above. The combined mask covers 24 bits and so
   includes the named ones, which together make 63. Do not mix them with CFCalendarUnit: 4 means
   days here but years there. */
enum {
    kCFGregorianUnitsYears = 1,
    kCFGregorianUnitsMonths = 2,
    kCFGregorianUnitsDays = 4,
    kCFGregorianUnitsHours = 8,
    kCFGregorianUnitsMinutes = 16,
    kCFGregorianUnitsSeconds = 32,
    kCFGregorianAllUnits = 0x00FFFFFF
};
/* Only the fields selected by unitFlags are examined, so a date with just its time filled in can
   be checked with 8 | 16 | 32 = 56. */
Boolean CFGregorianDateIsValid(CFGregorianDate gdate, CFOptionFlags unitFlags);
CFAbsoluteTime CFGregorianDateGetAbsoluteTime(CFGregorianDate gdate, CFTimeZoneRef tz);
CFGregorianDate CFAbsoluteTimeGetGregorianDate(CFAbsoluteTime at, CFTimeZoneRef tz);
/* The zone is needed because a month or a day is a calendar step, not a fixed number of seconds: a
   day that crosses a daylight saving change lasts 23 or 25 hours where the shift is one hour. */
CFAbsoluteTime CFAbsoluteTimeAddGregorianUnits(CFAbsoluteTime at, CFTimeZoneRef tz, CFGregorianUnits units);
/* Measures from at2 to at1, so the fields come out positive when at1 is later. Units left out of
   the flags are carried by the smaller ones requested: 90 minutes with only minutes selected gives
   90. */
CFGregorianUnits CFAbsoluteTimeGetDifferenceAsGregorianUnits(CFAbsoluteTime at1, CFAbsoluteTime at2, CFTimeZoneRef tz,
                                                             CFOptionFlags unitFlags);
/* Counts from Monday as 1 to Sunday as 7. The weekday unit of CFCalendar starts with Sunday as 1
   in the Gregorian calendar, so the two results cannot be compared directly. */
SInt32 CFAbsoluteTimeGetDayOfWeek(CFAbsoluteTime at, CFTimeZoneRef tz);
SInt32 CFAbsoluteTimeGetDayOfYear(CFAbsoluteTime at, CFTimeZoneRef tz);
SInt32 CFAbsoluteTimeGetWeekOfYear(CFAbsoluteTime at, CFTimeZoneRef tz);

typedef CFIndex CFTimeZoneNameStyle;
/* The values combine two choices: adding 1 picks the short form and adding 2 picks daylight
   saving, so the short daylight name is 3. */
enum {
    kCFTimeZoneNameStyleStandard = 0,
    kCFTimeZoneNameStyleShortStandard = 1,
    kCFTimeZoneNameStyleDaylightSaving = 2,
    kCFTimeZoneNameStyleShortDaylightSaving = 3
};
CFTypeID CFTimeZoneGetTypeID(void);
CFTimeZoneRef CFTimeZoneCopySystem(void);
/* Drops the remembered system zone so that the next request looks it up again. Needed after the
   system setting changes while the process is running. */
void CFTimeZoneResetSystem(void);
CFTimeZoneRef CFTimeZoneCopyDefault(void);
/* Changes state shared by the whole process: later calls that rely on the default zone see the new
   one. */
void CFTimeZoneSetDefault(CFTimeZoneRef tz);
CFArrayRef CFTimeZoneCopyKnownNames(void);
CFDictionaryRef CFTimeZoneCopyAbbreviationDictionary(void);
void CFTimeZoneSetAbbreviationDictionary(CFDictionaryRef dict);
CFTimeZoneRef CFTimeZoneCreate(CFAllocatorRef allocator, CFStringRef name, CFDataRef data);
/* The interval is in seconds and positive east of Greenwich: five and a half hours ahead is 19800.
   Such a zone has a fixed offset and no daylight saving. */
CFTimeZoneRef CFTimeZoneCreateWithTimeIntervalFromGMT(CFAllocatorRef allocator, CFTimeInterval ti);
/* With tryAbbrev true the name is also looked up as an abbreviation. An unknown name gives NULL,
   so test the result before use. */
CFTimeZoneRef CFTimeZoneCreateWithName(CFAllocatorRef allocator, CFStringRef name, Boolean tryAbbrev);
CFStringRef CFTimeZoneGetName(CFTimeZoneRef tz);
CFDataRef CFTimeZoneGetData(CFTimeZoneRef tz);
/* The moment matters because the offset includes daylight saving. New York gives -18000 in winter
   and -14400 in summer, and the daylight saving offset accounts for the 3600 between them. */
CFTimeInterval CFTimeZoneGetSecondsFromGMT(CFTimeZoneRef tz, CFAbsoluteTime at);
CFStringRef CFTimeZoneCopyAbbreviation(CFTimeZoneRef tz, CFAbsoluteTime at);
Boolean CFTimeZoneIsDaylightSavingTime(CFTimeZoneRef tz, CFAbsoluteTime at);
CFTimeInterval CFTimeZoneGetDaylightSavingTimeOffset(CFTimeZoneRef tz, CFAbsoluteTime at);
CFAbsoluteTime CFTimeZoneGetNextDaylightSavingTimeTransition(CFTimeZoneRef tz, CFAbsoluteTime at);
CFStringRef CFTimeZoneCopyLocalizedName(CFTimeZoneRef tz, CFTimeZoneNameStyle style, CFLocaleRef locale);

typedef CFOptionFlags CFCalendarUnit;
/* Bits for unit masks, starting at 2. Functions taking a single CFCalendarUnit expect one of them,
   not a combination. */
enum {
    kCFCalendarUnitEra = 2,
    kCFCalendarUnitYear = 4,
    kCFCalendarUnitMonth = 8,
    kCFCalendarUnitDay = 16,
    kCFCalendarUnitHour = 32,
    kCFCalendarUnitMinute = 64,
    kCFCalendarUnitSecond = 128,
    kCFCalendarUnitWeek = 256,
    kCFCalendarUnitWeekday = 512,
    kCFCalendarUnitWeekdayOrdinal = 1024
};
/* Lets a unit wrap without carrying into larger ones: adding one month to December gives January
   of the same year. */
enum { kCFCalendarComponentsWrap = 1 };
extern const CFStringRef kCFGregorianCalendar;
CFTypeID CFCalendarGetTypeID(void);
CFCalendarRef CFCalendarCopyCurrent(void);
CFCalendarRef CFCalendarCreateWithIdentifier(CFAllocatorRef allocator, CFStringRef identifier);
CFStringRef CFCalendarGetIdentifier(CFCalendarRef calendar);
CFLocaleRef CFCalendarCopyLocale(CFCalendarRef calendar);
void CFCalendarSetLocale(CFCalendarRef calendar, CFLocaleRef locale);
CFTimeZoneRef CFCalendarCopyTimeZone(CFCalendarRef calendar);
void CFCalendarSetTimeZone(CFCalendarRef calendar, CFTimeZoneRef tz);
CFIndex CFCalendarGetFirstWeekday(CFCalendarRef calendar);
void CFCalendarSetFirstWeekday(CFCalendarRef calendar, CFIndex wkdy);
CFIndex CFCalendarGetMinimumDaysInFirstWeek(CFCalendarRef calendar);
/* Decides which week counts as week 1. With Monday as first weekday and a minimum of 4, numbering
   follows ISO 8601. */
void CFCalendarSetMinimumDaysInFirstWeek(CFCalendarRef calendar, CFIndex mwd);
CFRange CFCalendarGetMinimumRangeOfUnit(CFCalendarRef calendar, CFCalendarUnit unit);
CFRange CFCalendarGetMaximumRangeOfUnit(CFCalendarRef calendar, CFCalendarUnit unit);
/* Answers how the smaller unit is numbered inside the bigger one at that moment. Days within
   February 2001 give {1, 28}: location is the first number and length is the count. */
CFRange CFCalendarGetRangeOfUnit(CFCalendarRef calendar, CFCalendarUnit smallerUnit, CFCalendarUnit biggerUnit,
                                 CFAbsoluteTime at);
CFIndex CFCalendarGetOrdinalityOfUnit(CFCalendarRef calendar, CFCalendarUnit smallerUnit, CFCalendarUnit biggerUnit,
                                      CFAbsoluteTime at);
/* Both outputs are meaningful only when the result is true. They give the start of the unit that
   contains the moment and its length in seconds. */
Boolean CFCalendarGetTimeRangeOfUnit(CFCalendarRef calendar, CFCalendarUnit unit, CFAbsoluteTime at,
                                     CFAbsoluteTime *startp, CFTimeInterval *tip);
/* The description has one letter per argument, and the variable arguments must match it in number
   and order because the compiler cannot check them. With "yMd" pass three ints, such as 2001, 1,
   1. */
Boolean CFCalendarComposeAbsoluteTime(CFCalendarRef calendar, CFAbsoluteTime *at, const char *componentDesc, ...);
/* Takes int pointers where the composing call takes ints. Passing values by mistake would make the
   call write through them as addresses. */
Boolean CFCalendarDecomposeAbsoluteTime(CFCalendarRef calendar, CFAbsoluteTime at, const char *componentDesc, ...);
/* The time is both input and output, so save the old value first if it is needed later. */
Boolean CFCalendarAddComponents(CFCalendarRef calendar, CFAbsoluteTime *at, CFOptionFlags options,
                                const char *componentDesc, ...);
Boolean CFCalendarGetComponentDifference(CFCalendarRef calendar, CFAbsoluteTime startingAT, CFAbsoluteTime resultAT,
                                         CFOptionFlags options, const char *componentDesc, ...);

typedef CFIndex CFLocaleLanguageDirection;
/* One enumeration serves two questions below. Arabic runs right to left within a line, while its
   lines run top to bottom. */
enum {
    kCFLocaleLanguageDirectionUnknown = 0,
    kCFLocaleLanguageDirectionLeftToRight = 1,
    kCFLocaleLanguageDirectionRightToLeft = 2,
    kCFLocaleLanguageDirectionTopToBottom = 3,
    kCFLocaleLanguageDirectionBottomToTop = 4
};
extern const CFStringRef kCFLocaleIdentifier;
extern const CFStringRef kCFLocaleLanguageCode;
extern const CFStringRef kCFLocaleCountryCode;
extern const CFStringRef kCFLocaleCurrencyCode;
extern const CFStringRef kCFLocaleDecimalSeparator;
CFLocaleRef CFLocaleCreate(CFAllocatorRef allocator, CFStringRef localeIdentifier);
CFLocaleRef CFLocaleCreateCopy(CFAllocatorRef allocator, CFLocaleRef locale);
CFArrayRef CFLocaleCopyAvailableLocaleIdentifiers(void);
CFArrayRef CFLocaleCopyISOLanguageCodes(void);
CFArrayRef CFLocaleCopyISOCountryCodes(void);
CFArrayRef CFLocaleCopyISOCurrencyCodes(void);
CFArrayRef CFLocaleCopyCommonISOCurrencyCodes(void);
CFStringRef CFLocaleCreateCanonicalLanguageIdentifierFromString(CFAllocatorRef allocator, CFStringRef localeIdentifier);
CFStringRef CFLocaleCreateCanonicalLocaleIdentifierFromString(CFAllocatorRef allocator, CFStringRef localeIdentifier);
/* Splits an identifier into a dictionary keyed by constants such as kCFLocaleLanguageCode; the
   next function joins such a dictionary again. */
CFDictionaryRef CFLocaleCreateComponentsFromLocaleIdentifier(CFAllocatorRef allocator, CFStringRef localeID);
CFStringRef CFLocaleCreateLocaleIdentifierFromComponents(CFAllocatorRef allocator, CFDictionaryRef dictionary);
CFStringRef CFLocaleCreateLocaleIdentifierFromWindowsLocaleCode(CFAllocatorRef allocator, UInt32 lcid);
/* Windows numbers its locales, for example 0x0409 for US English. A result of 0 means no code was
   found. */
UInt32 CFLocaleGetWindowsLocaleCodeFromLocaleIdentifier(CFStringRef localeIdentifier);
CFLocaleLanguageDirection CFLocaleGetLanguageCharacterDirection(CFStringRef isoLangCode);
CFLocaleLanguageDirection CFLocaleGetLanguageLineDirection(CFStringRef isoLangCode);
CFStringRef CFLocaleCopyDisplayNameForPropertyValue(CFLocaleRef displayLocale, CFStringRef key, CFStringRef value);

typedef CFIndex CFDateFormatterStyle;
enum {
    kCFDateFormatterNoStyle = 0,
    kCFDateFormatterShortStyle = 1,
    kCFDateFormatterMediumStyle = 2,
    kCFDateFormatterLongStyle = 3,
    kCFDateFormatterFullStyle = 4
};
extern const CFStringRef kCFDateFormatterIsLenient;
extern const CFStringRef kCFDateFormatterTimeZone;
extern const CFStringRef kCFDateFormatterCalendarName;
extern const CFStringRef kCFDateFormatterAMSymbol;
extern const CFStringRef kCFDateFormatterMonthSymbols;
CFTypeID CFDateFormatterGetTypeID(void);
/* Date and time styles are chosen separately, and NoStyle leaves that half out of the text. */
CFDateFormatterRef CFDateFormatterCreate(CFAllocatorRef allocator, CFLocaleRef locale, CFDateFormatterStyle dateStyle,
                                         CFDateFormatterStyle timeStyle);
CFLocaleRef CFDateFormatterGetLocale(CFDateFormatterRef formatter);
CFDateFormatterStyle CFDateFormatterGetDateStyle(CFDateFormatterRef formatter);
CFDateFormatterStyle CFDateFormatterGetTimeStyle(CFDateFormatterRef formatter);
CFStringRef CFDateFormatterGetFormat(CFDateFormatterRef formatter);
/* An explicit pattern takes the place of the layout derived from the two styles, so it no longer
   adapts to the locale's field order. */
void CFDateFormatterSetFormat(CFDateFormatterRef formatter, CFStringRef formatString);
CFStringRef CFDateFormatterCreateStringWithDate(CFAllocatorRef allocator, CFDateFormatterRef formatter, CFDateRef date);
CFStringRef CFDateFormatterCreateStringWithAbsoluteTime(CFAllocatorRef allocator, CFDateFormatterRef formatter,
                                                        CFAbsoluteTime at);
CFDateRef CFDateFormatterCreateDateFromString(CFAllocatorRef allocator, CFDateFormatterRef formatter, CFStringRef string,
                                              CFRange *rangep);
/* The range is read as the part to parse and written back as the part consumed. To reject trailing
   text, compare its length afterwards with the length that was passed in. */
Boolean CFDateFormatterGetAbsoluteTimeFromString(CFDateFormatterRef formatter, CFStringRef string, CFRange *rangep,
                                                 CFAbsoluteTime *atp);
/* The template only names the wanted fields; the locale decides order and punctuation. "MMMd" may
   become month then day in one locale and day then month in another. */
CFStringRef CFDateFormatterCreateDateFormatFromTemplate(CFAllocatorRef allocator, CFStringRef tmplate,
                                                        CFOptionFlags options, CFLocaleRef locale);
void CFDateFormatterSetProperty(CFDateFormatterRef formatter, CFStringRef key, CFTypeRef value);
CFTypeRef CFDateFormatterCopyProperty(CFDateFormatterRef formatter, CFStringRef key);

enum { kCFNumberFormatterParseIntegersOnly = 1 };
CFNumberRef CFNumberFormatterCreateNumberFromString(CFAllocatorRef allocator, CFNumberFormatterRef formatter,
                                                    CFStringRef string, CFRange *rangep, CFOptionFlags options);
/* The digits depend on the currency: dollars use 2 and yen use 0, so do not assume hundredths. */
Boolean CFNumberFormatterGetDecimalInfoForCurrencyCode(CFStringRef currencyCode, int32_t *defaultFractionDigits,
                                                       double *roundingIncrement);

extern const CFStringRef kCFURLNameKey;
extern const CFStringRef kCFURLIsDirectoryKey;
extern const CFStringRef kCFURLIsRegularFileKey;
extern const CFStringRef kCFURLFileSizeKey;
extern const CFStringRef kCFURLCreationDateKey;
extern const CFStringRef kCFURLContentModificationDateKey;
typedef CFIndex CFURLComponentType;
enum {
    kCFURLComponentScheme = 1,
    kCFURLComponentNetLocation = 2,
    kCFURLComponentPath = 3,
    kCFURLComponentResourceSpecifier = 4,
    kCFURLComponentUser = 5,
    kCFURLComponentPassword = 6,
    kCFURLComponentUserInfo = 7,
    kCFURLComponentHost = 8,
    kCFURLComponentPort = 9,
    kCFURLComponentParameterString = 10,
    kCFURLComponentQuery = 11,
    kCFURLComponentFragment = 12
};
/* The untyped pointer must be the address of a CF reference variable. The call can succeed and
   still store NULL when the resource lacks the property, so check both before use; a stored value
   must be released. */
Boolean CFURLCopyResourcePropertyForKey(CFURLRef url, CFStringRef key, void *propertyValueTypeRefPtr, CFErrorRef *error);
CFDictionaryRef CFURLCopyResourcePropertiesForKeys(CFURLRef url, CFArrayRef keys, CFErrorRef *error);
Boolean CFURLSetResourcePropertyForKey(CFURLRef url, CFStringRef key, CFTypeRef propertyValue, CFErrorRef *error);
Boolean CFURLSetResourcePropertiesForKeys(CFURLRef url, CFDictionaryRef keyedPropertyValues, CFErrorRef *error);
/* The value lives in the URL object's property cache and is not written to the file; clearing the
   cache discards it. */
void CFURLSetTemporaryResourcePropertyForKey(CFURLRef url, CFStringRef key, CFTypeRef propertyValue);
void CFURLClearResourcePropertyCache(CFURLRef url);
void CFURLClearResourcePropertyCacheForKey(CFURLRef url, CFStringRef key);
Boolean CFURLResourceIsReachable(CFURLRef url, CFErrorRef *error);
CFURLRef CFURLCreateFilePathURL(CFAllocatorRef allocator, CFURLRef url, CFErrorRef *error);
CFURLRef CFURLCreateFileReferenceURL(CFAllocatorRef allocator, CFURLRef url, CFErrorRef *error);
CFDataRef CFURLCreateBookmarkData(CFAllocatorRef allocator, CFURLRef url, CFOptionFlags options,
                                  CFArrayRef resourcePropertiesToInclude, CFURLRef relativeToURL, CFErrorRef *error);
/* Pass the same base URL that was used when the bookmark was made. When isStale comes back true,
   the returned URL is usable but the bookmark data should be created again. */
CFURLRef CFURLCreateByResolvingBookmarkData(CFAllocatorRef allocator, CFDataRef bookmark, CFOptionFlags options,
                                            CFURLRef relativeToURL, CFArrayRef resourcePropertiesToInclude,
                                            Boolean *isStale, CFErrorRef *error);
/* Offsets count bytes of the URL, not characters of a string. A missing component has location
   kCFNotFound, and the second range then tells where it would be inserted. */
CFRange CFURLGetByteRangeForComponent(CFURLRef url, CFURLComponentType component, CFRange *rangeIncludingSeparators);

#ifdef __cplusplus
}
#endif
#endif
