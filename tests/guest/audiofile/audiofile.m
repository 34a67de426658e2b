// AudioFile from the app's side: opening by URL and through callbacks, every property, byte and
// packet reads at the edges, and closing.
#include "files.h"

static AudioFileID open_file(const char *name) {
  AudioFileID f = 0;
  OSStatus s = AudioFileOpenURL(file_url(name), kAudioFileReadPermission, 0, &f);
  if (s) printf("open %s: %d\n", name, (int)s);
  return f;
}

static void properties(const char *name) {
  AudioFileID f = open_file(name);
  UInt64 bcnt = 0, pcnt = 0;
  SInt64 doff = 0;
  UInt32 ffmt = 0, psze = 0, pkub = 0, brat = 0, optm = 0, size;
  Float64 edur = 0;
  size = 8, AudioFileGetProperty(f, kAudioFilePropertyAudioDataByteCount, &size, &bcnt);
  size = 8, AudioFileGetProperty(f, kAudioFilePropertyAudioDataPacketCount, &size, &pcnt);
  size = 8, AudioFileGetProperty(f, kAudioFilePropertyDataOffset, &size, &doff);
  size = 8, AudioFileGetProperty(f, kAudioFilePropertyEstimatedDuration, &size, &edur);
  size = 4, AudioFileGetProperty(f, kAudioFilePropertyFileFormat, &size, &ffmt);
  size = 4, AudioFileGetProperty(f, kAudioFilePropertyMaximumPacketSize, &size, &psze);
  size = 4, AudioFileGetProperty(f, kAudioFilePropertyPacketSizeUpperBound, &size, &pkub);
  size = 4, AudioFileGetProperty(f, kAudioFilePropertyBitRate, &size, &brat);
  size = 4, AudioFileGetProperty(f, kAudioFilePropertyIsOptimized, &size, &optm);
  AudioStreamBasicDescription d;
  size = sizeof d;
  AudioFileGetProperty(f, kAudioFilePropertyDataFormat, &size, &d);
  printf("%s: %s bcnt %llu pcnt %llu doff %lld edur %.4f psze %u pkub %u brat %u optm %u\n", name, fcc(ffmt),
         bcnt, pcnt, doff, edur, (unsigned)psze, (unsigned)pkub, (unsigned)brat, (unsigned)optm);
  print_asbd("  dfmt", &d);
  UInt32 info_size = 0, writable = 7;
  OSStatus s1 = AudioFileGetPropertyInfo(f, kAudioFilePropertyMagicCookieData, &info_size, &writable);
  printf("  mgic info %d size %u writable %u\n", (int)s1, (unsigned)info_size, (unsigned)writable);
  AudioFilePacketTableInfo pt = {0, 0, 0};
  size = sizeof pt;
  OSStatus s2 = AudioFileGetProperty(f, kAudioFilePropertyPacketTableInfo, &size, &pt);
  printf("  pnfo %d: valid %lld priming %d remainder %d\n", (int)s2, pt.mNumberValidFrames, (int)pt.mPrimingFrames,
         (int)pt.mRemainderFrames);
  AudioChannelLayout layout = {0, 0, 0};
  size = sizeof layout;
  OSStatus s3 = AudioFileGetProperty(f, kAudioFilePropertyChannelLayout, &size, &layout);
  printf("  cmap %d: %#x\n", (int)s3, (unsigned)layout.mChannelLayoutTag);
  AudioFileClose(f);
}

typedef struct {
  const unsigned char *bytes;
  SInt64 size;
  int calls;
  int empty;
} Source;

static OSStatus read_proc(void *client, SInt64 pos, UInt32 count, void *buf, UInt32 *actual) {
  Source *s = client;
  s->calls++;
  if (s->empty) {
    *actual = 0;
    return 0;
  }
  SInt64 left = s->size - pos;
  UInt32 n = left < count ? (UInt32)left : count;
  memcpy(buf, s->bytes + pos, n);
  *actual = n;
  return 0;
}
static SInt64 size_proc(void *client) { return ((Source *)client)->size; }

static void callbacks(void) {
  NSData *data = [NSData dataWithContentsOfFile:[[[NSBundle mainBundle] bundlePath]
                                                    stringByAppendingPathComponent:@"tone_16bit.caf"]];
  Source src = {data.bytes, (SInt64)data.length, 0, 0};
  AudioFileID f = 0;
  OSStatus s = AudioFileOpenWithCallbacks(&src, read_proc, NULL, size_proc, NULL, 0, &f);
  UInt64 bcnt = 0;
  UInt32 size = 8;
  AudioFileGetProperty(f, kAudioFilePropertyAudioDataByteCount, &size, &bcnt);
  printf("callbacks: %d after %d reads, bcnt %llu\n", (int)s, src.calls, bcnt);
  AudioFileClose(f);
  Source empty = {0, 1000, 0, 1};
  AudioFileID g = (AudioFileID)0x1234;
  s = AudioFileOpenWithCallbacks(&empty, read_proc, NULL, size_proc, NULL, 0, &g);
  printf("callbacks with 0 bytes: %d after %d reads, handle %s\n", (int)s, empty.calls,
         g == (AudioFileID)0x1234 ? "untouched" : "written");
  printf("no read procedure: %d\n", (int)AudioFileOpenWithCallbacks(&src, NULL, NULL, size_proc, NULL, 0, &g));
}

