/* Guest SDK: CF read and write streams, bound and socket pairs, CFSocket, CFMachPort,
   CFMessagePort, CFFileDescriptor and the Darwin notify center. */
#ifndef _VH_CF_CFSTREAM_H
#define _VH_CF_CFSTREAM_H
#include <CoreFoundation/CFRunLoop.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Declares the C interface for run-loop-driven I/O: byte streams, sockets, Mach and message ports,
   and watched file descriptors. The objects are opaque pointers with a shared pattern: create one
   with a callback and a context, attach it to a run loop, handle events in the callback, then
   close or invalidate it. Streams are scheduled directly with a run loop and mode, whereas the
   socket, port and descriptor types hand out a CFRunLoopSourceRef that the caller must add itself.
   Results of functions with Create or Copy in the name belong to the caller and need a CFRelease;
   Get results do not. */
typedef struct __CFReadStream *CFReadStreamRef;
typedef struct __CFWriteStream *CFWriteStreamRef;
/* Values run consecutively from 0, so AtEnd is 5, Closed 6 and Error 7. Inserting a state in the
   middle would renumber the later ones for code already built against them. */
typedef enum {
    kCFStreamStatusNotOpen = 0,
    kCFStreamStatusOpening,
    kCFStreamStatusOpen,
    kCFStreamStatusReading,
    kCFStreamStatusWriting,
    kCFStreamStatusAtEnd,
    kCFStreamStatusClosed,
    kCFStreamStatusError
} CFStreamStatus;
typedef CFOptionFlags CFStreamEventType;
/* Single bits, so a client can ask for several at once: HasBytesAvailable with EndEncountered is 2
   | 16 = 18. */
enum {
    kCFStreamEventNone = 0,
    kCFStreamEventOpenCompleted = 1,
    kCFStreamEventHasBytesAvailable = 2,
    kCFStreamEventCanAcceptBytes = 4,
    kCFStreamEventErrorOccurred = 8,
    kCFStreamEventEndEncountered = 16
};
/* The domain says how to read the error number beside it in a CFStreamError: under the POSIX
   domain it is an errno value, under MacOSStatus an OSStatus. */
enum { kCFStreamErrorDomainCustom = -1, kCFStreamErrorDomainPOSIX = 1, kCFStreamErrorDomainMacOSStatus = 2 };
/* Here info and the retain result are non-const, unlike in the socket and port contexts below, so
   retain and release functions cannot be shared between them without a cast. Set version to 0. */
typedef struct {
    CFIndex version;
    void *info;
    void *(*retain)(void *info);
    void (*release)(void *info);
    CFStringRef (*copyDescription)(void *info);
} CFStreamClientContext;
typedef void (*CFReadStreamClientCallBack)(CFReadStreamRef stream, CFStreamEventType type, void *clientCallBackInfo);
typedef void (*CFWriteStreamClientCallBack)(CFWriteStreamRef stream, CFStreamEventType type, void *clientCallBackInfo);

CFTypeID CFReadStreamGetTypeID(void);
/* The stream reads straight from the caller's memory, which must stay valid for as long as the
   stream uses it. bytesDeallocator frees it afterwards; pass kCFAllocatorNull for static or stack
   data, since NULL selects the default allocator. */
CFReadStreamRef CFReadStreamCreateWithBytesNoCopy(CFAllocatorRef alloc, const UInt8 *bytes, CFIndex length,
                                                  CFAllocatorRef bytesDeallocator);
CFReadStreamRef CFReadStreamCreateWithFile(CFAllocatorRef alloc, CFURLRef fileURL);
/* TRUE can mean that opening has merely begun. A socket stream may still be in the Opening state
   and report success or failure later through its client or status. */
Boolean CFReadStreamOpen(CFReadStreamRef stream);
void CFReadStreamClose(CFReadStreamRef stream);
CFStreamStatus CFReadStreamGetStatus(CFReadStreamRef stream);
/* Returns the number of bytes read, 0 at the end of the stream and -1 on error. It blocks until at
   least one byte is there, and a count below bufferLength is not an end marker. */
