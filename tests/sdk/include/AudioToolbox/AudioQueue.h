// Audio queue output.
#ifndef VH_AUDIOQUEUE_H
#define VH_AUDIOQUEUE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Declares the C interface for playing and recording audio through a queue of buffers. A client
// describes the format, creates a queue with a callback, allocates buffers from it, fills and
// enqueues them, then starts the queue. The callback hands buffers back for reuse until the queue
// is stopped and disposed. The scalar typedefs repeat those of AudioToolbox.h, which compiles only
// while both name the same types; the shared structs sit behind a common guard because a struct
// body cannot be repeated.
typedef int32_t OSStatus;
typedef uint32_t UInt32;
typedef int64_t SInt64;
typedef uint64_t UInt64;
typedef unsigned char Boolean;
typedef double Float64;
typedef float Float32;
typedef struct __CFRunLoop *CFRunLoopRef;
#ifndef _VH_CFSTRINGREF_DEFINED
#define _VH_CFSTRINGREF_DEFINED
typedef const struct __CFString *CFStringRef;
#endif

#ifndef VH_CORE_AUDIO_TYPES
#define VH_CORE_AUDIO_TYPES
// The size fields must agree: interleaved 16-bit stereo PCM has 2 channels of 2 bytes, so 4 bytes
// per frame and, at 1 frame per packet, 4 bytes per packet.
typedef struct AudioStreamBasicDescription {
  Float64 mSampleRate;
  UInt32 mFormatID;
  UInt32 mFormatFlags;
  // Zero when packet sizes vary; the sizes then come from packet descriptions.
  UInt32 mBytesPerPacket;
  UInt32 mFramesPerPacket;
  UInt32 mBytesPerFrame;
  UInt32 mChannelsPerFrame;
  UInt32 mBitsPerChannel;
  UInt32 mReserved;
} AudioStreamBasicDescription;

typedef struct AudioStreamPacketDescription {
  // Counted in bytes from the start of the accompanying data: packets of 300 and 420 bytes start
  // at 0 and 300.
  SInt64 mStartOffset;
  UInt32 mVariableFramesInPacket;
  UInt32 mDataByteSize;
} AudioStreamPacketDescription;
#endif

typedef struct SMPTETime {
  int16_t mSubframes;
  int16_t mSubframeDivisor;
  UInt32 mCounter;
  UInt32 mType;
  UInt32 mFlags;
  int16_t mHours;
  int16_t mMinutes;
  int16_t mSeconds;
  int16_t mFrames;
} SMPTETime;

typedef struct AudioTimeStamp {
  Float64 mSampleTime;
  UInt64 mHostTime;
  Float64 mRateScalar;
  UInt64 mWordClockTime;
  SMPTETime mSMPTETime;
  // Tells which of the time fields above hold valid values, so test it before reading one of them.
  UInt32 mFlags;
  UInt32 mReserved;
} AudioTimeStamp;

// The const members are fixed when the queue allocates the buffer, so the struct cannot be
// assigned as a whole; clients work through the pointer they are given.
typedef struct AudioQueueBuffer {
  const UInt32 mAudioDataBytesCapacity;
  void *const mAudioData;
  // For output, the client sets this to the bytes it actually wrote, at most
  // mAudioDataBytesCapacity, before enqueuing.
  UInt32 mAudioDataByteSize;
  void *mUserData;
  const UInt32 mPacketDescriptionCapacity;
  AudioStreamPacketDescription *const mPacketDescriptions;
  UInt32 mPacketDescriptionCount;
} AudioQueueBuffer;

typedef AudioQueueBuffer *AudioQueueBufferRef;
typedef struct OpaqueAudioQueue *AudioQueueRef;
typedef struct OpaqueAudioQueueTimeline *AudioQueueTimelineRef;
typedef UInt32 AudioQueuePropertyID;
typedef UInt32 AudioQueueParameterID;
typedef Float32 AudioQueueParameterValue;

typedef struct AudioQueueParameterEvent {
  AudioQueueParameterID mID;
  AudioQueueParameterValue mValue;
} AudioQueueParameterEvent;

