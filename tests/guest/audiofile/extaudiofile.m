// ExtAudioFile from the app's side: opening every kind of file, the three properties, client
// formats, and reads into buffer lists up to the end.
#include "files.h"

static ExtAudioFileRef open_ext(const char *name) {
  ExtAudioFileRef f = 0;
  OSStatus s = ExtAudioFileOpenURL(file_url(name), &f);
  if (s) printf("open %s: %d\n", name, (int)s);
  return f;
}

static AudioStreamBasicDescription pcm(Float64 rate, UInt32 channels, UInt32 bits, UInt32 flags) {
  AudioStreamBasicDescription d = {rate, kAudioFormatLinearPCM, flags, 0, 1, 0, channels, bits, 0};
  d.mBytesPerFrame = d.mBytesPerPacket = (flags & kAudioFormatFlagIsNonInterleaved ? 1 : channels) * bits / 8;
  return d;
}

static short frames[1 << 20];

// Reads the whole file in 4096-frame steps as 16-bit stereo; the frames and the peak.
static void read_whole(const char *name) {
  ExtAudioFileRef f = open_ext(name);
  if (!f) return;
  AudioStreamBasicDescription file;
  UInt32 size = sizeof file;
  ExtAudioFileGetProperty(f, kExtAudioFileProperty_FileDataFormat, &size, &file);
  AudioStreamBasicDescription client = pcm(file.mSampleRate, 2, 16, kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked);
  OSStatus set = ExtAudioFileSetProperty(f, kExtAudioFileProperty_ClientDataFormat, sizeof client, &client);
  SInt64 length = 0;
  size = 8;
  ExtAudioFileGetProperty(f, kExtAudioFileProperty_FileLengthFrames, &size, &length);
  UInt32 total = 0, n;
  int peak = 0;
  do {
    AudioBufferList list = {1, {{2, 4096 * 4, frames}}};
    n = 4096;
    ExtAudioFileRead(f, &n, &list);
    for (UInt32 i = 0; i < n * 2; i++) peak = frames[i] > peak ? frames[i] : peak;
    total += n;
  } while (n > 0);
  printf("%s: file %s %g Hz %u ch, set %d, #frm %lld, read %u, loud %d\n", name, fcc(file.mFormatID),
         file.mSampleRate, (unsigned)file.mChannelsPerFrame, (int)set, length, (unsigned)total, peak > 8000);
  ExtAudioFileDispose(f);
}

