/* Loops the OpenAL benchmarks time from the host; each runs n rounds. */
#include <OpenAL/al.h>
#include <OpenAL/alc.h>
#include <stdlib.h>
#include <string.h>

static unsigned char *g_pcm;
static ALuint g_buffer;
enum { kPcmBytes = 1 << 20 };

unsigned setup(unsigned n) {
  (void)n;
  alcMakeContextCurrent(alcCreateContext(alcOpenDevice(NULL), NULL));
  g_pcm = calloc(kPcmBytes, 1);
  static short tone[4410];
  ALuint b, s[32];
  alGenBuffers(1, &b);
  alBufferData(b, AL_FORMAT_MONO16, tone, sizeof tone, 44100);
  alGenSources(32, s);
  for (int i = 0; i < 32; i++) {
    alSourcei(s[i], AL_BUFFER, b);
    alSourcei(s[i], AL_LOOPING, 1);
    alSource3f(s[i], AL_POSITION, (float)i, 0, -1);
    alSourcePlay(s[i]);
  }
  alGenBuffers(1, &g_buffer);
  return 0;
}
unsigned bench_listener_move(unsigned n) {
  for (unsigned i = 0; i < n; i++) alListener3f(AL_POSITION, (float)(i & 7), 0, 0);
  return alGetError();
}
unsigned bench_buffer_data(unsigned n) {
  for (unsigned i = 0; i < n; i++) alBufferData(g_buffer, AL_FORMAT_STEREO16, g_pcm, kPcmBytes, 44100);
  return alGetError();
}
int main(void) { return 0; }
