/* The bundled sample app: a greeting made with Foundation's strings and collections, then a
   timer on the main run loop that counts down three ticks before the app ends with status 0. */
#import <Foundation/Foundation.h>
#include <stdio.h>

@interface Countdown : NSObject {
@public
    int left;
}
- (void)tick:(NSTimer *)timer;
@end

@implementation Countdown
- (void)tick:(NSTimer *)timer {
    printf("%d...\n", left);
    if (--left == 0) [timer invalidate];
}
@end

int main(int argc, char **argv) {
    (void)argc;
    (void)argv;
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSMutableArray *words = [NSMutableArray array];
    [words addObject:@"Hello"];
    [words addObject:@"from"];
    [words addObject:@"vornhaven"];
    NSDictionary *marks = [NSDictionary dictionaryWithObject:@"!" forKey:@"end"];
    NSString *line = [NSString stringWithFormat:@"%@ %@ %@%@", [words objectAtIndex:0],
                                                [words objectAtIndex:1], [words objectAtIndex:2],
                                                [marks objectForKey:@"end"]];
    printf("%s\n", [line UTF8String]);

    Countdown *countdown = [[Countdown alloc] init];
    countdown->left = 3;
    NSTimer *timer = [NSTimer scheduledTimerWithTimeInterval:0.05 target:countdown
                                                    selector:@selector(tick:) userInfo:nil repeats:YES];
    while ([timer isValid])
        [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.02]];
    printf("Lift-off.\n");
    [countdown release];
    [pool release];
    return 0;
}
