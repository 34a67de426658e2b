/* CF time zones, calendars, Gregorian dates and units, locales and date formatters against fixed
   instants (absolute times: seconds since 2001-01-01 00:00:00 GMT). */
#include "cf_cases.h"

/* Prints what CF time zone, Gregorian date, calendar, locale and formatter calls give for fixed
   inputs, one group of cases per function, run in turn by main. The groups draw on the same three
   instants, and zones changes the process-wide default time zone but puts it back. The text helper
   writes UTF-8 into a ring of four static buffers, so one printf can hold four results and a fifth
   would overwrite the first; a null string, or one too long for 256 bytes with its terminator,
   reads NULL. */
static const char *ctext(CFStringRef s) {
    static char bufs[4][256];
    static int next;
    char *b = bufs[next++ % 4];
    return s && CFStringGetCString(s, b, 256, kCFStringEncodingUTF8) ? b : "NULL";
}

static const CFAbsoluteTime kJuly2012 = 362793600;     /* 2012-07-01 00:00:00 GMT */
static const CFAbsoluteTime kJanuary2012 = 347068800;  /* 2012-01-01 00:00:00 GMT */
/* That is 4017 days to 2012-01-01 and 59 more, times 86400, plus 49530 seconds for 13:45:30. */
static const CFAbsoluteTime kLeapDay = 352215930;      /* 2012-02-29 13:45:30 GMT */

static void zones(void) {
    CFTimeZoneRef plus1 = CFTimeZoneCreateWithTimeIntervalFromGMT(NULL, 3600);
    printf("GMT+1: seconds %.0f, dst %d, name %s, type %d\n", CFTimeZoneGetSecondsFromGMT(plus1, kJuly2012),
           CFTimeZoneIsDaylightSavingTime(plus1, kJuly2012), ctext(CFTimeZoneGetName(plus1)),
           CFGetTypeID(plus1) == CFTimeZoneGetTypeID());
    /* The offset is in seconds: 68400 here, against 64800 for 18 hours. */
    printf("beyond 18 hours: %s\n", CFTimeZoneCreateWithTimeIntervalFromGMT(NULL, 19 * 3600.0) ? "a zone" : "NULL");

    CFTimeZoneRef ny = CFTimeZoneCreateWithName(NULL, CFSTR("America/New_York"), 0);
    /* One instant on each side of the clock change: New York is 4 hours behind GMT in July
       (-14400, of which 3600 is daylight saving) and 5 behind in January (-18000). */
    struct { const char *name; CFAbsoluteTime at; } instants[] = {{"July", kJuly2012}, {"January", kJanuary2012}};
    for (int i = 0; i < 2; i++) {
        CFStringRef abbreviation = CFTimeZoneCopyAbbreviation(ny, instants[i].at);
        printf("New York in %s: seconds %.0f, dst %d, dst offset %.0f, %s\n", instants[i].name,
               CFTimeZoneGetSecondsFromGMT(ny, instants[i].at), CFTimeZoneIsDaylightSavingTime(ny, instants[i].at),
               CFTimeZoneGetDaylightSavingTimeOffset(ny, instants[i].at), ctext(abbreviation));
        CFRelease(abbreviation);
    }
    CFAbsoluteTime next = CFTimeZoneGetNextDaylightSavingTimeTransition(ny, kJanuary2012);
    /* Starting exactly at the first transition must give the following one, not the same again. In
       2012 they are March 11 at 07:00 GMT, 353142000, and November 4 at 06:00 GMT, 373701600. */
    CFAbsoluteTime after = CFTimeZoneGetNextDaylightSavingTimeTransition(ny, next);
    printf("New York transitions after 2012-01-01: %.0f, then %.0f\n", next, after);
    printf("GMT+1 transition: %.0f\n", CFTimeZoneGetNextDaylightSavingTimeTransition(plus1, kJanuary2012));
    /* The data comes from a Get function and belongs to ny, so it is not released. The length is
       tested before memcmp reads four bytes. */
    CFDataRef data = CFTimeZoneGetData(ny);
    printf("zone data: starts TZif %d, same object again %d\n",
           data && CFDataGetLength(data) > 4 && memcmp(CFDataGetBytePtr(data), "TZif", 4) == 0,
           CFTimeZoneGetData(ny) == data);
    /* EST is both a zone name and an abbreviation, so the last argument decides: 1 lets the call
       take it as an abbreviation, 0 does not. */
    CFTimeZoneRef est_name = CFTimeZoneCreateWithName(NULL, CFSTR("EST"), 0);
    CFTimeZoneRef est_abbreviation = CFTimeZoneCreateWithName(NULL, CFSTR("EST"), 1);
    printf("EST as a name: %s, as an abbreviation: %s\n", ctext(CFTimeZoneGetName(est_name)),
           ctext(CFTimeZoneGetName(est_abbreviation)));
    CFRelease(est_name);
    CFRelease(est_abbreviation);
    printf("unknown name: %s\n", CFTimeZoneCreateWithName(NULL, CFSTR("Mars/Olympus"), 1) ? "a zone" : "NULL");

    /* The default zone is shared by the whole process. This owned copy keeps the old zone alive
       while ny takes its place, so that it can be set again afterwards. */
    CFTimeZoneRef old_default = CFTimeZoneCopyDefault();
    CFTimeZoneSetDefault(ny);
    CFTimeZoneRef now_default = CFTimeZoneCopyDefault();
    printf("default set: %s\n", ctext(CFTimeZoneGetName(now_default)));
    CFTimeZoneSetDefault(old_default);
    CFArrayRef names = CFTimeZoneCopyKnownNames();
    printf("known names include New York: %d\n",
           CFArrayContainsValue(names, CFRangeMake(0, CFArrayGetCount(names)), CFSTR("America/New_York")));
    CFRelease(names);
    CFRelease(now_default);
    CFRelease(old_default);
    CFRelease(ny);
    CFRelease(plus1);
}