CFIndex CFReadStreamRead(CFReadStreamRef stream, UInt8 *buffer, CFIndex bufferLength);
/* Lends a pointer into the stream's own storage, valid until the next operation on the stream.
   NULL means no such buffer is available, so callers need CFReadStreamRead as a fallback. */
const UInt8 *CFReadStreamGetBuffer(CFReadStreamRef stream, CFIndex maxBytesToRead, CFIndex *numBytesRead);
Boolean CFReadStreamHasBytesAvailable(CFReadStreamRef stream);
CFStreamError CFReadStreamGetError(CFReadStreamRef stream);
CFErrorRef CFReadStreamCopyError(CFReadStreamRef stream);
/* Registers for the events in the mask; a kCFStreamEventNone mask or a NULL callback removes the
   client. Events are delivered once the stream is also scheduled on a run loop running in that
   mode. */
Boolean CFReadStreamSetClient(CFReadStreamRef stream, CFOptionFlags streamEvents, CFReadStreamClientCallBack clientCB,
                              CFStreamClientContext *clientContext);
void CFReadStreamScheduleWithRunLoop(CFReadStreamRef stream, CFRunLoopRef runLoop, CFStringRef runLoopMode);
void CFReadStreamUnscheduleFromRunLoop(CFReadStreamRef stream, CFRunLoopRef runLoop, CFStringRef runLoopMode);
Boolean CFReadStreamSetProperty(CFReadStreamRef stream, CFStringRef propertyName, CFTypeRef propertyValue);
CFTypeRef CFReadStreamCopyProperty(CFReadStreamRef stream, CFStringRef propertyName);

CFTypeID CFWriteStreamGetTypeID(void);
/* Writes into caller-owned memory of fixed size, so the buffer must outlive the stream and output
   stops at bufferCapacity. */
CFWriteStreamRef CFWriteStreamCreateWithBuffer(CFAllocatorRef alloc, UInt8 *buffer, CFIndex bufferCapacity);
/* Grows its storage as data arrives; the result is fetched as a CFData by copying
   kCFStreamPropertyDataWritten. */
CFWriteStreamRef CFWriteStreamCreateWithAllocatedBuffers(CFAllocatorRef alloc, CFAllocatorRef bufferAllocator);
CFWriteStreamRef CFWriteStreamCreateWithFile(CFAllocatorRef alloc, CFURLRef fileURL);
Boolean CFWriteStreamOpen(CFWriteStreamRef stream);
void CFWriteStreamClose(CFWriteStreamRef stream);
CFStreamStatus CFWriteStreamGetStatus(CFWriteStreamRef stream);
/* May accept less than it was given. If 100 bytes are offered and 60 is returned, call again with
   buffer + 60 and length 40; a negative result is an error. */
CFIndex CFWriteStreamWrite(CFWriteStreamRef stream, const UInt8 *buffer, CFIndex bufferLength);
Boolean CFWriteStreamCanAcceptBytes(CFWriteStreamRef stream);
CFStreamError CFWriteStreamGetError(CFWriteStreamRef stream);
CFErrorRef CFWriteStreamCopyError(CFWriteStreamRef stream);
Boolean CFWriteStreamSetClient(CFWriteStreamRef stream, CFOptionFlags streamEvents, CFWriteStreamClientCallBack clientCB,
                               CFStreamClientContext *clientContext);
void CFWriteStreamScheduleWithRunLoop(CFWriteStreamRef stream, CFRunLoopRef runLoop, CFStringRef runLoopMode);
void CFWriteStreamUnscheduleFromRunLoop(CFWriteStreamRef stream, CFRunLoopRef runLoop, CFStringRef runLoopMode);
Boolean CFWriteStreamSetProperty(CFWriteStreamRef stream, CFStringRef propertyName, CFTypeRef propertyValue);
CFTypeRef CFWriteStreamCopyProperty(CFWriteStreamRef stream, CFStringRef propertyName);
extern const CFStringRef kCFStreamPropertyDataWritten;
/* Has to be set before the stream is opened, because opening is when the file is either truncated
   or kept. */
