/* NSNumberFormatter from the app's side: the styles' texts, fraction digits and grouping,
   currency codes and symbols, percent texts, the scientific and spelled-out styles, patterns'
   layouts (grouping, padding, affixes, separators), a formatter without state, the kinds of
   numbers it reads, numberFromString: with its refusals, and the NSFormatter entry point. */
#import <Foundation/Foundation.h>
#include <math.h>
#include <stdio.h>
#include "cases.h"
#import <Foundation/NSKeyValue.h>

static NSNumberFormatter *styled(NSNumberFormatterStyle style) {
    NSNumberFormatter *f = [[[NSNumberFormatter alloc] init] autorelease];
    [f setNumberStyle:style];
    return f;
}

static void text(const char *name, NSNumberFormatter *f, id number) {
    printf("%s: %s\n", name, [[f stringFromNumber:number] UTF8String]);
}
#define NUM(x) [NSNumber numberWithDouble:(x)]

static void parse(NSNumberFormatter *f, NSString *s) {
    NSNumber *n = [f numberFromString:s];
    if (!n)
        printf("parse %s: nil\n", s ? [[NSString stringWithFormat:@"'%@'", s] UTF8String] : "nil");
    else
        printf("parse '%s': %s %s\n", [s UTF8String], [n objCType], [[n description] UTF8String]);
}

