/* NSNumber and NSDecimalNumber from the app's side: conversions, descriptions, hashes,
   comparisons (integers by value, whatever their signedness), objCType, decimal arithmetic.
   One line per case. */
#import <Foundation/Foundation.h>
#include <math.h>
#include <stdio.h>

#include "cases.h"
#include <string.h>

static const char *desc(id obj) { return [[obj description] UTF8String]; }
static NSNumber *i(int v) { return [NSNumber numberWithInt:v]; }
static NSNumber *d(double v) { return [NSNumber numberWithDouble:v]; }

@interface MyDecimal : NSDecimalNumber
@end
@implementation MyDecimal
@end

/* A rounding behaviour of the app's own: NSDecimalNumberBehaviors answered by any object. */
@interface Rounding : NSObject <NSDecimalNumberBehaviors> {
  @public
    NSRoundingMode mode;
    short places;
}
@end
@implementation Rounding
- (NSRoundingMode)roundingMode { return mode; }
- (short)scale { return places; }
@end
static Rounding *rounding(NSRoundingMode mode, short places) {
    Rounding *r = [[[Rounding alloc] init] autorelease];
    r->mode = mode;
    r->places = places;
    return r;
}

/* An NSDecimal's fields and mantissa, one line. */
static void show_decimal(const char *name, NSDecimal x) {
    printf("%s: exponent %d length %u negative %u compact %u mantissa", name, (int)x._exponent, (unsigned)x._length,
           (unsigned)x._isNegative, (unsigned)x._isCompact);
    for (unsigned k = 0; k < x._length && k < 8; k++) printf(" %u", (unsigned)x._mantissa[k]);
    printf("\n");
}

