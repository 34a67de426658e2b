/* Formatters given settings and texts far larger than a formatter's own: symbols, names,
 * separators and formats past their bounds are refused (the setting stays), texts at the bound
 * are taken, and whatever a formatter writes or reads stays linear in what it was given. One
 * case per process (named in Documents/case by run_cases.py), one line per check. */
#import <Foundation/Foundation.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "named_case.h"

/* A string of n copies of the character c. */
static NSString *repeated(char c, size_t n) {
    char *text = malloc(n + 1);
    memset(text, c, n);
    text[n] = 0;
    NSString *s = [NSString stringWithUTF8String:text];
    free(text);
    return s;
}
/* A format of n fields of the given letters, each followed by a space (a run of one letter is one field). */
static NSString *fields(const char *field, size_t n) {
    NSMutableString *s = [NSMutableString string];
    for (size_t i = 0; i < n; i++) [s appendFormat:@"%s ", field];
    return s;
}

static NSDate *april(void) { return [NSDate dateWithTimeIntervalSinceReferenceDate:386834828.0]; }

static NSDateFormatter *gmt_formatter(void) {
    NSDateFormatter *f = [[[NSDateFormatter alloc] init] autorelease];
    [f setTimeZone:[NSTimeZone timeZoneWithName:@"GMT"]];
    return f;
}

/* Twelve month names of 1 MB each and 8,192 full-month fields. */
static void case_month_names(void) {
    NSDateFormatter *f = gmt_formatter();
    NSMutableArray *names = [NSMutableArray array];
    for (int i = 0; i < 12; i++) [names addObject:repeated('a' + i, 1 << 20)];
    [f setMonthSymbols:names];
    printf("1 MB month names: first kept %s\n", [[[f monthSymbols] objectAtIndex:0] UTF8String]);
    [f setDateFormat:fields("MMMM", 8192)];
    NSString *text = [f stringFromDate:april()];
    printf("8192 MMMM fields: length %lu, starts %s\n", (unsigned long)[text length],
           [[text substringToIndex:10] UTF8String]);
    /* A name at the bound is taken, one past it is not; thirteen months are a calendar's. */
    NSMutableArray *at_bound = [NSMutableArray arrayWithArray:[f monthSymbols]];
    [at_bound replaceObjectAtIndex:3 withObject:repeated('x', 1024)];
    [f setMonthSymbols:at_bound];
    [f setDateFormat:@"MMMM"];
    printf("1,024-unit name taken: length %lu\n", (unsigned long)[[f stringFromDate:april()] length]);
    [at_bound replaceObjectAtIndex:3 withObject:repeated('y', 1025)];
    [f setMonthSymbols:at_bound];
    printf("1,025-unit name refused: length %lu\n", (unsigned long)[[f stringFromDate:april()] length]);
    NSMutableArray *many = [NSMutableArray array];
    for (int i = 0; i < 100000; i++) [many addObject:@"Mon"];
    [f setShortMonthSymbols:many];
    printf("100000 short names refused: count %lu\n", (unsigned long)[[f shortMonthSymbols] count]);
    /* The names are read back at 1,024 units: the parse takes the long April again. */
    NSDate *back = [f dateFromString:repeated('x', 1024)];
    printf("parse of the long name: %d\n", back != nil);
}

/* AM and PM symbols of 1 MB each and 8,192 'a' fields. */
static void case_am_pm(void) {
    NSDateFormatter *f = gmt_formatter();
    [f setAMSymbol:repeated('A', 1 << 20)];
    [f setPMSymbol:repeated('P', 1 << 20)];
    printf("1 MB AM/PM: kept %s %s\n", [[f AMSymbol] UTF8String], [[f PMSymbol] UTF8String]);
    [f setDateFormat:fields("a", 8192)];
    printf("8192 a fields: length %lu\n", (unsigned long)[[f stringFromDate:april()] length]);
    [f setDateFormat:[@"'" stringByAppendingString:repeated('q', 70000)]];
    printf("70,000-unit format refused: kept %lu\n", (unsigned long)[[f dateFormat] length]);
}

/* A 16 MB grouping separator, and symbols, affixes and formats past their bounds. */
static void case_grouping(void) {
    NSNumberFormatter *f = [[[NSNumberFormatter alloc] init] autorelease];
    [f setNumberStyle:NSNumberFormatterDecimalStyle];
    [f setGroupingSeparator:repeated(';', 16 << 20)];
    printf("16 MB grouping separator: kept %s\n", [[f groupingSeparator] UTF8String]);
    NSString *big = [f stringFromNumber:[NSNumber numberWithDouble:1e300]];
    printf("1e300: length %lu\n", (unsigned long)[big length]);
    [f setGroupingSeparator:repeated(';', 1024)];
    printf("1,024-unit separator taken: length %lu\n",
           (unsigned long)[[f stringFromNumber:[NSNumber numberWithInt:1234567]] length]);
    [f setPositivePrefix:repeated('+', 1 << 20)];
    [f setCurrencySymbol:repeated('$', 1 << 20)];
    [f setPositiveFormat:repeated('#', 1 << 20)];
    printf("1 MB prefix, currency symbol and format refused: %s, %s, %s\n", [[f positivePrefix] UTF8String],
           [[f currencySymbol] UTF8String], [[f positiveFormat] UTF8String]);
}

/* numberFromString: of a megabyte of digits ends, and reads. */
static void case_long_number(void) {
    NSNumberFormatter *f = [[[NSNumberFormatter alloc] init] autorelease];
    NSNumber *n = [f numberFromString:repeated('7', 1 << 20)];
    printf("1 MB of digits: %s\n", n ? [[n description] UTF8String] : "nil");
    [f setNumberStyle:NSNumberFormatterDecimalStyle];
    n = [f numberFromString:repeated('7', 1 << 20)];
    printf("1 MB of digits, decimal style: %s\n", n ? [[n description] UTF8String] : "nil");
}

int main(void) {
    static const struct robust_case cases[] = {
        {"month_names", case_month_names},
        {"am_pm", case_am_pm},
        {"grouping", case_grouping},
        {"long_number", case_long_number},
    };
    @autoreleasepool {
        if (!run_named_case(cases, sizeof cases / sizeof cases[0])) return 2;
    }
    fflush(stdout);
    return 0;
}
