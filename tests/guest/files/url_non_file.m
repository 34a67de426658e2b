/* A URL-taking file-manager method given a non-file URL stops. */
#import <Foundation/Foundation.h>
#import <Foundation/NSKeyValue.h>
#include <stdio.h>

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    printf("before\n");
    fflush(stdout);
    [[NSFileManager defaultManager] removeItemAtURL:[NSURL URLWithString:@"http://h/x"] error:NULL];
    printf("after\n");
    [pool release];
    return 0;
}
