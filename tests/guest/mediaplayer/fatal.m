/* A property argument that is not a string, and asking a movie player for a thumbnail, stop the
   emulation. */
#import <MediaPlayer/MediaPlayer.h>
#include <stdio.h>

int main(void) {
    printf("before\n");
    fflush(stdout);
#ifdef FATAL_filter_property
    [MPMediaItem canFilterByProperty:(NSString *)[NSNumber numberWithInt:1]];
#endif
#ifdef FATAL_thumbnail
    [[[MPMoviePlayerController alloc] init] thumbnailImageAtTime:1.0 timeOption:0];
#endif
    printf("after\n");
    return 0;
}
