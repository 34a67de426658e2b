/* The timed loops of the locale bench, run as guest code: each repeats one message; the host
 * times the call. Autoreleased results are drained every 1000 calls. */
#import <Foundation/Foundation.h>
#include <stdlib.h>
#include <string.h>

static NSCalendar *calendar;
static NSNumberFormatter *formatter;
static NSDate *date;
static NSNumber *number;
static NSString *digits;

void bench_setup(void) {
    calendar = [[NSCalendar currentCalendar] retain];
    formatter = [[NSNumberFormatter alloc] init];
    [formatter setNumberStyle:NSNumberFormatterDecimalStyle];
    date = [[NSDate alloc] initWithTimeIntervalSinceReferenceDate:386834828.0];
    number = [[NSNumber alloc] initWithDouble:1234567.891];
}

void bench_empty_method(unsigned n) {
    for (unsigned i = 0; i < n; i += 1000)
        @autoreleasepool {
            for (unsigned k = 0; k < 1000; k++) [date self];
        }
}

void bench_components(unsigned n) {
    NSUInteger units = NSYearCalendarUnit | NSMonthCalendarUnit | NSDayCalendarUnit;
    for (unsigned i = 0; i < n; i += 1000)
        @autoreleasepool {
            for (unsigned k = 0; k < 1000; k++) [calendar components:units fromDate:date];
        }
}

void bench_string_from_number(unsigned n) {
    for (unsigned i = 0; i < n; i += 1000)
        @autoreleasepool {
            for (unsigned k = 0; k < 1000; k++) [formatter stringFromNumber:number];
        }
}

/* The text numberFromString: reads in bench_number_from_string: count digits. */
void bench_set_digits(unsigned count) {
    char *text = malloc(count + 1);
    memset(text, '7', count);
    text[count] = 0;
    [digits release];
    digits = [[NSString alloc] initWithUTF8String:text];
    free(text);
}

void bench_number_from_string(unsigned n) {
    @autoreleasepool {
        for (unsigned k = 0; k < n; k++) [formatter numberFromString:digits];
    }
}

int main(void) { return 0; }