static void gregorian(void) {
    CFTimeZoneRef ny = CFTimeZoneCreateWithName(NULL, CFSTR("America/New_York"), 0);
    CFGregorianDate g = CFAbsoluteTimeGetGregorianDate(kLeapDay, NULL);
    printf("leap day in GMT: %d-%02d-%02d %02d:%02d:%04.1f\n", (int)g.year, g.month, g.day, g.hour, g.minute, g.second);
    /* New York is 5 hours behind in February, so this is 08:45. Converting g back needs the same
       zone; with GMT the result would be 18000 seconds too small. */
    g = CFAbsoluteTimeGetGregorianDate(kLeapDay, ny);
    printf("leap day in New York: %d-%02d-%02d %02d:%02d\n", (int)g.year, g.month, g.day, g.hour, g.minute);
    printf("back to absolute in New York: %.0f\n", CFGregorianDateGetAbsoluteTime(g, ny));
    /* Days count from Monday as 1, so this Wednesday is 3; it is day 31 + 29 = 60, in week 9.
       Weeks follow ISO 8601, where Sunday 2012-01-01 still belongs to week 52 of the year before. */
    printf("day of week %d, of year %d, week %d; 2012-01-01 week %d\n", (int)CFAbsoluteTimeGetDayOfWeek(kLeapDay, NULL),
           (int)CFAbsoluteTimeGetDayOfYear(kLeapDay, NULL), (int)CFAbsoluteTimeGetWeekOfYear(kLeapDay, NULL),
           (int)CFAbsoluteTimeGetWeekOfYear(kJanuary2012, NULL));

    /* units picks the fields that are checked. Day 29 is wrong for February 2011 only when month
       and year are looked at too, so the days-only row passes. Seconds must be below 60. */
    struct { const char *name; CFGregorianDate d; CFOptionFlags units; } validity[] = {
        {"2012-02-29", {2012, 2, 29, 0, 0, 0}, kCFGregorianAllUnits},
        {"2011-02-29", {2011, 2, 29, 0, 0, 0}, kCFGregorianAllUnits},
        {"2011-02-29 days only", {2011, 2, 29, 0, 0, 0}, kCFGregorianUnitsDays},
        {"month 13", {2012, 13, 1, 0, 0, 0}, kCFGregorianAllUnits},
        {"second 60", {2012, 1, 1, 0, 0, 60.0}, kCFGregorianAllUnits},
    };
    for (size_t i = 0; i < sizeof validity / sizeof validity[0]; i++)
        printf("valid %s: %d\n", validity[i].name, CFGregorianDateIsValid(validity[i].d, validity[i].units));

    CFAbsoluteTime jan31 = 349704000; /* 2012-01-31 12:00 GMT */
    /* The fields are years, months, days, hours, minutes, seconds. A day the target month lacks
       falls back to its last one: +1 month gives 2012-02-29, +13 months 2013-02-28 and -2 months
       2011-11-30. */
    struct { const char *name; CFGregorianUnits u; } adds[] = {
        {"+1 month", {0, 1, 0, 0, 0, 0}},
        {"+1 day", {0, 0, 1, 0, 0, 0}},
        {"+13 months", {0, 13, 0, 0, 0, 0}},
        {"-2 months", {0, -2, 0, 0, 0, 0}},
        {"+1 year 1 month 30 minutes", {1, 1, 0, 0, 30, 0}},
    };
    for (size_t i = 0; i < sizeof adds / sizeof adds[0]; i++) {
        CFAbsoluteTime t = CFAbsoluteTimeAddGregorianUnits(jan31, NULL, adds[i].u);
        CFGregorianDate r = CFAbsoluteTimeGetGregorianDate(t, NULL);
        printf("2012-01-31 12:00 %s: %d-%02d-%02d %02d:%02d\n", adds[i].name, (int)r.year, r.month, r.day, r.hour,
               r.minute);
    }
    /* The result is the first instant less the second. One month leads from January 31 noon to
       February 29 noon, which leaves 1 h 45 min 30 s. */
    CFGregorianUnits d = CFAbsoluteTimeGetDifferenceAsGregorianUnits(kLeapDay, jan31, NULL, kCFGregorianAllUnits);
    printf("leap day less Jan 31 noon: %d y %d m %d d %d h %d min %.1f s\n", (int)d.years, (int)d.months, (int)d.days,
           (int)d.hours, (int)d.minutes, d.seconds);
    /* Swapped arguments give negative counts. With only days and hours asked for, the month is
       counted as 29 days. */
    d = CFAbsoluteTimeGetDifferenceAsGregorianUnits(jan31, kLeapDay, NULL, kCFGregorianUnitsDays | kCFGregorianUnitsHours);
    printf("backwards in days and hours: %d d %d h %.1f s\n", (int)d.days, (int)d.hours, d.seconds);
    CFRelease(ny);
}

