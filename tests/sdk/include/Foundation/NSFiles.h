/* Guest SDK: the file manager, streams, file handles, ports, process information and NSCache. */
#ifndef _VH_FOUNDATION_FILES_H
#define _VH_FOUNDATION_FILES_H

/* Gives guest programs the declarations they compile against for paths and directories, byte
   streams, file descriptors, ports, process facts and a cache. Calls on the file manager finish
   before they return and report failure by NO or nil, with an NSError out-parameter in many forms;
   streams and file handles can also report progress later, through a delegate, a block or a
   notification. Streams and ports share one pattern: set a delegate, then schedule the object in a
   run loop. The header includes nothing itself, so NSObject, NSEnumerator, NSString and the coding
   and copying protocols must be declared before it is read. */
@class NSURL, NSData, NSDate, NSError, NSRunLoop;

/* Keys into the dictionary that attributesOfItemAtPath:error: returns. NSFileSize, NSFileType and
   NSFileModificationDate are declared again in NSKeyValue.h; C accepts the repetition as long as
   both declarations keep the same type, so change them together. */
extern NSString *const NSFileSize;
extern NSString *const NSFileType;
/* Possible values stored under NSFileType, not keys. They are string objects, so compare them with
   isEqualToString: rather than as numbers. */
extern NSString *const NSFileTypeDirectory;
extern NSString *const NSFileTypeRegular;
extern NSString *const NSFileTypeSymbolicLink;
extern NSString *const NSFileModificationDate;
/* Keys for the volume rather than for one item: they belong to the dictionary from
   attributesOfFileSystemForPath:error:. Sizes are in bytes, while nodes count file system entries. */
extern NSString *const NSFileSystemSize;
extern NSString *const NSFileSystemFreeSize;
extern NSString *const NSFileSystemNodes;
extern NSString *const NSFileSystemFreeNodes;
extern NSString *const NSFileSystemNumber;
/* Name of the exception a file handle raises when a read, write or seek fails; those methods have
   no error parameter, so this is how such a failure reaches the caller. */
extern NSString *const NSFileHandleOperationException;
/* The four names from here pair with the background calls of NSFileHandle:
   readInBackgroundAndNotify, readToEndOfFileInBackgroundAndNotify,
   acceptConnectionInBackgroundAndNotify and waitForDataInBackgroundAndNotify, in that order.
   Register the observer before starting the call, or its notification can be missed. */
extern NSString *const NSFileHandleReadCompletionNotification;
extern NSString *const NSFileHandleReadToEndOfFileCompletionNotification;
extern NSString *const NSFileHandleConnectionAcceptedNotification;
extern NSString *const NSFileHandleDataAvailableNotification;
/* Keys into the userInfo of those notifications: the data item carries the bytes read, the file
   handle item carries the handle of an accepted connection. */
extern NSString *const NSFileHandleNotificationDataItem;
extern NSString *const NSFileHandleNotificationFileHandleItem;
extern NSString *const NSFileHandleNotificationMonitorModes;
/* Domain of errors whose code is an errno value, so a code has meaning only together with this
   domain. */
extern NSString *const NSPOSIXErrorDomain;

/* The directory is a single choice, whereas the domain type below is a mask whose bits may be
   combined. */
typedef NSUInteger NSSearchPathDirectory;
typedef NSUInteger NSSearchPathDomainMask;

/* Walks a directory tree depth first through the inherited nextObject, which returns paths
   relative to the starting directory and nil at the end. The attribute, level and skip methods
   refer to the item returned last, so call them between two nextObject calls. */
@interface NSDirectoryEnumerator : NSEnumerator
- (NSDictionary *)fileAttributes;
- (NSDictionary *)directoryAttributes;
- (void)skipDescendants;
- (void)skipDescendents;
- (NSUInteger)level;
/* Both spellings of the skip method are declared, so source that uses either one compiles.
   Skipping affects just the directory returned last; its siblings are still visited. */
@end

@class NSFileManager;
/* Lets a delegate veto a single item or carry on after an error while a tree is copied, moved,
   linked or removed. The methods are optional, so a sender has to test respondsToSelector: first.
   The protocol names NSFileManager in its signatures, hence the forward declaration above it. */
