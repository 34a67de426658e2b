/* The movie player's record without a movie: the defaults of an alloc/init player, the setters'
   storage rules, the scaling-mode notification and the black view made once. One line per case. */
#import <MediaPlayer/MediaPlayer.h>
#import <objc/message.h>
#include <stdio.h>

static int posts;
static BOOL name_ok;
static id expected;

@interface Observer : NSObject
@end
@implementation Observer
- (void)heard:(NSNotification *)n {
    posts++;
    name_ok = [n name] == MPMoviePlayerScalingModeDidChangeNotification && [n object] == expected && ![n userInfo];
}
@end

int main(void) {
    @autoreleasepool {
        MPMoviePlayerController *p = [[MPMoviePlayerController alloc] init];
        CGSize size = [p naturalSize];
        printf("defaults: scaling %d, style %d, control %d, repeat %d, autoplay %d, app session %d, end %g, "
               "initial %g\n",
               (int)[p scalingMode], (int)[p controlStyle], (int)[p movieControlMode], (int)[p repeatMode],
               (int)[p shouldAutoplay], (int)[p useApplicationAudioSession], [p endPlaybackTime],
               [p initialPlaybackTime]);
        printf("defaults: load %d, playback %d, prepared %d, duration %g, playable %g, time %g, fullscreen %d, "
               "size %gx%g, url %s\n",
               (int)[p loadState], (int)[p playbackState], (int)[p isPreparedToPlay], [p duration],
               [p playableDuration], [p currentPlaybackTime], (int)[p isFullscreen], size.width, size.height,
               [p contentURL] ? "some" : "nil");

        const double initials[] = {-5.0, 0.0 / 0.0, 1.25};
        for (unsigned i = 0; i < 3; i++) {
            [p setInitialPlaybackTime:initials[i]];
            printf("initial %g stores %g\n", initials[i], [p initialPlaybackTime]);
        }
        [p setEndPlaybackTime:-3.0];
        printf("end -3 stores %g\n", [p endPlaybackTime]);

        const unsigned flags[] = {2, 256, 1, 0x100 | 1};
        for (unsigned i = 0; i < 4; i++) {
            ((void (*)(id, SEL, unsigned))objc_msgSend)(p, @selector(setShouldAutoplay:), flags[i]);
            ((void (*)(id, SEL, unsigned))objc_msgSend)(p, @selector(setUseApplicationAudioSession:), flags[i]);
            printf("flag word %#x: autoplay %d, app session %d\n", flags[i], (int)[p shouldAutoplay],
                   (int)[p useApplicationAudioSession]);
        }
        [p setRepeatMode:0x10001];
        [p setControlStyle:7];
        [p setMovieControlMode:3];
        printf("words: repeat %#x, style %d, control %d\n", (unsigned)[p repeatMode], (int)[p controlStyle],
               (int)[p movieControlMode]);

        Observer *o = [[Observer alloc] init];
        expected = p;
        [[NSNotificationCenter defaultCenter] addObserver:o selector:@selector(heard:)
                                                     name:MPMoviePlayerScalingModeDidChangeNotification object:nil];
        [p setScalingMode:1];
        printf("scaling unchanged: %d posted, right %d, mode %d\n", posts, name_ok, (int)[p scalingMode]);
        posts = 0;
        [p setScalingMode:3];
        printf("scaling 3: %d posted, right %d, mode %d\n", posts, name_ok, (int)[p scalingMode]);
        [[NSNotificationCenter defaultCenter] removeObserver:o];

        UIView *v = [p view];
        CGRect r = [v frame];
        CGFloat rgba[4] = {9, 9, 9, 9};
        [[v backgroundColor] getRed:&rgba[0] green:&rgba[1] blue:&rgba[2] alpha:&rgba[3]];
        printf("view: %s (%g, %g, %g, %g), colour %g %g %g %g, same %d, player colour same %d\n",
               [NSStringFromClass([v class]) UTF8String], r.origin.x, r.origin.y, r.size.width, r.size.height,
               rgba[0], rgba[1], rgba[2], rgba[3], [p view] == v, [p backgroundColor] == [v backgroundColor]);
        [p setBackgroundColor:[UIColor whiteColor]];
        [[v backgroundColor] getRed:&rgba[0] green:&rgba[1] blue:&rgba[2] alpha:&rgba[3]];
        printf("setBackgroundColor: the view's colour %g %g %g %g\n", rgba[0], rgba[1], rgba[2], rgba[3]);
        [p release];

        MPMoviePlayerController *n = [[MPMoviePlayerController alloc] initWithContentURL:nil];
        printf("initWithContentURL nil: url %s, load %d\n", [n contentURL] ? "some" : "nil", (int)[n loadState]);
        NSURL *url = [NSURL fileURLWithPath:@"/nowhere/movie.mp4"];
        [n setContentURL:url];
        printf("setContentURL: same object %d, load %d\n", [n contentURL] == url, (int)[n loadState]);
        [n release];
        [o release];
    }
    return 0;
}
