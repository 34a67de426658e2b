/* Hostile Objective-C programs, one case per process (run_cases.py names it in Documents/case). */
#import <Foundation/Foundation.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "case_name.h"

static void out_text(const char *s) { write(1, s, strlen(s)); }

/* A million collections, each holding the next (arrays, dictionaries and sets in turn):
 * the last release frees the whole chain. */
static void case_nested(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    id outer = [[NSMutableArray alloc] init];
    id inner = outer;
    for (int i = 0; i < 1000000; i++) {
        id next;
        switch (i % 3) {
            case 0: next = [[NSMutableDictionary alloc] init]; break;
            case 1: next = [[NSMutableSet alloc] init]; break;
            default: next = [[NSMutableArray alloc] init]; break;
        }
        if ([inner isKindOfClass:[NSMutableDictionary class]]) [inner setObject:next forKey:@"k"];
        else [inner addObject:next];
        [next release];
        inner = next;
    }
    [outer release];
    [pool release];
    out_text("released\n");
}

/* A string that doubles itself until it could not fit in guest memory. */
static void case_string_doubling(void) {
    NSMutableString *s = [NSMutableString stringWithString:@"x"];
    for (int i = 0; i < 40; i++) [s appendString:s];
    out_text("doubled\n");
}

int main(void) {
    char name[64] = {0};
    if (!read_case_name(name, sizeof name)) return 3;
    static const struct {
        const char *name;
        void (*run)(void);
    } cases[] = {
        {"nested", case_nested},
        {"string_doubling", case_string_doubling},
    };
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; i++)
        if (strcmp(cases[i].name, name) == 0) {
            cases[i].run();
            return 0;
        }
    return 4;
}
