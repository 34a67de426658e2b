/* UIWebView without an HTML engine, in a program whose run loop turns: the delegate's messages in
   their order, the endings on a later turn (requests fail offline, HTML strings and data finish and
   the page is drawn white),
   stopLoading, reload, the stored request, the fixed answers and a pending failure keeping the
   view alive. One line per case. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <string.h>

static char events[1024];

static void note(const char *text) {
    if (events[0]) strcat(events, ", ");
    strcat(events, text);
}

/* Logs every delegate message into `events`; answers `allow` to the question. */
@interface Watcher : NSObject <UIWebViewDelegate> {
@public
    BOOL allow;
}
@end
@implementation Watcher
- (BOOL)webView:(UIWebView *)webView shouldStartLoadWithRequest:(NSURLRequest *)request
    navigationType:(UIWebViewNavigationType)type {
    char text[256];
    snprintf(text, sizeof text, "should start %s type %ld", [[[request URL] absoluteString] UTF8String], (long)type);
    note(text);
    return allow;
}
- (void)webViewDidStartLoad:(UIWebView *)webView {
    note([webView isLoading] ? "did start (loading)" : "did start (not loading)");
}
- (void)webView:(UIWebView *)webView didFailLoadWithError:(NSError *)error {
    char text[256];
    snprintf(text, sizeof text, "failed %s %ld \"%s\" (loading %d)", [[error domain] UTF8String], (long)[error code],
             [[error localizedDescription] UTF8String], [webView isLoading]);
    note(text);
}
@end

@interface Watcher (Finish)
@end
@implementation Watcher (Finish)
- (void)webViewDidFinishLoad:(UIWebView *)webView {
    char text[64];
    snprintf(text, sizeof text, "finished (loading %d)", [webView isLoading]);
    note(text);
}
@end

/* The web view's own drawing, the first pixel of its picture: 0 for nothing drawn. */
static unsigned drawn(UIWebView *web) {
    UIGraphicsBeginImageContext(CGSizeMake(4, 4));
    [web drawRect:[web bounds]];
    unsigned char *p = (unsigned char *)CGBitmapContextGetData(UIGraphicsGetCurrentContext());
    unsigned v = p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3];
    UIGraphicsEndImageContext();
    return v;
}

@interface DyingWebView : UIWebView
@end
@implementation DyingWebView
- (void)dealloc {
    note("dealloc");
    [super dealloc];
}
@end

static void turn(void) { [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.05]]; }

