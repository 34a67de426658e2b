/* NSRegularExpression and NSTextCheckingResult: options, compile errors, ranges as region
   bounds, UTF-16 positions, results, block enumeration, templates and replacement, moved
   results and archives, the exceptions, and runaway searches that end without a match. One line per case. */
#import <Foundation/Foundation.h>
#import <Foundation/NSRegularExpression.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cases.h"

/* Logs every setString: it is sent. */
@interface LoggingString : NSMutableString
@end
@implementation LoggingString
- (void)setString:(NSString *)s {
    printf("  setString: [%s]\n", [s UTF8String]);
    [super setString:s];
}
@end

static NSRegularExpression *re(NSString *pattern, NSUInteger options) {
    return [NSRegularExpression regularExpressionWithPattern:pattern options:options error:NULL];
}

static NSRange whole(NSString *s) { return NSMakeRange(0, [s length]); }

static void first(const char *name, NSRegularExpression *r, NSString *s, NSUInteger options, NSRange range) {
    NSRange f = [r rangeOfFirstMatchInString:s options:options range:range];
    printf("%s: {%u, %u}\n", name, (unsigned)f.location, (unsigned)f.length);
}

static void count(const char *name, NSRegularExpression *r, NSString *s) {
    printf("%s: %u matches\n", name, (unsigned)[r numberOfMatchesInString:s options:0 range:whole(s)]);
}

static void replaced(const char *name, NSRegularExpression *r, NSString *s, NSString *t) {
    printf("%s: [%s]\n", name, [[r stringByReplacingMatchesInString:s options:0 range:whole(s) withTemplate:t] UTF8String]);
}

static void ranges(const char *name, NSTextCheckingResult *m) {
    printf("%s:", name);
    for (NSUInteger i = 0; i < [m numberOfRanges]; i++) {
        NSRange g = [m rangeAtIndex:i];
        printf(" {%u, %u}", (unsigned)g.location, (unsigned)g.length);
    }
    printf("\n");
}

/* Archives as an expression or a result whatever it writes, to test what a decoder accepts. */
@interface ForgedArchive : NSObject <NSCoding> {
    id pattern;
    NSInteger options;
    NSData *ranges;
}
@end
@implementation ForgedArchive
- (id)initWithPattern:(id)p options:(NSInteger)o ranges:(NSData *)r {
    if ((self = [super init])) { pattern = p; options = o; ranges = r; }
    return self;
}
- (void)encodeWithCoder:(NSCoder *)coder {
    [coder encodeObject:pattern forKey:@"NSPattern"];
    [coder encodeInteger:options forKey:@"NSOptions"];
    [coder encodeObject:ranges forKey:@"NSRangeData"];
}
- (id)initWithCoder:(NSCoder *)coder { return [self init]; }
@end

static id round_trip(id object) {
    return [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:object]];
}

static id forged(NSString *as, id pattern, NSInteger options, NSData *ranges) {
    NSMutableData *data = [NSMutableData data];
    NSKeyedArchiver *archiver = [[[NSKeyedArchiver alloc] initForWritingWithMutableData:data] autorelease];
    [archiver setClassName:as forClass:[ForgedArchive class]];
    [archiver encodeObject:[[[ForgedArchive alloc] initWithPattern:pattern options:options ranges:ranges] autorelease]
                    forKey:@"root"];
    [archiver finishEncoding];
    NSKeyedUnarchiver *unarchiver = [[[NSKeyedUnarchiver alloc] initForReadingWithData:data] autorelease];
    return [unarchiver decodeObjectForKey:@"root"];
}

