/* Where a playing movie is shown: the player adds its view full screen to the key window when the
   app has not placed it, turned to landscape for apps older than 3.2 (the status bar frame shows
   the screen's orientation), and takes it away at the end; fullscreen with its notifications; a
   view that the app placed itself is left where it is. OLD: an app for 3.1.3, paused on its first
   picture, then played to its end (with SHOT it stays paused for the screenshot, with UNSCALED as
   well its picture is shown at its own size). Otherwise an app for a newer system. */
#import <MediaPlayer/MediaPlayer.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static UIWindow *window;
static UIViewController *root;

static void spin(double seconds) {
    [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:seconds]];
}
static void report(const char *what, MPMoviePlayerController *p) {
    UIView *v = [p view];
    UIView *up = [v superview];
    CGPoint c = [v center];
    CGAffineTransform t = [v transform];
    CGRect bar = [[UIApplication sharedApplication] statusBarFrame];
    printf("%s: in %s, bounds %gx%g, centre (%g, %g), turn (%.3f %.3f %.3f %.3f); status bar (%g, %g, %g, %g)\n",
           what, up == window ? "the window" : up == [root view] ? "the app's view" : up ? "another view" : "no view",
           [v bounds].size.width, [v bounds].size.height, c.x, c.y, t.a, t.b, t.c, t.d, bar.origin.x, bar.origin.y,
           bar.size.width, bar.size.height);
}

@interface Observer : NSObject
@end
@implementation Observer
- (void)heard:(NSNotification *)n {
    const char *s = [[n name] UTF8String];
    if (strncmp(s, "MPMoviePlayer", 13) != 0) return;
    if (strstr(s, "Fullscreen"))
        printf("  %s (duration %.1f, curve %d)\n", s + 13,
               [[[n userInfo] objectForKey:MPMoviePlayerFullscreenAnimationDurationUserInfoKey] doubleValue],
               [[[n userInfo] objectForKey:MPMoviePlayerFullscreenAnimationCurveUserInfoKey] intValue]);
    else if (strstr(s, "Finish"))
        printf("  %s\n", s + 13);
}
@end

@interface MovieApp : NSObject <UIApplicationDelegate>
@end
@implementation MovieApp {
    MPMoviePlayerController *player;
    UIView *shown;
    int waits;
}
- (MPMoviePlayerController *)player {
    NSString *path = [[[NSBundle mainBundle] bundlePath] stringByAppendingPathComponent:@"colours_tone.mp4"];
    MPMoviePlayerController *p = [[MPMoviePlayerController alloc] initWithContentURL:[NSURL fileURLWithPath:path]];
    [p setShouldAutoplay:NO];
    return p;
}
- (void)applicationDidFinishLaunching:(UIApplication *)app {
    [[NSNotificationCenter defaultCenter] addObserver:[[Observer alloc] init] selector:@selector(heard:) name:nil object:nil];
    window = [[UIWindow alloc] initWithFrame:[[UIScreen mainScreen] bounds]];
    root = [[UIViewController alloc] init];
    [[root view] setBackgroundColor:[UIColor whiteColor]];
    [window addSubview:[root view]];
    [window makeKeyAndVisible];
    player = [self player];
#ifdef UNSCALED
    [player setScalingMode:MPMovieScalingModeNone];
#endif
    report("made", player);
    [player play];
    report("playing", player);
#ifdef OLD
    [player pause];
    report("paused", player);
#ifdef SHOT
    /* The screenshot build stays on the first picture until the window closes: the pause may
       come later than the first picture's time on a loaded machine, so the player goes back to
       the start. */
    [player setCurrentPlaybackTime:0];
#else
    [self performSelector:@selector(resume) withObject:nil afterDelay:0.3];
#endif
#else
    [player stop];
    report("stopped", player);

    MPMoviePlayerController *placed = [self player];
    [[root view] addSubview:[placed view]];
    [placed play];
    report("placed by the app, playing", placed);
    [placed stop];
    report("placed by the app, stopped", placed);
    printf("fullscreen on and off of a view placed by the app:\n");
    [placed setFullscreen:YES];
    [placed setFullscreen:NO animated:YES];
    report("placed by the app", placed);
    [placed release];

    printf("fullscreen twice on a stopped player:\n");
    [player setFullscreen:YES];
    [player setFullscreen:YES animated:NO];
    printf("fullscreen %d, playback state %d\n", (int)[player isFullscreen], (int)[player playbackState]);
    report("fullscreen", player);
    [player setFullscreen:NO];
    report("fullscreen off", player);
    printf("a paused player that presented its view, released:\n");
    [player play];
    [player pause];
    shown = [[player view] retain];
    [player release];
    [self performSelector:@selector(released) withObject:nil afterDelay:0.1];
#endif
}
- (void)released {
    /* The player goes, and takes its view away, once nothing of the system holds it any more: its
       queued preload may still hold it when this first comes on a loaded machine (2 s at most). */
    if ([shown superview] && waits++ < 200) {
        [self performSelector:@selector(released) withObject:nil afterDelay:0.01];
        return;
    }
    printf("its view in %s; status bar (%g, %g)\n", [shown superview] ? "a view" : "no view",
           [[UIApplication sharedApplication] statusBarFrame].size.width,
           [[UIApplication sharedApplication] statusBarFrame].size.height);
    exit(0);
}
- (void)resume {
    [player play];
    for (int i = 0; i < 300 && [player playbackState] != MPMoviePlaybackStateStopped; i++) spin(0.01);
    report("ended", player);
    exit(0);
}
@end

int main(int argc, char *argv[]) {
    return UIApplicationMain(argc, argv, nil, @"MovieApp");
}
