/* URL protocols defined by the app: the registry (newest first), request properties, and the
   client forwarding a protocol's reports to the connection's delegate until a cancel or the
   connection's end silences it. The path of the request URL tells the protocol what to report. */
#import <Foundation/Foundation.h>
#import <Foundation/NSURLLoading.h>
#include <stdio.h>
#include <string.h>
#include "cases.h"

static void turn(void) { [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.02]]; }

/* Single run-loop passes until a protocol has started loading: its delayed report (0.05 s) is due
   in a later pass only, however late the passes come. */
static int started;
static void until_started(void) {
    started = 0;
    while (!started) [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode beforeDate:[NSDate date]];
}

static NSURLRequest *request(NSString *text) { return [NSURLRequest requestWithURL:[NSURL URLWithString:text]]; }

/* Accepts every request to the host "echo" and reports by the path. */
@interface Echo : NSURLProtocol
@end
@implementation Echo
+ (BOOL)canInitWithRequest:(NSURLRequest *)r { return [[[r URL] host] isEqualToString:@"echo"]; }
- (void)report {
    id<NSURLProtocolClient> client = [self client];
    NSURL *url = [[self request] URL];
    NSURLResponse *response = [[[NSURLResponse alloc] initWithURL:url MIMEType:@"text/plain"
                                              expectedContentLength:5 textEncodingName:nil] autorelease];
    NSString *path = [url path];
    if ([path isEqualToString:@"/fail"]) {
        [client URLProtocol:self didFailWithError:[NSError errorWithDomain:@"Echo" code:7 userInfo:nil]];
        return;
    }
    if ([path isEqualToString:@"/cached"]) {
        NSCachedURLResponse *cached =
            [[[NSCachedURLResponse alloc] initWithResponse:response data:[@"saved" dataUsingEncoding:4]] autorelease];
        [client URLProtocol:self cachedResponseIsValid:cached];
        return;
    }
    if ([path isEqualToString:@"/redirect"])
        [client URLProtocol:self wasRedirectedToRequest:request(@"http://echo/moved") redirectResponse:response];
    [client URLProtocol:self didReceiveResponse:response cacheStoragePolicy:NSURLCacheStorageNotAllowed];
    [client URLProtocol:self didLoadData:[@"hello" dataUsingEncoding:4]];
    [client URLProtocolDidFinishLoading:self];
}
- (void)startLoading {
    printf("  %s startLoading %s\n", cls(self), [[[[self request] URL] path] UTF8String]);
    started = 1;
    if ([[[[self request] URL] path] isEqualToString:@"/later"])
        [self performSelector:@selector(report) withObject:nil afterDelay:0.05];
    else
        [self report];
}
- (void)stopLoading { printf("  %s stopLoading\n", cls(self)); }
- (void)dealloc {
    printf("  %s dealloc\n", cls(self));
    [super dealloc];
}
@end

/* Two classes that both accept the host "both". */
@interface First : Echo
@end
@implementation First
+ (BOOL)canInitWithRequest:(NSURLRequest *)r { return [[[r URL] host] isEqualToString:@"both"]; }
@end
@interface Second : First
@end
@implementation Second
@end

@interface Recorder : NSObject {
  @public
    BOOL cancel_on_response;
}
@end
@implementation Recorder
- (void)connection:(NSURLConnection *)c didReceiveResponse:(NSURLResponse *)r {
    printf("  didReceiveResponse %s %lld\n", [[[r URL] path] UTF8String], [r expectedContentLength]);
    if (cancel_on_response) [c cancel];
}
- (void)connection:(NSURLConnection *)c didReceiveData:(NSData *)d {
    printf("  didReceiveData %.*s\n", (int)[d length], (const char *)[d bytes]);
}
- (void)connectionDidFinishLoading:(NSURLConnection *)c { printf("  didFinish\n"); }
- (void)connection:(NSURLConnection *)c didFailWithError:(NSError *)e {
    printf("  didFail %s %d\n", [[e domain] UTF8String], (int)[e code]);
}
- (NSURLRequest *)connection:(NSURLConnection *)c willSendRequest:(NSURLRequest *)r
            redirectResponse:(NSURLResponse *)response {
    printf("  willSendRequest %s from %s\n", [[[r URL] path] UTF8String], [[[response URL] path] UTF8String]);
    return r;
}
@end

/* Where a delegate queue's messages run, in their order. */
@interface QueueRecorder : Recorder {
  @public
    NSOperationQueue *queue;
    int finished, off_queue, on_main;
}
@end
@implementation QueueRecorder
- (void)note {
    if ([NSOperationQueue currentQueue] != queue) off_queue++;
    if ([NSThread isMainThread]) on_main++;
}
- (void)connection:(NSURLConnection *)c didReceiveResponse:(NSURLResponse *)r {
    [self note];
    [super connection:c didReceiveResponse:r];
}
- (void)connection:(NSURLConnection *)c didReceiveData:(NSData *)d {
    [self note];
    [super connection:c didReceiveData:d];
}
- (void)connectionDidFinishLoading:(NSURLConnection *)c {
    [self note];
    [super connectionDidFinishLoading:c];
    finished = 1;
}
@end

@interface NoData : NSObject
@end
@implementation NoData
- (void)connection:(NSURLConnection *)c didReceiveResponse:(NSURLResponse *)r { printf("  no data: response\n"); }
- (void)connectionDidFinishLoading:(NSURLConnection *)c { printf("  no data: finish\n"); }
@end

@interface Tracked : NSObject {
  @public
    const char *tag;
}
@end
@implementation Tracked
- (void)dealloc {
    printf("  %s freed\n", tag);
    [super dealloc];
}
@end
/* Sets a property whose value only the request holds. */
static void set_tracked(const char *tag, NSString *key, NSMutableURLRequest *r) {
    Tracked *t = [[Tracked alloc] init];
    t->tag = tag;
    [NSURLProtocol setProperty:t forKey:key inRequest:r];
    [t release];
}

