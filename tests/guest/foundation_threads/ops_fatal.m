/* Waiting on the main thread for work that only the main thread could run. */
#import <Foundation/Foundation.h>
#include <stdio.h>

int main(void) {
    printf("before\n");
    fflush(stdout);
    NSBlockOperation *op = [NSBlockOperation blockOperationWithBlock:^{ printf("ran\n"); }];
    [[NSOperationQueue mainQueue] addOperation:op];
#if defined(FATAL_wait_main_queue)
    [op waitUntilFinished];
#else
    [[NSOperationQueue mainQueue] addOperations:[NSArray arrayWithObject:[NSBlockOperation blockOperationWithBlock:^{}]]
                              waitUntilFinished:YES];
#endif
    printf("after\n");
    return 0;
}
