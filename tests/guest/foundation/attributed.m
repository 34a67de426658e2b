/* NSAttributedString and NSMutableAttributedString: one dictionary per unit, identity runs
   against value runs, substrings, equality, hash, description, enumeration, every editor with
   its inherited dictionaries and range checks, and the dictionaries' retain counts. */
#import <Foundation/Foundation.h>
#import <Foundation/NSAttributedString.h>
#include <stdio.h>

#include "cases.h"

static NSDictionary *tag(NSString *n) { return [NSDictionary dictionaryWithObject:n forKey:@"n"]; }

/* The text and, per unit, the "n" attribute (or - when absent, ! when the unit has no dictionary). */
static void show(const char *name, NSAttributedString *s) {
    printf("%s: [%s] %u units", name, [[s string] UTF8String], (unsigned)[s length]);
    for (NSUInteger i = 0; i < [s length]; i++) {
        NSDictionary *d = [s attributesAtIndex:i effectiveRange:NULL];
        NSString *n = [d objectForKey:@"n"];
        printf(" %s", !d ? "!" : n ? [n UTF8String] : "-");
    }
    printf("\n");
}

static void run_at(const char *name, NSAttributedString *s, NSUInteger i) {
    NSRange r;
    [s attributesAtIndex:i effectiveRange:&r];
    printf("%s: {%u, %u}\n", name, (unsigned)r.location, (unsigned)r.length);
}

static void value_runs(const char *name, NSAttributedString *s, NSString *key, NSRange range, NSUInteger options) {
    printf("%s:", name);
    [s enumerateAttribute:key inRange:range options:options usingBlock:^(id value, NSRange r, BOOL *stop) {
        printf(" %s{%u, %u}", value ? [[value description] UTF8String] : "nil", (unsigned)r.location, (unsigned)r.length);
    }];
    printf("\n");
}

static void dict_runs(const char *name, NSAttributedString *s) {
    printf("%s:", name);
    [s enumerateAttributesInRange:NSMakeRange(0, [s length]) options:0 usingBlock:^(NSDictionary *d, NSRange r, BOOL *stop) {
        printf(" {%u, %u}", (unsigned)r.location, (unsigned)r.length);
    }];
    printf("\n");
}

/* "abc" with the three units tagged 1, 2 and 3, each in a dictionary of its own. */
static NSMutableAttributedString *tagged(void) {
    NSMutableAttributedString *s = [[[NSMutableAttributedString alloc] initWithString:@"abc"] autorelease];
    [s setAttributes:tag(@"1") range:NSMakeRange(0, 1)];
    [s setAttributes:tag(@"2") range:NSMakeRange(1, 1)];
    [s setAttributes:tag(@"3") range:NSMakeRange(2, 1)];
    return s;
}

/* One edit through a fresh tagged string's mutableString: the attributed string after it, and
   whether the view reads the same text. */
