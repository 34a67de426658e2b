// A system sound whose file is no sound file at all is refused with an error the app can handle.
#import <Foundation/Foundation.h>
#include <AudioToolbox/AudioToolbox.h>
#include <stdio.h>

@interface JunkURL : NSObject
- (NSString *)path;
@end
@implementation JunkURL
- (NSString *)path {
  return [NSString stringWithUTF8String:"/var/mobile/Applications/A1B2C3D4-0000-4000-8000-7B35D2F04C18/AudioUndecodable.app/junk.wav"];
}
@end

int main(void) {
  SystemSoundID id = 0;
  printf("creating\n");
  fflush(stdout);
  OSStatus s = AudioServicesCreateSystemSoundID((CFURLRef)[[JunkURL alloc] init], &id);
  printf("status %d, id %u\n", (int)s, (unsigned)id);
  return 0;
}
