/* NSCoder's own forms: the abstract class raises for its primitives and keyed forms, the other
   unkeyed forms go through the primitives of an app's coder, and UIKit's geometry forms encode
   text objects that the keyed coders read back. */
#import "archive.h"

/* Answers the two primitives: encodes by logging, decodes from a list of values set up first. */
@interface RecordingCoder : NSCoder {
@public
    NSMutableArray *log, *queue;
}
@end
@implementation RecordingCoder
- (id)init {
    if ((self = [super init])) {
        log = [[NSMutableArray alloc] init];
        queue = [[NSMutableArray alloc] init];
    }
    return self;
}
- (void)dealloc {
    [log release];
    [queue release];
    [super dealloc];
}
- (void)encodeValueOfObjCType:(const char *)type at:(const void *)at {
    switch (type[0]) {
    case '@': [log addObject:[NSString stringWithFormat:@"@ %@", *(id const *)at]]; break;
    case 'I': [log addObject:[NSString stringWithFormat:@"I %u", *(const unsigned *)at]]; break;
    case 'c': [log addObject:[NSString stringWithFormat:@"c %c", *(const char *)at]]; break;
    case 'i': [log addObject:[NSString stringWithFormat:@"i %d", *(const int *)at]]; break;
    case 'd': [log addObject:[NSString stringWithFormat:@"d %g", *(const double *)at]]; break;
    default: [log addObject:[NSString stringWithFormat:@"%s", type]];
    }
}
- (void)decodeValueOfObjCType:(const char *)type at:(void *)at {
    id v = [[[queue objectAtIndex:0] retain] autorelease];
    [queue removeObjectAtIndex:0];
    [log addObject:[NSString stringWithFormat:@"%s", type]];
    switch (type[0]) {
    case '@': *(id *)at = [v retain]; break;
    case 'I': *(unsigned *)at = [v unsignedIntValue]; break;
    case 'c': *(char *)at = [v charValue]; break;
    case 'i': *(int *)at = [v intValue]; break;
    }
}
- (void)encodeObject:(id)obj forKey:(NSString *)key {
    [log addObject:[NSString stringWithFormat:@"%@=%@ (%@)", key, obj,
                                             [obj isKindOfClass:[NSString class]] ? @"text" : @"other"]];
}
@end

