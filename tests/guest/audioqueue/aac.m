// An AAC audio queue fed the way apps stream a file: the file's magic cookie is set on the queue
// first, then packets read with AudioFileReadPacketData are enqueued with their descriptions and
// rendered offline into 16-bit stereo.
#include "../audiofile/files.h"

static int callbacks;
static void output(void *user, AudioQueueRef q, AudioQueueBufferRef b) {
  (void)user, (void)q, (void)b;
  callbacks++;
}

int main(void) {
  @autoreleasepool {
    AudioFileID file = 0;
    AudioFileOpenURL(file_url("tone_aac.caf"), kAudioFileReadPermission, 0, &file);
    AudioStreamBasicDescription fmt;
    UInt32 size = sizeof fmt;
    AudioFileGetProperty(file, kAudioFilePropertyDataFormat, &size, &fmt);
    UInt32 cookie_size = 0;
    AudioFileGetPropertyInfo(file, kAudioFilePropertyMagicCookieData, &cookie_size, NULL);
    unsigned char cookie[256];
    AudioFileGetProperty(file, kAudioFilePropertyMagicCookieData, &cookie_size, cookie);

    AudioQueueRef q;
    OSStatus made = AudioQueueNewOutput(&fmt, output, NULL, NULL, NULL, 0, &q);
    OSStatus set = AudioQueueSetProperty(q, kAudioQueueProperty_MagicCookie, cookie, cookie_size);
    AudioStreamBasicDescription pcm = {44100, kAudioFormatLinearPCM,
                                       kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked, 4, 1, 4, 2, 16, 0};
    AudioQueueSetOfflineRenderFormat(q, &pcm, NULL);
    AudioQueueStart(q, NULL);

    // Eight packets per buffer, each buffer enqueued with the descriptions the file gave.
    AudioQueueBufferRef in;
    AudioQueueAllocateBufferWithPacketDescriptions(q, 8 * 1024, 8, &in);
    AudioQueueBufferRef out;
    AudioQueueAllocateBuffer(q, 4096 * 4, &out);
    SInt64 packet = 0;
    UInt32 frames = 0, enqueued = 0;
    int peak = 0, status = 0;
    for (;;) {
      if (callbacks == (int)enqueued) {
        UInt32 bytes = in->mAudioDataBytesCapacity, packets = 8;
        AudioFileReadPacketData(file, 0, &bytes, in->mPacketDescriptions, packet, &packets, in->mAudioData);
        if (packets > 0) {
          in->mAudioDataByteSize = bytes;
          in->mPacketDescriptionCount = packets;
          status |= AudioQueueEnqueueBuffer(q, in, 0, NULL);
          packet += packets;
          enqueued++;
        }
      }
      AudioQueueOfflineRender(q, NULL, out, 4096);
      if (out->mAudioDataByteSize == 0) break;
      const short *s = (const short *)out->mAudioData;
      for (UInt32 i = 0; i < out->mAudioDataByteSize / 2; i++) peak = s[i] > peak ? s[i] : peak;
      frames += out->mAudioDataByteSize / 4;
    }
    printf("aac queue: new %d cookie %d (%u bytes), %lld packets in %u buffers, callbacks %d, enqueue %d\n",
           (int)made, (int)set, (unsigned)cookie_size, packet, enqueued, callbacks, status);
    printf("rendered %u frames, loud %d\n", frames, peak > 8000);
    AudioQueueDispose(q, 1);
    AudioFileClose(file);
  }
  return 0;
}