@protocol NSFileManagerDelegate <NSObject>
@optional
- (BOOL)fileManager:(NSFileManager *)fm shouldCopyItemAtPath:(NSString *)src toPath:(NSString *)dst;
- (BOOL)fileManager:(NSFileManager *)fm shouldProceedAfterError:(NSError *)error
  copyingItemAtPath:(NSString *)src toPath:(NSString *)dst;
- (BOOL)fileManager:(NSFileManager *)fm shouldMoveItemAtPath:(NSString *)src toPath:(NSString *)dst;
- (BOOL)fileManager:(NSFileManager *)fm shouldProceedAfterError:(NSError *)error
   movingItemAtPath:(NSString *)src toPath:(NSString *)dst;
- (BOOL)fileManager:(NSFileManager *)fm shouldLinkItemAtPath:(NSString *)src toPath:(NSString *)dst;
- (BOOL)fileManager:(NSFileManager *)fm shouldProceedAfterError:(NSError *)error
  linkingItemAtPath:(NSString *)src toPath:(NSString *)dst;
- (BOOL)fileManager:(NSFileManager *)fm shouldRemoveItemAtPath:(NSString *)path;
- (BOOL)fileManager:(NSFileManager *)fm shouldProceedAfterError:(NSError *)error
 removingItemAtPath:(NSString *)path;
- (BOOL)fileManager:(NSFileManager *)fm shouldCopyItemAtURL:(NSURL *)src toURL:(NSURL *)dst;
- (BOOL)fileManager:(NSFileManager *)fm shouldRemoveItemAtURL:(NSURL *)url;
- (BOOL)fileManager:(NSFileManager *)fm shouldProceedAfterError:(NSError *)error
   copyingItemAtURL:(NSURL *)src toURL:(NSURL *)dst;
/* Copying and removing have a URL form of the "should" question, and copying also has one for
   errors; moves and links are asked about by path. */
@end

@interface NSFileManager : NSObject
+ (NSFileManager *)defaultManager;
- (id<NSFileManagerDelegate>)delegate;
- (void)setDelegate:(id<NSFileManagerDelegate>)delegate;
- (BOOL)linkItemAtPath:(NSString *)src toPath:(NSString *)dst error:(NSError **)error;
- (BOOL)createSymbolicLinkAtPath:(NSString *)path pathContent:(NSString *)dest;
- (NSString *)pathContentOfSymbolicLinkAtPath:(NSString *)path;
- (BOOL)changeFileAttributes:(NSDictionary *)attributes atPath:(NSString *)path;
- (NSDictionary *)fileSystemAttributesAtPath:(NSString *)path;
- (BOOL)isExecutableFileAtPath:(NSString *)path;
- (BOOL)contentsEqualAtPath:(NSString *)path1 andPath:(NSString *)path2;
- (NSArray *)componentsToDisplayForPath:(NSString *)path;
- (BOOL)fileExistsAtPath:(NSString *)path;
- (BOOL)fileExistsAtPath:(NSString *)path isDirectory:(BOOL *)isDirectory;
- (BOOL)isReadableFileAtPath:(NSString *)path;
- (BOOL)isWritableFileAtPath:(NSString *)path;
- (BOOL)isDeletableFileAtPath:(NSString *)path;
- (BOOL)createDirectoryAtPath:(NSString *)path withIntermediateDirectories:(BOOL)intermediates
                   attributes:(NSDictionary *)attributes error:(NSError **)error;
