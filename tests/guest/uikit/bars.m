/* Bar items, toolbars, tab bars and navigation bars inside a launched app: the buttons each
   layout makes (frames and titles read from the bars' subviews), the items' actions, the bar
   delegates, the drawn backgrounds, and items and bars outliving each other. One line per case. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void frame_text(UIView *v, char *out, size_t n) {
    CGRect f = v.frame;
    snprintf(out, n, "(%g %g %g %g)", f.origin.x, f.origin.y, f.size.width, f.size.height);
}
/* The bar's subviews: class, frame and title (buttons), text (labels). */
static void dump(const char *name, UIView *bar) {
    char line[1024];
    snprintf(line, sizeof line, "%s:", name);
    for (UIView *v in bar.subviews) {
        char f[96], part[200];
        frame_text(v, f, sizeof f);
        if ([v isKindOfClass:[UIButton class]]) {
            NSString *t = [(UIButton *)v titleForState:UIControlStateNormal];
            snprintf(part, sizeof part, " button%s %s '%s'", [(UIButton *)v isEnabled] ? "" : "(off)", f,
                     t ? [t UTF8String] : "");
        } else if ([v isKindOfClass:[UILabel class]]) {
            UILabel *l = (UILabel *)v;
            snprintf(part, sizeof part, " label %s '%s' %g", f, [l.text UTF8String], l.font.pointSize);
        } else {
            snprintf(part, sizeof part, " %s %s", [NSStringFromClass([v class]) UTF8String], f);
        }
        strncat(line, part, sizeof line - strlen(line) - 1);
    }
    printf("%s\n", line);
}
static UIButton *button_at(UIView *bar, NSUInteger i) { return (UIButton *)[bar.subviews objectAtIndex:i]; }
/* The leftmost and rightmost columns of a rounded-rect button's title ink (its blue) as it draws
   itself, and whether the ink's right end is the ellipsis: three dots in its last 12 columns. */
static void title_ink(const char *name, UIView *v) {
    CGSize size = v.bounds.size;
    UIGraphicsBeginImageContext(size);
    CGContextRef c = UIGraphicsGetCurrentContext();
    [v drawRect:v.bounds];
    const unsigned char *p = CGBitmapContextGetData(c);
    size_t row = CGBitmapContextGetBytesPerRow(c);
    int x0 = -1, x1 = -1;
    int inked[512] = {0};
    for (int y = 2; y < (int)size.height - 2; y++)
        for (int x = 0; x < (int)size.width && x < 512; x++) {
            const unsigned char *q = p + (size_t)y * row + 4 * (size_t)x;
            if (q[2] > q[0] + 40) {
                inked[x] = 1;
                if (x0 < 0 || x < x0) x0 = x;
                if (x > x1) x1 = x;
            }
        }
    int dots = 0;
    for (int x = x1 > 12 ? x1 - 11 : 0; x <= x1 && x >= 0; x++)
        if (inked[x] && (x == 0 || !inked[x - 1])) dots++;
    UIGraphicsEndImageContext();
    printf("%s: title ink from %d to %d of %g, %d ink runs at its end\n", name, x0, x1, size.width, dots);
}
static void tap(UIView *bar, NSUInteger i) {
    [button_at(bar, i) sendActionsForControlEvents:UIControlEventTouchUpInside];
}
static UIBarButtonItem *titled(NSString *t, id target, SEL action) {
    return [[[UIBarButtonItem alloc] initWithTitle:t style:UIBarButtonItemStyleBordered target:target
                                            action:action] autorelease];
}
static UIBarButtonItem *system_item(UIBarButtonSystemItem s) {
    return [[[UIBarButtonItem alloc] initWithBarButtonSystemItem:s target:nil action:NULL] autorelease];
}
static UIImage *small_image(void) {
    UIGraphicsBeginImageContext(CGSizeMake(8, 8));
    UIImage *i = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return i;
}

