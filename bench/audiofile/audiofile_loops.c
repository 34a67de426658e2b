/* Loops the AudioFile benchmark times from the host; each runs n rounds. */
#include <AudioToolbox/AudioToolbox.h>
#include <stdlib.h>
#include <string.h>

enum { kFrames = 64, kFrameBytes = 417 };
static unsigned char g_file[kFrames * kFrameBytes];
static unsigned char g_packet[1024];
static AudioFileID g_mp3;
static const char *volatile g_text = "abc";

static OSStatus read_proc(void *client, SInt64 pos, UInt32 count, void *buf, UInt32 *actual) {
  (void)client;
  UInt32 left = (UInt32)(sizeof g_file - pos), n = left < count ? left : count;
  memcpy(buf, g_file + pos, n);
  *actual = n;
  return 0;
}
static SInt64 size_proc(void *client) {
  (void)client;
  return sizeof g_file;
}

/* An MP3 file of 64 frames of 417 bytes (MPEG-1 layer III, 128 kbit/s, 44100 Hz), opened through
   the read callbacks. */
unsigned setup(unsigned n) {
  (void)n;
  for (int i = 0; i < kFrames; i++) {
    unsigned char *f = g_file + i * kFrameBytes;
    f[0] = 0xFF, f[1] = 0xFB, f[2] = 0x90, f[3] = 0x64;
  }
  return (unsigned)AudioFileOpenWithCallbacks(NULL, read_proc, NULL, size_proc, NULL, 0, &g_mp3);
}
static short g_pcm[2 * 1024];
static short g_out[2 * 4096];
static AudioConverterRef g_converter;

static OSStatus feed(AudioConverterRef c, UInt32 *packets, AudioBufferList *io, AudioStreamPacketDescription **descs,
                     void *user) {
  (void)c, (void)descs, (void)user;
  UInt32 n = *packets < 1024 ? *packets : 1024;
  io->mBuffers[0].mData = g_pcm;
  io->mBuffers[0].mDataByteSize = n * 4;
  *packets = n;
  return 0;
}

unsigned setup_converter(unsigned n) {
  (void)n;
  for (int i = 0; i < 2 * 1024; i++) g_pcm[i] = (short)(i * 13);
  AudioStreamBasicDescription s = {44100, kAudioFormatLinearPCM, kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked,
                                   4, 1, 4, 2, 16, 0};
  AudioStreamBasicDescription d = s;
  d.mSampleRate = 22050;
  return (unsigned)AudioConverterNew(&s, &d, &g_converter);
}
unsigned bench_fill(unsigned n) {
  unsigned sum = 0;
  for (unsigned i = 0; i < n; i++) {
    AudioBufferList list = {1, {{2, sizeof g_out, g_out}}};
    UInt32 frames = 4096;
    AudioConverterFillComplexBuffer(g_converter, feed, NULL, &frames, &list, NULL);
    sum += frames;
  }
  return sum;
}

unsigned bench_read_packet(unsigned n) {
  unsigned sum = 0;
  for (unsigned i = 0; i < n; i++) {
    UInt32 bytes = sizeof g_packet, packets = 1;
    AudioStreamPacketDescription d;
    AudioFileReadPacketData(g_mp3, 0, &bytes, &d, (SInt64)(i & 63), &packets, g_packet);
    sum += bytes;
  }
  return sum;
}
unsigned bench_host_call(unsigned n) {
  unsigned sum = 0;
  for (unsigned i = 0; i < n; i++) sum += (unsigned)strlen(g_text);
  return sum;
}
int main(void) { return 0; }
