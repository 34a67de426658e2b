/* Guest SDK: locks and conditions. */
#ifndef _VH_NSLOCK_H
#define _VH_NSLOCK_H
#include <Foundation/Foundation.h>
#include <Foundation/NSDate.h>

/* The lock and unlock pair shared by four lock classes. NSConditionLock ties acquisition to an
   integer that unlockWithCondition: sets, which lets threads pass work on in stages. NSCondition
   leaves the test to its caller, who must hold the lock around wait and recheck in a loop, since
   wakeups can be spurious. */
@protocol NSLocking
- (void)lock;
- (void)unlock;
@end

@interface NSLock : NSObject <NSLocking>
- (BOOL)tryLock;
- (BOOL)lockBeforeDate:(NSDate *)limit;
- (NSString *)name;
- (void)setName:(NSString *)name;
@end

@interface NSRecursiveLock : NSObject <NSLocking>
- (BOOL)tryLock;
- (BOOL)lockBeforeDate:(NSDate *)limit;
- (NSString *)name;
- (void)setName:(NSString *)name;
@end

@interface NSConditionLock : NSLock
- (id)initWithCondition:(NSInteger)condition;
- (NSInteger)condition;
- (void)lockWhenCondition:(NSInteger)condition;
- (BOOL)lockWhenCondition:(NSInteger)condition beforeDate:(NSDate *)limit;
- (BOOL)tryLockWhenCondition:(NSInteger)condition;
- (void)unlockWithCondition:(NSInteger)condition;
@end

@interface NSCondition : NSObject <NSLocking>
- (BOOL)tryLock;
- (void)wait;
- (BOOL)waitUntilDate:(NSDate *)limit;
- (void)signal;
- (void)broadcast;
- (NSString *)name;
- (void)setName:(NSString *)name;
@end
#endif
