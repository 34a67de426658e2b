/* Animation objects and timing functions from the app's side: defaults, typed and key-value
   access, the copy and retain rules with their reference counts, copies, and the timing
   functions' control points and errors. One line per case. */
#import <Foundation/Foundation.h>
#import <QuartzCore/QuartzCore.h>
#include <stdio.h>

static unsigned rc(id o) { return (unsigned)[o retainCount]; }
static const char *nil_or(id o) { return o ? "set" : "nil"; }

static void objects(void) {
    CABasicAnimation *a = [CABasicAnimation animation];
    printf("new basic: duration %g speed %g repeatCount %g autoreverses %d removedOnCompletion %d fillMode %s "
           "timingFunction %s\n",
           [a duration], [a speed], [a repeatCount], [a autoreverses], [a isRemovedOnCompletion], nil_or([a fillMode]),
           nil_or([a timingFunction]));
    int any = 0;
    const char *keys[] = {"duration", "speed", "repeatCount", "autoreverses", "removedOnCompletion", "fillMode",
                          "timingFunction"};
    for (int i = 0; i < 7; i++) any |= [a valueForKey:[NSString stringWithUTF8String:keys[i]]] != nil;
    printf("new basic: valueForKey: of each is nil %d\n", !any);
    CATransition *t = [CATransition animation];
    printf("new transition: startProgress %g endProgress %g type %s subtype %s\n", [t startProgress], [t endProgress],
           nil_or([t type]), nil_or([t subtype]));

    [a setSpeed:2.0f];
    [a setRemovedOnCompletion:NO];
    [a setDuration:1.5];
    [a setAutoreverses:YES];
    id speed = [a valueForKey:@"speed"], removed = [a valueForKey:@"removedOnCompletion"];
    printf("speed 2: %g, valueForKey: %s %g\n", [a speed], [speed isKindOfClass:[NSNumber class]] ? "number" : "other",
           [speed doubleValue]);
    printf("removedOnCompletion NO: %d, valueForKey: %g; autoreverses %d, duration %g\n", [a isRemovedOnCompletion],
           [removed doubleValue], [a autoreverses], [a duration]);

    NSMutableString *path = [NSMutableString stringWithString:@"position"];
    [a setKeyPath:path];
    [path appendString:@".x"];
    printf("mutable keyPath: %s, a copy %d\n", [[a keyPath] UTF8String], [a keyPath] != path);
    NSValue *from = [NSValue valueWithPointer:(void *)0x10];
    unsigned before = rc(from);
    [a setFromValue:from];
    [a setFromValue:from];
    printf("fromValue: same object %d, set twice count +%u\n", [a fromValue] == from, rc(from) - before);

    id to = [[NSObject alloc] init], delegate = [[NSObject alloc] init];
    [a setToValue:to];
    [a setDelegate:delegate];
    before = rc(delegate);
    CABasicAnimation *copy = [a copy];
    printf("copy: same class %d, fromValue %d toValue %d delegate %d, delegate count +%u, keyPath %s\n",
           [copy class] == [CABasicAnimation class], [copy fromValue] == from, [copy toValue] == to,
           [copy delegate] == delegate, rc(delegate) - before, [[copy keyPath] UTF8String]);
    unsigned to_count = rc(to);
    [a setToValue:nil];
    printf("source lets go: toValue count -%u, copy keeps it %d\n", to_count - rc(to), [copy toValue] == to);
    [copy release];
    printf("copy freed: toValue count -%u\n", to_count - rc(to));
    [to release];
    [delegate release];

    [a setDuration:3];
    [a setValue:[NSNumber numberWithDouble:7] forKey:@"duration"];
    printf("setValue:forKey: duration: duration %g, valueForKey: %g\n", [a duration],
           [[a valueForKey:@"duration"] doubleValue]);
    [a setValue:@"free" forKey:@"someKey"];
    printf("any key: %s, unset key nil %d\n", [[a valueForKey:@"someKey"] UTF8String], [a valueForKey:@"other"] == nil);
    [a init];
    printf("init again keeps: speed %g, keyPath %s\n", [a speed], [[a keyPath] UTF8String]);

    CAKeyframeAnimation *k = [CAKeyframeAnimation animationWithKeyPath:@"opacity"];
    [k setValues:[NSArray arrayWithObject:@"v"]];
    [k setCalculationMode:nil];
    printf("keyframe: keyPath %s, values %u, calculationMode %s, additive %d\n", [[k keyPath] UTF8String],
           (unsigned)[[k values] count], nil_or([k calculationMode]), [k isAdditive]);
}

static void control_point(CAMediaTimingFunction *f, int i) {
    float v[2] = {-9, -9};
    [f getControlPointAtIndex:i values:v];
    printf(" %d:(%g, %g)", i, v[0], v[1]);
}
static void functions(void) {
    const char *names[] = {"linear", "easeIn", "easeOut", "easeInEaseOut", "default"};
    for (int n = 0; n < 5; n++) {
        CAMediaTimingFunction *f = [CAMediaTimingFunction functionWithName:[NSString stringWithUTF8String:names[n]]];
        printf("%s:", names[n]);
        for (int i = 0; i < 4; i++) control_point(f, i);
        printf("\n");
    }
    CAMediaTimingFunction *f = [CAMediaTimingFunction functionWithControlPoints:-0.5f :2 :1.5f :-1];
    printf("control points kept:");
    control_point(f, 1);
    control_point(f, 2);
    printf("\n");
    float v[2] = {-9, -9};
    @try {
        [f getControlPointAtIndex:4 values:v];
    } @catch (NSException *e) {
        printf("index 4: %s: %s; values untouched %d\n", [[e name] UTF8String], [[e reason] UTF8String],
               v[0] == -9 && v[1] == -9);
    }
    NSString *bad[] = {@"EaseIn", nil};
    for (int i = 0; i < 2; i++) {
        @try {
            [CAMediaTimingFunction functionWithName:bad[i]];
        } @catch (NSException *e) {
            printf("name %s: %s: [%s]\n", bad[i] ? [bad[i] UTF8String] : "nil", [[e name] UTF8String],
                   [[e reason] UTF8String]);
        }
    }
    unsigned before = rc(f);
    id c = [f copy];
    printf("copy: same object %d, count +%u\n", c == f, rc(f) - before);
    [c release];
    CAMediaTimingFunction *bare = [[CAMediaTimingFunction alloc] init];
    printf("uninitialised:");
    control_point(bare, 1);
    control_point(bare, 2);
    printf("\n");
    [bare release];
    CAMediaTimingFunction *made = [[CAMediaTimingFunction alloc] initWithControlPoints:0.1f :0.2f :0.3f :0.4f];
    printf("initWithControlPoints:");
    control_point(made, 2);
    printf("\n");
    [made release];
}

int main(void) {
    @autoreleasepool {
        objects();
        functions();
    }
    return 0;
}