extern const CFStringRef kCFStreamPropertyAppendToFile;
extern const CFStringRef kCFStreamPropertyFileCurrentOffset;
extern const CFStringRef kCFStreamPropertySocketNativeHandle;
extern const CFStringRef kCFStreamPropertySocketRemoteHostName;
extern const CFStringRef kCFStreamPropertySocketRemotePortNumber;

typedef int CFSocketNativeHandle;
typedef struct __CFSocket *CFSocketRef;
/* address holds a sockaddr structure wrapped in a CFData, with its port in network byte order. */
typedef struct {
    SInt32 protocolFamily;
    SInt32 socketType;
    SInt32 protocol;
    CFDataRef address;
} CFSocketSignature;
/* What is written to one stream is read from the other. transferBufferSize limits the bytes
   waiting in between, so a thread that writes more than that with nobody reading will block. */
void CFStreamCreateBoundPair(CFAllocatorRef alloc, CFReadStreamRef *readStream, CFWriteStreamRef *writeStream,
                             CFIndex transferBufferSize);
void CFStreamCreatePairWithSocket(CFAllocatorRef alloc, CFSocketNativeHandle sock, CFReadStreamRef *readStream,
                                  CFWriteStreamRef *writeStream);
/* port is a plain number in host byte order, such as 80, unlike the port inside a sockaddr. The
   connection is attempted when a stream is opened, not here. */
void CFStreamCreatePairWithSocketToHost(CFAllocatorRef alloc, CFStringRef host, UInt32 port,
                                        CFReadStreamRef *readStream, CFWriteStreamRef *writeStream);
void CFStreamCreatePairWithPeerSocketSignature(CFAllocatorRef alloc, const CFSocketSignature *signature,
                                               CFReadStreamRef *readStream, CFWriteStreamRef *writeStream);

typedef CFIndex CFSocketError;
enum { kCFSocketSuccess = 0, kCFSocketError = -1, kCFSocketTimeout = -2 };
typedef CFOptionFlags CFSocketCallBackType;
/* The low two bits form one choice, not flags: Read | Accept is 1 | 2 = 3, which is Data. Pick at
   most one of those three, then OR in Connect or Write, as in 3 | 8 = 11. */
enum {
    kCFSocketNoCallBack = 0,
    kCFSocketReadCallBack = 1,
    kCFSocketAcceptCallBack = 2,
    kCFSocketDataCallBack = 3,
    kCFSocketConnectCallBack = 4,
    kCFSocketWriteCallBack = 8
};
typedef struct {
    CFIndex version;
    void *info;
    const void *(*retain)(const void *info);
    void (*release)(const void *info);
    CFStringRef (*copyDescription)(const void *info);
} CFSocketContext;
/* What data points to depends on type: a CFSocketNativeHandle for Accept, a CFDataRef for Data,
   and for Connect either NULL or an SInt32 error code when a background connect fails. */
typedef void (*CFSocketCallBack)(CFSocketRef s, CFSocketCallBackType type, CFDataRef address, const void *data,
                                 void *info);
CFTypeID CFSocketGetTypeID(void);
CFSocketRef CFSocketCreate(CFAllocatorRef allocator, SInt32 protocolFamily, SInt32 socketType, SInt32 protocol,
                           CFOptionFlags callBackTypes, CFSocketCallBack callout, const CFSocketContext *context);
/* If a CFSocket already exists for this descriptor, that object is returned and the new callback
   and context are ignored. */
CFSocketRef CFSocketCreateWithNative(CFAllocatorRef allocator, CFSocketNativeHandle sock, CFOptionFlags callBackTypes,
                                     CFSocketCallBack callout, const CFSocketContext *context);
CFSocketRef CFSocketCreateWithSocketSignature(CFAllocatorRef allocator, const CFSocketSignature *signature,
                                              CFOptionFlags callBackTypes, CFSocketCallBack callout,
                                              const CFSocketContext *context);
CFSocketRef CFSocketCreateConnectedToSocketSignature(CFAllocatorRef allocator, const CFSocketSignature *signature,
                                                     CFOptionFlags callBackTypes, CFSocketCallBack callout,
                                                     const CFSocketContext *context, CFTimeInterval timeout);
