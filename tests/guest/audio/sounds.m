// System sounds and their properties, the C audio session, AVAudioSession and AVAudioPlayer from the app's side.
#import <Foundation/Foundation.h>
#import <AVFoundation/AVFoundation.h>
#include <AudioToolbox/AudioToolbox.h>
#include <mach/mach_time.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#import <Foundation/NSRunLoop.h>

#define BUNDLE "/var/mobile/Applications/A1B2C3D4-0000-4000-8000-7B35D2F04C18/AudioSounds.app/"

#include "test_url.h"

// Data is asked only for its length and bytes.
@interface TestData : NSObject {
  const void *bytes_;
  unsigned length_;
}
- (id)initWithBytes:(const void *)b length:(unsigned)n;
- (const void *)bytes;
- (NSUInteger)length;
@end
@implementation TestData
- (id)initWithBytes:(const void *)b length:(unsigned)n {
  bytes_ = b;
  length_ = n;
  return self;
}
- (const void *)bytes {
  return bytes_;
}
- (NSUInteger)length {
  return length_;
}
@end

static const char *yn(BOOL b) { return b ? "YES" : "NO"; }
static const char *text(NSString *s) { return s ? [s UTF8String] : "(nil)"; }

static void sounds(void) {
  printf("initialize: %d\n", (int)AudioSessionInitialize(NULL, NULL, NULL, NULL));
  SystemSoundID a = 0, b = 0, c = 0, d = 77;
  OSStatus s1 = AudioServicesCreateSystemSoundID((CFURLRef)url(BUNDLE "tone_50ms.wav"), &a);
  OSStatus s2 = AudioServicesCreateSystemSoundID((CFURLRef)url(BUNDLE "tone_50ms.wav"), &b);
  OSStatus disposed = AudioServicesDisposeSystemSoundID(a);
  OSStatus s3 = AudioServicesCreateSystemSoundID((CFURLRef)url(BUNDLE "tone_50ms.wav"), &c);
  printf("ids: %d %u, %d %u, dispose %d, %d %u\n", (int)s1, a, (int)s2, b, (int)disposed, (int)s3, c);
  printf("dispose again: %d\n", (int)AudioServicesDisposeSystemSoundID(a));
  printf("missing file: %d, nil url: %d, outside: %d, id kept %u\n",
         (int)AudioServicesCreateSystemSoundID((CFURLRef)url(BUNDLE "missing.wav"), &d),
         (int)AudioServicesCreateSystemSoundID(NULL, &d),
         (int)AudioServicesCreateSystemSoundID((CFURLRef)url("/etc/passwd"), &d), d);
  /* An IMA ADPCM WAVE whose fmt chunk gives a block align of 0 is a damaged file, not a codec
     that is missing: the app hears -1500. */
  static const unsigned char adpcm[] = {
      'R', 'I', 'F', 'F', 48, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 20, 0, 0, 0,
      0x11, 0, 1, 0, 0x40, 0x1F, 0, 0, 0xA0, 0x0F, 0, 0, 0, 0, 4, 0, 2, 0, 0xF9, 0x01,
      'd', 'a', 't', 'a', 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  char damaged[512];
  snprintf(damaged, sizeof damaged, "%s/tmp/adpcm.wav", getenv("HOME"));
  FILE *f = fopen(damaged, "wb");
  fwrite(adpcm, 1, sizeof adpcm, f);
  fclose(f);
  printf("ADPCM with block align 0: %d, id kept %u\n", (int)AudioServicesCreateSystemSoundID((CFURLRef)url(damaged), &d),
         d);
  /* A fmt chunk too short for the format's fields (empty; extensible in 18 bytes) is damaged too. */
  static const unsigned char empty_fmt[] = {'R', 'I', 'F', 'F', 24, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                            0, 0, 0, 0, 'd', 'a', 't', 'a', 4, 0, 0, 0, 0x55, 0, 0, 0};
  unsigned char extensible[64] = {'R', 'I', 'F', 'F', 46, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 18, 0, 0, 0,
                                  0xFE, 0xFF, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0, 0, 0};
  memcpy(extensible + 38, "data\4\0\0\0\x55\0\0\0", 12);
  int short_status[2];
  for (int i = 0; i < 2; i++) {
    f = fopen(damaged, "wb");
    fwrite(i ? extensible : empty_fmt, 1, i ? 50 : sizeof empty_fmt, f);
    fclose(f);
    short_status[i] = (int)AudioServicesCreateSystemSoundID((CFURLRef)url(damaged), &d);
  }
  printf("fmt chunk too short, empty and extensible: %d %d, id kept %u\n", short_status[0], short_status[1], d);
  AudioServicesPlaySystemSound(kSystemSoundID_Vibrate);
  AudioServicesPlaySystemSound(1234);
  AudioServicesPlayAlertSound(b);
  AudioServicesPlaySystemSound(b);
  printf("plays: done\n");
  printf("completion: unknown %d, known %d\n",
         (int)AudioServicesAddSystemSoundCompletion(1234, NULL, NULL, NULL, NULL),
         (int)AudioServicesAddSystemSoundCompletion(b, NULL, NULL, NULL, NULL));
  AudioServicesRemoveSystemSoundCompletion(b);
  AudioServicesRemoveSystemSoundCompletion(1234);
  // Per-sound properties: the defaults, a set value kept for its sound only, and the errors.
  UInt32 size = 0, ui = 9, dies = 9, one = 0, small = 2;
  Boolean writable = 0;
  OSStatus info = AudioServicesGetPropertyInfo(kAudioServicesPropertyIsUISound, 4, &b, &size, &writable);
  printf("isui info: %d size %u writable %d\n", (int)info, size, writable);
  size = 4;
  AudioServicesGetProperty(kAudioServicesPropertyIsUISound, 4, &b, &size, &ui);
  AudioServicesGetProperty(kAudioServicesPropertyCompletePlaybackIfAppDies, 4, &b, &size, &dies);
  printf("defaults: isui %u ifdi %u\n", ui, dies);
  SystemSoundID vibrate = kSystemSoundID_Vibrate;
  printf("set isui 0 on %u: %d", b, (int)AudioServicesSetProperty(kAudioServicesPropertyIsUISound, 4, &b, 4, &one));
  AudioServicesGetProperty(kAudioServicesPropertyIsUISound, 4, &b, &size, &ui);
  UInt32 other = 9;
  AudioServicesGetProperty(kAudioServicesPropertyIsUISound, 4, &c, &size, &other);
  UInt32 vib = 9;
  OSStatus vs = AudioServicesGetProperty(kAudioServicesPropertyIsUISound, 4, &vibrate, &size, &vib);
  printf(", now %u, sound %u still %u, vibrate %d %u\n", ui, c, other, (int)vs, vib);
  SystemSoundID unknown = 1234;
  printf("errors: unknown sound %d, no specifier 0x%X, short specifier 0x%X, size 2 0x%X, set size 2 0x%X, "
         "other id 0x%X\n",
         (int)AudioServicesGetProperty(kAudioServicesPropertyIsUISound, 4, &unknown, &size, &ui),
         (unsigned)AudioServicesGetProperty(kAudioServicesPropertyIsUISound, 0, NULL, &size, &ui),
         (unsigned)AudioServicesGetProperty(kAudioServicesPropertyIsUISound, 2, &b, &size, &ui),
         (unsigned)AudioServicesGetProperty(kAudioServicesPropertyIsUISound, 4, &b, &small, &ui),
         (unsigned)AudioServicesSetProperty(kAudioServicesPropertyIsUISound, 4, &b, 2, &one),
         (unsigned)AudioServicesGetProperty(0x61626364, 4, &b, &size, &ui));
  AudioServicesDisposeSystemSoundID(b);
  SystemSoundID again = 0;
  AudioServicesCreateSystemSoundID((CFURLRef)url(BUNDLE "tone_50ms.wav"), &again);
  ui = 9;
  AudioServicesGetProperty(kAudioServicesPropertyIsUISound, 4, &again, &size, &ui);
  printf("disposed %u: get %d; new sound %u isui %u\n", b,
         (int)AudioServicesGetProperty(kAudioServicesPropertyIsUISound, 4, &b, &size, &dies), again, ui);
}

static void session_properties(void) {
  double rate = 0;
  UInt32 size = 4;
  unsigned char raw[8] = {0};
  OSStatus st = AudioSessionGetProperty(kAudioSessionProperty_CurrentHardwareSampleRate, &size, raw);
  double full = 44100.0;
  printf("chsr size 4: %d, size %u, first 4 bytes match %s, rest untouched %s\n", (int)st, size,
         yn(memcmp(raw, &full, 4) == 0), yn(raw[4] == 0 && raw[7] == 0));
  st = AudioSessionGetProperty(kAudioSessionProperty_CurrentHardwareSampleRate, NULL, &rate);
  printf("chsr NULL size: %d, %.1f\n", (int)st, rate);
  size = 99;
  UInt32 v = 5;
  st = AudioSessionGetProperty(0x61626364, &size, &v);
  printf("unset: 0x%X, size %u, value %u\n", (unsigned)st, size, v);
  UInt32 set = 0x11223344;
  printf("set: %d\n", (int)AudioSessionSetProperty(0x61626364, 4, &set));
  size = 16;
  st = AudioSessionGetProperty(0x61626364, &size, &v);
  printf("get set: %d, size %u, 0x%X\n", (int)st, size, v);
  UInt32 vals[3] = {9, 9, 9};
  size = 4;
  AudioSessionGetProperty(kAudioSessionProperty_AudioInputAvailable, &size, &vals[0]);
  AudioSessionGetProperty(kAudioSessionProperty_OtherAudioIsPlaying, &size, &vals[1]);
  float vol = 0;
  AudioSessionGetProperty(kAudioSessionProperty_CurrentHardwareOutputVolume, &size, &vol);
  printf("aiav %u othr %u chov %.1f\n", vals[0], vals[1], vol);
  NSString *route = nil;
  size = 4;
  AudioSessionGetProperty(kAudioSessionProperty_AudioRoute, &size, &route);
  printf("aurt: %s\n", text(route));
  [route release];
  printf("active: %d, listener %d\n", (int)AudioSessionSetActive(1),
         (int)AudioSessionAddPropertyListener(0x61636174, NULL, NULL));
  // Sizes without the values: fixed, set and unset properties.
  UInt32 sizes[4] = {0, 0, 0, 99};
  OSStatus size_status[4] = {
      AudioSessionGetPropertySize(kAudioSessionProperty_CurrentHardwareSampleRate, &sizes[0]),
      AudioSessionGetPropertySize(kAudioSessionProperty_AudioRoute, &sizes[1]),
      AudioSessionGetPropertySize(0x61626364, &sizes[2]),
      AudioSessionGetPropertySize(0x7A7A7A7A, &sizes[3])};
  printf("sizes: chsr %d %u, aurt %d %u, set %d %u, unset 0x%X %u\n", (int)size_status[0], sizes[0],
         (int)size_status[1], sizes[1], (int)size_status[2], sizes[2], (unsigned)size_status[3], sizes[3]);
  printf("remove listeners %d %d, active with flags %d %d\n", (int)AudioSessionRemovePropertyListener(0x61636174),
         (int)AudioSessionRemovePropertyListenerWithUserData(0x61636174, NULL, NULL),
         (int)AudioSessionSetActiveWithFlags(0, kAudioSessionSetActiveFlag_NotifyOthersOnDeactivation),
         (int)AudioSessionSetActiveWithFlags(1, 0));
}

static void session_object(void) {
  AVAudioSession *s = [AVAudioSession sharedInstance];
  printf("default category is the constant: %s, mode is the constant: %s\n",
         yn([s category] == AVAudioSessionCategorySoloAmbient), yn([s mode] == AVAudioSessionModeDefault));
  NSString *made = [NSString stringWithUTF8String:"AVAudioSessionCategoryPlayback"];
  NSError *err = nil;
  BOOL ok = [s setCategory:made error:&err];
  printf("run-time Playback: %s, error nil %s, category is the constant %s\n", yn(ok), yn(err == nil),
         yn([s category] == AVAudioSessionCategoryPlayback));
  UInt32 cat = 0, size = 4;
  AudioSessionGetProperty(kAudioSessionProperty_AudioCategory, &size, &cat);
  printf("acat: 0x%X\n", cat);
  ok = [s setCategory:[NSString stringWithUTF8String:"Playback"] error:&err];
  printf("Playback: %s, %s %d \"%s\", category still %s\n", yn(ok), text([err domain]), (int)[err code],
         text([err localizedDescription]), text([s category]));
  printf("ambient without error pointer: %s\n", yn([s setCategory:AVAudioSessionCategoryAmbient error:NULL]));
  ok = [s setMode:[NSString stringWithUTF8String:"AnyMode"] error:NULL];
  printf("mode: %s %s, same object %s\n", yn(ok), text([s mode]), yn([s mode] == [s mode]));
  [s setMode:nil error:NULL];
  printf("nil mode gives \"%s\"\n", text([s mode]));
  [s setMode:AVAudioSessionModeGameChat error:NULL];
  printf("game chat is the constant: %s\n", yn([s mode] == AVAudioSessionModeGameChat));
  printf("rates: preferred %.1f, current %.1f\n", [s preferredHardwareSampleRate], [s currentHardwareSampleRate]);
  [s setPreferredHardwareSampleRate:22050 error:NULL];
  [s setPreferredIOBufferDuration:0.005 error:NULL];
  printf("set rates: %.1f, %.3f\n", [s preferredHardwareSampleRate], [s preferredIOBufferDuration]);
  printf("channels: out %d, in %d, input %s\n", (int)[s currentHardwareOutputNumberOfChannels],
         (int)[s currentHardwareInputNumberOfChannels], yn([s inputIsAvailable]));
  printf("activate: %s %s\n", yn([s setActive:YES error:NULL]), yn([s setActive:NO withFlags:1 error:NULL]));
  for (int i = 0; i < 5; i++) [s release];
  printf("shared after releases: same %s, category %s\n", yn([AVAudioSession sharedInstance] == s),
         text([[AVAudioSession sharedInstance] category]));
  id delegate = [[NSObject alloc] init];
  [s setDelegate:delegate];
  AVAudioSession *other = [[AVAudioSession alloc] init];
  printf("second instance: %s, same category %s, same delegate %s\n", yn(other != s),
         yn([other category] == [s category]), yn([other delegate] == delegate));
}

// 8 kHz mono 8-bit WAVE of 100 frames.
// 8-bit mono sounds at 8000 Hz: 100 samples, and 4 seconds.
static unsigned char wave[44 + 100], long_wave[44 + 32000];
static void make_wave(unsigned char *w, unsigned samples) {
  memcpy(w, "RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data", 40);
  memcpy(w + 40, &samples, 4);
  for (unsigned i = 0; i < samples; i++) w[44 + i] = (unsigned char)(128 + (i % 2 ? 40 : -40));
}

static void players(void) {
  id u = url(BUNDLE "tone_50ms.wav");
  NSError *err = nil;
  AVAudioPlayer *p = [[AVAudioPlayer alloc] initWithContentsOfURL:u error:&err];
  printf("player: %s, error nil %s, url is the very object %s, duration %.3f\n", yn(p != nil), yn(err == nil),
         yn([p url] == u), [p duration]);
  printf("defaults: volume %.1f, loops %d, playing %s, prepare %s\n", [p volume], (int)[p numberOfLoops],
         yn([p isPlaying]), yn([p prepareToPlay]));
  [p setVolume:1.5f];
  float hi = [p volume];
  [p setVolume:-0.5f];
  printf("volume 1.5 -> %.1f, -0.5 -> %.1f\n", hi, [p volume]);
  [p setNumberOfLoops:2];
  printf("loops: %d\n", (int)[p numberOfLoops]);
  // Stop and play again on a sound long enough that the position never wraps between two calls,
  // however slowly they come.
  make_wave(long_wave, 32000);
  AVAudioPlayer *longer =
      [[AVAudioPlayer alloc] initWithData:(NSData *)[[TestData alloc] initWithBytes:long_wave length:sizeof long_wave]
                                    error:NULL];
  [longer setCurrentTime:0.02];
  printf("play: %s, playing %s\n", yn([longer play]), yn([longer isPlaying]));
  [longer stop];
  double at = [longer currentTime];
  printf("stop: playing %s, position kept %s\n", yn([longer isPlaying]), yn(at >= 0.02));
  [longer play];
  printf("play again resumes: %s\n", yn([longer currentTime] >= at));
  [longer release];
  [p setCurrentTime:10.0];
  printf("past the end: %.3f\n", [p currentTime]);
  [p setCurrentTime:-1.0];
  printf("negative: %.3f\n", [p currentTime]);
  [p release];

  AVAudioPlayer *missing = [[AVAudioPlayer alloc] initWithContentsOfURL:url(BUNDLE "missing.wav") error:&err];
  printf("missing: %s, %s %d \"%s\"\n", yn(missing == nil), text([err domain]), (int)[err code],
         text([err localizedDescription]));
  err = nil;
  AVAudioPlayer *empty = [[AVAudioPlayer alloc] initWithData:(NSData *)[[TestData alloc] initWithBytes:"" length:0]
                                                       error:&err];
  printf("empty data: %s, %s %d, begins \"unsupported audio file: \" %s\n", yn(empty == nil), text([err domain]),
         (int)[err code], yn(strncmp(text([err localizedDescription]), "unsupported audio file: ", 24) == 0));
  printf("no error pointer: %s\n",
         yn([[AVAudioPlayer alloc] initWithContentsOfURL:url(BUNDLE "missing.wav") error:NULL] == nil));
  make_wave(wave, 100);
  AVAudioPlayer *fromData =
      [[AVAudioPlayer alloc] initWithData:(NSData *)[[TestData alloc] initWithBytes:wave length:sizeof wave]
                                    error:&err];
  printf("from data: %s, duration %.4f, url nil %s\n", yn(fromData != nil), [fromData duration],
         yn([fromData url] == nil));
  [fromData release];
}

static int completions = 0;
static SystemSoundID completed_id = 0;
static void on_complete(SystemSoundID ssid, void *data) {
  completions++;
  completed_id = ssid;
  (void)data;
}

static double now(void) { return (double)mach_absolute_time() / 1e9; }  // the timebase is 1/1

@interface Listener : NSObject {
@public
  int finished;
  double finished_at;
}
@end
@implementation Listener
- (void)audioPlayerDidFinishPlaying:(AVAudioPlayer *)player successfully:(BOOL)flag {
  finished++;
  finished_at = now();
}
@end

static void run_for(double seconds) {
  [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:seconds]];
}
// Runs the run loop until the player has stopped (2 s at most).
static void run_until_stopped(AVAudioPlayer *p) {
  for (double give_up = now() + 2; [p isPlaying] && now() < give_up;) run_for(0.01);
}
// Runs the run loop until the count reaches n (2 s at most).
static void run_until(const int *count, int n) {
  for (double give_up = now() + 2; *count < n && now() < give_up;) run_for(0.01);
}

