/* Guest SDK: assertions, notifications, Foundation's C functions and constants. */
#ifndef _VH_FOUNDATION_OBJECT_SERVICES_H
#define _VH_FOUNDATION_OBJECT_SERVICES_H

/* Gathers assertion reporting, notification delivery, shared constants and C functions for zones,
   reference counts and memory pages. NSAssert and NSCAssert test their condition once and, when it
   is false, send the source position and message to the current handler; no build switch removes
   them here. NSAssert uses _cmd and self, so it belongs inside methods, while NSCAssert passes the
   function name instead. Notifications go through a center that matches observers by name and
   object. */
@interface NSAssertionHandler : NSObject
+ (NSAssertionHandler *)currentHandler;
- (void)handleFailureInMethod:(SEL)selector object:(id)object file:(NSString *)fileName
                   lineNumber:(NSInteger)line description:(NSString *)format, ...;
- (void)handleFailureInFunction:(NSString *)functionName file:(NSString *)fileName
                     lineNumber:(NSInteger)line description:(NSString *)format, ...;
@end

#define NSAssert(condition, desc, ...)                                                          \
    do {                                                                                        \
        if (!(condition))                                                                       \
            [[NSAssertionHandler currentHandler] handleFailureInMethod:_cmd object:self          \
                file:[NSString stringWithUTF8String:__FILE__] lineNumber:__LINE__                 \
                description:(desc), ##__VA_ARGS__];                                             \
    } while (0)
#define NSCAssert(condition, desc, ...)                                                         \
    do {                                                                                        \
        if (!(condition))                                                                       \
            [[NSAssertionHandler currentHandler]                                                \
                handleFailureInFunction:[NSString stringWithUTF8String:__PRETTY_FUNCTION__]      \
                file:[NSString stringWithUTF8String:__FILE__] lineNumber:__LINE__                 \
                description:(desc), ##__VA_ARGS__];                                             \
    } while (0)

@interface NSNotification : NSObject
+ (id)notificationWithName:(NSString *)name object:(id)object;
+ (id)notificationWithName:(NSString *)name object:(id)object userInfo:(NSDictionary *)info;
- (NSString *)name;
- (id)object;
- (NSDictionary *)userInfo;
@end

@interface NSNotificationCenter : NSObject
+ (NSNotificationCenter *)defaultCenter;
- (void)addObserver:(id)observer selector:(SEL)sel name:(NSString *)name object:(id)object;
- (id)addObserverForName:(NSString *)name object:(id)object queue:(id)queue
              usingBlock:(void (^)(NSNotification *note))block;
- (void)removeObserver:(id)observer;
- (void)removeObserver:(id)observer name:(NSString *)name object:(id)object;
- (void)postNotification:(NSNotification *)notification;
- (void)postNotificationName:(NSString *)name object:(id)object;
- (void)postNotificationName:(NSString *)name object:(id)object userInfo:(NSDictionary *)info;
@end

enum {
    /* Each value names one directory and is not a bit flag, so values cannot be combined with OR.
       The domain argument of NSSearchPathForDirectoriesInDomains is the one that takes a mask. */
    NSApplicationDirectory = 1,
    NSLibraryDirectory = 5,
    NSDocumentDirectory = 9,
    NSCachesDirectory = 13,
    NSApplicationSupportDirectory = 14,
};
enum { NSUserDomainMask = 1 };


extern NSString *const NSLocalizedDescriptionKey;
extern NSString *const NSLocalizedRecoverySuggestionErrorKey;
extern NSString *const NSLocalizedRecoveryOptionsErrorKey;
extern NSString *const NSRecoveryAttempterErrorKey;
extern NSString *const NSHelpAnchorErrorKey;
/* An error code has meaning only together with its domain. In the POSIX domain the code is an
   errno value, so 2 is ENOENT. */
extern NSString *const NSCocoaErrorDomain;
extern NSString *const NSPOSIXErrorDomain;
extern NSString *const NSDefaultRunLoopMode;
extern NSString *const NSUnderlyingErrorKey;
extern NSString *const NSFileSize;

/* Gives the functions C linkage when included from Objective-C++; without it their names would be
   mangled and fail to link. */
__BEGIN_DECLS
NSArray *NSSearchPathForDirectoriesInDomains(NSUInteger directory, NSUInteger domainMask, BOOL expandTilde);
NSUncaughtExceptionHandler *NSGetUncaughtExceptionHandler(void);
/* Writes location 4 and length 2 as "{4, 2}", a form that NSRangeFromString reads back. */
NSString *NSStringFromRange(NSRange range);
NSRange NSRangeFromString(NSString *aString);
NSString *NSStringFromProtocol(Protocol *proto);
Protocol *NSProtocolFromString(NSString *namestr);
extern NSString *const NSMallocException;
extern NSString *const NSObjectInaccessibleException;
/* Makes a shallow copy with extraBytes of room after the instance variables. Object pointers
   inside are shared with the source, so the caller must see to their ownership. */
id NSCopyObject(id object, NSUInteger extraBytes, NSZone *zone);
void NSDeallocateObject(id object);
BOOL NSShouldRetainWithZone(id anObject, NSZone *requestedZone);
/* Counts references beyond the first: an object with a retain count of 1 has an extra count of 0. */
NSUInteger NSExtraRefCount(id object);
void NSIncrementExtraRefCount(id object);
/* Returns YES when the extra count was already zero, which tells a release method to deallocate.
   With an extra count of 1, the first call returns NO and the second YES. */
BOOL NSDecrementExtraRefCountWasZero(id object);
NSZone *NSCreateZone(NSUInteger startSize, NSUInteger granularity, BOOL canFree);
void NSRecycleZone(NSZone *zone);
void NSSetZoneName(NSZone *zone, NSString *name);
NSString *NSZoneName(NSZone *zone);
NSString *NSUserName(void);
NSString *NSFullUserName(void);
NSString *NSHomeDirectoryForUser(NSString *userName);
NSString *NSOpenStepRootDirectory(void);
NSUInteger NSPageSize(void);
/* The base 2 logarithm of the page size: 12 for pages of 4096 bytes. */
NSUInteger NSLogPageSize(void);
/* With 4096-byte pages, 5000 rounds up to 8192 and down to 4096, while 8192 stays unchanged either
   way. */
NSUInteger NSRoundUpToMultipleOfPageSize(NSUInteger bytes);
NSUInteger NSRoundDownToMultipleOfPageSize(NSUInteger bytes);
NSUInteger NSRealMemoryAvailable(void);
void *NSAllocateMemoryPages(NSUInteger bytes);
void NSDeallocateMemoryPages(void *ptr, NSUInteger bytes);
void NSCopyMemoryPages(const void *source, void *dest, NSUInteger bytes);
/* Reads one type from an encoding, stores its size and alignment, and returns a pointer just past
   it, so repeated calls walk a list of types. For "iq" the first call reports 4 bytes and the
   result points at "q". */
const char *NSGetSizeAndAlignment(const char *typePtr, NSUInteger *sizep, NSUInteger *alignp);
__END_DECLS

#endif
