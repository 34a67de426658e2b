// Damaged and truncated sound files, made from the fixtures at run time: each file call answers
// with its error instead of stopping the app. A file cut to its first bytes, a file cut in half,
// and a file whose header is followed by noise, for every container the readers know.
#include "files.h"

static const char *fixtures[] = {"tone_16bit.caf", "tone_aac.caf", "frames_1000.wav", "tone.m4a", "tone_128k.mp3"};

static NSData *damaged(NSData *good, int kind) {
  NSMutableData *d;
  switch (kind) {
    case 0: return [good subdataWithRange:NSMakeRange(0, 12)];
    case 1: return [good subdataWithRange:NSMakeRange(0, good.length / 2)];
    default:
      d = [NSMutableData dataWithData:[good subdataWithRange:NSMakeRange(0, 8)]];
      for (unsigned i = 0; i < 4000; i++) {
        unsigned char b = (unsigned char)(i * 37 + 11);
        [d appendBytes:&b length:1];
      }
      return d;
  }
}

static const char *status(OSStatus s) {
  static char b[8][16];
  static int k;
  char *out = b[k++ & 7];
  if (s > 0x20000000)
    snprintf(out, 16, "'%s'", fcc((UInt32)s));
  else
    snprintf(out, 16, "%d", (int)s);
  return out;
}

int main(void) {
  @autoreleasepool {
    static const char *kinds[] = {"head", "half", "noise"};
    for (unsigned f = 0; f < sizeof fixtures / sizeof fixtures[0]; f++) {
      NSString *name = @(fixtures[f]);
      NSData *good = [NSData dataWithContentsOfFile:[[[NSBundle mainBundle] bundlePath] stringByAppendingPathComponent:name]];
      for (int kind = 0; kind < 3; kind++) {
        NSString *path = [NSTemporaryDirectory()
            stringByAppendingPathComponent:[NSString stringWithFormat:@"%s-%@", kinds[kind], name]];
        [damaged(good, kind) writeToFile:path atomically:NO];
        CFURLRef u = (CFURLRef)[NSURL fileURLWithPath:path];
        AudioFileID af = 0;
        OSStatus open = AudioFileOpenURL(u, 1, 0, &af);
        if (open == 0) AudioFileClose(af);
        SystemSoundID sound = 0;
        OSStatus sys = AudioServicesCreateSystemSoundID(u, &sound);
        ExtAudioFileRef ef = 0;
        OSStatus ext = ExtAudioFileOpenURL(u, &ef);
        if (ext == 0) ExtAudioFileDispose(ef);
        printf("%s %s: AudioFileOpenURL %s, system sound %s, ExtAudioFileOpenURL %s\n", kinds[kind], fixtures[f],
               status(open), status(sys), status(ext));
      }
    }
    printf("still running\n");
  }
  return 0;
}
