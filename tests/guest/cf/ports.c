/* CFMessagePort within the app, CFMachPort's bookkeeping, the offline CFSocket, a
   CFFileDescriptor's run-loop source over a file, and the Darwin notify center. */
#include <fcntl.h>
#include <unistd.h>
#include "cf_cases.h"

/* Results rotate through four static buffers, so up to four calls can feed one printf; a fifth
   call overwrites the first result. A NULL string, or one that does not fit in 128 bytes with its
   terminator, comes back as the text "NULL". */
static const char *ctext(CFStringRef s) {
    static char bufs[4][128];
    static int next;
    char *b = bufs[next++ % 4];
    return s && CFStringGetCString(s, b, 128, kCFStringEncodingUTF8) ? b : "NULL";
}
/* The caller owns the result. The terminating zero is not included, which is why the data is
   printed elsewhere with an explicit length. */
static CFDataRef data_of(const char *text) { return CFDataCreate(NULL, (const UInt8 *)text, (CFIndex)strlen(text)); }

static int released;
/* Counts how often a context's info is released. The message port and the socket tests share the
   counter, so the socket test sets it back to zero first. */
static void release_info(const void *info) {
    (void)info;
    released++;
}
/* The infos are string literals, so there is nothing to retain; returning the same pointer keeps
   it usable as text in the callbacks. */
static const void *retain_info(const void *info) { return info; }

/* Runs for a request that reaches the local port. The returned data is a new reference that passes
   to the port, which releases it after replying. With info "pong", id 7 and data "ping" the reply
   is "pong 7:ping"; snprintf cuts anything longer than 63 characters. */
static CFDataRef answer(CFMessagePortRef local, SInt32 msgid, CFDataRef data, void *info) {
    (void)local;
    char reply[64];
    snprintf(reply, sizeof reply, "%s %d:%.*s", (const char *)info, (int)msgid, (int)CFDataGetLength(data),
             (const char *)CFDataGetBytePtr(data));
    return data_of(reply);
}
static int invalidated;
static void port_gone(CFMessagePortRef port, void *info) {
    (void)port;
    (void)info;
    invalidated++;
}

static void message_ports(void) {
    CFMessagePortContext ctx = {0, "pong", retain_info, release_info, NULL};
    /* Starts at 1 so that a printed 0 proves the create call wrote to it. */
    Boolean free_info = 1;
    CFMessagePortRef local = CFMessagePortCreateLocal(NULL, CFSTR("com.example.port"), answer, &ctx, &free_info);
    printf("local: type %d, remote %d, name %s, free info %d\n", CFGetTypeID(local) == CFMessagePortGetTypeID(),
           CFMessagePortIsRemote(local), ctext(CFMessagePortGetName(local)), free_info);
    printf("same name again: %s\n",
           CFMessagePortCreateLocal(NULL, CFSTR("com.example.port"), answer, &ctx, NULL) ? "a port" : "NULL");
    printf("remote to nobody: %s\n", CFMessagePortCreateRemote(NULL, CFSTR("com.example.none")) ? "a port" : "NULL");
    CFMessagePortRef remote = CFMessagePortCreateRemote(NULL, CFSTR("com.example.port"));
    printf("remote: %d %s\n", CFMessagePortIsRemote(remote), ctext(CFMessagePortGetName(remote)));
    CFDataRef ping = data_of("ping");
    CFDataRef reply = NULL;
    /* The non-NULL reply mode makes this a two-way request: the call runs the loop in that mode
       for up to one second waiting for the answer. A returned reply belongs to the caller, and
       reply stays NULL if none came, hence the guards below. */
    SInt32 rc = CFMessagePortSendRequest(remote, 7, ping, 1.0, 1.0, kCFRunLoopDefaultMode, &reply);
    printf("request: %d, reply '%.*s'\n", (int)rc, reply ? (int)CFDataGetLength(reply) : 0,
           reply ? (const char *)CFDataGetBytePtr(reply) : "");
    if (reply) CFRelease(reply);
    /* A NULL reply mode makes the request one-way: the call returns without waiting for an answer,
       so there is no reply to release. */
    printf("one-way request: %d\n", (int)CFMessagePortSendRequest(remote, 8, ping, 1.0, 0, NULL, NULL));
    /* Must be set before CFMessagePortInvalidate below, since that call is what triggers it. */
    CFMessagePortSetInvalidationCallBack(local, port_gone);
    CFMessagePortContext got;
    CFMessagePortGetContext(local, &got);
    printf("context info %s, callback kept %d\n", (const char *)got.info,
           CFMessagePortGetInvalidationCallBack(local) == port_gone);
    /* The counters are printed before local is released, so they show what invalidation itself
       sets off. The request in the same printf goes through a remote that was made while the port
       was still valid. */
    CFMessagePortInvalidate(local);
    printf("after invalidate: valid %d, invalidation calls %d, releases %d, request %d\n", CFMessagePortIsValid(local),
           invalidated, released, (int)CFMessagePortSendRequest(remote, 9, ping, 1.0, 1.0, NULL, NULL));
    /* local is invalid but still retained here, so a new port under its name shows that
       invalidation, not the final release, gives the name up. */
    CFMessagePortRef again = CFMessagePortCreateLocal(NULL, CFSTR("com.example.port"), answer, &ctx, NULL);
    printf("name free again: %s, renamed %d to %s\n", again ? "a port" : "NULL",
           CFMessagePortSetName(again, CFSTR("com.example.other")), ctext(CFMessagePortGetName(again)));
    CFMessagePortInvalidate(again);
    CFRelease(again);
    CFRelease(ping);
    CFRelease(remote);
    CFRelease(local);
}

