/* The root classes: allocation, descriptions, introspection, the performSelector family and
   the key-value entry points. */
#import <Foundation/Foundation.h>
#include <stdio.h>
#include <string.h>
#include <objc/message.h>

@interface NSObject (Extra)
- (NSString *)debugDescription;
- (void)performSelectorOnMainThread:(SEL)s withObject:(id)o waitUntilDone:(BOOL)w;
- (void)performSelector:(SEL)s onThread:(id)t withObject:(id)o waitUntilDone:(BOOL)w;
+ (void)cancelPreviousPerformRequestsWithTarget:(id)t;
+ (void)cancelPreviousPerformRequestsWithTarget:(id)t selector:(SEL)s object:(id)o;
- (id)valueForKey:(NSString *)key;
- (void)setValue:(id)value forKey:(NSString *)key;
@end

@interface Custom : NSObject {
@public
    id _title;
    id note;
}
- (long long)wide;
- (id)title;
@end

static int g_alloc_with_zone;

@implementation Custom
+ (id)allocWithZone:(NSZone *)zone {
    g_alloc_with_zone++;
    printf("allocWithZone: zone %p\n", zone);
    return [super allocWithZone:zone];
}
- (long long)wide { return 0x1122334455667788LL; }
- (id)title { return _title; }
- (void)ping:(id)arg { printf("ping with %s\n", [[arg description] UTF8String]); }
@end

@interface Tracked : NSObject
@end
@implementation Tracked
- (id)retain { printf("retain Tracked\n"); return [super retain]; }
- (oneway void)release { printf("release Tracked\n"); [super release]; }
@end

static int matches_address(NSString *s, const char *cls, id obj) {
    char want[96];
    snprintf(want, sizeof want, "<%s: %p>", cls, obj);
    return strcmp([s UTF8String], want) == 0;
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSObject *o = [[NSObject alloc] init];
    NSObject *n = [NSObject new];
    printf("alloc/init count %u, new count %u, size %u\n", (unsigned)[o retainCount], (unsigned)[n retainCount],
           (unsigned)class_getInstanceSize([o class]));
    printf("description %d, debugDescription %d, class description %s\n", matches_address([o description], "NSObject", o),
           matches_address([o debugDescription], "NSObject", o), [[NSString description] UTF8String]);
    printf("hash is the address %d, isEqual self %d, other %d, nil %d\n", [o hash] == (NSUInteger)o, [o isEqual:o],
           [o isEqual:n], [o isEqual:nil]);

    Custom *c = [[Custom alloc] init];
    int sent = g_alloc_with_zone;
    [[[NSObject alloc] init] autorelease];
    printf("custom allocWithZone: sent %d time(s); NSObject alloc sent it %d more\n", sent, g_alloc_with_zone - sent);
    printf("isKindOfClass: own %d, super %d, subclass %d, nil %d; isMemberOfClass: own %d, super %d\n",
           [c isKindOfClass:[Custom class]], [c isKindOfClass:[NSObject class]], [o isKindOfClass:[Custom class]],
           [c isKindOfClass:nil], [c isMemberOfClass:[Custom class]], [c isMemberOfClass:[NSObject class]]);
    printf("isSubclassOfClass: %d %d, superclass %s\n", [Custom isSubclassOfClass:[NSObject class]],
           [NSObject isSubclassOfClass:[Custom class]], class_getName([Custom superclass]));
    printf("respondsToSelector: wide %d, missing %d; instancesRespond %d\n", [c respondsToSelector:@selector(wide)],
           [c respondsToSelector:@selector(missing)], [Custom instancesRespondToSelector:@selector(ping:)]);
    long long w = ((long long (*)(id, SEL, SEL))objc_msgSend)(c, @selector(performSelector:), @selector(wide));
    printf("performSelector: both halves %d\n", w == 0x1122334455667788LL);
    [c performSelector:@selector(ping:) withObject:@"one"];
    printf("methodForSelector: %d\n", [c methodForSelector:@selector(wide)] == class_getMethodImplementation([Custom class], @selector(wide)));
    @try {
        [c doesNotRecognizeSelector:@selector(foo:)];
    } @catch (NSException *e) {
        char want[96];
        snprintf(want, sizeof want, "-[Custom foo:]: unrecognized selector sent to instance %p", c);
        printf("%s, reason as expected %d\n", [[e name] UTF8String], strcmp([[e reason] UTF8String], want) == 0);
    }

    id proxy = [NSProxy alloc];
    printf("proxy isProxy %d, object isProxy %d, proxy description %d\n", [proxy isProxy], [o isProxy],
           matches_address([proxy description], "NSProxy", proxy));

    [c performSelectorOnMainThread:@selector(ping:) withObject:@"at once" waitUntilDone:YES];
    [c performSelector:@selector(ping:) onThread:nil withObject:@"same thread" waitUntilDone:YES];
    @try {
        [c performSelector:@selector(ping:) onThread:o withObject:nil waitUntilDone:YES];
    } @catch (NSException *e) {
        printf("gone thread: %s\n", [[e reason] UTF8String]);
    }
    Tracked *t = [[Tracked alloc] init];
    printf("-- queue two performs\n");
    [t performSelector:@selector(description) withObject:nil afterDelay:5];
    [t performSelector:@selector(hash) withObject:nil afterDelay:5];
    printf("-- cancel one\n");
    [NSObject cancelPreviousPerformRequestsWithTarget:t selector:@selector(hash) object:nil];
    printf("-- cancel the rest\n");
    [NSObject cancelPreviousPerformRequestsWithTarget:t];
    printf("-- done cancelling\n");

    c->_title = @"Title";
    c->note = @"old note";
    printf("valueForKey: accessor %s, ivar %s\n", [[c valueForKey:@"title"] UTF8String],
           [[c valueForKey:@"note"] UTF8String]);
    [c setValue:@"new note" forKey:@"note"];
    printf("setValue:forKey: %s\n", [c->note UTF8String]);
    @try {
        [c valueForKey:@"nothing"];
    } @catch (NSException *e) {
        char want[160];
        snprintf(want, sizeof want, "[<Custom %p> valueForUndefinedKey:]: this class is not key value coding-compliant for the key nothing.", c);
        printf("%s, reason as expected %d\n", [[e name] UTF8String], strcmp([[e reason] UTF8String], want) == 0);
    }
    NSAutoreleasePool *inner = [[NSAutoreleasePool alloc] init];
    [t retain];
    [inner addObject:t];
    printf("-- draining the pool the object was added to\n");
    [inner drain];
    printf("-- drained\n");
    [t release];
    [c release];
    [n release];
    [o release];
    [pool drain];
    return 0;
}
