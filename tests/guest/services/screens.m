/* Game Center's screens and the composers on screen, answered by taps through the X server: Done in
   the navigation bar (290, 42: below the status bar) and the alerts' one button. After each tap the
   driver taps low on the screen (below y 420), where nothing answers; that touch, which reaches
   the window once the tap before it has been handled, runs the next step, which raises the icon
   badge for the driver to wait on. PROPERTIES_ONLY prints the layout and the stored values and
   ends (the iPad and landscape runs). */
#import <GameKit/GameKit.h>
#import <MessageUI/MessageUI.h>
#import <Twitter/Twitter.h>
#include <stdio.h>
#include <stdlib.h>

@interface UIViewController (Modal)
- (UIViewController *)modalViewController;
@end

static const char *text(NSString *s) { return s ? [s UTF8String] : "nil"; }
static UIViewController *root;
static const char *presented(void) {
    UIViewController *m = [root modalViewController];
    return m ? [NSStringFromClass([m class]) UTF8String] : "nothing";
}

/* The window: a touch ended low on the screen runs the next step. */
@interface Watching : UIWindow
@end
@implementation Watching
- (void)sendEvent:(UIEvent *)event {
    UITouch *t = [[event allTouches] anyObject];
    [super sendEvent:event];
    if ([t phase] == UITouchPhaseEnded && [t locationInView:nil].y > 420)
        [[[UIApplication sharedApplication] delegate] performSelector:@selector(nextStep) withObject:nil afterDelay:0];
}
@end

/* A root controller that turns with the interface, so that its orientation shows the seeded one. */
@interface Turning : UIViewController
@end
@implementation Turning
- (BOOL)shouldAutorotateToInterfaceOrientation:(UIInterfaceOrientation)o { return YES; }
@end

static void screen_case(UINavigationController *c) {
    UIViewController *top = [c topViewController];
    UIView *view = [top view];
    UILabel *label = [[view subviews] objectAtIndex:0];
    CGRect l = [label frame], v = [view frame];
    UIBarButtonItem *done = [[top navigationItem] rightBarButtonItem];
    printf("%s: title %s, %u controller(s), right item %s (action %s), left item %s\n",
           [NSStringFromClass([c class]) UTF8String], text([top title]), (unsigned)[[c viewControllers] count],
           done ? "yes" : "no", done ? [NSStringFromSelector([done action]) UTF8String] : "-",
           [[top navigationItem] leftBarButtonItem] ? "yes" : "no");
    printf("  root view %g x %g, label (%g, %g, %g, %g), lines %d, centred %d, %u bytes: %s\n", v.size.width,
           v.size.height, l.origin.x, l.origin.y, l.size.width, l.size.height, (int)[label numberOfLines],
           [label textAlignment] == 1, (unsigned)[[label text] lengthOfBytesUsingEncoding:NSUTF8StringEncoding],
           [[[label text] stringByReplacingOccurrencesOfString:@"\n" withString:@" | "] UTF8String]);
}

@interface Finisher : NSObject <GKLeaderboardViewControllerDelegate, GKAchievementViewControllerDelegate,
                                MFMailComposeViewControllerDelegate>
@property(nonatomic) BOOL dismisses;
@end
@implementation Finisher
@synthesize dismisses;
- (void)finish:(UIViewController *)c named:(const char *)what {
    printf("delegate: %s, presented %s\n", what, presented());
    if (dismisses) {
        [root dismissModalViewControllerAnimated:NO];
        printf("delegate: dismissed, now %s, the controller still answers its class: %s\n", presented(),
               [NSStringFromClass([c class]) UTF8String]);
    }
}
- (void)leaderboardViewControllerDidFinish:(GKLeaderboardViewController *)c { [self finish:c named:"leaderboard finished"]; }
- (void)achievementViewControllerDidFinish:(GKAchievementViewController *)c { [self finish:c named:"achievements finished"]; }
- (void)mailComposeController:(MFMailComposeViewController *)c didFinishWithResult:(MFMailComposeResult)result
                        error:(NSError *)error {
    printf("mail delegate: result %d, error %p\n", (int)result, (void *)error);
    [self finish:c named:"mail finished"];
}
@end

@interface CountedAchievements : GKAchievementViewController
@end
@implementation CountedAchievements
- (void)dealloc {
    printf("achievement controller freed\n");
    [super dealloc];
}
@end
@interface CountedMail : MFMailComposeViewController
@end
@implementation CountedMail
- (void)dealloc {
    printf("mail composer freed\n");
    [super dealloc];
}
@end
@interface CountedTweet : TWTweetComposeViewController
@end
@implementation CountedTweet
- (void)dealloc {
    printf("tweet composer freed\n");
    [super dealloc];
}
@end

