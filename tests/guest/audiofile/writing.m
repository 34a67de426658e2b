// Writing audio files (by URL, over callbacks and through ExtAudioFile) and reading them back,
// user data and global information, file streams over the fixtures, the converter's buffer
// conversions and the format properties: one line per case.
#include "files.h"

#include <CoreFoundation/CoreFoundation.h>

#include <stdlib.h>

static CFURLRef documents_url(const char *name) {
  static char path[1024];
  snprintf(path, sizeof path, "%s/Documents/%s", getenv("HOME"), name);
  return (CFURLRef)url(strdup(path));
}

static AudioStreamBasicDescription pcm(Float64 rate, UInt32 channels, UInt32 bits, UInt32 flags) {
  AudioStreamBasicDescription d = {rate, kAudioFormatLinearPCM, flags, bits / 8 * channels, 1, bits / 8 * channels,
                                   channels, bits, 0};
  return d;
}

static const SInt16 kSamples[8] = {0, 1000, -1000, 32767, -32768, 12345, -2, 7};

// The file written with the samples, closed, opened again and read back.
static void round_trip(const char *name, AudioFileTypeID type, UInt32 flags, int by_packets) {
  AudioStreamBasicDescription d = pcm(22050, 1, 16, flags);
  AudioFileID f = 0;
  OSStatus s = AudioFileCreateWithURL(documents_url(name), type, &d, kAudioFileFlags_EraseFile, &f);
  SInt16 samples[8];
  for (int i = 0; i < 8; i++) {
    UInt16 v = (UInt16)kSamples[i];
    samples[i] = (flags & kLinearPCMFormatFlagIsBigEndian) ? (SInt16)(UInt16)((v >> 8) | (v << 8)) : kSamples[i];
  }
  OSStatus w;
  if (by_packets) {
    UInt32 n = 8;
    w = AudioFileWritePackets(f, 0, sizeof samples, NULL, 0, &n, samples);
  } else {
    UInt32 n = 6;
    w = AudioFileWriteBytes(f, 0, 0, &n, samples);
    n = 10;
    if (!w) w = AudioFileWriteBytes(f, 0, 6, &n, (const char *)samples + 6);
  }
  UInt64 packets = 0;
  UInt32 size = 8;
  AudioFileGetProperty(f, kAudioFilePropertyAudioDataPacketCount, &size, &packets);
  OSStatus c = AudioFileClose(f);
  AudioFileID r = 0;
  OSStatus o = AudioFileOpenURL(documents_url(name), kAudioFileReadPermission, 0, &r);
  AudioStreamBasicDescription back;
  size = sizeof back;
  AudioFileGetProperty(r, kAudioFilePropertyDataFormat, &size, &back);
  SInt16 got[8] = {0};
  UInt32 bytes = sizeof got;
  AudioFileReadBytes(r, 0, 0, &bytes, got);
  printf("%s: create %d write %d packets while open %llu close %d reopen %d, %u bytes back, same samples %d\n", name,
         (int)s, (int)w, packets, (int)c, (int)o, (unsigned)bytes, memcmp(got, samples, sizeof got) == 0);
  print_asbd("  read back", &back);
  AudioFileClose(r);
}

// A file in memory through the app's callbacks.
static unsigned char memory_file[4096];
static SInt64 memory_size;
static OSStatus memory_write(void *client, SInt64 pos, UInt32 n, const void *buffer, UInt32 *actual) {
  (void)client;
  if (pos + n > (SInt64)sizeof memory_file) return -1;
  memcpy(memory_file + pos, buffer, n);
  if (pos + n > memory_size) memory_size = pos + n;
  *actual = n;
  return 0;
}
static OSStatus memory_read(void *client, SInt64 pos, UInt32 n, void *buffer, UInt32 *actual) {
  (void)client;
  SInt64 left = memory_size - pos;
  UInt32 k = left < (SInt64)n ? (UInt32)(left > 0 ? left : 0) : n;
  memcpy(buffer, memory_file + pos, k);
  *actual = k;
  return 0;
}
static SInt64 memory_get_size(void *client) {
  (void)client;
  return memory_size;
}
static OSStatus memory_set_size(void *client, SInt64 size) {
  (void)client;
  memory_size = size;
  return 0;
}

