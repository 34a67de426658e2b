/* Views from the app's side without UIApplicationMain: geometry and autoresizing, the view tree
   with the messages it sends, the layout pass over run-loop frames, conversions and hit testing,
   the first responder, CALayer's core and animation blocks. One line per case. */
#import <UIKit/UIKit.h>
#import <QuartzCore/QuartzCore.h>
#include <stdio.h>
#include <string.h>

static char logbuf[512];
static int logging;
static void note(const char *what) {
    if (!logging) return;
    if (logbuf[0]) strcat(logbuf, " ");
    strcat(logbuf, what);
}
static void log_begin(void) { logbuf[0] = 0; logging = 1; }
static const char *log_end(void) { logging = 0; return logbuf[0] ? logbuf : "(nothing)"; }

static void show_rect(const char *name, CGRect r) {
    printf("%s: (%g, %g, %g, %g)\n", name, r.origin.x, r.origin.y, r.size.width, r.size.height);
}
static void show_point(const char *name, CGPoint p) { printf("%s: (%g, %g)\n", name, p.x, p.y); }

/* One turn of the main run loop: one frame tick. */
static void frame(void) { [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode beforeDate:[NSDate distantPast]]; }

/* Logs the tree messages a view receives. */
@interface LogView : UIView
@end
@implementation LogView
- (id)retain { note("retain"); return [super retain]; }
- (oneway void)release { note("release"); [super release]; }
- (void)didMoveToWindow { note("didMoveToWindow"); }
- (void)didMoveToSuperview { note("didMoveToSuperview"); }
@end

/* Counts layoutSubviews; optionally asks again, or adds a subview, while laid out. */
@interface LayoutView : UIView {
@public
    int layouts;
    int ask_again;
    UIView *add_during_layout;
}
@end
@implementation LayoutView
- (void)layoutSubviews {
    layouts++;
    if (ask_again) { ask_again = 0; [self setNeedsLayout]; }
    if (add_during_layout) { [self addSubview:add_during_layout]; add_during_layout = nil; }
}
@end

/* Backed by a layer class of its own. */
@interface GLView : UIView
@end
@implementation GLView
+ (Class)layerClass { return [CAEAGLLayer class]; }
@end

/* Answers a size of its own to sizeThatFits:. */
@interface FitView : UIView
@end
@implementation FitView
- (CGSize)sizeThatFits:(CGSize)size { return CGSizeMake(size.width + 7, 3); }
@end

/* A responder that may become first responder and may refuse to resign. */
@interface Field : UIView {
@public
    int refuse;
}
@end
@implementation Field
- (BOOL)canBecomeFirstResponder { return YES; }
- (BOOL)resignFirstResponder { return refuse ? NO : [super resignFirstResponder]; }
@end

/* Catches a touch message forwarded up the responder chain. */
@interface TouchSink : UIView
@end
@implementation TouchSink
- (void)touchesBegan:(NSSet *)touches withEvent:(UIEvent *)event {
    printf("touch reached the sink: touches %p event %p\n", (void *)touches, (void *)event);
}
@end

/* The delegate of animation blocks. */
@interface AnimDelegate : NSObject
@end
@implementation AnimDelegate
- (void)didStop:(NSString *)animationID finished:(NSNumber *)finished context:(void *)context {
    printf("did stop: id %p finished %d context %p\n", (void *)animationID, [finished boolValue], context);
}
@end

static NSString *tags(UIView *v) {
    NSMutableString *s = [NSMutableString string];
    for (UIView *sub in [v subviews]) [s appendFormat:@"%ld", (long)[sub tag]];
    return s;
}

