// OpenAL from the app's side: the error register, names, buffers, the listener, contexts and the
// extension lookup, then sources with static buffers and queues. Timed cases poll the run loop,
// whose frame step reaps finished voices, with a time limit.
#import <Foundation/Foundation.h>
#include <OpenAL/al.h>
#include <OpenAL/alc.h>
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
  printf("extension: %s, different %s, alSourcePlay %p, NULL %p\n", e1 ? "found" : "missing",
         e1 != e2 ? "YES" : "NO", alGetProcAddress("alSourcePlay"), alGetProcAddress(NULL));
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

int main(void) {
  NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
  for (int i = 0; i < 44100 * 2; i++) tone[i] = (short)((i % 100 < 50) ? 8000 : -8000);
  world();
  queues();
  statics();
  [pool release];
  return 0;
}