// Left incomplete because it is used here only through a pointer; AudioToolbox.h supplies the
// body.
typedef struct AudioChannelLayout AudioChannelLayout;

enum {
  kAudioQueueErr_InvalidBuffer = -66687,
};
// Each code packs four ASCII characters, high byte first: 'aqrn' is 61 71 72 6E.
enum {
  kAudioQueueProperty_IsRunning = 0x6171726E,              // 'aqrn'
  kAudioQueueProperty_StreamDescription = 0x61716674,      // 'aqft'
  kAudioQueueProperty_MagicCookie = 0x61716D63,            // 'aqmc'
  kAudioQueueProperty_ChannelLayout = 0x6171636C,          // 'aqcl'
  kAudioQueueDeviceProperty_SampleRate = 0x61717372,       // 'aqsr'
  kAudioQueueDeviceProperty_NumberChannels = 0x61716463,   // 'aqdc'
};
enum {
  kAudioQueueParam_Volume = 1,
  kAudioQueueParam_Pan = 13,
};

// Runs when the queue has finished with inBuffer, which may then be refilled and enqueued again;
// playback runs dry if no buffers come back.
typedef void (*AudioQueueOutputCallback)(void *inUserData, AudioQueueRef inAQ, AudioQueueBufferRef inBuffer);
// Delivers a recorded buffer; it must be enqueued again after its data is consumed, or the queue
// runs out of space to record into.
typedef void (*AudioQueueInputCallback)(void *inUserData, AudioQueueRef inAQ, AudioQueueBufferRef inBuffer,
                                        const AudioTimeStamp *inStartTime, UInt32 inNumberPacketDescriptions,
                                        const AudioStreamPacketDescription *inPacketDescs);
// Carries only the property ID, so the listener has to call AudioQueueGetProperty to learn the new
// value.
typedef void (*AudioQueuePropertyListenerProc)(void *inUserData, AudioQueueRef inAQ, AudioQueuePropertyID inID);

// With a null run loop the callback runs on a thread owned by the queue, so state shared with
// inUserData needs synchronising.
OSStatus AudioQueueNewOutput(const AudioStreamBasicDescription *inFormat, AudioQueueOutputCallback inCallbackProc,
                             void *inUserData, CFRunLoopRef inCallbackRunLoop, CFStringRef inCallbackRunLoopMode,
                             UInt32 inFlags, AudioQueueRef *outAQ);
OSStatus AudioQueueNewInput(const AudioStreamBasicDescription *inFormat, AudioQueueInputCallback inCallbackProc,
                            void *inUserData, CFRunLoopRef inCallbackRunLoop, CFStringRef inCallbackRunLoopMode,
                            UInt32 inFlags, AudioQueueRef *outAQ);
// Also frees the buffers belonging to the queue, so their pointers must not be used afterwards.
OSStatus AudioQueueDispose(AudioQueueRef inAQ, Boolean inImmediate);
OSStatus AudioQueueAllocateBuffer(AudioQueueRef inAQ, UInt32 inBufferByteSize, AudioQueueBufferRef *outBuffer);
// Needed for variable-size packets: it reserves room for inNumberPacketDescriptions entries inside
// the buffer as well as the audio bytes.
OSStatus AudioQueueAllocateBufferWithPacketDescriptions(AudioQueueRef inAQ, UInt32 inBufferByteSize,
                                                        UInt32 inNumberPacketDescriptions,
                                                        AudioQueueBufferRef *outBuffer);
OSStatus AudioQueueFreeBuffer(AudioQueueRef inAQ, AudioQueueBufferRef inBuffer);
// Constant-size packets take a count of 0 and null descriptions; variable-size ones need one
// description per packet.
OSStatus AudioQueueEnqueueBuffer(AudioQueueRef inAQ, AudioQueueBufferRef inBuffer, UInt32 inNumPacketDescs,
                                 const AudioStreamPacketDescription *inPacketDescs);