/* Receives item actions and bar delegate messages. */
@interface Receiver : NSObject
@property(nonatomic, assign) BOOL refuse;
@end
@implementation Receiver
@synthesize refuse;
- (void)plain { printf("  action plain, no argument\n"); }
- (void)one:(id)sender { printf("  action one: sender is %s\n", [NSStringFromClass([sender class]) UTF8String]); }
- (void)two:(id)a with:(id)b { printf("  action two:with: first is %s\n", [NSStringFromClass([a class]) UTF8String]); }
- (BOOL)navigationBar:(UINavigationBar *)bar shouldPopItem:(UINavigationItem *)item {
    printf("  shouldPop '%s' -> %d\n", [item.title UTF8String], !refuse);
    return !refuse;
}
- (void)navigationBar:(UINavigationBar *)bar didPopItem:(UINavigationItem *)item {
    printf("  didPop '%s'\n", [item.title UTF8String]);
}
- (void)tabBar:(UITabBar *)bar didSelectItem:(UITabBarItem *)item {
    printf("  tab bar didSelectItem '%s'\n", [item.title UTF8String]);
}
@end

/* A responder whose next responder is settable (itself for a cycle). */
@interface Chain : UIResponder
@property(nonatomic, assign) UIResponder *next;
@property(nonatomic, assign) BOOL handles;
@end
@implementation Chain
@synthesize next, handles;
- (BOOL)canBecomeFirstResponder { return YES; }
- (UIResponder *)nextResponder { return next; }
@end
@interface Handler : Chain
@end
@implementation Handler
- (void)chained:(id)sender { printf("  chained: reached the handler\n"); }
@end

/* A controller whose view holds a toolbar: a nil-target item reaches it up the view's chain. */
@interface Owner : UIViewController
@end
@implementation Owner
- (void)ownerOnly:(id)sender { printf("  ownerOnly: reached the controller of the bar's view\n"); }
@end

@implementation UIApplication (BarsTest)
- (void)appOnly:(id)sender { printf("  appOnly: reached the application\n"); }
@end

static UIToolbar *shown_bar;
static UIButton *shown_button;

@interface BarsDelegate : UIResponder <UIApplicationDelegate>
@end
@implementation BarsDelegate
- (void)delegateOnly:(id)sender { printf("  delegateOnly: reached the app delegate\n"); }