CFSocketError CFSocketSetAddress(CFSocketRef s, CFDataRef address);
/* A negative timeout connects in the background, and the outcome then arrives through the Connect
   callback. */
CFSocketError CFSocketConnectToAddress(CFSocketRef s, CFDataRef address, CFTimeInterval timeout);
CFSocketError CFSocketSendData(CFSocketRef s, CFDataRef address, CFDataRef data, CFTimeInterval timeout);
CFDataRef CFSocketCopyAddress(CFSocketRef s);
CFDataRef CFSocketCopyPeerAddress(CFSocketRef s);
void CFSocketGetContext(CFSocketRef s, CFSocketContext *context);
CFSocketNativeHandle CFSocketGetNative(CFSocketRef s);
CFRunLoopSourceRef CFSocketCreateRunLoopSource(CFAllocatorRef allocator, CFSocketRef s, CFIndex order);
CFOptionFlags CFSocketGetSocketFlags(CFSocketRef s);
/* Replaces the whole flag set, so read the current flags first and change the wanted bits. */
void CFSocketSetSocketFlags(CFSocketRef s, CFOptionFlags flags);
void CFSocketDisableCallBacks(CFSocketRef s, CFOptionFlags callBackTypes);
void CFSocketEnableCallBacks(CFSocketRef s, CFOptionFlags callBackTypes);
/* Stops callbacks and, under the default flags, closes the native socket too, so the descriptor
   must not be closed a second time. */
void CFSocketInvalidate(CFSocketRef s);
Boolean CFSocketIsValid(CFSocketRef s);

typedef struct __CFMachPort *CFMachPortRef;
typedef struct {
    CFIndex version;
    void *info;
    const void *(*retain)(const void *info);
    void (*release)(const void *info);
    CFStringRef (*copyDescription)(const void *info);
} CFMachPortContext;
typedef void (*CFMachPortCallBack)(CFMachPortRef port, void *msg, CFIndex size, void *info);
typedef void (*CFMachPortInvalidationCallBack)(CFMachPortRef port, void *info);
CFTypeID CFMachPortGetTypeID(void);
/* shouldFreeInfo is set to true when the context's info was not taken up, leaving the caller to
   free it. */
CFMachPortRef CFMachPortCreate(CFAllocatorRef allocator, CFMachPortCallBack callout, CFMachPortContext *context,
                               Boolean *shouldFreeInfo);
CFMachPortRef CFMachPortCreateWithPort(CFAllocatorRef allocator, UInt32 portNum, CFMachPortCallBack callout,
                                       CFMachPortContext *context, Boolean *shouldFreeInfo);
UInt32 CFMachPortGetPort(CFMachPortRef port);
void CFMachPortGetContext(CFMachPortRef port, CFMachPortContext *context);
void CFMachPortInvalidate(CFMachPortRef port);
Boolean CFMachPortIsValid(CFMachPortRef port);
CFMachPortInvalidationCallBack CFMachPortGetInvalidationCallBack(CFMachPortRef port);
/* On a port that is already invalid, the callback runs immediately instead of being stored. */
void CFMachPortSetInvalidationCallBack(CFMachPortRef port, CFMachPortInvalidationCallBack callout);
CFRunLoopSourceRef CFMachPortCreateRunLoopSource(CFAllocatorRef allocator, CFMachPortRef port, CFIndex order);

typedef struct __CFMessagePort *CFMessagePortRef;
enum {
    kCFMessagePortSuccess = 0,
    kCFMessagePortSendTimeout = -1,
    kCFMessagePortReceiveTimeout = -2,
    kCFMessagePortIsInvalid = -3,
    kCFMessagePortTransportError = -4,
    kCFMessagePortBecameInvalidError = -5
};
typedef struct {
    CFIndex version;
    void *info;
    const void *(*retain)(const void *info);
    void (*release)(const void *info);
    CFStringRef (*copyDescription)(const void *info);
} CFMessagePortContext;
/* The returned CFData is sent as the reply and then released for the callback, so return an owned
   reference, or NULL for an empty reply. */