static void show(const char *name, RecordingCoder *c) {
    printf("%s: %s\n", name, [[c->log componentsJoinedByString:@", "] UTF8String]);
    [c->log removeAllObjects];
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSCoder *plain = [[[NSCoder alloc] init] autorelease];
    int n = 5;
    reason_of("abstract encodeBool:forKey:", ^{ [plain encodeBool:YES forKey:@"k"]; });
    reason_of("abstract encodeDouble:forKey:", ^{ [plain encodeDouble:1.5 forKey:@"k"]; });
    reason_of("abstract encodeObject:forKey:", ^{ [plain encodeObject:@"x" forKey:@"k"]; });
    reason_of("abstract encodeConditionalObject:forKey:", ^{ [plain encodeConditionalObject:@"x" forKey:@"k"]; });
    reason_of("abstract encodeBytes:length:forKey:", ^{ [plain encodeBytes:(const uint8_t *)"ab" length:2 forKey:@"k"]; });
    reason_of("abstract encodeValueOfObjCType:at:", ^{ [plain encodeValueOfObjCType:"i" at:&n]; });
    reason_of("abstract encodeDataObject:", ^{ [plain encodeDataObject:[NSData data]]; });
    reason_of("abstract decodeDataObject", ^{ [plain decodeDataObject]; });
    reason_of("abstract versionForClassName:", ^{ [plain versionForClassName:@"NSObject"]; });
    reason_of("encodeObject: reaches the primitive", ^{ [plain encodeObject:@"x"]; });
    reason_of("decodeObject reaches the primitive", ^{ [plain decodeObject]; });
    printf("zone: %d version: %u\n", [plain objectZone] == NSDefaultMallocZone(), [plain systemVersion]);
    [plain setObjectZone:NULL];
    printf("zone after set: %d\n", [plain objectZone] == NSDefaultMallocZone());

    RecordingCoder *c = [[RecordingCoder alloc] init];
    [c encodeObject:@"a"];
    [c encodeRootObject:@"root"];
    [c encodeBycopyObject:@"copy"];
    [c encodeByrefObject:@"ref"];
    [c encodeConditionalObject:@"cond"];
    [c encodePropertyList:@"plist"];
    show("object forms", c);
    [c encodeBytes:"xyz" length:3];
    show("bytes", c);
    [c encodeBytes:NULL length:0];
    show("no bytes", c);
    int ints[3] = {1, -2, 3};
    [c encodeArrayOfObjCType:"i" count:3 at:ints];
    double reals[2] = {0.5, 2};
    [c encodeArrayOfObjCType:"d" count:2 at:reals];
    show("arrays", c);
    int seven = 7;
    double half = 2.5;
    id b = @"b";
    [c encodeValuesOfObjCTypes:"id@", &seven, &half, &b];
    show("values", c);

    [c->queue addObject:@"decoded"];
    id o = [c decodeObject];
    printf("decodeObject: %s\n", [o UTF8String]);
    [c->queue addObject:@"listed"];
    printf("decodePropertyList: %s\n", [[c decodePropertyList] UTF8String]);
    [c->queue addObjectsFromArray:[NSArray arrayWithObjects:[NSNumber numberWithInt:3], [NSNumber numberWithChar:'p'],
                                                            [NSNumber numberWithChar:'q'], [NSNumber numberWithChar:'r'], nil]];
    NSUInteger length = 99;
    const char *bytes = [c decodeBytesWithReturnedLength:&length];
    printf("decodeBytesWithReturnedLength: %lu %.3s\n", (unsigned long)length, bytes);
    [c->queue addObject:[NSNumber numberWithInt:0]];
    length = 99;
    [c decodeBytesWithReturnedLength:&length];
    printf("decoded no bytes: %lu\n", (unsigned long)length);
    [c->queue addObjectsFromArray:[NSArray arrayWithObjects:[NSNumber numberWithInt:10], [NSNumber numberWithInt:20], nil]];
    int two[2] = {0, 0};
    [c decodeArrayOfObjCType:"i" count:2 at:two];
    printf("decodeArrayOfObjCType: %d %d\n", two[0], two[1]);
    [c->queue addObjectsFromArray:[NSArray arrayWithObjects:[NSNumber numberWithInt:4], @"w", nil]];
    int four = 0;
    id w = nil;
    [c decodeValuesOfObjCTypes:"i@", &four, &w];
    printf("decodeValuesOfObjCTypes: %d %s\n", four, [w UTF8String]);
    [w release];
    show("decode types", c);

    [c encodeCGPoint:CGPointMake(1.5, -2) forKey:@"p"];
    [c encodeCGSize:CGSizeMake(3, 4) forKey:@"s"];
    [c encodeCGRect:CGRectMake(1, 2, 3, 4) forKey:@"r"];
    [c encodeCGAffineTransform:CGAffineTransformMake(1, 0, 0, 2, 5, 6) forKey:@"t"];
    [c encodeUIEdgeInsets:UIEdgeInsetsMake(1, 2, 3, 4.5) forKey:@"e"];
    show("geometry", c);
    [c release];

    /* The keyed archiver takes the transform and insets forms from NSCoder; they read back. */
    NSMutableData *data = [NSMutableData data];
    NSKeyedArchiver *a = [[NSKeyedArchiver alloc] initForWritingWithMutableData:data];
    [a encodeCGAffineTransform:CGAffineTransformMake(0, 1, -1, 0, 10, 20) forKey:@"t"];
    [a encodeUIEdgeInsets:UIEdgeInsetsMake(5, 6, 7, 8) forKey:@"e"];
    [a encodeCGPoint:CGPointMake(2, 3) forKey:@"p"];
    [a finishEncoding];
    [a release];
    NSKeyedUnarchiver *u = [[NSKeyedUnarchiver alloc] initForReadingWithData:data];
    CGAffineTransform t = [u decodeCGAffineTransformForKey:@"t"];
    UIEdgeInsets e = [u decodeUIEdgeInsetsForKey:@"e"];
    CGPoint p = [u decodeCGPointForKey:@"p"];
    printf("archived transform: %g %g %g %g %g %g\n", t.a, t.b, t.c, t.d, t.tx, t.ty);
    printf("archived insets: %g %g %g %g point: %g %g\n", e.top, e.left, e.bottom, e.right, p.x, p.y);
    [u finishDecoding];
    [u release];
    [pool release];
    return 0;
}
