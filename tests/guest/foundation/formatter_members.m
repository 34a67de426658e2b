/* The formatters' settings from the app's side, one line a case: NSNumberFormatter's styles and
   what each sets, the en_US symbols, digits, grouping, rounding modes and increments,
   significant digits, padding, prefixes and suffixes, formats, the special values' symbols,
   readings under the settings (percent, floats refused, bounds, decimal numbers, a range), the
   class methods and copies; NSDateFormatter's name lists in every form and what setting them
   changes, the two-digit century, the default date, relative formatting, templates, and
   NSFormatter's object-value members. */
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
static void list_of(const char *name, NSArray *list) { line(name, [list componentsJoinedByString:@","]); }
static NSDate *gmt(NSDateFormatter *f, NSString *text) {
    [f setTimeZone:[NSTimeZone timeZoneForSecondsFromGMT:0]];
    [f setDateFormat:@"yyyy-MM-dd HH:mm"];
    return [f dateFromString:text];
}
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
        /* NSDateFormatter's names. */
        NSDateFormatter *d = [[[NSDateFormatter alloc] init] autorelease];
        list_of("monthSymbols", [d monthSymbols]);
        list_of("shortMonthSymbols", [d shortMonthSymbols]);
        list_of("veryShortMonthSymbols", [d veryShortMonthSymbols]);
        list_of("standaloneMonthSymbols", [d standaloneMonthSymbols]);
        list_of("shortStandaloneMonthSymbols", [d shortStandaloneMonthSymbols]);
        list_of("veryShortStandaloneMonthSymbols", [d veryShortStandaloneMonthSymbols]);
        list_of("weekdaySymbols", [d weekdaySymbols]);
        list_of("shortWeekdaySymbols", [d shortWeekdaySymbols]);
        list_of("veryShortWeekdaySymbols", [d veryShortWeekdaySymbols]);
        list_of("standaloneWeekdaySymbols", [d standaloneWeekdaySymbols]);
        list_of("shortStandaloneWeekdaySymbols", [d shortStandaloneWeekdaySymbols]);
        list_of("veryShortStandaloneWeekdaySymbols", [d veryShortStandaloneWeekdaySymbols]);
        list_of("quarterSymbols", [d quarterSymbols]);
        list_of("shortQuarterSymbols", [d shortQuarterSymbols]);
        list_of("standaloneQuarterSymbols", [d standaloneQuarterSymbols]);
        list_of("shortStandaloneQuarterSymbols", [d shortStandaloneQuarterSymbols]);
        list_of("eraSymbols", [d eraSymbols]);
        list_of("longEraSymbols", [d longEraSymbols]);
        NSDate *april = gmt(d, @"2013-04-05 06:07");
        NSArray *french = [@"janvier,f\u00e9vrier,mars,avril,mai,juin,juillet,ao\u00fbt,septembre,octobre,novembre,d\u00e9cembre"
            componentsSeparatedByString:@","];
        [d setMonthSymbols:french];
        [d setShortWeekdaySymbols:[@"dim.,lun.,mar.,mer.,jeu.,ven.,sam." componentsSeparatedByString:@","]];
        [d setEraSymbols:[NSArray arrayWithObjects:@"BCE", @"CE", nil]];
        [d setStandaloneMonthSymbols:[@"I,II,III,IV,V,VI,VII,VIII,IX,X,XI,XII" componentsSeparatedByString:@","]];
        [d setDateFormat:@"EEE d MMMM yyyy G, LLLL, MMM"];
        line("set names", [d stringFromDate:april]);
        [d setDateFormat:@"d MMMM yyyy"];
        line("reads set names", [[d dateFromString:@"5 avril 2013"] description]);
        [d setMonthSymbols:nil];
        line("names set back", [d stringFromDate:april]);
        [d setAMSymbol:@"am"];
        [d setDateFormat:@"h:mm a"];
        line("AM symbol with set names", [d stringFromDate:april]);

        /* The two-digit century and the default date. */
        d = [[[NSDateFormatter alloc] init] autorelease];
        [d setTimeZone:[NSTimeZone timeZoneForSecondsFromGMT:0]];
        line("twoDigitStartDate", [[d twoDigitStartDate] description]);
        line("gregorianStartDate", [[d gregorianStartDate] description]);
        [d setDateFormat:@"dd/MM/yy"];
        line("default century 49", [[d dateFromString:@"05/04/49"] description]);
        line("default century 50", [[d dateFromString:@"05/04/50"] description]);
        [d setTwoDigitStartDate:gmt([[[NSDateFormatter alloc] init] autorelease], @"2000-01-01 00:00")];
        [d setDateFormat:@"dd/MM/yy"];
        line("century from 2000, 49", [[d dateFromString:@"05/04/49"] description]);
        line("century from 2000, 99", [[d dateFromString:@"05/04/99"] description]);
        line("century from 2000, 00", [[d dateFromString:@"05/04/00"] description]);
        printf("defaultDate unset: %d\n", [d defaultDate] == nil);
        [d setDefaultDate:gmt([[[NSDateFormatter alloc] init] autorelease], @"2013-06-15 12:45")];
        [d setDateFormat:@"HH:mm"];
        line("time over the default date", [[d dateFromString:@"08:30"] description]);
        [d setDateFormat:@"MMM d"];
        line("day over the default date", [[d dateFromString:@"Jan 2"] description]);
        [d setGeneratesCalendarDates:YES];
        printf("generatesCalendarDates: %d\n", [d generatesCalendarDates]);

        /* Relative formatting. */
        d = [[[NSDateFormatter alloc] init] autorelease];
        [d setDateStyle:NSDateFormatterMediumStyle];
        NSDateFormatter *plain = [[d copy] autorelease];
        [d setDoesRelativeDateFormatting:YES];
        printf("doesRelativeDateFormatting: %d, copy %d\n", [d doesRelativeDateFormatting],
               [plain doesRelativeDateFormatting]);
        NSDate *now = [NSDate date];
        line("relative now", [d stringFromDate:now]);
        line("relative a day back", [d stringFromDate:[now dateByAddingTimeInterval:-86400]]);
        line("relative a day on", [d stringFromDate:[now dateByAddingTimeInterval:86400]]);
        NSDate *later = [now dateByAddingTimeInterval:5 * 86400];
        printf("relative five days on is the plain text: %d\n",
               [[d stringFromDate:later] isEqualToString:[plain stringFromDate:later]]);
        [d setDateFormat:@"yyyy"];
        printf("relative with a format is the format's text: %d\n",
               [[d stringFromDate:now] isEqualToString:[[plain stringFromDate:now] substringFromIndex:
                                                            [[plain stringFromDate:now] length] - 4]]);

        /* Templates, behaviours, copies and NSFormatter's members. */
        NSString *templates[] = {@"yMMMd", @"MMMMd", @"yMd", @"Hm", @"hm", @"jm", @"EEEEdMMMM", @"MMMy", @"yyyyMMdd", nil};
        for (int i = 0; templates[i]; i++)
            printf("template %s: %s\n", [templates[i] UTF8String],
                   [[NSDateFormatter dateFormatFromTemplate:templates[i] options:0
                                                     locale:[NSLocale currentLocale]] UTF8String]);
        printf("date defaultFormatterBehavior: %u\n", (unsigned)[NSDateFormatter defaultFormatterBehavior]);
        d = [[[NSDateFormatter alloc] init] autorelease];
        [d setDateFormat:@"MMMM yyyy"];
        [d setTimeZone:[NSTimeZone timeZoneForSecondsFromGMT:0]];
        NSDateFormatter *twin = [[d copy] autorelease];
        [d setDateFormat:@"yyyy"];
        printf("date copy: %s, class %s\n", [[twin stringFromDate:april] UTF8String], class_getName([twin class]));
        line("stringForObjectValue: date", [twin stringForObjectValue:april]);
        line("stringForObjectValue: string", [twin stringForObjectValue:@"April"]);
        line("stringForObjectValue: number", [styled(NSNumberFormatterDecimalStyle) stringForObjectValue:NUM(1234)]);
        line("editingStringForObjectValue:", [styled(NSNumberFormatterPercentStyle) editingStringForObjectValue:NUM(0.5)]);
        printf("attributedStringForObjectValue: %d\n",
               [twin attributedStringForObjectValue:april withDefaultAttributes:nil] == nil);
        NSString *partial = @"12";
        NSRange selection = NSMakeRange(2, 0);
        printf("isPartialStringValid: %d %d\n",
               [twin isPartialStringValid:@"1" newEditingString:NULL errorDescription:NULL],
               [twin isPartialStringValid:&partial proposedSelectedRange:&selection originalString:@"1"
                    originalSelectedRange:NSMakeRange(1, 0) errorDescription:NULL]);
    }
    return 0;
}
