// What the audio-unit programs share: components by type and subtype, stream formats, and a
// render callback that fills its buffers in the unit's format as the refcon's Source says.
#include <AudioUnit/AudioUnit.h>
#include <stdio.h>
#include <string.h>

enum { kFill, kFail, kSilenceFlag, kNoBuffers, kOneBuffer, kRamp };
enum { kFloat, kFixed824, kInt16 };

typedef struct Source {
  int mode;
  int kind;
  float value;
  int calls;
  UInt32 frames;       // frames asked for in the last call
  Float64 sample_time; // of the last call
  UInt32 produced;     // ramp frames produced so far
} Source;

__attribute__((unused)) static AudioUnit new_unit(UInt32 type, UInt32 subtype) {
  AudioComponentDescription d = {type, subtype, kAudioUnitManufacturer_Apple, 0, 0};
  AudioUnit u = NULL;
  AudioComponentInstanceNew(AudioComponentFindNext(NULL, &d), &u);
  return u;
}

__attribute__((unused)) static AudioStreamBasicDescription lpcm(double rate, UInt32 channels, int kind,
                                                                int planar) {
  AudioStreamBasicDescription f;
  memset(&f, 0, sizeof f);
  UInt32 bytes = kind == kInt16 ? 2 : 4;
  f.mSampleRate = rate;
  f.mFormatID = kAudioFormatLinearPCM;
  f.mFormatFlags = kind == kFloat ? kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked
                   : kind == kInt16 ? kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked
                                    : kAudioFormatFlagsAudioUnitCanonical;
  if (planar) f.mFormatFlags |= kAudioFormatFlagIsNonInterleaved;
  f.mBytesPerFrame = f.mBytesPerPacket = planar ? bytes : bytes * channels;
  f.mFramesPerPacket = 1;
  f.mChannelsPerFrame = channels;
  f.mBitsPerChannel = 8 * bytes;
  return f;
}

__attribute__((unused)) static void set_format(AudioUnit u, UInt32 scope, UInt32 element,
                                               AudioStreamBasicDescription f) {
  AudioUnitSetProperty(u, kAudioUnitProperty_StreamFormat, scope, element, &f, sizeof f);
}

static void put(void *data, UInt32 i, int kind, float v) {
  if (kind == kFloat) ((float *)data)[i] = v;
  else if (kind == kFixed824) ((SInt32 *)data)[i] = (SInt32)(v * 16777216.0f);
  else ((short *)data)[i] = (short)(v * 32767.0f);
}

__attribute__((unused)) static OSStatus source_render(void *refcon, AudioUnitRenderActionFlags *flags,
                                                      const AudioTimeStamp *t, UInt32 bus, UInt32 frames,
                                                      AudioBufferList *io) {
  (void)bus;
  Source *s = (Source *)refcon;
  s->calls++;
  s->frames = frames;
  s->sample_time = t->mSampleTime;
  if (s->mode == kFail) return -1;
  if (s->mode == kSilenceFlag) *flags |= kAudioUnitRenderAction_OutputIsSilence;
  if (s->mode == kNoBuffers) io->mNumberBuffers = 0;
  if (s->mode == kOneBuffer) io->mNumberBuffers = 1;
  UInt32 width = s->kind == kInt16 ? 2 : 4;
  for (UInt32 b = 0; b < io->mNumberBuffers; b++) {
    UInt32 ch = io->mBuffers[b].mNumberChannels, n = io->mBuffers[b].mDataByteSize / width;
    for (UInt32 i = 0; i < n; i++)
      put(io->mBuffers[b].mData, i, s->kind, s->mode == kRamp ? (s->produced + i / ch) * 0.001f : s->value);
  }
  if (s->mode == kRamp) s->produced += frames;
  return 0;
}

__attribute__((unused)) static void set_callback(AudioUnit u, UInt32 bus, Source *s) {
  AURenderCallbackStruct cb = {source_render, s};
  AudioUnitSetProperty(u, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, bus, &cb, sizeof cb);
}

// Renders `frames` frames from bus 0 into interleaved float stereo (the unit's output format must
// say so), clearing the first `clear` bytes of `out` first.
__attribute__((unused)) static OSStatus render_stereo(AudioUnit u, float *out, UInt32 frames, size_t clear) {
  struct {
    UInt32 n;
    AudioBuffer b[1];
  } list = {1, {{2, frames * 8, out}}};
  AudioUnitRenderActionFlags flags = 0;
  AudioTimeStamp t;
  memset(&t, 0, sizeof t);
  memset(out, 0, clear);
  return AudioUnitRender(u, &flags, &t, 0, frames, (AudioBufferList *)&list);
}

__attribute__((unused)) static AUNode add_node(AUGraph g, UInt32 type, UInt32 subtype) {
  AudioComponentDescription d = {type, subtype, kAudioUnitManufacturer_Apple, 0, 0};
  AUNode n = -1;
  AUGraphAddNode(g, &d, &n);
  return n;
}
