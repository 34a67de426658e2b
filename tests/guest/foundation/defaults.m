/* NSUserDefaults and NSUbiquitousKeyValueStore: the three domains of the search, the typed
   conversions, and the preferences files written on synchronize. */
#import <Foundation/Foundation.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static const char *text(id s) { return s ? [[NSString stringWithFormat:@"'%@'", s] UTF8String] : "nil"; }

static NSString *prefs(NSString *name) {
    return [NSString stringWithFormat:@"%@/Library/Preferences/%@.plist", NSHomeDirectory(), name];
}

/* The file's first eight bytes and the entries of the dictionary it holds. */
static void file_state(const char *label, NSString *path) {
    NSData *bytes = [NSData dataWithContentsOfFile:path];
    if (!bytes) {
        printf("%s: no file\n", label);
        return;
    }
    char head[9] = {0};
    memcpy(head, [bytes bytes], [bytes length] < 8 ? [bytes length] : 8);
    NSDictionary *d = [NSDictionary dictionaryWithContentsOfFile:path];
    printf("%s: begins %s, %s", label, head, d ? "dictionary" : "no dictionary");
    for (NSString *k in d) printf(" %s=%s", [k UTF8String], text([d objectForKey:k]));
    printf("\n");
}

int main(void) {
    @autoreleasepool {
        NSString *app = prefs(@"com.vornhaven.test.Foundation_defaults");
        NSString *kvsFile = prefs(@"com.vornhaven.test.Foundation_defaults.UbiquitousKeyValueStore");
        /* A preferences file whose top level is an array counts as no domain. */
        [[NSArray arrayWithObject:@"ignored"] writeToFile:app atomically:NO];
        unlink([kvsFile UTF8String]);

        NSUserDefaults *ud = [NSUserDefaults standardUserDefaults];
        printf("shared: %d\n", ud == [NSUserDefaults standardUserDefaults]);
        NSDictionary *fresh = [ud dictionaryRepresentation];
        printf("fresh: %u entries, AppleLanguages %s %s, NSLanguages %s, AppleLocale %s\n", (unsigned)[fresh count],
               NSStringFromClass([[ud objectForKey:@"AppleLanguages"] class]) ? "array" : "?",
               text([[ud objectForKey:@"AppleLanguages"] objectAtIndex:0]),
               text([[ud arrayForKey:@"NSLanguages"] objectAtIndex:0]), text([ud stringForKey:@"AppleLocale"]));
        printf("fresh missing: object %s integer %d bool %d double %g\n", text([ud objectForKey:@"none"]),
               (int)[ud integerForKey:@"none"], [ud boolForKey:@"none"], [ud doubleForKey:@"none"]);
        printf("synchronize empty: %d\n", [ud synchronize]);
        file_state("app file", app);

        /* Registration, app domain and removal. */
        [ud registerDefaults:[NSDictionary dictionaryWithObject:[NSNumber numberWithInt:1] forKey:@"k"]];
        printf("registered: %d\n", (int)[ud integerForKey:@"k"]);
        [ud setInteger:5 forKey:@"k"];
        printf("set 5: %d\n", (int)[ud integerForKey:@"k"]);
        printf("representation: k %s, %u entries\n", text([[ud dictionaryRepresentation] objectForKey:@"k"]),
               (unsigned)[[ud dictionaryRepresentation] count]);
        [ud removeObjectForKey:@"k"];
        printf("removed: %d\n", (int)[ud integerForKey:@"k"]);
        [ud registerDefaults:[NSDictionary dictionaryWithObject:[NSNumber numberWithInt:2] forKey:@"k"]];
        [ud registerDefaults:nil];
        printf("registered again: %d\n", (int)[ud integerForKey:@"k"]);
        [ud setObject:@"mine" forKey:@"AppleLocale"];
        printf("app domain over global: %s\n", text([ud stringForKey:@"AppleLocale"]));
        [ud setObject:nil forKey:@"AppleLocale"];
        printf("set nil removes: %s\n", text([ud stringForKey:@"AppleLocale"]));

        /* boolForKey: of strings. */
        NSString *bools[] = {@"YES", @"True", @"+2", @"-1", @"-9223372036854775808", @"y", @"0", @" 1", @"1.5", @"+",
                             @"", @"00", @"9223372036854775808", @"1 ", @"yes!", nil};
        for (int i = 0; bools[i]; i++) {
            [ud setObject:bools[i] forKey:@"b"];
            printf("bool '%s': %d\n", [bools[i] UTF8String], [ud boolForKey:@"b"]);
        }
        id boolValues[] = {[NSNumber numberWithDouble:0.5], [NSNumber numberWithInt:0], [NSArray array],
                           [NSNumber numberWithBool:YES]};
        for (int i = 0; i < 4; i++) {
            [ud setObject:boolValues[i] forKey:@"b"];
            printf("bool %s: %d\n", text(boolValues[i]), [ud boolForKey:@"b"]);
        }

        /* integerForKey:, floatForKey: and doubleForKey: conversions. */
        id numbers[] = {@"12abc", @"  7", @"x", [NSArray arrayWithObject:@"1"], [NSNumber numberWithDouble:3e10],
                        [NSNumber numberWithDouble:-2.9], [NSNumber numberWithDouble:1e30],
                        [NSNumber numberWithDouble:-1e30], [NSNumber numberWithFloat:2.75f],
                        [NSNumber numberWithBool:YES], [NSNumber numberWithLongLong:0x100000005LL],
                        [NSNumber numberWithUnsignedLongLong:0xFFFFFFFFFFFFFFFFULL]};
        for (int i = 0; i < 12; i++) {
            [ud setObject:numbers[i] forKey:@"n"];
            printf("number %s: integer %d float %g double %g\n", text(numbers[i]), (int)[ud integerForKey:@"n"],
                   (double)[ud floatForKey:@"n"], [ud doubleForKey:@"n"]);
        }
        [ud setDouble:0.1 forKey:@"d"];
        [ud setFloat:0.1f forKey:@"f"];
        [ud setBool:YES forKey:@"y"];
        printf("setDouble %.17g setFloat %.9g setBool %d\n", [ud doubleForKey:@"d"], (double)[ud floatForKey:@"f"],
               [ud boolForKey:@"y"]);

        /* Typed getters. */
        [ud setInteger:5 forKey:@"five"];
        printf("stringForKey of 5: %s\n", text([ud stringForKey:@"five"]));
        printf("arrayForKey of 5: %s dictionaryForKey %s dataForKey %s\n", text([ud arrayForKey:@"five"]),
               text([ud dictionaryForKey:@"five"]), text([ud dataForKey:@"five"]));
        [ud setObject:[NSData dataWithBytes:"ab" length:2] forKey:@"data"];
        printf("dataForKey: %u bytes, stringForKey of data %s\n", (unsigned)[[ud dataForKey:@"data"] length],
               text([ud stringForKey:@"data"]));
        NSMutableString *ms = [NSMutableString stringWithString:@"before"];
        [ud setObject:ms forKey:@"copied"];
        [ms appendString:@" after"];
        printf("stored a copy: %s\n", text([ud objectForKey:@"copied"]));
        [ud setValue:@"v" forKey:@"kvc"];
        printf("valueForKey: %s\n", text([ud valueForKey:@"kvc"]));

        /* synchronize writes the app domain; a value that is no property-list object fails it. */
        printf("synchronize: %d\n", [ud synchronize]);
        file_state("written", app);
        NSData *before = [NSData dataWithContentsOfFile:app];
        [ud setObject:[NSURL URLWithString:@"x://h"] forKey:@"url"];
        printf("synchronize with a URL: %d, file unchanged %d\n", [ud synchronize],
               [[NSData dataWithContentsOfFile:app] isEqual:before]);
        [ud removeObjectForKey:@"url"];
        printf("synchronize without it: %d\n", [ud synchronize]);

        /* The key-value store: its own domain and file, no search, no number-to-string conversion. */
        NSUbiquitousKeyValueStore *kvs = [NSUbiquitousKeyValueStore defaultStore];
        printf("store shared %d empty %u\n", kvs == [NSUbiquitousKeyValueStore defaultStore],
               (unsigned)[[kvs dictionaryRepresentation] count]);
        printf("store synchronize: %d\n", [kvs synchronize]);
        file_state("store file", kvsFile);
        printf("store sees defaults: %s %s\n", text([kvs objectForKey:@"five"]), text([kvs objectForKey:@"AppleLocale"]));
        [kvs setLongLong:5 forKey:@"five"];
        printf("store stringForKey of 5: %s longLong %lld\n", text([kvs stringForKey:@"five"]),
               [kvs longLongForKey:@"five"]);
        [kvs setLongLong:1LL << 40 forKey:@"big"];
        [kvs setDouble:2.5 forKey:@"dbl"];
        [kvs setBool:YES forKey:@"flag"];
        [kvs setString:@"true" forKey:@"str"];
        [kvs setObject:[NSNumber numberWithDouble:-1e30] forKey:@"neg"];
        printf("store: big %lld dbl %g flag %d str bool %d str string %s neg %lld\n", [kvs longLongForKey:@"big"],
               [kvs doubleForKey:@"dbl"], [kvs boolForKey:@"flag"], [kvs boolForKey:@"str"],
               text([kvs stringForKey:@"str"]), [kvs longLongForKey:@"neg"]);
        [kvs removeObjectForKey:@"neg"];
        [kvs setObject:nil forKey:@"str"];
        printf("store synchronize: %d\n", [kvs synchronize]);
        file_state("store written", kvsFile);
        printf("defaults see the store: %s\n", text([ud objectForKey:@"big"]));
    }
    return 0;
}
