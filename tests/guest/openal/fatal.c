// One fatal stop per build: FATAL_CASE picks which.
#include <OpenAL/al.h>
#include <stdio.h>

// Fills a small mono buffer, then makes the AL call that FATAL_CASE picks; builds other than case
// 1 queue the buffer first, and any value besides 1 and 2 takes the pitch branch.
int main(void) {
  ALuint s, b;
  alGenSources(1, &s);
  alGenBuffers(1, &b);
  short pcm[64] = {0};
  alBufferData(b, AL_FORMAT_MONO16, pcm, sizeof pcm, 44100);
#if FATAL_CASE == 1
  float v;
  printf("asking the offset\n");
  alGetSourcef(s, AL_SEC_OFFSET, &v);
#else
  alSourceQueueBuffers(s, 1, &b);
#if FATAL_CASE == 2
  printf("looping a queue\n");
  alSourcei(s, AL_LOOPING, 1);
#else
  alSourcef(s, AL_PITCH, 1.0005f);
  printf("pitch 1.0005 passes\n");
  alSourcef(s, AL_PITCH, 1.5f);
#endif
#endif
  printf("not reached\n");
  return 0;
}
