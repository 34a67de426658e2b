// Audio components and units from the app's side: finding and describing components, element
// counts, stream formats, properties and parameters with their codes, initialising and starting,
// disposal, render notifications, and AudioUnitRender through mixers, converters and chains.
#include "sources.h"

static const char *fcc(UInt32 c) {
  static char b[4][5];
  static int k;
  char *s = b[k++ & 3];
  s[0] = (char)(c >> 24), s[1] = (char)(c >> 16), s[2] = (char)(c >> 8), s[3] = (char)c, s[4] = 0;
  return s;
}

static UInt32 get_u32(AudioUnit u, UInt32 id, UInt32 scope, UInt32 element) {
  UInt32 v = 0xDEAD, size = 4;
  OSStatus s = AudioUnitGetProperty(u, id, scope, element, &v, &size);
  return s ? (UInt32)s : v;
}

static OSStatus set_u32(AudioUnit u, UInt32 id, UInt32 scope, UInt32 element, UInt32 v) {
  return AudioUnitSetProperty(u, id, scope, element, &v, 4);
}

static float param(AudioUnit u, UInt32 id, OSStatus *status) {
  float v = 9;
  *status = AudioUnitGetParameter(u, id, kAudioUnitScope_Input, 0, &v);
  return v;
}

static float out[2 * 1024];

static OSStatus render(AudioUnit u, UInt32 frames) { return render_stereo(u, out, frames, sizeof out); }

// A mixer with float stereo on its output and on input bus 0, which the source feeds.
static AudioUnit mixer_with(UInt32 subtype, Source *s, AudioStreamBasicDescription in) {
  AudioUnit m = new_unit(kAudioUnitType_Mixer, subtype);
  set_format(m, kAudioUnitScope_Output, 0, lpcm(44100, 2, kFloat, 0));
  set_format(m, kAudioUnitScope_Input, 0, in);
  set_callback(m, 0, s);
  return m;
}

static void components(void) {
  AudioComponentDescription rio = {kAudioUnitType_Output, kAudioUnitSubType_RemoteIO, 0, 0, 0};
  AudioComponentDescription zero = {kAudioUnitType_Output, 0, kAudioUnitManufacturer_Apple, 0, 0};
  AudioComponent a = AudioComponentFindNext(NULL, &rio), b = AudioComponentFindNext(NULL, &rio);
  AudioComponent c = AudioComponentFindNext(NULL, &zero);
  printf("find: same %d, subtype 0 same %d, after it %p\n", a == b && a != NULL, a == c,
         (void *)AudioComponentFindNext(a, &rio));
  AudioComponentDescription other = {0x61626364, 0x61626364, 0x78787878, 0, 0};  // 'abcd' by 'xxxx'
  printf("other manufacturer: %p\n", (void *)AudioComponentFindNext(NULL, &other));
  AudioComponentDescription d3 = {kAudioUnitType_Mixer, kAudioUnitSubType_AU3DMixerEmbedded, 0, 0, 0}, got;
  memset(&got, 0xFF, sizeof got);
  OSStatus s = AudioComponentGetDescription(AudioComponentFindNext(NULL, &d3), &got);
  printf("3D description: %d %s %s %s %u %u\n", (int)s, fcc(got.componentType), fcc(got.componentSubType),
         fcc(got.componentManufacturer), got.componentFlags, got.componentFlagsMask);
  AudioUnit u;
  printf("not components: describe %d new %d\n", (int)AudioComponentGetDescription((AudioComponent)&got, &got),
         (int)AudioComponentInstanceNew((AudioComponent)&got, &u));
}

