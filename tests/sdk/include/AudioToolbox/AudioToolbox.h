// System sounds and the C audio session.
#ifndef VH_AUDIOTOOLBOX_H
#define VH_AUDIOTOOLBOX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t OSStatus;
typedef uint32_t UInt32;
typedef unsigned char Boolean;
typedef double Float64;
typedef float Float32;
typedef const struct __CFURL *CFURLRef;
#ifndef _VH_CFSTRINGREF_DEFINED
#define _VH_CFSTRINGREF_DEFINED
typedef const struct __CFString *CFStringRef;
#endif
typedef struct __CFRunLoop *CFRunLoopRef;
typedef UInt32 SystemSoundID;
typedef UInt32 AudioSessionPropertyID;

enum { kSystemSoundID_Vibrate = 0x00000FFF };
enum {
  kAudioSessionProperty_AudioCategory = 0x61636174,             // 'acat'
  kAudioSessionProperty_AudioRoute = 0x61757274,                // 'aurt'
  kAudioSessionProperty_AudioInputAvailable = 0x61696176,       // 'aiav'
  kAudioSessionProperty_OtherAudioIsPlaying = 0x6F746872,       // 'othr'
  kAudioSessionProperty_CurrentHardwareOutputVolume = 0x63686F76,  // 'chov'
  kAudioSessionProperty_CurrentHardwareSampleRate = 0x63687372,    // 'chsr'
};
enum {
  kAudioSessionCategory_AmbientSound = 0x616D6269,
  kAudioSessionCategory_SoloAmbientSound = 0x736F6C6F,
  kAudioSessionCategory_MediaPlayback = 0x6D656469,
};

typedef void (*AudioSessionInterruptionListener)(void *inClientData, UInt32 inInterruptionState);
typedef void (*AudioSessionPropertyListener)(void *inClientData, AudioSessionPropertyID inID,
                                             UInt32 inDataSize, const void *inData);
typedef void (*AudioServicesSystemSoundCompletionProc)(SystemSoundID ssID, void *clientData);

OSStatus AudioSessionInitialize(CFRunLoopRef inRunLoop, CFStringRef inRunLoopMode,
                                AudioSessionInterruptionListener inInterruptionListener,
                                void *inClientData);
OSStatus AudioSessionSetActive(Boolean active);
OSStatus AudioSessionSetProperty(AudioSessionPropertyID inID, UInt32 inDataSize, const void *inData);
OSStatus AudioSessionGetProperty(AudioSessionPropertyID inID, UInt32 *ioDataSize, void *outData);
OSStatus AudioSessionAddPropertyListener(AudioSessionPropertyID inID,
                                         AudioSessionPropertyListener inProc, void *inClientData);

OSStatus AudioServicesCreateSystemSoundID(CFURLRef inFileURL, SystemSoundID *outSystemSoundID);
OSStatus AudioServicesDisposeSystemSoundID(SystemSoundID inSystemSoundID);
void AudioServicesPlaySystemSound(SystemSoundID inSystemSoundID);
void AudioServicesPlayAlertSound(SystemSoundID inSystemSoundID);
OSStatus AudioServicesAddSystemSoundCompletion(SystemSoundID inSystemSoundID, CFRunLoopRef inRunLoop,
                                               CFStringRef inRunLoopMode,
                                               AudioServicesSystemSoundCompletionProc inCompletionRoutine,
                                               void *inClientData);
void AudioServicesRemoveSystemSoundCompletion(SystemSoundID inSystemSoundID);

#ifdef __cplusplus
}
#endif

#endif
