// One fatal stop per build: FATAL_CASE picks which.
#include <AudioToolbox/AudioQueue.h>
#include <stdio.h>
#include <string.h>

// Fills a zeroed stereo 44100 Hz format and runs the one call sequence FATAL_CASE selects. Each
// branch prints its label just before the call that should end the process, so the closing "not
// reached" line shows up only if that call returned.
int main(void) {
  AudioStreamBasicDescription f;
  memset(&f, 0, sizeof f);
  f.mSampleRate = 44100;
  f.mChannelsPerFrame = 2;
  AudioQueueRef q;
#if FATAL_CASE == 1
  f.mFormatID = 0x696D6134;  // 'ima4'
  printf("ima4 queue\n");
  AudioQueueNewOutput(&f, NULL, NULL, NULL, NULL, 0, &q);
#elif FATAL_CASE == 2
  f.mFormatID = 0x61616320;  // 'aac '
  f.mFramesPerPacket = 1024;
  AudioQueueNewOutput(&f, NULL, NULL, NULL, NULL, 0, &q);
  AudioQueueBufferRef b;
  AudioQueueAllocateBuffer(q, 16, &b);
  b->mAudioDataByteSize = 16;
  printf("aac without a cookie\n");
  AudioQueueEnqueueBuffer(q, b, 0, NULL);
#else
  f.mFormatID = 0x6C70636D;
  f.mBitsPerChannel = 16;
  AudioQueueNewOutput(&f, NULL, NULL, NULL, NULL, 0, &q);
  printf("listener on the format\n");
  AudioQueueAddPropertyListener(q, kAudioQueueProperty_StreamDescription, NULL, NULL);
#endif
  printf("not reached\n");
  return 0;
}
