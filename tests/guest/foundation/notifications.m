/* The notification center: delivery order, registrations that come and go during a post, filters. */
#import <Foundation/Foundation.h>
#include <stdio.h>
#include <sys/time.h>

static NSNotificationCenter *center;
static NSString *name(const char *s) { return [NSString stringWithUTF8String:s]; }

@interface Obs : NSObject {
@public
    const char *tag;
    int removeSelf, addOther;
}
@end
@implementation Obs
- (void)note:(NSNotification *)n {
    printf(" %s(%s)", tag, [[n name] UTF8String]);
    if (removeSelf) [center removeObserver:self];
    if (addOther) {
        addOther = 0;
        Obs *late = [Obs new];
        late->tag = "late";
        [center addObserver:late selector:@selector(note:) name:@"A" object:nil];
    }
}
- (void)other:(NSNotification *)n {
    printf(" %s-other(%s)", tag, [[n name] UTF8String]);
    [center removeObserver:self name:@"A" object:nil];
}
@end

static Obs *obs(const char *tag) {
    Obs *o = [Obs new];
    o->tag = tag;
    return o;
}
static void post(const char *label, NSString *n, id sender) {
    printf("%s:", label);
    [center postNotificationName:n object:sender];
    printf("\n");
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    center = [NSNotificationCenter defaultCenter];
    printf("default center is one object %d\n", center == [NSNotificationCenter defaultCenter]);
    Obs *a = obs("a"), *b = obs("b"), *c = obs("c"), *all = obs("all");
    b->removeSelf = 1;
    c->addOther = 1;
    [center addObserver:a selector:@selector(note:) name:@"A" object:nil];
    [center addObserver:b selector:@selector(note:) name:@"A" object:nil];
    [center addObserver:c selector:@selector(note:) name:@"A" object:nil];
    [center addObserver:all selector:@selector(note:) name:nil object:nil];
    post("first post", @"A", nil);
    post("second post", @"A", nil);
    post("other name", @"B", nil);

    NSObject *x = [NSObject new], *y = [NSObject new];
    Obs *fx = obs("fx");
    [center addObserver:fx selector:@selector(note:) name:@"T" object:x];
    post("sender x", @"T", x);
    post("sender y", @"T", y);
    post("nil sender", @"T", nil);

    [center removeObserver:all];
    [center removeObserver:a name:@"A" object:nil];
    Obs *keep = obs("keep");
    [center addObserver:keep selector:@selector(note:) name:nil object:nil];
    [center addObserver:keep selector:@selector(note:) name:@"A" object:nil];
    [center removeObserver:keep name:@"A" object:nil];
    post("after removals", @"A", nil);
    [center removeObserver:keep];

    __block int calls = 0;
    id token = [center addObserverForName:@"K" object:nil queue:nil usingBlock:^(NSNotification *n) {
        calls++;
        printf(" block(%s)", [[n name] UTF8String]);
    }];
    post("block", @"K", nil);
    [center removeObserver:token];
    post("block removed", @"K", nil);
    printf("block calls %d\n", calls);

    NSNotificationCenter *mine = [[NSNotificationCenter alloc] init];
    Obs *shared = obs("shared");
    [mine addObserver:shared selector:@selector(note:) name:@"S" object:nil];
    post("through the default center", @"S", nil);
    [center removeObserver:shared];

    /* Two registrations of one observer and selector; the first delivery removes the one for the
       mutable name, and the name test of the second snapshot entry still compares a live filter. */
    NSMutableString *mutableName = [[name("A") mutableCopy] autorelease];
    Obs *twice = obs("twice");
    [center removeObserver:c];
    [center addObserver:twice selector:@selector(other:) name:mutableName object:nil];
    [center addObserver:twice selector:@selector(other:) name:@"Z" object:nil];
    post("mutable name", name("A"), nil);
    post("mutable name again", name("A"), nil);
    post("the other name", @"Z", nil);

    NSNotification *n = [NSNotification notificationWithName:@"N" object:x];
    printf("notification %s sender %d info %d\n", [[n name] UTF8String], [n object] == x, [n userInfo] == nil);
    Obs *missing = obs("missing");
    [center addObserver:missing selector:@selector(nope:) name:@"M" object:nil];
    @try {
        post("unimplemented selector", @"M", nil);
    } @catch (NSException *e) {
        printf(" raised %s\n", [[e name] UTF8String]);
    }

    /* A post costs the same for each observer however many there are. */
    __block int many = 0;
    for (int i = 0; i < 100000; i++)
        [center addObserverForName:@"Many" object:nil queue:nil usingBlock:^(NSNotification *n) { many++; }];
    struct timeval t0, t1;
    gettimeofday(&t0, NULL);
    [center postNotificationName:@"Many" object:nil];
    gettimeofday(&t1, NULL);
    double seconds = (t1.tv_sec - t0.tv_sec) + (t1.tv_usec - t0.tv_usec) / 1e6;
    printf("100000 block observers: %d calls, within 3 s %d\n", many, seconds < 3.0);
    [pool drain];
    return 0;
}
