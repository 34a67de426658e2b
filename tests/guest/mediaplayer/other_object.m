/* A second object file that binds the same data symbol, for the one-cell check. */
#import <MediaPlayer/MediaPlayer.h>

NSString *const *other_finish_notification_cell(void) { return &MPMoviePlayerPlaybackDidFinishNotification; }