static void property_cases(void) {
    printf("interface orientation %d\n", (int)[root interfaceOrientation]);
    GKLeaderboardViewController *l = [[[GKLeaderboardViewController alloc] init] autorelease];
    screen_case(l);
    screen_case([[[GKAchievementViewController alloc] init] autorelease]);
    GKFriendRequestComposeViewController *f = [[[GKFriendRequestComposeViewController alloc] init] autorelease];
    [f setMessage:@"hi"];
    [f addRecipientsWithPlayerIDs:[NSArray arrayWithObject:@"G:1"]];
    [f addRecipientsWithEmailAddresses:nil];
    screen_case(f);
    printf("leaderboard: time scope %d, category %s\n", (int)[l timeScope], text([l category]));
    NSMutableString *category = [NSMutableString stringWithString:@"board"];
    [l setCategory:category];
    [category appendString:@"-changed"];
    [l setTimeScope:2];
    Finisher *d = [[[Finisher alloc] init] autorelease];
    unsigned before = (unsigned)[d retainCount];
    [l setLeaderboardDelegate:d];
    printf("leaderboard: time scope %d, category %s (a copy %d), delegate stored %d, retain count kept %d\n",
           (int)[l timeScope], text([l category]), [l category] != category, [l leaderboardDelegate] == d,
           (unsigned)[d retainCount] == before);
    [f setComposeViewDelegate:(id)d];
    printf("friend request delegate stored %d\n", [f composeViewDelegate] == (id)d);

    TWTweetComposeViewController *t = [[[TWTweetComposeViewController alloc] init] autorelease];
    CGRect v = [[t view] frame];
    CGFloat r, g, b, a;
    [[[t view] backgroundColor] getRed:&r green:&g blue:&b alpha:&a];
    printf("tweet view: (%g, %g, %g x %g), alpha %g\n", v.origin.x, v.origin.y, v.size.width, v.size.height, a);
}

static void composer_value_cases(void) {
    printf("mail error domain %s, text availability notification %s\n", [MFMailComposeErrorDomain UTF8String],
           [MFMessageComposeViewControllerTextMessageAvailabilityDidChangeNotification UTF8String]);
    printf("can send: mail %d, text %d, tweet %d\n", [MFMailComposeViewController canSendMail],
           [MFMessageComposeViewController canSendText], [TWTweetComposeViewController canSendTweet]);
    MFMessageComposeViewController *m = [[[MFMessageComposeViewController alloc] init] autorelease];
    printf("message: body before %s, recipients %s, %u controller(s)\n", text([m body]),
           [m recipients] ? "some" : "nil", (unsigned)[[m viewControllers] count]);
    NSMutableArray *to = [NSMutableArray arrayWithObject:@"555"];
    [m setRecipients:to];
    [to addObject:@"556"];
    NSMutableString *first = [NSMutableString stringWithString:@"one"];
    [m setBody:first];
    NSString *copy_of_first = [[m body] retain];
    unsigned held = (unsigned)[copy_of_first retainCount];
    [m setBody:@"two"];
    printf("message: recipients %u (a copy %d), body %s, first copy released %d\n", (unsigned)[[m recipients] count],
           [m recipients] != to, text([m body]), (unsigned)[copy_of_first retainCount] == held - 1);
    [copy_of_first release];

    MFMailComposeViewController *mail = [[[MFMailComposeViewController alloc] init] autorelease];
    [mail setSubject:@"s"];
    [mail setToRecipients:[NSArray arrayWithObject:@"a@b.c"]];
    [mail setMessageBody:@"<b>x</b>" isHTML:YES];
    [mail setMessageBody:@"x" isHTML:NO];
    NSData *data = [NSData dataWithBytes:"abc" length:3];
    unsigned data_count = (unsigned)[data retainCount];
    [mail addAttachmentData:data mimeType:@"text/plain" fileName:nil];
    printf("mail: attachment data retained %d\n", (unsigned)[data retainCount] == data_count + 1);

    TWTweetComposeViewController *t = [[[TWTweetComposeViewController alloc] init] autorelease];
    printf("tweet: answers %d %d %d %d %d, handler %p\n", [t setInitialText:nil], [t addImage:nil], [t addURL:nil],
           [t removeAllImages], [t removeAllURLs], (void *)[t completionHandler]);
    NSObject *captured = [[[NSObject alloc] init] autorelease];
    unsigned plain = (unsigned)[captured retainCount];
    TWTweetComposeViewControllerCompletionHandler h = ^(TWTweetComposeViewControllerResult result) {
        printf("%p\n", (void *)captured);
    };
    [t setCompletionHandler:h];
    printf("tweet: handler is a copy %d, holds the captured object %d\n", (void *)[t completionHandler] != (void *)h,
           (unsigned)[captured retainCount] == plain + 1);
    [t setCompletionHandler:nil];
    printf("tweet: after nil, handler %p, old copy released %d\n", (void *)[t completionHandler],
           (unsigned)[captured retainCount] == plain);
}

