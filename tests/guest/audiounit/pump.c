// The audio pump from the app's side: a running RemoteIO unit is rendered in slices while the
// main thread sleeps, a unit whose callback stops it ends its filling, and a callback that sleeps
// does not enter the pump again.
#include <unistd.h>

#include "sources.h"

typedef struct Counter {
  UInt32 slice;  // the slice size expected, 0 for any
  int stops, sleeps;
  UInt32 frames, calls, other_sizes, depth, reentered;
  AudioUnit unit;
} Counter;

static OSStatus count(void *refcon, AudioUnitRenderActionFlags *flags, const AudioTimeStamp *t, UInt32 bus,
                      UInt32 frames, AudioBufferList *io) {
  (void)flags, (void)t, (void)bus, (void)io;
  Counter *c = (Counter *)refcon;
  if (c->depth) c->reentered++;
  c->depth++;
  c->calls++;
  c->frames += frames;
  if (c->slice && frames != c->slice) c->other_sizes++;
  if (c->stops) AudioOutputUnitStop(c->unit);
  if (c->sleeps) usleep(2000);
  c->depth--;
  return 0;
}

static AudioUnit running_unit(Counter *c, UInt32 max_frames) {
  AudioUnit u = new_unit(kAudioUnitType_Output, kAudioUnitSubType_RemoteIO);
  AURenderCallbackStruct cb = {count, c};
  AudioUnitSetProperty(u, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &cb, sizeof cb);
  if (max_frames)
    AudioUnitSetProperty(u, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, &max_frames, 4);
  c->unit = u;
  AudioUnitInitialize(u);
  AudioOutputUnitStart(u);
  return u;
}

int main(void) {
  // About one second of audio plus the 0.12 s lead (5292 frames at 44100 Hz) over one second of
  // sleeps; the device's pace decides the exact count, so only a generous range is checked.
  UInt32 sizes[2] = {0, 256};
  for (int i = 0; i < 2; i++) {
    Counter c = {sizes[i] ? sizes[i] : 512, 0, 0};
    AudioUnit u = running_unit(&c, sizes[i]);
    for (int k = 0; k < 100; k++) usleep(10000);
    AudioOutputUnitStop(u);
    UInt32 after = c.frames;
    usleep(50000);
    printf("slices of %u: at least 0.5 s %d, at most 3 s %d, other sizes %u, none after the stop %d\n",
           c.slice, c.frames >= 22050, c.frames <= 132300, c.other_sizes, c.frames == after);
    AudioComponentInstanceDispose(u);
  }
  Counter stopper = {0, 1, 0};
  AudioUnit s = running_unit(&stopper, 0);
  usleep(100000);
  printf("a callback that stops its unit: calls %u\n", stopper.calls);
  AudioComponentInstanceDispose(s);
  Counter sleeper = {0, 0, 1};
  AudioUnit z = running_unit(&sleeper, 0);
  usleep(100000);
  AudioOutputUnitStop(z);
  printf("a callback that sleeps: called %d, re-entered %u\n", sleeper.calls > 0, sleeper.reentered);
  AudioComponentInstanceDispose(z);
  return 0;
}