static NSString *repeated(char c, size_t n) {
    char *bytes = malloc(n);
    memset(bytes, c, n);
    NSString *s = [[[NSString alloc] initWithBytes:bytes length:n encoding:NSUTF8StringEncoding] autorelease];
    free(bytes);
    return s;
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    /* Options and compilation. */
    NSRegularExpression *im = re(@"^b", NSRegularExpressionCaseInsensitive | NSRegularExpressionAnchorsMatchLines);
    first("options 1+16 ^b in a\\nB", im, @"a\nB", 0, whole(@"a\nB"));
    printf("options 1+16 pattern/options: [%s] %u\n", [[im pattern] UTF8String], (unsigned)[im options]);
    first("no options ^b in a\\nB", re(@"^b", 0), @"a\nB", 0, whole(@"a\nB"));
    NSRegularExpression *lit = re(@"a.b", NSRegularExpressionIgnoreMetacharacters);
    count("option 4 a.b in axb", lit, @"axb");
    first("option 4 a.b in axb a.b", lit, @"axb a.b", 0, whole(@"axb a.b"));
    first("option 8 a.b over a newline", re(@"a.b", NSRegularExpressionDotMatchesLineSeparators), @"a\nb",
          0, whole(@"a\nb"));
    first("option 2 spaces ignored", re(@"a b # note", NSRegularExpressionAllowCommentsAndWhitespace), @"xab", 0,
          whole(@"xab"));
    NSError *error = nil;
    NSRegularExpression *bad = [[NSRegularExpression alloc] initWithPattern:@"(ab" options:0 error:&error];
    printf("(ab: %s %s %d: %s\n", bad ? "object" : "nil", [[error domain] UTF8String], (int)[error code],
           [[error localizedDescription] UTF8String]);
    printf("(ab without error pointer: %s\n", re(@"(ab", 0) ? "object" : "nil");
    printf("groups of (a)(b(c))?: %u\n", (unsigned)[re(@"(a)(b(c))?", 0) numberOfCaptureGroups]);
    printf("escaped pattern: [%s]\n",
           [[NSRegularExpression escapedPatternForString:@"#$()*+.?[\\]^{|}-a"] UTF8String]);
    printf("escaped template: [%s]\n", [[NSRegularExpression escapedTemplateForString:@"$1\\n"] UTF8String]);

    /* Engine features. */
    first("back-reference (\\w)\\1 in hello", re(@"(\\w)\\1", 0), @"hello", 0, whole(@"hello"));
    first("look-behind (?<=a)b in bab", re(@"(?<=a)b", 0), @"bab", 0, whole(@"bab"));
    first("look-ahead a(?!b) in abac", re(@"a(?!b)", 0), @"abac", 0, whole(@"abac"));
    first("\\p{Lu} in abÇd", re(@"\\p{Lu}", 0), @"ab\u00C7d", 0, whole(@"ab\u00C7d"));
    count("x* in ab (empty matches)", re(@"x*", 0), @"ab");

    /* Ranges: the region's ends are the text's ends; positions count UTF-16 units. */
    first("^b in ab over {1, 1}", re(@"^b", 0), @"ab", 0, NSMakeRange(1, 1));
    first("a$ in ab over {0, 1}", re(@"a$", 0), @"ab", 0, NSMakeRange(0, 1));
    first("(?<=a)b in ab over {1, 1}", re(@"(?<=a)b", 0), @"ab", 0, NSMakeRange(1, 1));
    NSString *emoji = @"\U0001F600x";
    first("x after U+1F600", re(@"x", 0), emoji, 0, whole(emoji));
    first(". over {1, 2} of U+1F600 x", re(@".", 0), emoji, 0, NSMakeRange(1, 2));
    first("anchored b in ab", re(@"b", 0), @"ab", NSMatchingAnchored, whole(@"ab"));
    first("anchored b in ab over {1, 1}", re(@"b", 0), @"ab", NSMatchingAnchored, NSMakeRange(1, 1));
    printf("anchored a in aaa: %u matches\n",
           (unsigned)[re(@"a", 0) numberOfMatchesInString:@"aaa" options:NSMatchingAnchored range:whole(@"aaa")]);

    /* Results. */
    NSRegularExpression *ab = re(@"(a)|(b)", 0);
    NSTextCheckingResult *m = [ab firstMatchInString:@"xb" options:0 range:whole(@"xb")];
    ranges("(a)|(b) in xb", m);
    printf("resultType %llu, numberOfRanges %u, regularExpression is the pattern's: %s\n",
           (unsigned long long)[m resultType], (unsigned)[m numberOfRanges], [m regularExpression] == ab ? "yes" : "no");
    printf("copy is the same object: %s\n", [m copy] == m ? "yes" : "no");
    printf("absent group $1: [%s]\n",
           [[ab replacementStringForResult:m inString:@"xb" offset:0 template:@"<$1|$2>"] UTF8String]);
    printf("offset 1 into zxb: [%s]\n",
           [[ab replacementStringForResult:m inString:@"zxb" offset:1 template:@"<$0>"] UTF8String]);
    printf("offset past the string: [%s]\n",
           [[ab replacementStringForResult:m inString:@"xb" offset:5 template:@"<$0>"] UTF8String]);
    printf("not a result: [%s]\n",
           [[ab replacementStringForResult:(id)@"r" inString:@"xb" offset:0 template:@"<$0>x"] UTF8String]);
    printf("no match: first %s, matches %u\n", [ab firstMatchInString:@"zz" options:0 range:whole(@"zz")] ? "object" : "nil",
           (unsigned)[[ab matchesInString:@"zz" options:0 range:whole(@"zz")] count]);
    first("no match range", ab, @"zz", 0, whole(@"zz"));
    NSArray *all = [re(@"a(\\d)", 0) matchesInString:@"a1 a2 a3" options:0 range:NSMakeRange(2, 6)];
    printf("matches of a(\\d) in a1 a2 a3 over {2, 6}: %u", (unsigned)[all count]);
    for (NSTextCheckingResult *r in all) printf(" {%u, %u}", (unsigned)[r range].location, (unsigned)[r rangeAtIndex:1].location);
    printf("\n");

    /* Enumeration. */
    __block int calls = 0;
    [re(@"a", 0) enumerateMatchesInString:@"aaa" options:0 range:whole(@"aaa")
                               usingBlock:^(NSTextCheckingResult *r, NSMatchingFlags flags, BOOL *stop) {
                                   calls++;
                                   printf("  block at %u flags %u\n", (unsigned)[r range].location, (unsigned)flags);
                                   *stop = YES;
                               }];
    printf("stop on first call: %d calls\n", calls);
    calls = 0;
    [re(@"a", 0) enumerateMatchesInString:@"aaa" options:0 range:whole(@"aaa")
                               usingBlock:^(NSTextCheckingResult *r, NSMatchingFlags flags, BOOL *stop) { calls++; }];
    printf("no stop: %d calls\n", calls);

    /* Templates. */
    NSRegularExpression *three = re(@"(a)(b)", 0);
    replaced("template \\$1", three, @"xaby", @"\\$1");
    replaced("template $9 without groups", re(@"b", 0), @"abc", @"[$9]");
    replaced("template $12 with three ranges", three, @"xaby", @"[$12]");
    replaced("template $2$1 and a lone $", three, @"xaby", @"$2$1$");
    replaced("template ending in a backslash", three, @"ab", @"z\\");
    replaced("nil template", three, @"xaby", nil);
    replaced("empty matches x* in ab", re(@"x*", 0), @"ab", @"-");
    replaced("no match", three, @"zz", @"q");
    replaced("replacement with U+1F600", re(@"x", 0), emoji, @"\U0001F601");

    LoggingString *ls = [[LoggingString alloc] initWithString:@"hello"];
    printf("replaceMatches without a match: %u\n",
           (unsigned)[re(@"z", 0) replaceMatchesInString:ls options:0 range:whole(ls) withTemplate:@"y"]);
    printf("replaceMatches l -> L: %u\n",
           (unsigned)[re(@"l", 0) replaceMatchesInString:ls options:0 range:whole(ls) withTemplate:@"L"]);
    printf("after: [%s]\n", [ls UTF8String]);

    /* Moved results and archives. */
    NSTextCheckingResult *g = [re(@"(a)(x)?(b)", 0) firstMatchInString:@"zab" options:0 range:whole(@"zab")];
    ranges("(a)(x)?(b) in zab moved by 5", [g resultByAdjustingRangesWithOffset:5]);
    ranges("moved by -1", [g resultByAdjustingRangesWithOffset:-1]);
    reason_of("moved by -2", ^{ [g resultByAdjustingRangesWithOffset:-2]; });
    NSTextCheckingResult *gc = round_trip(g);
    ranges("result archived", gc);
    printf("its expression: [%s] %u\n", [[[gc regularExpression] pattern] UTF8String],
           (unsigned)[[gc regularExpression] options]);
    NSRegularExpression *rc = round_trip(im);
    printf("expression archived: [%s] %u\n", [[rc pattern] UTF8String], (unsigned)[rc options]);
    first("  and it matches", rc, @"a\nB", 0, whole(@"a\nB"));
    const struct { const char *name; NSString *as; id pattern; NSInteger options; const char *ranges; } forgeries[] = {
        {"expression without a pattern", @"NSRegularExpression", nil, 0, NULL},
        {"expression with a number for its pattern", @"NSRegularExpression", @3, 0, NULL},
        {"expression with unknown options", @"NSRegularExpression", @"a", 1 << 20, NULL},
        {"expression that no longer compiles", @"NSRegularExpression", @"(a", 0, NULL},
        {"result whose range runs off the end", @"NSTextCheckingResult", nil, 0, "\xfe\xff\xff\xff\x05\0\0\0"},
    };
    for (size_t i = 0; i < sizeof forgeries / sizeof forgeries[0]; i++) {
        NSData *r = forgeries[i].ranges ? [NSData dataWithBytes:forgeries[i].ranges length:8] : nil;
        printf("%s: %s\n", forgeries[i].name, forged(forgeries[i].as, forgeries[i].pattern, forgeries[i].options, r) ? "object" : "nil");
    }
    ranges("result with half a range", forged(@"NSTextCheckingResult", nil, 0, [NSData dataWithBytes:"\1\0\0\0\2\0\0\0\3\0" length:10]));

    /* Exceptions. */
    reason_of("nil pattern", ^{ [[NSRegularExpression alloc] initWithPattern:nil options:0 error:NULL]; });
    reason_of("nil string", ^{ [re(@"a", 0) numberOfMatchesInString:nil options:0 range:NSMakeRange(0, 0)]; });
    reason_of("range {2, 2} of abc", ^{ [re(@"a", 0) firstMatchInString:@"abc" options:0 range:NSMakeRange(2, 2)]; });
    reason_of("range {4294967295, 2} of abc",
              ^{ [re(@"a", 0) firstMatchInString:@"abc" options:0 range:NSMakeRange(0xFFFFFFFFu, 2)]; });
    reason_of("rangeAtIndex: 3", ^{ [m rangeAtIndex:3]; });
    reason_of("nil string in replace", ^{ [re(@"a", 0) stringByReplacingMatchesInString:nil options:0
                                                                                  range:NSMakeRange(0, 0)
                                                                           withTemplate:@""]; });

    /* Runaway searches end without a match, and the program goes on. */
    NSString *big = repeated('a', 8000000);
    first("(.)*z over 8,000,000 units", re(@"(.)*z", 0), big, 0, whole(big));
    NSString *as = repeated('a', 28);
    first("(a+)+b over 28 a's", re(@"(a+)+b", 0), as, 0, whole(as));
    first("[a-y]+z over 8,000,000 units", re(@"[a-y]+z", 0), big, 0, whole(big));
    printf("still running\n");

    [pool drain];
    return 0;
}
