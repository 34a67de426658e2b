/* The formatters' settings from the app's side, one line a case: NSNumberFormatter's styles and
   what each sets, the en_US symbols, digits, grouping, rounding modes and increments,
   significant digits, padding, prefixes and suffixes, formats, the special values' symbols,
   readings under the settings (percent, floats refused, bounds, decimal numbers, a range), the
   class methods and copies. */
#import <Foundation/Foundation.h>
#include <math.h>
#include <stdio.h>
#include "cases.h"

#define NUM(x) [NSNumber numberWithDouble:(x)]

static NSNumberFormatter *styled(NSNumberFormatterStyle style) {
    NSNumberFormatter *f = [[[NSNumberFormatter alloc] init] autorelease];
    [f setNumberStyle:style];
    return f;
}
static void line(const char *name, NSString *s) { printf("%s: %s\n", name, s ? [s UTF8String] : "(nil)"); }
static void text(const char *name, NSNumberFormatter *f, id number) { line(name, [f stringFromNumber:number]); }
static void reads(const char *name, NSNumberFormatter *f, NSString *s) {
    NSNumber *n = [f numberFromString:s];
    printf("%s: %s\n", name, n ? [[NSString stringWithFormat:@"%s %@", class_getName([n class]), n] UTF8String] : "nil");
}

