/* The two shared music players over the empty library: modes and volume kept, the volume
   notification posted while notifications are on, nothing ever playing. One line per case. */
#import <MediaPlayer/MediaPlayer.h>
#include <stdio.h>
#include <string.h>

static int posts;
static BOOL same_name, object_ok;
static id expected_object;

@interface Observer : NSObject
@end
@implementation Observer
- (void)heard:(NSNotification *)n {
    posts++;
    same_name = [n name] == MPMusicPlayerControllerVolumeDidChangeNotification;
    object_ok = [n object] == expected_object && [n userInfo] == nil;
}
@end

static void take(const char *label) {
    printf("%s: %d posted%s\n", label, posts, posts ? (same_name && object_ok ? " (name and object right)" : " (wrong)") : "");
    posts = 0;
}

int main(void) {
    @autoreleasepool {
        MPMusicPlayerController *ipod = [MPMusicPlayerController iPodMusicPlayer];
        MPMusicPlayerController *app = [MPMusicPlayerController applicationMusicPlayer];
        printf("shared: ipod same %d, application same %d, distinct %d, class %s\n",
               ipod == [MPMusicPlayerController iPodMusicPlayer], app == [MPMusicPlayerController applicationMusicPlayer],
               ipod != app, [NSStringFromClass([ipod class]) UTF8String]);
        for (int i = 0; i < 5; i++) [ipod release];
        [app release];
        printf("after releases: ipod volume %g, state %d, repeat %d, shuffle %d\n", [ipod volume], (int)[ipod playbackState],
               (int)[ipod repeatMode], (int)[ipod shuffleMode]);

        const float volumes[] = {1.5f, -0.25f, 0.5f, 0.0f, 1.0f};
        for (unsigned i = 0; i < sizeof volumes / sizeof volumes[0]; i++) {
            [ipod setVolume:volumes[i]];
            printf("set volume %g: %g\n", volumes[i], [ipod volume]);
        }
        [ipod setVolume:0.25f];
        printf("independent volumes: ipod %g, application %g\n", [ipod volume], [app volume]);
        float nan = __builtin_nanf("");
        [app setVolume:nan];
        printf("NaN kept: %d\n", [app volume] != [app volume]);
        [app setVolume:1.0f];

        Observer *o = [[Observer alloc] init];
        [[NSNotificationCenter defaultCenter] addObserver:o selector:@selector(heard:)
                                                     name:MPMusicPlayerControllerVolumeDidChangeNotification object:nil];
        expected_object = ipod;
        [ipod setVolume:0.75f];
        take("volume before notifications");
        [ipod beginGeneratingPlaybackNotifications];
        take("begin");
        [ipod setVolume:0.75f];
        [ipod setVolume:0.75f];
        [ipod setVolume:2.0f];
        take("three volumes, two unchanged");
        [ipod play];
        [ipod pause];
        [ipod stop];
        [ipod skipToNextItem];
        [ipod setRepeatMode:7];
        [ipod setShuffleMode:3];
        [ipod setNowPlayingItem:nil];
        [ipod setQueueWithQuery:[MPMediaQuery songsQuery]];
        [ipod setQueueWithItemCollection:[MPMediaItemCollection collectionWithItems:nil]];
        take("commands and modes");
        printf("stored: repeat %d, shuffle %d, state %d, now playing %s\n", (int)[ipod repeatMode], (int)[ipod shuffleMode],
               (int)[ipod playbackState], [ipod nowPlayingItem] ? "some" : "nil");
        [app setVolume:0.5f];
        take("application player, its notifications off");
        [ipod endGeneratingPlaybackNotifications];
        [ipod setVolume:0.1f];
        take("after end");

        [ipod prepareToPlay];
        [ipod setCurrentPlaybackRate:1.0f];
        printf("nothing queued: prepared %d, rate %g\n", (int)[ipod isPreparedToPlay], [ipod currentPlaybackRate]);
        [ipod setCurrentPlaybackTime:30.0];
        printf("playback time after 30: %g; index of now playing %#x\n", [ipod currentPlaybackTime],
               (unsigned)[ipod indexOfNowPlayingItem]);

        MPMediaItem *item = [[[MPMediaItem alloc] init] autorelease];
        MPMediaItemCollection *c = [MPMediaItemCollection collectionWithItems:[NSArray arrayWithObject:item]];
        @try {
            [ipod setNowPlayingItem:[c representativeItem]];
            printf("item accepted\n");
        } @catch (NSException *e) {
            printf("now playing item: %s: %s; repeat still %d\n", [[e name] UTF8String], [[e reason] UTF8String],
                   (int)[ipod repeatMode]);
        }

        MPMusicPlayerController *own = [[MPMusicPlayerController alloc] init];
        printf("app-made player: volume %g, repeat %d, shared %d\n", [own volume], (int)[own repeatMode],
               own == ipod || own == app);
        [own release];
        [[NSNotificationCenter defaultCenter] removeObserver:o];
        [o release];
    }
    printf("done\n");
    return 0;
}
