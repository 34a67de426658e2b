/* MPMoviePlayerViewController presented modally: its view is its player's, its appearance starts
   playback and the end of the movie dismisses it; dismissing it while it plays stops the player
   without a finish; a movie that fails to load dismisses it too; a player that the app keeps
   outlives its controller and then dismisses nothing. The player's queued load does not start
   playback before its controller appears. */
#import <MediaPlayer/MediaPlayer.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

@interface UIViewController (Modal)
- (UIViewController *)modalViewController;
@end

static MPMoviePlayerController *watched;  /* the player whose notifications are printed */

static void spin(double seconds) {
    [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:seconds]];
}
/* Runs the run loop until the player reaches the state, at most three seconds. */
static void until_state(MPMoviePlayerController *p, int state) {
    for (int i = 0; i < 300 && (int)[p playbackState] != state; i++) spin(0.01);
}

@interface Observer : NSObject
@end
@implementation Observer
- (void)heard:(NSNotification *)n {
    const char *s = [[n name] UTF8String];
    if ([n object] != watched) return;
    if (strcmp(s, "MPMoviePlayerPlaybackDidFinishNotification") == 0)
        printf("  finish, reason %d\n",
               [[[n userInfo] objectForKey:MPMoviePlayerPlaybackDidFinishReasonUserInfoKey] intValue]);
    else if (strcmp(s, "MPMoviePlayerPlaybackStateDidChangeNotification") == 0)
        printf("  playback state %d\n", (int)[[n object] playbackState]);
}
@end

@interface Root : UIViewController
@end
@implementation Root
@end

@interface ControllerApp : NSObject <UIApplicationDelegate>
@end
@implementation ControllerApp {
    Root *root;
}
- (NSURL *)movie {
    return [NSURL fileURLWithPath:[[[NSBundle mainBundle] bundlePath] stringByAppendingPathComponent:@"colours_tone.mp4"]];
}
- (void)waitForDismissal {
    for (int i = 0; i < 300 && [root modalViewController]; i++) spin(0.01);
}
- (void)applicationDidFinishLaunching:(UIApplication *)app {
    [[NSNotificationCenter defaultCenter] addObserver:[[Observer alloc] init] selector:@selector(heard:) name:nil object:nil];
    UIWindow *w = [[UIWindow alloc] initWithFrame:[[UIScreen mainScreen] bounds]];
    root = [[Root alloc] init];
    [w addSubview:[root view]];
    [w makeKeyAndVisible];
    [self performSelector:@selector(run) withObject:nil afterDelay:0];
}
- (void)run {
    MPMoviePlayerViewController *c = [[MPMoviePlayerViewController alloc] initWithContentURL:[self movie]];
    MPMoviePlayerController *p = [c moviePlayer];
    watched = p;
    printf("moviePlayer the same each time %d, shouldAutorotate to landscape %d\n", [c moviePlayer] == p,
           (int)[c shouldAutorotateToInterfaceOrientation:UIInterfaceOrientationLandscapeLeft]);
    spin(0.05);
    printf("its queued load waits for the appearance: playback state %d, prepared %d\n", (int)[p playbackState],
           (int)[p isPreparedToPlay]);
    printf("presented, played to its end:\n");
    [root presentMoviePlayerViewControllerAnimated:c];
    UIView *v = [c view];
    CGRect f = [v frame];
    printf("the controller's view is the player's %d, size %gx%g, autoresizing %u, modal %d\n", v == [p view],
           f.size.width, f.size.height, (unsigned)[v autoresizingMask], [root modalViewController] == c);
    until_state(p, 1);
    f = [v frame];
    printf("playing, left where the controller put it: %d, size %gx%g\n", [v superview] == [v window], f.size.width,
           f.size.height);
    [self waitForDismissal];
    printf("dismissed by the end %d\n", [root modalViewController] == nil);
    [c release];

    printf("dismissed while playing:\n");
    c = [[MPMoviePlayerViewController alloc] initWithContentURL:[self movie]];
    p = [c moviePlayer];
    watched = p;
    [root presentMoviePlayerViewControllerAnimated:c];
    until_state(p, 1);
    spin(0.1);
    [root dismissMoviePlayerViewControllerAnimated];
    [self waitForDismissal];
    spin(0.05);
    printf("stopped %d, dismissed %d\n", (int)[p playbackState] == 0, [root modalViewController] == nil);
    [c release];

    printf("a movie that cannot load:\n");
    c = [[MPMoviePlayerViewController alloc] initWithContentURL:[NSURL URLWithString:@"http://example.com/a.mp4"]];
    watched = [c moviePlayer];
    [root presentMoviePlayerViewControllerAnimated:c];
    [self waitForDismissal];
    printf("dismissed %d\n", [root modalViewController] == nil);
    [c release];

    printf("a player kept by the app, its controller released:\n");
    c = [[MPMoviePlayerViewController alloc] initWithContentURL:[self movie]];
    p = [[c moviePlayer] retain];
    watched = p;
    [p setShouldAutoplay:NO];
    [c release];
    [p play];
    until_state(p, 0);
    printf("finished without a controller, modal %s\n", [root modalViewController] ? "some" : "nil");
    [p release];
    exit(0);
}
@end

int main(int argc, char *argv[]) {
    return UIApplicationMain(argc, argv, nil, @"ControllerApp");
}
