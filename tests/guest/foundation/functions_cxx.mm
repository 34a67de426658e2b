/* The ranges and zones of Foundation's functions, called from Objective-C++: the SDK declares them
   with C linkage, so the program links to the system's own. */
#import <Foundation/Foundation.h>
#include <stdio.h>

int main() {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSRange a = NSMakeRange(2, 3), b = NSMakeRange(4, 5);
    NSRange u = NSUnionRange(a, b), x = NSIntersectionRange(a, b);
    printf("union {%u, %u}, intersection {%u, %u}\n", (unsigned)u.location, (unsigned)u.length,
           (unsigned)x.location, (unsigned)x.length);
    NSZone *zone = NSDefaultMallocZone();
    unsigned char *zb = static_cast<unsigned char *>(NSZoneCalloc(zone, 4, 4));
    zb[0] = 42;
    zb = static_cast<unsigned char *>(NSZoneRealloc(zone, zb, 4096));
    void *zm = NSZoneMalloc(zone, 8);
    printf("zone %d, a pointer's zone %d, realloc keeps %d, malloc %d\n", zone != NULL, NSZoneFromPointer(zb) == zone,
           zb[0], zm != NULL);
    NSZoneFree(zone, zb);
    NSZoneFree(zone, zm);
    [pool release];
    return 0;
}
