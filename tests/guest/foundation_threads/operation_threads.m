/* Operations whose work or completion runs on threads of their own: the completion block on a
   secondary thread, so a main thread that waits for it is released; addOperations:...YES on the
   main thread returning once operations finish on their queue's threads, plain and concurrent. */
#import <Foundation/Foundation.h>
#import <Foundation/NSKeyValue.h>
#include <stdio.h>

/* A concurrent operation: its own start hands the work to a thread of its own, which marks it
   finished through the observed keys. */
@interface Detached : NSOperation {
    BOOL executing_, finished_;
}
@end
@implementation Detached
- (BOOL)isConcurrent { return YES; }
- (BOOL)isExecuting { return executing_; }
- (BOOL)isFinished { return finished_; }
- (void)start {
    [self willChangeValueForKey:@"isExecuting"];
    executing_ = YES;
    [self didChangeValueForKey:@"isExecuting"];
    [NSThread detachNewThreadSelector:@selector(work) toTarget:self withObject:nil];
}
- (void)work {
    [NSThread sleepForTimeInterval:0.01];
    [self willChangeValueForKey:@"isExecuting"];
    [self willChangeValueForKey:@"isFinished"];
    executing_ = NO;
    finished_ = YES;
    [self didChangeValueForKey:@"isExecuting"];
    [self didChangeValueForKey:@"isFinished"];
}
@end

int main(void) {
    @autoreleasepool {
        NSCondition *condition = [[NSCondition alloc] init];
        __block int completed = 0, on_main = -1;
        NSBlockOperation *op = [NSBlockOperation blockOperationWithBlock:^{}];
        [op setCompletionBlock:^{
            [condition lock];
            on_main = [NSThread isMainThread];
            completed = 1;
            [condition signal];
            [condition unlock];
        }];
        [op start];
        [condition lock];
        while (!completed) [condition wait];
        [condition unlock];
        printf("completion while the main thread waits: ran %d, on the main thread %d\n", completed, on_main);

        NSOperationQueue *queue = [[NSOperationQueue alloc] init];
        __block int ran = 0;
        NSMutableArray *plain = [NSMutableArray array];
        for (int i = 0; i < 3; i++)
            [plain addObject:[NSBlockOperation blockOperationWithBlock:^{
                       [NSThread sleepForTimeInterval:0.005];
                       ran++;
                   }]];
        [queue setMaxConcurrentOperationCount:1];
        [queue addOperations:plain waitUntilFinished:YES];
        printf("addOperations: YES on the main thread, one at a time: ran %d, all finished %d\n", ran,
               [[plain objectAtIndex:0] isFinished] && [[plain objectAtIndex:1] isFinished] &&
                   [[plain objectAtIndex:2] isFinished]);

        Detached *detached = [[[Detached alloc] init] autorelease];
        [queue addOperations:[NSArray arrayWithObject:detached] waitUntilFinished:YES];
        printf("addOperations: YES with a concurrent operation: finished %d\n", [detached isFinished]);
        [queue release];
        [condition release];
    }
    return 0;
}