static void calendars(void) {
    CFCalendarRef cal = CFCalendarCreateWithIdentifier(NULL, kCFGregorianCalendar);
    CFTimeZoneRef gmt = CFTimeZoneCreateWithTimeIntervalFromGMT(NULL, 0);
    /* Must come before any conversion, or the fields would be read in the calendar's default zone
       instead of GMT. */
    CFCalendarSetTimeZone(cal, gmt);
    printf("calendar %s, type %d, unknown identifier %s\n", ctext(CFCalendarGetIdentifier(cal)),
           CFGetTypeID(cal) == CFCalendarGetTypeID(),
           CFCalendarCreateWithIdentifier(NULL, CFSTR("klingon")) ? "a calendar" : "NULL");
    CFAbsoluteTime at = 0;
    /* Each letter of the description takes one int argument, in the same order, so letters and
       arguments must match in number. */
    Boolean ok = CFCalendarComposeAbsoluteTime(cal, &at, "yMdHms", 2012, 2, 29, 13, 45, 30);
    printf("compose yMdHms 2012-02-29 13:45:30: %d %.0f\n", ok, at);
    int y = 0, M = 0, dd = 0, H = 0, m = 0, s = 0, E = 0;
    /* Here each letter needs a pointer to int. E counts from Sunday as 1, so Wednesday is 4,
       unlike the 3 from CFAbsoluteTimeGetDayOfWeek. */
    ok = CFCalendarDecomposeAbsoluteTime(cal, kLeapDay, "yMdHmsE", &y, &M, &dd, &H, &m, &s, &E);
    printf("decompose: %d %d-%02d-%02d %02d:%02d:%02d weekday %d\n", ok, y, M, dd, H, m, s, E);
    printf("unknown code: %d\n", CFCalendarDecomposeAbsoluteTime(cal, kLeapDay, "yQ", &y, &M));
    at = kLeapDay;
    /* at is changed in place: one month makes March 29, one day more March 30. */
    ok = CFCalendarAddComponents(cal, &at, 0, "Md", 1, 1);
    CFGregorianDate g = CFAbsoluteTimeGetGregorianDate(at, NULL);
    printf("add 1 month 1 day: %d %d-%02d-%02d\n", ok, (int)g.year, g.month, g.day);
    int days = 0, hours = 0;
    /* Larger units are taken out first: 59 whole days, then 13 hours of what remains. */
    ok = CFCalendarGetComponentDifference(cal, kJanuary2012, kLeapDay, 0, "dH", &days, &hours);
    printf("difference from 2012-01-01: %d %d days %d hours\n", ok, days, hours);
    CFRange r = CFCalendarGetRangeOfUnit(cal, kCFCalendarUnitDay, kCFCalendarUnitMonth, kLeapDay);
    CFRange max = CFCalendarGetMaximumRangeOfUnit(cal, kCFCalendarUnitDay);
    printf("days in February 2012 {%ld, %ld}, most {%ld, %ld}, day of year %ld\n", (long)r.location, (long)r.length,
           (long)max.location, (long)max.length,
           (long)CFCalendarGetOrdinalityOfUnit(cal, kCFCalendarUnitDay, kCFCalendarUnitYear, kLeapDay));
    /* February starts 4048 days after the reference date, at 349747200, and lasts 29 * 86400 =
       2505600 seconds. */
    CFAbsoluteTime start = 0;
    CFTimeInterval length = 0;
    ok = CFCalendarGetTimeRangeOfUnit(cal, kCFCalendarUnitMonth, kLeapDay, &start, &length);
    printf("the month: %d from %.0f for %.0f s\n", ok, start, length);
    CFCalendarSetFirstWeekday(cal, 2);
    CFCalendarSetMinimumDaysInFirstWeek(cal, 4);
    printf("week rules %ld %ld\n", (long)CFCalendarGetFirstWeekday(cal), (long)CFCalendarGetMinimumDaysInFirstWeek(cal));
    CFTimeZoneRef tz = CFCalendarCopyTimeZone(cal);
    printf("zone kept %d\n", CFEqual(tz, gmt));
    CFRelease(tz);
    CFRelease(gmt);
    CFRelease(cal);
}

