// A player's tone through the host device: run with the disk driver, whose file the tester reads.
#import <Foundation/Foundation.h>
#import <AVFoundation/AVFoundation.h>
#include <stdio.h>

#include "test_url.h"

#define BUNDLE "/var/mobile/Applications/A1B2C3D4-0000-4000-8000-7B35D2F04C18/AudioDiskPlayer.app/"

@interface Done : NSObject {
@public
  int finished;
}
@end
@implementation Done
- (void)audioPlayerDidFinishPlaying:(AVAudioPlayer *)player successfully:(BOOL)flag {
  (void)player;
  finished = flag ? 1 : 2;
}
@end

int main(void) {
  NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
  AVAudioPlayer *p = [[AVAudioPlayer alloc] initWithContentsOfURL:url(BUNDLE "tone_50ms.wav") error:NULL];
  Done *d = [[Done alloc] init];
  [p setDelegate:d];
  printf("play %s\n", [p play] ? "YES" : "NO");
  for (int i = 0; i < 200 && !d->finished; i++)
    [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.01]];
  printf("finished %s\n", d->finished == 1 ? "YES" : "NO");
  [p release];
  [pool release];
  return 0;
}