int main(void) {
    @autoreleasepool {
        NSNumberFormatter *fresh = [[[NSNumberFormatter alloc] init] autorelease];
        /* The locale's symbols and the fresh settings. */
        line("decimalSeparator", [fresh decimalSeparator]);
        line("groupingSeparator", [fresh groupingSeparator]);
        line("currencyDecimalSeparator", [fresh currencyDecimalSeparator]);
        line("currencyGroupingSeparator", [fresh currencyGroupingSeparator]);
        line("currencyCode", [fresh currencyCode]);
        line("currencySymbol", [fresh currencySymbol]);
        line("internationalCurrencySymbol", [fresh internationalCurrencySymbol]);
        line("percentSymbol", [fresh percentSymbol]);
        line("perMillSymbol", [fresh perMillSymbol]);
        line("minusSign", [fresh minusSign]);
        line("plusSign", [fresh plusSign]);
        line("exponentSymbol", [fresh exponentSymbol]);
        line("notANumberSymbol", [fresh notANumberSymbol]);
        line("positiveInfinitySymbol", [fresh positiveInfinitySymbol]);
        line("negativeInfinitySymbol", [fresh negativeInfinitySymbol]);
        line("zeroSymbol", [fresh zeroSymbol]);
        line("nilSymbol", [fresh nilSymbol]);
        printf("fresh: style %u behavior %u floats %d lenient %d decimals %d rounding %u grouping %d\n",
               (unsigned)[fresh numberStyle], (unsigned)[fresh formatterBehavior], [fresh allowsFloats],
               [fresh isLenient], [fresh generatesDecimalNumbers], (unsigned)[fresh roundingMode],
               [fresh usesGroupingSeparator]);
        printf("defaultFormatterBehavior: %u\n", (unsigned)[NSNumberFormatter defaultFormatterBehavior]);
        line("locale", [[fresh locale] localeIdentifier]);

        /* What each style sets. */
        const char *names[] = {"none", "decimal", "currency", "percent", "scientific", "spell-out"};
        for (int style = 1; style <= 4; style++) {
            NSNumberFormatter *f = styled(style);
            printf("%s: format %s prefix '%s' suffix '%s' negative prefix '%s' digits %u-%u int %u grouping %d/%u"
                   " multiplier %s\n",
                   names[style], [[f positiveFormat] UTF8String], [[f positivePrefix] UTF8String],
                   [[f positiveSuffix] UTF8String], [[f negativePrefix] UTF8String],
                   (unsigned)[f minimumFractionDigits], (unsigned)[f maximumFractionDigits],
                   (unsigned)[f minimumIntegerDigits], [f usesGroupingSeparator], (unsigned)[f groupingSize],
                   [f multiplier] ? [[[f multiplier] description] UTF8String] : "nil");
        }
        text("scientific 12345.6789", styled(NSNumberFormatterScientificStyle), NUM(12345.6789));
        text("scientific 0.00025", styled(NSNumberFormatterScientificStyle), NUM(0.00025));
        text("spell-out 42", styled(NSNumberFormatterSpellOutStyle), NUM(42));
        text("spell-out -1234.5", styled(NSNumberFormatterSpellOutStyle), NUM(-1234.5));
        NSNumberFormatter *late = [[[NSNumberFormatter alloc] init] autorelease];
        [late setMaximumFractionDigits:5];
        [late setNumberStyle:NSNumberFormatterPercentStyle];
        text("style after digits 0.12345", late, NUM(0.12345));
        [late setMaximumFractionDigits:1];
        text("percent one fraction digit 0.12345", late, NUM(0.12345));

        /* Rounding modes of 2.5, -2.5 and 2.4 to whole numbers. */
        const char *modes[] = {"ceiling", "floor", "down", "up", "half-even", "half-down", "half-up"};
        for (int mode = 0; mode < 7; mode++) {
            NSNumberFormatter *f = [[[NSNumberFormatter alloc] init] autorelease];
            [f setRoundingMode:mode];
            printf("round %s: %s %s %s %s\n", modes[mode], [[f stringFromNumber:NUM(2.5)] UTF8String],
                   [[f stringFromNumber:NUM(-2.5)] UTF8String], [[f stringFromNumber:NUM(2.4)] UTF8String],
                   [[f stringFromNumber:NUM(3.5)] UTF8String]);
        }
        NSNumberFormatter *f = styled(NSNumberFormatterDecimalStyle);
        [f setRoundingIncrement:NUM(0.25)];
        text("increment 0.25 of 1.13", f, NUM(1.13));
        line("roundingIncrement", [[f roundingIncrement] description]);

        /* Digits, grouping and the decimal separator. */
        f = styled(NSNumberFormatterDecimalStyle);
        [f setUsesSignificantDigits:YES];
        [f setMaximumSignificantDigits:3];
        text("3 significant digits of 12345.678", f, NUM(12345.678));
        [f setMinimumSignificantDigits:3];
        text("at least 3 significant digits of 1.5", f, NUM(1.5));
        f = styled(NSNumberFormatterDecimalStyle);
        [f setMinimumIntegerDigits:3];
        text("3 integer digits of 5.25", f, NUM(5.25));
        f = [[[NSNumberFormatter alloc] init] autorelease];
        [f setMaximumFractionDigits:2];
        text("no style 0.5", f, NUM(0.5));
        [f setAlwaysShowsDecimalSeparator:YES];
        text("always a separator 5", f, NUM(5));
        f = styled(NSNumberFormatterDecimalStyle);
        [f setMaximumIntegerDigits:2];
        text("2 integer digits at most of 1234", f, NUM(1234));
        f = styled(NSNumberFormatterDecimalStyle);
        [f setSecondaryGroupingSize:2];
        text("secondary grouping 2 of 1234567", f, NUM(1234567));
        [f setGroupingSize:4];
        [f setSecondaryGroupingSize:0];
        text("grouping 4 of 1234567", f, NUM(1234567));
        f = styled(NSNumberFormatterDecimalStyle);
        [f setDecimalSeparator:@","];
        [f setGroupingSeparator:@"."];
        text("swapped separators 1234.5", f, NUM(1234.5));
        reads("reads swapped 1.234,5", f, @"1.234,5");

        /* Padding. */
        const char *positions[] = {"before prefix", "after prefix", "before suffix", "after suffix"};
        for (int p = 0; p < 4; p++) {
            f = styled(NSNumberFormatterCurrencyStyle);
            [f setFormatWidth:10];
            [f setPaddingCharacter:@"*"];
            [f setPaddingPosition:p];
            [f setNegativeSuffix:@" CR"];
            [f setNegativePrefix:@"$"];
            printf("pad %s: %s\n", positions[p], [[f stringFromNumber:NUM(-12.5)] UTF8String]);
        }

        /* Prefixes, suffixes and formats. */
        f = styled(NSNumberFormatterDecimalStyle);
        [f setPositivePrefix:@"+"];
        [f setNegativeSuffix:@"-"];
        [f setNegativePrefix:@""];
        printf("affixes: %s %s\n", [[f stringFromNumber:NUM(5)] UTF8String], [[f stringFromNumber:NUM(-5)] UTF8String]);
        f = [[[NSNumberFormatter alloc] init] autorelease];
        [f setPositiveFormat:@"0.00"];
        printf("format 0.00: %s digits %u-%u\n", [[f stringFromNumber:NUM(3.14159)] UTF8String],
               (unsigned)[f minimumFractionDigits], (unsigned)[f maximumFractionDigits]);
        [f setPositiveFormat:@"#,##0.00"];
        [f setNegativeFormat:@"(#,##0.00)"];
        printf("format with negative: %s %s, negativeFormat %s\n", [[f stringFromNumber:NUM(-1234.5)] UTF8String],
               [[f stringFromNumber:NUM(1234.5)] UTF8String], [[f negativeFormat] UTF8String]);
        [f setPositiveFormat:@"#,##0.0\u2030"];
        text("per mill format 0.01234", f, NUM(0.01234));
        f = styled(NSNumberFormatterDecimalStyle);
        [f setMultiplier:NUM(1000)];
        [f setPositiveSuffix:@" ms"];
        text("multiplier 1000 of 1.5", f, NUM(1.5));
        reads("multiplier reads 1,500 ms", f, @"1,500 ms");

        /* The special values. */
        f = styled(NSNumberFormatterDecimalStyle);
        text("infinity", f, NUM(INFINITY));
        text("nan", f, NUM(NAN));
        [f setZeroSymbol:@"zero"];
        [f setNilSymbol:@"none"];
        [f setNotANumberSymbol:@"n/a"];
        [f setPositiveInfinitySymbol:@"lots"];
        text("zero symbol", f, NUM(0));
        text("nil symbol", f, nil);
        text("nan symbol", f, NUM(NAN));
        text("infinity symbol", f, NUM(INFINITY));
        reads("reads zero", f, @"zero");
        reads("reads lots", f, @"lots");

        /* Readings under the settings. */
        reads("percent reads 26%", styled(NSNumberFormatterPercentStyle), @"26%");
        reads("currency reads $1,234.50", styled(NSNumberFormatterCurrencyStyle), @"$1,234.50");
        reads("currency reads -$5.00", styled(NSNumberFormatterCurrencyStyle), @"-$5.00");
        reads("scientific reads 1.5E3", styled(NSNumberFormatterScientificStyle), @"1.5E3");
        f = styled(NSNumberFormatterDecimalStyle);
        [f setAllowsFloats:NO];
        reads("no floats 1.5", f, @"1.5");
        reads("no floats 15", f, @"15");
        f = styled(NSNumberFormatterDecimalStyle);
        [f setMinimum:NUM(0)];
        [f setMaximum:NUM(10)];
        reads("bounds -1", f, @"-1");
        reads("bounds 11", f, @"11");
        reads("bounds 10", f, @"10");
        printf("bounds: %s %s\n", [[[f minimum] description] UTF8String], [[[f maximum] description] UTF8String]);
        [f setGeneratesDecimalNumbers:YES];
        reads("decimal numbers 1.25", f, @"1.25");
        f = styled(NSNumberFormatterDecimalStyle);
        id value = nil;
        NSError *error = nil;
        NSRange range = NSMakeRange(2, 4);
        BOOL ok = [f getObjectValue:&value forString:@"x 12.5kg" range:&range error:&error];
        printf("range read: %d %s\n", ok, [[value description] UTF8String]);
        ok = [f getObjectValue:&value forString:@"abc" range:NULL error:&error];
        printf("range read bad: %d %s %d\n", ok, [[error domain] UTF8String], (int)[error code]);

        /* The class methods, copies and kept objects. */
        line("localized decimal", [NSNumberFormatter localizedStringFromNumber:NUM(1234.5)
                                                                   numberStyle:NSNumberFormatterDecimalStyle]);
        line("localized currency", [NSNumberFormatter localizedStringFromNumber:NUM(1234.5)
                                                                    numberStyle:NSNumberFormatterCurrencyStyle]);
        line("localized percent", [NSNumberFormatter localizedStringFromNumber:NUM(0.5)
                                                                   numberStyle:NSNumberFormatterPercentStyle]);
        line("localized spell-out", [NSNumberFormatter localizedStringFromNumber:NUM(7)
                                                                     numberStyle:NSNumberFormatterSpellOutStyle]);
        f = styled(NSNumberFormatterCurrencyStyle);
        [f setCurrencyCode:@"EUR"];
        NSDictionary *red = [NSDictionary dictionaryWithObject:@"red" forKey:@"color"];
        [f setTextAttributesForNegativeValues:red];
        NSNumberFormatter *copy = [[f copy] autorelease];
        [f setCurrencyCode:@"GBP"];
        printf("copy: %s, original %s, attributes kept %d\n", [[copy stringFromNumber:NUM(3)] UTF8String],
               [[f stringFromNumber:NUM(3)] UTF8String], [copy textAttributesForNegativeValues] == red);
        line("internationalCurrencySymbol after a code", [copy internationalCurrencySymbol]);
    }
    return 0;
}
