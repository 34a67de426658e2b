/* Dates, time zones and the date formatter from the app's side: descriptions, comparisons,
   app subclasses, zones by name, offset and abbreviation at a winter and a summer instant, the
   system and default zones, formatting patterns and styles, and strict parsing. */
#include <stdio.h>
#include <string.h>
#import <Foundation/Foundation.h>

static const char *s(NSString *x) { return x ? [x UTF8String] : "(nil)"; }

/* 2013-01-15 12:00 and 2013-07-15 12:00 GMT. */
static const NSTimeInterval kJanuary = 379944000, kJuly = 395582400;

@interface FixedDate : NSDate
@end
@implementation FixedDate
- (NSTimeInterval)timeIntervalSinceReferenceDate { return 1000; }
@end

@interface BareDate : NSDate
@end
@implementation BareDate
@end

static void dates(void) {
    NSDate *zero = [NSDate dateWithTimeIntervalSinceReferenceDate:0];
    printf("describe 0: %s, since 1970 %.1f\n", s([zero description]), [zero timeIntervalSince1970]);
    printf("describe -0.5: %s\n", s([[NSDate dateWithTimeIntervalSinceReferenceDate:-0.5] description]));
    printf("distantPast: %s\n", s([[NSDate distantPast] description]));
    printf("distantFuture: %s\n", s([[NSDate distantFuture] description]));
    printf("since 1970 0: %s\n", s([[NSDate dateWithTimeIntervalSince1970:0] description]));
    printf("new distantPast each call: %s\n", [NSDate distantPast] != [NSDate distantPast] ? "YES" : "NO");
    printf("descriptionWithLocale: %s\n", s([zero descriptionWithLocale:nil]));

    NSDate *a = [[[NSDate alloc] initWithTimeIntervalSinceReferenceDate:5] autorelease];
    NSDate *b = [NSDate dateWithTimeIntervalSinceReferenceDate:5];
    NSDate *later = [a dateByAddingTimeInterval:10];
    printf("compare: same %d, less %d, greater %d, nil %d\n", (int)[a compare:b], (int)[a compare:later],
           (int)[later compare:a], (int)[a compare:nil]);
    NSDate *nan = [NSDate dateWithTimeIntervalSinceReferenceDate:0.0 / 0.0];
    printf("compare with NaN: %d %d\n", (int)[nan compare:a], (int)[a compare:nan]);
    printf("ties: earlier is receiver %s, later is receiver %s\n", [a earlierDate:b] == a ? "YES" : "NO",
           [a laterDate:b] == a ? "YES" : "NO");
    printf("earlier/later: %s %s\n", [later earlierDate:a] == a ? "a" : "?", [a laterDate:later] == later ? "later" : "?");
    NSDate *before = [NSDate dateWithTimeIntervalSinceReferenceDate:-1];
    printf("earlierDate: nil: positive %s, zero %s, negative %s\n", [a earlierDate:nil] ? "receiver" : "nil",
           [zero earlierDate:nil] ? "receiver" : "nil", [before earlierDate:nil] ? "receiver" : "nil");
    printf("laterDate: nil: positive %s, negative %s\n", [a laterDate:nil] ? "receiver" : "nil",
           [before laterDate:nil] ? "receiver" : "nil");
    printf("isEqual: equal %s, string %s, nil %s, other value %s\n", [a isEqual:b] ? "YES" : "NO",
           [a isEqual:@"5"] ? "YES" : "NO", [a isEqual:nil] ? "YES" : "NO", [a isEqualToDate:later] ? "YES" : "NO");
    printf("intervals: since date %.1f, since nil %.1f\n", [later timeIntervalSinceDate:a], [a timeIntervalSinceDate:nil]);
    printf("copy is the receiver: %s\n", [a copy] == a ? "YES" : "NO");
    [a release];
    NSDate *re = [[NSDate alloc] initWithTimeIntervalSince1970:978307260];
    [re initWithTimeIntervalSinceReferenceDate:7];
    printf("init again replaces: %.1f\n", [re timeIntervalSinceReferenceDate]);
    [re release];

    /* Without an initialiser the subclass has no state: its own method gives its value. */
    FixedDate *fixed = [FixedDate alloc];
    NSDate *moved = [fixed dateByAddingTimeInterval:5];
    printf("subclass: %s, class %s, own value %.1f\n", s([moved description]), class_getName([moved class]),
           [fixed timeIntervalSinceDate:zero]);
    [fixed release];
    BareDate *bare = [BareDate alloc];
    printf("stateless subclass: %.1f %s\n", [bare timeIntervalSinceReferenceDate], s([bare description]));
    [bare release];

    NSTimeInterval now = [NSDate timeIntervalSinceReferenceDate];
    NSTimeInterval d = [[NSDate date] timeIntervalSinceReferenceDate] - now;
    printf("now: after 2020 %s, date within a second %s\n", now > 599616000 ? "YES" : "NO", d >= 0 && d < 1 ? "YES" : "NO");
}

