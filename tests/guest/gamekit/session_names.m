/* A session made without a session ID and display name: the bundle identifier and the device's
   name take their places. */
#import <GameKit/GameKit.h>
#include <stdio.h>

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    GKSession *s = [[GKSession alloc] initWithSessionID:nil displayName:nil sessionMode:GKSessionModePeer];
    NSString *bundle_id = [[NSBundle mainBundle] bundleIdentifier];
    printf("session ID: \"%s\" equals bundle identifier %d\n", [[s sessionID] UTF8String],
           [[s sessionID] isEqualToString:bundle_id]);
    printf("display name: %s, mode %d\n", [[s displayName] UTF8String], [s sessionMode]);
    [s release];
    [pool release];
    return 0;
}
