/* NSCalendar and NSDateComponents from the app's side: dates to components and back, adding
   components, differences under unit flags, components never initialised, a nil date, and
   NSTimeZone's offsets at a winter and a summer instant, for a fixed zone and beyond the zone
   data's years. */
#import <Foundation/Foundation.h>
#include <stdio.h>
#include <string.h>
#include "cases.h"

static NSCalendar *cal;

/* The Unix time of a GMT civil date, through the calendar itself. */
static NSDate *at(int y, int m, int d, int h, int mi, double s) {
    NSDateComponents *c = [[[NSDateComponents alloc] init] autorelease];
    [c setYear:y];
    [c setMonth:m];
    [c setDay:d];
    [c setHour:h];
    [c setMinute:mi];
    NSDate *whole = [cal dateFromComponents:c];
    return [NSDate dateWithTimeIntervalSinceReferenceDate:[whole timeIntervalSinceReferenceDate] + s];
}

static void show(const char *name, NSDate *date) {
    printf("%s: %s (%.3f)\n", name, [[date description] UTF8String], [date timeIntervalSince1970]);
}

static void fields(const char *name, NSDateComponents *c) {
    printf("%s: %s y %d m %d d %d %02d:%02d:%02d wd %d era %d week %d ord %d\n", name, cls(c), (int)[c year],
           (int)[c month], (int)[c day], (int)[c hour], (int)[c minute], (int)[c second], (int)[c weekday],
           (int)[c era], (int)[c week], (int)[c weekdayOrdinal]);
}

static void from_date(const char *name, NSDate *date) { fields(name, [cal components:0 fromDate:date]); }

static void from_components(const char *name, int y, int m, int d) {
    NSDateComponents *c = [[[NSDateComponents alloc] init] autorelease];
    if (y != NSUndefinedDateComponent) [c setYear:y];
    if (m != NSUndefinedDateComponent) [c setMonth:m];
    if (d != NSUndefinedDateComponent) [c setDay:d];
    show(name, [cal dateFromComponents:c]);
}

static void add(const char *name, NSDate *date, int months, int days) {
    NSDateComponents *c = [[[NSDateComponents alloc] init] autorelease];
    [c setMonth:months];
    if (days) [c setDay:days];
    show(name, [cal dateByAddingComponents:c toDate:date options:0]);
}

static void difference(const char *name, NSUInteger units, NSDate *from, NSDate *to) {
    fields(name, [cal components:units fromDate:from toDate:to options:0]);
}

@interface MyCalendar : NSCalendar
@end
@implementation MyCalendar
@end

static void calendars(void) {
    NSCalendar *a = [NSCalendar currentCalendar], *b = [NSCalendar autoupdatingCurrentCalendar];
    NSCalendar *mine = [MyCalendar currentCalendar];
    NSCalendar *named = [[[NSCalendar alloc] initWithCalendarIdentifier:NSGregorianCalendar] autorelease];
    NSCalendar *other = [[[NSCalendar alloc] initWithCalendarIdentifier:@"hebrew"] autorelease];
    cal = a;
    printf("calendars: new each call %s, class %s, subclass %s, named %s\n", a != b ? "YES" : "NO", cls(a),
           cls(mine), cls(named));
    fields("any identifier is Gregorian", [other components:0 fromDate:at(2012, 2, 29, 0, 0, 0)]);
}