int main(void) {
    @autoreleasepool {
        NSNumberFormatter *fresh = [[[NSNumberFormatter alloc] init] autorelease];
        printf("class %s, superclass %s\n", cls(fresh), class_getName(class_getSuperclass([NSNumberFormatter class])));
        text("fresh 1234.5", fresh, NUM(1234.5));
        text("fresh 1235.5", fresh, NUM(1235.5));
        text("fresh 1234567", fresh, [NSNumber numberWithInt:1234567]);
        text("fresh -0.4", fresh, NUM(-0.4));
        text("fresh nan", fresh, NUM(NAN));
        text("fresh -inf", fresh, NUM(-INFINITY));
        text("fresh YES", fresh, [NSNumber numberWithBool:YES]);
        text("fresh string", fresh, @"2.5");
        text("fresh nil", fresh, nil);
        text("fresh long long", fresh, [NSNumber numberWithLongLong:9007199254740993LL]);

        NSNumberFormatter *decimal = styled(NSNumberFormatterDecimalStyle);
        text("decimal 1234567.891", decimal, NUM(1234567.891));
        text("decimal 1.5", decimal, NUM(1.5));
        text("decimal 2", decimal, NUM(2));
        text("decimal -1000", decimal, NUM(-1000));
        text("decimal 2.675", decimal, NUM(2.675));

        NSNumberFormatter *currency = styled(NSNumberFormatterCurrencyStyle);
        text("currency 1234.5", currency, NUM(1234.5));
        text("currency -5", currency, NUM(-5));
        text("currency 2.675", currency, NUM(2.675));
        [currency setCurrencyCode:@"EUR"];
        text("currency EUR", currency, NUM(5));
        [currency setCurrencyCode:@"GBP"];
        text("currency GBP", currency, NUM(5));
        [currency setCurrencyCode:@"JPY"];
        text("currency JPY", currency, NUM(5));
        [currency setCurrencyCode:nil];
        text("currency nil code", currency, NUM(5));
        [currency setCurrencySymbol:@"CHF"];
        [currency setCurrencyCode:@"USD"];
        text("currency symbol CHF", currency, NUM(5));
        [currency setCurrencySymbol:nil];
        text("currency nil symbol", currency, NUM(5));
        [currency setLocale:[NSLocale currentLocale]];
        text("after setLocale:", currency, NUM(5));

        NSNumberFormatter *percent = styled(NSNumberFormatterPercentStyle);
        text("percent 0.256", percent, NUM(0.256));
        text("percent 0.125", percent, NUM(0.125));
        [percent setUsesGroupingSeparator:NO];
        [percent setMaximumFractionDigits:4];
        text("percent ungrouped 12.345", percent, NUM(12.345));
        text("percent -0.004", percent, NUM(-0.004));

        NSNumberFormatter *digits = [[[NSNumberFormatter alloc] init] autorelease];
        [digits setMaximumFractionDigits:1];
        [digits setMinimumFractionDigits:4];
        text("maximum 1, minimum 4", digits, NUM(1));
        [digits setMinimumFractionDigits:0];
        [digits setMaximumFractionDigits:3];
        text("maximum 3: 1.5", digits, NUM(1.5));
        [digits setUsesGroupingSeparator:YES];
        text("grouping YES", digits, NUM(1234567));
        [digits setNumberStyle:NSNumberFormatterScientificStyle];
        text("scientific style", digits, NUM(12345.6789));
        [digits setNumberStyle:NSNumberFormatterSpellOutStyle];
        text("spell-out style", digits, NUM(-12345.6789));

        // Layouts of digits that need no rounding: grouping, padding, separators, affixes.
        struct { const char *format, *negative; double value; } layouts[] = {
            {"#,##,##0.###", 0, 123456789.25},  {"000.00", 0, 5},           {"000.00", 0, 1234.5},
            {"0.##", 0, 0.25},                  {"#.##", 0, 0.25},          {"#,##0.00", "(#,##0.00)", -1234.5},
            {"'n='#,##0' u'", 0, -42},          {"#,##0.###", 0, 1e20},     {"#,###", 0, 999},
            {"#,##0.###", 0, -0.125},           {"####,#0", 0, 1234567},    {"#,##0.0#", 0, 3},
        };
        for (size_t i = 0; i < sizeof layouts / sizeof layouts[0]; i++) {
            NSNumberFormatter *f = [[[NSNumberFormatter alloc] init] autorelease];
            [f setPositiveFormat:[NSString stringWithUTF8String:layouts[i].format]];
            if (layouts[i].negative) [f setNegativeFormat:[NSString stringWithUTF8String:layouts[i].negative]];
            printf("layout %s %g: %s\n", layouts[i].format, layouts[i].value,
                   [[f stringFromNumber:NUM(layouts[i].value)] UTF8String]);
        }
        NSNumberFormatter *symbols = styled(NSNumberFormatterDecimalStyle);
        [symbols setDecimalSeparator:@","];
        [symbols setGroupingSeparator:@"\u00a0"];
        [symbols setMinusSign:@"\u2212"];
        [symbols setAlwaysShowsDecimalSeparator:YES];
        text("symbols -1234567", symbols, NUM(-1234567));
        text("symbols 0.5", symbols, NUM(0.5));
        [symbols setMinimumIntegerDigits:3];
        [symbols setMinimumFractionDigits:2];
        text("symbols padded 7.5", symbols, NUM(7.5));

        NSNumberFormatter *bare = [NSNumberFormatter alloc];
        [bare setNumberStyle:NSNumberFormatterCurrencyStyle];
        text("no state 0.1", bare, NUM(0.1));
        text("no state 1e20", bare, NUM(1e20));
        text("no state 123456789012345678", bare, [NSNumber numberWithLongLong:123456789012345678LL]);
        parse(bare, @"1,234");

        NSString *inputs[] = {@"1,234", @"$1,234.50", @" 42 ", @"1e3", @"", @"50%", @"12abc", @"9000000000000000",
                              @"8999999999999999", @"-0", @"0x1p4", @"inf", @"\u00a0 7\u3000", @"$", nil};
        for (int i = 0; inputs[i]; i++) parse(decimal, inputs[i]);
        parse(decimal, nil);

        id value = nil;
        NSString *error = nil;
        BOOL ok = [decimal getObjectValue:&value forString:@"1,5" errorDescription:&error];
        printf("getObjectValue: %d %s\n", ok, [[value description] UTF8String]);
        ok = [decimal getObjectValue:&value forString:@"x" errorDescription:&error];
        printf("getObjectValue bad: %d %s\n", ok, [error UTF8String]);
    }
    return 0;
}
