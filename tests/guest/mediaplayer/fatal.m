/* A property argument that is not a string stops the emulation. */
#import <MediaPlayer/MediaPlayer.h>
#include <stdio.h>

int main(void) {
    printf("before\n");
    fflush(stdout);
#ifdef FATAL_filter_property
    [MPMediaItem canFilterByProperty:(NSString *)[NSNumber numberWithInt:1]];
#endif
    printf("after\n");
    return 0;
}