static void writing(void) {
  round_trip("bytes.caf", kAudioFileCAFType, kLinearPCMFormatFlagIsSignedInteger | kLinearPCMFormatFlagIsPacked, 0);
  round_trip("packets.wav", kAudioFileWAVEType, kLinearPCMFormatFlagIsSignedInteger | kLinearPCMFormatFlagIsPacked, 1);
  round_trip("packets.aiff", kAudioFileAIFFType,
             kLinearPCMFormatFlagIsSignedInteger | kLinearPCMFormatFlagIsPacked | kLinearPCMFormatFlagIsBigEndian, 1);

  AudioStreamBasicDescription le = pcm(8000, 1, 16, kLinearPCMFormatFlagIsSignedInteger | kLinearPCMFormatFlagIsPacked);
  AudioStreamBasicDescription be = le;
  be.mFormatFlags |= kLinearPCMFormatFlagIsBigEndian;
  AudioFileID f = 0;
  printf("create: existing without erase %d, big-endian WAVE %d, MP3 type %d, outside the sandbox %d\n",
         (int)AudioFileCreateWithURL(documents_url("bytes.caf"), kAudioFileCAFType, &le, 0, &f),
         (int)AudioFileCreateWithURL(documents_url("x.wav"), kAudioFileWAVEType, &be, kAudioFileFlags_EraseFile, &f),
         (int)AudioFileCreateWithURL(documents_url("x.mp3"), kAudioFileMP3Type, &le, kAudioFileFlags_EraseFile, &f),
         (int)AudioFileCreateWithURL((CFURLRef)url("/etc/x.caf"), kAudioFileCAFType, &le, kAudioFileFlags_EraseFile, &f));

  // A file opened for reading takes no writes.
  AudioFileID r = 0;
  AudioFileOpenURL(documents_url("bytes.caf"), kAudioFileReadPermission, 0, &r);
  UInt32 n = 2;
  SInt16 v = 1;
  printf("read-only file: write %d, set property %d\n", (int)AudioFileWriteBytes(r, 0, 0, &n, &v),
         (int)AudioFileSetProperty(r, kAudioFilePropertyMagicCookieData, 2, &v));
  AudioFileClose(r);

  // User data: items by id and index.
  AudioFileCreateWithURL(documents_url("user.caf"), kAudioFileCAFType, &le, kAudioFileFlags_EraseFile, &f);
  AudioFileSetUserData(f, 'note', 0, 5, "first");
  AudioFileSetUserData(f, 'note', 1, 6, "second");
  OSStatus past = AudioFileSetUserData(f, 'note', 5, 1, "x");
  UInt32 count = 0, size = 0;
  AudioFileCountUserData(f, 'note', &count);
  AudioFileGetUserDataSize(f, 'note', 1, &size);
  char text[16] = {0};
  UInt32 room = 3;
  AudioFileGetUserData(f, 'note', 1, &room, text);
  AudioFileRemoveUserData(f, 'note', 0);
  UInt32 after = 0;
  AudioFileCountUserData(f, 'note', &after);
  printf("user data: count %u, second's size %u, first 3 bytes %s (%u), past the end %d, after a removal %u\n",
         (unsigned)count, (unsigned)size, text, (unsigned)room, (int)past, (unsigned)after);
  AudioFileClose(f);

  // Over the app's callbacks, then read back over them.
  OSStatus i = AudioFileInitializeWithCallbacks(NULL, memory_read, memory_write, memory_get_size, memory_set_size,
                                                kAudioFileWAVEType, &le, 0, &f);
  n = 8;
  AudioFileWritePackets(f, 0, sizeof kSamples, NULL, 0, &n, kSamples);
  OSStatus c = AudioFileClose(f);
  AudioFileOpenWithCallbacks(NULL, memory_read, memory_write, memory_get_size, memory_set_size, 0, &r);
  SInt16 got[8] = {0};
  UInt32 bytes = sizeof got;
  AudioFileReadBytes(r, 0, 0, &bytes, got);
  printf("callbacks: initialize %d close %d, %lld bytes written, read back the same %d\n", (int)i, (int)c,
         memory_size, memcmp(got, kSamples, sizeof got) == 0);
  AudioFileClose(r);
}

