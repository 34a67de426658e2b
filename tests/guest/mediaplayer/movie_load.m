/* Movie loads that fail: each notification on one line, the finish with its reason and error, for
   a web address loaded on a later run-loop pass, no URL, a missing sandbox file and a file that is
   not a movie; a failing load reports again when asked again. A movie and a sound-only file load
   once, with their four notifications; their queued loads then start playback (the app is built
   for a system after 3.2) and replacing the URL stops it. */
#import <MediaPlayer/MediaPlayer.h>
#include <stdio.h>

@interface Observer : NSObject
@end
@implementation Observer
- (void)heard:(NSNotification *)n {
    MPMoviePlayerController *p = [n object];
    NSDictionary *info = [n userInfo];
    if (!info) {
        printf("  %s, load state %d\n", [[n name] UTF8String], (int)[p loadState]);
        return;
    }
    NSError *e = [info objectForKey:@"error"];
    NSNumber *reason = [info objectForKey:MPMoviePlayerPlaybackDidFinishReasonUserInfoKey];
    printf("  %s%s: reason %s %d, %d keys, error %s %d \"%s\"\n", [[n name] UTF8String],
           [n name] == MPMoviePlayerPlaybackDidFinishNotification ? " (the constant)" : "", [reason objCType],
           [reason intValue], (int)[info count], [[e domain] UTF8String], (int)[e code],
           [[e localizedDescription] UTF8String]);
}
@end

static void spin(void) { [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.05]]; }

int main(void) {
    @autoreleasepool {
        Observer *o = [[Observer alloc] init];
        NSNotificationCenter *c = [NSNotificationCenter defaultCenter];
        [c addObserver:o selector:@selector(heard:) name:nil object:nil];

        MPMoviePlayerController *web =
            [[MPMoviePlayerController alloc] initWithContentURL:[NSURL URLWithString:@"http://example.com/a.mp4"]];
        printf("web address, right after init: load state %d\n", (int)[web loadState]);
        spin();
        printf("web address, after the run loop: prepared %d\n", (int)[web isPreparedToPlay]);
        [web release];

        MPMoviePlayerController *none = [[MPMoviePlayerController alloc] init];
        printf("no URL, prepareToPlay twice:\n");
        [none prepareToPlay];
        [none prepareToPlay];
        [none release];

        NSString *docs = [NSHomeDirectory() stringByAppendingPathComponent:@"Documents"];
        NSString *missing = [docs stringByAppendingPathComponent:@"missing.mp4"];
        MPMoviePlayerController *m = [[MPMoviePlayerController alloc] init];
        [m setContentURL:[NSURL fileURLWithPath:missing]];
        printf("missing file:\n");
        [m prepareToPlay];
        [m release];

        NSString *text = [docs stringByAppendingPathComponent:@"notes.mp4"];
        [@"not a movie at all" writeToFile:text atomically:NO encoding:NSUTF8StringEncoding error:NULL];
        MPMoviePlayerController *t = [[MPMoviePlayerController alloc] initWithContentURL:[NSURL fileURLWithPath:text]];
        printf("the run loop: the missing file's queued load again, then not a movie:\n");
        spin();
        [t release];

        NSString *names[] = {@"colours_h264.mp4", @"tone.m4a"};
        for (int i = 0; i < 2; i++) {
            NSString *path = [[[NSBundle mainBundle] bundlePath] stringByAppendingPathComponent:names[i]];
            MPMoviePlayerController *p = [[MPMoviePlayerController alloc] init];
            [p setContentURL:[NSURL fileURLWithPath:path]];
            printf("%s, prepareToPlay twice:\n", [names[i] UTF8String]);
            [p prepareToPlay];
            [p prepareToPlay];
            CGSize size = [p naturalSize];
            printf("  prepared %d, load state %d, size %gx%g, duration %.3f, playable %.3f\n", (int)[p isPreparedToPlay],
                   (int)[p loadState], size.width, size.height, [p duration], [p playableDuration]);
            printf("  the queued load:\n");
            spin();
            [p setContentURL:nil];
            printf("  after setContentURL nil: prepared %d, load state %d\n", (int)[p isPreparedToPlay], (int)[p loadState]);
            [p release];
        }

        // Damaged copies of the H.264 movie: its pictures cut off (the load reads the movie's
        // index, the first picture then lies outside the file) and its pictures overwritten with
        // noise. Playing either ends with the error, and the app goes on.
        NSData *good = [NSData dataWithContentsOfFile:[[[NSBundle mainBundle] bundlePath]
                                                          stringByAppendingPathComponent:@"colours_h264.mp4"]];
        NSMutableData *noisy = [NSMutableData dataWithData:good];
        for (NSUInteger i = 600; i < noisy.length; i++) ((unsigned char *)noisy.mutableBytes)[i] = (unsigned char)(i * 37);
        NSData *damaged[] = {[good subdataWithRange:NSMakeRange(0, 600)], noisy};
        const char *labels[] = {"pictures cut off", "pictures of noise"};
        for (int i = 0; i < 2; i++) {
            NSString *path = [docs stringByAppendingPathComponent:[NSString stringWithFormat:@"damaged%d.mp4", i]];
            [damaged[i] writeToFile:path atomically:NO];
            MPMoviePlayerController *p = [[MPMoviePlayerController alloc] initWithContentURL:[NSURL fileURLWithPath:path]];
            printf("%s, play:\n", labels[i]);
            [p play];
            spin();
            printf("  playback state %d, load state %d\n", (int)[p playbackState], (int)[p loadState]);
            [p release];
        }
        [c removeObserver:o];
        [o release];
    }
    printf("done\n");
    return 0;
}
