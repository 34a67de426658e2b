/* NSIndexPath from the app's side: the three constructors, the readers, equality, hashes, order,
   descriptions, subclasses and autorelease. One line per case. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <string.h>

@interface MyPath : NSIndexPath
@end
@implementation MyPath
- (void)dealloc {
    printf("MyPath dealloc\n");
    [super dealloc];
}
@end

static NSIndexPath *path(const NSUInteger *v, NSUInteger n) { return [NSIndexPath indexPathWithIndexes:v length:n]; }

static const char *order(NSComparisonResult r) { return r < 0 ? "ascending" : r > 0 ? "descending" : "same"; }

static void describe(const char *label, NSIndexPath *p) {
    char head[64];
    snprintf(head, sizeof head, "<NSIndexPath 0x%x> ", (unsigned)(uintptr_t)p);
    const char *d = [[p description] UTF8String];
    size_t n = strlen(head);
    printf("%s: head %s, tail \"%s\"\n", label, strncmp(d, head, n) == 0 ? "ok" : d, d + n);
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    NSIndexPath *p = [NSIndexPath indexPathForRow:5 inSection:2];
    printf("row 5 section 2: section %u row %u length %u at 0 %u at 1 %u at 2 %08x\n", p.section, p.row,
           p.length, [p indexAtPosition:0], [p indexAtPosition:1], [p indexAtPosition:2]);
    NSIndexPath *one = [NSIndexPath indexPathWithIndex:7];
    printf("index 7: section %u row %u length %u\n", one.section, one.row, one.length);
    NSIndexPath *empty = [NSIndexPath indexPathWithIndexes:NULL length:0];
    NSIndexPath *empty2 = [NSIndexPath indexPathWithIndexes:(const NSUInteger *)0x1234 length:0];
    printf("empty: length %u section %u row %u hash %u, any pointer %u\n", empty.length, empty.section, empty.row,
           [empty hash], [empty2 hash]);
    describe("empty description", empty);
    describe("[2, 5] description", p);
    NSUInteger three[] = {4, 0, 4000000000u};
    describe("three description", path(three, 3));

    NSUInteger a12[] = {1, 2}, a120[] = {1, 2, 0}, a13[] = {1, 3}, a00[] = {0, 0}, big[] = {0xFFFFFFFFu}, zero[] = {0};
    NSIndexPath *x = path(a12, 2), *y = [NSIndexPath indexPathForRow:2 inSection:1];
    printf("[1, 2] twice: distinct %d equal %d hashes %u %u\n", x != y, [x isEqual:y], [x hash], [y hash]);
    printf("[0, 0] hash %u\n", [path(a00, 2) hash]);
    printf("[1, 2] vs [1, 2, 0]: equal %d, %s\n", [x isEqual:path(a120, 3)], order([x compare:path(a120, 3)]));
    printf("[1, 3] vs [1, 2, 0]: %s; [1, 2, 0] vs [1, 2]: %s; same: %s\n", order([path(a13, 2) compare:path(a120, 3)]),
           order([path(a120, 3) compare:x]), order([x compare:y]));
    printf("[0xFFFFFFFF] vs [0]: %s\n", order([path(big, 1) compare:path(zero, 1)]));
    printf("isEqual nil %d, string %d, empty vs empty %d\n", [x isEqual:nil], [x isEqual:@"[1, 2]"],
           [empty isEqual:empty2]);
    printf("compare nil: non-empty %s, empty %s\n", order([x compare:nil]), order([empty compare:nil]));
    id c = [x copy];
    printf("copy is the same object %d, retain count %u\n", c == x, [x retainCount]);
    [c release];

    NSIndexPath *kept;
    NSAutoreleasePool *inner = [[NSAutoreleasePool alloc] init];
    MyPath *m = (MyPath *)[MyPath indexPathForRow:3 inSection:9];
    printf("subclass: %s section %u row %u\n", object_getClassName(m), m.section, m.row);
    printf("subclass with index: %s\n", object_getClassName([MyPath indexPathWithIndex:1]));
    kept = [[MyPath indexPathWithIndexes:a13 length:2] retain];
    printf("popping\n");
    [inner release];
    printf("kept survives: %u %u retain count %u\n", kept.section, kept.row, [kept retainCount]);
    [kept release];
    printf("done\n");
    [pool release];
    return 0;
}
