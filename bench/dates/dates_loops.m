/* The timed loops of the dates bench, run as guest code: each repeats one message; the host
 * times the call. Autoreleased results are drained every 1000 calls. */
#import <Foundation/Foundation.h>

static NSDateFormatter *formatter;
static NSDate *date;
static NSString *text;
static NSTimeZone *new_york, *gmt;

void bench_setup(void) {
    formatter = [[NSDateFormatter alloc] init];
    [formatter setDateFormat:@"yyyy-MM-dd HH:mm:ss"];
    date = [[NSDate alloc] initWithTimeIntervalSinceReferenceDate:386834828.0];
    text = [[formatter stringFromDate:date] retain];
    new_york = [[NSTimeZone timeZoneWithName:@"America/New_York"] retain];
    gmt = [[NSTimeZone timeZoneWithName:@"GMT"] retain];
}

void bench_empty_method(unsigned n) {
    for (unsigned i = 0; i < n; i += 1000)
        @autoreleasepool {
            for (unsigned k = 0; k < 1000; k++) [date self];
        }
}

void bench_string_from_date(unsigned n) {
    for (unsigned i = 0; i < n; i += 1000)
        @autoreleasepool {
            for (unsigned k = 0; k < 1000; k++) [formatter stringFromDate:date];
        }
}

void bench_date_from_string(unsigned n) {
    for (unsigned i = 0; i < n; i += 1000)
        @autoreleasepool {
            for (unsigned k = 0; k < 1000; k++) [formatter dateFromString:text];
        }
}

int bench_offset(unsigned n, int named) {
    NSTimeZone *zone = named ? new_york : gmt;
    int sum = 0;
    for (unsigned i = 0; i < n; i++) sum += (int)[zone secondsFromGMTForDate:date];
    return sum;
}

int main(void) { return 0; }