static void show_zone(const char *how, const char *arg, NSTimeZone *z) {
    if (!z) {
        printf("%s %s: nil\n", how, arg);
        return;
    }
    NSDate *jan = [NSDate dateWithTimeIntervalSinceReferenceDate:kJanuary];
    NSDate *jul = [NSDate dateWithTimeIntervalSinceReferenceDate:kJuly];
    printf("%s %s: %s, jan %d %s %s, jul %d %s %s\n", how, arg, s([z name]), (int)[z secondsFromGMTForDate:jan],
           [z isDaylightSavingTimeForDate:jan] ? "dst" : "std", s([z abbreviationForDate:jan]),
           (int)[z secondsFromGMTForDate:jul], [z isDaylightSavingTimeForDate:jul] ? "dst" : "std",
           s([z abbreviationForDate:jul]));
}

static void zones(void) {
    static const char *names[] = {"UTC", "GMT", "GMT+5", "GMT+05:30", "UTC-3:3", "GMT+19", "GMT+5:60", "gmt",
                                  "Etc/UTC", "America/New_York", "America/Sao_Paulo", "Europe/Paris",
                                  "Asia/Tokyo", "Australia/Sydney", "US/Pacific", "Nowhere/City", ""};
    for (unsigned i = 0; i < sizeof names / sizeof *names; i++)
        show_zone("name", names[i], [NSTimeZone timeZoneWithName:[NSString stringWithUTF8String:names[i]]]);
    static const char *abbreviations[] = {"PDT", "EST", "UTC", "JST", "CEST", "UTC-3", "GMT+0530", "XYZ", "pst"};
    for (unsigned i = 0; i < sizeof abbreviations / sizeof *abbreviations; i++)
        show_zone("abbreviation", abbreviations[i],
                  [NSTimeZone timeZoneWithAbbreviation:[NSString stringWithUTF8String:abbreviations[i]]]);
    static const int offsets[] = {0, 3600, -18000, 19800, -12600, 30, -2147483647 - 1};
    for (unsigned i = 0; i < sizeof offsets / sizeof *offsets; i++) {
        char arg[16];
        snprintf(arg, sizeof arg, "%d", offsets[i]);
        show_zone("seconds", arg, [NSTimeZone timeZoneForSecondsFromGMT:offsets[i]]);
    }
    NSTimeZone *ny = [[NSTimeZone alloc] initWithName:@"America/New_York"];
    show_zone("initWithName:", "America/New_York", ny);
    printf("initWithName: unknown: %s\n", [[NSTimeZone alloc] initWithName:@"Mars/Olympus"] ? "zone" : "nil");
    NSDate *far = [NSDate dateWithTimeIntervalSinceReferenceDate:1e16];
    printf("beyond year 262142: %d %s %s\n", (int)[ny secondsFromGMTForDate:far],
           [ny isDaylightSavingTimeForDate:far] ? "dst" : "std", s([ny abbreviationForDate:far]));
    /* Year 100000 follows the zone's yearly rule: 100000-07-01 is in summer time. */
    NSDate *y100k = [NSDate dateWithTimeIntervalSinceReferenceDate:3092565441600.0];
    printf("year 100000 in summer: %d %s\n", (int)[ny secondsFromGMTForDate:y100k], s([ny abbreviationForDate:y100k]));
    NSTimeZone *est = [NSTimeZone timeZoneWithAbbreviation:@"EST"];
    NSTimeZone *plus5 = [NSTimeZone timeZoneWithName:@"GMT+5"];
    printf("isEqual: name and abbreviation %s, other %s, string %s, isEqualToTimeZone: %s %s\n",
           [ny isEqual:est] ? "YES" : "NO", [ny isEqual:plus5] ? "YES" : "NO", [ny isEqual:@"America/New_York"] ? "YES" : "NO",
           [ny isEqualToTimeZone:est] ? "YES" : "NO", [ny isEqualToTimeZone:nil] ? "YES" : "NO");
    printf("fixed description: %s\n", s([plus5 description]));

    NSTimeZone *sys = [NSTimeZone systemTimeZone];
    for (int i = 0; i < 5; i++) [sys release];
    printf("system: same %s, %s, offset %d, %s, dst %s, description %s\n", sys == [NSTimeZone systemTimeZone] ? "YES" : "NO",
           s([sys name]), (int)[sys secondsFromGMT], s([sys abbreviation]), [sys isDaylightSavingTime] ? "YES" : "NO",
           s([sys description]));
    [NSTimeZone resetSystemTimeZone];
    printf("default is system: %s %s\n", [NSTimeZone defaultTimeZone] == sys ? "YES" : "NO",
           [NSTimeZone localTimeZone] == sys ? "YES" : "NO");
    [NSTimeZone setDefaultTimeZone:ny];
    [NSTimeZone setDefaultTimeZone:nil];
    printf("default after set: %s, system still %s\n", s([[NSTimeZone defaultTimeZone] name]), s([[NSTimeZone systemTimeZone] name]));
    [NSTimeZone setDefaultTimeZone:sys];
    [ny release];
    printf("copy is the receiver: %s\n", [plus5 copy] == plus5 ? "YES" : "NO");

    NSArray *known = [NSTimeZone knownTimeZoneNames];
    NSUInteger n = [known count];
    printf("known: %u names, first %s, last %s\n", n, s([known objectAtIndex:0]), s([known objectAtIndex:n - 1]));
}

