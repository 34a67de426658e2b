/* Animations on layers from the app's side, without the frame tick: the keys, the private copy,
   replacement under an equal key, removal with its callbacks and their order, what a freed
   layer tells, and the media clock. One line per case. */
#import <Foundation/Foundation.h>
#import <QuartzCore/QuartzCore.h>
#include <stdio.h>

@interface Listener : NSObject {
@public
    const char *name;
}
@end
@implementation Listener
- (void)animationDidStop:(CAAnimation *)anim finished:(BOOL)flag {
    printf("  %s stopped, finished %d, duration %g\n", name, flag, [anim duration]);
}
@end
static Listener *listener(const char *name) {
    Listener *l = [[[Listener alloc] init] autorelease];
    l->name = name;
    return l;
}
/* A delegate that answers neither callback. */
@interface Mute : NSObject
@end
@implementation Mute
@end

static CABasicAnimation *fade(double duration, id delegate) {
    CABasicAnimation *a = [CABasicAnimation animationWithKeyPath:@"opacity"];
    [a setDuration:duration];
    [a setToValue:[NSNumber numberWithFloat:0.5f]];
    [a setDelegate:delegate];
    return a;
}
static void keys(const char *what, CALayer *l) {
    NSArray *k = [l animationKeys];
    printf("%s:", what);
    if (!k) printf(" nil");
    for (NSUInteger i = 0; i < [k count]; i++) printf(" %s", [[k objectAtIndex:i] UTF8String]);
    printf("\n");
}

int main(void) {
    @autoreleasepool {
        double t0 = CACurrentMediaTime();
        printf("media time starts near 0: %d\n", t0 >= 0 && t0 < 30);

        CALayer *l = [CALayer layer];
        [l addAnimation:nil forKey:@"x"];
        keys("nil animation adds nothing", l);
        CABasicAnimation *mine = fade(1, listener("old a"));
        [l addAnimation:mine forKey:@"a"];
        [l addAnimation:fade(2, nil) forKey:nil];
        [l addAnimation:fade(3, listener("b")) forKey:@"b"];
        keys("keys a, nil, b", l);
        CAAnimation *got = [l animationForKey:@"a"];
        printf("animationForKey: a copy %d, same duration %g, nil key %d, unknown %d\n", got != mine, [got duration],
               [l animationForKey:nil] == nil, [l animationForKey:@"zz"] == nil);
        [mine setDuration:9];
        [mine setDelegate:nil];
        printf("the app's object changed afterwards: copy keeps %g\n", [[l animationForKey:@"a"] duration]);

        printf("replacing under key a:\n");
        [l addAnimation:fade(4, listener("new a")) forKey:[NSMutableString stringWithString:@"a"]];
        keys("after the replacement", l);

        printf("removeAnimationForKey: with an equal key:\n");
        [l removeAnimationForKey:[NSMutableString stringWithString:@"b"]];
        [l removeAnimationForKey:nil];
        keys("after removing b", l);

        printf("removeAllAnimations:\n");
        CALayer *m = [CALayer layer];
        [m addAnimation:fade(5, listener("first")) forKey:nil];
        [m addAnimation:fade(6, [[[Mute alloc] init] autorelease]) forKey:@"mute"];
        [m addAnimation:fade(7, listener("third")) forKey:@"c"];
        CATransition *t = [CATransition animation];
        [t setDuration:8];
        [t setDelegate:listener("transition")];
        [m addAnimation:t forKey:@"ignored"];
        keys("a transition adds no key", m);
        [m removeAllAnimations];
        keys("after removeAllAnimations", m);

        printf("a newer transition replaces the older:\n");
        CATransition *t2 = [CATransition animation];
        [t2 setType:@"push"];
        [t2 setDuration:9];
        [m addAnimation:t forKey:nil];
        [m addAnimation:t2 forKey:nil];

        printf("a freed layer tells only its transition:\n");
        CALayer *dying = [[CALayer alloc] init];
        [dying addAnimation:fade(1, listener("dying property")) forKey:@"p"];
        CATransition *t3 = [CATransition animation];
        [t3 setDelegate:listener("dying transition")];
        [dying addAnimation:t3 forKey:nil];
        [dying release];
        printf("done\n");
        double t1 = CACurrentMediaTime();
        printf("media time does not go back: %d\n", t1 >= t0);
    }
    return 0;
}