- (BOOL)createDirectoryAtPath:(NSString *)path attributes:(NSDictionary *)attributes;
- (BOOL)createFileAtPath:(NSString *)path contents:(NSData *)data attributes:(NSDictionary *)attributes;
- (BOOL)removeItemAtPath:(NSString *)path error:(NSError **)error;
- (BOOL)copyItemAtPath:(NSString *)from toPath:(NSString *)to error:(NSError **)error;
- (BOOL)moveItemAtPath:(NSString *)from toPath:(NSString *)to error:(NSError **)error;
- (NSArray *)contentsOfDirectoryAtPath:(NSString *)path error:(NSError **)error;
- (NSArray *)directoryContentsAtPath:(NSString *)path;
- (NSArray *)subpathsOfDirectoryAtPath:(NSString *)path error:(NSError **)error;
- (NSArray *)subpathsAtPath:(NSString *)path;
- (NSDirectoryEnumerator *)enumeratorAtPath:(NSString *)path;
- (NSDictionary *)attributesOfItemAtPath:(NSString *)path error:(NSError **)error;
- (NSDictionary *)fileAttributesAtPath:(NSString *)path traverseLink:(BOOL)traverse;
- (NSDictionary *)attributesOfFileSystemForPath:(NSString *)path error:(NSError **)error;
- (NSString *)currentDirectoryPath;
- (BOOL)changeCurrentDirectoryPath:(NSString *)path;
- (BOOL)createSymbolicLinkAtPath:(NSString *)path withDestinationPath:(NSString *)dest error:(NSError **)error;
- (NSString *)destinationOfSymbolicLinkAtPath:(NSString *)path error:(NSError **)error;
- (NSString *)displayNameAtPath:(NSString *)path;
- (NSData *)contentsAtPath:(NSString *)path;
- (NSURL *)URLForDirectory:(NSSearchPathDirectory)directory inDomain:(NSSearchPathDomainMask)domain
         appropriateForURL:(NSURL *)url create:(BOOL)create error:(NSError **)error;
/* Where a method takes an NSError **, judge success by the BOOL or nil result and read the error
   after a failure; callers may pass NULL. The forms without that parameter give no reason for
   failing. An answer from the exists, readable or writable tests can be out of date by the next
   call, so the following open or write must still handle failure. */
@end

typedef NSUInteger NSStreamStatus;
/* Has the width of NSUInteger, and the enum constants below convert to it without a cast. */
typedef NSUInteger NSStreamEvent;
/* Values count up from 0, so NSStreamStatusOpen is 2 and NSStreamStatusError is 7. They are
   states, not bits: compare them with == and don't insert one in the middle, since that would
   renumber those after it. */
enum {
    NSStreamStatusNotOpen = 0, NSStreamStatusOpening, NSStreamStatusOpen, NSStreamStatusReading,
    NSStreamStatusWriting, NSStreamStatusAtEnd, NSStreamStatusClosed, NSStreamStatusError
};
/* Powers of two, so several events fit in one mask: bytes available with end encountered is 2 | 16
   = 18. */
enum {
    NSStreamEventNone = 0, NSStreamEventOpenCompleted = 1, NSStreamEventHasBytesAvailable = 2,
    NSStreamEventHasSpaceAvailable = 4, NSStreamEventErrorOccurred = 8, NSStreamEventEndEncountered = 16
};

/* The delegate protocol and NSStream refer to each other, so the class name has to be known before
   either is defined. */
@class NSStream;
/* The single method is optional; a delegate that omits it gets no events and the stream must then
   be polled. */
@protocol NSStreamDelegate <NSObject>
@optional
- (void)stream:(NSStream *)stream handleEvent:(NSStreamEvent)eventCode;
@end

@interface NSStream : NSObject
- (void)open;
- (void)close;
- (NSStreamStatus)streamStatus;
- (NSError *)streamError;
- (id<NSStreamDelegate>)delegate;
- (void)setDelegate:(id<NSStreamDelegate>)delegate;
- (void)scheduleInRunLoop:(NSRunLoop *)runLoop forMode:(NSString *)mode;
- (void)removeFromRunLoop:(NSRunLoop *)runLoop forMode:(NSString *)mode;
- (id)propertyForKey:(NSString *)key;
- (BOOL)setProperty:(id)property forKey:(NSString *)key;
/* Order for event-driven use: set the delegate, schedule in a run loop, then open. When done,
   close and remove the stream from the run loop. A closed stream can't be opened again; make a new
   one. */
@end

