/* Two small arrays filled one after the other: a send whose state the CPU keeps across host calls
   must come back to exactly where the app left it. */
#include <stdio.h>
#import <Foundation/Foundation.h>

int main(void) {
    NSAutoreleasePool *p = [NSAutoreleasePool new];
    id a = [NSMutableArray array];
    [a addObject:@"1"];
    printf("1\n");
    [a addObject:@"2"];
    printf("2\n");
    id b = [NSMutableArray array];
    [b addObject:@"x"];
    [b addObject:@"y"];
    printf("xy\n");
    [p drain];
    return 0;
}
