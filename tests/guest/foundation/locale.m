/* NSLocale from the app's side: the one shared locale across pool drains (also through
   CFLocaleGetSystem), any identifier answering en_US, the key table in its exact spellings, the
   display-name table and the preferred languages. */
#import <Foundation/Foundation.h>
#import <CoreFoundation/CoreFoundation.h>
#include <stdio.h>
#include "cases.h"

static const char *text(id x) {
    if (!x) return "(nil)";
    if ([x isKindOfClass:[NSNumber class]]) return [x boolValue] ? "number YES" : "number NO";
    return [x UTF8String];
}

@interface MyLocale : NSLocale
@end
@implementation MyLocale
@end

int main(void) {
    NSLocale *first;
    @autoreleasepool {
        first = [NSLocale currentLocale];
    }
    @autoreleasepool {
        NSLocale *again = [NSLocale currentLocale], *sys = [NSLocale systemLocale];
        NSLocale *auto_ = [NSLocale autoupdatingCurrentLocale], *sub = [MyLocale currentLocale];
        printf("shared: current %s, system %s, autoupdating %s, subclass %s, CF %s, class %s\n",
               again == first ? "same" : "new", sys == first ? "same" : "new", auto_ == first ? "same" : "new",
               sub == first ? "same" : "new", (NSLocale *)CFLocaleGetSystem() == first ? "same" : "new", cls(first));
        [first release];
        [first release];
        printf("after releases: retain count %x, identifier %s\n", (unsigned)[first retainCount],
               [[first localeIdentifier] UTF8String]);

        NSLocale *fr = [[[NSLocale alloc] initWithLocaleIdentifier:@"fr_FR"] autorelease];
        printf("fr_FR locale: %s, currency %s, own object %s\n", [[fr localeIdentifier] UTF8String],
               text([fr objectForKey:NSLocaleCurrencyCode]), fr != first ? "YES" : "NO");
        NSLocale *de = [NSLocale localeWithLocaleIdentifier:@"de_DE"];
        printf("localeWithLocaleIdentifier: %s, own object %s\n", [[de localeIdentifier] UTF8String],
               de != first && de != fr ? "YES" : "NO");

        NSString *keys[] = {@"locale:identifier", @"NSLocaleIdentifier", @"locale:languageCode",
                            @"NSLocaleLanguageCode", @"kCFLocaleLanguageCodeKey", @"locale:countryCode",
                            @"NSLocaleCountryCode", @"kCFLocaleCountryCodeKey", @"locale:currencyCode",
                            @"NSLocaleCurrencyCode", @"currency", @"locale:currencySymbol",
                            @"NSLocaleCurrencySymbol", @"locale:decimalSeparator", @"NSLocaleDecimalSeparator",
                            @"decimal", @"locale:groupingSeparator", @"NSLocaleGroupingSeparator", @"grouping",
                            @"locale:usesMetricSystem", @"NSLocaleUsesMetricSystem", @"decimalSeparator",
                            @"usesMetricSystem", @"Decimal", @"languageCode", @"", nil};
        for (int i = 0; keys[i]; i++) printf("key '%s': %s\n", [keys[i] UTF8String], text([first objectForKey:keys[i]]));
        printf("key nil: %s\n", text([first objectForKey:nil]));
        printf("constants: %s %s %s %s %s\n", text([first objectForKey:NSLocaleIdentifier]),
               text([first objectForKey:NSLocaleLanguageCode]), text([first objectForKey:NSLocaleCountryCode]),
               text([first objectForKey:NSLocaleCurrencyCode]), text([first objectForKey:NSLocaleCurrencySymbol]));
        id metric = [first objectForKey:@"NSLocaleUsesMetricSystem"];
        printf("metric: class %s, boolValue %d\n", cls(metric), (int)[metric boolValue]);

        NSString *values[] = {@"en_US", @"USD", @"en", @"US", @"fr", @"EN", @"", nil};
        for (int i = 0; values[i]; i++) {
            NSString *name = [first displayNameForKey:NSLocaleIdentifier value:values[i]];
            printf("name of '%s': %s (new string %s)\n", [values[i] UTF8String], [name UTF8String],
                   name != values[i] ? "YES" : "NO");
        }
        printf("name with any key: %s\n", [[first displayNameForKey:@"whatever" value:@"USD"] UTF8String]);
        printf("name of nil: '%s'\n", [[first displayNameForKey:nil value:nil] UTF8String]);

        NSArray *langs = [NSLocale preferredLanguages];
        printf("preferred languages: %s %d %s, new each call %s\n", cls(langs), (int)[langs count],
               [[langs objectAtIndex:0] UTF8String], langs != [NSLocale preferredLanguages] ? "YES" : "NO");

        /* Identifiers and codes. */
        printf("ISO codes: languages has en %d fr %d, countries has US %d DE %d, currencies has USD %d EUR %d,"
               " common has XXX %d\n",
               [[NSLocale ISOLanguageCodes] containsObject:@"en"], [[NSLocale ISOLanguageCodes] containsObject:@"fr"],
               [[NSLocale ISOCountryCodes] containsObject:@"US"], [[NSLocale ISOCountryCodes] containsObject:@"DE"],
               [[NSLocale ISOCurrencyCodes] containsObject:@"USD"], [[NSLocale ISOCurrencyCodes] containsObject:@"EUR"],
               [[NSLocale commonISOCurrencyCodes] containsObject:@"XXX"]);
        printf("available has en_US %d fr_FR %d\n", [[NSLocale availableLocaleIdentifiers] containsObject:@"en_US"],
               [[NSLocale availableLocaleIdentifiers] containsObject:@"fr_FR"]);
        NSString *ids[] = {@"en-us", @"EN_gb", @"zh-Hans-CN", @"de_DE@currency=EUR", nil};
        for (int i = 0; ids[i]; i++)
            printf("canonical '%s': locale %s language %s\n", [ids[i] UTF8String],
                   [[NSLocale canonicalLocaleIdentifierFromString:ids[i]] UTF8String],
                   [[NSLocale canonicalLanguageIdentifierFromString:ids[i]] UTF8String]);
        NSDictionary *parts = [NSLocale componentsFromLocaleIdentifier:@"zh_Hans_CN@currency=CNY"];
        printf("components: %s %s %s %s (%u)\n", [[parts objectForKey:NSLocaleLanguageCode] UTF8String],
               [[parts objectForKey:@"locale:scriptCode"] UTF8String], [[parts objectForKey:NSLocaleCountryCode] UTF8String],
               [[parts objectForKey:@"currency"] UTF8String], (unsigned)[parts count]);
        printf("identifier from components: %s\n", [[NSLocale localeIdentifierFromComponents:parts] UTF8String]);
        printf("directions: en %u/%u ar %u/%u he %u\n", (unsigned)[NSLocale characterDirectionForLanguage:@"en"],
               (unsigned)[NSLocale lineDirectionForLanguage:@"en"], (unsigned)[NSLocale characterDirectionForLanguage:@"ar"],
               (unsigned)[NSLocale lineDirectionForLanguage:@"ar"], (unsigned)[NSLocale characterDirectionForLanguage:@"he"]);
        NSLocale *here = [NSLocale currentLocale];
        printf("keys: script %s, decimal %s, grouping %s, metric %d, measurement %s, calendar %s, quotes %s%s %s%s\n",
               [[here objectForKey:NSLocaleScriptCode] UTF8String] ?: "nil",
               [[here objectForKey:NSLocaleDecimalSeparator] UTF8String],
               [[here objectForKey:NSLocaleGroupingSeparator] UTF8String],
               [[here objectForKey:NSLocaleUsesMetricSystem] boolValue],
               [[here objectForKey:NSLocaleMeasurementSystem] UTF8String],
               [[[here objectForKey:NSLocaleCalendar] calendarIdentifier] UTF8String],
               [[here objectForKey:NSLocaleQuotationBeginDelimiterKey] UTF8String],
               [[here objectForKey:NSLocaleQuotationEndDelimiterKey] UTF8String],
               [[here objectForKey:NSLocaleAlternateQuotationBeginDelimiterKey] UTF8String],
               [[here objectForKey:NSLocaleAlternateQuotationEndDelimiterKey] UTF8String]);
        printf("identifiers: %s %s %s, decimal exception %s, notification names differ %d\n",
               [NSJapaneseCalendar UTF8String], [NSISO8601Calendar UTF8String], [NSIslamicCivilCalendar UTF8String],
               [NSDecimalNumberDivideByZeroException UTF8String],
               ![NSCurrentLocaleDidChangeNotification isEqualToString:NSSystemTimeZoneDidChangeNotification]);
        printf("windows codes: en_US %u, 1036 %s\n", [NSLocale windowsLocaleCodeFromLocaleIdentifier:@"en_US"],
               [[NSLocale localeIdentifierFromWindowsLocaleCode:1036] UTF8String]);
    }
    printf("after drain: %s\n", [NSLocale currentLocale] == first ? "same object" : "other");
    return 0;
}
