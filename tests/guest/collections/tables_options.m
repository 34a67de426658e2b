/* An options word the hash tables do not implement stops the emulation. */
#import "cases.h"

int main(void) {
    printf("before\n");
    fflush(stdout);
    [NSHashTable hashTableWithOptions:3];
    printf("after\n");
    return 0;
}
