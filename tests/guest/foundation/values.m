/* NSValue and NSNull from the app's side: geometry and range values, raw bytes with their type
   encodings, equality, objCType addresses, and the one permanent NSNull. One line per case. */
#import <UIKit/UIKit.h>
#include <stdio.h>

#include "cases.h"
#include <string.h>


struct Mixed {
    char c;
    double d;
};

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    NSValue *rect = [NSValue valueWithCGRect:CGRectMake(1.5f, -2, 300, 0.25f)];
    CGRect r = [rect CGRectValue];
    printf("CGRect round trip: %g %g %g %g, %s\n", r.origin.x, r.origin.y, r.size.width, r.size.height, cls(rect));
    CGPoint p = [rect CGPointValue];
    printf("CGPointValue of it: %g %g; objCType %s\n", p.x, p.y, [rect objCType]);
    NSValue *point = [NSValue valueWithCGPoint:CGPointMake(3, 4)];
    CGRect widened = [point CGRectValue];
    printf("CGRectValue of a point: %g %g %g %g\n", widened.origin.x, widened.origin.y, widened.size.width,
           widened.size.height);
    CGSize size = [[NSValue valueWithCGSize:CGSizeMake(7, 8)] CGSizeValue];
    printf("CGSize: %g %g, objCType %s\n", size.width, size.height, [[NSValue valueWithCGSize:size] objCType]);

    NSValue *range = [NSValue valueWithRange:NSMakeRange(3, 4)];
    NSRange back = [range rangeValue];
    printf("range: %u %u, objCType %s\n", (unsigned)back.location, (unsigned)back.length, [range objCType]);
    struct { unsigned a, b; } words = {3, 4};
    NSValue *as_point = [NSValue valueWithBytes:&words objCType:"{CGPoint=ff}"];
    printf("range equal to a range %d, to a point with the same words %d, to nil %d, to a number %d\n",
           [range isEqual:[NSValue valueWithRange:NSMakeRange(3, 4)]], [range isEqual:as_point], [range isEqual:nil],
           [range isEqual:[NSNumber numberWithInt:3]]);
    printf("point equal to point bytes %d\n", [[NSValue valueWithCGPoint:CGPointMake(3, 4)] isEqual:
           [NSValue valueWithBytes:&(CGPoint){3, 4} objCType:"{CGPoint=ff}"]]);

    char c = 'z';
    NSValue *one_byte = [NSValue valueWithBytes:&c objCType:"c"];
    unsigned char out[4];
    memset(out, 0xEE, sizeof out);
    [one_byte getValue:out];
    printf("getValue: of c: %02X %02X, pointerValue %p\n", out[0], out[1], [one_byte pointerValue]);
    struct Mixed mixed = {'m', 2.5};
    NSValue *mv = [NSValue value:&mixed withObjCType:@encode(struct Mixed)];
    struct Mixed mixed_back;
    memset(&mixed_back, 0, sizeof mixed_back);
    [mv getValue:&mixed_back];
    printf("struct of char and double: %c %g, objCType %s\n", mixed_back.c, mixed_back.d, [mv objCType]);
    NSValue *ptr = [NSValue valueWithPointer:(void *)0x1000];
    printf("valueWithPointer: %p %p, objCType %s\n", [ptr pointerValue], [ptr nonretainedObjectValue], [ptr objCType]);
    id target = [NSNumber numberWithInt:1];
    NSValue *weak = [NSValue valueWithNonretainedObject:target];
    printf("valueWithNonretainedObject: same %d, retainCount unchanged %d, objCType %s\n",
           [weak nonretainedObjectValue] == target, [target retainCount] == 1, [weak objCType]);
    printf("objCType shares one address per encoding: %d %d\n",
           [range objCType] == [[NSValue valueWithRange:NSMakeRange(0, 0)] objCType],
           [rect objCType] == [[NSValue valueWithCGRect:CGRectZero] objCType]);
    NSValue *blank = [[[NSValue alloc] init] autorelease];
    printf("value without state: objCType [%s], pointerValue %p, equal to itself %d\n", [blank objCType],
           [blank pointerValue], [blank isEqual:blank]);

    NSNull *null = [NSNull null];
    [null release];
    [null release];
    [null release];
    [[null description] release];
    [[null description] release];
    printf("NSNull: same %d, description %s, same description %d, retainCount %u, copy same %d\n",
           null == [NSNull null], [[null description] UTF8String], [null description] == [[NSNull null] description],
           (unsigned)[null retainCount], [null copy] == null);
    id fresh = [NSNull alloc];
    id decoded = [fresh performSelector:@selector(initWithCoder:) withObject:nil];
    printf("initWithCoder: gives the one NSNull: %d\n", decoded == null);
    printf("NSNull equal to itself %d, to another object %d\n", [null isEqual:[NSNull null]], [null isEqual:@"x"]);

    [pool drain];
    return 0;
}