- (void)items {
    Receiver *r = [[Receiver alloc] init];
    UIToolbar *bar = [[UIToolbar alloc] initWithFrame:CGRectMake(0, 0, 320, 44)];
    UIBarButtonItem *fixed = system_item(UIBarButtonSystemItemFixedSpace);
    fixed.width = 20;
    UIBarButtonItem *wide = titled(@"A long title here", nil, NULL);
    wide.width = 70;
    UIBarButtonItem *pic = [[[UIBarButtonItem alloc] initWithImage:small_image() style:UIBarButtonItemStylePlain
                                                            target:nil action:NULL] autorelease];
    bar.items = [NSArray arrayWithObjects:titled(@"i", nil, NULL), fixed, pic, wide,
                                          system_item(UIBarButtonSystemItemFlexibleSpace), nil];
    dump("widths: short title, fixed 20, image, width 70, flexible", bar);

    UIBarButtonItem *item = titled(@"Go", r, @selector(plain));
    bar.items = [NSArray arrayWithObject:item];
    UIButton *before = button_at(bar, 0);
    item.style = UIBarButtonItemStyleDone;
    printf("setStyle: lays out again %d\n", button_at(bar, 0) != before);
    item.enabled = NO;
    printf("setEnabled: NO lays out again %d ", button_at(bar, 0) != before);
    dump("", bar);
    item.enabled = YES;

    printf("actions:\n");
    bar.items = [NSArray arrayWithObjects:item, titled(@"One", r, @selector(one:)),
                                          titled(@"Two", r, @selector(two:with:)), nil];
    tap(bar, 0);
    tap(bar, 1);
    tap(bar, 2);

    printf("nil target:\n");
    Handler *handler = [[Handler alloc] init];
    Chain *first = [[Chain alloc] init];
    first.next = handler;
    [first becomeFirstResponder];
    bar.items = [NSArray arrayWithObjects:titled(@"C", nil, @selector(chained:)),
                                          titled(@"D", nil, @selector(delegateOnly:)),
                                          titled(@"N", nil, @selector(nobodyHasThis:)),
                                          titled(@"A", nil, @selector(appOnly:)), nil];
    tap(bar, 0);
    tap(bar, 1);
    tap(bar, 2);
    printf("  nobody implements it: nothing sent\n");
    tap(bar, 3);
    first.next = first;
    tap(bar, 1);
    printf("  a responder cycle ends the walk\n");
    [first resignFirstResponder];
    printf("nil target, nothing first responder, the bar in a controller's view:\n");
    Owner *owner = [[Owner alloc] init];
    UIToolbar *inner = [[UIToolbar alloc] initWithFrame:CGRectMake(0, 0, 320, 44)];
    [owner.view addSubview:inner];
    inner.items = [NSArray arrayWithObjects:titled(@"O", nil, @selector(ownerOnly:)),
                                            titled(@"D", nil, @selector(delegateOnly:)), nil];
    tap(inner, 0);
    tap(inner, 1);
    [inner release];
    [owner release];

    UITabBarItem *search = [[[UITabBarItem alloc] initWithTabBarSystemItem:UITabBarSystemItemSearch tag:3] autorelease];
    UITabBarItem *most = [[[UITabBarItem alloc] initWithTabBarSystemItem:UITabBarSystemItemMostViewed tag:0] autorelease];
    UITabBarItem *odd = [[[UITabBarItem alloc] initWithTabBarSystemItem:12 tag:0] autorelease];
    printf("tab system items: '%s' tag %ld, '%s', 12 '%s' image %d\n", [search.title UTF8String], (long)search.tag,
           [most.title UTF8String], [odd.title UTF8String], odd.image != nil);
    printf("system item texts and pictures:");
    UIBarButtonSystemItem texts[] = {UIBarButtonSystemItemDone, UIBarButtonSystemItemAdd, UIBarButtonSystemItemPause,
                                     UIBarButtonSystemItemRedo, 23};
    for (int i = 0; i < 5; i++) {
        bar.items = [NSArray arrayWithObject:system_item(texts[i])];
        NSString *t = [button_at(bar, 0) titleForState:UIControlStateNormal];
        printf(" '%s'%s", t ? [t UTF8String] : "",
               [button_at(bar, 0) imageForState:UIControlStateNormal] ? " with a picture" : "");
    }
    printf("\n");
    UITabBar *tabs = [[UITabBar alloc] initWithFrame:CGRectMake(0, 0, 320, 49)];
    tabs.items = [NSArray arrayWithObject:search];
    UIView *tab_before = [tabs.subviews objectAtIndex:0];
    search.badgeValue = @"3";
    printf("badge: '%s' lays out again %d, views %lu\n", [search.badgeValue UTF8String],
           [tabs.subviews objectAtIndex:0] != tab_before, (unsigned long)tabs.subviews.count);
    [tabs release];
    [bar release];
    [first release];
    [handler release];
    [r release];
}

- (void)raising {
    UIToolbar *bar = [[[UIToolbar alloc] initWithFrame:CGRectMake(0, 0, 320, 44)] autorelease];
    NSObject *plain = [[[NSObject alloc] init] autorelease];
    bar.items = [NSArray arrayWithObject:titled(@"X", plain, @selector(missing:))];
    @try {
        tap(bar, 0);
        printf("target lacking the action: no exception\n");
    } @catch (NSException *e) {
        printf("target lacking the action: %s\n", [[e name] UTF8String]);
    }
}

- (void)toolbars {
    UIToolbar *bar = [[UIToolbar alloc] initWithFrame:CGRectMake(0, 0, 320, 44)];
    UIBarButtonItem *flex = system_item(UIBarButtonSystemItemFlexibleSpace);
    bar.items = [NSArray arrayWithObjects:flex, system_item(UIBarButtonSystemItemDone),
                                          system_item(UIBarButtonSystemItemFlexibleSpace), nil];
    dump("toolbar 44 flexible Done flexible", bar);
    UIButton *done = button_at(bar, 0);
    printf("  centred: left gap %g right gap %g\n", done.frame.origin.x - 6,
           314 - done.frame.origin.x - done.frame.size.width);
    bar.frame = CGRectMake(0, 0, 320, 32);
    [bar layoutSubviews];
    dump("toolbar 32", bar);
    UIBarButtonItem *a = system_item(UIBarButtonSystemItemFixedSpace), *b = system_item(UIBarButtonSystemItemFixedSpace);
    a.width = b.width = 20;
    bar.items = [NSArray arrayWithObjects:a, b, titled(@"After", nil, NULL), nil];
    dump("two fixed spaces of 20, then a button", bar);
    bar.items = nil;
    dump("setItems: nil", bar);
    bar.items = [NSArray arrayWithObject:titled(@"Once", nil, NULL)];
    [bar layoutSubviews];
    [bar layoutSubviews];
    dump("three layouts", bar);
    [bar release];
}

