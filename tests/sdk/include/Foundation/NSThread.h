/* Guest SDK: threads. */
#ifndef _VH_NSTHREAD_H
#define _VH_NSTHREAD_H
#include <Foundation/Foundation.h>
#include <Foundation/NSDate.h>

/* Declares threads that run one selector on a target, or the body of an overridden main. A thread
   made with an init method stays idle until start, while the detach method and
   performSelectorInBackground:withObject: start one at once. */
@class NSMutableDictionary;

@interface NSThread : NSObject
+ (NSThread *)currentThread;
+ (NSThread *)mainThread;
+ (BOOL)isMainThread;
+ (BOOL)isMultiThreaded;
+ (void)detachNewThreadSelector:(SEL)selector toTarget:(id)target withObject:(id)argument;
+ (void)sleepForTimeInterval:(NSTimeInterval)ti;
+ (void)sleepUntilDate:(NSDate *)date;
+ (BOOL)setThreadPriority:(double)priority;
+ (void)exit;
- (id)init;
- (id)initWithTarget:(id)target selector:(SEL)selector object:(id)argument;
- (void)start;
- (void)main;
- (void)cancel;
- (BOOL)isCancelled;
- (BOOL)isExecuting;
- (BOOL)isFinished;
- (BOOL)isMainThread;
- (double)threadPriority;
- (void)setThreadPriority:(double)priority;
- (NSMutableDictionary *)threadDictionary;
- (NSString *)name;
- (void)setName:(NSString *)name;
/* cancel sets the flag that isCancelled reads and does not stop the thread, so the thread's own
   code has to test it and return. */
@end

@interface NSObject (NSThreadPerformAdditions)
- (void)performSelectorInBackground:(SEL)selector withObject:(id)arg;
@end
#endif
