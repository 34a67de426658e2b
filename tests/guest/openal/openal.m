// OpenAL from the app's side: the error register, names, buffers, the listener, contexts and the
// extension lookup, then sources with static buffers and queues. Timed cases poll the run loop,
// whose frame step reaps finished voices, with a time limit.
#import <Foundation/Foundation.h>
#include <OpenAL/al.h>
#include <OpenAL/alc.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static short tone[44100 * 2];  // two seconds of 16-bit mono

static void spin(double seconds) {
  [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:seconds]];
}
static ALint geti(ALuint s, ALenum p) {
  ALint v = -1;
  alGetSourcei(s, p, &v);
  return v;
}
// Runs the run loop until the source's parameter p reaches at least `want`, or two seconds pass.
static ALint wait_for(ALuint s, ALenum p, ALint want) {
  for (int i = 0; i < 200 && geti(s, p) < want; i++) spin(0.01);
  return geti(s, p);
}
static ALuint buffer_of(double seconds) {
  ALuint b;
  alGenBuffers(1, &b);
  alBufferData(b, AL_FORMAT_MONO16, tone, (ALsizei)(seconds * 44100) * 2, 44100);
  return b;
}

static void world(void) {
  printf("error at start: %#x\n", alGetError());
  ALuint b[2] = {0, 0}, s3 = 0;
  alGenBuffers(2, b);
  alGenSources(1, &s3);
  printf("names: %u %u then %u\n", b[0], b[1], s3);
  alBufferData(b[0], 0x1104, tone, 4, 44100);
  alBufferData(77, AL_FORMAT_MONO16, tone, 4, 44100);
  ALenum first = alGetError();
  printf("register: %#x then %#x\n", first, alGetError());

  ALuint untouched[2] = {99, 99};
  alGenBuffers(0, untouched);
  alGenBuffers(-1, untouched);
  printf("n 0 and -1: %u %u, error %#x\n", untouched[0], untouched[1], alGetError());

  ALuint gone;
  alGenBuffers(1, &gone);
  alDeleteBuffers(1, &gone);
  printf("alIsBuffer: 0 -> %d, deleted -> %d\n", alIsBuffer(0), alIsBuffer(gone));
  ALuint zero = 0, never = 5000;
  alDeleteBuffers(1, &zero);
  printf("delete name 0: %#x\n", alGetError());
  alDeleteBuffers(1, &never);
  printf("delete a never-made name: %#x\n", alGetError());

  // A queued buffer stays; the other names of the call are still deleted.
  ALuint q = buffer_of(0.01), other = buffer_of(0.01), src;
  alGenSources(1, &src);
  alSourceQueueBuffers(src, 1, &q);
  ALuint pair[2] = {q, other};
  alDeleteBuffers(2, pair);
  printf("delete a queued buffer: %#x, it stays %d, the other goes %d\n", alGetError(), alIsBuffer(q),
         alIsBuffer(other));
  alDeleteSources(1, &src);

  float o[6];
  alGetListenerfv(AL_ORIENTATION, o);
  printf("orientation at start: %g %g %g %g %g %g\n", o[0], o[1], o[2], o[3], o[4], o[5]);
  float set[7] = {1, 0, 0, 0, 0, 1, 42};
  alListenerfv(AL_ORIENTATION, set);
  alGetListenerfv(AL_ORIENTATION, o);
  printf("orientation set: %g %g %g %g %g %g\n", o[0], o[1], o[2], o[3], o[4], o[5]);
  float back[6] = {0, 0, -1, 0, 1, 0};
  alListenerfv(AL_ORIENTATION, back);
  alListenerf(AL_GAIN, -0.5f);
  float g = 0;
  alGetListenerfv(AL_GAIN, &g);
  printf("listener gain -0.5: %#x, gain %g\n", alGetError(), g);
  alListenerf(AL_POSITION, 1.0f);
  printf("alListenerf position: %#x\n", alGetError());
  alListener3f(AL_GAIN, 0.5f, 9.0f, 9.0f);
  alGetListenerfv(AL_GAIN, &g);
  printf("alListener3f gain: %#x, gain %g\n", alGetError(), g);
  alListenerf(AL_GAIN, 1.0f);
  alDistanceModel(0xD007);
  printf("model 0xD007: %#x\n", alGetError());
  alDistanceModel(0);
  printf("model 0: %#x\n", alGetError());
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);

  void *e1 = alGetProcAddress("alcMacOSXMixerOutputRate");
  void *e2 = alcGetProcAddress(NULL, "alcMacOSXMixerOutputRate");
  printf("extension: %s, different %s, alSourcePlay is the import %s, NULL %p, glClear %p\n",
         e1 ? "found" : "missing", e1 != e2 ? "YES" : "NO",
         alGetProcAddress("alSourcePlay") == (void *)alSourcePlay ? "YES" : "NO", alGetProcAddress(NULL),
         alGetProcAddress("glClear"));
  ((void (*)(double))e1)(22050.0);
  printf("called through it: %#x\n", alGetError());

  ALCdevice *dev = alcOpenDevice(NULL);
  ALCcontext *c1 = alcCreateContext(dev, NULL), *c2 = alcCreateContext(dev, NULL);
  printf("contexts distinct %s, current before %p\n", c1 != c2 && c1 && c2 ? "YES" : "NO", alcGetCurrentContext());
  alcMakeContextCurrent(c1);
  alcDestroyContext(c2);
  printf("destroying another keeps the current one: %s\n", alcGetCurrentContext() == c1 ? "YES" : "NO");
  alcProcessContext(c1);
  alcSuspendContext(c1);
  alcDestroyContext(c1);
  printf("destroying the current one: %p\n", alcGetCurrentContext());
  alcMakeContextCurrent(alcCreateContext(dev, NULL));
}