static NSTimeZone *zone_named(const char *name) {
    return [NSTimeZone timeZoneWithName:[NSString stringWithUTF8String:name]];
}

static void formatting(void) {
    struct { const char *pattern; double seconds; const char *zone; } cases[] = {
        {"yyyy-MM-dd'T'HH:mm:ss.SSSZ", 0.25, "GMT"},
        {"''", 0, "GMT"},
        {"'o''clock' h", 0, "GMT"},
        {"'unterminated", 0, "GMT"},
        {"hh kk KK HH h:mm a", 1800, "GMT"},
        {"hh kk KK HH h:mm a", 45000, "GMT"},
        {"yy y yyyyy u Y", 252460800, "GMT"},
        {"xxx XXX x X ZZZZ ZZZZZ Z", 0, "GMT"},
        {"xxx XXX x X ZZZZ ZZZZZ Z", 0, "America/New_York"},
        {"ZZZZ ZZZZZ xxxx", 0, "GMT+0530"},
        {"Q qqqq QQ", 397699200, "GMT"},
        {"ABC b", 0, "GMT"},
        {"z zzzz", kJanuary, "America/New_York"},
        {"z zzzz", kJuly, "America/New_York"},
        {"z zzzz Z", kJuly, "America/Sao_Paulo"},
        {"z zzzz", kJuly, "GMT-0330"},
        {"EEEE EEE EEEEE e ee eee cccc MMMM MMM MMMMM LL M", kJuly, "GMT"},
        {"D DDD d F W w ww G GGGG", kJuly, "GMT"},
        {"w", 126230400, "GMT"},
        {"yyyy-MM-dd G GGGG", -63114076800.0, "GMT"},
        {"yyyy-MM-dd HH:mm:ss", -0.5, "GMT"},
        {"S SSSSSSSSSSSSSSSSSSSSSSSS", 0.1, "GMT"},
        {"HH:mm:ss.SSS", 0.9999, "GMT"},
        {"yyyy", 1e20, "GMT"},
        {"yyyy-MM-dd HH:mm", 8e15, "GMT"},
        {"yyyy-MM-dd HH:mm zzzz", kJuly, "Asia/Tokyo"},
        {"\xc3\xa9t\xc3\xa9 'd\xc3\xa9j\xc3\xa0' yyyy", 0, "GMT"},
    };
    NSDateFormatter *f = [[NSDateFormatter alloc] init];
    for (unsigned i = 0; i < sizeof cases / sizeof *cases; i++) {
        [f setDateFormat:[NSString stringWithUTF8String:cases[i].pattern]];
        [f setTimeZone:zone_named(cases[i].zone)];
        NSString *text = [f stringFromDate:[NSDate dateWithTimeIntervalSinceReferenceDate:cases[i].seconds]];
        printf("format %s @%.4f %s: [%s]\n", cases[i].pattern, cases[i].seconds, cases[i].zone, s(text));
    }
    [f release];

    NSDateFormatter *fresh = [[NSDateFormatter alloc] init];
    NSDate *zero = [NSDate dateWithTimeIntervalSinceReferenceDate:0];
    printf("fresh: format [%s], text [%s], behavior %u, styles %u %u, zone is default %s, lenient %d, nil date %s\n",
           s([fresh dateFormat]), s([fresh stringFromDate:zero]), [fresh formatterBehavior], [fresh dateStyle],
           [fresh timeStyle], [fresh timeZone] == [NSTimeZone defaultTimeZone] ? "YES" : "NO", [fresh isLenient],
           s([fresh stringFromDate:nil]));
    [fresh setDateFormat:@"yyyy"];
    [fresh setDateStyle:NSDateFormatterMediumStyle];
    printf("style drops the format: [%s]\n", s([fresh dateFormat]));
    [fresh setTimeStyle:NSDateFormatterShortStyle];
    printf("medium/short: [%s] [%s]\n", s([fresh dateFormat]), s([fresh stringFromDate:zero]));
    [fresh setDateStyle:NSDateFormatterFullStyle];
    [fresh setTimeStyle:NSDateFormatterFullStyle];
    printf("full/full: [%s]\n", s([fresh stringFromDate:zero]));
    [fresh setDateStyle:NSDateFormatterLongStyle];
    [fresh setTimeStyle:NSDateFormatterLongStyle];
    [fresh setTimeZone:zone_named("America/Los_Angeles")];
    printf("long/long in Los Angeles: [%s]\n", s([fresh stringFromDate:[NSDate dateWithTimeIntervalSinceReferenceDate:kJuly]]));
    [fresh setDateStyle:NSDateFormatterShortStyle];
    [fresh setTimeStyle:NSDateFormatterNoStyle];
    printf("short/none: [%s], unknown style: ", s([fresh stringFromDate:zero]));
    [fresh setDateStyle:9];
    printf("[%s] %u\n", s([fresh dateFormat]), [fresh dateStyle]);
    [fresh setDateFormat:@"h a"];
    [fresh setAMSymbol:nil];
    [fresh setPMSymbol:@"in the afternoon"];
    printf("symbols: [%s] [%s] [%s] [%s]\n", s([fresh AMSymbol]), s([fresh PMSymbol]), s([fresh stringFromDate:zero]),
           s([fresh stringFromDate:[NSDate dateWithTimeIntervalSinceReferenceDate:50000]]));
    [fresh setDateFormat:nil];
    [fresh setLenient:YES];
    [fresh setFormatterBehavior:1000];
    printf("format nil: [%s], lenient %d, behavior %u\n", s([fresh dateFormat]), [fresh isLenient], [fresh formatterBehavior]);
    [fresh release];
    printf("localized: [%s] [%s]\n",
           s([NSDateFormatter localizedStringFromDate:zero dateStyle:NSDateFormatterMediumStyle timeStyle:NSDateFormatterMediumStyle]),
           s([NSDateFormatter localizedStringFromDate:nil dateStyle:NSDateFormatterNoStyle timeStyle:NSDateFormatterShortStyle]));
    NSDateFormatter *bare = [NSDateFormatter alloc];
    printf("without init: format [%s], behavior %u\n", s([bare dateFormat]), [bare formatterBehavior]);
    [bare release];
}