/* Prints the events since the last line, with the label, and forgets them. */
static void show(const char *label) {
    printf("%s: %s\n", label, events[0] ? events : "(nothing)");
    events[0] = 0;
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    Watcher *w = [[Watcher alloc] init];
    NSURLRequest *req = [NSURLRequest requestWithURL:[NSURL URLWithString:@"http://example.com/page"]];
    UIWebView *web = [[UIWebView alloc] initWithFrame:CGRectMake(0, 0, 100, 100)];
    printf("fresh: delegate %p, loading %d, request %p, inline %d, needs action %d, air play %d, phone numbers %d\n",
           (void *)[web delegate], [web isLoading], (void *)[web request], [web allowsInlineMediaPlayback],
           [web mediaPlaybackRequiresUserAction], [web mediaPlaybackAllowsAirPlay], [web detectsPhoneNumbers]);
    [web setAllowsInlineMediaPlayback:YES];
    [web setMediaPlaybackRequiresUserAction:NO];
    [web setMediaPlaybackAllowsAirPlay:NO];
    [web setDetectsPhoneNumbers:YES];
    [web setScalesPageToFit:YES];
    [web setDataDetectorTypes:0];
    printf("set: inline %d, needs action %d, air play %d, phone numbers %d\n", [web allowsInlineMediaPlayback],
           [web mediaPlaybackRequiresUserAction], [web mediaPlaybackAllowsAirPlay], [web detectsPhoneNumbers]);

    UIScrollView *scroll = [web scrollView];
    [web setFrame:CGRectMake(0, 0, 100, 60)];
    printf("scroll view: kept %d, a subview %d, a scroll view %d, sized with the page %g x %g\n", [web scrollView] == scroll,
           [scroll superview] == web, [scroll isKindOfClass:[UIScrollView class]], [scroll bounds].size.width,
           [scroll bounds].size.height);
    printf("page before any load: %08X\n", drawn(web));
    [web setDelegate:w];
    [web reload];
    turn();
    show("reload before any request");

    w->allow = NO;
    [web loadRequest:req];
    turn();
    show("a delegate answering NO");
    printf("then: loading %d, the request kept %d\n", [web isLoading], [web request] == req);

    w->allow = YES;
    [web loadRequest:req];
    show("loadRequest: within the call");
    turn();
    show("on a later turn");
    [web loadRequest:req];
    [web stopLoading];
    printf("stopLoading before the turn: loading %d\n", [web isLoading]);
    turn();
    show("after the turn");

    [web loadHTMLString:@"<p>hi</p>" baseURL:nil];
    [web stopLoading];
    printf("loadHTMLString:nil then stopLoading: loading %d\n", [web isLoading]);
    turn();
    show("HTML with a nil base URL");
    printf("page after it: %08X\n", drawn(web));
    printf("the request is still the loadRequest: one %d\n", [web request] == req);
    [web loadData:[NSData data] MIMEType:@"text/html" textEncodingName:@"utf-8"
          baseURL:[NSURL URLWithString:@"http://base.example/"]];
    turn();
    show("data with a base URL");

    [web loadRequest:req];
    [web loadHTMLString:@"" baseURL:nil];
    turn();
    show("two loads");
    [web reload];
    turn();
    show("reload after a request");
    printf("canGoBack %d, canGoForward %d after the loads\n", [web canGoBack], [web canGoForward]);
    [web goBack];
    [web goForward];
    NSString *r1 = [web stringByEvaluatingJavaScriptFromString:@"document.title"];
    NSString *r2 = [web stringByEvaluatingJavaScriptFromString:nil];
    printf("script results: length %lu, the same object %d\n", (unsigned long)[r1 length], r1 == r2);

    /* file: requests: a readable file of the sandbox or the bundle loads as app-given HTML does; a
       missing file, a folder and a file outside the app fail as a missing file */
    NSString *docs = [NSHomeDirectory() stringByAppendingPathComponent:@"Documents"];
    NSString *page = [docs stringByAppendingPathComponent:@"page.html"];
    [@"<p>page</p>" writeToFile:page atomically:YES encoding:NSUTF8StringEncoding error:NULL];
    struct { const char *name; NSString *path; } files[] = {
        {"a sandbox page", page},
        {"a bundle file", [[NSBundle mainBundle] pathForResource:@"Info" ofType:@"plist"]},
        {"a missing file", [docs stringByAppendingPathComponent:@"missing.html"]},
        {"a folder", docs},
        {"a file outside the app", @"/etc/hostname"},
    };
    for (unsigned i = 0; i < sizeof files / sizeof *files; i++) {
        UIWebView *local = [[UIWebView alloc] initWithFrame:CGRectMake(0, 0, 100, 100)];
        [local setDelegate:w];
        NSURLRequest *fr = [NSURLRequest requestWithURL:[NSURL fileURLWithPath:files[i].path]];
        [local loadRequest:fr];
        events[0] = 0;
        printf("file: %s: loading %d, the request kept %d", files[i].name, [local isLoading], [local request] == fr);
        turn();
        printf(", page %08X, %s\n", drawn(local), events[0] ? events : "(nothing)");
        events[0] = 0;
        [local release];
    }

    [web setDelegate:nil];
    [web loadRequest:req];
    printf("no delegate: loading %d", [web isLoading]);
    turn();
    printf(", after the turn %d\n", [web isLoading]);
    [web release];

    DyingWebView *dying = [[DyingWebView alloc] initWithFrame:CGRectZero];
    [dying setDelegate:w];
    [dying loadRequest:req];
    [dying release];
    show("a released view with a pending failure");
    turn();
    show("on the turn");
    [w release];
    [pool drain];
    return 0;
}
