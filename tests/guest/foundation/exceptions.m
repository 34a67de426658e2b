/* NSException's constructors and raising, and the assertion handler's reasons. */
#import <Foundation/Foundation.h>
#include <stdio.h>
#include <string.h>

@interface Checker : NSObject
- (void)check:(int)x;
@end
@implementation Checker
- (void)check:(int)x { NSAssert(x == 0, @"x is %d", x); }
@end
@interface MyHandler : NSAssertionHandler
@end
@implementation MyHandler
@end

static void c_check(int x) { NSCAssert(x == 0, @"c %d", x); }

#include <mach/mach.h>
#include <stdlib.h>

/* The guest heap's bytes in use (held above the task's floor by a big block). */
static unsigned heap_in_use(void) {
    struct task_basic_info info;
    mach_msg_type_number_t count = TASK_BASIC_INFO_COUNT;
    task_info(mach_task_self(), TASK_BASIC_INFO, (task_info_t)&info, &count);
    return (unsigned)info.resident_size;
}

static const char *text(NSString *s) { return s ? [s UTF8String] : "nil"; }
static const char *tail(NSString *s) {
    const char *t = [s UTF8String], *c = strrchr(t, '/');
    return c ? c + 1 : t;
}

static void raise_with(NSString *name, NSString *format, ...) {
    va_list ap;
    va_start(ap, format);
    [NSException raise:name format:format arguments:ap];
    va_end(ap);
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    printf("class handler %s\n", [NSStringFromClass([[MyHandler currentHandler] class]) UTF8String]);
    printf("same handler %d\n", [NSAssertionHandler currentHandler] == [MyHandler currentHandler]);

    NSString *name = [NSString stringWithUTF8String:"NSRangeException"];
    @try {
        [NSException raise:name format:@"index %d", 5];
    } @catch (NSException *e) {
        printf("raise:format: %s / %s / info %s / new name %d\n", text([e name]), text([e reason]),
               [e userInfo] ? "set" : "nil", [e name] != name);
    }
    @try {
        [NSException raise:@"X" format:nil];
    } @catch (NSException *e) {
        printf("nil format: [%s]\n", text([e reason]));
    }
    NSException *plain = [[NSException alloc] init];
    printf("no state: %s %s %s\n", text([plain name]), text([plain reason]), text([plain description]));
    NSException *made = [NSException exceptionWithName:@"N" reason:@"R" userInfo:nil];
    printf("description is reason %d\n", [made description] == [made reason]);
    NSArray *a = [made callStackSymbols], *b = [made callStackSymbols];
    printf("call stacks: %u %u distinct %d\n", (unsigned)[a count], (unsigned)[b count], a != b);
    @try {
        [made raise];
    } @catch (NSException *e) {
        printf("raise throws the receiver %d\n", e == made);
    }
    [plain release];

    @try {
        [[Checker new] check:3];
    } @catch (NSException *e) {
        printf("NSAssert: %s: %s\n", text([e name]), tail([e reason]));
    }
    @try {
        c_check(4);
    } @catch (NSException *e) {
        printf("NSCAssert: %s\n", tail([e reason]));
    }
    @try {
        [[NSAssertionHandler currentHandler] handleFailureInMethod:@selector(run) object:nil file:@"t.m"
                                                        lineNumber:-1 description:nil];
    } @catch (NSException *e) {
        printf("nil object and description: [%s]\n", text([e reason]));
    }
    @try {
        [[NSAssertionHandler currentHandler] handleFailureInFunction:@"f" file:nil lineNumber:7
                                                          description:@"%@!", @"obj"];
    } @catch (NSException *e) {
        printf("function: [%s]\n", text([e reason]));
    }

    @try {
        raise_with(@"Listed", @"%d of %@", 3, @"four");
    } @catch (NSException *e) {
        printf("raise:format:arguments: %s: [%s]\n", text([e name]), text([e reason]));
    }
    NSException *coded = [NSException exceptionWithName:@"Coded" reason:@"why"
                                               userInfo:[NSDictionary dictionaryWithObject:@"v" forKey:@"k"]];
    NSException *back = [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:coded]];
    NSException *copied = [coded copy];
    printf("copy is itself %d; archived and read back: %s %s [%s] %s\n", copied == coded,
           class_getName(object_getClass(back)), text([back name]), text([back reason]),
           text([[back userInfo] objectForKey:@"k"]));
    [copied release];

    char *volatile floor_block = malloc(16 << 20);
    NSException *kept = [[NSException alloc] initWithName:@"Kept" reason:@"again" userInfo:nil];
    @try { @throw kept; } @catch (NSException *e) {}
    unsigned before = heap_in_use();
    for (int i = 0; i < 1000; i++) {
        @try {
            @throw kept;
        } @catch (NSException *e) {
            @try { @throw; } @catch (NSException *again) {}
        }
    }
    printf("1000 exceptions caught and rethrown: the heap where it was %d\n", heap_in_use() == before);
    [kept release];
    free(floor_block);
    [pool drain];
    return 0;
}
