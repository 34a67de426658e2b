/* The bridge: type identifiers of Foundation and CF-made objects, CFRetain and CFRelease, and
   objects crossing between the CF functions and messages in both directions. */
#import <Foundation/Foundation.h>
#import <Foundation/NSDate.h>
#import <Foundation/NSRunLoop.h>
#import "../foundation/cases.h"
#include "cf_cases.h"

@interface AppString : NSMutableString
@end
@implementation AppString
@end

/* Prints when freed. */
@interface Noisy : NSObject
@end
@implementation Noisy
- (void)dealloc {
    printf("  Noisy dealloc\n");
    [super dealloc];
}
@end

static CFComparisonResult by_value(const void *a, const void *b, void *context) {
    (void)context;
    return (CFComparisonResult)([(NSNumber *)a intValue] - [(NSNumber *)b intValue]);
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    struct { const char *name; id obj; } kinds[] = {
        {"kCFBooleanTrue", (id)kCFBooleanTrue},
        {"number from int", [NSNumber numberWithInt:5]},
        {"number from BOOL", [NSNumber numberWithBool:YES]},
        {"decimal number", [NSDecimalNumber decimalNumberWithString:@"1.5"]},
        {"mutable string", [NSMutableString stringWithString:@"x"]},
        {"string literal", @"literal"},
        {"app string subclass", [AppString alloc]},
        {"array", [NSArray arrayWithObject:@"a"]},
        {"mutable dictionary", [NSMutableDictionary dictionary]},
        {"mutable data", [NSMutableData data]},
        {"date", [NSDate date]},
        {"null", [NSNull null]},
        {"mutable set", [NSMutableSet set]},
        {"error", [NSError errorWithDomain:@"d" code:1 userInfo:nil]},
        {"timer", [NSTimer timerWithTimeInterval:1 target:[NSNull null] selector:@selector(description) userInfo:nil
                                         repeats:NO]},
    };
    for (size_t i = 0; i < sizeof kinds / sizeof kinds[0]; i++)
        printf("CFGetTypeID %s: %lu\n", kinds[i].name, CFGetTypeID((CFTypeRef)kinds[i].obj));
    printf("type ids: string %lu number %lu boolean %lu data %lu\n", CFStringGetTypeID(), CFNumberGetTypeID(),
           CFBooleanGetTypeID(), CFDataGetTypeID());

    /* CF-made objects answer messages. */
    int seven = 7;
    CFNumberRef n = CFNumberCreate(NULL, kCFNumberIntType, &seven);
    printf("CFNumberCreate: type %d, intValue %d, class %s\n", CFGetTypeID(n) == CFNumberGetTypeID(),
           [(NSNumber *)n intValue], cls((id)n));
    CFStringRef f = CFStringCreateWithFormat(NULL, NULL, CFSTR("%d-%@"), 3, @"x");
    printf("CFStringCreateWithFormat: length %u, equal %d, type %d\n", (unsigned)[(NSString *)f length],
           [(NSString *)f isEqualToString:@"3-x"], CFGetTypeID(f) == CFStringGetTypeID());
    UInt8 raw[3] = {1, 2, 3};
    CFDataRef d = CFDataCreate(NULL, raw, 3);
    printf("CFDataCreate: length %u, type %d\n", (unsigned)[(NSData *)d length], CFGetTypeID(d) == CFDataGetTypeID());
    const void *keys[] = {@"k"}, *values[] = {@"v"};
    CFDictionaryRef dict = CFDictionaryCreate(NULL, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
                                              &kCFTypeDictionaryValueCallBacks);
    printf("CFDictionaryCreate: objectForKey %s, class %s\n", [[(NSDictionary *)dict objectForKey:@"k"] UTF8String],
           cls((id)dict));
    const void *items[] = {@"p", @"q"};
    CFArrayRef arr = CFArrayCreate(NULL, items, 2, &kCFTypeArrayCallBacks);
    printf("CFArrayCreate: count %u, last %s, class %s\n", (unsigned)[(NSArray *)arr count],
           [[(NSArray *)arr lastObject] UTF8String], cls((id)arr));
    CFMutableDictionaryRef md = CFDictionaryCreateMutable(NULL, 0, &kCFTypeDictionaryKeyCallBacks,
                                                          &kCFTypeDictionaryValueCallBacks);
    [(NSMutableDictionary *)md setObject:@"1" forKey:@"one"];
    printf("CFDictionaryCreateMutable then setObject: CFDictionaryGetCount %ld, value %s\n",
           CFDictionaryGetCount(md), TEXT(CFDictionaryGetValue(md, @"one")));

    /* Foundation objects through CF functions. */
    printf("CFStringGetLength of a literal: %ld\n", CFStringGetLength((CFStringRef) @"h\u00e9llo"));
    NSMutableArray *ma = [NSMutableArray arrayWithObjects:[NSNumber numberWithInt:3], [NSNumber numberWithInt:1],
                                                          [NSNumber numberWithInt:2], nil];
    CFArraySortValues((CFMutableArrayRef)ma, CFRangeMake(0, 3), by_value, NULL);
    printf("CFArraySortValues of an NSMutableArray: %s, count %ld\n", [[ma componentsJoinedByString:@","] UTF8String],
           CFArrayGetCount((CFArrayRef)ma));
    NSDictionary *nd = [NSDictionary dictionaryWithObject:@"there" forKey:@"hi"];
    printf("CFDictionaryGetValue of an NSDictionary: %s\n", TEXT(CFDictionaryGetValue((CFDictionaryRef)nd, @"hi")));
    double got = 0;
    Boolean exact = CFNumberGetValue((CFNumberRef)[NSNumber numberWithDouble:2.5], kCFNumberDoubleType, &got);
    printf("CFNumberGetValue of an NSNumber: %g %d\n", got, exact);
    NSData *nsdata = [NSData dataWithBytes:"xyz" length:3];
    printf("CFDataGetBytePtr of an NSData: same as bytes %d, length %ld\n",
           CFDataGetBytePtr((CFDataRef)nsdata) == [nsdata bytes], CFDataGetLength((CFDataRef)nsdata));

    /* Descriptions, equality and hashes are the objects' own; CFShow writes the description to standard
       error. The default allocator is NULL. */
    CFStringRef desc = CFCopyDescription(n);
    printf("CFCopyDescription of 7: %s, owned %d\n", TEXT(desc), [(id)desc retainCount] >= 1);
    CFRelease(desc);
    NSString *a1 = [NSString stringWithFormat:@"%d", 12], *a2 = [NSMutableString stringWithString:@"12"];
    printf("CFEqual of equal strings %d, of 7 and @7 %d, of a string and a number %d, itself %d\n",
           CFEqual((CFTypeRef)a1, (CFTypeRef)a2), CFEqual(n, (CFTypeRef)[NSNumber numberWithInt:7]),
           CFEqual((CFTypeRef)a1, n), CFEqual(n, n));
    printf("CFHash of equal strings alike %d, is the hash method's %d\n", CFHash((CFTypeRef)a1) == CFHash((CFTypeRef)a2),
           CFHash((CFTypeRef)a1) == [a1 hash]);
    printf("CFGetRetainCount of a new number %ld\n", (long)CFGetRetainCount(n));
    printf("kCFAllocatorDefault %p\n", (void *)kCFAllocatorDefault);
    CFShow(CFSTR("shown string"));
    CFShow(n);
    CFShow([NSArray arrayWithObjects:@"a", @"b", nil]);
    CFShow(NULL);

    /* Retain counts. */
    Noisy *noisy = [[Noisy alloc] init];
    printf("CFRetain answers its argument: %d, retainCount %u\n", CFRetain(noisy) == noisy,
           (unsigned)[noisy retainCount]);
    CFRelease(noisy);
    printf("CFRelease: retainCount %u\n", (unsigned)[noisy retainCount]);
    printf("CFRelease of the last reference:\n");
    CFRelease(noisy);
    CFRelease(n), CFRelease(f), CFRelease(d), CFRelease(dict), CFRelease(arr), CFRelease(md);
    [pool release];
    return 0;
}
