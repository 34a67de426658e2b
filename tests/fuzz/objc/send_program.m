/* The guest side of the message-send fuzz target: fuzz_run reads a short program of one-byte
   operations (each with one operand byte) from fuzz_program and carries it out with ordinary
   compiled sends, so the sends take the paths an app's do (the fast paths, the calls answered in
   the CPU's hook) and host code calls back into guest code (sorts, blocks, notifications,
   dealloc). Every result goes into fuzz_log as numbers that do not depend on where anything
   lies in memory. The program owns every object it keeps in a slot, so no operation can reach a
   freed object; what it leaves is released at the end. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#import <Foundation/Foundation.h>

unsigned char fuzz_program[512];
int fuzz_log[2048];
static int log_used;

static void out(int v) {
    if (log_used < (int)(sizeof fuzz_log / sizeof fuzz_log[0])) fuzz_log[log_used++] = v;
}

@interface FzBase : NSObject {
  @public
    int value;
}
+ (id)withValue:(int)v;
- (int)value;
- (int)addTo:(int)x;
- (NSComparisonResult)compareValue:(FzBase *)other;
@end

@implementation FzBase
+ (id)withValue:(int)v {
    FzBase *b = [[[self alloc] init] autorelease];
    b->value = v;
    return b;
}
- (int)value { return value; }
- (int)addTo:(int)x { return value + x; }
- (NSComparisonResult)compareValue:(FzBase *)other {
    return value < other->value ? NSOrderedAscending : value > other->value ? NSOrderedDescending : NSOrderedSame;
}
- (BOOL)isEqual:(id)other { return [other isKindOfClass:[FzBase class]] && ((FzBase *)other)->value == value; }
- (NSUInteger)hash { return (NSUInteger)value; }
- (void)dealloc {
    out(0x0DEA0000 | (value & 0xFFFF));
    [super dealloc];
}
@end

@interface FzChild : FzBase
@end

@implementation FzChild
- (id)init {
    if ((self = [super init])) value = 1000;
    return self;
}
- (int)addTo:(int)x { return [super addTo:x] * 2; }
@end

static int value_of(id o);

@interface FzObserver : NSObject {
  @public
    int seen;
}
- (void)noticed:(NSNotification *)note;
@end

@implementation FzObserver
- (void)noticed:(NSNotification *)note {
    seen++;
    out(value_of([note object]));
}
@end

static int value_of(id o) { return [o isKindOfClass:[FzBase class]] ? [o value] : -1; }
static int compare_ints(const void *a, const void *b) { return *(const int *)a - *(const int *)b; }
static NSInteger by_value(id a, id b, void *context) {
    (void)context;
    return (NSInteger)[a value] - (NSInteger)[b value];
}

enum { kSlots = 8 };
static id slot[kSlots];

static void put(int i, id owned) {
    [slot[i] release];
    slot[i] = owned;
}

/* Whether the slot's object answers FzBase's methods (nil does: with 0). */
static BOOL base_or_nil(id o) { return !o || [o isKindOfClass:[FzBase class]]; }

/* One operation and its operand. */
static NSString *const kWords[4] = {@"alpha", @"beta", @"gamma", @"delta"};