static void locales(void) {
    CFLocaleRef l = CFLocaleCreate(NULL, CFSTR("en_US"));
    CFLocaleRef copy = CFLocaleCreateCopy(NULL, l);
    printf("locale %s, copy %s\n", ctext(CFLocaleGetIdentifier(l)), ctext(CFLocaleGetIdentifier(copy)));
    CFStringRef canonical = CFLocaleCreateCanonicalLocaleIdentifierFromString(NULL, CFSTR("en-us"));
    printf("canonical en-us: %s\n", ctext(canonical));
    CFDictionaryRef parts = CFLocaleCreateComponentsFromLocaleIdentifier(NULL, CFSTR("fr_CA"));
    printf("fr_CA: language %s, country %s\n", ctext(CFDictionaryGetValue(parts, kCFLocaleLanguageCode)),
           ctext(CFDictionaryGetValue(parts, kCFLocaleCountryCode)));
    CFStringRef joined = CFLocaleCreateLocaleIdentifierFromComponents(NULL, parts);
    printf("joined again: %s\n", ctext(joined));
    CFArrayRef languages = CFLocaleCopyISOLanguageCodes();
    printf("ISO languages include de: %d\n",
           CFArrayContainsValue(languages, CFRangeMake(0, CFArrayGetCount(languages)), CFSTR("de")));
    printf("directions: en %ld %ld, ar %ld\n", (long)CFLocaleGetLanguageCharacterDirection(CFSTR("en")),
           (long)CFLocaleGetLanguageLineDirection(CFSTR("en")), (long)CFLocaleGetLanguageCharacterDirection(CFSTR("ar")));
    CFStringRef lcid = CFLocaleCreateLocaleIdentifierFromWindowsLocaleCode(NULL, 0x0409);
    printf("Windows 0x0409: %s, en_US: 0x%04x\n", ctext(lcid),
           (unsigned)CFLocaleGetWindowsLocaleCodeFromLocaleIdentifier(CFSTR("en_US")));
    CFStringRef shown = CFLocaleCopyDisplayNameForPropertyValue(l, kCFLocaleIdentifier, CFSTR("en_US"));
    printf("display name: %s\n", ctext(shown));
    int32_t digits = -1;
    double rounding = -1;
    Boolean known = CFNumberFormatterGetDecimalInfoForCurrencyCode(CFSTR("JPY"), &digits, &rounding);
    printf("JPY: %d %d digits, rounding %.1f; XYZ: %d\n", known, (int)digits, rounding,
           CFNumberFormatterGetDecimalInfoForCurrencyCode(CFSTR("XYZ"), &digits, &rounding));
    CFNumberFormatterRef nf = CFNumberFormatterCreate(NULL, l, kCFNumberFormatterDecimalStyle);
    /* The range covers just 12.75 and is passed by address, so the call can report how much it
       parsed. The integers-only parse stops at the decimal point and gives 12; its NULL range
       means the whole string. */
    CFRange range = CFRangeMake(0, 5);
    CFNumberRef n = CFNumberFormatterCreateNumberFromString(NULL, nf, CFSTR("12.75 apples"), &range, 0);
    double v = 0;
    CFNumberGetValue(n, kCFNumberDoubleType, &v);
    CFNumberRef whole = CFNumberFormatterCreateNumberFromString(NULL, nf, CFSTR("12.75"), NULL,
                                                                kCFNumberFormatterParseIntegersOnly);
    int w = 0;
    CFNumberGetValue(whole, kCFNumberIntType, &w);
    printf("number from {0, 5}: %.2f (range length %ld), integers only %d, none %s\n", v, (long)range.length, w,
           CFNumberFormatterCreateNumberFromString(NULL, nf, CFSTR("apples"), NULL, 0) ? "a number" : "NULL");
    CFRelease(n);
    CFRelease(whole);
    CFRelease(nf);
    CFRelease(lcid);
    CFRelease(shown);
    CFRelease(languages);
    CFRelease(joined);
    CFRelease(parts);
    CFRelease(canonical);
    CFRelease(copy);
    CFRelease(l);
}