static void properties(void) {
  AudioUnit m = new_unit(kAudioUnitType_Mixer, kAudioUnitSubType_MultiChannelMixer);
  AudioUnit o = new_unit(kAudioUnitType_Output, kAudioUnitSubType_RemoteIO);
  printf("elements: mixer %u %u %u, output %u %u %u\n", get_u32(m, 11, 1, 0), get_u32(m, 11, 2, 0),
         get_u32(m, 11, 0, 0), get_u32(o, 11, 1, 0), get_u32(o, 11, 2, 0), get_u32(o, 11, 0, 0));
  OSStatus zero = set_u32(m, 11, 1, 0, 0), global = set_u32(m, 11, 0, 0, 4), other = set_u32(o, 11, 1, 0, 4);
  UInt32 kept = get_u32(m, 11, 1, 0);
  OSStatus four = set_u32(m, 11, 1, 0, 4);
  printf("element count: zero %d, global %d, output unit %d, kept %u, 4 on input %d -> %u\n", (int)zero,
         (int)global, (int)other, kept, (int)four, get_u32(m, 11, 1, 0));

  unsigned char raw[44];
  memset(raw, 0xEE, sizeof raw);
  UInt32 size = 40;
  OSStatus s = AudioUnitGetProperty(o, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, raw, &size);
  AudioStreamBasicDescription f;
  memcpy(&f, raw, 40);
  printf("default format: %d size %u, %g %s flags %#x %u/%u/%u ch %u bits %u reserved %u\n", (int)s, size,
         f.mSampleRate, fcc(f.mFormatID), f.mFormatFlags, f.mBytesPerPacket, f.mFramesPerPacket, f.mBytesPerFrame,
         f.mChannelsPerFrame, f.mBitsPerChannel, f.mReserved);
  AudioStreamBasicDescription g;
  size = 40;
  AudioUnitGetProperty(m, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 3, &g, &size);
  printf("never-set element: same %d\n", memcmp(&f, &g, 40) == 0);
  memset(raw, 0xEE, sizeof raw);
  size = 39;
  s = AudioUnitGetProperty(o, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, raw, &size);
  printf("size 39: %d untouched %d size %u\n", (int)s, raw[0] == 0xEE, size);
  s = AudioUnitGetProperty(o, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, raw, NULL);
  memcpy(&f, raw, 40);
  printf("no size pointer: %d rate %g, byte 40 untouched %d\n", (int)s, f.mSampleRate, raw[40] == 0xEE);
  printf("format below 40 bytes: %d\n",
         (int)AudioUnitSetProperty(o, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, &f, 39));
  Float64 rate = 22050, back = 0;
  AudioUnitSetProperty(o, kAudioUnitProperty_SampleRate, kAudioUnitScope_Input, 0, &rate, 8);
  size = 8;
  AudioUnitGetProperty(o, kAudioUnitProperty_SampleRate, kAudioUnitScope_Input, 0, &back, &size);
  size = 40;
  AudioUnitGetProperty(o, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, &g, &size);
  printf("sample rate: %g, format %g bits %u\n", back, g.mSampleRate, g.mBitsPerChannel);

  set_u32(o, kAudioUnitProperty_MaximumFramesPerSlice, 0, 0, 0);
  printf("maximum frames 0 reads %u\n", get_u32(o, kAudioUnitProperty_MaximumFramesPerSlice, 0, 0));
  printf("EnableIO: %u %u, 0 on bus 1 %d, ShouldAllocateBuffer %u\n", get_u32(o, 2003, 1, 0), get_u32(o, 2003, 1, 1),
         (int)set_u32(o, 2003, 1, 1, 0), get_u32(o, 51, 2, 0));
  Boolean writable = 9;
  size = 0;
  s = AudioUnitGetPropertyInfo(o, kAudioUnitProperty_StreamFormat, 0, 0, &size, &writable);
  printf("info: format %d %u %d", (int)s, size, writable);
  AudioUnitGetPropertyInfo(o, kAudioOutputUnitProperty_IsRunning, 0, 0, &size, &writable);
  printf(", running %u %d, id 99 %d, no unit %d\n", size, writable,
         (int)AudioUnitGetPropertyInfo(o, 99, 0, 0, &size, NULL),
         (int)AudioUnitGetPropertyInfo((AudioUnit)&f, 8, 0, 0, &size, NULL));
  UInt32 cb[2] = {0, 0};
  printf("input callback: size 4 %d, size 8 %d\n",
         (int)AudioUnitSetProperty(o, kAudioOutputUnitProperty_SetInputCallback, 0, 0, cb, 4),
         (int)AudioUnitSetProperty(o, kAudioOutputUnitProperty_SetInputCallback, 0, 0, cb, 8));
  printf("address: scope 3 %d, scope 3 element 99 %d, mixer input 4 %d, output element 1 %d\n",
         (int)get_u32(m, 8, 3, 0), (int)get_u32(m, 8, 3, 99), (int)get_u32(m, 2003, 1, 4), (int)get_u32(m, 8, 2, 1));

  AudioUnit d3 = new_unit(kAudioUnitType_Mixer, kAudioUnitSubType_AU3DMixerEmbedded);
  OSStatus s1, s2, s3, s4, s5;
  float v1 = param(d3, 6, &s1), v2 = param(m, 2, &s2);
  param(m, 3, &s3);
  param((AudioUnit)&f, 3, &s4);
  param((AudioUnit)&f, 0, &s5);
  printf("parameters: 3D min gain %d %.1f, pan %d %.1f, mixer id 3 %d, no unit id 3 %d id 0 %d\n", (int)s1, v1,
         (int)s2, v2, (int)s3, (int)s4, (int)s5);
  AudioUnitSetParameter(m, 0, kAudioUnitScope_Input, 1, 0.25f, 0);
  float v = 0;
  AudioUnitGetParameter(m, 0, kAudioUnitScope_Input, 1, &v);
  printf("set volume %.2f, id 9 %d, scope 5 %d\n", v, (int)AudioUnitSetParameter(m, 9, 1, 0, 1, 0),
         (int)AudioUnitSetParameter(m, 0, 5, 0, 1, 0));

  printf("start uninitialized %d", (int)AudioOutputUnitStart(o));
  AudioStreamBasicDescription none = lpcm(44100, 0, kFloat, 0);
  set_format(m, kAudioUnitScope_Input, 0, none);
  printf(", 0 channels %d", (int)AudioUnitInitialize(m));
  OSStatus i = AudioUnitInitialize(o), st = AudioOutputUnitStart(o);
  printf(", output %d %d running %u", (int)i, (int)st, get_u32(o, kAudioOutputUnitProperty_IsRunning, 0, 0));
  AudioUnitUninitialize(o);
  printf(", after uninitialize %u %d\n", get_u32(o, kAudioOutputUnitProperty_IsRunning, 0, 0),
         (int)AudioOutputUnitStart(o));
  AudioComponentInstanceDispose(m);
  AudioComponentInstanceDispose(o);
  AudioComponentInstanceDispose(d3);
}