int main(void) {
  @autoreleasepool {
    ExtAudioFileRef f = (ExtAudioFileRef)0x77;
    printf("outside the folders: %d\n", (int)ExtAudioFileOpenURL((CFURLRef)url("/etc/passwd"), &f));
    printf("text file: %d\n", (int)ExtAudioFileOpenURL(file_url("notes.txt"), &f));
    printf("ADPCM WAVE: %d, handle %s\n", (int)ExtAudioFileOpenURL(file_url("ms_adpcm.wav"), &f),
           f == (ExtAudioFileRef)0x77 ? "untouched" : "written");
    UInt32 n = 5;
    printf("unknown handle: get %d, set %d, read %d, dispose %d\n",
           (int)ExtAudioFileGetProperty(f, 'cfmt', NULL, frames), (int)ExtAudioFileSetProperty(f, 'cfmt', 40, frames),
           (int)ExtAudioFileRead(f, &n, NULL), (int)ExtAudioFileDispose(f));

    f = open_ext("frames_1000.wav");
    SInt64 length = 0;
    UInt32 size = 0;
    ExtAudioFileGetProperty(f, kExtAudioFileProperty_FileLengthFrames, &size, &length);
    printf("#frm %lld size %u\n", length, (unsigned)size);
    AudioStreamBasicDescription d;
    ExtAudioFileGetProperty(f, kExtAudioFileProperty_ClientDataFormat, &size, &d);
    print_asbd("cfmt before a client format", &d);
    printf("size %u\n", (unsigned)size);

    AudioBufferList one = {1, {{2, 10, frames}}};
    n = 100;
    ExtAudioFileRead(f, &n, &one);
    printf("10-byte capacity: %u frames, %u bytes\n", (unsigned)n, (unsigned)one.mBuffers[0].mDataByteSize);

    AudioStreamBasicDescription aac = pcm(44100, 2, 16, 0);
    aac.mFormatID = kAudioFormatMPEG4AAC;
    printf("aac client format: %d\n", (int)ExtAudioFileSetProperty(f, kExtAudioFileProperty_ClientDataFormat, 40, &aac));
    AudioStreamBasicDescription near = pcm(44100.4, 2, 32, kAudioFormatFlagIsFloat | kAudioFormatFlagIsNonInterleaved);
    printf("44100.4 Hz float planar: %d\n", (int)ExtAudioFileSetProperty(f, kExtAudioFileProperty_ClientDataFormat, 40, &near));
    struct {
      UInt32 count;
      AudioBuffer b[2];
    } two = {2, {{1, 4096 * 4, frames}, {1, 4096 * 4, frames + 4096 * 2}}};
    n = 4096;
    ExtAudioFileRead(f, &n, (AudioBufferList *)&two);
    float *left = (float *)frames, *right = (float *)(frames + 4096 * 2);
    printf("planar read: %u frames, %u and %u bytes, channels equal %d, moving %d\n", (unsigned)n,
           (unsigned)two.b[0].mDataByteSize, (unsigned)two.b[1].mDataByteSize, left[100] == right[100],
           left[100] != left[101]);
    n = 4096;
    ExtAudioFileRead(f, &n, (AudioBufferList *)&two);
    printf("at the end: %u frames, %u and %u bytes\n", (unsigned)n, (unsigned)two.b[0].mDataByteSize,
           (unsigned)two.b[1].mDataByteSize);
    printf("dispose: %d then %d\n", (int)ExtAudioFileDispose(f), (int)ExtAudioFileDispose(f));

    f = open_ext("tone_1s.wav");
    AudioBufferList whole = {1, {{2, 4096 * 4, frames}}};
    n = 4096;
    ExtAudioFileRead(f, &n, &whole);
    printf("without a client format: %u frames, %u bytes\n", (unsigned)n, (unsigned)whole.mBuffers[0].mDataByteSize);
    AudioStreamBasicDescription mono8 = pcm(44100, 1, 8, 0);
    ExtAudioFileSetProperty(f, kExtAudioFileProperty_ClientDataFormat, 40, &mono8);
    whole.mBuffers[0].mDataByteSize = 4096;
    n = 4096;
    ExtAudioFileRead(f, &n, &whole);
    const unsigned char *u8 = (const unsigned char *)frames;
    unsigned lo = 255, hi = 0;
    for (UInt32 i = 0; i < n; i++) lo = u8[i] < lo ? u8[i] : lo, hi = u8[i] > hi ? u8[i] : hi;
    printf("8-bit unsigned mono: %u frames, %u bytes, from %u to %u\n", (unsigned)n,
           (unsigned)whole.mBuffers[0].mDataByteSize, lo, hi);
    ExtAudioFileDispose(f);

    f = open_ext("tone_128k.mp3");
    size = 40;
    ExtAudioFileGetProperty(f, kExtAudioFileProperty_FileDataFormat, &size, &d);
    ExtAudioFileGetProperty(f, kExtAudioFileProperty_FileLengthFrames, &size, &length);
    printf("mp3: %s, #frm above 20000 %d\n", fcc(d.mFormatID), length > 20000);
    ExtAudioFileDispose(f);

    read_whole("tone_16bit.caf");
    read_whole("tone_ima4.caf");
    read_whole("tone_aac.caf");
    read_whole("tone.m4a");
    read_whole("stereo_tone.aac");
    read_whole("mono_tone.mp3");
  }
  return 0;
}
