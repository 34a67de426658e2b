/* Foundation's C functions and exported constants. */
#import <Foundation/Foundation.h>
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <string.h>

static inline const char *cls(id obj) { return class_getName(object_getClass(obj)); }

static const char *text(NSString *s) { return s ? [s UTF8String] : "nil"; }
static const char *after_home(NSString *s) {
    const char *t = [s UTF8String], *h = [NSHomeDirectory() UTF8String];
    return strncmp(t, h, strlen(h)) == 0 ? t + strlen(h) : t;
}
static void logv(NSString *format, ...) {
    va_list ap;
    va_start(ap, format);
    NSLogv(format, ap);
    va_end(ap);
}
static void handler(NSException *e) { (void)e; }

@interface Box : NSObject {
  @public
    int value;
    char tag[6];
}
@end
@implementation Box
@end

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSLog(@"%d items", 3);
    NSLog(nil);
    logv(@"%@ and %s", @"object", "text");

    NSArray *docs = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, YES);
    NSArray *tilde = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, NO);
    NSArray *none = NSSearchPathForDirectoriesInDomains(2, NSUserDomainMask, YES);
    NSArray *support = NSSearchPathForDirectoriesInDomains(NSApplicationSupportDirectory, NSUserDomainMask, YES);
    printf("documents %s, tilde %s, code 2 count %u\n", after_home([docs objectAtIndex:0]),
           text([tilde objectAtIndex:0]), (unsigned)[none count]);
    char probe[512];
    snprintf(probe, sizeof probe, "%s/probe", [[support objectAtIndex:0] UTF8String]);
    FILE *f = fopen(probe, "w");
    printf("application support exists %d\n", f != NULL);
    if (f) fclose(f);
    printf("temporary %s\n", after_home(NSTemporaryDirectory()));

    printf("points %s %s; rect %s; size %s\n", text(NSStringFromCGPoint(CGPointMake(0.5f, 10000000.0f))),
           text(NSStringFromCGPoint(CGPointMake(-0.0f, 3))), text(NSStringFromCGRect(CGRectMake(1, 2, 3, 4))),
           text(NSStringFromCGSize(CGSizeMake(1.25f, 1e-5f))));
    CGRect r = CGRectFromString(@"{{1,2},{3}}");
    CGPoint p1 = CGPointFromString(@"{1E5, 2}"), p2 = CGPointFromString(@"{1-2}"), p3 = CGPointFromString(@"{+1.5,-2e1}");
    CGSize s = CGSizeFromString(nil);
    printf("parsed rect %g %g %g %g; points %g %g, %g %g, %g %g; nil size %g %g\n", r.origin.x, r.origin.y,
           r.size.width, r.size.height, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, s.width, s.height);
    printf("range %s\n", text(NSStringFromRange(NSMakeRange(0, 4294967295u))));

    printf("class %s, no class %s, by name %d, missing %d\n", text(NSStringFromClass([NSString class])),
           text(NSStringFromClass((Class)(void *)&r)), NSClassFromString(@"NSObject") == [NSObject class],
           NSClassFromString(@"NoSuchClass") == nil);
    printf("selector %s, from string %d, nil %d %d\n", text(NSStringFromSelector(@selector(setObject:forKey:))),
           NSSelectorFromString(@"count") == @selector(count), NSSelectorFromString(nil) == NULL,
           NSStringFromSelector(NULL) == nil);

    const char *enc = "{CGPoint=ff}8v12";
    NSUInteger size = 0, align = 0;
    const char *next = NSGetSizeAndAlignment(enc, &size, &align);
    printf("size and alignment %u %u, next %s\n", (unsigned)size, (unsigned)align, next);

    static const struct { NSUInteger l1, n1, l2, n2; } ranges[] = {
        {2, 3, 4, 5}, {0, 2, 5, 1}, {1, 2, 3, 4}, {3, 1, 0, 10}, {0, 0, 0, 0},
    };
    for (size_t i = 0; i < sizeof ranges / sizeof ranges[0]; i++) {
        NSRange a = NSMakeRange(ranges[i].l1, ranges[i].n1), b = NSMakeRange(ranges[i].l2, ranges[i].n2);
        NSRange u = NSUnionRange(a, b), x = NSIntersectionRange(a, b);
        printf("ranges {%u, %u} {%u, %u}: union {%u, %u}, intersection {%u, %u}\n", (unsigned)a.location,
               (unsigned)a.length, (unsigned)b.location, (unsigned)b.length, (unsigned)u.location, (unsigned)u.length,
               (unsigned)x.location, (unsigned)x.length);
    }
    NSZone *zone = NSDefaultMallocZone();
    unsigned char *zb = NSZoneCalloc(zone, 4, 4);
    int zeroed = 1;
    for (int i = 0; i < 16; i++) zeroed &= zb[i] == 0;
    zb[0] = 42;
    zb = NSZoneRealloc(zone, zb, 4096);
    char *zm = NSZoneMalloc(zone, 8);
    printf("zone %d, a pointer's zone %d, calloc zeroed %d, realloc keeps %d, malloc %d\n", zone != NULL,
           NSZoneFromPointer(zb) == zone, zeroed, zb[0], zm != NULL);
    NSZoneFree(zone, zb);
    NSZoneFree(zone, zm);

    NSZone *made = NSCreateZone(8192, 4096, YES);
    printf("created zone is the default %d, name %s", made == zone, text(NSZoneName(NULL)));
    NSSetZoneName(made, @"Scratch");
    printf(", renamed %s\n", text(NSZoneName(made)));
    NSRecycleZone(made);

    static NSString *const range_texts[] = {@"{3, 4}", @"{10,20}", @"5", @"loc 7 len 9", @"none", nil};
    for (size_t i = 0; i < sizeof range_texts / sizeof range_texts[0]; i++) {
        NSRange r = NSRangeFromString(range_texts[i]);
        printf("range from %s: {%u, %u}\n", text(range_texts[i]), (unsigned)r.location, (unsigned)r.length);
    }
    printf("protocol %s, missing %d, nil %d\n", text(NSStringFromProtocol(NSProtocolFromString(@"NSCopying"))),
           NSProtocolFromString(@"NoSuchProtocol") == NULL, NSProtocolFromString(nil) == NULL);

    printf("user %s, full name %s, root %s, home for nil %d, for mobile %d, for root %s\n", text(NSUserName()),
           text(NSFullUserName()), text(NSOpenStepRootDirectory()),
           [NSHomeDirectoryForUser(nil) isEqualToString:NSHomeDirectory()],
           [NSHomeDirectoryForUser(@"mobile") isEqualToString:NSHomeDirectory()], text(NSHomeDirectoryForUser(@"root")));
    printf("page %u, log %u, up 1 %u, up 4096 %u, up 4097 %u, down 8191 %u, down 0 %u, memory %u\n",
           (unsigned)NSPageSize(), (unsigned)NSLogPageSize(), (unsigned)NSRoundUpToMultipleOfPageSize(1),
           (unsigned)NSRoundUpToMultipleOfPageSize(4096), (unsigned)NSRoundUpToMultipleOfPageSize(4097),
           (unsigned)NSRoundDownToMultipleOfPageSize(8191), (unsigned)NSRoundDownToMultipleOfPageSize(0),
           (unsigned)NSRealMemoryAvailable());
    unsigned char *pages = NSAllocateMemoryPages(5000), *other = NSAllocateMemoryPages(5000);
    int pages_zeroed = 1;
    for (int i = 0; i < 8192; i++) pages_zeroed &= pages[i] == 0;
    for (int i = 0; i < 5000; i++) pages[i] = (unsigned char)(i * 7);
    NSCopyMemoryPages(pages, other, 5000);
    printf("pages zeroed over two pages %d, copied %d, too large %d\n", pages_zeroed, memcmp(pages, other, 5000) == 0,
           NSAllocateMemoryPages(0xFFFFFFFFu) == NULL);
    NSDeallocateMemoryPages(pages, 5000);
    NSDeallocateMemoryPages(other, 5000);

    Box *box = [[Box alloc] init];
    box->value = 77;
    memcpy(box->tag, "boxed", 6);
    Box *twin = NSCopyObject(box, 0, NULL);
    printf("copied object: distinct %d, class %s, value %d, tag %s, count %u\n", twin != box, cls(twin), twin->value,
           twin->tag, (unsigned)[twin retainCount]);
    NSDeallocateObject(twin);
    printf("extra references %u", (unsigned)NSExtraRefCount(box));
    NSIncrementExtraRefCount(box);
    NSIncrementExtraRefCount(box);
    printf(", after two increments %u (count %u)", (unsigned)NSExtraRefCount(box), (unsigned)[box retainCount]);
    BOOL z1 = NSDecrementExtraRefCountWasZero(box), z2 = NSDecrementExtraRefCountWasZero(box),
         z3 = NSDecrementExtraRefCountWasZero(box);
    printf(", decrements were zero %d %d %d, count %u, retain with zone %d\n", z1, z2, z3, (unsigned)[box retainCount],
           NSShouldRetainWithZone(box, NULL));
    [box release];

    NSSetUncaughtExceptionHandler(handler);
    printf("handler kept %d\n", NSGetUncaughtExceptionHandler() == handler);
    printf("constants %s %s %s %s %s\n", text(NSLocalizedDescriptionKey), text(NSDefaultRunLoopMode),
           text(NSFileSize), text(NSMallocException), text(NSObjectInaccessibleException));
    [pool drain];
    return 0;
}
