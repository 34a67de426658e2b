// The sound fixtures of the app folder as URLs, and four-character codes for printing.
#import <Foundation/Foundation.h>
#include <AudioToolbox/AudioToolbox.h>
#include <stdio.h>
#include <string.h>

#include "../audio/test_url.h"

// Helpers that turn a file name into a URL object for a bundle file and print format descriptions.
// The strdup matters because TestURL stores only the pointer, while the static path buffer is
// overwritten by the next call.
__attribute__((unused)) static CFURLRef file_url(const char *name) {
  static char path[1024];
  snprintf(path, sizeof path, "%s/%s", [[[NSBundle mainBundle] bundlePath] UTF8String], name);
  return (CFURLRef)url(strdup(path));
}

// Rotates through four buffers, so one printf can hold four results.
__attribute__((unused)) static const char *fcc(UInt32 c) {
  static char b[4][5];
  static int k;
  char *s = b[k++ & 3];
  s[0] = (char)(c >> 24), s[1] = (char)(c >> 16), s[2] = (char)(c >> 8), s[3] = (char)c, s[4] = 0;
  return s;
}

__attribute__((unused)) static void print_asbd(const char *label, const AudioStreamBasicDescription *d) {
  printf("%s: %g %s flags %#x bpp %u fpp %u bpf %u ch %u bits %u\n", label, d->mSampleRate, fcc(d->mFormatID),
         (unsigned)d->mFormatFlags, (unsigned)d->mBytesPerPacket, (unsigned)d->mFramesPerPacket,
         (unsigned)d->mBytesPerFrame, (unsigned)d->mChannelsPerFrame, (unsigned)d->mBitsPerChannel);
}