// Trims are in frames, not bytes, and the parameter events apply to this buffer alone.
OSStatus AudioQueueEnqueueBufferWithParameters(AudioQueueRef inAQ, AudioQueueBufferRef inBuffer,
                                               UInt32 inNumPacketDescs,
                                               const AudioStreamPacketDescription *inPacketDescs,
                                               UInt32 inTrimFramesAtStart, UInt32 inTrimFramesAtEnd,
                                               UInt32 inNumParamValues,
                                               const AudioQueueParameterEvent *inParamValues,
                                               const AudioTimeStamp *inStartTime,
                                               AudioTimeStamp *outActualStartTime);
// A null start time means as soon as possible.
OSStatus AudioQueueStart(AudioQueueRef inAQ, const AudioTimeStamp *inStartTime);
// A nonzero inImmediate stops at once; zero lets buffers already enqueued finish, so the queue is
// still running when the call returns.
OSStatus AudioQueueStop(AudioQueueRef inAQ, Boolean inImmediate);
OSStatus AudioQueuePause(AudioQueueRef inAQ);
OSStatus AudioQueuePrime(AudioQueueRef inAQ, UInt32 inNumberOfFramesToPrepare, UInt32 *outNumberOfFramesPrepared);
OSStatus AudioQueueReset(AudioQueueRef inAQ);
OSStatus AudioQueueFlush(AudioQueueRef inAQ);
OSStatus AudioQueueCreateTimeline(AudioQueueRef inAQ, AudioQueueTimelineRef *outTimeline);
OSStatus AudioQueueDisposeTimeline(AudioQueueRef inAQ, AudioQueueTimelineRef inTimeline);
OSStatus AudioQueueGetCurrentTime(AudioQueueRef inAQ, AudioQueueTimelineRef inTimeline, AudioTimeStamp *outTimeStamp,
                                  Boolean *outTimelineDiscontinuity);
OSStatus AudioQueueDeviceGetCurrentTime(AudioQueueRef inAQ, AudioTimeStamp *outTimeStamp);
OSStatus AudioQueueDeviceTranslateTime(AudioQueueRef inAQ, const AudioTimeStamp *inTime, AudioTimeStamp *outTime);
OSStatus AudioQueueDeviceGetNearestStartTime(AudioQueueRef inAQ, AudioTimeStamp *ioRequestedStartTime, UInt32 inFlags);
OSStatus AudioQueueAddPropertyListener(AudioQueueRef inAQ, AudioQueuePropertyID inID,
                                       AudioQueuePropertyListenerProc inProc, void *inUserData);
// The ID, procedure and user data must match those given when the listener was added.
OSStatus AudioQueueRemovePropertyListener(AudioQueueRef inAQ, AudioQueuePropertyID inID,
                                          AudioQueuePropertyListenerProc inProc, void *inUserData);
// The data pointer comes before the size here, the reverse of AudioFileGetProperty. On entry
// ioDataSize holds the room available, on return the bytes written.
OSStatus AudioQueueGetProperty(AudioQueueRef inAQ, AudioQueuePropertyID inID, void *outData, UInt32 *ioDataSize);
OSStatus AudioQueueGetPropertySize(AudioQueueRef inAQ, AudioQueuePropertyID inID, UInt32 *outDataSize);
OSStatus AudioQueueSetProperty(AudioQueueRef inAQ, AudioQueuePropertyID inID, const void *inData, UInt32 inDataSize);
OSStatus AudioQueueGetParameter(AudioQueueRef inAQ, AudioQueueParameterID inParamID,
                                AudioQueueParameterValue *outValue);
OSStatus AudioQueueSetParameter(AudioQueueRef inAQ, AudioQueueParameterID inParamID,
                                AudioQueueParameterValue inValue);
// Switches the queue to rendering into client buffers, and has to precede AudioQueueOfflineRender.
OSStatus AudioQueueSetOfflineRenderFormat(AudioQueueRef inAQ, const AudioStreamBasicDescription *inFormat,
                                          const AudioChannelLayout *inLayout);
OSStatus AudioQueueOfflineRender(AudioQueueRef inAQ, const AudioTimeStamp *inTimestamp,
                                 AudioQueueBufferRef ioBuffer, UInt32 inNumberFrames);

#ifdef __cplusplus
}
#endif

#endif
