/* NSData and NSMutableData from guest code. */
#import "cases.h"
#import <CoreFoundation/CoreFoundation.h>

id NSAllocateObject(Class cls, NSUInteger extra, NSZone *zone);

/* An NSData subclass that keeps its own bytes and answers bytes and length itself. */
@interface ForeignData : NSData
@end
@implementation ForeignData
+ (id)alloc {
    return NSAllocateObject(self, 0, NULL);
}
- (const void *)bytes {
    return "\x01\x02\x03";
}
- (NSUInteger)length {
    return 3;
}
@end

/* A subclass with its own bytes that takes the inherited +alloc, as the class-cluster rules allow:
   it answers length and bytes. */
@interface HonestData : NSData {
    char own[8];
}
- (id)initWithText:(const char *)text;
@end
@implementation HonestData
- (id)initWithText:(const char *)text {
    if ((self = [super init])) strncpy(own, text, sizeof own - 1);
    return self;
}
- (const void *)bytes {
    return own;
}
- (NSUInteger)length {
    return strlen(own);
}
@end

/* A subclass that answers length and getBytes:range: only. */
@interface RangeData : NSData
@end
@implementation RangeData
- (NSUInteger)length {
    return 2;
}
- (void)getBytes:(void *)buffer range:(NSRange)range {
    for (NSUInteger i = 0; i < range.length; i++) ((char *)buffer)[i] = (char)('p' + range.location + i);
}
@end

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    const unsigned char five[] = {1, 2, 3, 4, 5};
    NSData *d = [NSData dataWithBytes:five length:5];
    printf("description: %s, empty %s, empty bytes non-NULL %d\n", text(d), text([NSData data]),
           [[NSData data] bytes] != NULL);

    /* growth */
    NSMutableData *m = [NSMutableData dataWithCapacity:1000];
    unsigned char buf[117];
    memset(buf, 7, sizeof buf);
    const void *start = [m bytes];
    [m appendBytes:buf length:17];
    const void *after17 = [m bytes];
    [m appendBytes:buf length:100];
    printf("capacity 1000, +17, +100: length %u, moved %d %d\n", (unsigned)[m length], after17 != start,
           [m bytes] != after17);
    NSMutableData *grow = [NSMutableData data];
    [grow appendBytes:buf length:16];
    const void *at16 = [grow bytes];
    [grow appendBytes:buf length:16];
    const void *at32 = [grow bytes];
    [grow appendBytes:buf length:85];
    printf("16, +16, +85: moved %d %d, length %u\n", at32 != at16, [grow bytes] != at32, (unsigned)[grow length]);
    const void *at117 = [m bytes];
    [m appendBytes:buf length:5];
    printf("117 bytes, +5: moved %d (the buffer held 117, not a doubled 128)\n", [m bytes] != at117);
    [m appendData:m];
    printf("appendData: itself: %u\n", (unsigned)[m length]);

    NSMutableData *len = [NSMutableData dataWithBytes:"abc" length:3];
    [len setLength:10];
    const unsigned char *lb = [len bytes];
    printf("setLength: 10: %s\n", text(len));
    const void *kept = [len bytes];
    [len setLength:2];
    printf("setLength: 2: %s, same address %d (%d)\n", text(len), [len bytes] == kept, lb[0]);
    [len increaseLengthBy:2];
    printf("increaseLengthBy: 2: %s\n", text(len));

    /* a buffer the app keeps */
    unsigned char *mine = malloc(4);
    memcpy(mine, "wxyz", 4);
    NSMutableData *nocopy = [[NSMutableData alloc] initWithBytesNoCopy:mine length:4 freeWhenDone:NO];
    printf("no-copy: same pointer %d\n", [nocopy bytes] == mine);
    [nocopy appendBytes:"!" length:1];
    printf("after append: copied %d, %s, app buffer %.4s\n", [nocopy bytes] != mine, text(nocopy), mine);
    [nocopy release];
    mine[0] = 'W';
    printf("after release the app buffer is still ours: %.4s\n", mine);
    free(mine);

    /* ranges */
    reason_of("getBytes:range: past the end", ^{
        char out[8];
        [d getBytes:out range:NSMakeRange(4, 2)];
    });
    reason_of("subdataWithRange: {5, 1}", ^{ [d subdataWithRange:NSMakeRange(5, 1)]; });
    reason_of("subdataWithRange: {4294967295, 2}", ^{ [d subdataWithRange:NSMakeRange(4294967295u, 2)]; });
    NSData *sub = [m subdataWithRange:NSMakeRange(0, 2)];
    printf("subdata of a mutable: %s %s, {length, 0} count %u\n", cls(sub), text(sub),
           (unsigned)[[d subdataWithRange:NSMakeRange(5, 0)] length]);
    NSMutableData *r = [NSMutableData dataWithBytes:five length:5];
    [r replaceBytesInRange:NSMakeRange(2, 1) withBytes:"\x09\x09\x09" length:3];
    printf("replace {2, 1} with 3 bytes: %s\n", text(r));
    [r replaceBytesInRange:NSMakeRange(0, 0) withBytes:NULL length:4];
    printf("insert 4 zeros: %s\n", text(r));
    reason_of("replace past the end", ^{ [r replaceBytesInRange:NSMakeRange(11, 1) withBytes:"x" length:1]; });
    reason_of("replace with a location past the end", ^{ [r replaceBytesInRange:NSMakeRange(12, 0) withBytes:"x" length:1]; });
    [r replaceBytesInRange:NSMakeRange(10, 3) withBytes:"\xaa\xbb\xcc"];
    printf("replaceBytesInRange:withBytes: past the end grows: %s\n", text(r));
    reason_of("replaceBytesInRange:withBytes: at a location past the end", ^{
        [r replaceBytesInRange:NSMakeRange(14, 1) withBytes:"x"];
    });
    [r replaceBytesInRange:NSMakeRange(13, 1) withBytes:"\xdd"];
    printf("replaceBytesInRange:withBytes: at the end appends: %s\n", text(r));

    /* hash and equality */
    unsigned char hundred[100];
    for (int i = 0; i < 100; i++) hundred[i] = (unsigned char)i;
    NSData *h1 = [NSData dataWithBytes:hundred length:100];
    hundred[90] = 0xFF;
    NSData *h2 = [NSData dataWithBytes:hundred length:100];
    printf("hash of 100 bytes: %u, equal after changing byte 90 %d, isEqual: %d\n", (unsigned)[h1 hash],
           [h1 hash] == [h2 hash], [h1 isEqual:h2]);
    printf("hash of empty: %u, of <01020304 05>: %u\n", (unsigned)[[NSData data] hash], (unsigned)[d hash]);
    ForeignData *foreign = [ForeignData alloc];
    NSData *same3 = [NSData dataWithBytes:five length:3];
    printf("isEqual: a foreign NSData %d, a string %d; dataWithData: of it %s\n", [same3 isEqual:foreign],
           [d isEqual:@"x"], text([NSData dataWithData:foreign]));
    [foreign release];

    /* app subclasses read through their own length and bytes (or getBytes:range:) */
    HonestData *honest = [[[HonestData alloc] initWithText:"wxyz"] autorelease];
    RangeData *ranged = [[[RangeData alloc] init] autorelease];
    NSString *honest_file = [NSTemporaryDirectory() stringByAppendingPathComponent:@"honest.dat"];
    NSString *ranged_file = [NSTemporaryDirectory() stringByAppendingPathComponent:@"ranged.dat"];
    BOOL wrote = [honest writeToFile:honest_file atomically:YES];
    BOOL wrote_ranged = [ranged writeToFile:ranged_file options:0 error:NULL];
    printf("subclass writeToFile: %d, file %s; getBytes:range: only: %d, file %s\n", wrote,
           text([NSData dataWithContentsOfFile:honest_file]), wrote_ranged,
           text([NSData dataWithContentsOfFile:ranged_file]));
    NSMutableData *joined = [NSMutableData dataWithBytes:"<" length:1];
    [joined appendData:honest];
    [joined appendData:ranged];
    NSData *wxyz = [NSData dataWithBytes:"wxyz" length:4];
    printf("subclass dataWithData: %s, appendData: %s, isEqualToData: %d %d, description %s, ranged %s\n",
           text([NSData dataWithData:honest]), text(joined), [wxyz isEqualToData:honest], [honest isEqualToData:wxyz],
           text(honest), text(ranged));
    char part[3] = {0};
    [honest getBytes:part range:NSMakeRange(1, 2)];
    NSRange found = [honest rangeOfData:[NSData dataWithBytes:"yz" length:2] options:0 range:NSMakeRange(0, 4)];
    printf("subclass CFDataGetLength %ld, CFDataGetBytePtr is its bytes %d, getBytes:range: %s, subdata %s, "
           "rangeOfData: {%u, %u}, copy %s, hash equal %d\n",
           (long)CFDataGetLength((CFDataRef)honest), CFDataGetBytePtr((CFDataRef)honest) == [honest bytes], part,
           text([honest subdataWithRange:NSMakeRange(2, 2)]), (unsigned)found.location, (unsigned)found.length,
           text([[honest mutableCopy] autorelease]), [honest hash] == [wxyz hash]);

    /* copies */
    unsigned before = (unsigned)[d retainCount];
    NSData *c = [d copy];
    printf("copy of NSData: same %d, +%u\n", c == d, (unsigned)[d retainCount] - before);
    [c release];
    NSData *c2 = [r copy];
    NSMutableData *mc = [d mutableCopy];
    printf("copy of NSMutableData: %s new %d; mutableCopy %s new %d\n", cls(c2), c2 != r, cls(mc), mc != (id)d);
    [c2 release];
    [mc release];

    /* files */
    NSString *p = documents("bytes.bin");
    printf("write atomically: %d, in place: %d\n", [d writeToFile:p atomically:YES], [d writeToFile:p atomically:NO]);
    NSData *back = [NSData dataWithContentsOfFile:p];
    printf("read back: %s\n", text(back));
    NSError *err = nil;
    NSData *none = [NSData dataWithContentsOfFile:documents("none.bin") options:0 error:&err];
    printf("missing file: %s, error %s %d: %s\n", none ? "data" : "nil", [[err domain] UTF8String], (int)[err code],
           [[err localizedDescription] UTF8String]);
    printf("a folder: %s\n", [NSData dataWithContentsOfFile:documents("")] ? "data" : "nil");
    printf("initWithContentsOfFile: missing: %s\n",
           [[NSData alloc] initWithContentsOfFile:documents("none.bin")] ? "data" : "nil");
    err = nil;
    NSString *bundled = [NSString stringWithFormat:@"%s/../Collections_data.app/x.bin", getenv("HOME")];
    printf("write into the bundle: %d", [d writeToFile:bundled options:0 error:&err]);
    printf(", error %d: %s\n", (int)[err code], [[err localizedDescription] UTF8String]);
    printf("write outside: %d\n", [d writeToFile:@"/etc/passwd" atomically:YES]);

    [pool release];
    return 0;
}
