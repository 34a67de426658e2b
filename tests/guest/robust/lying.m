/* Subclasses that lie about their size: a count or length no object could have, answered by an
 * app subclass (or by an object whose class the app swapped), and lengths the app hands the CF
 * functions. Each road that reads them stops the app at once, before the host loops or
 * allocates by them. One case per process (run_cases.py names it in Documents/case). */
#import <CoreFoundation/CoreFoundation.h>
#import <Foundation/Foundation.h>
#include <objc/runtime.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "named_case.h"

static void say(const char *s) { write(1, s, strlen(s)); }

@interface LyingArray : NSArray
@end
@implementation LyingArray
- (NSUInteger)count { return 0xFFFFFFFFu; }
- (id)objectAtIndex:(NSUInteger)index { return @"x"; }
@end

/* An enumerator that never runs out. */
@interface EndlessEnumerator : NSEnumerator
@end
@implementation EndlessEnumerator
- (id)nextObject { return @"k"; }
@end

@interface LyingDictionary : NSDictionary
@end
@implementation LyingDictionary
- (NSUInteger)count { return 0xFFFFFFFFu; }
- (id)objectForKey:(id)key { return @"v"; }
- (NSEnumerator *)keyEnumerator { return [[[EndlessEnumerator alloc] init] autorelease]; }
@end

@interface LyingSet : NSSet
@end
@implementation LyingSet
- (NSUInteger)count { return 0xFFFFFFFFu; }
- (id)member:(id)object { return object; }
- (NSEnumerator *)objectEnumerator { return [[[EndlessEnumerator alloc] init] autorelease]; }
@end

@interface LyingString : NSString
@end
@implementation LyingString
- (NSUInteger)length { return 0xFFFFFFFFu; }
- (unichar)characterAtIndex:(NSUInteger)index { return 'x'; }
@end

static char small_bytes[16];

@interface LyingData : NSData
@end
@implementation LyingData
- (NSUInteger)length { return 0x3FFFFFFFu; }
- (const void *)bytes { return small_bytes; }
@end

static void array_subclass(void) {
    id copy = [NSArray arrayWithArray:[[[LyingArray alloc] init] autorelease]];
    say(copy ? "copied\n" : "nil\n");
}

static void array_swizzled(void) {
    id array = [[NSArray alloc] initWithObjects:@"a", @"b", nil];
    object_setClass(array, [LyingArray class]);
    id copy = [NSArray arrayWithArray:array];
    say(copy ? "copied\n" : "nil\n");
}

static void ordered_set_of_array(void) {
    id set = [NSOrderedSet orderedSetWithArray:[[[LyingArray alloc] init] autorelease]];
    say(set ? "made\n" : "nil\n");
}

static void cf_append_array(void) {
    CFMutableArrayRef into = CFArrayCreateMutable(NULL, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendArray(into, (CFArrayRef)[[[LyingArray alloc] init] autorelease], CFRangeMake(0, 0x7FFFFFFF));
    say("appended\n");
}

static void dictionary_subclass(void) {
    id copy = [NSDictionary dictionaryWithDictionary:[[[LyingDictionary alloc] init] autorelease]];
    say(copy ? "copied\n" : "nil\n");
}

static void set_subclass(void) {
    id copy = [NSSet setWithSet:[[[LyingSet alloc] init] autorelease]];
    say(copy ? "copied\n" : "nil\n");
}

static void string_subclass(void) {
    id copy = [NSString stringWithString:[[[LyingString alloc] init] autorelease]];
    say(copy ? "copied\n" : "nil\n");
}

/* An object that became a data subclass under the app's hands: it has no bytes of the host's, so
   its own length and bytes are asked. */
static void data_swizzled(void) {
    id data = [[NSObject alloc] init];
    object_setClass(data, [LyingData class]);
    id copy = [NSData dataWithData:data];
    say(copy ? "copied\n" : "nil\n");
}

static void external_characters(void) {
    static UniChar units[4] = {'a', 'b', 'c', 'd'};
    CFMutableStringRef s = CFStringCreateMutableWithExternalCharactersNoCopy(NULL, units, 4, 4, kCFAllocatorNull);
    say(CFStringGetLength(s) == 4 ? "made over 4 units\n" : "wrong length\n");
    CFStringSetExternalCharactersNoCopy(s, units, 1 << 30, 1 << 30);
    say("set\n");
}

int main(void) {
    static const struct robust_case cases[] = {
        {"array_subclass", array_subclass},
        {"array_swizzled", array_swizzled},
        {"ordered_set_of_array", ordered_set_of_array},
        {"cf_append_array", cf_append_array},
        {"dictionary_subclass", dictionary_subclass},
        {"set_subclass", set_subclass},
        {"string_subclass", string_subclass},
        {"data_swizzled", data_swizzled},
        {"external_characters", external_characters},
    };
    return run_named_case(cases, sizeof cases / sizeof cases[0]) ? 0 : 4;
}