static void geometry(void) {
    UIView *v = [[UIView alloc] initWithFrame:CGRectMake(10, 20, 100, 50)];
    show_rect("frame", [v frame]);
    show_rect("bounds", [v bounds]);
    show_point("center", [v center]);
    [v setBounds:CGRectMake(5, 5, 100, 50)];
    show_rect("frame after bounds origin (5, 5)", [v frame]);
    [v release];

    v = [[UIView alloc] initWithFrame:CGRectMake(10, 20, 100, 50)];
    [v setTransform:CGAffineTransformMake(0, 1, -1, 0, 0, 0)];
    show_rect("quarter turn frame", [v frame]);
    [v setFrame:CGRectMake(0, 0, 20, 10)];
    CGRect b = [v bounds];
    CGPoint c = [v center];
    CGRect f = [v frame];
    printf("setFrame after the turn: bounds size (%g, %g) center (%g, %g) frame (%g, %g, %g, %g)\n", b.size.width,
           b.size.height, c.x, c.y, f.origin.x, f.origin.y, f.size.width, f.size.height);
    [v release];

    LayoutView *l = [[LayoutView alloc] initWithFrame:CGRectMake(0, 0, 40, 40)];
    [l layoutIfNeeded];
    int first = l->layouts;
    [l layoutIfNeeded];
    [l setFrame:CGRectMake(5, 5, 40, 40)];
    [l setCenter:CGPointMake(1, 1)];
    [l setTransform:CGAffineTransformMake(2, 0, 0, 2, 0, 0)];
    [l layoutIfNeeded];
    int unchanged = l->layouts;
    [l setFrame:CGRectMake(5, 5, 41, 40)];
    [l layoutIfNeeded];
    printf("layoutSubviews: new %d, same size/center/transform %d, new size %d\n", first, unchanged - first,
           l->layouts - unchanged);
    [l release];

    UIView *bare = [UIView alloc];
    CGAffineTransform t = [bare transform];
    printf("no record: alpha %g transform (%g %g %g %g %g %g) opaque %d hidden %d tag %ld layer %p subviews %lu "
           "scale %g\n",
           [bare alpha], t.a, t.b, t.c, t.d, t.tx, t.ty, [bare isOpaque], [bare isHidden], (long)[bare tag],
           (void *)[bare layer], (unsigned long)[[bare subviews] count], [bare contentScaleFactor]);
    show_rect("no record frame", [bare frame]);
    [bare release];

    v = [[UIView alloc] init];
    show_rect("init frame", [v frame]);
    show_point("init center", [v center]);
    printf("new view: alpha %g opaque %d interaction %d autoresizes %d layer is CALayer %d\n", [v alpha],
           [v isOpaque], [v isUserInteractionEnabled], [v autoresizesSubviews],
           [[v layer] isMemberOfClass:[CALayer class]]);
    [v release];
    v = [[GLView alloc] initWithFrame:CGRectZero];
    printf("a subclass's layerClass backs it: %s\n", [NSStringFromClass([[v layer] class]) UTF8String]);
    [v release];
}

static void autoresizing(void) {
    UIView *parent = [[UIView alloc] initWithFrame:CGRectMake(0, 0, 100, 100)];
    UIView *sub = [[UIView alloc] initWithFrame:CGRectMake(10, 0, 30, 10)];
    [sub setAutoresizingMask:UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleRightMargin];
    [parent addSubview:sub];
    [parent setFrame:CGRectMake(0, 0, 200, 100)];
    CGRect f = [sub frame];
    printf("width and right margin: x %g width %.4f\n", f.origin.x, f.size.width);
    [sub release];
    [parent release];

    parent = [[UIView alloc] initWithFrame:CGRectMake(0, 0, 0, 50)];
    sub = [[UIView alloc] initWithFrame:CGRectMake(0, 0, 0, 10)];
    [sub setAutoresizingMask:UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleWidth |
                             UIViewAutoresizingFlexibleRightMargin];
    [parent addSubview:sub];
    [parent setBounds:CGRectMake(0, 0, 90, 50)];
    show_rect("all margins zero, grown by 90", [sub frame]);
    [parent setAutoresizesSubviews:NO];
    [parent setBounds:CGRectMake(0, 0, 300, 50)];
    show_rect("autoresizesSubviews off", [sub frame]);
    [sub release];
    [parent release];
}

