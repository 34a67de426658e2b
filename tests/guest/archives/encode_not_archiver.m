/* A Foundation value's encodeWithCoder: writes into a keyed archiver only; any other coder ends
   the run. */
#import "archive.h"

int main(void) {
    printf("before\n");
    fflush(stdout);
    id a = [NSArray arrayWithObject:@"x"];
    [a encodeWithCoder:[[NSCoder alloc] init]];
    printf("after\n");
    return 0;
}
