/* Missed resources under --trace: one trace line each, with the subdirectory between the slashes. */
#import <Foundation/Foundation.h>
#include <stdio.h>

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSBundle *main = [NSBundle mainBundle];
    printf("%s\n", [main pathForResource:@"Localizable" ofType:@"strings"] ? "found" : "nil");
    printf("%s\n", [main pathForResource:@"x" ofType:@"txt" inDirectory:@"Folder"] ? "found" : "nil");
    [pool release];
    return 0;
}