static void hierarchy(void) {
    UIWindow *window = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    UIView *parent = [[UIView alloc] initWithFrame:CGRectMake(0, 0, 100, 100)];
    LogView *child = [[LogView alloc] initWithFrame:CGRectMake(0, 0, 10, 10)];
    [window addSubview:parent];
    [parent addSubview:child];
    log_begin();
    [parent addSubview:child];
    const char *readd = log_end();
    printf("re-adding the last subview on a window: %s; subviews %lu\n", readd,
           (unsigned long)[[parent subviews] count]);

    UIView *loose = [[UIView alloc] initWithFrame:CGRectMake(0, 0, 50, 50)];
    LogView *inner = [[LogView alloc] initWithFrame:CGRectMake(0, 0, 5, 5)];
    log_begin();
    [loose addSubview:inner];
    printf("adding off a window: %s\n", log_end());
    LogView *outer = [[LogView alloc] initWithFrame:CGRectMake(0, 0, 60, 60)];
    [outer addSubview:loose];
    log_begin();
    [window addSubview:outer];
    printf("a parent joins a window, its subview hears nothing: %s\n", log_end());

    UIView *lonely = [[LogView alloc] initWithFrame:CGRectZero];
    log_begin();
    [lonely removeFromSuperview];
    printf("remove without a superview: %s\n", log_end());
    log_begin();
    [child removeFromSuperview];
    printf("remove: %s; superview %p\n", log_end(), (void *)[child superview]);

    UIView *row = [[UIView alloc] initWithFrame:CGRectZero];
    for (int i = 1; i <= 3; i++) {
        UIView *s = [[UIView alloc] initWithFrame:CGRectZero];
        [s setTag:i];
        [row addSubview:s];
        [s release];
    }
    UIView *front = [[UIView alloc] initWithFrame:CGRectZero];
    [front setTag:4];
    [row insertSubview:front atIndex:0];
    printf("insert at 0: %s\n", [tags(row) UTF8String]);
    [row insertSubview:front atIndex:99];
    printf("insert at 99: %s\n", [tags(row) UTF8String]);
    [row sendSubviewToBack:front];
    [row bringSubviewToFront:[row viewWithTag:1]];
    printf("send 4 back, bring 1 front: %s\n", [tags(row) UTF8String]);
    [front release];

    [row setTag:2];
    printf("viewWithTag finds the receiver first: %d\n", [row viewWithTag:2] == row);
    UIView *a = [[row subviews] objectAtIndex:1], *b = [[row subviews] objectAtIndex:2];
    UIView *deep_a = [[UIView alloc] initWithFrame:CGRectZero], *deep_b = [[UIView alloc] initWithFrame:CGRectZero];
    [deep_a setTag:7];
    [deep_b setTag:7];
    [a addSubview:deep_a];
    [b addSubview:deep_b];
    printf("viewWithTag pre-order: first subtree %d, missing %p\n", [row viewWithTag:7] == deep_a,
           (void *)[row viewWithTag:99]);
    [deep_a release];
    [deep_b release];

    printf("window of a window is itself %d, off-window root %p, nested view's window is it %d\n",
           [window window] == window, (void *)[row window], [inner window] == window);
    [row release];
    [lonely release];
    [child release];
    [inner release];
    [loose release];
    [outer release];
    [parent release];
    [window release];
}

static void layout_frames(void) {
    UIWindow *window = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    [window makeKeyAndVisible];
    LayoutView *parent = [[LayoutView alloc] initWithFrame:CGRectMake(0, 0, 100, 100)];
    LayoutView *child = [[LayoutView alloc] initWithFrame:CGRectMake(0, 0, 10, 10)];
    [window addSubview:parent];
    [parent addSubview:child];
    frame();
    printf("first frame: parent %d, child %d\n", parent->layouts, child->layouts);
    frame();
    printf("quiet frame: parent %d, child %d\n", parent->layouts, child->layouts);
    child->ask_again = 1;
    [child setNeedsLayout];
    frame();
    printf("setNeedsLayout in layoutSubviews: this frame %d", child->layouts);
    frame();
    printf(", next frame %d, parent still %d\n", child->layouts, parent->layouts);
    LayoutView *late = [[LayoutView alloc] initWithFrame:CGRectMake(0, 0, 5, 5)];
    parent->add_during_layout = late;
    [parent setNeedsLayout];
    frame();
    printf("added during layout: laid out in the same pass %d\n", late->layouts);

    FitView *fit = [[FitView alloc] initWithFrame:CGRectMake(10, 10, 20, 20)];
    [fit sizeToFit];
    show_rect("sizeToFit through an override", [fit frame]);
    UIView *plain = [[UIView alloc] initWithFrame:CGRectMake(3, 4, 20, 10)];
    [plain sizeToFit];
    show_rect("sizeToFit on a plain view", [plain frame]);
    [plain release];
    [fit release];
    [late release];
    [child release];
    [parent release];
    [window release];
}

