/* Host methods describe their true types: signatures, the runtime's type encodings, invocations,
   forwarding and operation results carry scalars and structures as what they are; bit-fields of
   a structure are packed. */
#import "cases.h"
#import "relay.h"
#import <UIKit/UIKit.h>
#include <objc/runtime.h>
#include <string.h>

static void describe(const char *what, NSMethodSignature *s) {
    printf("%-34s ret %s (%u)", what, [s methodReturnType], (unsigned)[s methodReturnLength]);
    for (NSUInteger i = 2; i < [s numberOfArguments]; i++) printf(" %s", [s getArgumentTypeAtIndex:i]);
    printf("\n");
}

int main(void) {
    @autoreleasepool {
        UIView *view = [[[UIView alloc] initWithFrame:CGRectMake(1, 2, 30, 40)] autorelease];
        describe("-[NSString length]", [@"abc" methodSignatureForSelector:@selector(length)]);
        describe("-[NSString characterAtIndex:]", [@"abc" methodSignatureForSelector:@selector(characterAtIndex:)]);
        describe("-[NSString isEqualToString:]", [@"abc" methodSignatureForSelector:@selector(isEqualToString:)]);
        describe("-[NSArray objectAtIndex:]", [NSArray instanceMethodSignatureForSelector:@selector(objectAtIndex:)]);
        describe("-[NSNumber doubleValue]", [NSNumber instanceMethodSignatureForSelector:@selector(doubleValue)]);
        describe("-[NSValue rangeValue]", [NSValue instanceMethodSignatureForSelector:@selector(rangeValue)]);
        describe("-[UIView frame]", [view methodSignatureForSelector:@selector(frame)]);
        describe("-[UIView setFrame:]", [view methodSignatureForSelector:@selector(setFrame:)]);
        describe("-[NSObject respondsToSelector:]", [view methodSignatureForSelector:@selector(respondsToSelector:)]);
        describe("+[NSString stringWithUTF8String:]", [NSString methodSignatureForSelector:@selector(stringWithUTF8String:)]);
        printf("method_getTypeEncoding -[NSString length] %s\n",
               method_getTypeEncoding(class_getInstanceMethod([NSString class], @selector(length))));

        NSInvocation *inv = [NSInvocation invocationWithMethodSignature:
                                              [NSNumber instanceMethodSignatureForSelector:@selector(doubleValue)]];
        [inv setSelector:@selector(doubleValue)];
        [inv invokeWithTarget:[NSNumber numberWithDouble:2.5]];
        double d = 0;
        [inv getReturnValue:&d];
        printf("invocation doubleValue %g\n", d);

        NSArray *array = [NSArray arrayWithObjects:@"zero", @"one", nil];
        inv = [NSInvocation invocationWithMethodSignature:[array methodSignatureForSelector:@selector(objectAtIndex:)]];
        [inv setSelector:@selector(objectAtIndex:)];
        NSUInteger index = 1;
        [inv setArgument:&index atIndex:2];
        [inv retainArguments];
        [inv invokeWithTarget:array];
        id found = nil;
        [inv getReturnValue:&found];
        printf("invocation objectAtIndex: after retainArguments %s\n", [found UTF8String]);

        inv = [NSInvocation invocationWithMethodSignature:[view methodSignatureForSelector:@selector(setFrame:)]];
        [inv setSelector:@selector(setFrame:)];
        CGRect r = CGRectMake(5, 6, 7, 8);
        [inv setArgument:&r atIndex:2];
        [inv invokeWithTarget:view];
        inv = [NSInvocation invocationWithMethodSignature:[view methodSignatureForSelector:@selector(frame)]];
        [inv setSelector:@selector(frame)];
        [inv invokeWithTarget:view];
        CGRect back;
        [inv getReturnValue:&back];
        printf("invocation setFrame:/frame %g %g %g %g\n", back.origin.x, back.origin.y, back.size.width,
               back.size.height);

        id relay = [[Relay alloc] initWithTarget:[NSNumber numberWithDouble:-0.75]];
        printf("forwarded doubleValue %g, intValue %d\n", [relay doubleValue], [relay intValue]);
        id range_relay = [[Relay alloc] initWithTarget:[NSValue valueWithRange:NSMakeRange(3, 9)]];
        NSRange fr = [range_relay rangeValue];
        printf("forwarded rangeValue %u %u\n", (unsigned)fr.location, (unsigned)fr.length);
        id string_relay = [[Relay alloc] initWithTarget:@"hello"];
        printf("forwarded characterAtIndex: %c, length %u\n", (char)[string_relay characterAtIndex:1],
               (unsigned)[string_relay length]);

        NSInvocationOperation *op = [[[NSInvocationOperation alloc] initWithTarget:@"four" selector:@selector(length)
                                                                             object:nil] autorelease];
        [op start];
        id result = [op result];
        printf("operation result of length: number %d, %d\n", [result isKindOfClass:[NSNumber class]],
               [result intValue]);

        struct { const char *type; } sizes[] = {{"{?=b3b5b7}"}, {"{?=ib3}"}, {"{F=b1b1b30}"}, {"{?=b3cb5}"},
                                                {"{?=b9b9}"}, {"b3"}};
        for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; i++) {
            NSUInteger size = 0, align = 0;
            NSGetSizeAndAlignment(sizes[i].type, &size, &align);
            NSMethodSignature *s = [NSMethodSignature signatureWithObjCTypes:
                                                          [[NSString stringWithFormat:@"%s@:", sizes[i].type] UTF8String]];
            printf("%-12s size %u align %u, signature return length %u\n", sizes[i].type, (unsigned)size,
                   (unsigned)align, (unsigned)[s methodReturnLength]);
        }
        unsigned char in[4] = {0x12, 0x34, 0x56, 0x78}, out[4];
        memset(out, 0xAA, sizeof out);
        NSValue *bits = [NSValue valueWithBytes:in objCType:"{?=b3b5b7}"];
        [bits getValue:out];
        printf("bit-field value getValue: %02x %02x %02x %02x\n", out[0], out[1], out[2], out[3]);
        inv = [NSInvocation invocationWithMethodSignature:[NSMethodSignature signatureWithObjCTypes:"{?=b3b5b7}@:"]];
        [inv setReturnValue:in];
        memset(out, 0xAA, sizeof out);
        [inv getReturnValue:out];
        printf("bit-field getReturnValue: %02x %02x %02x %02x\n", out[0], out[1], out[2], out[3]);
    }
    return 0;
}