// Real-time endings: 50 ms sounds on the dummy driver.
static void endings(void) {
  SystemSoundID t = 0, u = 0;
  AudioServicesCreateSystemSoundID((CFURLRef)url(BUNDLE "tone_50ms.wav"), &t);
  AudioServicesCreateSystemSoundID((CFURLRef)url(BUNDLE "tone_50ms.wav"), &u);
  AudioServicesAddSystemSoundCompletion(t, NULL, NULL, on_complete, NULL);
  AudioServicesAddSystemSoundCompletion(u, NULL, NULL, on_complete, NULL);
  AudioServicesPlaySystemSound(t);
  AudioServicesPlaySystemSound(t);
  AudioServicesPlaySystemSound(u);
  AudioServicesDisposeSystemSoundID(u);
  printf("completions before: %d\n", completions);
  // The two plays of t end; a third completion (of the disposed sound) would come by about then.
  run_until(&completions, 2);
  run_for(0.1);
  printf("completions after: %d, of the played sound %s\n", completions, completed_id == t ? "YES" : "NO");

  Listener *l = [[Listener alloc] init];
  AVAudioPlayer *p = [[AVAudioPlayer alloc] initWithContentsOfURL:url(BUNDLE "tone_50ms.wav") error:NULL];
  [p setDelegate:l];
  [p setNumberOfLoops:2];
  // Three plays of 50 ms end no earlier than 150 ms after the start, less the device buffer the
  // mix runs ahead by; a slow machine may take longer.
  double started = now();
  [p play];
  run_for(0.08);
  printf("loops 2: finished within 100 ms %d\n", l->finished && l->finished_at - started < 0.1);
  run_until(&l->finished, 1);
  printf("loops 2: finished %d, not before 100 ms %d, playing %s\n", l->finished,
         l->finished_at - started >= 0.1, [p isPlaying] ? "YES" : "NO");
  AVAudioPlayer *q = [[AVAudioPlayer alloc] initWithContentsOfURL:url(BUNDLE "tone_50ms.wav") error:NULL];
  [q setDelegate:[[NSObject alloc] init]];
  [q play];
  run_until_stopped(q);
  printf("delegate without the method: playing %s\n", [q isPlaying] ? "YES" : "NO");
  [p release];
  [q release];
}

int main(void) {
  sounds();
  session_properties();
  session_object();
  players();
  endings();
  return 0;
}
