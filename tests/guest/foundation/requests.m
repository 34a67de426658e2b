/* URL requests (fields, header rules, copies) and connections on a device without network: the
   offline failure arrives on a later run-loop turn, and only through connection:didFailWithError:. */
#import <Foundation/Foundation.h>
#include <stdio.h>
#include "cases.h"

static const char *text(NSString *s) { return s ? [[NSString stringWithFormat:@"'%@'", s] UTF8String] : "nil"; }

static void turn(void) { [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.02]]; }

static void headers(const char *label, NSURLRequest *r) {
    NSDictionary *all = [r allHTTPHeaderFields];
    printf("%s:", label);
    if (!all) printf(" nil");
    for (NSString *k in all) printf(" %s=%s", [k UTF8String], text([all objectForKey:k]));
    printf("\n");
}

@interface Recorder : NSObject {
  @public
    const char *tag;
}
@end
@implementation Recorder
- (void)connection:(NSURLConnection *)c didFailWithError:(NSError *)e {
    printf("  %s: didFail %s %d %s\n", tag, [[e domain] UTF8String], (int)[e code], text([e localizedDescription]));
}
- (void)connectionDidFinishLoading:(NSURLConnection *)c {
    printf("  %s: didFinish\n", tag);
}
@end

@interface OnlyFinish : NSObject
@end
@implementation OnlyFinish
- (void)connectionDidFinishLoading:(NSURLConnection *)c {
    printf("  only finish: didFinish\n");
}
@end

/* Where a delegate queue's failure arrives: the thread and the queue it runs on. */
@interface QueueRecorder : NSObject {
  @public
    NSOperationQueue *expected;
    int calls;
}
@end
@implementation QueueRecorder
- (void)connection:(NSURLConnection *)c didFailWithError:(NSError *)e {
    calls++;
    printf("  queue delegate: didFail %d, main thread %d, on the delegate queue %d\n", (int)[e code],
           [NSThread isMainThread], [NSOperationQueue currentQueue] == expected);
}
@end

static void queue_case(const char *label, NSURLRequest *r, NSOperationQueue *q) {
    QueueRecorder *d = [[[QueueRecorder alloc] init] autorelease];
    d->expected = q;
    NSURLConnection *c = [[NSURLConnection alloc] initWithRequest:r delegate:d startImmediately:NO];
    [c setDelegateQueue:q];
    [c start];
    printf("%s: during start %d\n", label, d->calls);
    while (!d->calls) [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode beforeDate:[NSDate distantPast]];
    [q waitUntilAllOperationsAreFinished];
    [c release];
}

static Recorder *recorder(const char *tag) {
    Recorder *r = [[[Recorder alloc] init] autorelease];
    r->tag = tag;
    return r;
}

