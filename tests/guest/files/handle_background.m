/* File handles' background reads, waits and accepts: each notification comes from the run loop of
   the thread that asked, after the call has returned, with the documented userInfo keys; the
   readability and writeability handlers, called on a background queue until set to nil; and a
   file handle's archiving, which only a coder that carries ports takes. */
#import <Foundation/Foundation.h>
#include <stdio.h>
#include <string.h>

static NSString *docs(NSString *name) {
    return [[NSHomeDirectory() stringByAppendingPathComponent:@"Documents"] stringByAppendingPathComponent:name];
}

@interface Listener : NSObject {
@public
    int heard;
    NSFileHandle *expected;
}
@end
@implementation Listener
- (void)heard:(NSNotification *)n {
    heard++;
    NSDictionary *info = [n userInfo];
    NSMutableArray *keys = [NSMutableArray arrayWithArray:[[info allKeys] sortedArrayUsingSelector:@selector(compare:)]];
    NSData *data = [info objectForKey:NSFileHandleNotificationDataItem];
    NSNumber *error = [info objectForKey:@"NSFileHandleError"];
    char text[32] = "";
    if (data) snprintf(text, sizeof text, "%.*s", (int)[data length], (const char *)[data bytes]);
    printf("  %s: object %s, keys [%s], data %s \"%s\", error %s, main thread %d\n", [[n name] UTF8String],
           [n object] == expected ? "the handle" : "another", [[keys componentsJoinedByString:@","] UTF8String],
           data ? [NSStringFromClass([data class]) UTF8String] : "-", text,
           error ? [[error stringValue] UTF8String] : "-", [NSThread isMainThread]);
}
@end

static Listener *listener;

static void pass(void) { [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode beforeDate:[NSDate distantPast]]; }

static void until_heard(int count) {
    while (listener->heard < count)
        [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode beforeDate:[NSDate distantPast]];
}

static void asked(const char *what, NSFileHandle *h, void (^ask)(void)) {
    listener->expected = h;
    int before = listener->heard;
    ask();
    printf("%s: heard during the call %d\n", what, listener->heard - before);
    until_heard(before + 1);
}

@interface PortCoder : NSCoder {
@public
    id kept;
}
@end
@implementation PortCoder
- (BOOL)allowsKeyedCoding { return NO; }
- (void)encodePortObject:(NSPort *)port { kept = port; }
- (NSPort *)decodePortObject { return kept; }
@end