static void parsing(void) {
    struct { const char *pattern; const char *input; const char *zone; } cases[] = {
        {"yyyy-MM-dd HH:mm:ss", "2013-04-05 06:07:08", "GMT"},
        {"yyyy-MM-dd HH:mm:ss", "2013-4-5 6:7:8", "GMT"},
        {"yyyy-MM-dd HH:mm:ss", "2013-04-05 06:07:08 ", "GMT"},
        {"yyyyMMdd", "20130405", "GMT"},
        {"yyyyMMdd", "2013045", "GMT"},
        {"yyyyMMdd", "201345", "GMT"},
        {"dd/MM/yy", "05/04/49", "GMT"},
        {"dd/MM/yy", "05/04/50", "GMT"},
        {"dd/MM/yy", "05/04/2049", "GMT"},
        {"dd/MM/yyyy", "05/04/49", "GMT"},
        {"MMM d, yyyy", "apr 5, 2013", "GMT"},
        {"MMM d, yyyy", "April 5, 2013", "GMT"},
        {"MMM d, yyyy", "APRIL 5, 2013", "GMT"},
        {"MMM d, yyyy", "Apr  5, 2013", "GMT"},
        {"MMM d, yyyy", "SEP 5, 2013", "GMT"},
        {"MMM d, yyyy", "sept 5, 2013", "GMT"},
        {"MMM d, yyyy", "Apr 5,2013", "GMT"},
        {"h:mm a", "12:30 AM", "GMT"},
        {"h:mm a", "12:30 PM", "GMT"},
        {"h:mm a", "1:05 pm", "GMT"},
        {"HH:mm a", "13:05 PM", "GMT"},
        {"HH:mm Z", "10:00 +0530", "GMT"},
        {"HH:mm Z", "10:00 GMT", "GMT"},
        {"HH:mm Z", "10:00 -05:00", "GMT"},
        {"HH:mm Z", "10:00 UTC+1", "GMT"},
        {"HH:mm Z", "10:00 Z", "GMT"},
        {"HH:mm Z", "10:00 +05301", "GMT"},
        {"HH:mm Z", "10:00 EST", "GMT"},
        {"HH:mm XXX", "10:00 +05:30", "America/New_York"},
        {"yyyy-MM-dd z", "2013-07-01 America/New_York", "GMT"},
        {"yyyy-MM-dd z", "2013-07-01 GMT-3", "GMT"},
        {"yyyy-MM-dd z", "2013-07-01 Mars/Base", "GMT"},
        {"EEE, dd MMM yyyy HH:mm:ss z", "Fri, 05 Apr 2013 06:07:08 GMT", "GMT"},
        {"EEE, dd MMM yyyy HH:mm:ss z", "Mon, 05 Apr 2013 06:07:08 GMT", "GMT"},
        {"yyyy-MM-dd", "2013-02-30", "GMT"},
        {"yyyy-MM-dd", "2012-02-29", "GMT"},
        {"yyyy-MM-dd", "2013-13-01", "GMT"},
        {"HH", "24", "GMT"},
        {"kk", "24", "GMT"},
        {"yyyy Q", "2013 1", "GMT"},
        {"yyyy w", "2013 1", "GMT"},
        {"yyyy-MM-dd HH:mm", "2013-07-01 12:00", "America/New_York"},
        {"yyyy-MM-dd HH:mm", "2013-01-01 12:00", "America/New_York"},
        {"yyyy-MM-dd HH:mm", "2013-07-01 12:00", "GMT+0530"},
        {"yyyy D", "2012 366", "GMT"},
        {"yyyy D", "2013 366", "GMT"},
        {"yyyy-MM-dd G", "2013-01-01 BC", "GMT"},
        {"yyyy-MM-dd GGGG", "2013-01-01 Anno Domini", "GMT"},
        {"yyyy-MM-dd", "-44-03-15", "GMT"},
        {"yyyy-MM-dd", "262143-01-01", "GMT"},
        {"yyyy-MM-dd", "99999999999999999999-01-01", "GMT"},
        {"yyyy-MM-dd", "+2013-01-01", "GMT"},
        {"'at' HH 'o''clock'", "at 07 o'clock", "GMT"},
        {"yyyy'", "2013", "GMT"},
        {"", "", "GMT"},
        {"", "x", "GMT"},
        {"e EEEE", "2 monday", "GMT"},
        {"HH:mm", "\xe2\x80\x8a" "07:00", "GMT"},
        {" HH:mm", "\xe2\x80\x8a" "07:00", "GMT"},
    };
    NSDateFormatter *f = [[NSDateFormatter alloc] init];
    for (unsigned i = 0; i < sizeof cases / sizeof *cases; i++) {
        [f setDateFormat:[NSString stringWithUTF8String:cases[i].pattern]];
        [f setTimeZone:zone_named(cases[i].zone)];
        NSDate *d = [f dateFromString:[NSString stringWithUTF8String:cases[i].input]];
        printf("parse %s [%s] %s: %s\n", cases[i].pattern, cases[i].input, cases[i].zone, d ? s([d description]) : "nil");
    }
    [f setTimeZone:nil];
    [f setDateFormat:@"ss.SSS"];
    printf("fraction: %.4f %.4f\n", [[f dateFromString:@"08.5"] timeIntervalSince1970],
           [[f dateFromString:@"08.25"] timeIntervalSince1970]);
    printf("seconds: %.1f, nil string %s\n",
           [[f dateFromString:@"08.000"] timeIntervalSinceReferenceDate], [f dateFromString:nil] ? "date" : "nil");
    [f setDateFormat:@"h:mm a"];
    [f setAMSymbol:@"morning"];
    [f setPMSymbol:@"evening"];
    printf("own symbols: %s %s\n", s([[f dateFromString:@"7:15 Evening"] description]), [f dateFromString:@"7:15 PM"] ? "date" : "nil");
    [f release];
}

int main(void) {
    @autoreleasepool {
        dates();
        zones();
        formatting();
        parsing();
    }
    return 0;
}
