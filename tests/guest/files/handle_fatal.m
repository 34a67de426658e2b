/* File handles on descriptors other than the standard streams. */
#import <Foundation/Foundation.h>
#include <stdio.h>

int main(void) {
    printf("before\n");
    fflush(stdout);
#if defined(FATAL_descriptor_3)
    [[NSFileHandle alloc] initWithFileDescriptor:3];
#else
    [[NSFileHandle alloc] initWithFileDescriptor:-1 closeOnDealloc:NO];
#endif
    printf("after\n");
    return 0;
}