static void queues(void) {
  ALuint s;
  alGenSources(1, &s);
  ALuint q[3] = {buffer_of(0.1), buffer_of(0.1), buffer_of(2.0)};
  alSourceQueueBuffers(s, 3, q);
  printf("queued 3: type %#x, queued %d\n", geti(s, AL_SOURCE_TYPE), geti(s, AL_BUFFERS_QUEUED));
  alSourcePlay(s);
  printf("playing: processed %d after two short buffers\n", wait_for(s, AL_BUFFERS_PROCESSED, 2));
  ALuint out[2] = {0, 0};
  alSourceUnqueueBuffers(s, 1, out);
  printf("unqueue 1: %s, queued %d, processed %d\n", out[0] == q[0] ? "the first" : "another",
         geti(s, AL_BUFFERS_QUEUED), geti(s, AL_BUFFERS_PROCESSED));
  alSourceUnqueueBuffers(s, 2, out);
  printf("unqueue 2: %#x\n", alGetError());
  alSourceStop(s);
  printf("stop: state %#x, processed %d of %d\n", geti(s, AL_SOURCE_STATE), geti(s, AL_BUFFERS_PROCESSED),
         geti(s, AL_BUFFERS_QUEUED));
  alSourcePlay(s);
  printf("play again: state %#x, processed %d\n", geti(s, AL_SOURCE_STATE), geti(s, AL_BUFFERS_PROCESSED));
  alSourcePause(s);
  printf("pause: state %#x\n", geti(s, AL_SOURCE_STATE));
  alSourcePlay(s);
  printf("play after pause: state %#x\n", geti(s, AL_SOURCE_STATE));
  alDeleteSources(1, &s);

  ALuint t, shorts[2] = {buffer_of(0.05), buffer_of(0.05)};
  alGenSources(1, &t);
  alSourceQueueBuffers(t, 2, shorts);
  alSourcePlay(t);
  wait_for(t, AL_BUFFERS_PROCESSED, 2);
  for (int i = 0; i < 200 && geti(t, AL_SOURCE_STATE) == AL_PLAYING; i++) spin(0.01);
  printf("after the last buffer: state %#x, processed %d of %d\n", geti(t, AL_SOURCE_STATE),
         geti(t, AL_BUFFERS_PROCESSED), geti(t, AL_BUFFERS_QUEUED));
  alDeleteSources(1, &t);

  ALuint z, name0 = 0;
  alGenSources(1, &z);
  alSourceQueueBuffers(z, 1, &name0);
  printf("queue [0]: %#x, queued %d\n", alGetError(), geti(z, AL_BUFFERS_QUEUED));
  alDeleteSources(1, &z);

  ALuint st, one = buffer_of(0.05);
  alGenSources(1, &st);
  alSourcei(st, AL_BUFFER, one);
  alSourceQueueBuffers(st, 1, &one);
  printf("queue on a static source: %#x\n", alGetError());
  alSourcei(st, AL_BUFFER, 0);
  alSourceQueueBuffers(st, 1, &one);
  printf("after AL_BUFFER 0: %#x, queued %d\n", alGetError(), geti(st, AL_BUFFERS_QUEUED));
  alSourcef(st, AL_PITCH, 1.0005f);
  printf("pitch 1.0005 on a queue: %#x\n", alGetError());
  alDeleteSources(1, &st);

  // The limits: a queue of 65,536 names, not one more; at most 1,048,576 live names.
  ALuint *many = calloc(65537, sizeof(ALuint)), lim;
  alGenSources(1, &lim);
  alSourceQueueBuffers(lim, 65537, many);
  printf("queue of 65537: %#x, queued %d\n", alGetError(), geti(lim, AL_BUFFERS_QUEUED));
  alSourceQueueBuffers(lim, 65536, many);
  printf("queue of 65536: %#x, queued %d\n", alGetError(), geti(lim, AL_BUFFERS_QUEUED));
  alDeleteSources(1, &lim);
  free(many);
  ALuint *names = calloc(1048577, sizeof(ALuint));
  alGenBuffers(1048577, names);
  printf("1048577 names: %#x, first written %u\n", alGetError(), names[0]);
  free(names);
}

