/* Guest SDK: MediaPlayer's notification names and item keys, the media library classes, the music
   players, the media picker and the movie players. */
#import <Foundation/Foundation.h>
#import <UIKit/UIKit.h>

extern NSString *const MPMoviePlayerContentPreloadDidFinishNotification;
extern NSString *const MPMoviePlayerPlaybackDidFinishNotification;
extern NSString *const MPMoviePlayerScalingModeDidChangeNotification;
extern NSString *const MPMusicPlayerControllerNowPlayingItemDidChangeNotification;
extern NSString *const MPMusicPlayerControllerPlaybackStateDidChangeNotification;
extern NSString *const MPMusicPlayerControllerVolumeDidChangeNotification;
extern NSString *const MPMoviePlayerPlaybackDidFinishReasonUserInfoKey;
extern NSString *const MPMoviePlayerPlaybackStateDidChangeNotification;
extern NSString *const MPMoviePlayerLoadStateDidChangeNotification;
extern NSString *const MPMovieNaturalSizeAvailableNotification;
extern NSString *const MPMovieDurationAvailableNotification;
extern NSString *const MPMoviePlayerWillEnterFullscreenNotification;
extern NSString *const MPMoviePlayerDidEnterFullscreenNotification;
extern NSString *const MPMoviePlayerWillExitFullscreenNotification;
extern NSString *const MPMoviePlayerDidExitFullscreenNotification;
extern NSString *const MPMediaItemPropertyTitle;
extern NSString *const MPMediaItemPropertyArtist;
extern NSString *const MPMediaItemPropertyAlbumTitle;
extern NSString *const MPMediaItemPropertyMediaType;
extern NSString *const MPMediaItemPropertyPersistentID;
extern NSString *const MPMediaItemPropertyPlaybackDuration;
extern NSString *const MPMediaItemPropertyAssetURL;

typedef NSUInteger MPMediaType;
enum { MPMediaTypeMusic = 1, MPMediaTypePodcast = 2, MPMediaTypeAudioBook = 4, MPMediaTypeAnyAudio = 0xFF };

typedef NSInteger MPMediaGrouping;
enum {
    MPMediaGroupingTitle, MPMediaGroupingAlbum, MPMediaGroupingArtist, MPMediaGroupingAlbumArtist,
    MPMediaGroupingComposer, MPMediaGroupingGenre, MPMediaGroupingPlaylist, MPMediaGroupingPodcastTitle
};
typedef NSInteger MPMediaPredicateComparison;
enum { MPMediaPredicateComparisonEqualTo, MPMediaPredicateComparisonContains };

@interface MPMediaEntity : NSObject
- (id)valueForProperty:(NSString *)property;
@end

@interface MPMediaItem : MPMediaEntity
+ (BOOL)canFilterByProperty:(NSString *)property;
@end

@interface MPMediaItemCollection : MPMediaEntity
+ (MPMediaItemCollection *)collectionWithItems:(NSArray *)items;
- (id)initWithItems:(NSArray *)items;
- (NSArray *)items;
- (MPMediaItem *)representativeItem;
- (NSUInteger)count;
@end

@interface MPMediaPredicate : NSObject
@end

@interface MPMediaPropertyPredicate : MPMediaPredicate
+ (MPMediaPropertyPredicate *)predicateWithValue:(id)value forProperty:(NSString *)property;
+ (MPMediaPropertyPredicate *)predicateWithValue:(id)value
                                     forProperty:(NSString *)property
                                  comparisonType:(MPMediaPredicateComparison)comparisonType;
- (NSString *)property;
- (id)value;
- (MPMediaPredicateComparison)comparisonType;
@end

@interface MPMediaQuery : NSObject
- (id)initWithFilterPredicates:(NSSet *)filterPredicates;
- (void)addFilterPredicate:(MPMediaPredicate *)predicate;
- (void)removeFilterPredicate:(MPMediaPredicate *)predicate;
- (NSSet *)filterPredicates;
- (NSArray *)items;
- (NSArray *)collections;
- (MPMediaGrouping)groupingType;
- (void)setGroupingType:(MPMediaGrouping)groupingType;
+ (MPMediaQuery *)albumsQuery;
+ (MPMediaQuery *)artistsQuery;
+ (MPMediaQuery *)songsQuery;
+ (MPMediaQuery *)playlistsQuery;
+ (MPMediaQuery *)podcastsQuery;
+ (MPMediaQuery *)audiobooksQuery;
+ (MPMediaQuery *)compilationsQuery;
+ (MPMediaQuery *)composersQuery;
+ (MPMediaQuery *)genresQuery;
+ (MPMediaQuery *)albumArtistsQuery;
@end

typedef NSInteger MPMusicPlaybackState;
enum { MPMusicPlaybackStateStopped, MPMusicPlaybackStatePlaying, MPMusicPlaybackStatePaused };
typedef NSInteger MPMusicRepeatMode;
enum { MPMusicRepeatModeDefault, MPMusicRepeatModeNone, MPMusicRepeatModeOne, MPMusicRepeatModeAll };
typedef NSInteger MPMusicShuffleMode;
enum { MPMusicShuffleModeDefault, MPMusicShuffleModeOff, MPMusicShuffleModeSongs, MPMusicShuffleModeAlbums };