@interface NSInputStream : NSStream
+ (id)inputStreamWithData:(NSData *)data;
+ (id)inputStreamWithFileAtPath:(NSString *)path;
- (id)initWithData:(NSData *)data;
- (id)initWithFileAtPath:(NSString *)path;
+ (id)inputStreamWithURL:(NSURL *)url;
- (id)initWithURL:(NSURL *)url;
- (NSInteger)read:(uint8_t *)buffer maxLength:(NSUInteger)len;
- (BOOL)getBuffer:(uint8_t **)buffer length:(NSUInteger *)len;
- (BOOL)hasBytesAvailable;
/* read:maxLength: returns the number of bytes placed in the buffer, 0 at the end and a negative
   number on error, so test the sign before using it as a length. It may return fewer bytes than
   asked. A pointer from getBuffer:length: belongs to the stream and is good until the next stream
   operation. */
@end

@interface NSOutputStream : NSStream
+ (id)outputStreamToFileAtPath:(NSString *)path append:(BOOL)append;
+ (id)outputStreamToMemory;
+ (id)outputStreamToBuffer:(uint8_t *)buffer capacity:(NSUInteger)capacity;
- (id)initToFileAtPath:(NSString *)path append:(BOOL)append;
- (id)initToMemory;
- (id)initToBuffer:(uint8_t *)buffer capacity:(NSUInteger)capacity;
+ (id)outputStreamWithURL:(NSURL *)url append:(BOOL)append;
- (id)initWithURL:(NSURL *)url append:(BOOL)append;
- (NSInteger)write:(const uint8_t *)buffer maxLength:(NSUInteger)len;
- (BOOL)hasSpaceAvailable;
/* write:maxLength: may accept part of the bytes. If 10 are offered and 4 is returned, go on with
   buffer + 4 and length 6. The memory given to the toBuffer: forms stays the caller's and must
   outlive the stream. */
@end

@interface NSFileHandle : NSObject <NSCoding>
+ (id)fileHandleWithStandardInput;
+ (id)fileHandleWithStandardOutput;
+ (id)fileHandleWithStandardError;
+ (id)fileHandleWithNullDevice;
+ (id)fileHandleForReadingAtPath:(NSString *)path;
+ (id)fileHandleForWritingAtPath:(NSString *)path;
+ (id)fileHandleForUpdatingAtPath:(NSString *)path;
+ (id)fileHandleForReadingFromURL:(NSURL *)url error:(NSError **)error;
+ (id)fileHandleForWritingToURL:(NSURL *)url error:(NSError **)error;
+ (id)fileHandleForUpdatingURL:(NSURL *)url error:(NSError **)error;
- (void)writeData:(NSData *)data;
- (NSData *)readDataOfLength:(NSUInteger)length;
- (NSData *)readDataToEndOfFile;
- (NSData *)availableData;
- (unsigned long long)offsetInFile;
- (void)seekToFileOffset:(unsigned long long)offset;
- (unsigned long long)seekToEndOfFile;
- (void)synchronizeFile;
- (void)closeFile;
- (int)fileDescriptor;
- (id)initWithFileDescriptor:(int)fd;
- (id)initWithFileDescriptor:(int)fd closeOnDealloc:(BOOL)closeopt;
- (void)truncateFileAtOffset:(unsigned long long)offset;
- (void)readInBackgroundAndNotify;
- (void)readInBackgroundAndNotifyForModes:(NSArray *)modes;
- (void)readToEndOfFileInBackgroundAndNotify;
- (void)readToEndOfFileInBackgroundAndNotifyForModes:(NSArray *)modes;
- (void)waitForDataInBackgroundAndNotify;
- (void)waitForDataInBackgroundAndNotifyForModes:(NSArray *)modes;
- (void)acceptConnectionInBackgroundAndNotify;
- (void)acceptConnectionInBackgroundAndNotifyForModes:(NSArray *)modes;
- (void (^)(NSFileHandle *))readabilityHandler;
- (void)setReadabilityHandler:(void (^)(NSFileHandle *))handler;
- (void (^)(NSFileHandle *))writeabilityHandler;
- (void)setWriteabilityHandler:(void (^)(NSFileHandle *))handler;
/* Each background call delivers one notification, so an observer that wants more must issue the
   call again, and the calling thread needs a running run loop. Empty data from availableData means
   end of file. With initWithFileDescriptor: the caller still has to close the descriptor;
   closeOnDealloc:YES hands that duty to the handle. Passing nil to a handler setter stops that
   handler. */