- (void)tabBars {
    Receiver *r = [[Receiver alloc] init];
    UITabBar *bar = [[UITabBar alloc] initWithFrame:CGRectMake(0, 0, 320, 49)];
    bar.delegate = r;
    UITabBarItem *one = [[[UITabBarItem alloc] initWithTitle:@"One" image:nil tag:0] autorelease];
    UITabBarItem *two = [[[UITabBarItem alloc] initWithTitle:@"Two" image:nil tag:0] autorelease];
    UITabBarItem *three = [[[UITabBarItem alloc] initWithTitle:@"Three" image:nil tag:0] autorelease];
    bar.items = [NSArray arrayWithObjects:one, two, three, nil];
    bar.selectedItem = two;
    printf("tab bar:");
    for (UIButton *b in bar.subviews) {
        CGFloat red, green, blue, alpha;
        [b.currentTitleColor getRed:&red green:&green blue:&blue alpha:&alpha];
        printf(" (%.2f %g %.2f %g) tag %ld '%s' %.1f %.1f %.1f %g", b.frame.origin.x, b.frame.origin.y,
               b.frame.size.width, b.frame.size.height, (long)b.tag, [[b titleForState:0] UTF8String], red, green,
               blue, b.titleLabel.font.pointSize);
    }
    printf("\n");
    tap(bar, 2);
    printf("  after the tap the selected item is '%s'\n", [bar.selectedItem.title UTF8String]);
    [bar release];
    [r release];
}

- (void)navigationBars {
    Receiver *r = [[Receiver alloc] init];
    UINavigationBar *bar = [[UINavigationBar alloc] initWithFrame:CGRectMake(0, 0, 320, 44)];
    bar.delegate = r;
    UINavigationItem *root = [[[UINavigationItem alloc] initWithTitle:@"Root"] autorelease];
    [bar pushNavigationItem:root animated:NO];
    dump("one item", bar);
    UINavigationItem *detail = [[[UINavigationItem alloc] initWithTitle:@"Detail"] autorelease];
    [bar pushNavigationItem:detail animated:YES];
    dump("two items", bar);
    printf("top '%s' back '%s'\n", [bar.topItem.title UTF8String], [bar.backItem.title UTF8String]);
    root.backBarButtonItem = [[[UIBarButtonItem alloc] initWithImage:nil style:0 target:nil action:NULL] autorelease];
    dump("back item without a title", bar);
    root.backBarButtonItem = titled(@"Up", nil, NULL);
    dump("back item titled", bar);
    root.backBarButtonItem = nil;
    root.title = nil;
    dump("lower item without a title", bar);
    root.title = @"A lower title that is much too long to fit";
    detail.rightBarButtonItem = system_item(UIBarButtonSystemItemAdd);
    dump("long back title, a right item", bar);
    title_ink("long back title", button_at(bar, 0));
    detail.hidesBackButton = YES;
    dump("hidesBackButton", bar);
    detail.hidesBackButton = NO;
    detail.leftBarButtonItem = titled(@"Left", nil, NULL);
    dump("left item", bar);
    detail.leftBarButtonItem = nil;
    detail.rightBarButtonItem = nil;
    UIView *title_view = [[[UIView alloc] initWithFrame:CGRectMake(0, 0, 100, 30)] autorelease];
    UINavigationItem *plain = [[[UINavigationItem alloc] initWithTitle:@"T"] autorelease];
    plain.titleView = title_view;
    UINavigationBar *lone = [[[UINavigationBar alloc] initWithFrame:CGRectMake(0, 0, 320, 44)] autorelease];
    lone.items = [NSArray arrayWithObject:plain];
    dump("a 100-wide title view alone", lone);
    detail.title = @"Tips & Tricks";
    dump("a title beside a long back button", bar);
    UILabel *beside = [[bar subviews] objectAtIndex:1];
    printf("  the title fits uncut: %d\n", [beside.text sizeWithFont:beside.font].width <= beside.frame.size.width);
    detail.title = @"Tips & Tricks for the Whole Family";
    dump("a title too long for the free side", bar);
    detail.title = @"Renamed";
    dump("title changed", bar);
    detail.prompt = @"Prompt";
    dump("prompt set", bar);

    r.refuse = YES;
    printf("pop refused -> %p\n", [bar popNavigationItemAnimated:NO]);
    r.refuse = NO;
    printf("pop -> '%s'\n", [[bar popNavigationItemAnimated:NO].title UTF8String]);
    dump("after the pop", bar);
    [bar pushNavigationItem:detail animated:NO];
    tap(bar, 0);
    dump("after the back button", bar);
    [bar release];
    [r release];
}

