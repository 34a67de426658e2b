/* NSString comparison, search, substrings, replacement, splitting and case mapping. One line per
   case. */
#import <Foundation/Foundation.h>
#include <stdio.h>

#include "cases.h"

static void units(const char *name, NSString *s) {
    printf("%s: %u units", name, (unsigned)[s length]);
    for (NSUInteger i = 0; i < [s length]; i++) printf(" %04X", [s characterAtIndex:i]);
    printf("\n");
}

static void range(const char *name, NSRange r) {
    printf("%s: {%d, %u}\n", name, r.location == NSNotFound ? -1 : (int)r.location, (unsigned)r.length);
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    /* ---- comparison ---- */
    struct { NSString *a, *b; unsigned options; } cmp[] = {
        {@"file9", @"file10", 64}, {@"file9", @"file10", 0}, {@"x007", @"x7", 64}, {@"1a", @"1b", 64},
        {@"9999999999999999999999999999999999999999", @"5", 64}, {@"a10b", @"a10", 64},
        {@"Z", @"a", 0}, {@"ab", @"abc", 0}, {@"abc", @"abc", 0}, {@"ABC", @"abd", 1},
        {@"STRASSE", @"stra\u00DFe", 1}, {@"\u00C4", @"\u00E4", 1},
    };
    for (unsigned i = 0; i < sizeof cmp / sizeof cmp[0]; i++)
        printf("compare %s %s options %u: %d\n", [cmp[i].a UTF8String], [cmp[i].b UTF8String], cmp[i].options,
               (int)[cmp[i].a compare:cmp[i].b options:cmp[i].options]);
    /* the localized comparisons collate by the device's locale, en_US; compare: stays by units */
    struct { NSString *a, *b; } loc[] = {
        {@"apple", @"Zebra"}, {@"a", @"A"}, {@"file9", @"File10"}, {@"r\u00E9sum\u00E9", @"resume"},
        {@"\u00E9", @"f"}, {@"x10", @"x9"}, {@"abc", @"ABC"}, {@"\uFF21", @"A"},
    };
    for (unsigned i = 0; i < sizeof loc / sizeof loc[0]; i++)
        printf("%s vs %s: compare %d, localized %d, case-insensitive %d, standard %d\n", [loc[i].a UTF8String],
               [loc[i].b UTF8String], (int)[loc[i].a compare:loc[i].b], (int)[loc[i].a localizedCompare:loc[i].b],
               (int)[loc[i].a localizedCaseInsensitiveCompare:loc[i].b],
               (int)[loc[i].a localizedStandardCompare:loc[i].b]);
    NSArray *names = [[NSArray arrayWithObjects:@"Zebra", @"apple", @"Mango", @"banana", nil]
        sortedArrayUsingSelector:@selector(localizedCaseInsensitiveCompare:)];
    printf("sorted by localizedCaseInsensitiveCompare: %s\n", [[names componentsJoinedByString:@" "] UTF8String]);
    printf("compare:options:range:locale: with a locale %d, with nil %d\n",
           (int)[@"apple" compare:@"Zebra" options:0 range:NSMakeRange(0, 5) locale:[NSLocale currentLocale]],
           (int)[@"apple" compare:@"Zebra" options:0 range:NSMakeRange(0, 5) locale:nil]);
    /* the diacritic- and width-insensitive options, in comparison and search */
    struct { NSString *a, *b; unsigned options; } fold[] = {
        {@"r\u00E9sum\u00E9", @"resume", NSDiacriticInsensitiveSearch}, {@"r\u00E9sum\u00E9", @"resume", 0},
        {@"\u00C9T\u00C9", @"ete", NSDiacriticInsensitiveSearch | NSCaseInsensitiveSearch},
        {@"\uFF21\uFF22", @"AB", NSWidthInsensitiveSearch}, {@"\uFF21\uFF22", @"AB", 0},
        {@"\uFF76", @"\u30AB", NSWidthInsensitiveSearch},
    };
    for (unsigned i = 0; i < sizeof fold / sizeof fold[0]; i++)
        printf("compare %s %s options %u: %d\n", [fold[i].a UTF8String], [fold[i].b UTF8String], fold[i].options,
               (int)[fold[i].a compare:fold[i].b options:fold[i].options]);
    range("cafe in le caf\u00E9 noir, diacritic-insensitive",
          [@"le caf\u00E9 noir" rangeOfString:@"cafe" options:NSDiacriticInsensitiveSearch]);
    range("cafe in caf + U+0301, diacritic-insensitive",
          [@"cafe\u0301!" rangeOfString:@"cafe" options:NSDiacriticInsensitiveSearch]);
    range("\u00E9 in resume, diacritic-insensitive backwards",
          [@"resume" rangeOfString:@"\u00E9" options:NSDiacriticInsensitiveSearch | NSBackwardsSearch]);
    range("cafe in caf\u00E9, plain", [@"caf\u00E9" rangeOfString:@"cafe"]);
    range("B in \uFF21\uFF22, width-insensitive", [@"\uFF21\uFF22" rangeOfString:@"B" options:NSWidthInsensitiveSearch]);
    printf("compare nil: %d\n", (int)[@"a" compare:nil]);
    printf("caseInsensitiveCompare STRASSE: %d\n", (int)[@"STRASSE" caseInsensitiveCompare:@"stra\u00DFe"]);
    printf("compare:options:range: %d\n", (int)[@"xxabc" compare:@"ABC" options:1 range:NSMakeRange(2, 3)]);
    printf("hasPrefix: %d %d %d %d\n", [@"abc" hasPrefix:@"ab"], [@"abc" hasPrefix:@""], [@"" hasPrefix:@""],
           [@"abc" hasPrefix:nil]);
    printf("hasSuffix: %d %d %d\n", [@"abc" hasSuffix:@"bc"], [@"abc" hasSuffix:@"ab"], [@"abc" hasSuffix:@""]);

    /* ---- search ---- */
    range("ABC in xabcx, 1", [@"xabcx" rangeOfString:@"ABC" options:1]);
    range("ABC in xabcx, 0", [@"xabcx" rangeOfString:@"ABC" options:0]);
    range("\u00C4 in \u00E4, 1", [@"\u00E4" rangeOfString:@"\u00C4" options:1]);
    range("ab in abxab, 4", [@"abxab" rangeOfString:@"ab" options:4]);
    range("ab in xab, 8", [@"xab" rangeOfString:@"ab" options:8]);
    range("ab in abx, 8", [@"abx" rangeOfString:@"ab" options:8]);
    range("ab in abxab, 12", [@"abxab" rangeOfString:@"ab" options:12]);
    range("ab in abx, 12", [@"abx" rangeOfString:@"ab" options:12]);
    range("empty needle", [@"abc" rangeOfString:@""]);
    range("nil needle", [@"abc" rangeOfString:nil]);
    range("after U+1F600", [@"\U0001F600b" rangeOfString:@"b"]);
    range("in range {1, 3}", [@"ababab" rangeOfString:@"ab" options:0 range:NSMakeRange(1, 3)]);
    range("range sum wraps", [@"ababab" rangeOfString:@"ab" options:0 range:NSMakeRange(1, 0xFFFFFFFFu)]);
    range("range outside", [@"ab" rangeOfString:@"ab" options:0 range:NSMakeRange(5, 2)]);

    /* ---- substrings ---- */
    units("substringToIndex 1 of U+1F600", [@"\U0001F600" substringToIndex:1]);
    printf("substringFromIndex 2: %s\n", [[@"abcd" substringFromIndex:2] UTF8String]);
    printf("substringWithRange {1, 2}: %s\n", [[@"abcd" substringWithRange:NSMakeRange(1, 2)] UTF8String]);
    reason_of("substringWithRange {2, 5}", ^{ [@"abcd" substringWithRange:NSMakeRange(2, 5)]; });
    reason_of("substringFromIndex 5", ^{ [@"abcd" substringFromIndex:5]; });
    reason_of("substringToIndex 5", ^{ [@"abcd" substringToIndex:5]; });

    /* ---- new strings ---- */
    printf("appending: %s\n", [[@"ab" stringByAppendingString:@"cd"] UTF8String]);
    reason_of("appending nil", ^{ [@"ab" stringByAppendingString:nil]; });
    printf("replace aa in aaa: %s\n", [[@"aaa" stringByReplacingOccurrencesOfString:@"aa" withString:@"b"] UTF8String]);
    printf("replace empty target: %s\n", [[@"abc" stringByReplacingOccurrencesOfString:@"" withString:@"x"] UTF8String]);
    printf("replace with nil: %s\n", [[@"abcb" stringByReplacingOccurrencesOfString:@"b" withString:nil] UTF8String]);
    printf("replace in range, 1: %s\n",
           [[@"aAaAaA" stringByReplacingOccurrencesOfString:@"a" withString:@"-" options:1
                                                      range:NSMakeRange(1, 4)] UTF8String]);
    printf("replace in range beyond: %s\n",
           [[@"abc" stringByReplacingOccurrencesOfString:@"a" withString:@"-" options:0
                                                   range:NSMakeRange(9, 1)] UTF8String]);
    printf("replace characters: %s\n",
           [[@"abcd" stringByReplacingCharactersInRange:NSMakeRange(1, 2) withString:@"XYZ"] UTF8String]);
    reason_of("replace characters out of range",
              ^{ [@"abcd" stringByReplacingCharactersInRange:NSMakeRange(3, 2) withString:@"x"]; });

    /* ---- splitting ---- */
    NSArray *parts = [@",a,,b," componentsSeparatedByString:@","];
    printf("split ,a,,b,: %u:", (unsigned)[parts count]);
    for (NSUInteger i = 0; i < [parts count]; i++) printf(" [%s]", [[parts objectAtIndex:i] UTF8String]);
    [(NSMutableArray *)parts addObject:@"z"];
    printf(" then addObject: %u\n", (unsigned)[parts count]);
    printf("split by empty: %u\n", (unsigned)[[@"a,b" componentsSeparatedByString:@""] count]);

    /* ---- case mapping ---- */
    printf("capitalized: %s\n", [[@"hello wORLD-foo 3rd" capitalizedString] UTF8String]);
    printf("lowercase final sigma: %s\n", [[@"\u039F\u0394\u039F\u03A3 \u03A3" lowercaseString] UTF8String]);
    printf("uppercase \u00DF: %s\n", [[@"stra\u00DFe" uppercaseString] UTF8String]);
    printf("lowercase ASCII: %s\n", [[@"MiXeD" lowercaseString] UTF8String]);

    [pool drain];
    return 0;
}
