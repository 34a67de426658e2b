/* NSMutableString editing: appends, inserts, deletions, replacements and their range exceptions,
   the receiver as its own argument, and C strings freed by an edit. One line per case. */
#import <Foundation/Foundation.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cases.h"

static void show(const char *name, NSString *s) {
    printf("%s: [%s] %u units", name, [s UTF8String], (unsigned)[s length]);
    for (NSUInteger i = 0; i < [s length] && i < 8; i++) printf(" %04X", [s characterAtIndex:i]);
    printf("\n");
}

static NSMutableString *m(NSString *s) { return [NSMutableString stringWithString:s]; }

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    NSMutableString *s = m(@"ab");
    [s appendString:s];
    show("append itself", s);
    [s appendFormat:@"-%d-%@", 7, @"x"];
    show("appendFormat", s);
    NSMutableString *grown = m(@"a");
    printf("lengths while appending a two-unit character and an accent:");
    for (int i = 0; i < 3; i++) {
        [grown appendString:@"\U0001F600"];
        [grown appendFormat:@"%@", @"\u00e9"];
        printf(" %u", (unsigned)[grown length]);
    }
    printf("\n");
    show("grown", grown);
    [s appendString:nil];
    show("append nil", s);
    [s setString:nil];
    show("setString nil", s);

    s = m(@"abc");
    [s insertString:@"Z" atIndex:3];
    show("insert at length", s);
    reason_of("insert at length + 1", ^{ [s insertString:@"Q" atIndex:5]; });
    show("after failed insert", s);

    s = m(@"\U0001F600");
    [s deleteCharactersInRange:NSMakeRange(1, 1)];
    show("delete {1, 1} of U+1F600", s);

    s = m(@"hello");
    [s deleteCharactersInRange:NSMakeRange(1, 3)];
    show("delete {1, 3}", s);
    reason_of("delete {4, 2}", ^{ [s deleteCharactersInRange:NSMakeRange(4, 2)]; });

    /* An edit that changes nothing still frees the C string: the heap hands the block out again. */
    s = m(@"a C string long enough to see");
    const char *c = [s UTF8String];
    [s deleteCharactersInRange:NSMakeRange(0, 0)];
    char *again = malloc(strlen("a C string long enough to see") + 1);
    printf("delete {0, 0} frees the C string: %s\n", again == c ? "block reused" : "not reused");
    free(again);
    show("text unchanged", s);

    s = m(@"abcde");
    [s replaceCharactersInRange:NSMakeRange(1, 3) withString:@"XY"];
    show("replace {1, 3}", s);
    s = m(@"abcde");
    reason_of("replace {2, 0xFFFFFFFF}",
              ^{ [s replaceCharactersInRange:NSMakeRange(2, 0xFFFFFFFFu) withString:@"x"]; });

    struct { NSString *text, *target, *with; unsigned options; NSRange range; } rep[] = {
        {@"aaaa", @"aa", @"b", 0, {0, 4}},
        {@"aAa", @"A", @"x", 1, {0, 3}},
        {@"aAa", @"A", @"x", 0, {0, 3}},
        {@"abcabc", @"a", @"X", 0, {1, 100}},
        {@"abc", @"", @"X", 0, {0, 3}},
        {@"abc", @"a", @"X", 0, {9, 1}},
    };
    for (unsigned i = 0; i < sizeof rep / sizeof rep[0]; i++) {
        NSMutableString *t = m(rep[i].text);
        NSUInteger n = [t replaceOccurrencesOfString:rep[i].target withString:rep[i].with options:rep[i].options
                                               range:rep[i].range];
        printf("replace %s by %s in %s, options %u, {%u, %u}: %u, %s\n", [rep[i].target UTF8String],
               [rep[i].with UTF8String], [rep[i].text UTF8String], rep[i].options, (unsigned)rep[i].range.location,
               (unsigned)rep[i].range.length, (unsigned)n, [t UTF8String]);
    }

    [pool drain];
    return 0;
}
