/* A nil comparator block stops the emulation before any comparison. */
#import "cases.h"

int main(void) {
    printf("before\n");
    NSArray *a = [NSArray arrayWithObjects:@"b", @"a", nil];
    [a sortedArrayUsingComparator:nil];
    printf("after\n");
    return 0;
}
