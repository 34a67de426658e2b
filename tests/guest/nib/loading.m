/* Nib loading without UIApplicationMain: the order of decoding, connections, awakeFromNib and the
   visible windows; placeholders, external objects, the class swapper, classes that are not there,
   the view keys, the lookup preferences and the errors. The same program runs over keyed nibs and
   over NIB archives. */
#import <UIKit/UIKit.h>
#include <stdio.h>

static const char *cls(id o) { return o ? class_getName(object_getClass(o)) : "nil"; }

@interface Probe : UIView {
    NSString *name;
}
@end
@implementation Probe
- (id)initWithCoder:(NSCoder *)coder {
    NSString *n = [[coder decodeObjectForKey:@"UIName"] retain];
    self = [super initWithCoder:coder];
    name = n;
    printf("init %s\n", [name UTF8String]);
    return self;
}
- (void)awakeFromNib { printf("awake %s\n", [name UTF8String]); }
- (NSString *)name { return name; }
@end

@interface KeyWindow : UIWindow
@end
@implementation KeyWindow
- (void)makeKeyAndVisible {
    printf("window made key and visible\n");
    [super makeKeyAndVisible];
}
@end

@interface Owner : NSObject {
@public
    UIView *view;
    id extra, missing;
}
@end
@implementation Owner
- (void)setView:(UIView *)v { printf("owner view := %s\n", [[(Probe *)v name] UTF8String]); [v retain]; [view release]; view = v; }
- (void)setExtra:(id)e { printf("owner extra := %s\n", cls(e)); extra = e; }
- (void)setMissing:(id)m { printf("owner missing := %s\n", cls(m)); missing = m; }
- (void)awakeFromNib { printf("owner awake (must not happen)\n"); }
@end

@interface Helper : NSObject {
    id owner;
}
@end
@implementation Helper
- (id)init { printf("helper init\n"); return [super init]; }
- (id)initWithCoder:(NSCoder *)coder { printf("helper initWithCoder (must not happen)\n"); return [super init]; }
- (void)setOwner:(id)o { printf("helper owner := %s\n", cls(o)); owner = o; }
- (void)awakeFromNib { printf("helper awake, owner set %d\n", owner != nil); }
@end

static void frame_of(const char *label, UIView *v) {
    CGRect f = [v frame], b = [v bounds];
    printf("%s: frame (%g, %g, %g, %g) bounds origin (%g, %g)\n", label, f.origin.x, f.origin.y, f.size.width,
           f.size.height, b.origin.x, b.origin.y);
}

static void flags_of(const char *label, UIView *v) {
    printf("%s: alpha %g tag %d hidden %d interaction %d autoresizes %d mask %u clips %d mode %d opaque %d\n", label,
           [v alpha], (int)[v tag], [v isHidden], [v isUserInteractionEnabled], [v autoresizesSubviews],
           (unsigned)[v autoresizingMask], [v clipsToBounds], (int)[v contentMode], [v isOpaque]);
}

static void tag_of(const char *label, NSArray *top) {
    printf("%s: %d\n", label, top ? (int)[[top objectAtIndex:0] tag] : -1);
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    printf("missing UINib: %s\n", cls([UINib nibWithNibName:@"Missing" bundle:nil]));
    @try {
        [[NSBundle mainBundle] loadNibNamed:@"Missing" owner:nil options:nil];
    } @catch (NSException *e) {
        printf("missing load: %s: %s\n", [[e name] UTF8String], [[e reason] UTF8String]);
    }

    Owner *owner = [[Owner alloc] init];
    NSObject *extra = [[NSObject alloc] init];
    NSDictionary *options = [NSDictionary dictionaryWithObject:[NSDictionary dictionaryWithObject:extra forKey:@"Extra"]
                                                        forKey:UINibExternalObjects];
    UINib *nib = [UINib nibWithNibName:@"Sample.nib" bundle:nil];
    NSArray *top = [nib instantiateWithOwner:owner options:options];
    printf("top-level:");
    for (id o in top) printf(" %s", cls(o));
    printf("\nowner in top: %d, extra in top: %d\n", [top indexOfObject:owner] != NSNotFound,
           [top indexOfObject:extra] != NSNotFound);

    UIView *root = owner->view;
    UIWindow *window = (UIWindow *)[root superview];
    printf("window: %s, root in window: %d\n", cls(window), [[window subviews] indexOfObject:root] != NSNotFound);
    frame_of("window", window);
    frame_of("root", root);
    flags_of("root", root);
    printf("root background: %s\n", cls([root backgroundColor]));
    printf("root subviews:");
    for (UIView *v in [root subviews]) printf(" %s/%d", cls(v), (int)[v tag]);
    printf("\n");
    UIView *back = [[root subviews] objectAtIndex:0];
    frame_of("back", back);
    flags_of("back", back);
    flags_of("front", [[root subviews] lastObject]);
    flags_of("window", window);

    printf("descendants: back of window %d, root of itself %d, root of back %d, of nil %d\n",
           [back isDescendantOfView:window], [root isDescendantOfView:root], [root isDescendantOfView:back],
           [root isDescendantOfView:nil]);

    NSArray *again = [nib instantiateWithOwner:owner options:options];
    printf("second instantiation: %u objects, new window %d, new root %d\n", (unsigned)[again count],
           [again objectAtIndex:0] != [top objectAtIndex:0], owner->view != root);

    tag_of("Pref (the ~iphone nib first)", [[UINib nibWithNibName:@"Pref" bundle:nil] instantiateWithOwner:nil options:nil]);
    tag_of("Pref.nib", [[NSBundle mainBundle] loadNibNamed:@"Pref.nib" owner:nil options:nil]);
    tag_of("Folder (runtime.nib first)", [[NSBundle mainBundle] loadNibNamed:@"Folder" owner:nil options:nil]);
    NSData *bytes = [NSData dataWithContentsOfFile:[[NSBundle mainBundle] pathForResource:@"Pref" ofType:@"nib"]];
    tag_of("from data", [[UINib nibWithData:bytes bundle:nil] instantiateWithOwner:nil options:nil]);
    @try {
        [[NSBundle mainBundle] loadNibNamed:@"Proxy" owner:owner options:nil];
    } @catch (NSException *e) {
        printf("unknown proxy: %s: %s\n", [[e name] UTF8String], [[e reason] UTF8String]);
    }
    [pool release];
    return 0;
}
