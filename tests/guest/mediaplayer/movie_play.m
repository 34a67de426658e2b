/* Movie playback without a window: the notifications of a movie played to its end, pausing and
   resuming, stopping, the initial and end playback times, seeking, repeating, an observer that
   plays again at the finish, and a sound-only movie. Times come from the run loop's clock, so the
   program prints only whether they fall where they must. With AUTOPLAY it prints what the queued
   load does by itself (the app's SDK decides). */
#import <MediaPlayer/MediaPlayer.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static int finishes;
static int replay_at_finish;

static double now(void) { return [NSDate timeIntervalSinceReferenceDate]; }
static void spin(double seconds) {
    [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:seconds]];
}
/* Runs the run loop a pass at a time until the next finish notification, at most `limit` seconds,
   so nothing after the finish has run when it returns; answers the time it took. */
__attribute__((unused)) static double until_finish(double limit) {
    int before = finishes;
    double start = now();
    while (finishes == before && now() - start < limit) {
        [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode beforeDate:[NSDate distantPast]];
        if (finishes == before) usleep(1000);
    }
    return now() - start;
}
/* Whether a time read after a play or seek begun at `since` on the clock, from `from`, lies where
   playing at rate 1 can have taken it: at `from` or after, by no more than the clock has run since
   (a busy machine may run this process late between the two). */
static int from_by_clock(double t, double from, double since) { return t >= from && t <= from + (now() - since) + 0.01; }
static const char *short_name(NSString *name) {
    const char *s = [name UTF8String];
    if (strncmp(s, "MPMoviePlayer", 13) == 0) return s + 13;
    if (strncmp(s, "MPMovie", 7) == 0) return s + 7;
    return s;
}

@interface Observer : NSObject
@end
@implementation Observer
- (void)heard:(NSNotification *)n {
    MPMoviePlayerController *p = [n object];
    if (![[n name] hasPrefix:@"MPMovie"]) return;
    if ([n name] == MPMoviePlayerPlaybackDidFinishNotification) {
        NSDictionary *info = [n userInfo];
        NSError *e = [info objectForKey:@"error"];
        printf("  %s: reason %d, %d keys%s%s\n", short_name([n name]),
               [[info objectForKey:MPMoviePlayerPlaybackDidFinishReasonUserInfoKey] intValue], (int)[info count],
               e ? ", error " : "", e ? [[e localizedDescription] UTF8String] : "");
        finishes++;
        if (replay_at_finish) {
            replay_at_finish = 0;
            double at = now();
            [p play];
            printf("  the observer played again: state %d, time from 0 by the clock %d\n", (int)[p playbackState],
                   from_by_clock([p currentPlaybackTime], 0, at));
        }
        return;
    }
    if ([n name] == MPMoviePlayerThumbnailImageRequestDidFinishNotification) {
        NSDictionary *info = [n userInfo];
        printf("  %s: time %.1f, image %s, error %s\n", short_name([n name]),
               [[info objectForKey:MPMoviePlayerThumbnailTimeKey] doubleValue],
               [info objectForKey:MPMoviePlayerThumbnailImageKey] ? "some" : "none",
               [info objectForKey:MPMoviePlayerThumbnailErrorKey] ? "some" : "none");
        return;
    }
    printf("  %s: playback state %d, load state %d\n", short_name([n name]), (int)[p playbackState], (int)[p loadState]);
}
@end

static NSURL *resource(NSString *name) {
    return [NSURL fileURLWithPath:[[[NSBundle mainBundle] bundlePath] stringByAppendingPathComponent:name]];
}

__attribute__((unused)) static MPMoviePlayerController *loaded(NSString *name) {
    MPMoviePlayerController *p = [[MPMoviePlayerController alloc] init];
    [p setShouldAutoplay:NO];
    [p setContentURL:resource(name)];
    [p prepareToPlay];
    return p;
}

