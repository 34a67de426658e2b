// AVAudioPlayer's meters, rate, pan, source description and timed start, one line a case.
#import <Foundation/Foundation.h>
#import <AVFoundation/AVFoundation.h>
#include <stdio.h>
#include <string.h>

#define BUNDLE "/var/mobile/Applications/A1B2C3D4-0000-4000-8000-7B35D2F04C18/AudioPlayerControls.app/"

#include "test_url.h"

static const char *yn(BOOL b) { return b ? "YES" : "NO"; }

// An 8 kHz 8-bit WAVE: square waves of amplitude 0.5 on the left and 0.25 on the right (or 0.5
// alone when mono), half a period each 4 frames.
static NSData *square_wave(int channels, int frames) {
  static unsigned char bytes[44 + 2 * 8000];
  const unsigned size = (unsigned)(frames * channels);
  memcpy(bytes, "RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data", 40);
  bytes[22] = (unsigned char)channels;
  bytes[32] = (unsigned char)channels;  // block align
  const unsigned byte_rate = 8000u * (unsigned)channels;
  memcpy(bytes + 28, &byte_rate, 4);
  memcpy(bytes + 40, &size, 4);
  for (int i = 0; i < frames; i++) {
    const int up = (i / 4) % 2 == 0;
    bytes[44 + i * channels] = (unsigned char)(up ? 192 : 64);
    if (channels == 2) bytes[44 + i * channels + 1] = (unsigned char)(up ? 160 : 96);
  }
  return [NSData dataWithBytes:bytes length:44 + size];
}

static void run_for(double seconds) {
  [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:seconds]];
}

// Waits, within two seconds, until the player's position has moved.
static BOOL wait_moving(AVAudioPlayer *p) {
  for (int i = 0; i < 400 && [p currentTime] == 0.0; i++) run_for(0.005);
  return [p currentTime] > 0.0;
}

static void describe(void) {
  NSData *stereo = square_wave(2, 800);
  AVAudioPlayer *p = [[AVAudioPlayer alloc] initWithData:stereo error:NULL];
  printf("defaults: metering %s, enableRate %s, rate %.1f, pan %.1f, channels %u, data the very object %s\n",
         yn([p isMeteringEnabled]), yn([p enableRate]), [p rate], [p pan], (unsigned)[p numberOfChannels],
         yn([p data] == stereo));
  NSDictionary *s = [p settings];
  unsigned format = [[s objectForKey:AVFormatIDKey] unsignedIntValue];
  printf("settings: format %c%c%c%c, rate %.0f, channels %d, %u keys\n", format >> 24, (format >> 16) & 0xFF,
         (format >> 8) & 0xFF, format & 0xFF, [[s objectForKey:AVSampleRateKey] doubleValue],
         [[s objectForKey:AVNumberOfChannelsKey] intValue], (unsigned)[s count]);
  [p setPan:2.0f];
  float right = [p pan];
  [p setPan:-3.0f];
  float left = [p pan];
  [p setRate:3.0f];
  float fast = [p rate];
  [p setRate:0.1f];
  printf("clamped: pan 2 -> %.1f, -3 -> %.1f; rate 3 -> %.1f, 0.1 -> %.1f\n", right, left, fast, [p rate]);
  [p release];

  AVAudioPlayer *mono = [[AVAudioPlayer alloc] initWithData:square_wave(1, 800) error:NULL];
  AVAudioPlayer *file = [[AVAudioPlayer alloc] initWithContentsOfURL:url(BUNDLE "tone_50ms.wav") error:NULL];
  printf("mono: channels %u; from a file: data nil %s, channels %u\n", (unsigned)[mono numberOfChannels],
         yn([file data] == nil), (unsigned)[file numberOfChannels]);
  [mono release];
  [file release];
}

static void meters(void) {
  AVAudioPlayer *p = [[AVAudioPlayer alloc] initWithData:square_wave(2, 800) error:NULL];
  [p setNumberOfLoops:-1];
  [p play];
  [p updateMeters];
  printf("metering off: average %.1f, peak %.1f\n", [p averagePowerForChannel:0], [p peakPowerForChannel:0]);
  [p setMeteringEnabled:YES];
  [p updateMeters];
  printf("playing: left %.1f/%.1f, right %.1f/%.1f, channel 2 %.1f, channel -1 %.1f\n",
         [p averagePowerForChannel:0], [p peakPowerForChannel:0], [p averagePowerForChannel:1],
         [p peakPowerForChannel:1], [p averagePowerForChannel:2], [p peakPowerForChannel:(NSUInteger)-1]);
  [p setVolume:0.5f];
  [p updateMeters];
  printf("at volume 0.5: left %.1f\n", [p peakPowerForChannel:0]);
  [p pause];
  printf("paused, before updating: left %.1f\n", [p peakPowerForChannel:0]);
  [p updateMeters];
  printf("paused: left %.1f\n", [p peakPowerForChannel:0]);
  [p release];

  AVAudioPlayer *mono = [[AVAudioPlayer alloc] initWithData:square_wave(1, 800) error:NULL];
  [mono setMeteringEnabled:YES];
  [mono setNumberOfLoops:-1];
  [mono play];
  [mono updateMeters];
  printf("mono: channel 0 %.1f, channel 1 %.1f\n", [mono peakPowerForChannel:0], [mono peakPowerForChannel:1]);
  [mono release];
}

static void rates(void) {
  AVAudioPlayer *doubled = [[AVAudioPlayer alloc] initWithData:square_wave(1, 8000) error:NULL];
  AVAudioPlayer *plain = [[AVAudioPlayer alloc] initWithData:square_wave(1, 8000) error:NULL];
  [doubled setEnableRate:YES];
  [doubled setRate:2.0f];
  [plain setRate:2.0f];  // not enabled: plays at normal speed
  [doubled play];
  [plain play];
  BOOL moved = wait_moving(plain);
  double slow = [plain currentTime], quick = [doubled currentTime];
  printf("rate 2 enabled plays twice as fast: %s\n", yn(moved && quick >= 1.9 * slow && quick <= 2.1 * slow));
  [doubled release];
  [plain release];
}

static void timed_start(void) {
  AVAudioPlayer *p = [[AVAudioPlayer alloc] initWithData:square_wave(1, 800) error:NULL];
  [p setNumberOfLoops:-1];
  double t0 = [p deviceCurrentTime];
  run_for(0.02);
  printf("device clock moves on: %s\n", yn([p deviceCurrentTime] > t0));
  t0 = [p deviceCurrentTime];
  printf("playAtTime: now + 0.4: %s, playing %s\n", yn([p playAtTime:t0 + 0.4]), yn([p isPlaying]));
  while ([p deviceCurrentTime] < t0 + 0.15) run_for(0.01);
  /* Read well before the start (a loaded machine may oversleep past it, which proves nothing). */
  double position = [p currentTime], read_at = [p deviceCurrentTime];
  printf("before its time: silent %s\n", yn(position == 0.0 || read_at >= t0 + 0.3));
  printf("after its time: moving %s, late enough %s\n", yn(wait_moving(p)), yn([p deviceCurrentTime] >= t0 + 0.2));
  [p stop];
  [p setCurrentTime:0];
  [p playAtTime:[p deviceCurrentTime] - 5.0];
  printf("a time past plays at once: %s\n", yn(wait_moving(p)));
  [p release];
}

int main(void) {
  NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
  describe();
  meters();
  rates();
  timed_start();
  [pool release];
  return 0;
}