static void disposal(void) {
  Source own = {kFill, kFloat, 0.25f}, via = {kFill, kFixed824, 0.5f};
  AudioUnit m = mixer_with(kAudioUnitSubType_MultiChannelMixer, &own, lpcm(44100, 2, kFloat, 0));
  AudioUnit c = new_unit(kAudioUnitType_FormatConverter, kAudioUnitSubType_AUConverter);
  set_callback(c, 0, &via);
  AudioUnitConnection conn = {c, 0, 0};
  AudioUnitSetProperty(m, kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, &conn, sizeof conn);
  render(m, 64);
  printf("connected: via source %d own %d value %.3f", via.calls, own.calls, out[0]);
  AudioComponentInstanceDispose(c);
  render(m, 64);
  printf(", after dispose own %d value %.3f, again %d\n", own.calls, out[0], (int)AudioComponentInstanceDispose(c));
  AudioUnitConnection bad = {(AudioUnit)&conn, 0, 0};
  printf("source not a unit: %d\n",
         (int)AudioUnitSetProperty(m, kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, &bad, sizeof bad));
  AudioComponentInstanceDispose(m);
}

static int notify_calls[2];
static UInt32 notify_flags[4];
static Float64 notify_times[4];
static int notify_zero[4];
static float notify_first[4];
static OSStatus notify(void *refcon, AudioUnitRenderActionFlags *flags, const AudioTimeStamp *t, UInt32 bus,
                       UInt32 frames, AudioBufferList *io) {
  (void)bus;
  int which = (int)(intptr_t)refcon, k = notify_calls[0] + notify_calls[1];
  notify_calls[which]++;
  if (k < 4) {
    notify_flags[k] = *flags;
    notify_times[k] = t->mSampleTime;
    const float *d = (const float *)io->mBuffers[0].mData;
    int zero = 1;
    for (UInt32 i = 0; i < 2 * frames; i++) zero &= d[i] == 0;
    notify_zero[k] = zero;
    notify_first[k] = d[0];
  }
  return 0;
}

static void notifies(void) {
  Source s = {kFill, kFloat, 0.5f};
  AudioUnit m = mixer_with(kAudioUnitSubType_MultiChannelMixer, &s, lpcm(44100, 2, kFloat, 0));
  AudioUnitAddRenderNotify(m, notify, (void *)0);
  AudioUnitAddRenderNotify(m, notify, (void *)0);
  AudioUnitAddRenderNotify(m, notify, (void *)1);
  OSStatus r = AudioUnitRemoveRenderNotify(m, notify, (void *)0);
  render(m, 64);
  printf("notify removed twice: %d, calls %d and %d\n", (int)r, notify_calls[0], notify_calls[1]);
  printf("notify: flags %u zero %d time %.0f, flags %u first %.3f time %.0f\n", notify_flags[0], notify_zero[0],
         notify_times[0], notify_flags[1], notify_first[1], notify_times[1]);
  AudioComponentInstanceDispose(m);
}

