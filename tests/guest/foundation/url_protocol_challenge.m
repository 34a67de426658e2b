/* A URL protocol that hands its client an authentication challenge stops the emulation: the
   client forwards none. */
#import <Foundation/Foundation.h>
#import <Foundation/NSURLLoading.h>
#include <stdio.h>

@interface Asking : NSURLProtocol
@end
@implementation Asking
+ (BOOL)canInitWithRequest:(NSURLRequest *)r { return YES; }
- (void)startLoading {
    printf("startLoading\n");
    fflush(stdout);
    [[self client] URLProtocol:self didReceiveAuthenticationChallenge:nil];
    printf("not reached\n");
}
- (void)stopLoading {}
@end

int main(void) {
    @autoreleasepool {
        [NSURLProtocol registerClass:[Asking class]];
        NSURLRequest *r = [NSURLRequest requestWithURL:[NSURL URLWithString:@"http://h/"]];
        [[[NSURLConnection alloc] initWithRequest:r delegate:nil] autorelease];
        [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.02]];
    }
    return 0;
}