static void conversions(void) {
    from_date("-1 Unix second", [NSDate dateWithTimeIntervalSince1970:-1]);
    from_date("day -719162", [NSDate dateWithTimeIntervalSince1970:-719162.0 * 86400]);
    from_date("366 days before", [NSDate dateWithTimeIntervalSince1970:(-719162.0 - 366) * 86400]);
    from_date("2013-01-05", at(2013, 1, 5, 0, 0, 0));
    from_date("2013-01-06", at(2013, 1, 6, 0, 0, 0));
    from_date("2024-12-31", at(2024, 12, 31, 23, 59, 59.9));
    from_date("2012-02-29", at(2012, 2, 29, 12, 0, 0));
    from_date("year -5", at(-5, 3, 1, 0, 0, 0));
    from_date("nil date", nil);
    NSDateComponents *flags = [cal components:NSYearCalendarUnit fromDate:at(2012, 2, 29, 12, 0, 0)];
    fields("flags ignored", flags);

    from_components("only year 2012", 2012, NSUndefinedDateComponent, NSUndefinedDateComponent);
    from_components("nothing set", NSUndefinedDateComponent, NSUndefinedDateComponent, NSUndefinedDateComponent);
    from_components("day 0 of March 2012", 2012, 3, 0);
    from_components("month 13", 2012, 13, 1);
    from_components("month 15", 2012, 15, 1);
    from_components("month 0", 2012, 0, 1);
    from_components("month -10", 2012, -10, 1);
    show("nil components", [cal dateFromComponents:nil]);
    show("stateless components", [cal dateFromComponents:[NSDateComponents alloc]]);
}

static void additions(void) {
    NSDate *jan31 = at(2012, 1, 31, 12, 34, 56.25);
    add("2012-01-31 + 1 month", jan31, 1, 0);
    add("2013-01-31 + 1 month", at(2013, 1, 31, 0, 0, 0), 1, 0);
    add("2012-03-31 - 1 month", at(2012, 3, 31, 0, 0, 0), -1, 0);
    add("2012-02-29 + 12 months", at(2012, 2, 29, 0, 0, 0), 12, 0);
    add("months before days", jan31, 1, -1);
    add("nil date + 1 month", nil, 1, 0);
    NSDateComponents *w = [[[NSDateComponents alloc] init] autorelease];
    [w setWeek:2];
    [w setYear:1];
    [w setSecond:-1];
    show("year, week, second", [cal dateByAddingComponents:w toDate:jan31 options:0]);
    show("nil components", [cal dateByAddingComponents:nil toDate:jan31 options:0]);
}

static void differences(void) {
    NSUInteger ym = NSYearCalendarUnit | NSMonthCalendarUnit;
    NSUInteger dh = NSDayCalendarUnit | NSHourCalendarUnit;
    difference("31 Jan to 29 Feb", ym, at(2012, 1, 31, 0, 0, 0), at(2012, 2, 29, 0, 0, 0));
    difference("31 Jan 10:00 to 29 Feb 09:00", ym | dh, at(2012, 1, 31, 10, 0, 0), at(2012, 2, 29, 9, 0, 0));
    difference("backwards", NSMonthCalendarUnit | dh, at(2012, 2, 29, 9, 0, 0), at(2012, 1, 31, 10, 0, 0));
    NSDate *zero = [NSDate dateWithTimeIntervalSince1970:0], *later = [NSDate dateWithTimeIntervalSince1970:36 * 3600];
    difference("36 hours in days", NSDayCalendarUnit, zero, later);
    difference("36 hours in days and seconds", NSDayCalendarUnit | NSSecondCalendarUnit, zero, later);
    difference("years only", NSYearCalendarUnit | NSDayCalendarUnit, at(2012, 1, 15, 0, 0, 0), at(2013, 2, 20, 0, 0, 0));
    difference("weeks and era", NSWeekCalendarUnit | NSDayCalendarUnit | NSEraCalendarUnit, zero,
               [NSDate dateWithTimeIntervalSince1970:15 * 86400 + 5]);
    difference("nil dates", NSDayCalendarUnit | NSSecondCalendarUnit, nil, at(2001, 1, 2, 0, 0, 30));
}

static void components(void) {
    NSDateComponents *bare = [NSDateComponents alloc];
    fields("never initialised", bare);
    [bare setYear:5];
    printf("setter without state: %d\n", (int)[bare year]);
    NSDateComponents *c = [[[NSDateComponents alloc] init] autorelease];
    fields("fresh", c);
    [c setYear:-7];
    [c setEra:0];
    [c setWeekdayOrdinal:NSUndefinedDateComponent];
    printf("set: year %d era %d ordinal %d\n", (int)[c year], (int)[c era], (int)[c weekdayOrdinal]);
}