#ifdef AUTOPLAY
int main(void) {
    @autoreleasepool {
        Observer *o = [[Observer alloc] init];
        [[NSNotificationCenter defaultCenter] addObserver:o selector:@selector(heard:) name:nil object:nil];
        MPMoviePlayerController *p = [[MPMoviePlayerController alloc] initWithContentURL:resource(@"colours_tone.mp4")];
        printf("made, then the run loop:\n");
        spin(0.05);
        printf("after the queued load: playback state %d\n", (int)[p playbackState]);
        [p stop];
        [p release];
        MPMoviePlayerController *q = [[MPMoviePlayerController alloc] initWithContentURL:resource(@"colours_tone.mp4")];
        [q setCurrentPlaybackTime:0.25];
        printf("moved to 0.25 before the queued load:\n");
        spin(0.05);
        printf("after the queued load: playback state %d, time %.2f\n", (int)[q playbackState], [q currentPlaybackTime]);
        [q release];
        [[NSNotificationCenter defaultCenter] removeObserver:o];
        [o release];
    }
    return 0;
}
#else
int main(void) {
    @autoreleasepool {
        Observer *o = [[Observer alloc] init];
        [[NSNotificationCenter defaultCenter] addObserver:o selector:@selector(heard:) name:nil object:nil];

        printf("a movie of text only:\n");
        [loaded(@"text_only.mov") release];
        printf("its queued load reports again:\n");
        spin(0.02);

        printf("colours_tone.mp4 loaded:\n");
        MPMoviePlayerController *p = loaded(@"colours_tone.mp4");
        CGSize size = [p naturalSize];
        double duration = [p duration];
        printf("size %gx%g, duration above the 0.5 s of video %d, below 1 s %d\n", size.width, size.height, duration > 0.75,
               duration < 1.0);
        printf("pause and stop while stopped change nothing:\n");
        [p pause];
        [p stop];
        printf("play:\n");
        double played = now();  /* the clock of the checks below runs from the play */
        [p play];
        printf("playing: time from 0 by the clock %d, prepared %d\n", from_by_clock([p currentPlaybackTime], 0, played),
               (int)[p isPreparedToPlay]);
        printf("play again while playing:\n");
        [p play];
        until_finish(5);
        double took = now() - played;
        printf("finished when the clock passed the duration %d; time %.2f, state %d\n", took >= duration - 0.02,
               [p currentPlaybackTime], (int)[p playbackState]);

        printf("pause at about 0.2 s:\n");
        [p play];
        spin(0.2);
        [p pause];
        double held = [p currentPlaybackTime];
        spin(0.1);
        printf("paused: time held %d, above 0.15 %d\n", [p currentPlaybackTime] == held, held > 0.15);
        double resumed = now();
        [p play];
        printf("resumed from the paused time %d\n", from_by_clock([p currentPlaybackTime], held, resumed));
        [p stop];
        printf("stopped: time %.2f\n", [p currentPlaybackTime]);

        printf("initial playback time 0.6, a seek to 4 while stopped, then play:\n");
        [p setInitialPlaybackTime:0.6];
        [p setCurrentPlaybackTime:4];
        printf("position %.2f\n", [p currentPlaybackTime]);
        double started = now();
        [p play];
        printf("playing from the initial time %d\n", from_by_clock([p currentPlaybackTime], 0.6, started));
        double rewound = now();
        [p setCurrentPlaybackTime:-2];
        printf("after a seek to -2: time from 0 by the clock %d, state %d\n", from_by_clock([p currentPlaybackTime], 0, rewound),
               (int)[p playbackState]);
        [p stop];
        [p setInitialPlaybackTime:0];

        printf("end playback time 0.3:\n");
        [p setEndPlaybackTime:0.3];
        played = now();
        [p play];
        until_finish(5);
        took = now() - played;
        printf("finished at the end time %d\n", took >= 0.28 && took < duration - 0.1);
        [p setEndPlaybackTime:-1];

        printf("repeat mode one, 1.3 s of playing:\n");
        [p setRepeatMode:MPMovieRepeatModeOne];
        int before = finishes;
        [p play];
        spin(1.3);
        printf("still playing %d, no finish %d, time within the movie %d\n", (int)[p playbackState] == 1,
               finishes == before, [p currentPlaybackTime] < duration);
        [p stop];
        [p setRepeatMode:MPMovieRepeatModeNone];

        printf("an observer that plays again at the finish:\n");
        replay_at_finish = 1;
        [p setEndPlaybackTime:0.1];
        [p play];
        until_finish(5);
        printf("playing again after the finish %d\n", (int)[p playbackState] == 1);
        until_finish(5);

        printf("fixed answers: air play allowed %d, active %d, logs %d %d, timed metadata %d, source type %d, media types %u\n",
               (int)[p allowsAirPlay], (int)[p isAirPlayVideoActive], [p accessLog] != nil, [p errorLog] != nil,
               [p timedMetadata] != nil, (int)[p movieSourceType], (unsigned)[p movieMediaTypes]);
        UIView *background = [p backgroundView];
        printf("background view: kept %d, under the picture's view %d, its size %d\n", [p backgroundView] == background,
               [background superview] == [p view],
               [background bounds].size.width == [[p view] bounds].size.width && [background bounds].size.height == [[p view] bounds].size.height);

        printf("rate 2 while playing:\n");
        [p setEndPlaybackTime:-1];
        [p play];
        [p setCurrentPlaybackRate:2.0f];
        /* The time follows the clock between passes too. Measured without running the loop, and
           taken back to 0.1 after, the movie never meets its end here however late this process
           runs. */
        double fast_from = now(), fast_start = [p currentPlaybackTime];
        usleep(100000);
        double fast_time = [p currentPlaybackTime] - fast_start, fast_clock = now() - fast_from;
        printf("rate %.1f, time moved about twice as far as the clock %d\n", [p currentPlaybackRate],
               fast_time > 1.5 * fast_clock && fast_time < 2.5 * fast_clock + 0.01);
        [p setCurrentPlaybackTime:0.1];
        [p setCurrentPlaybackRate:0.0f];
        printf("rate 0: state %d, rate %.1f\n", (int)[p playbackState], [p currentPlaybackRate]);
        [p setCurrentPlaybackRate:1.0f];
        printf("rate 1 plays: state %d, rate %.1f\n", (int)[p playbackState], [p currentPlaybackRate]);
        [p pause];
        [p setCurrentPlaybackTime:0.2];

        printf("seeking forward while paused:\n");
        [p beginSeekingForward];
        printf("state %d, rate %.1f\n", (int)[p playbackState], [p currentPlaybackRate]);
        spin(0.1);
        [p endSeeking];
        double sought = [p currentPlaybackTime];
        printf("ended: state %d, time moved forward %d\n", (int)[p playbackState], sought > 0.3);
        /* A late pass may have let the seek run to the end, where a play finishes at once: the
           backward seek starts from a time well inside the movie. */
        sought = 0.4;
        [p setCurrentPlaybackTime:sought];
        printf("seeking backward while playing:\n");
        [p play];
        [p beginSeekingBackward];
        spin(0.05);
        [p endSeeking];
        printf("ended: state %d, time moved back %d\n", (int)[p playbackState], [p currentPlaybackTime] < sought);
        [p pause];

        printf("thumbnails at 0.1 and 0.2, then a request cancelled:\n");
        [p requestThumbnailImagesAtTimes:[NSArray arrayWithObjects:[NSNumber numberWithDouble:0.1],
                                                                   [NSNumber numberWithDouble:0.2], nil]
                              timeOption:0];
        spin(0.02);
        [p requestThumbnailImagesAtTimes:[NSArray arrayWithObject:[NSNumber numberWithDouble:0.3]] timeOption:0];
        [p cancelAllThumbnailImageRequests];
        spin(0.02);
        [p stop];

        printf("a new content URL while playing:\n");
        [p setEndPlaybackTime:-1];
        [p play];
        [p setContentURL:resource(@"tone.m4a")];
        printf("load state %d, prepared %d; the queued load:\n", (int)[p loadState], (int)[p isPreparedToPlay]);
        spin(0.05);
        printf("the sound-only movie to its end:\n");
        double sound = [p duration];
        played = now();
        [p play];
        until_finish(5);
        took = now() - played;
        printf("finished when the clock passed the sound's duration %d\n", took >= sound - 0.02);
        printf("sound only: media types %u\n", (unsigned)[p movieMediaTypes]);
        [p release];

        [[NSNotificationCenter defaultCenter] removeObserver:o];
        [o release];
    }
    return 0;
}
#endif