@interface Worker : NSObject
@end
@implementation Worker
- (void)run:(NSString *)path {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSFileHandle *h = [NSFileHandle fileHandleForReadingAtPath:path];
    listener->expected = h;
    [h readToEndOfFileInBackgroundAndNotify];
    until_heard(listener->heard + 1);
    [pool drain];
}
@end

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    listener = [[Listener alloc] init];
    NSNotificationCenter *nc = [NSNotificationCenter defaultCenter];
    NSString *names[] = {NSFileHandleReadCompletionNotification, NSFileHandleReadToEndOfFileCompletionNotification,
                         NSFileHandleDataAvailableNotification, NSFileHandleConnectionAcceptedNotification};
    for (int i = 0; i < 4; i++) [nc addObserver:listener selector:@selector(heard:) name:names[i] object:nil];
    printf("keys: %s %s %s\n", [NSFileHandleNotificationDataItem UTF8String],
           [NSFileHandleNotificationFileHandleItem UTF8String], [NSFileHandleNotificationMonitorModes UTF8String]);

    NSString *file = docs(@"background.txt");
    [[NSData dataWithBytes:"hello" length:5] writeToFile:file atomically:NO];
    NSFileHandle *h = [NSFileHandle fileHandleForReadingAtPath:file];
    asked("read in background", h, ^{ [h readInBackgroundAndNotify]; });
    printf("offset after it: %llu\n", [h offsetInFile]);
    asked("read again at the end", h, ^{ [h readInBackgroundAndNotifyForModes:[NSArray arrayWithObject:NSDefaultRunLoopMode]]; });
    [h seekToFileOffset:1];
    asked("read to the end from offset 1", h, ^{ [h readToEndOfFileInBackgroundAndNotifyForModes:nil]; });
    asked("wait for data", h, ^{ [h waitForDataInBackgroundAndNotify]; });
    asked("accept on a file", h, ^{ [h acceptConnectionInBackgroundAndNotify]; });
    NSFileHandle *null = [NSFileHandle fileHandleWithNullDevice];
    asked("read the null device", null, ^{ [null readInBackgroundAndNotify]; });
    NSFileHandle *in = [NSFileHandle fileHandleWithStandardInput];
    asked("wait on standard input", in, ^{ [in waitForDataInBackgroundAndNotifyForModes:nil]; });

    [h closeFile];
    const char *closed[] = {"read", "read to the end", "wait"};
    for (int i = 0; i < 3; i++) {
        @try {
            if (i == 0) [h readInBackgroundAndNotify];
            if (i == 1) [h readToEndOfFileInBackgroundAndNotify];
            if (i == 2) [h waitForDataInBackgroundAndNotify];
            printf("closed handle, %s: no exception\n", closed[i]);
        } @catch (NSException *e) {
            printf("closed handle, %s: %s: %s\n", closed[i], [[e name] UTF8String], [[e reason] UTF8String]);
        }
    }
    asked("accept on a closed file", h, ^{ [h acceptConnectionInBackgroundAndNotifyForModes:nil]; });

    NSThread *t = [[[NSThread alloc] initWithTarget:[[[Worker alloc] init] autorelease] selector:@selector(run:)
                                             object:file] autorelease];
    int before = listener->heard;
    // Said before the thread starts: its notification comes from its own run loop and may print first.
    printf("a secondary thread's read:\n");
    fflush(stdout);
    [t start];
    while (listener->heard == before || ![t isFinished])
        [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode beforeDate:[NSDate distantPast]];

    /* Handlers: called again while set; the reader stops at the end it reads. */
    __block int reads = 0, on_main = -1, done = 0;
    NSMutableString *got = [NSMutableString string];
    NSFileHandle *rh = [NSFileHandle fileHandleForReadingAtPath:file];
    [rh setReadabilityHandler:^(NSFileHandle *fh) {
        NSData *d = [fh availableData];
        reads++;
        on_main = [NSThread isMainThread];
        [got appendFormat:@"[%.*s]", (int)[d length], (const char *)[d bytes]];
        if (![d length]) {
            [fh setReadabilityHandler:nil];
            done = 1;
        }
    }];
    printf("readability handler: set %d, calls during the call %d\n", [rh readabilityHandler] != nil, reads);
    while (!done) pass();
    printf("readability handler: %d calls, read %s, main thread %d, handler now %s\n", reads, [got UTF8String],
           on_main, [rh readabilityHandler] ? "set" : "nil");
    NSFileHandle *wh = [NSFileHandle fileHandleForWritingAtPath:file];
    __block int writes = 0;
    [wh setWriteabilityHandler:^(NSFileHandle *fh) {
        [fh writeData:[NSData dataWithBytes:"HE" length:2]];
        if (++writes == 2) [fh setWriteabilityHandler:nil];
    }];
    while ([wh writeabilityHandler]) pass();
    [wh synchronizeFile];
    printf("writeability handler: %d calls, file now \"%s\"\n", writes,
           [[[[NSString alloc] initWithData:[NSData dataWithContentsOfFile:file] encoding:NSUTF8StringEncoding]
               autorelease] UTF8String]);

    @try {
        NSKeyedArchiver *a = [[[NSKeyedArchiver alloc] initForWritingWithMutableData:[NSMutableData data]] autorelease];
        [null encodeWithCoder:a];
        printf("keyed archive of a handle: no exception\n");
    } @catch (NSException *e) {
        printf("keyed archive of a handle: %s: %s\n", [[e name] UTF8String], [[e reason] UTF8String]);
    }
    PortCoder *coder = [[[PortCoder alloc] init] autorelease];
    [null encodeWithCoder:coder];
    NSFileHandle *back = [[NSFileHandle alloc] initWithCoder:coder];
    printf("through a coder that carries ports: the same handle %d\n", back == null);
    [back release];
    [nc removeObserver:listener];
    [pool drain];
    return 0;
}