static void range_line(const char *name, NSRange r) {
    if (r.location == NSNotFound) printf("%s: not found\n", name);
    else printf("%s: {%u, %u}\n", name, (unsigned)r.location, (unsigned)r.length);
}

/* The settable calendar: week rules in the week fields, ranges, ordinality, unit spans, a zone,
   and the components' newer fields, calendar, zone, copies and coding. */
static void members(void) {
    NSCalendar *us = [[[NSCalendar alloc] initWithCalendarIdentifier:NSGregorianCalendar] autorelease];
    NSCalendar *iso = [[us copy] autorelease];
    [iso setFirstWeekday:2];
    [iso setMinimumDaysInFirstWeek:4];
    [iso setFirstWeekday:9];
    [iso setMinimumDaysInFirstWeek:0];
    printf("rules: us %u/%u iso %u/%u\n", (unsigned)[us firstWeekday], (unsigned)[us minimumDaysInFirstWeek],
           (unsigned)[iso firstWeekday], (unsigned)[iso minimumDaysInFirstWeek]);
    struct { const char *name; int y, m, d; } days[] = {
        {"2013-01-05 Sat", 2013, 1, 5}, {"2013-01-06 Sun", 2013, 1, 6}, {"2024-12-31 Tue", 2024, 12, 31},
        {"2021-01-01 Fri", 2021, 1, 1}, {"2013-04-07 Sun", 2013, 4, 7}, {"2013-04-08 Mon", 2013, 4, 8},
    };
    for (unsigned i = 0; i < sizeof days / sizeof days[0]; i++) {
        NSDate *date = at(days[i].y, days[i].m, days[i].d, 12, 0, 0);
        NSDateComponents *a = [us components:NSWeekOfYearCalendarUnit fromDate:date];
        NSDateComponents *b = [iso components:NSWeekOfYearCalendarUnit fromDate:date];
        printf("%s: us week %d woy %d/%d wom %d q %d, iso week %d woy %d/%d wom %d\n", days[i].name, (int)[a week],
               (int)[a weekOfYear], (int)[a yearForWeekOfYear], (int)[a weekOfMonth], (int)[a quarter], (int)[b week],
               (int)[b weekOfYear], (int)[b yearForWeekOfYear], (int)[b weekOfMonth]);
    }
    NSDate *feb = at(2012, 2, 10, 12, 0, 0), *march = at(2013, 3, 31, 12, 34, 0);
    range_line("day in month", [us rangeOfUnit:NSDayCalendarUnit inUnit:NSMonthCalendarUnit forDate:feb]);
    range_line("day in year", [us rangeOfUnit:NSDayCalendarUnit inUnit:NSYearCalendarUnit forDate:feb]);
    range_line("month in year", [us rangeOfUnit:NSMonthCalendarUnit inUnit:NSYearCalendarUnit forDate:feb]);
    range_line("hour in day", [us rangeOfUnit:NSHourCalendarUnit inUnit:NSDayCalendarUnit forDate:feb]);
    range_line("week of month in month", [us rangeOfUnit:NSWeekOfMonthCalendarUnit inUnit:NSMonthCalendarUnit
                                                  forDate:march]);
    range_line("week in month", [us rangeOfUnit:NSWeekCalendarUnit inUnit:NSMonthCalendarUnit forDate:march]);
    range_line("year in day", [us rangeOfUnit:NSYearCalendarUnit inUnit:NSDayCalendarUnit forDate:feb]);
    range_line("minimum day", [us minimumRangeOfUnit:NSDayCalendarUnit]);
    range_line("maximum day", [us maximumRangeOfUnit:NSDayCalendarUnit]);
    range_line("maximum hour", [us maximumRangeOfUnit:NSHourCalendarUnit]);
    range_line("maximum weekday", [us maximumRangeOfUnit:NSWeekdayCalendarUnit]);
    NSDate *saturday = at(2013, 1, 5, 0, 0, 0);
    struct { const char *name; NSCalendar *cal; NSUInteger smaller, larger; NSDate *date; } ords[] = {
        {"day in year", us, NSDayCalendarUnit, NSYearCalendarUnit, at(2012, 3, 1, 0, 0, 0)},
        {"day in week", us, NSDayCalendarUnit, NSWeekCalendarUnit, saturday},
        {"day in iso week", iso, NSDayCalendarUnit, NSWeekCalendarUnit, saturday},
        {"week in month", us, NSWeekCalendarUnit, NSMonthCalendarUnit, march},
        {"hour in day", us, NSHourCalendarUnit, NSDayCalendarUnit, march},
        {"month in quarter", us, NSMonthCalendarUnit, NSQuarterCalendarUnit, at(2013, 5, 1, 0, 0, 0)},
        {"quarter in year", us, NSQuarterCalendarUnit, NSYearCalendarUnit, at(2013, 8, 1, 0, 0, 0)},
        {"year in month", us, NSYearCalendarUnit, NSMonthCalendarUnit, march},
    };
    for (unsigned i = 0; i < sizeof ords / sizeof ords[0]; i++) {
        NSUInteger k = [ords[i].cal ordinalityOfUnit:ords[i].smaller inUnit:ords[i].larger forDate:ords[i].date];
        if (k == NSNotFound) printf("ordinality %s: not found\n", ords[i].name);
        else printf("ordinality %s: %u\n", ords[i].name, (unsigned)k);
    }
    NSCalendar *ny = [[us copy] autorelease];
    [ny setTimeZone:[NSTimeZone timeZoneWithName:@"America/New_York"]];
    struct { const char *name; NSCalendar *cal; NSUInteger unit; NSDate *date; } spans[] = {
        {"month", us, NSMonthCalendarUnit, feb},
        {"week", us, NSWeekCalendarUnit, at(2013, 1, 9, 15, 0, 0)},
        {"iso week", iso, NSWeekCalendarUnit, at(2013, 1, 9, 15, 0, 0)},
        {"hour", us, NSHourCalendarUnit, march},
        {"day of the spring change in New York", ny, NSDayCalendarUnit, at(2013, 3, 10, 17, 0, 0)},
    };
    for (unsigned i = 0; i < sizeof spans / sizeof spans[0]; i++) {
        NSDate *start = nil;
        NSTimeInterval length = 0;
        BOOL ok = [spans[i].cal rangeOfUnit:spans[i].unit startDate:&start interval:&length forDate:spans[i].date];
        printf("span %s: %d %s %.0f\n", spans[i].name, ok, [[start description] UTF8String], length);
    }
    printf("zone: %s\n", [[[ny timeZone] name] UTF8String]);
    fields("components in New York", [ny components:0 fromDate:at(2013, 7, 1, 2, 0, 0)]);
    NSDateComponents *noon = [[[NSDateComponents alloc] init] autorelease];
    [noon setYear:2013];
    [noon setMonth:7];
    [noon setDay:1];
    [noon setHour:12];
    show("noon in New York", [ny dateFromComponents:noon]);
    [noon setQuarter:3];
    [noon setWeekOfYear:27];
    [noon setCalendar:ny];
    NSDateComponents *twin = [[noon copy] autorelease];
    [noon setHour:13];
    printf("copy: hour %d quarter %d woy %d calendar kept %d\n", (int)[twin hour], (int)[twin quarter],
           (int)[twin weekOfYear], [twin calendar] == ny);
    show("date of components with a calendar", [twin date]);
    [twin setCalendar:nil];
    [twin setTimeZone:[NSTimeZone timeZoneForSecondsFromGMT:3600]];
    show("date of components with a zone", [twin date]);
    NSDateComponents *back = [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:twin]];
    printf("coded: %d-%d-%d %d:00 quarter %d week %d zone %d\n", (int)[back year], (int)[back month], (int)[back day],
           (int)[back hour], (int)[back quarter], (int)[back week], (int)[[back timeZone] secondsFromGMT]);
}