int main(void) {
  @autoreleasepool {
    AudioFileID f = (AudioFileID)0x55;
    printf("outside the folders: %d\n", (int)AudioFileOpenURL((CFURLRef)url("/etc/passwd"), 1, 0, &f));
    printf("missing: %d\n", (int)AudioFileOpenURL(file_url("missing.caf"), 1, 0, &f));
    printf("text file: %d, handle %s\n", (int)AudioFileOpenURL(file_url("notes.txt"), 1, 0, &f),
           f == (AudioFileID)0x55 ? "untouched" : "written");
    UInt32 size = 4;
    printf("never opened: info %d, get %d\n", (int)AudioFileGetPropertyInfo((AudioFileID)0x99, 'dfmt', NULL, NULL),
           (int)AudioFileGetProperty((AudioFileID)0x99, 'dfmt', &size, &size));

    properties("tone_16bit.caf");
    properties("frames_1000.wav");
    properties("tone_ima4.caf");
    properties("tone_aac.caf");
    properties("tone.m4a");
    properties("tone_128k.mp3");
    properties("six_channels.caf");

    AudioFileID caf = open_file("tone_16bit.caf");
    AudioStreamBasicDescription d;
    memset(&d, 0xEE, sizeof d);
    size = 39;
    OSStatus s = AudioFileGetProperty(caf, kAudioFilePropertyDataFormat, &size, &d);
    printf("dfmt in 39 bytes: %d, size %u, untouched %d\n", (int)s, (unsigned)size, d.mFormatID == 0xEEEEEEEE);
    size = 64;
    s = AudioFileGetProperty(caf, kAudioFilePropertyDataFormat, &size, &d);
    printf("dfmt in 64 bytes: %d, size %u, reserved %#x\n", (int)s, (unsigned)size, (unsigned)d.mReserved);
    AudioFileClose(caf);

    AudioFileID mp3 = open_file("tone_128k.mp3");
    AudioFramePacketTranslation t = {-1, 0, 0};
    size = sizeof t;
    AudioFileGetProperty(mp3, kAudioFilePropertyFrameToPacket, &size, &t);
    printf("frpk -1: packet %lld offset %u\n", t.mPacket, (unsigned)t.mFrameOffsetInPacket);
    AudioFramePacketTranslation u = {0, 3, 5};
    AudioFileGetProperty(mp3, kAudioFilePropertyPacketToFrame, &size, &u);
    printf("pkfr 3+5: frame %lld\n", u.mFrame);
    static unsigned char buf[1 << 16];
    AudioStreamPacketDescription descs[4];
    for (int k = 0; k < 3; k++) {
      UInt32 caps[] = {800, 100, 2000};
      UInt32 bytes = caps[k], packets = 4;
      memset(descs, 0, sizeof descs);
      s = AudioFileReadPacketData(mp3, 0, &bytes, descs, 1, &packets, buf);
      printf("packet data, capacity %u: %d, %u packets, %u bytes", (unsigned)caps[k], (int)s, (unsigned)packets,
             (unsigned)bytes);
      for (UInt32 i = 0; i < packets; i++)
        printf(" [%lld %u %u]", descs[i].mStartOffset, (unsigned)descs[i].mVariableFramesInPacket,
               (unsigned)descs[i].mDataByteSize);
      printf("\n");
    }
    UInt32 packets = 5, bytes = 0;
    s = AudioFileReadPackets(mp3, 0, &bytes, NULL, 1000000, &packets, buf);
    printf("packets past the end: %d, %u packets, %u bytes\n", (int)s, (unsigned)packets, (unsigned)bytes);
    AudioFileClose(mp3);

    AudioFileID wav = open_file("frames_1000.wav");
    packets = 1000, bytes = 0;
    descs[0].mDataByteSize = 77;
    s = AudioFileReadPackets(wav, 0, &bytes, descs, 10, &packets, buf);
    printf("pcm packets from 10: %d, %u packets, %u bytes, descriptions %s\n", (int)s, (unsigned)packets,
           (unsigned)bytes, descs[0].mDataByteSize == 77 ? "untouched" : "written");
    AudioFileClose(wav);

    AudioFileID b = open_file("bytes_1024.caf");
    UInt32 n = 100;
    s = AudioFileReadBytes(b, 0, 1000, &n, buf);
    printf("bytes from 1000 of 1024: %d, %u bytes\n", (int)s, (unsigned)n);
    unsigned char first[4];
    n = 4;
    AudioFileReadBytes(b, 0, 0, &n, first);
    n = 4;
    s = AudioFileReadBytes(b, 0, -5, &n, buf);
    printf("bytes from -5: %d, %u bytes, same as from 0 %d\n", (int)s, (unsigned)n, memcmp(first, buf, 4) == 0);
    n = 0;
    s = AudioFileReadBytes(b, 0, 1024, &n, buf);
    printf("0 bytes at the end: %d\n", (int)s);
    printf("close: %d then %d\n", (int)AudioFileClose(b), (int)AudioFileClose(b));

    AudioFileID aac = open_file("tone_aac.caf");
    packets = 2, bytes = sizeof buf;
    s = AudioFileReadPacketData(aac, 0, &bytes, descs, 0, &packets, buf);
    printf("aac packets: %d, %u packets, second at %lld of %u bytes, total %u\n", (int)s, (unsigned)packets,
           descs[1].mStartOffset, (unsigned)descs[1].mDataByteSize, (unsigned)bytes);
    AudioFileClose(aac);
    callbacks();
  }
  return 0;
}
