/* -load of a bundle with an executable stops: loading code from bundles is not there. */
#import <Foundation/Foundation.h>
#include <stdio.h>

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSString *path = [[[NSBundle mainBundle] bundlePath] stringByAppendingPathComponent:@"Sub.bundle"];
    printf("before\n");
    fflush(stdout);
    [[NSBundle bundleWithPath:path] load];
    printf("after\n");
    [pool release];
    return 0;
}