static void global_info(void) {
  UInt32 size = 0;
  AudioFileGetGlobalInfoSize(kAudioFileGlobalInfo_ReadableTypes, 0, NULL, &size);
  UInt32 readable = size / 4;
  UInt32 types[16];
  size = sizeof types;
  AudioFileGetGlobalInfo(kAudioFileGlobalInfo_WritableTypes, 0, NULL, &size, types);
  printf("global info: %u readable types, writable", (unsigned)readable);
  for (UInt32 k = 0; k < size / 4; k++) printf(" %s", fcc(types[k]));
  UInt32 wave = kAudioFileWAVEType, caf = kAudioFileCAFType;
  CFArrayRef ext = NULL;
  CFStringRef name = NULL;
  size = sizeof ext;
  AudioFileGetGlobalInfo(kAudioFileGlobalInfo_ExtensionsForType, 4, &wave, &size, &ext);
  size = sizeof name;
  AudioFileGetGlobalInfo(kAudioFileGlobalInfo_FileTypeName, 4, &caf, &size, &name);
  UInt32 bogus = 'zzzz';
  size = 4;
  printf("; WAVE extensions %s, CAF named %s, unknown type %d, unknown property %d\n",
         [[(NSArray *)ext componentsJoinedByString:@","] UTF8String], [(NSString *)name UTF8String],
         (int)AudioFileGetGlobalInfo(kAudioFileGlobalInfo_FileTypeName, 4, &bogus, &size, &name),
         (int)AudioFileGetGlobalInfoSize('zzzz', 0, NULL, &size));
  CFRelease(ext);
  CFRelease(name);
}

// ---- streams ----

static char told[128];
static UInt32 stream_packets, stream_bytes, described;
static void listener(void *client, AudioFileStreamID s, AudioFileStreamPropertyID id, UInt32 *flags) {
  (void)client, (void)s, (void)flags;
  strcat(told, " ");
  strcat(told, fcc(id));
}
static void packets(void *client, UInt32 bytes, UInt32 count, const void *data, AudioStreamPacketDescription *descs) {
  (void)client, (void)data;
  stream_packets += count;
  stream_bytes += bytes;
  if (descs) described += count;
}

static NSData *fixture(const char *name) {
  return [NSData dataWithContentsOfFile:[NSString stringWithFormat:@"%@/%s", [[NSBundle mainBundle] bundlePath], name]];
}

static void stream(const char *name, UInt32 piece) {
  told[0] = 0;
  stream_packets = stream_bytes = described = 0;
  AudioFileStreamID s = 0;
  AudioFileStreamOpen(NULL, listener, packets, 0, &s);
  NSData *d = fixture(name);
  const char *p = d.bytes;
  OSStatus status = 0;
  UInt32 redy = 0, size = 4;
  OSStatus early = AudioFileStreamGetProperty(s, kAudioFileStreamProperty_ReadyToProducePackets, &size, &redy);
  AudioStreamBasicDescription f;
  size = sizeof f;
  OSStatus unknown = AudioFileStreamGetProperty(s, kAudioFileStreamProperty_DataFormat, &size, &f);
  for (NSUInteger at = 0; at < d.length && !status; at += piece)
    status = AudioFileStreamParseBytes(s, (UInt32)(d.length - at < piece ? d.length - at : piece), p + at, 0);
  size = sizeof f;
  AudioFileStreamGetProperty(s, kAudioFileStreamProperty_DataFormat, &size, &f);
  SInt64 doff = 0;
  size = 8;
  AudioFileStreamGetProperty(s, kAudioFileStreamProperty_DataOffset, &size, &doff);
  size = 4;
  AudioFileStreamGetProperty(s, kAudioFileStreamProperty_ReadyToProducePackets, &size, &redy);
  printf("stream %s in pieces of %u: status %d, told%s; %u packets (%u described) in %u bytes, data at %lld, "
         "ready %u (before: %d, format %d)\n",
         name, (unsigned)piece, (int)status, told, (unsigned)stream_packets, (unsigned)described,
         (unsigned)stream_bytes, doff, (unsigned)redy, (int)early, (int)unknown);
  print_asbd("  dfmt", &f);
  AudioFileStreamClose(s);
}