static void statics(void) {
  ALuint s, b = buffer_of(0.05);
  alGenSources(1, &s);
  printf("new source: type %#x, state %#x\n", geti(s, AL_SOURCE_TYPE), geti(s, AL_SOURCE_STATE));
  alSourcef(s, AL_GAIN, -1.0f);
  alSourcef(s, AL_MAX_GAIN, 2.0f);
  alSourcef(s, 0x1001, 45.0f);
  alSourcef(s, AL_SEC_OFFSET, 1.5f);
  float gain = -1, maxg = -1, p = -1;
  alGetSourcef(s, AL_GAIN, &gain);
  alGetSourcef(s, AL_MAX_GAIN, &maxg);
  alGetSourcef(s, 0x1001, &p);
  printf("float sets: gain %g, max gain %g, 0x1001 %g and %#x, sec offset %#x, unset %d\n", gain, maxg, p,
         geti(s, 0x1001), geti(s, AL_SEC_OFFSET), geti(s, AL_BYTE_OFFSET));
  alGetSourcef(s, 0x2222, &p);
  printf("alGetSourcef of an unset parameter: %#x\n", alGetError());
  alSource3f(s, AL_GAIN, 1, 2, 3);
  printf("alSource3f gain: %#x\n", alGetError());
  alSourcePlay(s);
  printf("play without a buffer: state %#x\n", geti(s, AL_SOURCE_STATE));
  alSourcef(s, AL_GAIN, 1.0f);
  alSourcei(s, AL_BUFFER, b);
  printf("static: type %#x, state %#x\n", geti(s, AL_SOURCE_TYPE), geti(s, AL_SOURCE_STATE));
  alSourcei(s, AL_BUFFER, 4242);
  printf("a buffer that is none: %#x\n", alGetError());
  alSourcePlay(s);
  alSourcePause(s);
  printf("pause: state %#x\n", geti(s, AL_SOURCE_STATE));
  alSourcePlay(s);
  ALint state = geti(s, AL_SOURCE_STATE);
  for (int i = 0; i < 200 && geti(s, AL_SOURCE_STATE) == AL_PLAYING; i++) spin(0.01);
  printf("played %#x, after its end %#x\n", state, geti(s, AL_SOURCE_STATE));

  ALuint l;
  alGenSources(1, &l);
  alSourcei(l, AL_BUFFER, b);
  alSourcei(l, AL_LOOPING, 1);
  alSourcePlay(l);
  spin(0.3);
  printf("looping after 300 ms: state %#x\n", geti(l, AL_SOURCE_STATE));
  alSourceRewind(l);
  printf("rewind: state %#x\n", geti(l, AL_SOURCE_STATE));
  ALuint both[2] = {l, 4242};
  alDeleteSources(2, both);
  printf("delete with a never-made source: %#x, alIsSource %d\n", alGetError(), alIsSource(l));
  alSourcePause(4242);
  printf("pause a never-made source: %#x\n", alGetError());
}