static void mixes(void) {
  Source s = {kFill, kFloat, 0.5f};
  AudioStreamBasicDescription stereo = lpcm(44100, 2, kFloat, 0);
  AudioUnit m = mixer_with(kAudioUnitSubType_MultiChannelMixer, &s, stereo);
  const float pans[3] = {-1, 0, 1};
  printf("pans:");
  for (int i = 0; i < 3; i++) {
    AudioUnitSetParameter(m, kMultiChannelMixerParam_Pan, kAudioUnitScope_Input, 0, pans[i], 0);
    render(m, 16);
    printf(" %g %.3f %.3f,", pans[i], out[30], out[31]);
  }
  AudioUnitSetParameter(m, kMultiChannelMixerParam_Pan, kAudioUnitScope_Input, 0, 0, 0);
  AudioUnitSetParameter(m, kMultiChannelMixerParam_Volume, kAudioUnitScope_Input, 0, 0.5f, 0);
  render(m, 16);
  printf(" volume 0.5 %.3f %.3f", out[0], out[1]);
  AudioUnitSetParameter(m, kMultiChannelMixerParam_Volume, kAudioUnitScope_Output, 0, 0.5f, 0);
  render(m, 16);
  printf(", output volume too %.3f", out[0]);
  AudioUnitSetParameter(m, kMultiChannelMixerParam_Enable, kAudioUnitScope_Input, 0, 0, 0);
  int calls = s.calls;
  render(m, 16);
  printf(", disabled %.3f calls %d\n", out[0], s.calls - calls);
  AudioComponentInstanceDispose(m);

  AudioUnit d = mixer_with(kAudioUnitSubType_AU3DMixerEmbedded, &s, stereo);
  struct {
    const char *what;
    UInt32 id;
    float value;
  } cases[] = {{"azimuth 90", 0, 90}, {"azimuth -90", 0, -90}, {"distance 2", 2, 2}, {"distance 0.5", 2, 0.5f},
               {"gain -6", 3, -6}};
  printf("3D:");
  for (int i = 0; i < 5; i++) {
    AudioUnitSetParameter(d, 0, kAudioUnitScope_Input, 0, 0, 0);
    AudioUnitSetParameter(d, 2, kAudioUnitScope_Input, 0, 0, 0);
    AudioUnitSetParameter(d, 3, kAudioUnitScope_Input, 0, 0, 0);
    AudioUnitSetParameter(d, cases[i].id, kAudioUnitScope_Input, 0, cases[i].value, 0);
    render(d, 16);
    printf(" %s %.4f %.4f%s", cases[i].what, out[0], out[1], i < 4 ? "," : "\n");
  }
  AudioComponentInstanceDispose(d);

  // A bus far beyond the default count is reached without walking the buses before it.
  AudioUnit big = mixer_with(kAudioUnitSubType_MultiChannelMixer, &s, stereo);
  set_u32(big, kAudioUnitProperty_ElementCount, kAudioUnitScope_Input, 0, 4000000000u);
  AudioUnitSetProperty(big, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, NULL, 0);
  set_format(big, kAudioUnitScope_Input, 3999999999u, stereo);
  set_callback(big, 3999999999u, &s);
  render(big, 16);
  printf("bus 3999999999 of 4000000000: %.3f\n", out[0]);
  AudioComponentInstanceDispose(big);
}

static void inputs(void) {
  AudioStreamBasicDescription stereo = lpcm(44100, 2, kFloat, 0);
  struct {
    const char *what;
    int mode;
  } silent[] = {{"status -1", kFail}, {"flag 0x10", kSilenceFlag}, {"0 buffers", kNoBuffers}};
  printf("silence:");
  for (int i = 0; i < 3; i++) {
    Source s = {silent[i].mode, kFloat, 0.5f};
    AudioUnit m = mixer_with(kAudioUnitSubType_MultiChannelMixer, &s, stereo);
    render(m, 16);
    printf(" %s %.3f calls %d%s", silent[i].what, out[0], s.calls, i < 2 ? "," : "\n");
    AudioComponentInstanceDispose(m);
  }
  struct {
    const char *what;
    Source s;
    AudioStreamBasicDescription f;
  } cases[] = {
      {"mono non-interleaved", {kFill, kFloat, 0.5f}, lpcm(44100, 1, kFloat, 1)},
      {"stereo non-interleaved with one buffer", {kOneBuffer, kFloat, 0.5f}, lpcm(44100, 2, kFloat, 1)},
      {"16-bit 0x7FFF", {kFill, kInt16, 1.0f}, lpcm(44100, 2, kInt16, 0)},
      {"8.24 at 0.25", {kFill, kFixed824, 0.25f}, lpcm(44100, 2, kFixed824, 1)},
  };
  for (int i = 0; i < 4; i++) {
    AudioUnit m = mixer_with(kAudioUnitSubType_MultiChannelMixer, &cases[i].s, cases[i].f);
    render(m, 16);
    printf("%s: %.6f %.6f\n", cases[i].what, out[30], out[31]);
    AudioComponentInstanceDispose(m);
  }
}

