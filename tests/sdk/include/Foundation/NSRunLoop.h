/* Guest SDK: run loops and timers. */
#ifndef _VH_NSRUNLOOP_H
#define _VH_NSRUNLOOP_H
#include <Foundation/Foundation.h>
#include <Foundation/NSDate.h>

/* Declares the run loop in which a thread waits for timers, ports and queued selectors, the timers
   it fires, and an NSObject category that queues selectors for later or for another thread. A
   timer does nothing until a loop holds it: the scheduled constructors add it to the current
   thread's loop, while the others need addTimer:forMode:. Sources are filed under a mode, and a
   pass of the loop serves the sources of the mode it runs in. */
@class NSTimer, NSInvocation, NSPort;


@interface NSRunLoop : NSObject
+ (NSRunLoop *)currentRunLoop;
+ (NSRunLoop *)mainRunLoop;
- (void)addTimer:(NSTimer *)timer forMode:(NSString *)mode;
- (void)run;
- (void)runUntilDate:(NSDate *)limitDate;
- (BOOL)runMode:(NSString *)mode beforeDate:(NSDate *)limitDate;
- (NSString *)currentMode;
- (void)addPort:(NSPort *)port forMode:(NSString *)mode;
- (void)removePort:(NSPort *)port forMode:(NSString *)mode;
- (struct __CFRunLoop *)getCFRunLoop;
- (NSDate *)limitDateForMode:(NSString *)mode;
- (void)acceptInputForMode:(NSString *)mode beforeDate:(NSDate *)limitDate;
- (void)performSelector:(SEL)aSelector target:(id)target argument:(id)arg order:(NSUInteger)order modes:(NSArray *)modes;
- (void)cancelPerformSelector:(SEL)aSelector target:(id)target argument:(id)arg;
- (void)cancelPerformSelectorsWithTarget:(id)target;
@end

@interface NSTimer : NSObject
+ (NSTimer *)scheduledTimerWithTimeInterval:(NSTimeInterval)ti target:(id)t selector:(SEL)s userInfo:(id)ui
                                    repeats:(BOOL)rep;
+ (NSTimer *)timerWithTimeInterval:(NSTimeInterval)ti target:(id)t selector:(SEL)s userInfo:(id)ui repeats:(BOOL)rep;
+ (NSTimer *)scheduledTimerWithTimeInterval:(NSTimeInterval)ti invocation:(NSInvocation *)inv repeats:(BOOL)rep;
+ (NSTimer *)timerWithTimeInterval:(NSTimeInterval)ti invocation:(NSInvocation *)inv repeats:(BOOL)rep;
- (id)initWithFireDate:(NSDate *)date interval:(NSTimeInterval)ti target:(id)t selector:(SEL)s userInfo:(id)ui
               repeats:(BOOL)rep;
- (void)fire;
- (void)invalidate;
- (BOOL)isValid;
- (NSTimeInterval)timeInterval;
- (id)userInfo;
- (NSDate *)fireDate;
- (void)setFireDate:(NSDate *)date;
/* A repeating timer stays in its loop until invalidate, while a one-shot timer invalidates itself
   after firing. A scheduled timer keeps its target alive, so a target that waits for its own
   dealloc to invalidate a repeating timer is not released. */
@end

@interface NSObject (NSDelayedPerforming)
- (void)performSelector:(SEL)aSelector withObject:(id)arg afterDelay:(NSTimeInterval)delay inModes:(id)modes;
+ (void)cancelPreviousPerformRequestsWithTarget:(id)aTarget;
+ (void)cancelPreviousPerformRequestsWithTarget:(id)aTarget selector:(SEL)aSelector object:(id)arg;
- (void)performSelectorOnMainThread:(SEL)aSelector withObject:(id)arg waitUntilDone:(BOOL)wait;
- (void)performSelector:(SEL)aSelector onThread:(id)thr withObject:(id)arg waitUntilDone:(BOOL)wait;
/* The longer cancel method matches target, selector and argument together, so the argument must
   equal the one that was queued. */
@end
#endif