// Every function of OpenAL 1.1 and of its context library 1.1, by name.
static const char *const kNames[] = {
    "alEnable", "alDisable", "alIsEnabled", "alGetString", "alGetBooleanv", "alGetIntegerv", "alGetFloatv",
    "alGetDoublev", "alGetBoolean", "alGetInteger", "alGetFloat", "alGetDouble", "alGetError",
    "alIsExtensionPresent", "alGetProcAddress", "alGetEnumValue", "alListenerf", "alListener3f", "alListenerfv",
    "alListeneri", "alListener3i", "alListeneriv", "alGetListenerf", "alGetListener3f", "alGetListenerfv",
    "alGetListeneri", "alGetListener3i", "alGetListeneriv", "alGenSources", "alDeleteSources", "alIsSource",
    "alSourcef", "alSource3f", "alSourcefv", "alSourcei", "alSource3i", "alSourceiv", "alGetSourcef",
    "alGetSource3f", "alGetSourcefv", "alGetSourcei", "alGetSource3i", "alGetSourceiv", "alSourcePlayv",
    "alSourceStopv", "alSourceRewindv", "alSourcePausev", "alSourcePlay", "alSourceStop", "alSourceRewind",
    "alSourcePause", "alSourceQueueBuffers", "alSourceUnqueueBuffers", "alGenBuffers", "alDeleteBuffers",
    "alIsBuffer", "alBufferData", "alBufferf", "alBuffer3f", "alBufferfv", "alBufferi", "alBuffer3i",
    "alBufferiv", "alGetBufferf", "alGetBuffer3f", "alGetBufferfv", "alGetBufferi", "alGetBuffer3i",
    "alGetBufferiv", "alDopplerFactor", "alDopplerVelocity", "alSpeedOfSound", "alDistanceModel",
    "alcCreateContext", "alcMakeContextCurrent", "alcProcessContext", "alcSuspendContext", "alcDestroyContext",
    "alcGetCurrentContext", "alcGetContextsDevice", "alcOpenDevice", "alcCloseDevice", "alcGetError",
    "alcIsExtensionPresent", "alcGetProcAddress", "alcGetEnumValue", "alcGetString", "alcGetIntegerv",
    "alcCaptureOpenDevice", "alcCaptureCloseDevice", "alcCaptureStart", "alcCaptureStop", "alcCaptureSamples",
};

static void lookups(void) {
  int n = sizeof kNames / sizeof kNames[0], found = 0;
  for (int i = 0; i < n; i++) {
    void *a = alGetProcAddress(kNames[i]), *c = alcGetProcAddress(NULL, kNames[i]);
    void *d = dlsym(RTLD_DEFAULT, kNames[i]);
    if (a && a == c && a == d) found++;
    else printf("not found alike: %s %p %p %p\n", kNames[i], a, c, d);
  }
  printf("by name: %d of %d\n", found, n);
  printf("the extension by dlsym: %p\n", dlsym(RTLD_DEFAULT, "alcMacOSXMixerOutputRate"));
}