static void load(const char *label, NSString *url, id delegate) {
    printf("%s:\n", label);
    NSURLConnection *c = [[NSURLConnection alloc] initWithRequest:request(url) delegate:delegate];
    printf("  returned\n");
    turn();
    [c release];
}

int main(void) {
    @autoreleasepool {
        Recorder *rec = [[[Recorder alloc] init] autorelease];
        printf("register NSURLProtocol %d NSObject %d nil %d\n", [NSURLProtocol registerClass:[NSURLProtocol class]],
               [NSURLProtocol registerClass:[NSObject class]], [NSURLProtocol registerClass:nil]);
        printf("register Echo %d\n", [NSURLProtocol registerClass:[Echo class]]);
        printf("base canInit %d canonical same %d\n", [NSURLProtocol canInitWithRequest:request(@"http://echo/")],
               [NSURLProtocol canonicalRequestForRequest:request(@"http://x/")] != nil);

        load("ok", @"http://echo/ok", rec);
        load("redirect", @"http://echo/redirect", rec);
        load("fail", @"http://echo/fail", rec);
        load("cached", @"http://echo/cached", rec);
        Recorder *canceller = [[[Recorder alloc] init] autorelease];
        canceller->cancel_on_response = YES;
        load("cached, cancelled in the first forward", @"http://echo/cached", canceller);
        load("delegate without didReceiveData", @"http://echo/ok", [[[NoData alloc] init] autorelease]);
        load("no class accepts", @"http://other/ok", rec);
        load("nil delegate", @"http://echo/ok", nil);

        [NSURLProtocol registerClass:[First class]];
        [NSURLProtocol registerClass:[Second class]];
        load("First then Second registered", @"http://both/x", rec);
        [NSURLProtocol registerClass:[First class]];
        load("First registered again", @"http://both/x", rec);
        [NSURLProtocol unregisterClass:[First class]];
        [NSURLProtocol unregisterClass:[First class]];
        load("First unregistered (twice)", @"http://both/x", rec);

        printf("cancel:\n");
        NSURLConnection *c = [[NSURLConnection alloc] initWithRequest:request(@"http://echo/later") delegate:rec];
        until_started();
        [c cancel];
        printf("  cancelled\n");
        [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.1]];
        printf("  later report done\n");
        [c release];

        printf("connection released:\n");
        c = [[NSURLConnection alloc] initWithRequest:request(@"http://echo/later") delegate:rec];
        until_started();
        [c release];
        printf("  released\n");
        [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.1]];
        printf("  later report done\n");

        printf("started twice:\n");
        c = [[NSURLConnection alloc] initWithRequest:request(@"http://echo/ok") delegate:rec startImmediately:NO];
        [c start];
        [c start];
        turn();
        [c release];
        turn();

        printf("delegate queue:\n");
        QueueRecorder *qr = [[[QueueRecorder alloc] init] autorelease];
        qr->queue = [[[NSOperationQueue alloc] init] autorelease];
        c = [[NSURLConnection alloc] initWithRequest:request(@"http://echo/ok") delegate:qr startImmediately:NO];
        [c setDelegateQueue:qr->queue];
        [c start];
        printf("  start returned, finished %d\n", qr->finished);
        while (!qr->finished) [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode beforeDate:[NSDate distantPast]];
        [qr->queue waitUntilAllOperationsAreFinished];
        printf("  messages off the queue %d, on the main thread %d\n", qr->off_queue, qr->on_main);
        [c release];
        turn();

        printf("properties:\n");
        NSMutableURLRequest *r = [NSMutableURLRequest requestWithURL:[NSURL URLWithString:@"http://echo/p"]];
        set_tracked("first value", @"a", r);
        [NSURLProtocol setProperty:@"second" forKey:@"a" inRequest:r];
        [NSURLProtocol setProperty:@"b value" forKey:@"b" inRequest:r];
        printf("  a %s b %s none %s\n", [[NSURLProtocol propertyForKey:@"a" inRequest:r] UTF8String],
               [[NSURLProtocol propertyForKey:@"b" inRequest:r] UTF8String],
               [NSURLProtocol propertyForKey:@"c" inRequest:r] ? "set" : "nil");
        NSURLRequest *same = request(@"http://echo/p");
        printf("  equal request sees a: %s\n", [NSURLProtocol propertyForKey:@"a" inRequest:same] ? "yes" : "no");
        NSMutableURLRequest *copy = [r mutableCopy];
        NSURLRequest *plain = [r copy];
        [NSURLProtocol setProperty:@"copy's" forKey:@"a" inRequest:copy];
        [NSURLProtocol removePropertyForKey:@"b" inRequest:r];
        printf("  copy: a %s b %s; original: a %s b %s; copy: a %s\n",
               [[NSURLProtocol propertyForKey:@"a" inRequest:copy] UTF8String],
               [[NSURLProtocol propertyForKey:@"b" inRequest:copy] UTF8String],
               [[NSURLProtocol propertyForKey:@"a" inRequest:r] UTF8String],
               [NSURLProtocol propertyForKey:@"b" inRequest:r] ? "set" : "nil",
               [[NSURLProtocol propertyForKey:@"a" inRequest:plain] UTF8String]);
        set_tracked("dropped value", @"t", copy);
        [copy release];
        [plain release];
        printf("  copies released\n");
        printf("cache equivalent: %d %d\n", [NSURLProtocol requestIsCacheEquivalent:r toRequest:r],
               [NSURLProtocol requestIsCacheEquivalent:r toRequest:nil]);
    }
    return 0;
}
