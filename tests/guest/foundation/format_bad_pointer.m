/* A %s argument that is not a pointer ends the run through the printf engine's fatal path. */
#import <Foundation/Foundation.h>
#include <stdio.h>

int main(void) {
    printf("before\n");
    fflush(stdout);
    [NSString stringWithFormat:@"<%s>", (const char *)0x20];
    printf("after\n");
    return 0;
}