typedef CFDataRef (*CFMessagePortCallBack)(CFMessagePortRef local, SInt32 msgid, CFDataRef data, void *info);
typedef void (*CFMessagePortInvalidationCallBack)(CFMessagePortRef ms, void *info);
CFTypeID CFMessagePortGetTypeID(void);
CFMessagePortRef CFMessagePortCreateLocal(CFAllocatorRef allocator, CFStringRef name, CFMessagePortCallBack callout,
                                          CFMessagePortContext *context, Boolean *shouldFreeInfo);
CFMessagePortRef CFMessagePortCreateRemote(CFAllocatorRef allocator, CFStringRef name);
Boolean CFMessagePortIsRemote(CFMessagePortRef ms);
CFStringRef CFMessagePortGetName(CFMessagePortRef ms);
Boolean CFMessagePortSetName(CFMessagePortRef ms, CFStringRef newName);
void CFMessagePortGetContext(CFMessagePortRef ms, CFMessagePortContext *context);
void CFMessagePortInvalidate(CFMessagePortRef ms);
Boolean CFMessagePortIsValid(CFMessagePortRef ms);
CFMessagePortInvalidationCallBack CFMessagePortGetInvalidationCallBack(CFMessagePortRef ms);
void CFMessagePortSetInvalidationCallBack(CFMessagePortRef ms, CFMessagePortInvalidationCallBack callout);
/* With a NULL replyMode it returns after sending, without waiting for an answer. Otherwise it runs
   the run loop in that mode until a reply or rcvTimeout, and the caller must release *returnData. */
SInt32 CFMessagePortSendRequest(CFMessagePortRef remote, SInt32 msgid, CFDataRef data, CFTimeInterval sendTimeout,
                                CFTimeInterval rcvTimeout, CFStringRef replyMode, CFDataRef *returnData);
CFRunLoopSourceRef CFMessagePortCreateRunLoopSource(CFAllocatorRef allocator, CFMessagePortRef local, CFIndex order);

typedef struct __CFFileDescriptor *CFFileDescriptorRef;
typedef int CFFileDescriptorNativeDescriptor;
enum { kCFFileDescriptorReadCallBack = 1, kCFFileDescriptorWriteCallBack = 2 };
typedef struct {
    CFIndex version;
    void *info;
    void *(*retain)(void *info);
    void (*release)(void *info);
    CFStringRef (*copyDescription)(void *info);
} CFFileDescriptorContext;
typedef void (*CFFileDescriptorCallBack)(CFFileDescriptorRef f, CFOptionFlags callBackTypes, void *info);
CFTypeID CFFileDescriptorGetTypeID(void);
/* closeOnInvalidate decides who owns fd: true hands closing over to invalidation, false leaves it
   with the caller. */
CFFileDescriptorRef CFFileDescriptorCreate(CFAllocatorRef allocator, CFFileDescriptorNativeDescriptor fd,
                                           Boolean closeOnInvalidate, CFFileDescriptorCallBack callout,
                                           const CFFileDescriptorContext *context);
CFFileDescriptorNativeDescriptor CFFileDescriptorGetNativeDescriptor(CFFileDescriptorRef f);
void CFFileDescriptorGetContext(CFFileDescriptorRef f, CFFileDescriptorContext *context);
/* Callbacks start disabled and are one-shot: after a type fires it must be enabled again here,
   usually at the end of the callout. Read and write together are 1 | 2 = 3. */
void CFFileDescriptorEnableCallBacks(CFFileDescriptorRef f, CFOptionFlags callBackTypes);
void CFFileDescriptorDisableCallBacks(CFFileDescriptorRef f, CFOptionFlags callBackTypes);
void CFFileDescriptorInvalidate(CFFileDescriptorRef f);
Boolean CFFileDescriptorIsValid(CFFileDescriptorRef f);
CFRunLoopSourceRef CFFileDescriptorCreateRunLoopSource(CFAllocatorRef allocator, CFFileDescriptorRef f, CFIndex order);

/* This center works across processes and carries just the notification name; object and userInfo
   are not delivered. It is a Get result, so do not release it. */
CFNotificationCenterRef CFNotificationCenterGetDarwinNotifyCenter(void);

#ifdef __cplusplus
}
#endif
#endif