@end

@interface NSPort : NSObject <NSCopying, NSCoding>
+ (NSPort *)port;
- (BOOL)isValid;
- (void)invalidate;
- (id)delegate;
- (void)setDelegate:(id)delegate;
- (void)scheduleInRunLoop:(NSRunLoop *)runLoop forMode:(NSString *)mode;
- (void)removeFromRunLoop:(NSRunLoop *)runLoop forMode:(NSString *)mode;
- (BOOL)sendBeforeDate:(NSDate *)limit components:(NSMutableArray *)components from:(NSPort *)receivePort
              reserved:(NSUInteger)headerSpaceReserved;
- (BOOL)sendBeforeDate:(NSDate *)limit msgid:(NSUInteger)msgID components:(NSMutableArray *)components
                  from:(NSPort *)receivePort reserved:(NSUInteger)headerSpaceReserved;
- (NSUInteger)reservedSpaceLength;
/* Messages arrive at the delegate through the run loops in which the port is scheduled. After
   invalidate the port can't send or receive, and isValid answers NO. A send returns NO if it can't
   finish before the limit date. */
@end

@interface NSMachPort : NSPort
+ (NSPort *)portWithMachPort:(uint32_t)machPort;
+ (NSPort *)portWithMachPort:(uint32_t)machPort options:(NSUInteger)options;
- (id)initWithMachPort:(uint32_t)machPort;
- (id)initWithMachPort:(uint32_t)machPort options:(NSUInteger)options;
- (uint32_t)machPort;
/* Wraps an existing Mach port name, a 32-bit number that has meaning just inside its own task. The
   options decide which port rights are given up on invalidation, and so who owns them. */
@end

@interface NSProcessInfo : NSObject
+ (NSProcessInfo *)processInfo;
- (int)processIdentifier;
- (NSString *)processName;
- (void)setProcessName:(NSString *)name;
- (NSString *)hostName;
- (unsigned long long)physicalMemory;
- (NSUInteger)processorCount;
- (NSUInteger)activeProcessorCount;
- (NSTimeInterval)systemUptime;
- (NSString *)globallyUniqueString;
- (NSUInteger)operatingSystem;
- (NSString *)operatingSystemName;
- (NSString *)operatingSystemVersionString;
- (NSArray *)arguments;
- (NSDictionary *)environment;
/* processInfo returns one shared object, so setProcessName: is seen by the whole process.
   activeProcessorCount can be lower than processorCount, and globallyUniqueString gives a new
   string on each call. */
@end

enum { NSMACHOperatingSystem = 5 };

/* No @optional stands here, so a class adopting the protocol must implement the method. The
   cache's setDelegate: takes a plain id, which means the compiler does not check that adoption. */
@protocol NSCacheDelegate <NSObject>
- (void)cache:(id)cache willEvictObject:(id)obj;
/* Called while the object is about to leave the cache, which makes it the last point to save its
   state. Don't change the cache from inside this method. */
@end

@interface NSCache : NSObject
- (id)objectForKey:(id)key;
- (void)setObject:(id)obj forKey:(id)key;
- (void)setObject:(id)obj forKey:(id)key cost:(NSUInteger)cost;
- (void)removeObjectForKey:(id)key;
- (void)removeAllObjects;
- (NSUInteger)countLimit;
- (void)setCountLimit:(NSUInteger)limit;
- (NSUInteger)totalCostLimit;
- (void)setTotalCostLimit:(NSUInteger)limit;
- (BOOL)evictsObjectsWithDiscardedContent;
- (void)setEvictsObjectsWithDiscardedContent:(BOOL)flag;
- (NSString *)name;
- (void)setName:(NSString *)name;
- (id)delegate;
- (void)setDelegate:(id)delegate;
/* The cache may drop entries by itself, so nil from objectForKey: means "build it again", not "was
   never stored". Keys are retained rather than copied, so don't mutate one while it is in use. A
   limit of 0 means no limit, and limits are not strict: with a total cost limit of 100, adding
   costs 60 and 50 gives 110 and lets the cache evict. */
@end

#endif