static void date_formatters(void) {
    CFLocaleRef posix = CFLocaleCreate(NULL, CFSTR("en_US_POSIX"));
    CFDateFormatterRef f = CFDateFormatterCreate(NULL, posix, kCFDateFormatterNoStyle, kCFDateFormatterNoStyle);
    CFTimeZoneRef gmt = CFTimeZoneCreateWithTimeIntervalFromGMT(NULL, 0);
    /* Without this the formatter would use the default time zone, and the printed times would
       depend on the machine. */
    CFDateFormatterSetProperty(f, kCFDateFormatterTimeZone, gmt);
    /* The quotes make T literal text instead of a pattern letter. */
    CFDateFormatterSetFormat(f, CFSTR("yyyy-MM-dd'T'HH:mm:ss"));
    CFStringRef s = CFDateFormatterCreateStringWithAbsoluteTime(NULL, f, kLeapDay);
    printf("format %s: %s, type %d\n", ctext(CFDateFormatterGetFormat(f)), ctext(s),
           CFGetTypeID(f) == CFDateFormatterGetTypeID());
    /* One day and ten seconds after the reference date is 86410. */
    CFAbsoluteTime at = 0;
    Boolean ok = CFDateFormatterGetAbsoluteTimeFromString(f, CFSTR("2001-01-02T00:00:10"), NULL, &at);
    printf("parse 2001-01-02T00:00:10: %d %.0f\n", ok, at);
    /* The text before the date is 4 characters and the date itself 19, so the range leaves out the
       closing exclamation mark. */
    CFRange range = CFRangeMake(4, 19);
    CFDateRef date = CFDateFormatterCreateDateFromString(NULL, f, CFSTR("at: 2012-02-29T13:45:30!"), &range);
    printf("parse from {4, 19}: %.0f, range {%ld, %ld}\n", date ? CFDateGetAbsoluteTime(date) : -1.0,
           (long)range.location, (long)range.length);
    printf("parse garbage: %d\n", CFDateFormatterGetAbsoluteTimeFromString(f, CFSTR("yesterday"), NULL, &at));

    CFDateFormatterRef styled = CFDateFormatterCreate(NULL, posix, kCFDateFormatterMediumStyle, kCFDateFormatterShortStyle);
    CFDateFormatterSetProperty(styled, kCFDateFormatterTimeZone, gmt);
    CFStringRef t = CFDateFormatterCreateStringWithDate(NULL, styled, date);
    printf("styles %ld %ld: %s\n", (long)CFDateFormatterGetDateStyle(styled), (long)CFDateFormatterGetTimeStyle(styled),
           ctext(t));
    /* Copied properties are owned here and released below. Month symbols count from 0, so index 1
       is February. */
    CFStringRef am = CFDateFormatterCopyProperty(styled, kCFDateFormatterAMSymbol);
    CFBooleanRef lenient = CFDateFormatterCopyProperty(styled, kCFDateFormatterIsLenient);
    CFArrayRef months = CFDateFormatterCopyProperty(styled, kCFDateFormatterMonthSymbols);
    CFStringRef calendar_name = CFDateFormatterCopyProperty(styled, kCFDateFormatterCalendarName);
    printf("properties: AM %s, lenient %d, months %ld (%s), calendar %s, unknown %s\n", ctext(am),
           CFBooleanGetValue(lenient), (long)CFArrayGetCount(months), ctext(CFArrayGetValueAtIndex(months, 1)),
           ctext(calendar_name), CFDateFormatterCopyProperty(styled, CFSTR("nonsense")) ? "a value" : "NULL");
    /* A template names the wanted fields only; their order and punctuation come from the locale. */
    CFStringRef skeleton = CFDateFormatterCreateDateFormatFromTemplate(NULL, CFSTR("yMMMd"), 0, posix);
    printf("template yMMMd: %s\n", ctext(skeleton));
    CFRelease(skeleton);
    CFRelease(am);
    CFRelease(lenient);
    CFRelease(months);
    CFRelease(calendar_name);
    CFRelease(t);
    CFRelease(styled);
    CFRelease(date);
    CFRelease(s);
    CFRelease(gmt);
    CFRelease(f);
    CFRelease(posix);
}

int main(void) {
    zones();
    gregorian();
    calendars();
    locales();
    date_formatters();
    return 0;
}
