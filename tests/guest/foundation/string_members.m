/* The rest of NSString's documented members, each case with its documented answer: the old
   C-string forms, encodings, line, paragraph and composed-character ranges, substring
   enumeration, folding, normalisation and the tilde and path-list forms. */
#import "cases.h"
#include <stdlib.h>
#include <string.h>

static const char *range_text(NSRange r) {
    static char buf[4][32];
    static int k;
    char *b = buf[k++ & 3];
    if (r.location == NSNotFound) snprintf(b, 32, "{NSNotFound, %u}", (unsigned)r.length);
    else snprintf(b, 32, "{%u, %u}", (unsigned)r.location, (unsigned)r.length);
    return b;
}
static const char *u(NSString *s) { return [s UTF8String]; }

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    /* lines and paragraphs: \n, \r\n, \r and the separators U+2028 (lines only), U+2029 */
    NSString *text = @"one\r\ntwo\nthree\u2028four\u2029five";
    struct { NSUInteger loc, len; } lines[] = {{0, 0}, {4, 0}, {5, 2}, {2, 7}, {14, 1}, {24, 0}};
    for (unsigned i = 0; i < sizeof lines / sizeof *lines; i++) {
        NSRange r = NSMakeRange(lines[i].loc, lines[i].len);
        NSUInteger start, end, contents;
        [text getLineStart:&start end:&end contentsEnd:&contents forRange:r];
        printf("line of %s: %s, start %u end %u contents end %u, paragraph %s\n", range_text(r),
               range_text([text lineRangeForRange:r]), (unsigned)start, (unsigned)end, (unsigned)contents,
               range_text([text paragraphRangeForRange:r]));
    }
    reason_of("lineRangeForRange: {24, 1}", ^{ [text lineRangeForRange:NSMakeRange(24, 1)]; });

    /* composed characters: a base with marks, a surrogate pair */
    NSString *marks = @"ae\u0301\U0001F600z";
    for (NSUInteger i = 0; i < [marks length]; i++)
        printf("composed at %u: %s\n", (unsigned)i, range_text([marks rangeOfComposedCharacterSequenceAtIndex:i]));
    printf("composed for {2, 2}: %s, for {4, 0}: %s\n",
           range_text([marks rangeOfComposedCharacterSequencesForRange:NSMakeRange(2, 2)]),
           range_text([marks rangeOfComposedCharacterSequencesForRange:NSMakeRange(4, 0)]));

    /* substring enumeration by each unit, forwards and backwards */
    NSString *prose = @"Hello, big world. It's late!\nNext line";
    struct { const char *name; NSUInteger options; } kinds[] = {
        {"lines", NSStringEnumerationByLines}, {"paragraphs", NSStringEnumerationByParagraphs},
        {"words", NSStringEnumerationByWords}, {"sentences", NSStringEnumerationBySentences},
        {"words reversed", NSStringEnumerationByWords | NSStringEnumerationReverse},
    };
    for (unsigned i = 0; i < sizeof kinds / sizeof *kinds; i++) {
        printf("by %s:", kinds[i].name);
        [prose enumerateSubstringsInRange:NSMakeRange(0, [prose length]) options:kinds[i].options
                               usingBlock:^(NSString *sub, NSRange r, NSRange enclosing, BOOL *stop) {
                                   printf(" [%s %s %s]", u(sub), range_text(r), range_text(enclosing));
                               }];
        printf("\n");
    }
    __block int seen = 0;
    [@"a\u0301bc" enumerateSubstringsInRange:NSMakeRange(0, 4)
                                     options:NSStringEnumerationByComposedCharacterSequences |
                                             NSStringEnumerationSubstringNotRequired
                                  usingBlock:^(NSString *sub, NSRange r, NSRange e, BOOL *stop) {
                                      printf("composed piece %s, substring %s\n", range_text(r), sub ? "given" : "nil");
                                      if (++seen == 2) *stop = YES;
                                  }];

    /* normalisation and folding */
    NSString *cafe = @"cafe\u0301";
    printf("precomposed length %u, decomposed of it %u, equal to U+00E9 form %d\n",
           (unsigned)[[cafe precomposedStringWithCanonicalMapping] length],
           (unsigned)[[[cafe precomposedStringWithCanonicalMapping] decomposedStringWithCanonicalMapping] length],
           [[cafe precomposedStringWithCanonicalMapping] isEqualToString:@"caf\u00e9"]);
    printf("compatibility: \ufb01 decomposes to %s\n", u([@"\ufb01" decomposedStringWithCompatibilityMapping]));
    printf("folding case %s, diacritics %s, width %s, all %s\n",
           u([@"\u00c9t\u00c9" stringByFoldingWithOptions:NSCaseInsensitiveSearch locale:nil]),
           u([@"\u00c9t\u00e9" stringByFoldingWithOptions:128 locale:nil]),
           u([@"\uff21\uff42" stringByFoldingWithOptions:256 locale:nil]),
           u([@"\u00c9\uff21" stringByFoldingWithOptions:NSCaseInsensitiveSearch | 128 | 256 locale:nil]));
    printf("commonPrefix: %s, case-insensitive %s, none \"%s\"\n", u([@"Swimming" commonPrefixWithString:@"Swing" options:0]),
           u([@"Swimming" commonPrefixWithString:@"sWIFT" options:NSCaseInsensitiveSearch]),
           u([@"abc" commonPrefixWithString:@"xyz" options:0]));
    printf("localizedStandardCompare: file9 vs File10 %d, A vs a (forced order) %d\n", (int)[@"file9" localizedStandardCompare:@"File10"],
           (int)[@"A" localizedStandardCompare:@"a"]);
    printf("rangeOfString:options:range:locale: %s\n",
           range_text([@"banana" rangeOfString:@"an" options:NSBackwardsSearch range:NSMakeRange(0, 6) locale:nil]));

    /* C strings and encodings */
    char buf[16];
    memset(buf, 'x', sizeof buf);
    NSRange left;
    [@"caf\u00e9 au lait" getCString:buf maxLength:6 range:NSMakeRange(0, 12) remainingRange:&left];
    printf("getCString:maxLength: 6: \"caf\" %d, byte 3 %02x, \"%s\" after it, left %s\n", !strncmp(buf, "caf", 3),
           (unsigned char)buf[3], buf + 4, range_text(left));
    [@"hello" getCString:buf maxLength:3];
    printf("getCString:maxLength: 3: \"%s\"\n", buf);
    printf("cStringLength %u, lossyCString %s\n", (unsigned)[@"caf\u00e9" cStringLength], [@"a\u4e2db" lossyCString]);
    reason_of("cStringLength of CJK", ^{ [@"\u4e2d" cStringLength]; });
    printf("maximumLengthOfBytes: UTF-8 %u, UTF-16 %u, ASCII %u\n",
           (unsigned)[@"abcd" maximumLengthOfBytesUsingEncoding:NSUTF8StringEncoding],
           (unsigned)[@"abcd" maximumLengthOfBytesUsingEncoding:NSUnicodeStringEncoding],
           (unsigned)[@"abcd" maximumLengthOfBytesUsingEncoding:NSASCIIStringEncoding]);
    printf("fastest/smallest: ascii %u/%u, accented %u/%u, CJK %u/%u\n", (unsigned)[@"abc" fastestEncoding],
           (unsigned)[@"abc" smallestEncoding], (unsigned)[@"caf\u00e9" fastestEncoding],
           (unsigned)[@"caf\u00e9" smallestEncoding], (unsigned)[@"\u4e2d" fastestEncoding],
           (unsigned)[@"\u4e2d" smallestEncoding]);
    const NSUInteger *enc = [NSString availableStringEncodings];
    int has_utf8 = 0, n = 0;
    for (; enc[n]; n++) has_utf8 |= enc[n] == NSUTF8StringEncoding;
    printf("availableStringEncodings: %d of them, UTF-8 among them %d; name of UTF-8 %s, of Mac Roman %s\n", n, has_utf8,
           u([NSString localizedNameOfStringEncoding:NSUTF8StringEncoding]),
           u([NSString localizedNameOfStringEncoding:30]));
    printf("stringWithCString:length: %s\n", u([NSString stringWithCString:"abcdef" length:3]));
    printf("localizedStringWithFormat: %s, initWithFormat:locale: %s\n", u([NSString localizedStringWithFormat:@"%d-%@", 7, @"x"]),
           u([[[NSString alloc] initWithFormat:@"%.2f" locale:nil, 2.5] autorelease]));
    char small[4];
    printf("getFileSystemRepresentation: fits %d, too small %d\n",
           [@"/a" getFileSystemRepresentation:small maxLength:4], [@"/abcd" getFileSystemRepresentation:small maxLength:4]);

    /* files, strings files and paths */
    NSString *home = [NSString stringWithUTF8String:getenv("HOME")];
    NSString *file = [home stringByAppendingPathComponent:@"Documents/members.txt"];
    printf("writeToFile:atomically: %d, initWithContentsOfFile: %s\n", [@"caf\u00e9" writeToFile:file atomically:YES],
           u([[[NSString alloc] initWithContentsOfFile:file] autorelease]));
    NSDictionary *table = [@"/* note */ \"a\" = \"one\";\nb = \"two\";" propertyListFromStringsFileFormat];
    printf("propertyListFromStringsFileFormat: %u entries, a=%s b=%s\n", (unsigned)[table count], u([table objectForKey:@"a"]),
           u([table objectForKey:@"b"]));
    printf("expanding ~/Documents: is home's %d; ~other stays %s\n",
           [[@"~/Documents" stringByExpandingTildeInPath] isEqualToString:[home stringByAppendingPathComponent:@"Documents"]],
           u([@"~other/x" stringByExpandingTildeInPath]));
    printf("abbreviating: %s, %s, %s\n", u([[home stringByAppendingPathComponent:@"Library/"] stringByAbbreviatingWithTildeInPath]),
           u([home stringByAbbreviatingWithTildeInPath]), u([@"/tmp/x" stringByAbbreviatingWithTildeInPath]));
    /* methods whose answer may have the receiver's text: a string the caller does not own, which
       keeps that text when the mutable receiver changes afterwards */
    {
        NSMutableString *m = [NSMutableString stringWithString:@"/tmp/x"];
        NSString *kept[] = {
            [m stringByExpandingTildeInPath], [m stringByStandardizingPath], [m stringByAbbreviatingWithTildeInPath],
            [m stringByResolvingSymlinksInPath], [m stringByAppendingPathComponent:@""], [m stringByAppendingString:@""],
            [m stringByTrimmingCharactersInSet:[NSCharacterSet whitespaceCharacterSet]],
            [m stringByPaddingToLength:6 withString:@" " startingAtIndex:0],
            [m stringByReplacingOccurrencesOfString:@"q" withString:@"r"], [m lowercaseString],
            [m substringWithRange:NSMakeRange(0, 6)], [m substringFromIndex:0], [m substringToIndex:6],
            [m stringByFoldingWithOptions:0 locale:nil], [m precomposedStringWithCanonicalMapping],
            [m stringByReplacingPercentEscapesUsingEncoding:NSUTF8StringEncoding]};
        [m appendString:@"/changed"];
        printf("answers of a mutable receiver keep their text:");
        for (unsigned i = 0; i < sizeof kept / sizeof *kept; i++)
            printf(" %s%s", u(kept[i]), kept[i] == (NSString *)m ? "(receiver)" : "");
        printf("\n");
        NSString *made = [[NSString alloc] initWithFormat:@"/tmp/%d", 7];
        NSString *expanded = [made stringByExpandingTildeInPath];
        [made release];
        printf("expanding a released receiver's path: %s\n", u(expanded));
    }
    printf("stringsByAppendingPaths: %s\n",
           u([[@"/a" stringsByAppendingPaths:[NSArray arrayWithObjects:@"b", @"c/d", nil]] componentsJoinedByString:@" "]));
    [@"1" writeToFile:[home stringByAppendingPathComponent:@"Documents/member-one.txt"] atomically:NO];
    [@"2" writeToFile:[home stringByAppendingPathComponent:@"Documents/member-two.dat"] atomically:NO];
    NSString *completed = nil;
    NSArray *matches = nil;
    NSString *stem = [home stringByAppendingPathComponent:@"Documents/member"];
    NSUInteger count = [stem completePathIntoString:&completed caseSensitive:YES matchesIntoArray:&matches filterTypes:nil];
    printf("completePathIntoString: %u matches, common end %s, first %s\n", (unsigned)count,
           u([completed lastPathComponent]), u([[matches objectAtIndex:0] lastPathComponent]));
    printf("completePathIntoString: with filter txt: %u\n",
           (unsigned)[stem completePathIntoString:NULL caseSensitive:YES matchesIntoArray:NULL
                                      filterTypes:[NSArray arrayWithObject:@"txt"]]);

    /* linguistic tags: token types and scripts over word boundaries */
    NSString *sentence = @"Hi, Bob! Ça va?";
    NSMutableString *tagged = [NSMutableString string];
    [sentence enumerateLinguisticTagsInRange:NSMakeRange(0, [sentence length]) scheme:@"TokenType" options:0
                                 orthography:nil usingBlock:^(NSString *tag, NSRange token, NSRange in_sentence, BOOL *stop) {
        [tagged appendFormat:@"%@{%u,%u}s%u ", tag, (unsigned)token.location, (unsigned)token.length,
                             (unsigned)in_sentence.location];
    }];
    printf("linguistic token types: %s\n", [tagged UTF8String]);
    NSArray *ranges = nil;
    NSArray *words = [sentence linguisticTagsInRange:NSMakeRange(0, [sentence length]) scheme:@"TokenType"
                                             options:(1 << 1) | (1 << 2) orthography:nil tokenRanges:&ranges];
    printf("omitting punctuation and whitespace: %s, %u ranges, last {%u, %u}\n",
           [[words componentsJoinedByString:@","] UTF8String], (unsigned)[ranges count],
           (unsigned)[[ranges lastObject] rangeValue].location, (unsigned)[[ranges lastObject] rangeValue].length);
    printf("scripts: %s; lexical classes: %u tags\n",
           [[[@"abc Ωμέγα" linguisticTagsInRange:NSMakeRange(0, 9) scheme:@"Script" options:(1 << 2) orthography:nil
                                   tokenRanges:NULL] componentsJoinedByString:@","] UTF8String],
           (unsigned)[[sentence linguisticTagsInRange:NSMakeRange(0, 3) scheme:@"LexicalClass" options:0 orthography:nil
                                          tokenRanges:NULL] count]);
    /* transforms by ICU identifier */
    NSMutableString *greek = [NSMutableString stringWithString:@"x Ωμέγα y"];
    NSRange updated = NSMakeRange(0, 0);
    BOOL applied = [greek applyTransform:@"Greek-Latin" reverse:NO range:NSMakeRange(2, 5) updatedRange:&updated];
    printf("applyTransform: Greek-Latin: %d, %s, updated {%u, %u}\n", applied, [greek UTF8String],
           (unsigned)updated.location, (unsigned)updated.length);
    NSMutableString *accents = [NSMutableString stringWithString:@"Crème brûlée"];
    printf("applyTransform: Latin-ASCII: %d, %s; an unknown transform: %d\n",
           [accents applyTransform:@"Latin-ASCII" reverse:NO range:NSMakeRange(0, [accents length]) updatedRange:NULL],
           [accents UTF8String], [accents applyTransform:@"No-Such" reverse:NO range:NSMakeRange(0, 1) updatedRange:NULL]);

    [pool release];
    return 0;
}