static void zone(const char *name, NSTimeZone *z) {
    NSDate *jan = at(2013, 1, 15, 12, 0, 0), *jul = at(2013, 7, 15, 12, 0, 0);
    NSDate *far = [NSDate dateWithTimeIntervalSince1970:1e16];
    printf("%s: jan %d, jul %d, far %d\n", name, (int)[z secondsFromGMTForDate:jan], (int)[z secondsFromGMTForDate:jul],
           (int)[z secondsFromGMTForDate:far]);
}

/* NSTimeZone's other members: daylight-saving offsets and transitions, names, the zone file,
   the abbreviations, the data version and coding. */
static void zone_members(void) {
    NSTimeZone *ny = [NSTimeZone timeZoneWithName:@"America/New_York"];
    NSTimeZone *fixed = [NSTimeZone timeZoneForSecondsFromGMT:19800];
    NSDate *jan = at(2013, 1, 15, 12, 0, 0), *jul = at(2013, 7, 15, 12, 0, 0);
    printf("dst offset: jan %.0f jul %.0f fixed %.0f\n", [ny daylightSavingTimeOffsetForDate:jan],
           [ny daylightSavingTimeOffsetForDate:jul], [fixed daylightSavingTimeOffsetForDate:jul]);
    show("next transition after jan", [ny nextDaylightSavingTimeTransitionAfterDate:jan]);
    show("next transition after jul", [ny nextDaylightSavingTimeTransitionAfterDate:jul]);
    show("next transition in 2040", [ny nextDaylightSavingTimeTransitionAfterDate:at(2040, 4, 1, 0, 0, 0)]);
    printf("fixed zone's next transition: %s\n", [fixed nextDaylightSavingTimeTransitionAfterDate:jan] ? "a date" : "nil");
    const char *styles[] = {"standard", "short standard", "daylight saving", "short daylight saving"};
    for (int k = 0; k < 4; k++)
        printf("name %s: %s\n", styles[k], [[ny localizedName:k locale:[NSLocale currentLocale]] UTF8String]);
    NSData *file = [ny data];
    printf("data: %s, fixed %u bytes\n", [file length] > 44 && memcmp([file bytes], "TZif", 4) == 0 ? "a zone file" : "none",
           (unsigned)[[fixed data] length]);
    NSTimeZone *again = [NSTimeZone timeZoneWithName:@"Europe/Paris" data:file];
    printf("with data: %s\n", [[again name] UTF8String]);
    NSDictionary *abbreviations = [NSTimeZone abbreviationDictionary];
    printf("abbreviations: EST %s, PDT %s\n", [[abbreviations objectForKey:@"EST"] UTF8String],
           [[abbreviations objectForKey:@"PDT"] UTF8String]);
    [NSTimeZone setAbbreviationDictionary:[NSDictionary dictionaryWithObject:@"Asia/Tokyo" forKey:@"XYZ"]];
    printf("set abbreviations: %u %s\n", (unsigned)[[NSTimeZone abbreviationDictionary] count],
           [[[NSTimeZone abbreviationDictionary] objectForKey:@"XYZ"] UTF8String]);
    printf("data version: %s\n", [[NSTimeZone timeZoneDataVersion] length] >= 5 ? "a version" : "none");
    for (NSTimeZone *z in [NSArray arrayWithObjects:ny, fixed, nil]) {
        NSTimeZone *back = [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:z]];
        printf("coded %s: %s %d\n", [[z name] UTF8String], [[back name] UTF8String], (int)[back secondsFromGMTForDate:jul]);
    }
}

int main(void) {
    @autoreleasepool {
        calendars();
        conversions();
        additions();
        differences();
        components();
        members();
        zone_members();
        zone("America/New_York", [NSTimeZone timeZoneWithName:@"America/New_York"]);
        zone("fixed +0530", [NSTimeZone timeZoneForSecondsFromGMT:19800]);
    }
    return 0;
}
