/* A CFSet made with the app's own callbacks is the NSMutableSet it is bridged to: its NSSet
   messages look values up, add and remove them through those callbacks (here a case-blind text
   rule), and the Foundation methods it does not answer itself read it as any set. */
#import <Foundation/Foundation.h>
#import "../foundation/cases.h"
#include <CoreFoundation/CoreFoundation.h>
#include <ctype.h>
#include <strings.h>

static int retains, releases;
static const void *retain_cb(CFAllocatorRef a, const void *v) {
    (void)a;
    retains++;
    return [(id)v retain];
}
static void release_cb(CFAllocatorRef a, const void *v) {
    (void)a;
    releases++;
    [(id)v release];
}
static Boolean equal_cb(const void *a, const void *b) {
    return strcasecmp([(NSString *)a UTF8String], [(NSString *)b UTF8String]) == 0;
}
static CFHashCode hash_cb(const void *v) {
    CFHashCode h = 5381;
    for (const char *p = [(NSString *)v UTF8String]; *p; p++) h = h * 33 + (CFHashCode)tolower((unsigned char)*p);
    return h;
}
static const CFSetCallBacks kCaseBlind = {0, retain_cb, release_cb, NULL, equal_cb, hash_cb};

static const char *sorted(id set) {
    NSArray *a = [[set allObjects] sortedArrayUsingSelector:@selector(caseInsensitiveCompare:)];
    return [[a componentsJoinedByString:@","] UTF8String];
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSMutableSet *set = (NSMutableSet *)CFSetCreateMutable(NULL, 0, &kCaseBlind);
    CFSetAddValue((CFMutableSetRef)set, @"Apple");
    CFSetAddValue((CFMutableSetRef)set, @"banana");
    printf("kind: NSSet %d, NSMutableSet %d; count %u\n", [set isKindOfClass:[NSSet class]],
           [set isKindOfClass:[NSMutableSet class]], (unsigned)[set count]);
    printf("member: APPLE gives the stored %s; containsObject: BANANA %d, cherry %d\n", [[set member:@"APPLE"] UTF8String],
           [set containsObject:@"BANANA"], [set containsObject:@"cherry"]);

    [set addObject:@"APPLE"];
    [set addObject:@"cherry"];
    printf("addObject: an equal one and a new one: count %u, CFSetGetCount %ld, retains %d\n", (unsigned)[set count],
           (long)CFSetGetCount((CFSetRef)set), retains);
    NSMutableString *seen = [NSMutableString string];
    for (NSString *s in set) [seen appendFormat:@"%@;", s];
    NSEnumerator *e = [set objectEnumerator];
    unsigned enumerated = 0;
    while ([e nextObject]) enumerated++;
    printf("for-in %s; objectEnumerator %u; allObjects %s; anyObject is a member %d\n", [seen UTF8String], enumerated,
           sorted(set), [set containsObject:[set anyObject]]);
    @try {
        for (NSString *s in set) [set addObject:[s stringByAppendingString:@"!"]];
        printf("mutating inside for-in: no exception\n");
    } @catch (NSException *x) {
        printf("mutating inside for-in: %s, count now %u\n", [[x name] UTF8String], (unsigned)[set count]);
    }

    [set removeObject:@"BANANA"];
    [set removeObject:@"Banana!"];
    printf("removeObject: BANANA: count %u, CFSetContainsValue banana %d, releases %d\n", (unsigned)[set count],
           CFSetContainsValue((CFSetRef)set, @"banana"), releases);

    NSSet *plain = [NSSet setWithObjects:@"Apple", @"cherry", @"Apple!", @"cherry!", nil];
    printf("isEqual: to an NSSet of the same strings %d, NSSet isEqualToSet: it %d; setWithSet: %u\n",
           [set isEqual:plain], [plain isEqualToSet:set], (unsigned)[[NSSet setWithSet:set] count]);
    [set unionSet:[NSSet setWithObjects:@"DATE", @"apple", nil]];
    printf("unionSet: %s\n", sorted(set));
    [set minusSet:[NSSet setWithObjects:@"date", @"Apple!", nil]];
    printf("minusSet: (by this set's rule) %s\n", sorted(set));
    [set intersectSet:[NSSet setWithObjects:@"Apple", @"cherry!", nil]];
    printf("intersectSet: (by the other set's rule) %s\n", sorted(set));
    [set addObjectsFromArray:[NSArray arrayWithObjects:@"fig", @"FIG", nil]];
    printf("addObjectsFromArray: %s\n", sorted(set));

    NSSet *copied = [[set copy] autorelease];
    NSMutableSet *again = [[set mutableCopy] autorelease];
    [again addObject:@"grape"];
    printf("copy: %s, keeps the rule %d; mutableCopy: %u after an add, the source %u\n", cls(copied),
           [copied containsObject:@"FIG"], (unsigned)[again count], (unsigned)[set count]);
    reason_of("copy addObject:", ^{ [(NSMutableSet *)copied addObject:@"x"]; });
    reason_of("addObject: nil", ^{ [set addObject:nil]; });
    NSSet *fixed = (NSSet *)CFSetCreate(NULL, (const void *[]){@"one"}, 1, &kCaseBlind);
    reason_of("immutable CFSetCreate removeAllObjects", ^{ [(NSMutableSet *)fixed removeAllObjects]; });
    [set removeAllObjects];
    printf("removeAllObjects: count %u\n", (unsigned)[set count]);
    CFRelease((CFSetRef)fixed);
    CFRelease((CFSetRef)set);
    [pool release];
    printf("retains and releases balance once every set is gone: %d\n", retains == releases);
    return 0;
}
