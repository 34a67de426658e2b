/* NSCalendar and NSDateComponents from the app's side: dates to components and back, adding
   components, differences under unit flags, components never initialised, a nil date, and
   NSTimeZone's offsets at a winter and a summer instant, for a fixed zone and beyond the zone
   data's years. */
#import <Foundation/Foundation.h>
#include <stdio.h>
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

static void zone(const char *name, NSTimeZone *z) {
    NSDate *jan = at(2013, 1, 15, 12, 0, 0), *jul = at(2013, 7, 15, 12, 0, 0);
    NSDate *far = [NSDate dateWithTimeIntervalSince1970:1e16];
    printf("%s: jan %d, jul %d, far %d\n", name, (int)[z secondsFromGMTForDate:jan], (int)[z secondsFromGMTForDate:jul],
           (int)[z secondsFromGMTForDate:far]);
}

int main(void) {
    @autoreleasepool {
        calendars();
        conversions();
        additions();
        differences();
        components();
        zone("America/New_York", [NSTimeZone timeZoneWithName:@"America/New_York"]);
        zone("fixed +0530", [NSTimeZone timeZoneForSecondsFromGMT:19800]);
    }
    return 0;
}