static int mach_gone;
static void mach_invalidated(CFMachPortRef port, void *info) {
    (void)port;
    /* Records that the callback ran with the context's info, not how many times it ran. */
    mach_gone = info != NULL;
}
static void mach_ports_and_sockets(void) {
    CFMachPortContext ctx = {0, "mach", NULL, NULL, NULL};
    CFMachPortRef port = CFMachPortCreate(NULL, NULL, &ctx, NULL);
    /* Unlike the call above, this one wraps a port number given by the caller; the test prints the
       number back to show that it is kept. */
    CFMachPortRef same = CFMachPortCreateWithPort(NULL, 0x2203, NULL, &ctx, NULL);
    printf("mach: type %d, port set %d, given port 0x%x, valid %d\n", CFGetTypeID(port) == CFMachPortGetTypeID(),
           CFMachPortGetPort(port) != 0, (unsigned)CFMachPortGetPort(same), CFMachPortIsValid(port));
    CFMachPortSetInvalidationCallBack(port, mach_invalidated);
    /* Created while the port is valid, so that the later check can tell whether invalidating the
       port also invalidates its source. */
    CFRunLoopSourceRef source = CFMachPortCreateRunLoopSource(NULL, port, 0);
    CFMachPortInvalidate(port);
    printf("mach invalidated: valid %d, callback %d, source valid %d\n", CFMachPortIsValid(port), mach_gone,
           CFRunLoopSourceIsValid(source));
    CFRelease(source);
    CFRelease(port);
    CFRelease(same);

    /* message_ports has already raised the counter, so it is cleared for the socket's own release
       count. */
    released = 0;
    CFSocketContext sctx = {0, "sock", retain_info, release_info, NULL};
    CFSocketRef s = CFSocketCreate(NULL, 2, 1, 6, kCFSocketReadCallBack, NULL, &sctx);
    /* Sixteen arbitrary characters stand as both address and payload in the calls below; their
       results are printed whatever they are. */
    CFDataRef address = data_of("0123456789abcdef");
    printf("socket: type %d, native %d, flags 0x%lx, bind %ld, connect %ld, send %ld, address %s\n",
           CFGetTypeID(s) == CFSocketGetTypeID(), CFSocketGetNative(s), (unsigned long)CFSocketGetSocketFlags(s),
           (long)CFSocketSetAddress(s, address), (long)CFSocketConnectToAddress(s, address, 1.0),
           (long)CFSocketSendData(s, address, address, 1.0), CFSocketCopyAddress(s) ? "some" : "NULL");
    CFSocketSignature sig = {2, 1, 6, address};
    printf("socket to a signature: %s\n",
           CFSocketCreateConnectedToSocketSignature(NULL, &sig, 0, NULL, NULL, 1.0) ? "a socket" : "NULL");
    /* The release count is printed before CFRelease(s), so it belongs to the invalidation alone. */
    CFSocketInvalidate(s);
    printf("socket invalidated: valid %d, releases %d\n", CFSocketIsValid(s), released);
    CFRelease(address);
    CFRelease(s);
}

static char fd_text[64];
/* Reads at most 63 bytes to leave room for the terminator; at end of file or on an error the text
   becomes empty. Stopping the main loop ends the wait in file_descriptors early. The callback is
   one-shot and is not enabled again here. */
