/* Guest SDK: operations and operation queues. */
#ifndef _VH_NSOPERATIONQUEUE_H
#define _VH_NSOPERATIONQUEUE_H
#include <Foundation/Foundation.h>

/* Operations wrap units of work, and a queue uses their readiness and priority to decide what to
   start next. An operation becomes ready once its dependencies have finished, and the queue then
   runs it within its concurrency limit. Cancelling sets a flag that running work must check for
   itself. Add dependencies before queueing, and avoid cycles, which leave their members waiting
   for ever. */
@class NSArray, NSInvocation;

/* Orders ready operations within one queue, with 0 as normal. It does not replace a dependency: a
   low operation that is ready can start before a very high one that is not. */
typedef NSInteger NSOperationQueuePriority;
enum {
    NSOperationQueuePriorityVeryLow = -8,
    NSOperationQueuePriorityLow = -4,
    NSOperationQueuePriorityNormal = 0,
    NSOperationQueuePriorityHigh = 4,
    NSOperationQueuePriorityVeryHigh = 8
};

@interface NSOperation : NSObject
- (void)start;
- (void)main;
- (void)cancel;
- (BOOL)isCancelled;
- (BOOL)isExecuting;
- (BOOL)isFinished;
- (BOOL)isConcurrent;
- (BOOL)isReady;
- (void)addDependency:(NSOperation *)op;
- (void)removeDependency:(NSOperation *)op;
- (NSArray *)dependencies;
- (NSOperationQueuePriority)queuePriority;
- (void)setQueuePriority:(NSOperationQueuePriority)p;
- (void (^)(void))completionBlock;
- (void)setCompletionBlock:(void (^)(void))block;
- (void)waitUntilFinished;
@end

@interface NSInvocationOperation : NSOperation
- (id)initWithTarget:(id)target selector:(SEL)sel object:(id)arg;
- (id)initWithInvocation:(NSInvocation *)inv;
- (NSInvocation *)invocation;
- (id)result;
@end

@interface NSBlockOperation : NSOperation
+ (id)blockOperationWithBlock:(void (^)(void))block;
- (void)addExecutionBlock:(void (^)(void))block;
- (NSArray *)executionBlocks;
@end

@interface NSOperationQueue : NSObject
+ (NSOperationQueue *)mainQueue;
+ (NSOperationQueue *)currentQueue;
- (void)addOperation:(NSOperation *)op;
- (void)addOperationWithBlock:(void (^)(void))block;
- (void)addOperations:(NSArray *)ops waitUntilFinished:(BOOL)wait;
- (NSArray *)operations;
- (NSUInteger)operationCount;
- (NSInteger)maxConcurrentOperationCount;
- (void)setMaxConcurrentOperationCount:(NSInteger)count;
- (BOOL)isSuspended;
- (void)setSuspended:(BOOL)suspended;
- (NSString *)name;
- (void)setName:(NSString *)name;
- (void)cancelAllOperations;
- (void)waitUntilAllOperationsAreFinished;
@end
#endif
