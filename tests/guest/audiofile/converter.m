// AudioConverter from the app's side: which converters are made, the cookie, reset and dispose,
// fills at equal and changed rates, the end of input and its statuses, the output buffers, and
// AAC packets of a .caf file converted with the file's cookie.
#include "files.h"
#include <stdlib.h>

typedef struct {
  const short *pcm;  // 16-bit stereo frames
  UInt32 frames, next, per_call;
  OSStatus status;   // answered with the last delivery
  int calls;
  AudioStreamPacketDescription *descs;
  AudioFileID file;  // compressed input: packets read from this file
  SInt64 packet;
  unsigned char packet_bytes[4096];
  AudioStreamPacketDescription packet_desc;
} Feed;

static OSStatus feed_pcm(AudioConverterRef c, UInt32 *packets, AudioBufferList *io,
                         AudioStreamPacketDescription **descs, void *user) {
  (void)c, (void)descs;
  Feed *f = user;
  f->calls++;
  UInt32 n = f->frames - f->next;
  if (n > *packets) n = *packets;
  if (n > f->per_call) n = f->per_call;
  io->mBuffers[0].mData = (void *)(f->pcm + 2 * f->next);
  io->mBuffers[0].mDataByteSize = n * 4;
  f->next += n;
  *packets = n;
  return f->next >= f->frames ? f->status : 0;
}

static OSStatus feed_file(AudioConverterRef c, UInt32 *packets, AudioBufferList *io,
                          AudioStreamPacketDescription **descs, void *user) {
  (void)c;
  Feed *f = user;
  f->calls++;
  UInt32 bytes = sizeof f->packet_bytes, n = 1;
  AudioFileReadPacketData(f->file, 0, &bytes, &f->packet_desc, f->packet, &n, f->packet_bytes);
  f->packet += n;
  io->mBuffers[0].mData = f->packet_bytes;
  io->mBuffers[0].mDataByteSize = bytes;
  *descs = &f->packet_desc;
  *packets = n;
  return 0;
}

static AudioStreamBasicDescription pcm16(Float64 rate, UInt32 channels) {
  AudioStreamBasicDescription d = {rate, kAudioFormatLinearPCM, kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked,
                                   2 * channels, 1, 2 * channels, channels, 16, 0};
  return d;
}

static short ramp[2 * 1024];
static short out[2 * 8192], out2[2 * 8192];

static AudioConverterRef make(Float64 from, Float64 to) {
  AudioStreamBasicDescription s = pcm16(from, 2), d = pcm16(to, 2);
  AudioConverterRef c = 0;
  AudioConverterNew(&s, &d, &c);
  return c;
}

// One fill of `want` frames into `buf`; prints the count, status and calls.
static UInt32 fill(const char *label, AudioConverterRef c, Feed *f, UInt32 want, short *buf) {
  AudioBufferList list = {1, {{2, want * 4, buf}}};
  UInt32 n = want;
  OSStatus s = AudioConverterFillComplexBuffer(c, feed_pcm, f, &n, &list, NULL);
  printf("%s: %d, %u frames, %u bytes, %d calls\n", label, (int)s, (unsigned)n, (unsigned)list.mBuffers[0].mDataByteSize,
         f->calls);
  return n;
}