@interface ScreensApp : NSObject <UIApplicationDelegate>
@end
@implementation ScreensApp {
    GKLeaderboardViewController *board;
    MFMailComposeViewController *mail;
    Finisher *keeper, *dismisser;
    TWTweetComposeViewController *tweet;
}
- (void)step:(int)n {
    switch (n) {
    case 1:  /* after the Done tap with an implementing delegate */
        printf("after Done with a delegate: presented %s\n", presented());
        [board setLeaderboardDelegate:(id)[NSNull null]];
        break;
    case 2:  /* after Done with a delegate that lacks the method */
        printf("after Done with a non-implementing delegate: presented %s\n", presented());
        [board release];
        {
            CountedAchievements *a = [[CountedAchievements alloc] init];
            [a setAchievementDelegate:dismisser];
            [root presentModalViewController:a animated:NO];
            [a release];
        }
        break;
    case 3:  /* after the dismissing delegate's Done */
        printf("after the dismissing Done: presented %s\n", presented());
        mail = [[CountedMail alloc] init];
        [mail setMailComposeDelegate:keeper];
        [root presentModalViewController:mail animated:NO];
        break;
    case 4:  /* after OK */
        printf("after OK: presented %s\n", presented());
        [root dismissModalViewControllerAnimated:NO];
        [root presentModalViewController:mail animated:NO];
        break;
    case 5:  /* after a tap where the alert would be */
        printf("presented again, tap where the alert was: presented %s\n", presented());
        [root dismissModalViewControllerAnimated:NO];
        [mail release];
        {
            CountedMail *m = [[CountedMail alloc] init];
            [m setMailComposeDelegate:dismisser];
            [root presentModalViewController:m animated:NO];
            [m release];
        }
        break;
    case 6:  /* after OK with a delegate that dismisses the released composer */
        printf("after OK with a dismissing delegate: presented %s\n", presented());
        {
            MFMessageComposeViewController *m = [[[MFMessageComposeViewController alloc] init] autorelease];
            [root presentModalViewController:m animated:NO];
        }
        break;
    case 7:  /* after OK without a delegate */
        printf("message composer without a delegate, after OK: presented %s\n", presented());
        {
            __block int after = 0;
            CountedTweet *t = [[CountedTweet alloc] init];
            [t setCompletionHandler:^(TWTweetComposeViewControllerResult result) {
                printf("tweet handler: result %d, presented %s\n", (int)result, presented());
                [root dismissModalViewControllerAnimated:NO];
                after = 7;
                printf("tweet handler: dismissed, now %s, captured value read after it: %d\n", presented(), after);
            }];
            [root presentModalViewController:t animated:NO];
            [t release];
        }
        break;
    case 8:  /* after Cancel with a dismissing handler */
        printf("after Cancel with a dismissing handler: presented %s\n", presented());
        tweet = [[TWTweetComposeViewController alloc] init];
        [tweet setCompletionHandler:^(TWTweetComposeViewControllerResult result) {
            printf("keeping tweet handler: result %d, presented %s\n", (int)result, presented());
        }];
        [root presentModalViewController:tweet animated:NO];
        break;
    case 9:  /* after Cancel with a handler that does not dismiss */
        printf("after Cancel with a keeping handler: presented %s\n", presented());
        [root dismissModalViewControllerAnimated:NO];
        [root presentModalViewController:tweet animated:NO];
        break;
    case 10:  /* the same tweet composer shown again: its alert came back */
        printf("the same tweet composer again, after Cancel: presented %s\n", presented());
        [root dismissModalViewControllerAnimated:NO];
        [tweet release];
        {
            TWTweetComposeViewController *t = [[[TWTweetComposeViewController alloc] init] autorelease];
            [root presentModalViewController:t animated:NO];
        }
        break;
    case 11:
        printf("tweet composer without a handler, after Cancel: presented %s\n", presented());
        exit(0);
    }
}
- (void)applicationDidFinishLaunching:(UIApplication *)app {
    UIWindow *w = [[Watching alloc] initWithFrame:[[UIScreen mainScreen] bounds]];
    root = [[Turning alloc] init];
    [w addSubview:[root view]];
    [w makeKeyAndVisible];
    property_cases();
#ifdef PROPERTIES_ONLY
    exit(0);
#endif
    composer_value_cases();
    keeper = [[Finisher alloc] init];
    dismisser = [[Finisher alloc] init];
    [dismisser setDismisses:YES];
    board = [[GKLeaderboardViewController alloc] init];
    [board setLeaderboardDelegate:keeper];
    [root presentModalViewController:board animated:NO];
    [app setApplicationIconBadgeNumber:1];
}
- (void)nextStep {
    static int done;
    [self step:++done];
    [[UIApplication sharedApplication] setApplicationIconBadgeNumber:done + 1];
}
@end

int main(int argc, char *argv[]) {
    return UIApplicationMain(argc, argv, nil, @"ScreensApp");
}
