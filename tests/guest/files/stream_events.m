/* Stream events from the main run loop, delegates, scheduling and stream properties. Each
   pass() is one pass of the run loop; the handlers print the events they get as "pass n: event". */
#import <Foundation/Foundation.h>
#include <stdio.h>
#include <string.h>

static int pass_number;
static void pass(void) {
    pass_number++;
    [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode beforeDate:[NSDate distantPast]];
}

static NSData *D(const char *s) { return [NSData dataWithBytes:s length:strlen(s)]; }

/* Prints what it is sent. */
@interface Listener : NSObject <NSStreamDelegate> {
@public
    const char *name;
    id next;  /* set as the stream's delegate by the first event, when not nil */
    BOOL unschedule;  /* removes the stream from the run loop at its first event */
}
@end
@implementation Listener
- (void)stream:(NSStream *)stream handleEvent:(NSStreamEvent)event {
    printf("  pass %d: %s got %u\n", pass_number, name, (unsigned)event);
    if (next) {
        [stream setDelegate:next];
        next = nil;
    }
    if (unschedule) {
        unschedule = NO;
        [stream removeFromRunLoop:[NSRunLoop currentRunLoop] forMode:NSDefaultRunLoopMode];
    }
}
@end

/* A stream class that handles its own events. */
@interface SelfStream : NSInputStream <NSStreamDelegate>
@end
@implementation SelfStream
- (void)stream:(NSStream *)stream handleEvent:(NSStreamEvent)event {
    printf("  pass %d: the stream itself got %u (is self %d)\n", pass_number, (unsigned)event, stream == self);
}
@end

static Listener *listener(const char *name) {
    Listener *l = [[[Listener alloc] init] autorelease];
    l->name = name;
    return l;
}

static void schedule(NSStream *s) { [s scheduleInRunLoop:[NSRunLoop currentRunLoop] forMode:NSDefaultRunLoopMode]; }
static void unschedule(NSStream *s) { [s removeFromRunLoop:[NSRunLoop mainRunLoop] forMode:NSDefaultRunLoopMode]; }

