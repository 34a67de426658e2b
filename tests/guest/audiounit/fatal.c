// One fatal stop per build: FATAL_CASE picks which.
#include <unistd.h>

#include "sources.h"

// Sets off one condition that should stop the process, with the preprocessor compiling in a single
// case. The cases print what they are about, and if control still reaches the last printf, the
// stop did not happen. The buffer list, flags and time stamp at the top serve the cases that
// render directly, and the source feeds the first and last of them.
int main(void) {
  Source s = {kFill, kFixed824, 0.5f};
  float out[2 * 64];
  // AudioBufferList declares room for one buffer, so this matching layout holds two and is cast
  // when rendering. Each buffer is one channel of 64 floats, 256 bytes, and the second starts at
  // out + 64.
  struct {
    UInt32 n;
    AudioBuffer b[2];
  } list = {2, {{1, sizeof out / 2, out}, {1, sizeof out / 2, out + 64}}};
  AudioUnitRenderActionFlags flags = 0;
  AudioTimeStamp t;
  memset(&t, 0, sizeof t);
  (void)s, (void)list, (void)flags;  // not every case renders
#if FATAL_CASE == 1
  AudioUnit units[11];
  for (int i = 0; i < 11; i++) units[i] = new_unit(kAudioUnitType_FormatConverter, kAudioUnitSubType_AUConverter);
  // Unit i takes its input from unit i + 1, so rendering units[0] has to recurse through all ten
  // connections to reach the callback on units[10].
  for (int i = 0; i < 10; i++) {
    AudioUnitConnection c = {units[i + 1], 0, 0};
    AudioUnitSetProperty(units[i], kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, &c, sizeof c);
  }
  set_callback(units[10], 0, &s);
  printf("a chain of ten connections\n");
  AudioUnitRender(units[0], &flags, &t, 0, 64, (AudioBufferList *)&list);
#elif FATAL_CASE == 2
  AUGraph g;
  NewAUGraph(&g);
  AudioComponentDescription io = {kAudioUnitType_Output, kAudioUnitSubType_RemoteIO, 0, 0, 0};
  AudioComponentDescription mx = {kAudioUnitType_Mixer, kAudioUnitSubType_MultiChannelMixer, 0, 0, 0};
  AudioComponentDescription cv = {kAudioUnitType_FormatConverter, kAudioUnitSubType_AUConverter, 0, 0, 0};
  AUNode o, m, c;
  AUGraphAddNode(g, &io, &o);
  AUGraphAddNode(g, &mx, &m);
  AUGraphAddNode(g, &cv, &c);
  AUGraphConnectNodeInput(g, m, 0, o, 0);
  // The mixer feeds the converter and the converter feeds the mixer, so a pull from the output
  // never arrives at a source.
  AUGraphConnectNodeInput(g, c, 0, m, 0);
  AUGraphConnectNodeInput(g, m, 0, c, 0);
  AUGraphOpen(g);
  AUGraphInitialize(g);
  printf("a graph with a loop, started: %d\n", (int)AUGraphStart(g));
  // Gives the started output 100 ms to ask for audio before main goes on.
  usleep(100000);
#elif FATAL_CASE == 3
  AudioUnit u = new_unit(kAudioUnitType_Output, kAudioUnitSubType_RemoteIO);
  UInt32 one = 1;
  printf("EnableIO on bus 1\n");
  AudioUnitSetProperty(u, kAudioOutputUnitProperty_EnableIO, kAudioUnitScope_Input, 1, &one, 4);
#elif FATAL_CASE == 4
  AudioUnit u = new_unit(kAudioUnitType_Output, kAudioUnitSubType_RemoteIO);
  printf("a parameter on RemoteIO\n");
  AudioUnitSetParameter(u, 7, kAudioUnitScope_Input, 0, 1.0f, 0);
#elif FATAL_CASE == 5
  AudioUnit u = new_unit(kAudioUnitType_Mixer, kAudioUnitSubType_MultiChannelMixer);
  printf("a render of 1048577 frames\n");
  // One frame more than 2^20, while the buffers hold 64, so the stop has to come before any sample
  // is written.
  AudioUnitRender(u, &flags, &t, 0, 1048577, (AudioBufferList *)&list);
#elif FATAL_CASE == 6
  // 2^28 one-channel buffers of 64 frames: 76 + 12 x 2^28 + 2^28 x 256 bytes, far beyond the heap.
  AudioUnit u = new_unit(kAudioUnitType_Mixer, kAudioUnitSubType_MultiChannelMixer);
  // The samples alone need 2^36 bytes, which would wrap to 0 in 32-bit arithmetic.
  AudioStreamBasicDescription f = lpcm(44100, 1u << 28, kFloat, 1);
  set_format(u, kAudioUnitScope_Input, 0, f);
  set_callback(u, 0, &s);
  printf("a render block of 2^28 buffers\n");
  AudioUnitRender(u, &flags, &t, 0, 64, (AudioBufferList *)&list);
#endif
  printf("not reached\n");
  return 0;
}
