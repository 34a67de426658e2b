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
extern NSString *const MPMediaItemPropertyAlbumArtist;
extern NSString *const MPMediaItemPropertyAlbumTrackCount;
extern NSString *const MPMediaItemPropertyAlbumTrackNumber;
extern NSString *const MPMediaItemPropertyArtwork;
extern NSString *const MPMediaItemPropertyBeatsPerMinute;
extern NSString *const MPMediaItemPropertyComments;
extern NSString *const MPMediaItemPropertyComposer;
extern NSString *const MPMediaItemPropertyDiscCount;
extern NSString *const MPMediaItemPropertyDiscNumber;
extern NSString *const MPMediaItemPropertyGenre;
extern NSString *const MPMediaItemPropertyIsCompilation;
extern NSString *const MPMediaItemPropertyLastPlayedDate;
extern NSString *const MPMediaItemPropertyLyrics;
extern NSString *const MPMediaItemPropertyPlayCount;
extern NSString *const MPMediaItemPropertyRating;
extern NSString *const MPMediaItemPropertyReleaseDate;
extern NSString *const MPMediaItemPropertySkipCount;
extern NSString *const MPMediaItemPropertyUserGrouping;
extern NSString *const MPMediaItemPropertyAlbumPersistentID;
extern NSString *const MPMediaItemPropertyArtistPersistentID;
extern NSString *const MPMediaItemPropertyAlbumArtistPersistentID;
extern NSString *const MPMediaItemPropertyComposerPersistentID;
extern NSString *const MPMediaItemPropertyGenrePersistentID;
extern NSString *const MPMediaItemPropertyPodcastPersistentID;
extern NSString *const MPMediaItemPropertyPodcastTitle;
extern NSString *const MPMediaLibraryDidChangeNotification;
extern NSString *const MPMovieMediaTypesAvailableNotification;
extern NSString *const MPMovieSourceTypeAvailableNotification;
extern NSString *const MPMoviePlayerIsAirPlayVideoActiveDidChangeNotification;
extern NSString *const MPMoviePlayerNowPlayingMovieDidChangeNotification;
extern NSString *const MPMoviePlayerThumbnailImageRequestDidFinishNotification;
extern NSString *const MPMoviePlayerThumbnailImageKey;
extern NSString *const MPMoviePlayerThumbnailTimeKey;
extern NSString *const MPMoviePlayerThumbnailErrorKey;
extern NSString *const MPMoviePlayerFullscreenAnimationDurationUserInfoKey;
extern NSString *const MPMoviePlayerFullscreenAnimationCurveUserInfoKey;
extern NSString *const MPMoviePlayerTimedMetadataUpdatedNotification;
extern NSString *const MPMoviePlayerTimedMetadataUserInfoKey;

typedef NSUInteger MPMediaType;
enum { MPMediaTypeMusic = 1, MPMediaTypePodcast = 2, MPMediaTypeAudioBook = 4, MPMediaTypeAnyAudio = 0xFF };

typedef NSInteger MPMediaGrouping;
enum {
    MPMediaGroupingTitle, MPMediaGroupingAlbum, MPMediaGroupingArtist, MPMediaGroupingAlbumArtist,
    MPMediaGroupingComposer, MPMediaGroupingGenre, MPMediaGroupingPlaylist, MPMediaGroupingPodcastTitle
};
typedef NSInteger MPMediaPredicateComparison;
enum { MPMediaPredicateComparisonEqualTo, MPMediaPredicateComparisonContains };

@interface MPMediaEntity : NSObject <NSCoding>
+ (BOOL)canFilterByProperty:(NSString *)property;
- (id)valueForProperty:(NSString *)property;
- (void)enumerateValuesForProperties:(NSSet *)properties
                          usingBlock:(void (^)(NSString *property, id value, BOOL *stop))block;
@end

@interface MPMediaItem : MPMediaEntity
+ (NSString *)titlePropertyForGroupingType:(MPMediaGrouping)groupingType;
+ (NSString *)persistentIDPropertyForGroupingType:(MPMediaGrouping)groupingType;
@end

@interface MPMediaItemCollection : MPMediaEntity
+ (MPMediaItemCollection *)collectionWithItems:(NSArray *)items;
- (id)initWithItems:(NSArray *)items;
- (NSArray *)items;
- (MPMediaItem *)representativeItem;
- (NSUInteger)count;
- (MPMediaType)mediaTypes;
@end

@interface MPMediaPredicate : NSObject <NSCoding>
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

@interface MPMediaQuery : NSObject <NSCoding, NSCopying>
- (id)initWithFilterPredicates:(NSSet *)filterPredicates;
- (void)setFilterPredicates:(NSSet *)filterPredicates;
- (NSArray *)itemSections;
- (NSArray *)collectionSections;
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
- (void)prepareToPlay;
- (BOOL)isPreparedToPlay;
- (float)currentPlaybackRate;
- (void)setCurrentPlaybackRate:(float)rate;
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
typedef NSUInteger MPMovieMediaTypeMask;
enum { MPMovieMediaTypeMaskNone = 0, MPMovieMediaTypeMaskVideo = 1, MPMovieMediaTypeMaskAudio = 2 };
typedef NSInteger MPMovieSourceType;
enum { MPMovieSourceTypeUnknown, MPMovieSourceTypeFile, MPMovieSourceTypeStreaming };
enum { MPMoviePlaybackStateInterrupted = 3, MPMoviePlaybackStateSeekingForward = 4, MPMoviePlaybackStateSeekingBackward = 5 };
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
- (void)requestThumbnailImagesAtTimes:(NSArray *)times timeOption:(MPMovieTimeOption)option;
- (void)cancelAllThumbnailImageRequests;
- (MPMovieMediaTypeMask)movieMediaTypes;
- (MPMovieSourceType)movieSourceType;
- (void)setMovieSourceType:(MPMovieSourceType)type;
- (BOOL)allowsAirPlay;
- (void)setAllowsAirPlay:(BOOL)allows;
- (BOOL)isAirPlayVideoActive;
- (id)accessLog;
- (id)errorLog;
- (NSArray *)timedMetadata;
- (float)currentPlaybackRate;
- (void)setCurrentPlaybackRate:(float)rate;
- (void)beginSeekingForward;
- (void)beginSeekingBackward;
- (void)endSeeking;
- (UIView *)backgroundView;
@end

@interface MPMoviePlayerViewController : UIViewController
- (id)initWithContentURL:(NSURL *)url;
- (MPMoviePlayerController *)moviePlayer;
@end

@interface UIViewController (MPMoviePlayerViewController)
- (void)presentMoviePlayerViewControllerAnimated:(MPMoviePlayerViewController *)controller;
- (void)dismissMoviePlayerViewControllerAnimated;
@end