static void streams(void) {
  stream("frames_1000.wav", 100000);
  stream("frames_1000.wav", 100);
  stream("tone_16bit.caf", 333);
  stream("tone_aac.caf", 1000);
  stream("tone_128k.mp3", 4096);

  // Bytes of no container the parser knows.
  AudioFileStreamID s = 0;
  AudioFileStreamOpen(NULL, listener, packets, 0, &s);
  static char junk[5000];
  memset(junk, 'j', sizeof junk);
  printf("stream of junk: %d\n", (int)AudioFileStreamParseBytes(s, sizeof junk, junk, 0));
  AudioFileStreamClose(s);

  // A seek in a PCM stream: packet 10 of 4-byte frames lies 40 bytes into the data.
  AudioFileStreamOpen(NULL, listener, packets, 0, &s);
  NSData *d = fixture("frames_1000.wav");
  AudioFileStreamParseBytes(s, 200, d.bytes, 0);
  SInt64 offset = -1;
  UInt32 flags = 9;
  OSStatus seek = AudioFileStreamSeek(s, 10, &offset, &flags);
  printf("stream seek: %d to byte %lld flags %u\n", (int)seek, offset, (unsigned)flags);
  AudioFileStreamClose(s);
}

// ---- converter buffers and formats ----

static void converter(void) {
  AudioStreamBasicDescription i16 = pcm(44100, 1, 16, kLinearPCMFormatFlagIsSignedInteger | kLinearPCMFormatFlagIsPacked);
  AudioStreamBasicDescription f32 = pcm(44100, 1, 32, kLinearPCMFormatFlagIsFloat | kLinearPCMFormatFlagIsPacked);
  AudioConverterRef c = NULL;
  OSStatus s = AudioConverterNewSpecific(&i16, &f32, 0, NULL, &c);
  const SInt16 in[5] = {0, 16384, -32768, 32767, -1};
  Float32 out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  UInt32 out_size = sizeof out;
  OSStatus cb = AudioConverterConvertBuffer(c, sizeof in, in, &out_size, out);
  printf("convert buffer: new %d convert %d, %u bytes: %.9g %.9g %.9g %.9g %.9g, untouched %g\n", (int)s, (int)cb,
         (unsigned)out_size, out[0], out[1], out[2], out[3], out[4], out[5]);
  AudioStreamBasicDescription got;
  UInt32 size = sizeof got;
  AudioConverterGetProperty(c, kAudioConverterCurrentInputStreamDescription, &size, &got);
  UInt32 bytes = 400;
  size = 4;
  AudioConverterGetProperty(c, kAudioConverterPropertyCalculateOutputBufferSize, &size, &bytes);
  Boolean writable = 9;
  printf("converter properties: input %u bits, 400 input bytes give %u output bytes, unknown %d\n",
         (unsigned)got.mBitsPerChannel, (unsigned)bytes, (int)AudioConverterGetPropertyInfo(c, 'zzzz', &size, &writable));
  AudioConverterDispose(c);

  // Two channels a buffer each into one interleaved buffer of floats.
  AudioStreamBasicDescription split = pcm(8000, 2, 16, kLinearPCMFormatFlagIsSignedInteger | kLinearPCMFormatFlagIsPacked |
                                                          kLinearPCMFormatFlagIsNonInterleaved);
  split.mBytesPerFrame = split.mBytesPerPacket = 2;
  AudioStreamBasicDescription joined = pcm(8000, 2, 32, kLinearPCMFormatFlagIsFloat | kLinearPCMFormatFlagIsPacked);
  AudioConverterNew(&split, &joined, &c);
  SInt16 left[3] = {16384, -32768, 0}, right[3] = {-16384, 8192, 1};
  Float32 both[6] = {0};
  struct {
    UInt32 n;
    AudioBuffer b[2];
  } inl = {2, {{1, sizeof left, left}, {1, sizeof right, right}}};
  AudioBufferList outl = {1, {{2, sizeof both, both}}};
  OSStatus cc = AudioConverterConvertComplexBuffer(c, 3, (AudioBufferList *)&inl, &outl);
  printf("convert complex buffer: %d, %.9g %.9g %.9g %.9g %.9g %.9g\n", (int)cc, both[0], both[1], both[2], both[3],
         both[4], both[5]);
  AudioConverterDispose(c);
}

