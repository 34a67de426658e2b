/* A registered URL protocol that does not override startLoading stops the emulation when the
   queued startLoading runs, after initWithRequest:delegate: has returned. */
#import <Foundation/Foundation.h>
#import <Foundation/NSURLLoading.h>
#include <stdio.h>

@interface Lazy : NSURLProtocol
@end
@implementation Lazy
+ (BOOL)canInitWithRequest:(NSURLRequest *)r { return YES; }
@end

int main(void) {
    @autoreleasepool {
        [NSURLProtocol registerClass:[Lazy class]];
        NSURLRequest *r = [NSURLRequest requestWithURL:[NSURL URLWithString:@"http://h/"]];
        NSURLConnection *c = [[NSURLConnection alloc] initWithRequest:r delegate:nil];
        printf("returned %d\n", c != nil);
        fflush(stdout);
        [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.02]];
        printf("not reached\n");
    }
    return 0;
}