static unsigned long long offset_of(NSStream *s) {
    NSNumber *n = [s propertyForKey:@"NSStreamFileCurrentOffsetKey"];
    return n ? [n unsignedLongLongValue] : 999999;
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    uint8_t buf[16];

    printf("open, then schedule, before any pass:\n");
    NSInputStream *in = [NSInputStream inputStreamWithData:D("abcdef")];
    Listener *a = listener("a");
    [in setDelegate:a];
    printf("  delegate is the listener %d\n", [in delegate] == a);
    [in open];
    schedule(in);
    pass();
    pass();
    printf("reading 4 of 6 bytes, then the last 2:\n");
    [in read:buf maxLength:4];
    pass();
    [in read:buf maxLength:4];
    pass();
    printf("reading past the end:\n");
    printf("  read gives %d\n", (int)[in read:buf maxLength:4]);
    pass();
    unschedule(in);

    printf("retains while scheduled:\n");
    NSOutputStream *out = [[NSOutputStream alloc] initToMemory];
    unsigned before = (unsigned)[out retainCount];
    schedule(out);
    schedule(out);
    unsigned scheduled = (unsigned)[out retainCount];
    unschedule(out);
    unsigned removed = (unsigned)[out retainCount];
    unschedule(out);
    printf("  retain count %u, scheduled twice %u, removed once %u, removed again %u\n", before, scheduled, removed,
           (unsigned)[out retainCount]);
    [out open];
    pass();
    printf("  an unscheduled stream's events: none delivered\n");

    printf("no delegate: the stream itself, when its class has the method:\n");
    SelfStream *own = [[[SelfStream alloc] initWithData:D("x")] autorelease];
    printf("  delegate is the stream %d\n", [own delegate] == own);
    [own setDelegate:a];
    [own setDelegate:own];
    printf("  setDelegate: self, delegate is the stream %d\n", [own delegate] == own);
    schedule(own);
    [own open];
    pass();
    unschedule(own);

    printf("a delegate without the method loses the events:\n");
    in = [NSInputStream inputStreamWithData:D("xy")];
    NSObject *deaf = [[[NSObject alloc] init] autorelease];
    [in setDelegate:(id)deaf];
    schedule(in);
    [in open];
    pass();
    [in setDelegate:listener("late")];
    pass();
    printf("  nothing after the delegate was set\n");
    [in read:buf maxLength:1];
    pass();
    unschedule(in);

    printf("a delegate changed during delivery:\n");
    in = [NSInputStream inputStreamWithData:D("xy")];
    Listener *first = listener("first");
    first->next = listener("second");
    [in setDelegate:first];
    schedule(in);
    [in open];
    pass();
    [in read:buf maxLength:1];
    pass();
    unschedule(in);

    printf("a handler that removes its stream:\n");
    in = [[NSInputStream alloc] initWithData:D("q")];
    Listener *leaver = listener("leaver");
    leaver->unschedule = YES;
    [in setDelegate:leaver];
    schedule(in);
    [in release];
    [in open];
    pass();
    pass();

    printf("a full buffer stream:\n");
    uint8_t small[3];
    out = [NSOutputStream outputStreamToBuffer:small capacity:3];
    [out setDelegate:listener("buffer")];
    schedule(out);
    [out open];
    printf("  has space after open %d\n", [out hasSpaceAvailable]);
    pass();
    printf("  write 5 gives %d\n", (int)[out write:(const uint8_t *)"hello" maxLength:5]);
    pass();
    printf("  status %u, has space %d\n", (unsigned)[out streamStatus], [out hasSpaceAvailable]);
    [out close];
    pass();
    unschedule(out);

    printf("a file stream:\n");
    NSString *path = [NSHomeDirectory() stringByAppendingPathComponent:@"Documents/events.txt"];
    [D("0123456789") writeToFile:path atomically:NO];
    in = [NSInputStream inputStreamWithFileAtPath:path];
    [in setDelegate:listener("file")];
    schedule(in);
    printf("  offset before open %s\n", [in propertyForKey:@"NSStreamFileCurrentOffsetKey"] ? "a number" : "nil");
    [in open];
    pass();
    [in read:buf maxLength:4];
    printf("  offset after reading 4: %llu\n", offset_of(in));
    BOOL set = [in setProperty:[NSNumber numberWithInt:8] forKey:@"NSStreamFileCurrentOffsetKey"];
    printf("  set offset 8: %d, offset %llu\n", set, offset_of(in));
    memset(buf, 0, sizeof buf);
    int got = (int)[in read:buf maxLength:16];
    printf("  then read %d \"%s\"\n", got, (char *)buf);
    pass();
    [in close];
    set = [in setProperty:[NSNumber numberWithInt:1] forKey:@"NSStreamFileCurrentOffsetKey"];
    printf("  after close: set offset %d, pending events cleared:\n", set);
    pass();
    unschedule(in);

    printf("an output file in the bundle:\n");
    NSString *in_bundle = [[[NSBundle mainBundle] bundlePath] stringByAppendingPathComponent:@"made.txt"];
    out = [NSOutputStream outputStreamToFileAtPath:in_bundle append:NO];
    [out setDelegate:listener("bundle")];
    schedule(out);
    [out open];
    pass();
    printf("  status %u, error code %d, no file made %d\n", (unsigned)[out streamStatus], (int)[[out streamError] code],
           ![[NSFileManager defaultManager] fileExistsAtPath:in_bundle]);
    unschedule(out);

    printf("properties:\n");
    out = [NSOutputStream outputStreamToMemory];
    [out open];
    [out write:(const uint8_t *)"abc" maxLength:3];
    NSData *written = [out propertyForKey:@"NSStreamDataWrittenToMemoryStreamKey"];
    printf("  memory after 3 bytes: %u bytes \"%.3s\", class NSData %d\n", (unsigned)[written length],
           (const char *)[written bytes], [written isMemberOfClass:[NSData class]]);
    NSInputStream *ten = [NSInputStream inputStreamWithData:D("0123456789")];
    printf("  memory key on a data stream: %s\n",
           [ten propertyForKey:@"NSStreamDataWrittenToMemoryStreamKey"] ? "data" : "nil");
    printf("  offset key on a memory stream: %s\n", [out propertyForKey:@"NSStreamFileCurrentOffsetKey"] ? "number" : "nil");
    [ten open];
    printf("  data stream: offset %llu", offset_of(ten));
    set = [ten setProperty:[NSNumber numberWithInt:100] forKey:@"NSStreamFileCurrentOffsetKey"];
    printf("; set 100 %d, offset %llu", set, offset_of(ten));
    printf(", read %d", (int)[ten read:buf maxLength:4]);
    set = [ten setProperty:[NSNumber numberWithInt:-5] forKey:@"NSStreamFileCurrentOffsetKey"];
    printf("; set -5 %d, offset %llu", set, offset_of(ten));
    set = [ten setProperty:[NSNumber numberWithDouble:2.9] forKey:@"NSStreamFileCurrentOffsetKey"];
    printf("; set 2.9 %d, offset %llu\n", set, offset_of(ten));
    printf("  offset on a memory stream: set %d\n",
           [out setProperty:[NSNumber numberWithInt:1] forKey:@"NSStreamFileCurrentOffsetKey"]);
    NSObject *v1 = [[NSObject alloc] init], *v2 = [[NSObject alloc] init];
    NSMutableString *key = [NSMutableString stringWithString:@"custom"];
    set = [ten setProperty:v1 forKey:key];
    [key appendString:@"-changed"];
    printf("  set custom %d, the key was copied %d", set, [ten propertyForKey:@"custom"] == v1);
    set = [ten setProperty:v2 forKey:@"custom"];
    printf("; set again %d: answers the second %d, first released %d, second retained %d\n", set,
           [ten propertyForKey:@"custom"] == v2, (int)[v1 retainCount] == 1, (int)[v2 retainCount] == 2);
    set = [ten setProperty:nil forKey:@"custom"];
    printf("  set nil %d, answers nil %d, second released %d; unknown key nil %d\n", set,
           [ten propertyForKey:@"custom"] == nil, (int)[v2 retainCount] == 1, [ten propertyForKey:@"other"] == nil);

    printf("availability and buffers:\n");
    NSInputStream *fresh = [NSInputStream inputStreamWithData:D("z")];
    uint8_t *lent = (uint8_t *)1;
    NSUInteger len = 7;
    BOOL lends = [fresh getBuffer:&lent length:&len];
    printf("  never opened: has bytes %d; getBuffer %d, untouched %d\n", [fresh hasBytesAvailable], lends,
           lent == (uint8_t *)1 && len == 7);
    [fresh open];
    [fresh read:buf maxLength:1];
    printf("  at end: has bytes %d; output stream not open: has space %d\n", [fresh hasBytesAvailable],
           [[NSOutputStream outputStreamToMemory] hasSpaceAvailable]);

    printf("URLs:\n");
    NSURL *web = [NSURL URLWithString:@"http://example.com/a.txt"];
    printf("  inputStreamWithURL: of a web URL %s, initWithURL: %s, nil %s\n",
           [NSInputStream inputStreamWithURL:web] ? "stream" : "nil",
           [[NSInputStream alloc] initWithURL:web] ? "stream" : "nil",
           [NSInputStream inputStreamWithURL:nil] ? "stream" : "nil");
    in = [NSInputStream inputStreamWithURL:[NSURL fileURLWithPath:path]];
    [in open];
    memset(buf, 0, sizeof buf);
    got = (int)[in read:buf maxLength:3];
    printf("  file URL: read %d \"%s\"\n", got, (char *)buf);
    [pool drain];
    return 0;
}