static void conversions(void) {
    UIWindow *window = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    UIView *v = [[UIView alloc] initWithFrame:CGRectMake(10, 20, 100, 50)];
    [window addSubview:v];
    show_point("window (15, 25) in the view", [v convertPoint:CGPointMake(15, 25) fromView:nil]);
    [v setBounds:CGRectMake(100, 0, 100, 50)];
    show_point("after bounds origin (100, 0)", [v convertPoint:CGPointMake(15, 25) fromView:window]);
    [v setBounds:CGRectMake(0, 0, 100, 50)];
    show_point("view (5, 5) to the window", [v convertPoint:CGPointMake(5, 5) toView:nil]);

    [v setTransform:CGAffineTransformMake(0, 1, -1, 0, 0, 0)];
    show_point("turned: window (60, 95)", [v convertPoint:CGPointMake(60, 95) fromView:nil]);
    show_point("turned: window (60, -5)", [v convertPoint:CGPointMake(60, -5) fromView:nil]);
    show_rect("turned: bounds to the window", [v convertRect:[v bounds] toView:nil]);
    [v setTransform:CGAffineTransformMake(0, 0, 0, 0, 0, 0)];
    show_point("zero determinant: window (15, 25)", [v convertPoint:CGPointMake(15, 25) fromView:nil]);
    [v setTransform:CGAffineTransformMake(1, 0, 0, 1, 0, 0)];

    UIView *other = [[UIView alloc] initWithFrame:CGRectMake(200, 300, 10, 10)];
    [window addSubview:other];
    show_point("view (5, 5) to a sibling", [v convertPoint:CGPointMake(5, 5) toView:other]);
    show_rect("rect to a sibling", [v convertRect:CGRectMake(0, 0, 10, 10) toView:other]);

    printf("pointInside: (0,0) %d (99.9,49.9) %d (100,10) %d (10,50) %d\n",
           [v pointInside:CGPointMake(0, 0) withEvent:nil], [v pointInside:CGPointMake(99.9f, 49.9f) withEvent:nil],
           [v pointInside:CGPointMake(100, 10) withEvent:nil], [v pointInside:CGPointMake(10, 50) withEvent:nil]);

    UIView *low = [[UIView alloc] initWithFrame:CGRectMake(0, 0, 60, 50)];
    UIView *high = [[UIView alloc] initWithFrame:CGRectMake(40, 0, 60, 50)];
    UIView *out = [[UIView alloc] initWithFrame:CGRectMake(90, 40, 40, 40)];
    [v addSubview:low];
    [v addSubview:high];
    [v addSubview:out];
    printf("hit overlap goes to the later one %d, single %d\n", [window hitTest:CGPointMake(60, 30) withEvent:nil] == high,
           [window hitTest:CGPointMake(15, 30) withEvent:nil] == low);
    printf("hit inside the child's part in the parent %d, outside the parent nil %d\n",
           [window hitTest:CGPointMake(105, 65) withEvent:nil] == out,
           [window hitTest:CGPointMake(125, 75) withEvent:nil] == window);
    [high setAlpha:0.005f];
    printf("alpha 0.005 skipped %d", [window hitTest:CGPointMake(60, 30) withEvent:nil] == low);
    [high setAlpha:0.01f];
    printf(", alpha 0.01 hit %d\n", [window hitTest:CGPointMake(60, 30) withEvent:nil] == high);
    [v setHidden:YES];
    printf("hidden parent hides its subtree %d", [window hitTest:CGPointMake(60, 30) withEvent:nil] == window);
    [v setHidden:NO];
    [v setUserInteractionEnabled:NO];
    printf(", interaction off too %d\n", [window hitTest:CGPointMake(60, 30) withEvent:nil] == window);
    [v setUserInteractionEnabled:YES];
    printf("hit outside the window: %p\n", (void *)[window hitTest:CGPointMake(-1, 0) withEvent:nil]);

    [low release];
    [high release];
    [out release];
    [other release];
    [v release];
    [window release];
}

