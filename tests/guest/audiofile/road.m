// The sound road of an OpenGL ES game: the audio session, an OpenAL device and context, two .caf
// sounds (IMA4 and 16-bit PCM) read whole through AudioFile into OpenAL buffers, one played.
#include "files.h"
#include <OpenAL/al.h>
#include <OpenAL/alc.h>
#include <stdlib.h>
#include <unistd.h>

static ALuint load(const char *name, ALuint buffer) {
  AudioFileID f = 0;
  OSStatus s = AudioFileOpenURL(file_url(name), kAudioFileReadPermission, 0, &f);
  AudioStreamBasicDescription d;
  UInt32 size = sizeof d;
  OSStatus s2 = AudioFileGetProperty(f, kAudioFilePropertyDataFormat, &size, &d);
  UInt64 bytes = 0;
  size = sizeof bytes;
  OSStatus s3 = AudioFileGetProperty(f, kAudioFilePropertyAudioDataByteCount, &size, &bytes);
  UInt32 n = (UInt32)bytes;
  void *data = malloc(n);
  OSStatus s4 = AudioFileReadBytes(f, 0, 0, &n, data);
  ALenum format = d.mChannelsPerFrame == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
  alBufferData(buffer, format, data, (ALsizei)n, (ALsizei)d.mSampleRate);
  printf("%s: open %d, dfmt %d (%s %g Hz %u ch %u bits), bcnt %d (%u), read %d (%u), alBufferData %#x\n", name,
         (int)s, (int)s2, fcc(d.mFormatID), d.mSampleRate, (unsigned)d.mChannelsPerFrame,
         (unsigned)d.mBitsPerChannel, (int)s3, (unsigned)bytes, (int)s4, (unsigned)n, alGetError());
  free(data);
  printf("close %d\n", (int)AudioFileClose(f));
  return buffer;
}

int main(void) {
  @autoreleasepool {
    printf("session %d\n", (int)AudioSessionInitialize(NULL, NULL, NULL, NULL));
    UInt32 category = kAudioSessionCategory_AmbientSound;
    printf("category %d\n", (int)AudioSessionSetProperty(kAudioSessionProperty_AudioCategory, sizeof category, &category));
    ALCdevice *device = alcOpenDevice(NULL);
    ALCcontext *context = alcCreateContext(device, NULL);
    printf("device %d, context %d, current %d\n", device != NULL, context != NULL, alcMakeContextCurrent(context));
    ALuint buffers[2], sources[2];
    alGenBuffers(2, buffers);
    alGenSources(2, sources);
    load("tone_ima4.caf", buffers[0]);
    load("tone_16bit.caf", buffers[1]);
    for (int i = 0; i < 2; i++) {
      alSourcei(sources[i], AL_BUFFER, (ALint)buffers[i]);
      alSourcef(sources[i], AL_GAIN, 0.8f);
    }
    alSourcePlay(sources[1]);
    ALint state = 0;
    alGetSourcei(sources[1], AL_SOURCE_STATE, &state);
    printf("playing %d, error %#x\n", state == AL_PLAYING, alGetError());
    usleep(300000);
    alDeleteSources(2, sources);
    alDeleteBuffers(2, buffers);
    alcMakeContextCurrent(NULL);
    alcDestroyContext(context);
    alcCloseDevice(device);
    printf("done, error %#x\n", alGetError());
  }
  return 0;
}