static void step(unsigned op, unsigned arg, NSMutableArray *array, NSMutableArray *words, NSMutableDictionary *dict) {
    int i = arg % kSlots;
    id s = slot[i];
    switch (op % 27) {
        case 0: put(i, [[FzBase alloc] init]); ((FzBase *)slot[i])->value = (int)arg; break;
        case 1: put(i, [[FzChild alloc] init]); break;
        case 2: put(i, [[FzBase withValue:(int)arg * 3] retain]); break;          /* class method, autoreleased */
        case 3: if (base_or_nil(s)) out([s value]); break;                          /* nil receiver gives 0 */
        case 4: if (base_or_nil(s)) out([s addTo:(int)arg]); break;                 /* a super send in FzChild */
        case 5: put(i, [[NSNumber alloc] initWithInt:(int)arg]); break;             /* a host class */
        case 6: put(i, [[NSObject alloc] init]); break;                             /* NSObject's -init */
        case 7: put(i, [NSObject new]); put(i, nil); break;                         /* and its -dealloc */
        case 8: if (s && base_or_nil(s) && [array count] < 64) [array addObject:s]; out((int)[array count]); break;
        case 9: [array sortUsingSelector:@selector(compareValue:)]; break;          /* guest method from host code */
        case 10: [array sortUsingComparator:^NSComparisonResult(id a, id b) {
                     return [a value] < [b value] ? NSOrderedAscending : [a value] > [b value] ? NSOrderedDescending
                                                                                         : NSOrderedSame;
                 }];
                 break;
        case 11: [array sortUsingFunction:by_value context:NULL]; break;
        case 12: {
            __block int sum = 0;
            [array enumerateObjectsUsingBlock:^(id obj, NSUInteger idx, BOOL *stop) {
                sum += [obj value] * (int)(idx + 1);
                if (idx == arg % 16) *stop = YES;
            }];
            out(sum);
            break;
        }
        case 13: {
            FzObserver *o = [[FzObserver alloc] init];
            NSNotificationCenter *c = [NSNotificationCenter defaultCenter];
            [c addObserver:o selector:@selector(noticed:) name:@"FzNote" object:nil];
            [c postNotificationName:@"FzNote" object:s];
            if (arg & 1) [c postNotificationName:@"FzNote" object:nil];
            [c removeObserver:o];
            [c postNotificationName:@"FzNote" object:s];  /* nobody listens any more */
            out(o->seen);
            [o release];
            break;
        }
        case 14: [[s retain] autorelease]; break;
        case 15: out((int)[s retainCount] & 0xFF); break;
        case 16: if ([array count]) { out(value_of([array objectAtIndex:arg % [array count]])); [array removeObjectAtIndex:arg % [array count]]; } break;
        case 17: out((int)[array indexOfObject:s]); out([array containsObject:s]); break;  /* host calls -isEqual: */
        case 18: out([s respondsToSelector:@selector(addTo:)]); out([s isKindOfClass:[FzChild class]]); break;
        case 19: out(value_of([s performSelector:@selector(self)])); break;
        case 20: {
            int v[8];
            for (int k = 0; k < 8; k++) v[k] = (int)((arg * (k + 7)) % 13);
            qsort(v, 8, sizeof v[0], compare_ints);                                  /* a guest comparator */
            out(v[0] * 100 + v[7]);
            break;
        }
        case 21: {
            char *p = malloc(arg + 1);
            memset(p, (int)arg, arg + 1);
            out(p[arg]);
            free(p);
            break;
        }
        case 22: {
            @try {
                [s performSelector:@selector(fuzzNoSuchMethod)];
                out(1);
            } @catch (NSException *e) {
                out((int)[[e name] length]);
            }
            break;
        }
        case 23: {
            NSAutoreleasePool *inner = [[NSAutoreleasePool alloc] init];
            [FzBase withValue:(int)arg];
            [[FzChild withValue:(int)arg] addTo:1];
            [array makeObjectsPerformSelector:@selector(value)];
            [inner drain];
            break;
        }
        /* Host objects whose retain is a method of their own: leaf calls that send from host code,
           two in a row from different places. */
        case 24:
            if ([words count] < 64) {
                [words addObject:kWords[arg % 4]];
                [words addObject:kWords[(arg + 1) % 4]];
            }
            out((int)[words count]);
            break;
        case 25: [dict setObject:kWords[arg % 4] forKey:kWords[(arg / 4) % 4]]; out((int)[dict count]); break;
        case 26:
            out((int)[words indexOfObject:kWords[arg % 4]]);
            if ([words count]) [words removeLastObject];
            out((int)[[dict objectForKey:kWords[arg % 4]] length]);
            break;
    }
}

int fuzz_run(int length) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSMutableArray *array = [[NSMutableArray alloc] init], *words = [[NSMutableArray alloc] init];
    NSMutableDictionary *dict = [[NSMutableDictionary alloc] init];
    log_used = 0;
    if (length > (int)sizeof fuzz_program) length = (int)sizeof fuzz_program;
    for (int k = 0; k + 1 < length; k += 2) step(fuzz_program[k], fuzz_program[k + 1], array, words, dict);
    out((int)[array count]);
    out((int)[words count]);
    [array release];
    [words release];
    [dict release];
    for (int k = 0; k < kSlots; k++) put(k, nil);
    [pool drain];
    return log_used;
}

/* Run by itself, the program carries out a fixed program and prints its log. */
int main(void) {
    static const unsigned char program[] = {0, 1, 1, 2, 8, 1, 8, 2, 24, 0, 24, 1, 25, 5, 4, 2, 9, 0, 12, 3, 13, 1, 26, 1};
    memcpy(fuzz_program, program, sizeof program);
    int n = fuzz_run((int)sizeof program);
    for (int k = 0; k < n; k++) printf("%d%c", fuzz_log[k], k + 1 < n ? ' ' : '\n');
    return 0;
}
