/* Loops the audio-unit benchmark times from the host; each runs n rounds. */
#include <AudioToolbox/AudioToolbox.h>
#include <string.h>

static AudioStreamBasicDescription pcm16 = {44100, kAudioFormatLinearPCM,
                                            kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked,
                                            4, 1, 4, 2, 16, 0};
static AudioStreamBasicDescription stereo_float = {44100, kAudioFormatLinearPCM,
                                                   kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked,
                                                   8, 1, 8, 2, 32, 0};

static unsigned g_callbacks;
static void output(void *user, AudioQueueRef q, AudioQueueBufferRef b) {
  (void)user, (void)q, (void)b;
  g_callbacks++;
}

static AudioQueueRef g_queue;
static AudioQueueBufferRef g_in, g_out;

/* An offline queue at 44100 Hz and a 1024-frame buffer of a quiet square wave. */
unsigned setup_queue(unsigned n) {
  (void)n;
  AudioQueueNewOutput(&pcm16, output, NULL, NULL, NULL, 0, &g_queue);
  AudioQueueSetOfflineRenderFormat(g_queue, &pcm16, NULL);
  AudioQueueAllocateBuffer(g_queue, 1024 * 4, &g_in);
  AudioQueueAllocateBuffer(g_queue, 1024 * 4, &g_out);
  short *s = (short *)g_in->mAudioData;
  for (int i = 0; i < 2048; i++) s[i] = (i & 64) ? 1000 : -1000;
  return 0;
}
/* Enqueue, render offline (the buffer comes back to the callback inside), repeat. */
unsigned bench_queue_round_trip(unsigned n) {
  for (unsigned i = 0; i < n; i++) {
    g_in->mAudioDataByteSize = 1024 * 4;
    AudioQueueEnqueueBuffer(g_queue, g_in, 0, NULL);
    AudioQueueOfflineRender(g_queue, NULL, g_out, 1024);
  }
  return g_callbacks;
}

static OSStatus tone(void *refcon, AudioUnitRenderActionFlags *flags, const AudioTimeStamp *t, UInt32 bus,
                     UInt32 frames, AudioBufferList *io) {
  (void)refcon, (void)flags, (void)t;
  float *d = (float *)io->mBuffers[0].mData, v = 0.01f * (float)(bus + 1);
  for (UInt32 i = 0; i < 2 * frames; i++) d[i] = (i & 128) ? v : -v;
  return 0;
}

static AudioUnit g_mixer;
static float g_slice[2 * 512];

static AudioUnit new_unit(UInt32 type, UInt32 subtype) {
  AudioComponentDescription d = {type, subtype, kAudioUnitManufacturer_Apple, 0, 0};
  AudioUnit u = NULL;
  AudioComponentInstanceNew(AudioComponentFindNext(NULL, &d), &u);
  return u;
}

/* A multichannel mixer of eight buses, each fed by a guest render callback, in float stereo. */
unsigned setup_mixer(unsigned n) {
  (void)n;
  g_mixer = new_unit(kAudioUnitType_Mixer, kAudioUnitSubType_MultiChannelMixer);
  AudioUnitSetProperty(g_mixer, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &stereo_float, 40);
  for (UInt32 bus = 0; bus < 8; bus++) {
    AURenderCallbackStruct cb = {tone, NULL};
    AudioUnitSetProperty(g_mixer, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, bus, &stereo_float, 40);
    AudioUnitSetProperty(g_mixer, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, bus, &cb, sizeof cb);
  }
  return AudioUnitInitialize(g_mixer);
}
unsigned bench_mixer_slice(unsigned n) {
  for (unsigned i = 0; i < n; i++) {
    AudioBufferList list = {1, {{2, sizeof g_slice, g_slice}}};
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp t;
    memset(&t, 0, sizeof t);
    AudioUnitRender(g_mixer, &flags, &t, 0, 512, &list);
  }
  return 0;
}

/* A running queue with three buffers queued and a running RemoteIO unit fed by a callback. */
unsigned setup_pump(unsigned n) {
  (void)n;
  AudioQueueRef q;
  AudioQueueNewOutput(&pcm16, output, NULL, NULL, NULL, 0, &q);
  for (int i = 0; i < 3; i++) {
    AudioQueueBufferRef b;
    AudioQueueAllocateBuffer(q, 4096 * 4, &b);
    b->mAudioDataByteSize = 4096 * 4;
    AudioQueueEnqueueBuffer(q, b, 0, NULL);
  }
  AudioQueueStart(q, NULL);
  AudioUnit io = new_unit(kAudioUnitType_Output, kAudioUnitSubType_RemoteIO);
  AURenderCallbackStruct cb = {tone, NULL};
  AudioUnitSetProperty(io, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, &stereo_float, 40);
  AudioUnitSetProperty(io, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &cb, sizeof cb);
  AudioUnitInitialize(io);
  return AudioOutputUnitStart(io);
}
int main(void) { return 0; }
