/* The block methods of the collections and of NSString: stop flags, reverse order, enumeration at
   indexes, the binary search, stable sorting, tests that select elements and line enumeration. */
#import <Foundation/Foundation.h>
#import <Foundation/NSAdditions.h>
#include <stdio.h>
#include "cases.h"

static NSNumber *num(int v) { return [NSNumber numberWithInt:v]; }

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSArray *abc = [NSArray arrayWithObjects:@"a", @"b", @"c", nil];

    __block int calls = 0;
    NSUInteger first = [abc indexOfObjectPassingTest:^BOOL(id obj, NSUInteger idx, BOOL *stop) {
        calls++;
        *stop = YES;
        return NO;
    }];
    printf("index test, stop on first call: %d calls, %d\n", calls, (int)first);
    calls = 0;
    first = [abc indexOfObjectPassingTest:^BOOL(id obj, NSUInteger idx, BOOL *stop) {
        calls++;
        return [obj isEqual:@"b"];
    }];
    printf("index test, b: %d after %d calls\n", (int)first, calls);

    calls = 0;
    NSIndexSet *kept = [abc indexesOfObjectsPassingTest:^BOOL(id obj, NSUInteger idx, BOOL *stop) {
        calls++;
        if (idx == 1) *stop = YES;
        return idx != 0;
    }];
    printf("index-set test: %d indexes, first %d, after %d calls\n", (int)[kept count], (int)[kept firstIndex],
           calls);

    NSMutableString *order = [NSMutableString string];
    void (^visit)(id, NSUInteger, BOOL *) = ^(id obj, NSUInteger idx, BOOL *stop) {
        [order appendFormat:@"%d", (int)idx];
    };
    [abc enumerateObjectsWithOptions:NSEnumerationReverse usingBlock:visit];
    [order appendString:@" "];
    [abc enumerateObjectsWithOptions:NSEnumerationConcurrent usingBlock:visit];
    printf("options 2 and 1: %s\n", [order UTF8String]);

    [order setString:@""];
    NSMutableIndexSet *some = [NSMutableIndexSet indexSet];
    [some addIndex:0];
    [some addIndex:2];
    [abc enumerateObjectsAtIndexes:some options:NSEnumerationReverse usingBlock:visit];
    [abc enumerateObjectsAtIndexes:nil options:0 usingBlock:visit];
    printf("at indexes {0, 2} reversed, then nil: %s\n", [order UTF8String]);
    [order setString:@""];
    [some addIndex:7];
    reason_of("at index 7 of 3", ^{ [abc enumerateObjectsAtIndexes:some options:0 usingBlock:visit]; });
    printf("visited before the exception: %s\n", [order UTF8String]);

    NSArray *sorted = [NSArray arrayWithObjects:num(1), num(3), num(3), num(3), num(5), nil];
    NSComparator compare = ^NSComparisonResult(id a, id b) { return [a compare:b]; };
    struct { int value; NSUInteger options; } searches[] = {
        {3, 0}, {3, 0x100}, {3, 0x200}, {3, 0x400}, {3, 0x500}, {4, 0x400}, {4, 0}, {0, 0x400}, {9, 0x600},
    };
    for (unsigned i = 0; i < sizeof searches / sizeof searches[0]; i++) {
        NSUInteger at = [sorted indexOfObject:num(searches[i].value) inSortedRange:NSMakeRange(0, 5)
                                      options:searches[i].options usingComparator:compare];
        printf("search %d options 0x%x: %d\n", searches[i].value, (unsigned)searches[i].options, (int)at);
    }
    calls = 0;
    reason_of("sorted range 2+4 of 5", ^{
        [sorted indexOfObject:num(3) inSortedRange:NSMakeRange(2, 4) options:0
              usingComparator:^NSComparisonResult(id a, id b) { calls++; return 0; }];
    });
    reason_of("sorted range wrapping", ^{
        [sorted indexOfObject:num(3) inSortedRange:NSMakeRange(4, 0xFFFFFFFF) options:0 usingComparator:compare];
    });
    printf("comparator calls before the range exceptions: %d\n", calls);

    NSArray *pairs = [NSArray arrayWithObjects:@"b1", @"a1", @"b2", @"a2", @"b3", nil];
    NSComparator by_letter = ^NSComparisonResult(id a, id b) {
        unichar x = [a characterAtIndex:0], y = [b characterAtIndex:0];
        return x < y ? NSOrderedAscending : x > y ? NSOrderedDescending : NSOrderedSame;
    };
    printf("stable sort: %s\n", [[[pairs sortedArrayUsingComparator:by_letter] componentsJoinedByString:@" "] UTF8String]);
    NSDictionary *ages = [NSDictionary dictionaryWithObjectsAndKeys:num(30), @"x", num(10), @"y", num(20), @"z", nil];
    printf("keys by value: %s\n",
           [[[ages keysSortedByValueUsingComparator:compare] componentsJoinedByString:@" "] UTF8String]);

    NSSet *old = [ages keysOfEntriesPassingTest:^BOOL(id key, id obj, BOOL *stop) { return [obj intValue] >= 20; }];
    printf("keys of entries >= 20: %d, x %d, z %d, class %s\n", (int)[old count], [old containsObject:@"x"],
           [old containsObject:@"z"], cls(old));
    calls = 0;
    NSSet *one = [ages keysOfEntriesPassingTest:^BOOL(id key, id obj, BOOL *stop) {
        calls++;
        *stop = YES;
        return YES;
    }];
    printf("keys of entries, stop at once: %d key, %d call\n", (int)[one count], calls);

    NSMutableSet *digits = [NSMutableSet setWithObjects:num(1), num(2), num(3), num(4), nil];
    __block int sum = 0;
    [digits enumerateObjectsUsingBlock:^(id obj, BOOL *stop) { sum += [obj intValue]; }];
    calls = 0;
    [digits enumerateObjectsWithOptions:NSEnumerationConcurrent usingBlock:^(id obj, BOOL *stop) {
        calls++;
        *stop = YES;
    }];
    printf("set enumeration: sum %d; stop: %d call\n", sum, calls);
    NSSet *even = [digits objectsPassingTest:^BOOL(id obj, BOOL *stop) { return [obj intValue] % 2 == 0; }];
    NSSet *big = [digits objectsWithOptions:0 passingTest:^BOOL(id obj, BOOL *stop) {
        [digits removeAllObjects];
        return [obj intValue] > 2;
    }];
    printf("set tests: even %d (2 %d, 4 %d, class %s), > 2 while emptying the set %d\n", (int)[even count],
           [even containsObject:num(2)], [even containsObject:num(4)], cls(even), (int)[big count]);

    NSString *texts[] = {@"a\r\nb\n", @"\n", @"", @"x\n\ny", @"last\r"};
    for (unsigned i = 0; i < sizeof texts / sizeof texts[0]; i++) {
        NSMutableString *out = [NSMutableString string];
        [texts[i] enumerateLinesUsingBlock:^(NSString *line, BOOL *stop) { [out appendFormat:@"[%@]", line]; }];
        printf("lines %u: %s\n", i, [out UTF8String]);
    }
    calls = 0;
    [@"1\n2\n3" enumerateLinesUsingBlock:^(NSString *line, BOOL *stop) {
        calls++;
        *stop = [line isEqual:@"2"];
    }];
    printf("lines, stop at 2: %d calls\n", calls);

    [pool drain];
    return 0;
}
