/* A predicate made without a constructor stops the emulation when used. */
#import "cases.h"

int main(void) {
    printf("before\n");
    fflush(stdout);
    NSPredicate *p = [[NSPredicate alloc] init];
    [p evaluateWithObject:@"x"];
    printf("after\n");
    return 0;
}
