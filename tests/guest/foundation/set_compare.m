/* The later set comparisons: equal and subset tests by member equality, and intersectSet:. */
#import <Foundation/Foundation.h>
#include <stdio.h>

static NSString *fresh(const char *s) { return [NSString stringWithUTF8String:s]; }

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSSet *ab = [NSSet setWithObjects:fresh("a"), fresh("b"), nil];
    NSSet *ba = [NSSet setWithObjects:fresh("b"), fresh("a"), nil];
    NSSet *abc = [NSSet setWithObjects:@"a", @"b", @"c", nil];
    NSSet *empty = [NSSet set];
    printf("equal: same members %d, nil %d, superset %d, empty/empty %d\n", [ab isEqualToSet:ba],
           [ab isEqualToSet:nil], [ab isEqualToSet:abc], [empty isEqualToSet:[NSSet set]]);
    printf("subset: of superset %d, of self %d, superset of subset %d, empty of nil %d, of nil %d\n",
           [ab isSubsetOfSet:abc], [ab isSubsetOfSet:ab], [abc isSubsetOfSet:ab], [empty isSubsetOfSet:nil],
           [ab isSubsetOfSet:nil]);
    NSMutableSet *m = [NSMutableSet setWithObjects:@"a", @"b", @"c", nil];
    [m intersectSet:[NSSet setWithObjects:fresh("c"), fresh("a"), fresh("z"), nil]];
    printf("intersect: %d members, a %d, b %d, c %d\n", (int)[m count], [m containsObject:@"a"],
           [m containsObject:@"b"], [m containsObject:@"c"]);
    [m intersectSet:nil];
    printf("intersect nil: %d members\n", (int)[m count]);
    [pool drain];
    return 0;
}