static void getters(void) {
  float f = -1, x = -1, y = -1, z = -1, v[6];
  ALint i = -1, ix = -1, iy = -1, iz = -1, iv[6];
  // The listener.
  alListener3f(AL_POSITION, 1.5f, -2, 3);
  alGetListener3f(AL_POSITION, &x, &y, &z);
  printf("listener position 3f: %g %g %g\n", x, y, z);
  alListener3i(AL_VELOCITY, 4, 5, -6);
  alGetListener3i(AL_VELOCITY, &ix, &iy, &iz);
  alGetListenerfv(AL_VELOCITY, v);
  printf("listener velocity 3i: %d %d %d, fv %g %g %g\n", ix, iy, iz, v[0], v[1], v[2]);
  ALint orient[6] = {0, 0, 1, 0, -1, 0};
  alListeneriv(AL_ORIENTATION, orient);
  alGetListeneriv(AL_ORIENTATION, iv);
  printf("listener orientation iv: %d %d %d %d %d %d\n", iv[0], iv[1], iv[2], iv[3], iv[4], iv[5]);
  alListenerf(AL_GAIN, 0.25f);
  alGetListenerf(AL_GAIN, &f);
  printf("listener gain f: %g, error %#x\n", f, alGetError());
  alListeneri(AL_GAIN, 1);
  ALenum e1 = alGetError();
  alGetListeneri(AL_GAIN, &i);
  ALenum e2 = alGetError();
  alGetListenerf(AL_POSITION, &f);
  printf("listener refusals: i %#x, get i %#x, get f of a vector %#x\n", e1, e2, alGetError());
  float back[6] = {0, 0, -1, 0, 1, 0};
  alListenerfv(AL_ORIENTATION, back);
  alListener3f(AL_POSITION, 0, 0, 0);
  alListenerf(AL_GAIN, 1);

  // A source.
  ALuint s;
  alGenSources(1, &s);
  alSourcefv(s, AL_DIRECTION, (float[]){0.5f, 0, -1});
  alGetSource3f(s, AL_DIRECTION, &x, &y, &z);
  printf("source direction fv: %g %g %g\n", x, y, z);
  alSource3i(s, AL_POSITION, 7, 8, 9);
  alGetSourcefv(s, AL_POSITION, v);
  alGetSource3i(s, AL_POSITION, &ix, &iy, &iz);
  printf("source position 3i: fv %g %g %g, 3i %d %d %d\n", v[0], v[1], v[2], ix, iy, iz);
  alSourceiv(s, AL_VELOCITY, (ALint[]){-1, 2, -3});
  alGetSourceiv(s, AL_VELOCITY, iv);
  printf("source velocity iv: %d %d %d\n", iv[0], iv[1], iv[2]);
  alSourceiv(s, AL_LOOPING, (ALint[]){1});
  alGetSourceiv(s, AL_LOOPING, iv);
  alSourcef(s, AL_PITCH, 1.5f);
  alGetSourcefv(s, AL_PITCH, v);
  printf("source looping iv %d, pitch fv %g\n", iv[0], v[0]);
  alGetSource3f(s, AL_GAIN, &x, &y, &z);
  ALenum e3 = alGetError();
  alGetSource3i(4242, AL_POSITION, &ix, &iy, &iz);
  printf("source refusals: 3f of gain %#x, a never-made source %#x\n", e3, alGetError());

  // The vector forms of playback: all or none.
  ALuint t, b = buffer_of(0.5);
  alGenSources(1, &t);
  alSourcei(s, AL_LOOPING, 0);
  alSourcei(s, AL_BUFFER, b);
  alSourcei(t, AL_BUFFER, b);
  ALuint pair[2] = {s, t}, bad[2] = {s, 4242};
  alSourcePlayv(2, bad);
  printf("playv with a never-made source: %#x, state %#x\n", alGetError(), geti(s, AL_SOURCE_STATE));
  alSourcePlayv(2, pair);
  printf("playv: %#x %#x\n", geti(s, AL_SOURCE_STATE), geti(t, AL_SOURCE_STATE));
  alSourcePausev(2, pair);
  printf("pausev: %#x %#x\n", geti(s, AL_SOURCE_STATE), geti(t, AL_SOURCE_STATE));
  alSourceStopv(2, pair);
  printf("stopv: %#x %#x\n", geti(s, AL_SOURCE_STATE), geti(t, AL_SOURCE_STATE));
  alSourceRewindv(2, pair);
  printf("rewindv: %#x %#x\n", geti(s, AL_SOURCE_STATE), geti(t, AL_SOURCE_STATE));
  alSourcePlayv(-1, pair);
  printf("playv of -1: %#x\n", alGetError());
  alDeleteSources(2, pair);

  // Buffers describe the data last given; none of their parameters can be set.
  ALuint nb;
  alGenBuffers(1, &nb);
  ALint fr, bits, ch, size;
  alGetBufferi(nb, AL_FREQUENCY, &fr);
  alGetBufferi(nb, AL_BITS, &bits);
  alGetBufferi(nb, AL_CHANNELS, &ch);
  alGetBufferi(nb, AL_SIZE, &size);
  printf("empty buffer: %d Hz, %d bits, %d channels, %d bytes\n", fr, bits, ch, size);
  alBufferData(nb, AL_FORMAT_STEREO8, tone, 1000, 22050);
  alGetBufferiv(nb, AL_FREQUENCY, &fr);
  alGetBufferi(nb, AL_BITS, &bits);
  alGetBufferi(nb, AL_CHANNELS, &ch);
  alGetBufferi(nb, AL_SIZE, &size);
  printf("filled buffer: %d Hz, %d bits, %d channels, %d bytes\n", fr, bits, ch, size);
  alBufferi(nb, AL_FREQUENCY, 8000);
  ALenum e4 = alGetError();
  alGetBufferf(nb, AL_FREQUENCY, &f);
  ALenum e5 = alGetError();
  alGetBufferi(4242, AL_SIZE, &size);
  printf("buffer refusals: set %#x, float %#x, a never-made buffer %#x\n", e4, e5, alGetError());
  alDeleteBuffers(1, &nb);

  // The library's state.
  printf("state at start: factor %g, velocity %g, speed %g, model %#x\n", alGetFloat(AL_DOPPLER_FACTOR),
         alGetFloat(AL_DOPPLER_VELOCITY), alGetFloat(AL_SPEED_OF_SOUND), alGetInteger(AL_DISTANCE_MODEL));
  alDopplerFactor(2);
  alDopplerVelocity(0.5f);
  alSpeedOfSound(1000);
  alDistanceModel(AL_LINEAR_DISTANCE);
  ALint im = 0;
  ALdouble dv = 0;
  ALboolean bv = 9;
  alGetIntegerv(AL_DISTANCE_MODEL, &im);
  alGetDoublev(AL_SPEED_OF_SOUND, &dv);
  alGetBooleanv(AL_DOPPLER_FACTOR, &bv);
  alGetFloatv(AL_DOPPLER_VELOCITY, &f);
  printf("state set: factor %g, velocity %g, speed %g, model %#x, boolean %d, double %g\n",
         alGetDouble(AL_DOPPLER_FACTOR), f, (double)alGetFloat(AL_SPEED_OF_SOUND), im, bv, dv);
  alSpeedOfSound(0);
  ALenum e6 = alGetError();
  alDopplerFactor(-1);
  ALenum e7 = alGetError();
  alGetInteger(AL_GAIN);
  ALenum e8 = alGetError();
  alEnable(1);
  printf("state refusals: speed 0 %#x, factor -1 %#x, get of AL_GAIN %#x, alEnable %#x, alIsEnabled %d\n", e6, e7,
         e8, alGetError(), alIsEnabled(1));
  alGetError();
  alDopplerFactor(1);
  alDopplerVelocity(1);
  alSpeedOfSound(343.3f);
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);

  printf("strings: version %s, extensions \"%s\", %s, %s, unknown %p %#x\n", alGetString(AL_VERSION),
         alGetString(AL_EXTENSIONS), alGetString(AL_INVALID_ENUM), alGetString(AL_NO_ERROR), alGetString(0x1234),
         alGetError());
  printf("same text each time: %s\n", alGetString(AL_VERSION) == alGetString(AL_VERSION) ? "YES" : "NO");
  printf("enums: AL_POSITION %#x, AL_SIZE %#x, AL_INVALID %d, unknown %d; extension present %d\n",
         alGetEnumValue("AL_POSITION"), alGetEnumValue("AL_SIZE"), alGetEnumValue("AL_INVALID"),
         alGetEnumValue("AL_NOTHING"), alIsExtensionPresent("AL_EXT_OFFSET"));

  // The context library.
  ALCdevice *dev = alcOpenDevice(NULL);
  ALCcontext *c = alcCreateContext(dev, NULL);
  printf("contexts device: %s, unknown %p, error %#x then %#x\n", alcGetContextsDevice(c) == dev ? "its own" : "other",
         alcGetContextsDevice((ALCcontext *)16), alcGetError(dev), alcGetError(dev));
  const ALCchar *list = alcGetString(NULL, ALC_DEVICE_SPECIFIER);
  printf("devices: \"%s\" then \"%s\"; default \"%s\"; capture \"%s\" then end %d\n", list, list + strlen(list) + 1,
         alcGetString(NULL, ALC_DEFAULT_DEVICE_SPECIFIER), alcGetString(NULL, ALC_CAPTURE_DEVICE_SPECIFIER),
         alcGetString(NULL, ALC_CAPTURE_DEVICE_SPECIFIER)[1]);
  printf("alc strings: %s, extensions \"%s\", unknown %p %#x\n", alcGetString(dev, ALC_INVALID_CONTEXT),
         alcGetString(dev, ALC_EXTENSIONS), alcGetString(dev, 0x4321), alcGetError(dev));
  ALCint major = 0, minor = 0, nattr = 0, attr[8] = {0}, samples = -1;
  alcGetIntegerv(dev, ALC_MAJOR_VERSION, 1, &major);
  alcGetIntegerv(dev, ALC_MINOR_VERSION, 1, &minor);
  alcGetIntegerv(dev, ALC_ATTRIBUTES_SIZE, 1, &nattr);
  alcGetIntegerv(dev, ALC_ALL_ATTRIBUTES, nattr, attr);
  alcGetIntegerv(dev, ALC_CAPTURE_SAMPLES, 1, &samples);
  printf("alc integers: %d.%d, %d attributes: %#x %d %d, capture samples %d\n", major, minor, nattr, attr[0], attr[1],
         attr[2], samples);
  alcGetIntegerv(dev, ALC_MAJOR_VERSION, 0, &major);
  ALCenum e9 = alcGetError(dev);
  alcGetIntegerv(dev, 0x4321, 1, &major);
  printf("alc integer refusals: size 0 %#x, unknown %#x\n", e9, alcGetError(dev));
  printf("alc enums: ALC_FREQUENCY %#x, ALC_CAPTURE_SAMPLES %#x, unknown %d; extension present %d\n",
         alcGetEnumValue(dev, "ALC_FREQUENCY"), alcGetEnumValue(dev, "ALC_CAPTURE_SAMPLES"),
         alcGetEnumValue(dev, "ALC_NOTHING"), alcIsExtensionPresent(dev, "ALC_ENUMERATION_EXT"));
  ALCdevice *mic = alcCaptureOpenDevice(NULL, 22050, AL_FORMAT_MONO16, 1024);
  alcCaptureStart(mic);
  alcCaptureSamples(mic, iv, 0);
  alcCaptureStop(mic);
  printf("capture: device %p, close %d, error %#x\n", mic, alcCaptureCloseDevice(mic), alcGetError(dev));
}

int main(void) {
  NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
  for (int i = 0; i < 44100 * 2; i++) tone[i] = (short)((i % 100 < 50) ? 8000 : -8000);
  world();
  queues();
  statics();
  lookups();
  getters();
  [pool release];
  return 0;
}