@interface MPMusicPlayerController : NSObject
+ (MPMusicPlayerController *)applicationMusicPlayer;
+ (MPMusicPlayerController *)iPodMusicPlayer;
- (MPMusicPlaybackState)playbackState;
- (MPMusicRepeatMode)repeatMode;
- (void)setRepeatMode:(MPMusicRepeatMode)mode;
- (MPMusicShuffleMode)shuffleMode;
- (void)setShuffleMode:(MPMusicShuffleMode)mode;
- (float)volume;
- (void)setVolume:(float)volume;
- (MPMediaItem *)nowPlayingItem;
- (void)setNowPlayingItem:(MPMediaItem *)item;
- (NSTimeInterval)currentPlaybackTime;
- (void)setCurrentPlaybackTime:(NSTimeInterval)time;
- (NSUInteger)indexOfNowPlayingItem;
- (void)setQueueWithQuery:(MPMediaQuery *)query;
- (void)setQueueWithItemCollection:(MPMediaItemCollection *)collection;
- (void)play;
- (void)pause;
- (void)stop;
- (void)skipToNextItem;
- (void)skipToBeginning;
- (void)skipToPreviousItem;
- (void)beginSeekingForward;
- (void)beginSeekingBackward;
- (void)endSeeking;
- (void)beginGeneratingPlaybackNotifications;
- (void)endGeneratingPlaybackNotifications;
@end

@class MPMediaPickerController;
@protocol MPMediaPickerControllerDelegate <NSObject>
@optional
- (void)mediaPicker:(MPMediaPickerController *)mediaPicker didPickMediaItems:(MPMediaItemCollection *)collection;
- (void)mediaPickerDidCancel:(MPMediaPickerController *)mediaPicker;
@end

@interface MPMediaPickerController : UIViewController
- (id)initWithMediaTypes:(MPMediaType)mediaTypes;
- (MPMediaType)mediaTypes;
- (id<MPMediaPickerControllerDelegate>)delegate;
- (void)setDelegate:(id<MPMediaPickerControllerDelegate>)delegate;
- (BOOL)allowsPickingMultipleItems;
- (void)setAllowsPickingMultipleItems:(BOOL)allows;
- (NSString *)prompt;
- (void)setPrompt:(NSString *)prompt;
@end

typedef NSInteger MPMoviePlaybackState;
enum { MPMoviePlaybackStateStopped, MPMoviePlaybackStatePlaying, MPMoviePlaybackStatePaused };
typedef NSUInteger MPMovieLoadState;
enum { MPMovieLoadStateUnknown = 0, MPMovieLoadStatePlayable = 1, MPMovieLoadStatePlaythroughOK = 2 };
typedef NSInteger MPMovieScalingMode;
enum { MPMovieScalingModeNone, MPMovieScalingModeAspectFit, MPMovieScalingModeAspectFill, MPMovieScalingModeFill };
typedef NSInteger MPMovieControlStyle;
enum { MPMovieControlStyleNone, MPMovieControlStyleEmbedded, MPMovieControlStyleFullscreen };
typedef NSInteger MPMovieRepeatMode;
enum { MPMovieRepeatModeNone, MPMovieRepeatModeOne };
typedef NSInteger MPMovieControlMode;
typedef NSInteger MPMovieTimeOption;
typedef NSInteger MPMovieFinishReason;
enum { MPMovieFinishReasonPlaybackEnded, MPMovieFinishReasonPlaybackError, MPMovieFinishReasonUserExited };

@interface MPMoviePlayerController : NSObject
- (id)initWithContentURL:(NSURL *)url;
- (NSURL *)contentURL;
- (void)setContentURL:(NSURL *)url;
- (MPMovieControlMode)movieControlMode;
- (void)setMovieControlMode:(MPMovieControlMode)mode;
- (MPMovieControlStyle)controlStyle;
- (void)setControlStyle:(MPMovieControlStyle)style;
- (MPMovieRepeatMode)repeatMode;
- (void)setRepeatMode:(MPMovieRepeatMode)mode;
- (MPMovieScalingMode)scalingMode;
- (void)setScalingMode:(MPMovieScalingMode)mode;
- (BOOL)shouldAutoplay;
- (void)setShouldAutoplay:(BOOL)autoplay;
- (BOOL)useApplicationAudioSession;
- (void)setUseApplicationAudioSession:(BOOL)use;
- (UIView *)view;
- (UIColor *)backgroundColor;
- (void)setBackgroundColor:(UIColor *)color;
- (BOOL)isFullscreen;
- (void)setFullscreen:(BOOL)fullscreen;
- (void)setFullscreen:(BOOL)fullscreen animated:(BOOL)animated;
- (void)play;
- (void)pause;
- (void)stop;
- (void)prepareToPlay;
- (BOOL)isPreparedToPlay;
- (MPMoviePlaybackState)playbackState;
- (MPMovieLoadState)loadState;
- (NSTimeInterval)currentPlaybackTime;
- (void)setCurrentPlaybackTime:(NSTimeInterval)t;
- (NSTimeInterval)duration;
- (NSTimeInterval)playableDuration;
- (NSTimeInterval)initialPlaybackTime;
- (void)setInitialPlaybackTime:(NSTimeInterval)t;
- (NSTimeInterval)endPlaybackTime;
- (void)setEndPlaybackTime:(NSTimeInterval)t;
- (CGSize)naturalSize;
- (UIImage *)thumbnailImageAtTime:(NSTimeInterval)t timeOption:(MPMovieTimeOption)option;
@end

@interface MPMoviePlayerViewController : UIViewController
- (id)initWithContentURL:(NSURL *)url;
- (MPMoviePlayerController *)moviePlayer;
@end

@interface UIViewController (MPMoviePlayerViewController)
- (void)presentMoviePlayerViewControllerAnimated:(MPMoviePlayerViewController *)controller;
- (void)dismissMoviePlayerViewControllerAnimated;
@end