static void responders(void) {
    Field *a = [[Field alloc] initWithFrame:CGRectZero], *b = [[Field alloc] initWithFrame:CGRectZero];
    UIView *plain = [[UIView alloc] initWithFrame:CGRectZero];
    printf("plain view becomes first responder %d\n", [plain becomeFirstResponder]);
    int first = [a becomeFirstResponder];
    printf("a becomes %d, again %d\n", first, [a becomeFirstResponder]);
    a->refuse = 1;
    printf("b while a refuses to resign: %d", [b becomeFirstResponder]);
    a->refuse = 0;
    printf(", after a lets go %d\n", [b becomeFirstResponder]);
    UIViewController *controller = [[UIViewController alloc] init];
    printf("isFirstResponder: a %d, b %d, plain view %d, controller %d\n", [a isFirstResponder],
           [b isFirstResponder], [plain isFirstResponder], [controller isFirstResponder]);
    [controller release];
    int a_resigns = [a resignFirstResponder];
    int b_resigns = [b resignFirstResponder];
    printf("a resigns when not first %d, b resigns %d, a becomes again %d\n", a_resigns, b_resigns,
           [a becomeFirstResponder]);
    printf("isFirstResponder after a became first again: a %d, b %d\n", [a isFirstResponder], [b isFirstResponder]);
    [a resignFirstResponder];
    printf("isFirstResponder after a resigned: a %d\n", [a isFirstResponder]);
    Field *dying = [[Field alloc] initWithFrame:CGRectZero];
    [dying becomeFirstResponder];
    [dying release];
    printf("after the first responder died, another becomes first %d\n", [b becomeFirstResponder]);
    [b resignFirstResponder];

    TouchSink *sink = [[TouchSink alloc] initWithFrame:CGRectZero];
    UIView *mid = [[UIView alloc] initWithFrame:CGRectZero];
    [sink addSubview:mid];
    [mid addSubview:plain];
    printf("next responders: %d %d, root %p, bare responder %p\n", [plain nextResponder] == mid,
           [mid nextResponder] == sink, (void *)[sink nextResponder], (void *)[[[UIResponder alloc] autorelease] nextResponder]);
    [plain touchesBegan:(NSSet *)0x1234 withEvent:(UIEvent *)0x5678];
    [sink release];
    [mid release];
    [plain release];
    [a release];
    [b release];
}

static void layers(void) {
    UIView *v = [[UIView alloc] initWithFrame:CGRectMake(0, 0, 10, 10)];
    CALayer *l = [v layer];
    printf("view layer: opaque %d scale %g contents %p; view opaque %d\n", [l isOpaque], [l contentsScale],
           (void *)[l contents], [v isOpaque]);
    [l setOpaque:YES];
    [l setContentsScale:2];
    printf("layer opaque stays its own: view %d layer %d; contentScaleFactor %g\n", [v isOpaque], [l isOpaque],
           [v contentScaleFactor]);
    NSObject *thing = [[NSObject alloc] init];
    NSUInteger before = [thing retainCount];
    [l setContents:thing];
    printf("setContents retains +%lu, same %d", (unsigned long)([thing retainCount] - before), [l contents] == thing);
    [l setContents:nil];
    printf(", replaced releases +%lu\n", (unsigned long)([thing retainCount] - before));
    [l retain];
    [l setContents:thing];
    [v release];
    printf("layer kept past its view: contents %d, setNeedsDisplay survives", [l contents] == thing);
    [l setNeedsDisplay];
    printf(" yes\n");
    [l release];
    printf("layer released its contents: +%lu\n", (unsigned long)([thing retainCount] - before));
    [thing release];

    CALayer *alone = [[CALayer alloc] init];
    printf("standalone layer: opaque %d scale %g\n", [alone isOpaque], [alone contentsScale]);
    [alone setNeedsDisplay];
    [alone release];

    CAEAGLLayer *gl = [[CAEAGLLayer alloc] init];
    NSMutableDictionary *props = [NSMutableDictionary dictionaryWithObject:@"a" forKey:@"k"];
    [gl setDrawableProperties:props];
    [props setObject:@"b" forKey:@"k"];
    printf("drawableProperties is a copy: %d, value %s\n", [gl drawableProperties] != props,
           [[[gl drawableProperties] objectForKey:@"k"] UTF8String]);
    [gl setDrawableProperties:nil];
    printf("nil stays nil: %p\n", (void *)[gl drawableProperties]);
    [gl release];
}

static void animations(void) {
    [UIView commitAnimations];
    [UIView setAnimationDuration:5];
    printf("commit and duration without a block: nothing\n");
    AnimDelegate *d = [[AnimDelegate alloc] init];
    [UIView beginAnimations:@"outer" context:(void *)0xabc];
    [UIView setAnimationDuration:0.05];
    [UIView setAnimationDelegate:d];
    [UIView setAnimationDidStopSelector:@selector(didStop:finished:context:)];
    [UIView beginAnimations:@"inner" context:(void *)0xdef];
    [UIView setAnimationDelegate:d];
    [UIView commitAnimations];
    printf("inner block without a stop selector committed\n");
    [UIView commitAnimations];
    printf("outer committed; stop not yet sent\n");
    [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.2]];
    [d release];
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    geometry();
    autoresizing();
    hierarchy();
    layout_frames();
    conversions();
    responders();
    layers();
    animations();
    [pool drain];
    return 0;
}