static void descriptor_ready(CFFileDescriptorRef f, CFOptionFlags types, void *info) {
    int fd = CFFileDescriptorGetNativeDescriptor(f);
    ssize_t n = read(fd, fd_text, sizeof fd_text - 1);
    fd_text[n > 0 ? n : 0] = 0;
    printf("descriptor ready: types %lu, info %s, read '%s'\n", (unsigned long)types, (const char *)info, fd_text);
    CFRunLoopStop(CFRunLoopGetMain());
}
static void file_descriptors(void) {
    char path[512];
    snprintf(path, sizeof path, "%s/Documents/fd.txt", getenv("HOME"));
    /* O_TRUNC drops what an earlier run left, so the callback reads exactly "ready". */
    int out = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    write(out, "ready", 5);
    close(out);
    int fd = open(path, O_RDONLY);
    CFFileDescriptorContext ctx = {0, "file", NULL, NULL, NULL};
    /* The 1 asks for the descriptor to be closed on invalidation, so ownership of fd passes to f
       and the test does not close it. */
    CFFileDescriptorRef f = CFFileDescriptorCreate(NULL, fd, 1, descriptor_ready, &ctx);
    printf("descriptor: type %d, native same %d\n", CFGetTypeID(f) == CFFileDescriptorGetTypeID(),
           CFFileDescriptorGetNativeDescriptor(f) == fd);
    CFRunLoopSourceRef source = CFFileDescriptorCreateRunLoopSource(NULL, f, 0);
    CFRunLoopAddSource(CFRunLoopGetMain(), source, kCFRunLoopDefaultMode);
    /* A new CFFileDescriptor has its callbacks disabled. Without this call the source would never
       fire and the loop would run its full five seconds. */
    CFFileDescriptorEnableCallBacks(f, kCFFileDescriptorReadCallBack);
    /* The final 0 keeps the loop going after a source is handled, so it is the CFRunLoopStop in
       descriptor_ready that ends it. Any other result is printed as a timeout. */
    SInt32 why = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5.0, 0);
    printf("run loop: %s\n", why == kCFRunLoopRunStopped ? "stopped by the callback" : "timed out");
    CFFileDescriptorInvalidate(f);
    char c;
    /* The callback has consumed the whole file, so a read on an open descriptor would return 0;
       only a negative result means it was closed. */
    printf("invalidated: valid %d, descriptor closed %d\n", CFFileDescriptorIsValid(f), read(fd, &c, 1) < 0);
    CFRunLoopRemoveSource(CFRunLoopGetMain(), source, kCFRunLoopDefaultMode);
    CFRelease(source);
    CFRelease(f);
}

static int darwin_heard, local_heard;
/* Prints whether object and info arrive, because a Darwin notification carries just its name: the
   first post passes &token as its object, and the callback shows whether that gets through. */
static void darwin_callback(CFNotificationCenterRef center, void *observer, CFStringRef name, const void *object,
                            CFDictionaryRef info) {
    (void)observer;
    darwin_heard++;
    printf("darwin: %s, darwin center %d, object %s, info %s\n", ctext(name),
           center == CFNotificationCenterGetDarwinNotifyCenter(), object ? "set" : "NULL", info ? "set" : "NULL");
}
static void local_callback(CFNotificationCenterRef center, void *observer, CFStringRef name, const void *object,
                           CFDictionaryRef info) {
    (void)center, (void)observer, (void)name, (void)object, (void)info;
    local_heard++;
}
static void darwin(void) {
    CFNotificationCenterRef d = CFNotificationCenterGetDarwinNotifyCenter();
    CFNotificationCenterRef local = CFNotificationCenterGetLocalCenter();
    /* Only the address matters: it identifies the observer in both centers and must be the same
       when adding and removing. */
    static int token;
    printf("darwin center: distinct %d, same again %d, type %d\n", d != local,
           d == CFNotificationCenterGetDarwinNotifyCenter(), CFGetTypeID(d) == CFNotificationCenterGetTypeID());
    CFNotificationCenterAddObserver(d, &token, darwin_callback, CFSTR("com.example.changed"), NULL,
                                    CFNotificationSuspensionBehaviorDeliverImmediately);
    /* Same observer and name as above but in the local center, so local_heard staying at 0 shows
       that a Darwin post does not cross over. */
    CFNotificationCenterAddObserver(local, &token, local_callback, CFSTR("com.example.changed"), NULL,
                                    CFNotificationSuspensionBehaviorDeliverImmediately);
    /* Of the three posts, the first matches the observer, the second has another name and the
       third follows the removal, so the expected count is 1. No run loop runs before the count is
       printed, so delivery has to be done by the time the posts return. */
    CFNotificationCenterPostNotification(d, CFSTR("com.example.changed"), &token, NULL, 1);
    CFNotificationCenterPostNotification(d, CFSTR("com.example.other"), NULL, NULL, 1);
    CFNotificationCenterRemoveObserver(d, &token, CFSTR("com.example.changed"), NULL);
    CFNotificationCenterPostNotification(d, CFSTR("com.example.changed"), NULL, NULL, 1);
    printf("darwin heard %d, local heard %d\n", darwin_heard, local_heard);
    CFNotificationCenterRemoveEveryObserver(local, &token);
}

int main(void) {
    message_ports();
    mach_ports_and_sockets();
    file_descriptors();
    darwin();
    return 0;
}
