/* longjmp out of callbacks that host code calls, one case per process (run_cases.py names it in
 * Documents/case). Each case prints a line before and after the jump; a line with "not reached"
 * means an abandoned host call came back into guest code, and main's tail must print once. */
#import <Foundation/Foundation.h>
#include <setjmp.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "named_case.h"

static jmp_buf outer;
static sigjmp_buf outer_sig;
static int calls;

static int jumping_compare(const void *a, const void *b) {
    (void)a, (void)b;
    calls++;
    longjmp(outer, 7);
}

static void case_qsort(void) {
    int v[8] = {5, 3, 8, 1, 9, 2, 7, 4};
    int j = setjmp(outer);
    if (j == 0) {
        printf("before qsort\n");
        qsort(v, 8, sizeof v[0], jumping_compare);
        printf("qsort returned: not reached\n");
    }
    printf("after qsort: %d, comparator called %d\n", j, calls);
}

static void case_sort_block(void) {
    NSArray *a = [NSArray arrayWithObjects:@"c", @"a", @"b", nil];
    int j = _setjmp(outer);
    if (j == 0) {
        printf("before sort\n");
        NSArray *sorted = [a sortedArrayUsingComparator:^NSComparisonResult(id x, id y) {
            (void)x, (void)y;
            calls++;
            _longjmp(outer, 0);
            return NSOrderedSame;
        }];
        printf("sorted %u: not reached\n", (unsigned)[sorted count]);
    }
    printf("after sort: %d, block called %d\n", j, calls);
}

static void case_enumeration(void) {
    NSArray *a = [NSArray arrayWithObjects:@"x", @"y", @"z", nil];
    int j = setjmp(outer);
    if (j == 0) {
        printf("before enumeration\n");
        [a enumerateObjectsUsingBlock:^(id o, NSUInteger i, BOOL *stop) {
            (void)o, (void)stop;
            calls++;
            if (i == 1) longjmp(outer, 2);
        }];
        printf("enumeration returned: not reached\n");
    }
    printf("after enumeration: %d, block called %d\n", j, calls);
}

@interface Jumper : NSObject
- (void)fire:(NSTimer *)timer;
@end
@implementation Jumper
- (NSString *)description {
    calls++;
    longjmp(outer, 3);
    return @"not reached";
}
- (void)fire:(NSTimer *)timer {
    (void)timer;
    calls++;
    longjmp(outer, 4);
}
@end

static void case_description(void) {
    Jumper *o = [[Jumper alloc] init];
    int j = setjmp(outer);
    if (j == 0) {
        printf("before format\n");
        NSString *s = [NSString stringWithFormat:@"<%@>", o];
        printf("%s: not reached\n", [s UTF8String]);
    }
    printf("after format: %d, description called %d\n", j, calls);
    [o release];
}

static void case_timer(void) {
    Jumper *o = [[Jumper alloc] init];
    [NSTimer scheduledTimerWithTimeInterval:0 target:o selector:@selector(fire:) userInfo:nil repeats:NO];
    int j = setjmp(outer);
    if (j == 0) {
        printf("before run loop\n");
        [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:2]];
        printf("run loop returned: not reached\n");
    }
    printf("after run loop: %d, timer fired %d\n", j, calls);
    /* The abandoned firing is over: the one-shot timer does not fire again. */
    j = setjmp(outer);
    if (j == 0) [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.05]];
    printf("run loop again: %d, timer fired %d\n", j, calls);
    [o release];
}

static void on_signal(int sig) {
    calls++;
    siglongjmp(outer_sig, sig);
}

static void case_signal(void) {
    signal(SIGUSR1, on_signal);
    int j = sigsetjmp(outer_sig, 1);
    if (j == 0) {
        printf("before raise\n");
        raise(SIGUSR1);
        printf("raise returned: not reached\n");
    }
    printf("after raise: %d, handler called %d\n", j, calls);
}

/* A comparator that enumerates: the block jumps two host calls out, back to main. */
static int enumerating_compare(const void *a, const void *b) {
    (void)a, (void)b;
    calls++;
    [[NSArray arrayWithObject:@"only"] enumerateObjectsUsingBlock:^(id o, NSUInteger i, BOOL *stop) {
        (void)o, (void)i, (void)stop;
        longjmp(outer, 5);
    }];
    printf("enumeration returned to the comparator: not reached\n");
    return 0;
}

static void case_nested(void) {
    int v[4] = {4, 3, 2, 1};
    int j = setjmp(outer);
    if (j == 0) {
        printf("before nested\n");
        qsort(v, 4, sizeof v[0], enumerating_compare);
        printf("qsort returned: not reached\n");
    }
    printf("after nested: %d, comparator called %d\n", j, calls);
}

/* The jump leaves only the inner host call: the comparator goes on, and so does the sort. */
static jmp_buf inner;
static int landed;
static int middle_compare(const void *a, const void *b) {
    const int *volatile x = a, *volatile y = b;
    calls++;
    if (setjmp(inner) == 0) {
        [[NSArray arrayWithObject:@"only"] enumerateObjectsUsingBlock:^(id o, NSUInteger i, BOOL *stop) {
            (void)o, (void)i, (void)stop;
            longjmp(inner, 1);
        }];
        printf("enumeration returned to the comparator: not reached\n");
    } else {
        landed++;
    }
    return *x - *y;
}

static void case_nested_middle(void) {
    int v[6] = {6, 2, 5, 1, 4, 3};
    printf("before sort\n");
    qsort(v, 6, sizeof v[0], middle_compare);
    printf("after sort: %d %d %d %d %d %d, every comparison jumped %d\n", v[0], v[1], v[2], v[3], v[4], v[5],
           calls > 0 && landed == calls);
}

/* Jumps out of many callbacks in turn: the emulator's record of guest calls stays balanced. */
static void case_repeated(void) {
    int v[8] = {5, 3, 8, 1, 9, 2, 7, 4};
    int rounds = 0;
    for (int i = 0; i < 1000; i++) {
        if (setjmp(outer) == 0) qsort(v, 8, sizeof v[0], jumping_compare);
        else rounds++;
        if (sigsetjmp(outer_sig, 0) == 0) {
            signal(SIGUSR2, on_signal);
            raise(SIGUSR2);
        } else {
            rounds++;
        }
    }
    printf("rounds %d, callbacks %d\n", rounds, calls);
}

/* A buffer whose SP lies above every frame of an initialiser: no guest code runs there. */
static void case_forged(void) {}
static jmp_buf forged;
__attribute__((constructor)) static void forge_in_initialiser(void) {
    char name[64] = {0};
    if (!read_case_name(name, sizeof name) || strcmp(name, "forged") != 0) return;
    if (setjmp(forged) == 0) {
        ((int *)forged)[8] += 0x1000; /* the SP word */
        printf("before forged jump\n");
        fflush(stdout);
        longjmp(forged, 1);
    }
    printf("forged jump landed: not reached\n");
}

static const struct robust_case cases[] = {
    {"qsort", case_qsort},
    {"sort_block", case_sort_block},
    {"enumeration", case_enumeration},
    {"description", case_description},
    {"timer", case_timer},
    {"signal", case_signal},
    {"nested", case_nested},
    {"nested_middle", case_nested_middle},
    {"repeated", case_repeated},
    {"forged", case_forged},
};

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int ran = run_named_case(cases, sizeof cases / sizeof cases[0]);
    [pool release];
    if (!ran) return 3;
    printf("main's tail\n");
    return 0;
}
