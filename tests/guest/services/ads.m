/* Ads from a server that is unavailable: banners of the fixed sizes of their identifiers on a clear
   background, and one failure per banner or interstitial 1.5 s after it was made. */
#import <iAd/iAd.h>
#include <stdio.h>

static NSMutableArray *events;
static void note(NSString *what) { [events addObject:what]; }
static void take(const char *label) {
    printf("%s: %s\n", label, [events count] ? [[events componentsJoinedByString:@"; "] UTF8String] : "nothing");
    [events removeAllObjects];
}
static void run_for(double seconds) {
    [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:seconds]];
}
static void print_frame(const char *label, UIView *v) {
    CGRect f = [v frame];
    printf("%s: (%g, %g, %g, %g)\n", label, f.origin.x, f.origin.y, f.size.width, f.size.height);
}
static NSDate *made;

@interface AdDelegate : NSObject <ADBannerViewDelegate, ADInterstitialAdDelegate>
@property(nonatomic, copy) NSString *name;
@end
@implementation AdDelegate
@synthesize name;
- (void)bannerView:(ADBannerView *)banner didFailToReceiveAdWithError:(NSError *)error {
    double waited = -[made timeIntervalSinceNow];
    note([NSString stringWithFormat:@"%@ banner failed after >= 1.5 s %d: %@ %d \"%@\" (%d bytes), loaded %d", name,
                                    waited >= 1.5, [error domain], (int)[error code], [error localizedDescription],
                                    (int)[[error localizedDescription] lengthOfBytesUsingEncoding:NSUTF8StringEncoding],
                                    [banner isBannerLoaded]]);
}
- (void)interstitialAd:(ADInterstitialAd *)ad didFailWithError:(NSError *)error {
    note([NSString stringWithFormat:@"%@ interstitial failed: %@ %d, loaded %d", name, [error domain], (int)[error code],
                                    [ad isLoaded]]);
}
@end
static AdDelegate *delegate_named(NSString *name) {
    AdDelegate *d = [[[AdDelegate alloc] init] autorelease];
    [d setName:name];
    return d;
}

@interface FreedAd : ADInterstitialAd
@end
@implementation FreedAd
- (void)dealloc {
    note(@"interstitial freed");
    [super dealloc];
}
@end

static void size_cases(void) {
    NSString *texts[] = {ADBannerContentSizeIdentifierPortrait, ADBannerContentSizeIdentifierLandscape,
                         ADBannerContentSizeIdentifier320x50, ADBannerContentSizeIdentifier480x32,
                         [NSMutableString stringWithString:@"ADBannerContentSizeLandscape"], @"Other", nil};
    for (int i = 0; i < 7; i++) {
        CGSize s = [ADBannerView sizeFromBannerContentSizeIdentifier:texts[i]];
        printf("size of %s: %g x %g\n", texts[i] ? [texts[i] UTF8String] : "nil", s.width, s.height);
    }
    NSString *first_read = ADBannerContentSizeIdentifierPortrait, *second_read = ADBannerContentSizeIdentifierPortrait;
    printf("constants: same object on each read %d, error domain %s\n", first_read == second_read,
           [ADErrorDomain UTF8String]);
}

static void banner_cases(void) {
    made = [[NSDate date] retain];
    ADBannerView *b = [[[ADBannerView alloc] initWithFrame:CGRectMake(10, 20, 100, 100)] autorelease];
    print_frame("initWithFrame: (10, 20, 100, 100)", b);
    print_frame("init", [[[ADBannerView alloc] init] autorelease]);
    CGFloat r, g, bl, a;
    [[b backgroundColor] getRed:&r green:&g blue:&bl alpha:&a];
    printf("background alpha %g; current is the portrait constant %d; required %d member(s), holds it %d\n", a,
           [b currentContentSizeIdentifier] == ADBannerContentSizeIdentifierPortrait,
           (int)[[b requiredContentSizeIdentifiers] count],
           [[b requiredContentSizeIdentifiers] containsObject:ADBannerContentSizeIdentifierPortrait]);
    printf("loaded %d, action %d\n", [b isBannerLoaded], [b isBannerViewActionInProgress]);

    @try {
        [b setCurrentContentSizeIdentifier:ADBannerContentSizeIdentifierLandscape];
        printf("no exception\n");
    } @catch (NSException *e) {
        printf("landscape outside the set: %s: %s\n", [[e name] UTF8String], [[e reason] UTF8String]);
    }
    print_frame("frame after the exception", b);
    [b setRequiredContentSizeIdentifiers:[NSSet setWithObjects:ADBannerContentSizeIdentifierPortrait,
                                                               ADBannerContentSizeIdentifierLandscape, nil]];
    [b setCurrentContentSizeIdentifier:ADBannerContentSizeIdentifierLandscape];
    print_frame("landscape after widening the set", b);

    ADBannerView *open = [[[ADBannerView alloc] initWithFrame:CGRectMake(5, 6, 0, 0)] autorelease];
    [open setRequiredContentSizeIdentifiers:nil];
    NSString *cases[] = {@"ADBannerContentSize480x32", @"Anything", nil};
    for (int i = 0; i < 3; i++) {
        [open setCurrentContentSizeIdentifier:cases[i]];
        CGRect f = [open frame];
        printf("nil set, %s: (%g, %g, %g x %g), stored %s, the constant %d\n", cases[i] ? [cases[i] UTF8String] : "nil",
               f.origin.x, f.origin.y, f.size.width, f.size.height, [[open currentContentSizeIdentifier] UTF8String],
               [open currentContentSizeIdentifier] == ADBannerContentSizeIdentifierPortrait);
    }

    [b setDelegate:delegate_named(@"set at once")];
    ADBannerView *late = [[[ADBannerView alloc] init] autorelease];
    ADBannerView *cleared = [[[ADBannerView alloc] init] autorelease];
    [cleared setDelegate:delegate_named(@"cleared")];
    [cleared setDelegate:nil];
    run_for(0.5);
    take("after 0.5 s");
    [late setDelegate:delegate_named(@"set late")];
    run_for(1.3);
    take("after 1.8 s");
    run_for(1.7);
    take("after 3.5 s");
}

static void interstitial_cases(void) {
    ADInterstitialAd *ad = [[[ADInterstitialAd alloc] init] autorelease];
    [ad setDelegate:delegate_named(@"kept")];
    FreedAd *gone = [[FreedAd alloc] init];
    [gone setDelegate:delegate_named(@"released")];
    [gone release];
    printf("interstitial: loaded %d, action %d, present in view %d\n", [ad isLoaded], [ad isActionInProgress],
           [ad presentInView:nil]);
    @try {
        [ad presentFromViewController:nil];
        printf("no exception\n");
    } @catch (NSException *e) {
        printf("present: %s: %s\n", [[e name] UTF8String], [[e reason] UTF8String]);
    }
    run_for(1.0);
    take("interstitials after 1 s");
    run_for(1.0);
    take("interstitials after 2 s");
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    events = [[NSMutableArray alloc] init];
    size_cases();
    banner_cases();
    interstitial_cases();
    [pool release];
    return 0;
}
