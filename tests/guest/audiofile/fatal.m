// The fatal stops of AudioFile and ExtAudioFile, one per program.
#include "files.h"

#if FATAL_CASE == 10
static unsigned char packet[8];
static OSStatus feed(AudioConverterRef c, UInt32 *packets, AudioBufferList *io, AudioStreamPacketDescription **descs,
                     void *user) {
  (void)c, (void)descs, (void)user;
  io->mBuffers[0].mData = packet;
  io->mBuffers[0].mDataByteSize = sizeof packet;
  *packets = 1;
  return 0;
}
#endif

int main(void) {
  @autoreleasepool {
    UInt32 size = 64;
    static unsigned char buf[64];
    AudioFileID af = 0;
    ExtAudioFileRef ef = 0;
    (void)size, (void)buf, (void)af, (void)ef;
    printf("case %d\n", FATAL_CASE);
    fflush(stdout);
#if FATAL_CASE == 1
    AudioFileGetProperty((AudioFileID)0x99, kAudioFilePropertyInfoDictionary, &size, buf);
#elif FATAL_CASE == 2
    AudioFileOpenURL(file_url("ms_adpcm.wav"), 1, 0, &af);
#elif FATAL_CASE == 3
    ExtAudioFileOpenURL(file_url("tone_1s.wav"), &ef);
    AudioStreamBasicDescription d = {48000, kAudioFormatLinearPCM, 0xC, 4, 1, 4, 2, 16, 0};
    ExtAudioFileSetProperty(ef, kExtAudioFileProperty_ClientDataFormat, 40, &d);
#elif FATAL_CASE == 4
    ExtAudioFileOpenURL(file_url("tone_1s.wav"), &ef);
    AudioStreamBasicDescription d = {44100, kAudioFormatLinearPCM, 0xC, 6, 1, 6, 2, 24, 0};
    ExtAudioFileSetProperty(ef, kExtAudioFileProperty_ClientDataFormat, 40, &d);
#elif FATAL_CASE == 5
    ExtAudioFileOpenURL(file_url("mono_tone.mp3"), &ef);
    UInt32 n = 10;
    AudioBufferList list = {1, {{1, 64, buf}}};
    ExtAudioFileRead(ef, &n, &list);
#elif FATAL_CASE == 6
    ExtAudioFileOpenURL(file_url("six_channels.caf"), &ef);
#elif FATAL_CASE == 7
    AudioFileOpenURL(file_url("tone_16bit.caf"), 1, 0, &af);
    AudioFileGetPropertyInfo(af, 0xFF616263, NULL, NULL);
#elif FATAL_CASE == 8
    AudioStreamBasicDescription six = {44100, kAudioFormatLinearPCM, 0xC, 12, 1, 12, 6, 16, 0};
    AudioStreamBasicDescription two = {44100, kAudioFormatLinearPCM, 0xC, 4, 1, 4, 2, 16, 0};
    AudioConverterRef c = 0;
    AudioConverterNew(&six, &two, &c);
#elif FATAL_CASE == 9
    AudioStreamBasicDescription two = {44100, kAudioFormatLinearPCM, 0xC, 4, 1, 4, 2, 16, 0};
    AudioConverterRef c = 0;
    AudioConverterNew(&two, &two, &c);
    AudioConverterSetProperty(c, 'srcq', 4, buf);
#elif FATAL_CASE == 10
    AudioStreamBasicDescription aac = {44100, kAudioFormatMPEG4AAC, 0, 0, 1024, 0, 2, 0, 0};
    AudioStreamBasicDescription two = {44100, kAudioFormatLinearPCM, 0xC, 4, 1, 4, 2, 16, 0};
    AudioConverterRef c = 0;
    AudioConverterNew(&aac, &two, &c);
    AudioBufferList list = {1, {{2, sizeof buf, buf}}};
    AudioConverterFillComplexBuffer(c, feed, NULL, &size, &list, NULL);
#endif
    printf("still running\n");
  }
  return 0;
}