static void formats(void) {
  AudioStreamBasicDescription aac = {0};
  aac.mFormatID = 'aac ';
  aac.mSampleRate = 44100;
  aac.mChannelsPerFrame = 2;
  UInt32 size = sizeof aac;
  OSStatus s = AudioFormatGetProperty(kAudioFormatProperty_FormatInfo, 0, NULL, &size, &aac);
  AudioStreamBasicDescription lpcm = {0};
  lpcm.mFormatID = kAudioFormatLinearPCM;
  lpcm.mChannelsPerFrame = 2;
  lpcm.mBitsPerChannel = 16;
  size = sizeof lpcm;
  AudioFormatGetProperty(kAudioFormatProperty_FormatInfo, 0, NULL, &size, &lpcm);
  UInt32 vbr = 9, vbr_pcm = 9;
  size = 4;
  AudioFormatGetProperty(kAudioFormatProperty_FormatIsVBR, sizeof aac, &aac, &size, &vbr);
  size = 4;
  AudioFormatGetProperty(kAudioFormatProperty_FormatIsVBR, sizeof lpcm, &lpcm, &size, &vbr_pcm);
  UInt32 ids[8];
  size = sizeof ids;
  AudioFormatGetProperty(kAudioFormatProperty_DecodeFormatIDs, 0, NULL, &size, ids);
  printf("format info: aac %d fpp %u bpp %u; lpcm bpf %u bpp %u fpp %u; vbr aac %u lpcm %u; decoders", (int)s,
         (unsigned)aac.mFramesPerPacket, (unsigned)aac.mBytesPerPacket, (unsigned)lpcm.mBytesPerFrame,
         (unsigned)lpcm.mBytesPerPacket, (unsigned)lpcm.mFramesPerPacket, (unsigned)vbr, (unsigned)vbr_pcm);
  for (UInt32 k = 0; k < size / 4; k++) printf(" %s", fcc(ids[k]));
  const unsigned char id3[10] = {'I', 'D', '3', 3, 0, 0, 0, 0, 2, 1};
  UInt32 tag = 0;
  size = 4;
  AudioFormatGetProperty(kAudioFormatProperty_ID3TagSize, sizeof id3, id3, &size, &tag);
  CFStringRef name = NULL;
  size = sizeof name;
  AudioFormatGetProperty(kAudioFormatProperty_FormatName, sizeof aac, &aac, &size, &name);
  printf("; ID3 tag of %u bytes; aac named %s; unknown property %d\n", (unsigned)tag, [(NSString *)name UTF8String],
         (int)AudioFormatGetPropertyInfo('zzzz', 0, NULL, &size));
  CFRelease(name);
}