static void band_check(const char *name, UIView *bar, int style, UIColor *tint) {
    UIGraphicsBeginImageContext(CGSizeMake(320, 44));
    if (style >= 0) [(UIToolbar *)bar setBarStyle:style];
    if (tint) [(UIToolbar *)bar setTintColor:tint];
    [bar drawRect:CGRectMake(0, 0, 320, 44)];
    const unsigned char *p = CGBitmapContextGetData(UIGraphicsGetCurrentContext());
    size_t row = CGBitmapContextGetBytesPerRow(UIGraphicsGetCurrentContext());
    printf("%s:", name);
    int rows[] = {0, 21, 40, 43};
    for (int i = 0; i < 4; i++) {
        const unsigned char *q = p + row * rows[i] + 4 * 100;
        printf(" y%d %02x%02x%02x", rows[i], q[0], q[1], q[2]);
    }
    printf("\n");
    UIGraphicsEndImageContext();
}

- (void)drawing {
    UIToolbar *bar = [[[UIToolbar alloc] initWithFrame:CGRectMake(0, 0, 320, 44)] autorelease];
    band_check("default gradient", bar, -1, nil);
    band_check("red tint", bar, -1, [UIColor redColor]);
    band_check("style 2 with the red tint", bar, 2, nil);
    UITabBar *tabs = [[[UITabBar alloc] initWithFrame:CGRectMake(0, 0, 320, 44)] autorelease];
    band_check("tab bar", tabs, -1, nil);
}

- (void)outliving {
    UIBarButtonItem *item = [titled(@"Kept", nil, NULL) retain];
    UIToolbar *bar = [[UIToolbar alloc] initWithFrame:CGRectMake(0, 0, 320, 44)];
    bar.items = [NSArray arrayWithObject:item];
    [bar release];
    item.title = @"Changed";
    item.enabled = NO;
    printf("an item changed after its toolbar was freed: quiet\n");
    [item release];

    UIViewController *vc = [[UIViewController alloc] init];
    vc.title = @"First";
    UINavigationController *nc = [[UINavigationController alloc] initWithRootViewController:vc];
    UINavigationBar *kept_bar = [nc.navigationBar retain];
    [nc release];
    vc.navigationItem.title = @"Second";
    vc.navigationItem.rightBarButtonItem = titled(@"R", nil, NULL);
    vc.title = @"Third";
    printf("navigation items retitled after their controller was freed: quiet, '%s'\n",
           [vc.navigationItem.title UTF8String]);
    [[kept_bar.subviews lastObject] isKindOfClass:[UIButton class]];
    [kept_bar release];
    [vc release];
}

- (void)applicationDidFinishLaunching:(UIApplication *)application {
    UIWindow *w = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    [w makeKeyAndVisible];
    [self items];
    [self raising];
    [self toolbars];
    [self tabBars];
    [self navigationBars];
    [self drawing];
    [self outliving];
    shown_bar = [[UIToolbar alloc] initWithFrame:CGRectMake(0, 436, 320, 44)];
    shown_bar.items = [NSArray arrayWithObject:titled(@"Shown", nil, NULL)];
    [w addSubview:shown_bar];
    [self performSelector:@selector(settled) withObject:nil afterDelay:0.15];
}

/* Entering the window lays the bar out once more; note the button after that. */
- (void)settled {
    shown_button = button_at(shown_bar, 0);
    [self performSelector:@selector(later) withObject:nil afterDelay:0.3];
}

/* A bar in a window keeps its buttons across frames: its own layout is not redone each frame. */
- (void)later {
    printf("a toolbar in a window keeps its button across frames %d\n", button_at(shown_bar, 0) == shown_button);
    fflush(stdout);
    exit(0);
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, NSStringFromClass([BarsDelegate class]));
    [pool drain];
    return status;
}