int main(void) {
    @autoreleasepool {
        NSURL *url = [NSURL URLWithString:@"http://example.invalid/x"];

        /* A new request's values. */
        NSURLRequest *r = [NSURLRequest requestWithURL:url];
        printf("new: class %s URL same %d method %s cookies %d pipelining %d timeout %g policy %u service %u body %s "
               "stream %s main %s\n",
               cls(r), [r URL] == url, text([r HTTPMethod]), [r HTTPShouldHandleCookies], [r HTTPShouldUsePipelining],
               [r timeoutInterval], (unsigned)[r cachePolicy], (unsigned)[r networkServiceType],
               [r HTTPBody] ? "set" : "nil", [r HTTPBodyStream] ? "set" : "nil", [r mainDocumentURL] ? "set" : "nil");
        headers("new headers", r);
        NSURLRequest *p = [NSURLRequest requestWithURL:url cachePolicy:1 timeoutInterval:5];
        printf("policy 1 timeout 5: policy %u timeout %g\n", (unsigned)[p cachePolicy], [p timeoutInterval]);
        NSURLRequest *ri = [[NSURLRequest alloc] initWithURL:nil cachePolicy:1 timeoutInterval:2.5];
        printf("init nil URL: URL %s timeout %g\n", [ri URL] ? "set" : "nil", [ri timeoutInterval]);
        [ri release];
        printf("mutable class method: %s\n", cls([NSMutableURLRequest requestWithURL:url]));

        /* Header rules: names fold A-Z only, one pair per name, set moves the pair to the end. */
        NSMutableURLRequest *m = [NSMutableURLRequest requestWithURL:url];
        [m setValue:@"a" forHTTPHeaderField:@"X-Test"];
        [m setValue:@"1" forHTTPHeaderField:@"Other"];
        [m setValue:@"b" forHTTPHeaderField:@"x-test"];
        headers("set twice", m);
        printf("value X-TEST %s missing %s\n", text([m valueForHTTPHeaderField:@"X-TEST"]),
               text([m valueForHTTPHeaderField:@"none"]));
        [m addValue:@"c" forHTTPHeaderField:@"X-test"];
        [m addValue:@"n" forHTTPHeaderField:@"New"];
        headers("add", m);
        [m setValue:nil forHTTPHeaderField:@"New"];
        headers("set nil", m);
        [m setValue:@"u" forHTTPHeaderField:@"\u00c4x"];
        printf("non-ASCII not folded: %s\n", text([m valueForHTTPHeaderField:@"\u00e4x"]));
        [m setAllHTTPHeaderFields:[NSDictionary dictionaryWithObject:@"2" forKey:@"OTHER"]];
        headers("set all", m);

        /* Setters. */
        [m setHTTPMethod:@"post"];
        printf("method post: %s\n", text([m HTTPMethod]));
        [m setHTTPMethod:nil];
        printf("method nil: %s\n", text([m HTTPMethod]));
        [m setTimeoutInterval:1.25];
        [m setCachePolicy:3];
        [m setNetworkServiceType:2];
        [m setHTTPShouldHandleCookies:NO];
        [m setHTTPShouldUsePipelining:(BOOL)(signed char)7];
        [m setMainDocumentURL:url];
        printf("set: timeout %g policy %u service %u cookies %d pipelining %d main same %d\n", [m timeoutInterval],
               (unsigned)[m cachePolicy], (unsigned)[m networkServiceType], [m HTTPShouldHandleCookies],
               [m HTTPShouldUsePipelining], [m mainDocumentURL] == url);
        NSData *body = [NSData dataWithBytes:"b" length:1];
        id stream = [[[NSObject alloc] init] autorelease];
        [m setHTTPBodyStream:stream];
        [m setHTTPBody:body];
        printf("body after stream: body %d stream %s\n", [m HTTPBody] == body, [m HTTPBodyStream] ? "set" : "nil");
        [m setHTTPBodyStream:stream];
        printf("stream after body: stream %d body %s\n", [m HTTPBodyStream] == stream, [m HTTPBody] ? "set" : "nil");

        /* Copies keep every field and are separate records; a copy is immutable, a mutable copy
           mutable, whichever the receiver. */
        NSMutableURLRequest *c = [m mutableCopy];
        [c setValue:@"copy" forHTTPHeaderField:@"Other"];
        printf("copy: class %s timeout %g stream same %d original Other %s copy Other %s\n", cls(c), [c timeoutInterval],
               [c HTTPBodyStream] == stream, text([m valueForHTTPHeaderField:@"Other"]),
               text([c valueForHTTPHeaderField:@"Other"]));
        [c release];
        NSURLRequest *mc = [r mutableCopy];
        printf("mutableCopy of NSURLRequest: class %s URL same %d, copy of NSMutableURLRequest: class %s\n", cls(mc),
               [mc URL] == url, cls([[m copy] autorelease]));
        [mc release];

        /* A request object that was never initialised. */
        NSMutableURLRequest *bare = [NSMutableURLRequest alloc];
        [bare setHTTPMethod:@"PUT"];
        [bare setValue:@"v" forHTTPHeaderField:@"K"];
        printf("no state: method %s timeout %g cookies %d pipelining %d URL %s headers %s copy %s\n",
               text([bare HTTPMethod]), [bare timeoutInterval], [bare HTTPShouldHandleCookies],
               [bare HTTPShouldUsePipelining], [bare URL] ? "set" : "nil",
               [bare allHTTPHeaderFields] ? "set" : "nil", [bare copy] ? "object" : "nil");
        [bare release];

        /* canHandleRequest: by the URL text's scheme, case-sensitive. */
        NSString *schemes[] = {@"ftp://h", @"HTTP://h", @"https://h", @"http://h", @"file:///x", @"mailto:m", nil};
        for (int i = 0; schemes[i]; i++)
            printf("canHandle %s: %d\n", [schemes[i] UTF8String],
                   [NSURLConnection canHandleRequest:[NSURLRequest requestWithURL:[NSURL URLWithString:schemes[i]]]]);
        printf("canHandle nil: %d\n", [NSURLConnection canHandleRequest:nil]);

        /* Connections: the failure comes on a later turn. */
        printf("start 1\n");
        NSURLConnection *c1 = [[NSURLConnection alloc] initWithRequest:r delegate:recorder("one")];
        printf("after start 1\n");
        turn();
        printf("turn 1 done\n");
        turn();
        printf("turn 2 done (no repeat)\n");
        [c1 release];

        [NSURLConnection connectionWithRequest:r delegate:nil];
        turn();
        printf("nil delegate: nothing\n");

        NSURLConnection *c2 = [NSURLConnection connectionWithRequest:r delegate:recorder("cancelled")];
        [c2 cancel];
        turn();
        printf("cancelled before the turn: nothing\n");
        [c2 start];
        turn();
        printf("start after cancel: nothing\n");

        NSURLConnection *c3 = [[NSURLConnection alloc] initWithRequest:r delegate:recorder("later")
                                                      startImmediately:NO];
        [c3 scheduleInRunLoop:[NSRunLoop currentRunLoop] forMode:NSDefaultRunLoopMode];
        turn();
        printf("not started: nothing\n");
        [c3 start];
        turn();
        printf("first start done\n");
        [c3 start];
        [c3 start];
        turn();
        printf("two more starts done\n");
        [c3 release];

        NSURLConnection *c4 = [[NSURLConnection alloc] initWithRequest:r
                                                              delegate:[[[OnlyFinish alloc] init] autorelease]];
        turn();
        printf("only connectionDidFinishLoading: nothing\n");
        [c4 release];

        /* With a delegate queue the failure arrives as an operation on it. */
        queue_case("private delegate queue", r, [[[NSOperationQueue alloc] init] autorelease]);
        queue_case("main delegate queue", r, [NSOperationQueue mainQueue]);
        {
            NSOperationQueue *q = [[[NSOperationQueue alloc] init] autorelease];
            QueueRecorder *d = [[[QueueRecorder alloc] init] autorelease];
            NSURLConnection *c = [[NSURLConnection alloc] initWithRequest:r delegate:d startImmediately:NO];
            [c setDelegateQueue:q];
            [c start];
            [c cancel];
            [q waitUntilAllOperationsAreFinished];
            printf("delegate queue, cancelled right after start: %d calls\n", d->calls);
            [c release];
        }

        /* The synchronous call fails at once. */
        printf("sync NULL pointers: %s\n",
               [NSURLConnection sendSynchronousRequest:r returningResponse:NULL error:NULL] ? "data" : "nil");
        NSURLResponse *response = (NSURLResponse *)url;
        NSError *error = nil;
        NSData *data = [NSURLConnection sendSynchronousRequest:r returningResponse:&response error:&error];
        printf("sync: data %s response %s error %s %d %s\n", data ? "set" : "nil", response ? "set" : "nil",
               [[error domain] UTF8String], (int)[error code], text([error localizedDescription]));

        /* The block call runs on the main queue on a later turn. */
        [NSURLConnection sendAsynchronousRequest:r queue:[NSOperationQueue mainQueue]
                               completionHandler:^(NSURLResponse *resp, NSData *d, NSError *e) {
                                   printf("  main queue handler: response %s data %s error %d\n", resp ? "set" : "nil",
                                          d ? "set" : "nil", (int)[e code]);
                               }];
        [NSURLConnection sendAsynchronousRequest:r queue:nil
                               completionHandler:^(NSURLResponse *resp, NSData *d, NSError *e) {
                                   printf("  nil queue handler: error %s %d\n", [[e domain] UTF8String], (int)[e code]);
                               }];
        [NSURLConnection sendAsynchronousRequest:r queue:nil completionHandler:nil];
        printf("after the block calls\n");
        turn();
        printf("block calls done\n");
    }
    return 0;
}