// ExtAudioFile writing: float frames from the client into a 16-bit WAVE, the writer's position
// and properties, and the file read back; a wrapped AudioFile either way; the refusals.
static void ext_read_back(ExtAudioFileRef e, const char *what) {
  AudioStreamBasicDescription client = pcm(22050, 2, 32, kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked);
  ExtAudioFileSetProperty(e, kExtAudioFileProperty_ClientDataFormat, sizeof client, &client);
  SInt64 frames = 0;
  UInt32 size = sizeof frames;
  ExtAudioFileGetProperty(e, kExtAudioFileProperty_FileLengthFrames, &size, &frames);
  float back[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  AudioBufferList list = {1, {{2, sizeof back, back}}};
  UInt32 n = 4;
  OSStatus r = ExtAudioFileRead(e, &n, &list);
  SInt64 at = -1;
  ExtAudioFileTell(e, &at);
  printf("%s: %lld frames, read %d %u:", what, frames, (int)r, n);
  for (int i = 0; i < 8; i++) printf(" %.4f", back[i]);
  OSStatus seek = ExtAudioFileSeek(e, 3), past = ExtAudioFileSeek(e, 5), negative = ExtAudioFileSeek(e, -1);
  SInt64 after = -1;
  ExtAudioFileTell(e, &after);
  r = ExtAudioFileWrite(e, 1, &list);
  printf("; at %lld, seek 3 %d past %d negative %d -> %lld, write %d\n", at, (int)seek, (int)past, (int)negative,
         after, (int)r);
}

static void ext_writing(void) {
  static const float kFrames[8] = {0.5f, -0.25f, 0.0f, 1.0f, -1.0f, 0.125f, 0.75f, -0.5f};
  AudioStreamBasicDescription file = pcm(22050, 2, 16, kLinearPCMFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked);
  ExtAudioFileRef e = NULL;
  OSStatus s = ExtAudioFileCreateWithURL(documents_url("ext.wav"), kAudioFileWAVEType, &file, NULL,
                                         kAudioFileFlags_EraseFile, &e);
  AudioStreamBasicDescription client = pcm(22050, 2, 32, kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked);
  ExtAudioFileSetProperty(e, kExtAudioFileProperty_ClientDataFormat, sizeof client, &client);
  UInt32 size = 0, client_size = 0;
  Boolean writable = 9;
  OSStatus info = ExtAudioFileGetPropertyInfo(e, kExtAudioFileProperty_ClientDataFormat, &client_size, &writable);
  UInt32 length_size = 0;
  Boolean length_writable = 9;
  ExtAudioFileGetPropertyInfo(e, kExtAudioFileProperty_FileLengthFrames, &length_size, &length_writable);
  AudioBufferList list = {1, {{2, sizeof kFrames, (void *)kFrames}}};
  OSStatus prime = ExtAudioFileWriteAsync(e, 0, NULL);
  OSStatus w1 = ExtAudioFileWrite(e, 3, &list);
  AudioBufferList rest = {1, {{2, sizeof kFrames - 24, (void *)(kFrames + 6)}}};
  OSStatus w2 = ExtAudioFileWriteAsync(e, 1, &rest);
  SInt64 at = -1, frames = -1;
  ExtAudioFileTell(e, &at);
  size = sizeof frames;
  ExtAudioFileGetProperty(e, kExtAudioFileProperty_FileLengthFrames, &size, &frames);
  printf("ext create %d: client format info %d size %u writable %d, length info %u %d, prime %d, writes %d %d, "
         "at %lld, %lld frames, seek while writing %d\n",
         (int)s, (int)info, (unsigned)client_size, writable, (unsigned)length_size, length_writable, (int)prime, (int)w1,
         (int)w2, at, frames, (int)ExtAudioFileSeek(e, 0));
  printf("dispose %d\n", (int)ExtAudioFileDispose(e));
  e = NULL;
  printf("reopen %d\n", (int)ExtAudioFileOpenURL(documents_url("ext.wav"), &e));
  ext_read_back(e, "  read back");
  ExtAudioFileDispose(e);

  AudioFileID f = 0;
  AudioFileCreateWithURL(documents_url("wrapped.caf"), kAudioFileCAFType, &file, kAudioFileFlags_EraseFile, &f);
  OSStatus wrap = ExtAudioFileWrapAudioFileID(f, 1, &e);
  ExtAudioFileSetProperty(e, kExtAudioFileProperty_ClientDataFormat, sizeof client, &client);
  OSStatus w = ExtAudioFileWrite(e, 4, &list);
  ExtAudioFileDispose(e);
  OSStatus closed = AudioFileClose(f);
  AudioFileOpenURL(documents_url("wrapped.caf"), kAudioFileReadPermission, 0, &f);
  OSStatus wrap_read = ExtAudioFileWrapAudioFileID(f, 0, &e);
  ExtAudioFileRef refused = NULL;
  printf("wrapped for writing %d, write %d, close %d; for reading %d, for writing a read file %d\n", (int)wrap, (int)w,
         (int)closed, (int)wrap_read, (int)ExtAudioFileWrapAudioFileID(f, 1, &refused));
  ext_read_back(e, "  wrapped read back");
  ExtAudioFileDispose(e);
  AudioFileClose(f);

  AudioStreamBasicDescription aac = {44100, kAudioFormatMPEG4AAC, 0, 0, 1024, 0, 2, 0, 0};
  e = NULL;
  printf("ext refusals: aac %#x, outside the sandbox %d, property of no file %d, tell of none %d\n",
         (unsigned)ExtAudioFileCreateWithURL(documents_url("ext.m4a"), kAudioFileM4AType, &aac, NULL, 0, &e),
         (int)ExtAudioFileCreateWithURL((CFURLRef)url("/etc/ext.wav"), kAudioFileWAVEType, &file, NULL, 0, &e),
         (int)ExtAudioFileGetPropertyInfo((ExtAudioFileRef)&file, 0x7A7A7A7A, &size, NULL),
         (int)ExtAudioFileTell(NULL, &at));
}

int main(void) {
  @autoreleasepool {
    writing();
    ext_writing();
    global_info();
    streams();
    converter();
    formats();
  }
  return 0;
}
