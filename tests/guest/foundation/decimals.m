/* The NSDecimal functions on decimals scanned from their texts: each case prints the text of the
   result (NSDecimalString) and the NSCalculationError. */
#import <Foundation/Foundation.h>
#include <stdio.h>

static NSDecimal dec(NSString *s) {
    NSDecimal d;
    [[NSScanner scannerWithString:s] scanDecimal:&d];
    return d;
}
static const char *str(NSDecimal d) { return [NSDecimalString(&d, nil) UTF8String]; }

typedef NSCalculationError (*Op)(NSDecimal *, const NSDecimal *, const NSDecimal *, NSRoundingMode);

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    static const struct { const char *name; Op op; NSString *a, *b; } ops[] = {
        {"add", NSDecimalAdd, @"1.25", @"0.3"},
        {"add", NSDecimalAdd, @"-1.25", @"1.25"},
        {"add", NSDecimalAdd, @"99999999999999999999999999999999999999", @"1"},
        {"subtract", NSDecimalSubtract, @"0.3", @"1.25"},
        {"subtract", NSDecimalSubtract, @"1000000", @"0.000001"},
        {"multiply", NSDecimalMultiply, @"1.25", @"0.3"},
        {"multiply", NSDecimalMultiply, @"-12", @"12"},
        {"multiply", NSDecimalMultiply, @"1e100", @"1e100"},
        {"divide", NSDecimalDivide, @"1", @"8"},
        {"divide", NSDecimalDivide, @"-7.5", @"2.5"},
        {"divide", NSDecimalDivide, @"1", @"0"},
    };
    for (size_t i = 0; i < sizeof ops / sizeof ops[0]; i++) {
        NSDecimal a = dec(ops[i].a), b = dec(ops[i].b), r;
        NSCalculationError e = ops[i].op(&r, &a, &b, NSRoundPlain);
        printf("%s %s %s: %s, error %u\n", ops[i].name, [ops[i].a UTF8String], [ops[i].b UTF8String], str(r),
               (unsigned)e);
    }
    NSDecimal one = dec(@"1"), three = dec(@"3"), r;
    NSDecimalDivide(&r, &one, &three, NSRoundPlain);
    NSDecimal shown;
    NSDecimalRound(&shown, &r, 6, NSRoundPlain);
    printf("one third to six places %s, %s\n", str(shown),
           [[NSString stringWithUTF8String:str(r)] hasPrefix:@"0.333333333333333333333333333333333333"] ? "many threes"
                                                                                                     : str(r));
    NSDecimal two = dec(@"2");
    NSDecimalDivide(&r, &two, &three, NSRoundDown);
    NSDecimal up;
    NSDecimalDivide(&up, &two, &three, NSRoundUp);
    printf("two thirds rounded down below up %d\n", NSDecimalCompare(&r, &up) == NSOrderedAscending);

    static const struct { NSString *n; NSUInteger power; } powers[] = {{@"1.5", 3}, {@"10", 0}, {@"-2", 5}, {@"1e64", 3}};
    for (size_t i = 0; i < sizeof powers / sizeof powers[0]; i++) {
        NSDecimal n = dec(powers[i].n);
        NSCalculationError e = NSDecimalPower(&r, &n, powers[i].power, NSRoundPlain);
        printf("power %s ^ %u: %s, error %u\n", [powers[i].n UTF8String], (unsigned)powers[i].power, str(r), (unsigned)e);
    }
    static const struct { NSString *n; short power; } tens[] = {{@"1.25", 3}, {@"1.25", -2}, {@"1", 200}};
    for (size_t i = 0; i < sizeof tens / sizeof tens[0]; i++) {
        NSDecimal n = dec(tens[i].n);
        NSCalculationError e = NSDecimalMultiplyByPowerOf10(&r, &n, tens[i].power, NSRoundPlain);
        printf("%s times ten to %d: %s, error %u\n", [tens[i].n UTF8String], tens[i].power, str(r), (unsigned)e);
    }

    static const struct { NSString *a, *b; } compares[] = {{@"1.25", @"0.3"}, {@"1.5", @"1.50"}, {@"-1", @"0.3"},
                                                           {@"0", @"-0"}, {@"-2", @"-10"}};
    for (size_t i = 0; i < sizeof compares / sizeof compares[0]; i++) {
        NSDecimal a = dec(compares[i].a), b = dec(compares[i].b);
        printf("compare %s %s: %d\n", [compares[i].a UTF8String], [compares[i].b UTF8String],
               (int)NSDecimalCompare(&a, &b));
    }

    static const struct { NSString *n; NSInteger scale; NSRoundingMode mode; } rounds[] = {
        {@"2.345", 2, NSRoundPlain}, {@"2.345", 2, NSRoundDown}, {@"2.345", 2, NSRoundUp}, {@"2.345", 2, NSRoundBankers},
        {@"-2.345", 2, NSRoundDown}, {@"2.5", 0, NSRoundBankers}, {@"3.5", 0, NSRoundBankers}, {@"1234.5", -2, NSRoundPlain},
        {@"1.5", NSDecimalNoScale, NSRoundPlain},
    };
    for (size_t i = 0; i < sizeof rounds / sizeof rounds[0]; i++) {
        NSDecimal n = dec(rounds[i].n);
        NSDecimalRound(&r, &n, rounds[i].scale, rounds[i].mode);
        printf("round %s to %d in mode %u: %s\n", [rounds[i].n UTF8String], (int)rounds[i].scale,
               (unsigned)rounds[i].mode, str(r));
    }

    NSDecimal a = dec(@"1.5"), b = dec(@"0.25");
    NSCalculationError e = NSDecimalNormalize(&a, &b, NSRoundPlain);
    printf("normalized: exponents %d %d, mantissas %u %u, compact %u, texts %s %s, error %u\n", a._exponent,
           b._exponent, a._mantissa[0], b._mantissa[0], a._isCompact, str(a), str(b), (unsigned)e);
    NSDecimal copy;
    NSDecimalCopy(&copy, &a);
    NSDecimalCompact(&copy);
    printf("compacted: exponent %d, mantissa %u, compact %u, equal %d\n", copy._exponent, copy._mantissa[0],
           copy._isCompact, NSDecimalCompare(&copy, &a) == NSOrderedSame);
    NSDecimal sum;
    NSDecimal x = dec(@"1.25"), y = dec(@"0.3");
    NSDecimalAdd(&sum, &x, &y, NSRoundPlain);
    printf("sum's fields: exponent %d, length %u, negative %u, mantissa %u\n", sum._exponent, sum._length,
           sum._isNegative, sum._mantissa[0]);

    NSDictionary *comma = [NSDictionary dictionaryWithObject:@"," forKey:NSLocaleDecimalSeparator];
    NSDecimal big = dec(@"-1234.5"), small = dec(@"0.00125"), whole = dec(@"5e3");
    printf("texts %s %s %s, with a comma %s\n", str(big), str(small), str(whole),
           [NSDecimalString(&big, comma) UTF8String]);
    [pool drain];
    return 0;
}