/* NSDecimal results (decimalValue, scanDecimal:) and the decimal members of NSDecimalNumber. */
static void decimals(void) {
    show_decimal("decimalValue 12345", [[NSNumber numberWithInt:12345] decimalValue]);
    show_decimal("decimalValue -1.5", [[NSNumber numberWithDouble:-1.5] decimalValue]);
    show_decimal("decimalValue 0", [[NSNumber numberWithInt:0] decimalValue]);
    show_decimal("decimalValue 1200", [[NSNumber numberWithInt:1200] decimalValue]);
    show_decimal("decimalValue 2^64-1", [[NSNumber numberWithUnsignedLongLong:18446744073709551615ULL] decimalValue]);
    show_decimal("decimalValue NaN", [[NSDecimalNumber notANumber] decimalValue]);
    const char *texts[] = {"3.14159 rest", "  -0.0025", "1e3", "x", "12345678901234567890123", NULL};
    for (int k = 0; texts[k]; k++) {
        NSScanner *sc = [NSScanner scannerWithString:[NSString stringWithUTF8String:texts[k]]];
        NSDecimal x;
        memset(&x, 0, sizeof x);
        BOOL ok = [sc scanDecimal:&x];
        printf("scanDecimal '%s': %d at %u, ", texts[k], ok, (unsigned)[sc scanLocation]);
        show_decimal("value", x);
    }
    NSScanner *sc = [NSScanner scannerWithString:@"2.5"];
    NSDecimal x;
    [sc scanDecimal:&x];
    printf("decimalNumberWithDecimal: %s, initWithDecimal: %s\n", desc([NSDecimalNumber decimalNumberWithDecimal:x]),
           desc([[[NSDecimalNumber alloc] initWithDecimal:x] autorelease]));
    printf("initWithMantissa: %s, initWithString: %s %s, locale %s\n",
           desc([[[NSDecimalNumber alloc] initWithMantissa:125 exponent:-2 isNegative:YES] autorelease]),
           desc([[[NSDecimalNumber alloc] initWithString:@"42.5"] autorelease]),
           desc([[[NSDecimalNumber alloc] initWithString:@"abc"] autorelease]),
           desc([[[NSDecimalNumber alloc] initWithString:@"7" locale:nil] autorelease]));
    printf("maximum %s, minimum %s\n", desc([NSDecimalNumber maximumDecimalNumber]),
           desc([NSDecimalNumber minimumDecimalNumber]));
    NSDecimalNumber *price = [NSDecimalNumber decimalNumberWithString:@"2.675"];
    const char *modes[] = {"plain", "down", "up", "bankers"};
    for (int m = 0; m < 4; m++)
        printf("round %s to 2 places: %s %s, -2.675 %s, 0.125 %s\n", modes[m],
               desc([price decimalNumberByRoundingAccordingToBehavior:rounding(m, 2)]),
               desc([[NSDecimalNumber decimalNumberWithString:@"2.665"]
                   decimalNumberByRoundingAccordingToBehavior:rounding(m, 2)]),
               desc([[NSDecimalNumber decimalNumberWithString:@"-2.675"]
                   decimalNumberByRoundingAccordingToBehavior:rounding(m, 2)]),
               desc([[NSDecimalNumber decimalNumberWithString:@"0.125"]
                   decimalNumberByRoundingAccordingToBehavior:rounding(m, 2)]));
    NSDecimalNumber *third = [[NSDecimalNumber one] decimalNumberByDividingBy:[NSDecimalNumber decimalNumberWithString:@"3"]
                                                                 withBehavior:rounding(NSRoundPlain, 4)];
    printf("1 / 3 to 4 places %s, no scale %d\n", desc(third),
           [[[NSDecimalNumber one] decimalNumberByDividingBy:[NSDecimalNumber decimalNumberWithString:@"3"]
                                                withBehavior:rounding(NSRoundPlain, NSDecimalNoScale)] doubleValue] > 0.3333);
    printf("with behaviours: add %s, subtract %s, multiply %s\n",
           desc([price decimalNumberByAdding:[NSDecimalNumber one] withBehavior:rounding(NSRoundDown, 1)]),
           desc([price decimalNumberBySubtracting:[NSDecimalNumber one] withBehavior:rounding(NSRoundUp, 0)]),
           desc([price decimalNumberByMultiplyingBy:price withBehavior:nil]));
    printf("power of 10: %s %s, rounded %s\n", desc([price decimalNumberByMultiplyingByPowerOf10:3]),
           desc([price decimalNumberByMultiplyingByPowerOf10:-2]),
           desc([price decimalNumberByMultiplyingByPowerOf10:1 withBehavior:rounding(NSRoundPlain, 0)]));
    printf("raising: %s %s, rounded %s\n", desc([[NSDecimalNumber decimalNumberWithString:@"1.5"] decimalNumberByRaisingToPower:3]),
           desc([price decimalNumberByRaisingToPower:0]),
           desc([[NSDecimalNumber decimalNumberWithString:@"1.5"] decimalNumberByRaisingToPower:3
                                                                         withBehavior:rounding(NSRoundBankers, 1)]));
    printf("defaultBehavior unset %d\n", [NSDecimalNumber defaultBehavior] == nil);
    [NSDecimalNumber setDefaultBehavior:rounding(NSRoundDown, 1)];
    printf("default behaviour: %s kept %d\n", desc([price decimalNumberByAdding:[NSDecimalNumber one]]),
           [(id)[NSDecimalNumber defaultBehavior] isKindOfClass:[Rounding class]]);
    [NSDecimalNumber setDefaultBehavior:nil];
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    /* ---- conversions ---- */
    double doubles[] = {3.9, -3.9, NAN, 1e20, -1e20};
    for (unsigned k = 0; k < 5; k++)
        printf("double %g: intValue %d, longLongValue %lld\n", doubles[k], [d(doubles[k]) intValue],
               [d(doubles[k]) longLongValue]);
    NSNumber *umax = [NSNumber numberWithUnsignedLongLong:18446744073709551615ULL];
    printf("UINT64_MAX: longLongValue %lld, intValue %d, doubleValue %.1f, description %s\n", [umax longLongValue],
           [umax intValue], [umax doubleValue], desc(umax));
    printf("300 charValue %d; 200 charValue %d, unsignedCharValue %u\n", [i(300) charValue], [i(200) charValue],
           [i(200) unsignedCharValue]);
    printf("40000 shortValue %d, unsignedShortValue %u\n", [i(40000) shortValue], [i(40000) unsignedShortValue]);
    printf("-1 unsignedIntValue %u, unsignedLongLongValue %llu\n", [i(-1) unsignedIntValue],
           [i(-1) unsignedLongLongValue]);
    printf("float 2.75 floatValue %g, doubleValue %g; 1e40 as float %g\n", [[NSNumber numberWithFloat:2.75f] floatValue],
           [[NSNumber numberWithFloat:2.75f] doubleValue], [d(1e40) floatValue]);
    NSNumber *yes = [NSNumber numberWithBool:YES];
    printf("YES: description %s, objCType %s, intValue %d, equal to 1 %d\n", desc(yes), [yes objCType], [yes intValue],
           [yes isEqual:i(1)]);
    NSNumber *ch = [NSNumber numberWithChar:65];
    printf("char 65: description %s, objCType %s\n", desc(ch), [ch objCType]);
    printf("boolValue of NaN %d, of 0.5 %d, of 0.0 %d\n", [d(NAN) boolValue], [d(0.5) boolValue], [d(0.0) boolValue]);
    printf("initializers: %s %s %s %s %s\n", desc([[[NSNumber alloc] initWithInt:-7] autorelease]),
           desc([[[NSNumber alloc] initWithUnsignedInt:4000000000u] autorelease]),
           desc([[[NSNumber alloc] initWithLongLong:-5000000000LL] autorelease]),
           desc([[[NSNumber alloc] initWithFloat:0.25f] autorelease]),
           desc([[[NSNumber alloc] initWithBool:NO] autorelease]));

    /* ---- descriptions ---- */
    NSNumber *descs[] = {[NSNumber numberWithFloat:0.1f], d(0.1), d(1.0 / 3.0), d(1e20), d(1e-5),
                         d(123456789012345678.0), [NSNumber numberWithFloat:12345678.0f], d(-0.0), d(100.0),
                         d(999999999999999.875), d(INFINITY), d(-INFINITY), d(NAN), d(-2.5e-7),
                         [NSNumber numberWithLongLong:(-9223372036854775807LL - 1)]};
    for (unsigned k = 0; k < sizeof descs / sizeof *descs; k++) printf("description: %s\n", desc(descs[k]));
    printf("stringValue of 42: %s\n", [[i(42) stringValue] UTF8String]);

    /* ---- objCType letters, one address per kind ---- */
    NSNumber *kinds[] = {yes, ch, [NSNumber numberWithShort:1], [NSNumber numberWithUnsignedShort:1],
                         [NSNumber numberWithUnsignedInt:1], [NSNumber numberWithFloat:1], d(1)};
    printf("objCType of bool, char, short, unsigned short, unsigned int, float, double:");
    for (unsigned k = 0; k < 7; k++) printf(" %s", [kinds[k] objCType]);
    printf("\nsame address for the same kind: %d %d\n", [i(1) objCType] == [i(2) objCType],
           [d(1) objCType] == [[NSDecimalNumber one] objCType]);

    /* ---- hashes ---- */
    printf("hash -1 %u, 3.5 %u, YES %u, 3 %u %u %u\n", (unsigned)[i(-1) hash], (unsigned)[d(3.5) hash],
           (unsigned)[yes hash], (unsigned)[i(3) hash], (unsigned)[[NSNumber numberWithFloat:3] hash],
           (unsigned)[d(3) hash]);
    NSNumber *big_u = [NSNumber numberWithUnsignedLongLong:9223372036854775808ULL];
    printf("equal values hash alike: 5 and unsigned 5 %d, 2^63 unsigned and double %d (equal %d)\n",
           [i(5) hash] == [[NSNumber numberWithUnsignedInt:5] hash], [big_u hash] == [d(9223372036854775808.0) hash],
           [big_u isEqual:d(9223372036854775808.0)]);

    /* ---- comparisons ---- */
    printf("1 compare: 1.5 %d, 12abc %d, 1 %d; 2 compare: 1 %d\n", (int)[i(1) compare:d(1.5)],
           (int)[i(1) compare:(NSNumber *)@"12abc"], (int)[i(1) compare:i(1)], (int)[i(2) compare:i(1)]);
    printf("UINT64_MAX compare: 0 %d, equal to -1 %d, isEqualToNumber: -1 %d, equal to itself %d\n",
           (int)[umax compare:i(0)], [umax isEqual:i(-1)], [umax isEqualToNumber:i(-1)],
           [umax isEqual:[NSNumber numberWithUnsignedLongLong:18446744073709551615ULL]]);
    printf("2^63 unsigned compare: -1 %d, compare: INT64_MAX %d\n", (int)[big_u compare:i(-1)],
           (int)[big_u compare:[NSNumber numberWithLongLong:9223372036854775807LL]]);
    printf("NaN compare: 1 %d, NaN equal NaN %d, 0.0 equal -0.0 %d, 1 equal 1.0 %d\n", (int)[d(NAN) compare:i(1)],
           [d(NAN) isEqual:d(NAN)], [d(0.0) isEqual:d(-0.0)], [i(1) isEqual:d(1.0)]);
    printf("5 equal to string 5 %d, to nil %d\n", [i(5) isEqual:@"5"], [i(5) isEqual:nil]);
    reason_of("compare: nil", ^{ [i(1) compare:nil]; });
    NSNumber *blank = [[[NSNumber alloc] init] autorelease];
    printf("number without value: isEqual: %d, compare: 1 %d\n", [blank isEqual:i(0)], (int)[blank compare:i(1)]);
    NSNumber *copy = [i(9) copy];
    printf("copy is the receiver, retained: %d\n", [copy retainCount] == 2);
    [copy release];

    /* ---- decimal numbers ---- */
    NSNumber *dec_int = [NSDecimalNumber numberWithInt:12];
    printf("numberWithInt: to NSDecimalNumber: %s %s %s\n", cls(dec_int), desc(dec_int), [dec_int objCType]);
    const char *texts[] = {"1.25", "abc", "12.5kg", " 12.5kg", ""};
    for (unsigned k = 0; k < 5; k++)
        printf("decimalNumberWithString: [%s]: %s\n", texts[k],
               desc([NSDecimalNumber decimalNumberWithString:[NSString stringWithUTF8String:texts[k]]]));
    printf("mantissa 12345 exponent -2: %s, negative: %s, exponent 400: %s, 0 negative: %g\n",
           desc([NSDecimalNumber decimalNumberWithMantissa:12345 exponent:-2 isNegative:NO]),
           desc([NSDecimalNumber decimalNumberWithMantissa:12345 exponent:-2 isNegative:YES]),
           desc([NSDecimalNumber decimalNumberWithMantissa:12345 exponent:400 isNegative:NO]),
           1 / [[NSDecimalNumber decimalNumberWithMantissa:0 exponent:0 isNegative:YES] doubleValue]);
    printf("mantissa above 32 bits: %s\n",
           desc([NSDecimalNumber decimalNumberWithMantissa:123456789012ULL exponent:-3 isNegative:NO]));
    NSDecimalNumber *sum = [[NSDecimalNumber decimalNumberWithString:@"0.1"]
        decimalNumberByAdding:[NSDecimalNumber decimalNumberWithString:@"0.2"]];
    printf("0.1 + 0.2: %.17g, description %s\n", [sum doubleValue], desc(sum));
    NSDecimalNumber *one = [NSDecimalNumber one], *zero = [NSDecimalNumber zero];
    printf("7 - 2.5 %s, 3 * 2.5 %s, 1 / 4 %s\n",
           desc([[NSDecimalNumber decimalNumberWithString:@"7"] decimalNumberBySubtracting:(id)d(2.5)]),
           desc([[NSDecimalNumber decimalNumberWithString:@"3"] decimalNumberByMultiplyingBy:(id)d(2.5)]),
           desc([one decimalNumberByDividingBy:(id)i(4)]));
    reason_of("one / zero", ^{ [one decimalNumberByDividingBy:zero]; });
    reason_of("one / -0.0", ^{ [one decimalNumberByDividingBy:(id)d(-0.0)]; });
    printf("one / nil %s, zero / nil %s\n", desc([one decimalNumberByDividingBy:nil]),
           desc([zero decimalNumberByDividingBy:nil]));
    printf("one equal to 1 %d, compare: 1.5 %d, new objects %d %d\n", [one isEqual:i(1)], (int)[one compare:d(1.5)],
           [NSDecimalNumber one] != [NSDecimalNumber one], [NSDecimalNumber zero] != [NSDecimalNumber zero]);
    printf("results of a subclass: %s %s\n", cls([MyDecimal one]), cls([[MyDecimal one] decimalNumberByAdding:one]));

    decimals();
    [pool drain];
    return 0;
}