int main(void) {
  @autoreleasepool {
    for (int i = 0; i < 1024; i++) ramp[2 * i] = (short)(i * 16), ramp[2 * i + 1] = (short)(-i * 16);
    AudioStreamBasicDescription lpcm = pcm16(44100, 2), aac = {44100, kAudioFormatMPEG4AAC, 0, 0, 1024, 0, 1, 0, 0};
    AudioStreamBasicDescription mp3 = {44100, kAudioFormatMPEGLayer3, 0, 0, 1152, 0, 2, 0, 0};
    AudioStreamBasicDescription ima4 = {44100, kAudioFormatAppleIMA4, 0, 34, 64, 0, 1, 0, 0};
    AudioConverterRef c = (AudioConverterRef)0x42;
    printf("null out: %d, null source: %d\n", (int)AudioConverterNew(&lpcm, &lpcm, NULL),
           (int)AudioConverterNew(NULL, &lpcm, &c));
    printf("lpcm to aac: %d, ima4 to lpcm: %d, handle %s\n", (int)AudioConverterNew(&lpcm, &aac, &c),
           (int)AudioConverterNew(&ima4, &lpcm, &c), c == (AudioConverterRef)0x42 ? "untouched" : "written");
    AudioConverterRef a = 0, m = 0, l = 0;
    AudioStreamBasicDescription zero_rate = aac;
    zero_rate.mSampleRate = 0;
    AudioConverterRef z = 0;
    printf("aac %d, mp3 %d, lpcm %d, aac at 0 Hz %d\n", (int)AudioConverterNew(&aac, &lpcm, &a),
           (int)AudioConverterNew(&mp3, &lpcm, &m), (int)AudioConverterNew(&lpcm, &lpcm, &l),
           (int)AudioConverterNew(&zero_rate, &lpcm, &z));
    printf("cookie of 0 bytes: %d, reset %d\n", (int)AudioConverterSetProperty(a, kAudioConverterDecompressionMagicCookie, 0, NULL),
           (int)AudioConverterReset(a));
    printf("dispose %d then %d, property on it %d, reset %d\n", (int)AudioConverterDispose(m), (int)AudioConverterDispose(m),
           (int)AudioConverterSetProperty(m, kAudioConverterDecompressionMagicCookie, 0, NULL), (int)AudioConverterReset(m));
    AudioConverterDispose(z);

    Feed f = {ramp, 1024, 0, 4096, 0, 0, NULL, 0, 0, {0}, {0, 0, 0}};
    fill("0 frames", l, &f, 0, out);
    UInt32 n = fill("equal rates", l, &f, 1024, out);
    // 16-bit input counts in 1/32768, output in 1/32767: 16 comes back as 15.
    printf("  frames 1 and 1023: %d %d, %d %d\n", out[2], out[3], out[2046], out[2047]);
    fill("after the end", l, &f, 100, out);
    AudioConverterDispose(l);

    Feed g = {ramp, 1024, 0, 4096, 0, 0, NULL, 0, 0, {0}, {0, 0, 0}};
    AudioConverterRef down = make(44100, 22050);
    n = fill("44100 to 22050", down, &g, 8192, out);
    printf("  frames 1, 100 and the last: %d %d %d\n", out[2], out[200], out[2 * (n - 1)]);
    AudioConverterDispose(down);
    Feed h = {ramp, 1024, 0, 4096, 0, 0, NULL, 0, 0, {0}, {0, 0, 0}};
    AudioConverterRef up = make(22050, 44100);
    n = fill("22050 to 44100", up, &h, 8192, out);
    printf("  halfway: %d %d %d, last two %d %d\n", out[0], out[2], out[4], out[2 * (n - 2)], out[2 * (n - 1)]);
    AudioConverterDispose(up);

    Feed one = {ramp, 1024, 0, 4096, 0, 0, NULL, 0, 0, {0}, {0, 0, 0}};
    Feed two = {ramp, 1024, 0, 4096, 0, 0, NULL, 0, 0, {0}, {0, 0, 0}};
    AudioConverterRef c1 = make(44100, 44100), c2 = make(44100, 44100);
    fill("one call of 1024", c1, &one, 1024, out);
    fill("first of 512", c2, &two, 512, out2);
    fill("second of 512", c2, &two, 512, out2 + 1024);
    printf("  equal: %d\n", memcmp(out, out2, 4096) == 0);
    AudioConverterDispose(c1);
    AudioConverterDispose(c2);

    Feed empty = {ramp, 0, 0, 4096, 0, 0, NULL, 0, 0, {0}, {0, 0, 0}};
    AudioConverterRef e = make(44100, 44100);
    fill("no packets, status 0", e, &empty, 100, out);
    fill("again", e, &empty, 100, out);
    AudioConverterDispose(e);
    Feed failing = {ramp, 0, 0, 4096, 1, 0, NULL, 0, 0, {0}, {0, 0, 0}};
    e = make(44100, 44100);
    fill("no packets, status 1", e, &failing, 100, out);
    fill("again", e, &failing, 100, out);
    AudioConverterDispose(e);
    Feed last = {ramp, 100, 0, 4096, 1, 0, NULL, 0, 0, {0}, {0, 0, 0}};
    e = make(44100, 44100);
    fill("packets with status 1", e, &last, 1000, out);
    fill("again", e, &last, 1000, out);
    AudioConverterDispose(e);

    Feed k = {ramp, 1024, 0, 4096, 0, 0, NULL, 0, 0, {0}, {0, 0, 0}};
    e = make(44100, 44100);
    struct {
      UInt32 count;
      AudioBuffer b[2];
    } list = {2, {{2, 400, out}, {2, 77, NULL}}};
    n = 1000;
    OSStatus s = AudioConverterFillComplexBuffer(e, feed_pcm, &k, &n, (AudioBufferList *)&list, NULL);
    printf("second buffer without data: %d, %u frames, sizes %u and %u\n", (int)s, (unsigned)n,
           (unsigned)list.b[0].mDataByteSize, (unsigned)list.b[1].mDataByteSize);
    AudioConverterDispose(e);

    // AAC packets of a .caf, converted with its cookie: the classic decoding loop.
    AudioFileID file = 0;
    AudioFileOpenURL(file_url("tone_aac.caf"), 1, 0, &file);
    AudioStreamBasicDescription fmt;
    UInt32 size = sizeof fmt;
    AudioFileGetProperty(file, kAudioFilePropertyDataFormat, &size, &fmt);
    UInt32 cookie_size = 0;
    AudioFileGetPropertyInfo(file, kAudioFilePropertyMagicCookieData, &cookie_size, NULL);
    void *cookie = malloc(cookie_size);
    AudioFileGetProperty(file, kAudioFilePropertyMagicCookieData, &cookie_size, cookie);
    AudioStreamBasicDescription dst = pcm16(44100, 2);
    AudioConverterRef dec = 0;
    OSStatus made = AudioConverterNew(&fmt, &dst, &dec);
    OSStatus set = AudioConverterSetProperty(dec, kAudioConverterDecompressionMagicCookie, cookie_size, cookie);
    Feed q = {0, 0, 0, 0, 0, 0, NULL, file, 0, {0}, {0, 0, 0}};
    UInt32 total = 0;
    int peak = 0;
    for (;;) {
      AudioBufferList ol = {1, {{2, 4096 * 4, out}}};
      n = 4096;
      AudioConverterFillComplexBuffer(dec, feed_file, &q, &n, &ol, NULL);
      if (n == 0) break;
      for (UInt32 i = 0; i < 2 * n; i++) peak = out[i] > peak ? out[i] : peak;
      total += n;
    }
    printf("aac .caf: new %d, cookie %d (%u bytes), %u frames from %d packets, loud %d\n", (int)made, (int)set,
           (unsigned)cookie_size, (unsigned)total, (int)q.packet, peak > 8000);
    AudioConverterDispose(dec);
    AudioFileClose(file);
    free(cookie);
  }
  return 0;
}