static void converter(void) {
  Source s = {kRamp, kFloat, 0};
  AudioUnit c = new_unit(kAudioUnitType_FormatConverter, kAudioUnitSubType_AUConverter);
  set_format(c, kAudioUnitScope_Input, 0, lpcm(22050, 2, kFloat, 0));
  set_format(c, kAudioUnitScope_Output, 0, lpcm(44100, 2, kFloat, 0));
  set_callback(c, 0, &s);
  render(c, 512);
  printf("converter: pulls %d of %u frames, %.4f %.4f %.4f last %.4f", s.calls, s.frames, out[0], out[2], out[4],
         out[2 * 511]);
  render(c, 512);
  printf(", next render %.4f %.4f pulls %d\n", out[0], out[2], s.calls);
  AudioComponentInstanceDispose(c);
}

static void chain(void) {
  Source s = {kFill, kFixed824, 0.25f};
  AudioUnit units[10];
  for (int i = 0; i < 10; i++) units[i] = new_unit(kAudioUnitType_FormatConverter, kAudioUnitSubType_AUConverter);
  for (int i = 0; i < 9; i++) {
    AudioUnitConnection c = {units[i + 1], 0, 0};
    AudioUnitSetProperty(units[i], kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, &c, sizeof c);
  }
  set_callback(units[9], 0, &s);
  set_format(units[0], kAudioUnitScope_Output, 0, lpcm(44100, 2, kFloat, 0));
  OSStatus r = render(units[0], 64);
  printf("chain of ten: %d, %.3f %.3f, deepest asked %u frames\n", (int)r, out[0], out[127], s.frames);
  for (int i = 0; i < 10; i++) AudioComponentInstanceDispose(units[i]);
}

static void lending(void) {
  Source s = {kFill, kFloat, 0.5f};
  AudioUnit m = new_unit(kAudioUnitType_Mixer, kAudioUnitSubType_MultiChannelMixer);
  set_format(m, kAudioUnitScope_Input, 0, lpcm(44100, 2, kFloat, 0));
  set_callback(m, 0, &s);
  struct {
    UInt32 n;
    AudioBuffer b[2];
  } list = {1, {{1, 0, NULL}, {1, 0, NULL}}};
  AudioUnitRenderActionFlags flags = 0;
  AudioTimeStamp t;
  memset(&t, 0, sizeof t);
  OSStatus one = AudioUnitRender(m, &flags, &t, 0, 64, (AudioBufferList *)&list);
  Float64 before = s.sample_time;
  AudioUnitRender(m, &flags, &t, 0, 64, (AudioBufferList *)&list);
  printf("one buffer for two channels: %d, sample time %.0f then %.0f\n", (int)one, before, s.sample_time);
  list.n = 2;
  OSStatus lent = AudioUnitRender(m, &flags, &t, 0, 64, (AudioBufferList *)&list);
  void *first = list.b[0].mData;
  SInt32 *left = (SInt32 *)list.b[0].mData, *right = (SInt32 *)list.b[1].mData;
  printf("lent: %d sizes %u %u, apart %d, 8.24 %d %d", (int)lent, list.b[0].mDataByteSize, list.b[1].mDataByteSize,
         (int)((char *)right - (char *)left), (int)left[0], (int)right[63]);
  list.b[0].mData = list.b[1].mData = NULL;
  AudioUnitRender(m, &flags, &t, 0, 64, (AudioBufferList *)&list);
  printf(", again the same %d\n", list.b[0].mData == first);
  AudioComponentInstanceDispose(m);
  printf("not a unit: %d\n", (int)AudioUnitRender((AudioUnit)&list, &flags, &t, 0, 64, (AudioBufferList *)&list));
}

int main(void) {
  components();
  properties();
  disposal();
  notifies();
  mixes();
  inputs();
  converter();
  chain();
  lending();
  return 0;
}
