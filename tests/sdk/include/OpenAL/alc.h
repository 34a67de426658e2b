/* The OpenAL context interface as the guest programs use it. */
#ifndef VH_SDK_OPENAL_ALC_H
#define VH_SDK_OPENAL_ALC_H

typedef struct ALCdevice_struct ALCdevice;
typedef struct ALCcontext_struct ALCcontext;
typedef char ALCboolean;
typedef char ALCchar;
typedef int ALCint;
typedef void ALCvoid;

ALCdevice *alcOpenDevice(const ALCchar *name);
ALCboolean alcCloseDevice(ALCdevice *device);
ALCcontext *alcCreateContext(ALCdevice *device, const ALCint *attributes);
ALCboolean alcMakeContextCurrent(ALCcontext *context);
ALCcontext *alcGetCurrentContext(void);
void alcDestroyContext(ALCcontext *context);
void alcProcessContext(ALCcontext *context);
void alcSuspendContext(ALCcontext *context);
void *alcGetProcAddress(ALCdevice *device, const ALCchar *name);

#endif