static void view_case(const char *name, void (^edit)(NSMutableString *view)) {
    NSMutableAttributedString *s = tagged();
    NSMutableString *view = [s mutableString];
    edit(view);
    show(name, s);
    printf("  view reads the same: %d\n", [view isEqualToString:[s string]]);
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    /* Storage and reading. */
    NSAttributedString *empty = [[[NSAttributedString alloc] init] autorelease];
    printf("alloc/init: length %u, string [%s], description [%s], hash %u\n", (unsigned)[empty length],
           [[empty string] UTF8String], [[empty description] UTF8String], (unsigned)[empty hash]);
    NSAttributedString *abc = [[[NSAttributedString alloc] initWithString:@"abc"] autorelease];
    NSDictionary *d0 = [abc attributesAtIndex:0 effectiveRange:NULL];
    printf("abc shares one dictionary: %s, %u entries\n",
           d0 == [abc attributesAtIndex:2 effectiveRange:NULL] ? "yes" : "no", (unsigned)[d0 count]);
    run_at("abc run at 1", abc, 1);
    printf("hash of abc is the string's: %s\n", [abc hash] == [@"abc" hash] ? "yes" : "no");
    printf("description of ab: [%s]\n",
           [[[[[NSAttributedString alloc] initWithString:@"ab"] autorelease] description] UTF8String]);
    reason_of("initWithString: nil", ^{ [[NSAttributedString alloc] initWithString:nil]; });
    reason_of("initWithString:attributes: nil string",
              ^{ [[NSAttributedString alloc] initWithString:nil attributes:tag(@"1")]; });
    NSAttributedString *noattrs = [[[NSAttributedString alloc] initWithString:@"xy" attributes:nil] autorelease];
    printf("nil attributes: %u entries, shared %s\n", (unsigned)[[noattrs attributesAtIndex:0 effectiveRange:NULL] count],
           [noattrs attributesAtIndex:0 effectiveRange:NULL] == [noattrs attributesAtIndex:1 effectiveRange:NULL] ? "yes" : "no");
    NSMutableDictionary *md = [NSMutableDictionary dictionaryWithObject:@"1" forKey:@"n"];
    NSAttributedString *given = [[[NSAttributedString alloc] initWithString:@"q" attributes:md] autorelease];
    [md setObject:@"2" forKey:@"n"];
    show("attributes copied at init", given);
    printf("initWithAttributedString: nil: length %u\n",
           (unsigned)[[[[NSAttributedString alloc] initWithAttributedString:nil] autorelease] length]);
    printf("initWithAttributedString: a string: length %u\n",
           (unsigned)[[[[NSAttributedString alloc] initWithAttributedString:(id)@"abc"] autorelease] length]);

    NSAttributedString *smile = [[[NSAttributedString alloc] initWithString:@"\U0001F600"] autorelease];
    NSAttributedString *half = [smile attributedSubstringFromRange:NSMakeRange(0, 1)];
    const unsigned char *u = (const unsigned char *)[[half string] UTF8String];
    printf("U+1F600: length %u, first unit length %u, string %02X %02X %02X\n", (unsigned)[smile length],
           (unsigned)[half length], u[0], u[1], u[2]);
    reason_of("attributesAtIndex: 3 of abc", ^{ [abc attributesAtIndex:3 effectiveRange:NULL]; });
    reason_of("attribute:atIndex: 3 of abc", ^{ [abc attribute:@"n" atIndex:3 effectiveRange:NULL]; });
    reason_of("substring {2, 2} of abc", ^{ [abc attributedSubstringFromRange:NSMakeRange(2, 2)]; });
    reason_of("substring {4294967295, 2} of abc", ^{ [abc attributedSubstringFromRange:NSMakeRange(0xFFFFFFFFu, 2)]; });
    printf("substring {3, 0} of abc: length %u\n", (unsigned)[[abc attributedSubstringFromRange:NSMakeRange(3, 0)] length]);

    NSMutableAttributedString *mabc = tagged();
    NSAttributedString *sub = [mabc attributedSubstringFromRange:NSMakeRange(1, 2)];
    printf("substring of a mutable one: %s\n", cls(sub));
    show("substring {1, 2} of tagged abc", sub);
    NSAttributedString *c = [abc copy];
    printf("copy of an immutable one: %s, different object %s, equal %s\n", cls(c), c != abc ? "yes" : "no",
           [c isEqual:abc] ? "yes" : "no");
    NSMutableAttributedString *mc = [abc mutableCopy];
    printf("mutableCopy: %s, shares the dictionary %s\n", cls(mc),
           [mc attributesAtIndex:0 effectiveRange:NULL] == d0 ? "yes" : "no");
    [c release];
    [mc release];

    /* Identity runs against value runs: two equal dictionaries that are different objects. */
    NSMutableAttributedString *twin = [[[NSMutableAttributedString alloc] initWithString:@"abc"] autorelease];
    [twin setAttributes:md range:NSMakeRange(0, 1)];
    [twin setAttributes:md range:NSMakeRange(1, 1)];
    printf("two copies of one dictionary are different objects: %s\n",
           [twin attributesAtIndex:0 effectiveRange:NULL] != [twin attributesAtIndex:1 effectiveRange:NULL] ? "yes" : "no");
    run_at("identity run at 0", twin, 0);
    dict_runs("dictionary runs", twin);
    NSRange vr;
    [twin attribute:@"n" atIndex:1 effectiveRange:&vr];
    printf("value run of n at 1: {%u, %u}\n", (unsigned)vr.location, (unsigned)vr.length);
    [twin attribute:@"n" atIndex:2 effectiveRange:&vr];
    printf("value run of n at 2 (absent): {%u, %u}\n", (unsigned)vr.location, (unsigned)vr.length);
    /* Longest runs join equal dictionaries and stay inside their limit. */
    const struct { NSUInteger index; NSRange limit; } longest[] = {
        {0, {0, 3}}, {1, {1, 2}}, {2, {0, 3}}, {1, {0, 1}}, {3, {0, 3}}, {0, {2, 2}},
    };
    for (size_t i = 0; i < sizeof longest / sizeof longest[0]; i++) {
        NSRange lr = {99, 99}, ar = {99, 99};
        NSUInteger at = longest[i].index;
        NSRange in = longest[i].limit;
        @try {
            [twin attributesAtIndex:at longestEffectiveRange:&lr inRange:in];
            id n = [twin attribute:@"n" atIndex:at longestEffectiveRange:&ar inRange:in];
            printf("longest at %u in {%u, %u}: dictionaries {%u, %u}, n=%s {%u, %u}\n", (unsigned)at,
                   (unsigned)in.location, (unsigned)in.length, (unsigned)lr.location, (unsigned)lr.length,
                   n ? [n UTF8String] : "nil", (unsigned)ar.location, (unsigned)ar.length);
        } @catch (NSException *x) {
            printf("longest at %u in {%u, %u}: %s\n", (unsigned)at, (unsigned)in.location, (unsigned)in.length,
                   [[x name] UTF8String]);
        }
    }

    /* Enumeration. */
    value_runs("n over {1, 2} of abc", abc, @"n", NSMakeRange(1, 2), 0);
    NSAttributedString *t = tagged();
    value_runs("n over tagged abc", t, @"n", NSMakeRange(0, 3), 0);
    value_runs("n over tagged abc reversed", t, @"n", NSMakeRange(0, 3), NSAttributedStringEnumerationReverse);
    value_runs("n over {0, 0}", t, @"n", NSMakeRange(0, 0), 0);
    __block int calls = 0;
    [t enumerateAttribute:@"n" inRange:NSMakeRange(0, 3) options:0 usingBlock:^(id v, NSRange r, BOOL *stop) {
        calls++;
        *stop = YES;
    }];
    printf("stop on first call: %d calls\n", calls);
    value_runs("missing name", t, @"zz", NSMakeRange(0, 3), 0);
    reason_of("enumeration over {1, 3}", ^{
        [t enumerateAttribute:@"n" inRange:NSMakeRange(1, 3) options:0 usingBlock:^(id v, NSRange r, BOOL *stop) {}];
    });
    reason_of("attribute enumeration over {4, 0}", ^{
        [t enumerateAttributesInRange:NSMakeRange(4, 0) options:0 usingBlock:^(NSDictionary *d, NSRange r, BOOL *stop) {}];
    });

    /* Equality and description. */
    printf("isEqual: an NSString: %s\n", [abc isEqual:@"abc"] ? "YES" : "NO");
    NSMutableAttributedString *shared = [[[NSMutableAttributedString alloc] initWithString:@"ab" attributes:tag(@"1")] autorelease];
    NSMutableAttributedString *apart = [[[NSMutableAttributedString alloc] initWithString:@"ab"] autorelease];
    [apart setAttributes:tag(@"1") range:NSMakeRange(0, 1)];
    [apart setAttributes:tag(@"1") range:NSMakeRange(1, 1)];
    printf("equal with differently shared dictionaries: %s\n", [shared isEqualToAttributedString:apart] ? "YES" : "NO");
    printf("different attributes: %s\n", [shared isEqual:tagged()] ? "YES" : "NO");
    NSMutableAttributedString *two = [[[NSMutableAttributedString alloc] initWithString:@"abc"] autorelease];
    [two setAttributes:tag(@"2") range:NSMakeRange(2, 1)];
    printf("description of two runs: [%s]\n", [[two description] UTF8String]);

    /* Text editors and inherited dictionaries. */
    NSMutableAttributedString *m = [[[NSMutableAttributedString alloc] init] autorelease];
    [m replaceCharactersInRange:NSMakeRange(0, 0) withString:@"x"];
    printf("x into an empty one: %u units, %u entries\n", (unsigned)[m length],
           (unsigned)[[m attributesAtIndex:0 effectiveRange:NULL] count]);
    m = tagged();
    [m replaceCharactersInRange:NSMakeRange(1, 0) withString:@"Z"];
    show("insert at 1", m);
    m = tagged();
    [m replaceCharactersInRange:NSMakeRange(0, 0) withString:@"Z"];
    show("insert at 0", m);
    m = tagged();
    [m replaceCharactersInRange:NSMakeRange(3, 0) withString:@"Z"];
    show("insert at the end", m);
    m = tagged();
    [m replaceCharactersInRange:NSMakeRange(1, 2) withString:@"XY"];
    show("replace {1, 2}", m);
    m = tagged();
    [m replaceCharactersInRange:NSMakeRange(0, 2) withString:nil];
    show("replace {0, 2} with nil", m);
    m = tagged();
    [m replaceCharactersInRange:NSMakeRange(1, 1) withAttributedString:two];
    show("replace {1, 1} with an attributed string", m);
    m = tagged();
    [m insertAttributedString:two atIndex:3];
    show("insert at the length", m);
    reason_of("insert at 4", ^{ [tagged() insertAttributedString:two atIndex:4]; });
    m = tagged();
    [m appendAttributedString:m];
    show("append itself", m);
    m = tagged();
    reason_of("delete {2, 2}", ^{ [m deleteCharactersInRange:NSMakeRange(2, 2)]; });
    show("after the failed delete", m);
    [m deleteCharactersInRange:NSMakeRange(0, 1)];
    show("delete {0, 1}", m);
    reason_of("replace {1, 3} with a string", ^{ [m replaceCharactersInRange:NSMakeRange(1, 3) withString:@"q"]; });
    [m setAttributedString:two];
    show("setAttributedString:", m);
    [m setAttributedString:nil];
    show("setAttributedString: nil", m);
    m = tagged();
    [m beginEditing];
    [m endEditing];
    [m endEditing];
    show("begin/end editing", m);

    /* Attribute editors. */
    NSMutableAttributedString *one = [[[NSMutableAttributedString alloc] initWithString:@"abc" attributes:tag(@"1")] autorelease];
    NSDictionary *D = [one attributesAtIndex:0 effectiveRange:NULL];
    [one addAttribute:@"k" value:@"v" range:NSMakeRange(1, 1)];
    NSDictionary *mid = [one attributesAtIndex:1 effectiveRange:NULL];
    printf("add over the middle: ends keep D %s %s, middle new %s, mutable %s, %u entries\n",
           [one attributesAtIndex:0 effectiveRange:NULL] == D ? "yes" : "no",
           [one attributesAtIndex:2 effectiveRange:NULL] == D ? "yes" : "no", mid != D ? "yes" : "no",
           [mid isKindOfClass:[NSMutableDictionary class]] ? "yes" : "no", (unsigned)[mid count]);
    run_at("run at 0 after the add", one, 0);
    one = [[[NSMutableAttributedString alloc] initWithString:@"abc" attributes:tag(@"1")] autorelease];
    [one addAttribute:@"k" value:@"v" range:NSMakeRange(0, 1)];
    [one addAttribute:@"k" value:@"v" range:NSMakeRange(1, 1)];
    run_at("two adds: identity run at 0", one, 0);
    dict_runs("two adds: dictionary runs", one);
    m = tagged();
    [m addAttributes:[NSDictionary dictionaryWithObject:@"9" forKey:@"n"] range:NSMakeRange(0, 2)];
    show("addAttributes over {0, 2}", m);
    [m removeAttribute:@"n" range:NSMakeRange(1, 2)];
    show("removeAttribute over {1, 2}", m);
    [m setAttributes:nil range:NSMakeRange(0, 1)];
    printf("setAttributes: nil: %u entries\n", (unsigned)[[m attributesAtIndex:0 effectiveRange:NULL] count]);
    NSMutableDictionary *mine = [NSMutableDictionary dictionaryWithObject:@"7" forKey:@"n"];
    [m setAttributes:mine range:NSMakeRange(0, 3)];
    [mine setObject:@"8" forKey:@"n"];
    show("setAttributes: copies", m);
    reason_of("addAttribute nil value, bad range", ^{ [m addAttribute:@"k" value:nil range:NSMakeRange(9, 9)]; });
    reason_of("addAttribute over {2, 2}", ^{ [m addAttribute:@"k" value:@"v" range:NSMakeRange(2, 2)]; });
    reason_of("setAttributes over {4, 0}", ^{ [m setAttributes:nil range:NSMakeRange(4, 0)]; });
    reason_of("removeAttribute over {0, 4}", ^{ [m removeAttribute:@"n" range:NSMakeRange(0, 4)]; });
    reason_of("addAttributes over {1, 3}", ^{ [m addAttributes:mine range:NSMakeRange(1, 3)]; });
    show("after the failed edits", m);

    /* Retain counts: each unit holds one retain of its dictionary. */
    NSMutableDictionary *src = [NSMutableDictionary dictionaryWithObject:@"1" forKey:@"n"];
    NSMutableAttributedString *rc = [[NSMutableAttributedString alloc] initWithString:@"abc" attributes:src];
    NSDictionary *held = [[rc attributesAtIndex:0 effectiveRange:NULL] retain];
    printf("retain count with three units: %u\n", (unsigned)[held retainCount] - 1);
    [rc deleteCharactersInRange:NSMakeRange(0, 1)];
    printf("after deleting one: %u\n", (unsigned)[held retainCount] - 1);
    [rc appendAttributedString:rc];
    printf("after appending itself: %u\n", (unsigned)[held retainCount] - 1);
    [rc addAttribute:@"k" value:@"v" range:NSMakeRange(0, 2)];
    printf("after adding over two: %u\n", (unsigned)[held retainCount] - 1);
    NSAutoreleasePool *inner = [[NSAutoreleasePool alloc] init];
    [rc attributedSubstringFromRange:NSMakeRange(2, 2)];
    printf("with a substring of two: %u\n", (unsigned)[held retainCount] - 1);
    [inner drain];
    printf("after the substring is gone: %u\n", (unsigned)[held retainCount] - 1);
    [rc release];
    printf("after the string is released: %u\n", (unsigned)[held retainCount] - 1);
    [held release];

    /* mutableString: a live mutable string whose edits are replaceCharactersInRange:withString:. */
    NSMutableAttributedString *owner = tagged();
    NSMutableString *view = [owner mutableString];
    printf("mutableString: a mutable string %d, [%s]\n", [view isKindOfClass:[NSMutableString class]],
           [view UTF8String]);
    view_case("view append", ^(NSMutableString *v) { [v appendString:@"de"]; });
    view_case("view insert at 1", ^(NSMutableString *v) { [v insertString:@"X" atIndex:1]; });
    view_case("view insert at 0", ^(NSMutableString *v) { [v insertString:@"X" atIndex:0]; });
    view_case("view delete {1, 1}", ^(NSMutableString *v) { [v deleteCharactersInRange:NSMakeRange(1, 1)]; });
    view_case("view replace {1, 2}", ^(NSMutableString *v) {
        [v replaceCharactersInRange:NSMakeRange(1, 2) withString:@"ZZZ"];
    });
    view_case("view set", ^(NSMutableString *v) { [v setString:@"new"]; });
    view_case("view append format", ^(NSMutableString *v) { [v appendFormat:@"%d-%s", 4, "x"]; });
    view_case("view replace occurrences", ^(NSMutableString *v) {
        [v appendString:@"b"];
        printf("view replace occurrences: %u replaced\n",
               (unsigned)[v replaceOccurrencesOfString:@"b" withString:@"XY" options:0 range:NSMakeRange(0, 4)]);
    });
    [owner replaceCharactersInRange:NSMakeRange(0, 1) withString:@"Q"];
    [owner addAttribute:@"k" value:@"v" range:NSMakeRange(0, 3)];
    printf("an edit of the attributed string shows in the view: [%s] %u\n", [view UTF8String],
           (unsigned)[view length]);
    reason_of("view delete past the end", ^{ [view deleteCharactersInRange:NSMakeRange(2, 5)]; });
    NSMutableAttributedString *gone = [[NSMutableAttributedString alloc] initWithString:@"kept"];
    NSMutableString *outlives = [[gone mutableString] retain];
    [gone release];
    [outlives appendString:@"!"];
    printf("a view kept after its string's release: [%s]\n", [outlives UTF8String]);
    [outlives release];

    [pool drain];
    return 0;
}
