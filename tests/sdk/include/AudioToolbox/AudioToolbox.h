// System sounds, the C audio session, audio files, ExtAudioFile and audio converters; audio
// queues and audio units with their graphs come with it.
#ifndef VH_AUDIOTOOLBOX_H
#define VH_AUDIOTOOLBOX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Declares the C interfaces for short system sounds, the audio session, and reading, writing,
// parsing and converting audio data. Encoded audio flows as packets from an audio file or file
// stream, with a format description and often a magic cookie, into a converter or an audio queue;
// ExtAudioFile joins file access and conversion behind calls counted in frames. Handles come from
// open, new or create calls and are given back to the matching close or dispose call. The queue
// and unit headers are included last, after the shared structs and their guard have been defined.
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

// A ready-made sound ID, so it can be played without AudioServicesCreateSystemSoundID.
enum { kSystemSoundID_Vibrate = 0x00000FFF };
// Property IDs are four ASCII characters packed high byte first, so 'acat' is 61 63 61 74; the
// value's type depends on the ID.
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
// Unlike an audio queue listener, this one receives the new value directly; inData is to be read
// according to inID and inDataSize.
typedef void (*AudioSessionPropertyListener)(void *inClientData, AudioSessionPropertyID inID,
                                             UInt32 inDataSize, const void *inData);
typedef void (*AudioServicesSystemSoundCompletionProc)(SystemSoundID ssID, void *clientData);

// Has to succeed before the other session calls are used. The run loop and mode decide where the
// interruption listener is called; null selects the main run loop and default mode.
OSStatus AudioSessionInitialize(CFRunLoopRef inRunLoop, CFStringRef inRunLoopMode,
                                AudioSessionInterruptionListener inInterruptionListener,
                                void *inClientData);
OSStatus AudioSessionSetActive(Boolean active);
OSStatus AudioSessionSetProperty(AudioSessionPropertyID inID, UInt32 inDataSize, const void *inData);
// The size pointer precedes the data pointer. Set ioDataSize to the size of the destination first,
// for example 4 for a UInt32 property.
OSStatus AudioSessionGetProperty(AudioSessionPropertyID inID, UInt32 *ioDataSize, void *outData);
OSStatus AudioSessionAddPropertyListener(AudioSessionPropertyID inID,
                                         AudioSessionPropertyListener inProc, void *inClientData);

OSStatus AudioSessionGetPropertySize(AudioSessionPropertyID inID, UInt32 *outDataSize);
// Takes no procedure, so it cannot single out one of several listeners on a property; the variant
// below matches procedure and user data.
OSStatus AudioSessionRemovePropertyListener(AudioSessionPropertyID inID);
OSStatus AudioSessionRemovePropertyListenerWithUserData(AudioSessionPropertyID inID,
                                                        AudioSessionPropertyListener inProc, void *inClientData);
OSStatus AudioSessionSetActiveWithFlags(Boolean active, UInt32 inFlags);
// Has an effect only when passed with active equal to 0, since it tells interrupted sessions that
// they may resume.
enum { kAudioSessionSetActiveFlag_NotifyOthersOnDeactivation = 1 << 0 };

typedef UInt32 AudioServicesPropertyID;
// For both properties the specifier is a SystemSoundID, so inSpecifierSize is 4, and the value is
// a UInt32 used as a flag.
enum {
  kAudioServicesPropertyIsUISound = 0x69737569,                     // 'isui'
  kAudioServicesPropertyCompletePlaybackIfAppDies = 0x69666469,     // 'ifdi'
};
OSStatus AudioServicesGetPropertyInfo(AudioServicesPropertyID inPropertyID, UInt32 inSpecifierSize,
                                      const void *inSpecifier, UInt32 *outPropertyDataSize,
                                      Boolean *outWritable);
OSStatus AudioServicesGetProperty(AudioServicesPropertyID inPropertyID, UInt32 inSpecifierSize,
                                  const void *inSpecifier, UInt32 *ioPropertyDataSize, void *outPropertyData);
OSStatus AudioServicesSetProperty(AudioServicesPropertyID inPropertyID, UInt32 inSpecifierSize,
                                  const void *inSpecifier, UInt32 inPropertyDataSize, const void *inPropertyData);
// The ID written to outSystemSoundID holds resources until AudioServicesDisposeSystemSoundID is
// called, and is meaningful only if the result is 0.
OSStatus AudioServicesCreateSystemSoundID(CFURLRef inFileURL, SystemSoundID *outSystemSoundID);
OSStatus AudioServicesDisposeSystemSoundID(SystemSoundID inSystemSoundID);
// Returns before the sound has finished and reports no status; use a completion routine to learn
// when it ends, for instance before disposing of the ID.
void AudioServicesPlaySystemSound(SystemSoundID inSystemSoundID);
void AudioServicesPlayAlertSound(SystemSoundID inSystemSoundID);
// The routine is called on the given run loop and mode, which must therefore be running for the
// completion to arrive.
OSStatus AudioServicesAddSystemSoundCompletion(SystemSoundID inSystemSoundID, CFRunLoopRef inRunLoop,
                                               CFStringRef inRunLoopMode,
                                               AudioServicesSystemSoundCompletionProc inCompletionRoutine,
                                               void *inClientData);
void AudioServicesRemoveSystemSoundCompletion(SystemSoundID inSystemSoundID);

// ---- audio formats, files, ExtAudioFile, converters ----
typedef int64_t SInt64;
// The fixed-width aliases keep struct layouts the same on 32-bit and 64-bit targets, apart from
// the structs that hold pointers.
typedef int32_t SInt32;
typedef uint64_t UInt64;
typedef uint16_t UInt16;
typedef int16_t SInt16;
typedef UInt32 AudioFormatID;
typedef UInt32 AudioFormatFlags;
typedef UInt32 AudioFileTypeID;
typedef UInt32 AudioFilePropertyID;
typedef UInt32 ExtAudioFilePropertyID;
typedef UInt32 AudioConverterPropertyID;

#ifndef VH_CORE_AUDIO_TYPES
#define VH_CORE_AUDIO_TYPES
// Same layout as the version in AudioQueue.h, because AudioFormatID and AudioFormatFlags are both
// UInt32; the two must be changed together, since the guard lets whichever header comes first win.
typedef struct AudioStreamBasicDescription {
  Float64 mSampleRate;
  AudioFormatID mFormatID;
  AudioFormatFlags mFormatFlags;
  UInt32 mBytesPerPacket;
  UInt32 mFramesPerPacket;
  // For non-interleaved PCM this counts one channel only: 32-bit float stereo gives 4 here,
  // against 8 when interleaved.
  UInt32 mBytesPerFrame;
  UInt32 mChannelsPerFrame;
  UInt32 mBitsPerChannel;
  UInt32 mReserved;
} AudioStreamBasicDescription;

typedef struct AudioStreamPacketDescription {
  SInt64 mStartOffset;
  // Zero when the stream format already gives a constant mFramesPerPacket.
  UInt32 mVariableFramesInPacket;
  UInt32 mDataByteSize;
} AudioStreamPacketDescription;
#endif

// Interleaved stereo uses one of these with 2 channels; non-interleaved stereo uses two with 1
// channel each.
typedef struct AudioBuffer {
  UInt32 mNumberChannels;
  // Room in mData on the way into a reading call and bytes delivered on the way out, so reset it
  // before reusing the buffer or later reads see a shrunken capacity.
  UInt32 mDataByteSize;
  void *mData;
} AudioBuffer;

typedef struct AudioBufferList {
  UInt32 mNumberBuffers;
  // A variable-length tail: allocate offsetof(AudioBufferList, mBuffers) plus mNumberBuffers times
  // sizeof(AudioBuffer). With 8-byte pointers two buffers need 8 + 2 * 16 = 40 bytes, while sizeof
  // the list is only 24.
  AudioBuffer mBuffers[1];
} AudioBufferList;

// The three counts add up to the frames in all packets. With 1024-frame packets, 2112 priming and
// 44100 valid frames need 46 packets, or 47104 frames, which leaves 892 remainder frames.
typedef struct AudioFilePacketTableInfo {
  SInt64 mNumberValidFrames;
  SInt32 mPrimingFrames;
  SInt32 mRemainderFrames;
} AudioFilePacketTableInfo;

// Used with the 'frpk' and 'pkfr' properties: the caller fills in one side and the file fills in
// the other. At 1024 frames per packet, frame 5000 is packet 4 with offset 904, since 4 * 1024 +
// 904 = 5000.
typedef struct AudioFramePacketTranslation {
  SInt64 mFrame;
  SInt64 mPacket;
  UInt32 mFrameOffsetInPacket;
} AudioFramePacketTranslation;

typedef struct AudioChannelLayout {
  UInt32 mChannelLayoutTag;
  UInt32 mChannelBitmap;
  UInt32 mNumberChannelDescriptions;
} AudioChannelLayout;

enum {
  kAudioFormatLinearPCM = 0x6C70636D,       // 'lpcm'
  kAudioFormatAppleIMA4 = 0x696D6134,       // 'ima4'
  kAudioFormatMPEG4AAC = 0x61616320,        // 'aac '
  kAudioFormatMPEGLayer3 = 0x2E6D7033,      // '.mp3'
};
// Flags combine with bitwise or: packed signed 16-bit PCM is 4 | 8 = 12, and packed
// non-interleaved float is 1 | 8 | 32 = 41. Without the big-endian bit samples are little-endian.
// The kLinearPCM names repeat the same bits.
enum {
  kAudioFormatFlagIsFloat = 1 << 0,
  kAudioFormatFlagIsBigEndian = 1 << 1,
  kAudioFormatFlagIsSignedInteger = 1 << 2,
  kAudioFormatFlagIsPacked = 1 << 3,
  kAudioFormatFlagIsNonInterleaved = 1 << 5,
  kLinearPCMFormatFlagIsFloat = 1 << 0,
  kLinearPCMFormatFlagIsBigEndian = 1 << 1,
  kLinearPCMFormatFlagIsSignedInteger = 1 << 2,
  kLinearPCMFormatFlagIsPacked = 1 << 3,
  kLinearPCMFormatFlagIsNonInterleaved = 1 << 5,
};
// These name the container, not the encoding inside it; a CAF file, for example, may hold PCM or
// AAC.
enum {
  kAudioFileCAFType = 0x63616666,   // 'caff'
  kAudioFileWAVEType = 0x57415645,  // 'WAVE'
  kAudioFileAIFFType = 0x41494646,  // 'AIFF'
  kAudioFileM4AType = 0x6D346166,   // 'm4af'
  kAudioFileMPEG4Type = 0x6D703466, // 'mp4f'
  kAudioFileMP3Type = 0x4D504733,   // 'MPG3'
};
// Errors may be negative numbers or positive packed characters, so test a result against 0 rather
// than for being negative.
enum {
  kAudioFileReadPermission = 1,
  kAudioFileEndOfFileError = -39,
  kAudioFileFileNotFoundError = -43,
  kAudioFileUnsupportedFileTypeError = 0x7479703F,  // 'typ?'
  kAudioFileUnsupportedPropertyError = 0x7074793F,  // 'pty?'
  kAudioFileBadPropertySizeError = 0x2173697A,      // '!siz'
  kAudioFileInvalidFileError = 0x64746121,          // 'dta!'
  kAudioFileUnspecifiedError = 0x7768743F,          // 'wht?'
};
// Several codes recur in other property sets, such as 'ffmt' for ExtAudioFile and file streams, so
// an ID has meaning only together with the function family it is passed to.
enum {
  kAudioFilePropertyFileFormat = 0x66666D74,             // 'ffmt'
  kAudioFilePropertyDataFormat = 0x64666D74,             // 'dfmt'
  kAudioFilePropertyMagicCookieData = 0x6D676963,        // 'mgic'
  kAudioFilePropertyAudioDataByteCount = 0x62636E74,     // 'bcnt'
  kAudioFilePropertyAudioDataPacketCount = 0x70636E74,   // 'pcnt'
  kAudioFilePropertyMaximumPacketSize = 0x70737A65,      // 'psze'
  kAudioFilePropertyDataOffset = 0x646F6666,             // 'doff'
  kAudioFilePropertyChannelLayout = 0x636D6170,          // 'cmap'
  kAudioFilePropertyPacketTableInfo = 0x706E666F,        // 'pnfo'
  kAudioFilePropertyPacketSizeUpperBound = 0x706B7562,   // 'pkub'
  kAudioFilePropertyEstimatedDuration = 0x65647572,      // 'edur'
  kAudioFilePropertyBitRate = 0x62726174,                // 'brat'
  kAudioFilePropertyFrameToPacket = 0x6672706B,          // 'frpk'
  kAudioFilePropertyPacketToFrame = 0x706B6672,          // 'pkfr'
  kAudioFilePropertyIsOptimized = 0x6F70746D,            // 'optm'
  kAudioFilePropertyInfoDictionary = 0x696E666F,         // 'info'
};
// The file format describes what is stored, the client format what the caller reads or writes;
// when they differ, ExtAudioFile converts between them.
enum {
  kExtAudioFileProperty_FileDataFormat = 0x66666D74,     // 'ffmt'
  kExtAudioFileProperty_ClientDataFormat = 0x63666D74,   // 'cfmt'
  kExtAudioFileProperty_FileLengthFrames = 0x2366726D,   // '#frm'
};
enum {
  kAudioConverterDecompressionMagicCookie = 0x646D6763,  // 'dmgc'
  kAudioConverterErr_FormatNotSupported = 0x666D743F,    // 'fmt?'
  kAudioConverterErr_PropertyNotSupported = 0x70726F70,  // 'prop'
};

typedef struct OpaqueAudioFileID *AudioFileID;
typedef struct OpaqueExtAudioFile *ExtAudioFileRef;
typedef struct OpaqueAudioConverter *AudioConverterRef;

// Reads up to requestCount bytes at the absolute position inPosition and stores the number
// obtained in actualCount, which may be smaller near the end of the data.
typedef OSStatus (*AudioFile_ReadProc)(void *inClientData, SInt64 inPosition, UInt32 requestCount,
                                       void *buffer, UInt32 *actualCount);
typedef OSStatus (*AudioFile_WriteProc)(void *inClientData, SInt64 inPosition, UInt32 requestCount,
                                        const void *buffer, UInt32 *actualCount);
typedef SInt64 (*AudioFile_GetSizeProc)(void *inClientData);
typedef OSStatus (*AudioFile_SetSizeProc)(void *inClientData, SInt64 inSize);

// The type hint helps when the type cannot be told from the file itself; 0 gives no hint.
OSStatus AudioFileOpenURL(CFURLRef inFileRef, signed char inPermissions, AudioFileTypeID inFileTypeHint,
                          AudioFileID *outAudioFile);
// The same inClientData reaches all four callbacks, so it must stay valid until AudioFileClose.
OSStatus AudioFileOpenWithCallbacks(void *inClientData, AudioFile_ReadProc inReadFunc,
                                    AudioFile_WriteProc inWriteFunc, AudioFile_GetSizeProc inGetSizeFunc,
                                    AudioFile_SetSizeProc inSetSizeFunc, AudioFileTypeID inFileTypeHint,
                                    AudioFileID *outAudioFile);
OSStatus AudioFileClose(AudioFileID inAudioFile);
// isWritable is a UInt32 pointer here but a Boolean pointer in the ExtAudioFile, converter and
// stream counterparts; passing the wrong one changes how many bytes are written.
OSStatus AudioFileGetPropertyInfo(AudioFileID inAudioFile, AudioFilePropertyID inPropertyID,
                                  UInt32 *outDataSize, UInt32 *isWritable);
// For variable-length values such as the magic cookie, ask AudioFileGetPropertyInfo for the size
// and allocate that much first.
OSStatus AudioFileGetProperty(AudioFileID inAudioFile, AudioFilePropertyID inPropertyID, UInt32 *ioDataSize,
                              void *outPropertyData);
// Positions count from the start of the audio data, not the start of the file, so header bytes are
// excluded.
OSStatus AudioFileReadBytes(AudioFileID inAudioFile, Boolean inUseCache, SInt64 inStartingByte,
                            UInt32 *ioNumBytes, void *outBuffer);
// outNumBytes is output only, so the call is not told the buffer's size: allow ioNumPackets times
// the maximum packet size, for example 32 * 1536 = 49152 bytes.
OSStatus AudioFileReadPackets(AudioFileID inAudioFile, Boolean inUseCache, UInt32 *outNumBytes,
                              AudioStreamPacketDescription *outPacketDescriptions, SInt64 inStartingPacket,
                              UInt32 *ioNumPackets, void *outBuffer);
// Here ioNumBytes is also an input giving the buffer's capacity, so fewer packets than requested
// may return when the buffer fills up first.
OSStatus AudioFileReadPacketData(AudioFileID inAudioFile, Boolean inUseCache, UInt32 *ioNumBytes,
                                 AudioStreamPacketDescription *outPacketDescriptions, SInt64 inStartingPacket,
                                 UInt32 *ioNumPackets, void *outBuffer);

OSStatus ExtAudioFileOpenURL(CFURLRef inURL, ExtAudioFileRef *outExtAudioFile);
OSStatus ExtAudioFileDispose(ExtAudioFileRef inExtAudioFile);
// inStreamDesc is the format stored in the file; set the client format property afterwards if the
// samples to be written differ from it.
OSStatus ExtAudioFileCreateWithURL(CFURLRef inURL, AudioFileTypeID inFileType,
                                   const AudioStreamBasicDescription *inStreamDesc,
                                   const AudioChannelLayout *inChannelLayout, UInt32 inFlags,
                                   ExtAudioFileRef *outExtAudioFile);
// The wrapped AudioFileID must stay open while the wrapper is in use, and disposing of the wrapper
// does not close it.
OSStatus ExtAudioFileWrapAudioFileID(AudioFileID inFileID, Boolean inForWriting, ExtAudioFileRef *outExtAudioFile);
OSStatus ExtAudioFileWrite(ExtAudioFileRef inExtAudioFile, UInt32 inNumberFrames, const AudioBufferList *ioData);
// Call it once with 0 frames and a null list before using it from a real-time thread, so that its
// buffers are allocated ahead of time.
OSStatus ExtAudioFileWriteAsync(ExtAudioFileRef inExtAudioFile, UInt32 inNumberFrames, const AudioBufferList *ioData);
// The offset is in frames at the file's sample rate, not the client's: one second into a 44100 Hz
// file is 44100 even if the client reads at 22050 Hz.
OSStatus ExtAudioFileSeek(ExtAudioFileRef inExtAudioFile, SInt64 inFrameOffset);
OSStatus ExtAudioFileTell(ExtAudioFileRef inExtAudioFile, SInt64 *outFrameOffset);
OSStatus ExtAudioFileGetPropertyInfo(ExtAudioFileRef inExtAudioFile, ExtAudioFilePropertyID inPropertyID,
                                     UInt32 *outSize, Boolean *outWritable);
OSStatus ExtAudioFileGetProperty(ExtAudioFileRef inExtAudioFile, ExtAudioFilePropertyID inPropertyID,
                                 UInt32 *ioPropertyDataSize, void *outPropertyData);
OSStatus ExtAudioFileSetProperty(ExtAudioFileRef inExtAudioFile, ExtAudioFilePropertyID inPropertyID,
                                 UInt32 inPropertyDataSize, const void *inPropertyData);
// ioNumberFrames is the request on entry and the number delivered on return; success with 0 frames
// means the end of the file.
OSStatus ExtAudioFileRead(ExtAudioFileRef inExtAudioFile, UInt32 *ioNumberFrames, AudioBufferList *ioData);

// Supplies input on demand by pointing ioData at the caller's data and setting the packet count.
// That data must stay valid until the next call of the procedure. Returning 0 with a count of 0
// signals the end of input.
typedef OSStatus (*AudioConverterComplexInputDataProc)(AudioConverterRef inAudioConverter,
                                                       UInt32 *ioNumberDataPackets, AudioBufferList *ioData,
                                                       AudioStreamPacketDescription **outDataPacketDescription,
                                                       void *inUserData);
OSStatus AudioConverterNew(const AudioStreamBasicDescription *inSourceFormat,
                           const AudioStreamBasicDescription *inDestinationFormat,
                           AudioConverterRef *outAudioConverter);
OSStatus AudioConverterDispose(AudioConverterRef inAudioConverter);
// Drops buffered input and history, so use it between unrelated streams or after a seek to keep
// old audio out of the new output.
OSStatus AudioConverterReset(AudioConverterRef inAudioConverter);
OSStatus AudioConverterSetProperty(AudioConverterRef inAudioConverter, AudioConverterPropertyID inPropertyID,
                                   UInt32 inPropertyDataSize, const void *inPropertyData);
// Pulls input through the procedure, possibly several times, until the output is full or input
// ends. ioOutputDataPacketSize counts packets of the destination format, not bytes: room for them
// on entry, the number produced on return.
OSStatus AudioConverterFillComplexBuffer(AudioConverterRef inAudioConverter,
                                         AudioConverterComplexInputDataProc inInputDataProc,
                                         void *inInputDataProcUserData, UInt32 *ioOutputDataPacketSize,
                                         AudioBufferList *outOutputData,
                                         AudioStreamPacketDescription *outPacketDescription);


// ---- writing files, user data, global information ----
enum {
  // A creation flag, not an error like its neighbours; without it, creating a file over an
  // existing one fails.
  kAudioFileFlags_EraseFile = 1,
  kAudioFileFileExistsError = -48,
  kAudioFilePermissionsError = -54,
  // Equals kAudioConverterErr_FormatNotSupported, so a status value alone does not tell which
  // interface failed.
  kAudioFileUnsupportedDataFormatError = 0x666D743F,  // 'fmt?'
  kAudioFileInvalidPacketOffsetError = 0x70636B3F,    // 'pck?'
  kAudioFileInvalidChunkError = 0x63686B3F,           // 'chk?'
  kAudioFileGlobalInfo_ReadableTypes = 0x61667266,    // 'afrf'
  kAudioFileGlobalInfo_WritableTypes = 0x61667766,    // 'afwf'
  kAudioFileGlobalInfo_FileTypeName = 0x66746E6D,     // 'ftnm'
  kAudioFileGlobalInfo_AvailableFormatIDs = 0x666D6964,  // 'fmid'
  kAudioFileGlobalInfo_ExtensionsForType = 0x66657874,   // 'fext'
  kAudioFileGlobalInfo_AllExtensions = 0x616C7874,       // 'alxt'
};
// inFormat fixes the stored data format at creation; the packets written later must match it.
OSStatus AudioFileCreateWithURL(CFURLRef inFileRef, AudioFileTypeID inFileType,
                                const AudioStreamBasicDescription *inFormat, UInt32 inFlags,
                                AudioFileID *outAudioFile);
OSStatus AudioFileInitializeWithCallbacks(void *inClientData, AudioFile_ReadProc inReadFunc,
                                          AudioFile_WriteProc inWriteFunc, AudioFile_GetSizeProc inGetSizeFunc,
                                          AudioFile_SetSizeProc inSetSizeFunc, AudioFileTypeID inFileType,
                                          const AudioStreamBasicDescription *inFormat, UInt32 inFlags,
                                          AudioFileID *outAudioFile);
OSStatus AudioFileWriteBytes(AudioFileID inAudioFile, Boolean inUseCache, SInt64 inStartingByte, UInt32 *ioNumBytes,
                             const void *inBuffer);
// ioNumPackets is the number offered on entry and the number written on return. Variable-size
// packets need inPacketDescriptions; constant-size ones take null.
OSStatus AudioFileWritePackets(AudioFileID inAudioFile, Boolean inUseCache, UInt32 inNumBytes,
                               const AudioStreamPacketDescription *inPacketDescriptions, SInt64 inStartingPacket,
                               UInt32 *ioNumPackets, const void *inBuffer);
OSStatus AudioFileSetProperty(AudioFileID inAudioFile, AudioFilePropertyID inPropertyID, UInt32 inDataSize,
                              const void *inPropertyData);
// Rewrites the file so that its audio data is contiguous and new data can be appended, which can
// be slow for large files.
OSStatus AudioFileOptimize(AudioFileID inAudioFile);
// A file may hold several chunks with the same ID; valid inIndex values for the calls below run
// from 0 to this count minus 1.
OSStatus AudioFileCountUserData(AudioFileID inAudioFile, UInt32 inUserDataID, UInt32 *outNumberItems);
OSStatus AudioFileGetUserDataSize(AudioFileID inAudioFile, UInt32 inUserDataID, UInt32 inIndex,
                                  UInt32 *outUserDataSize);
// Get the size from AudioFileGetUserDataSize first and pass it in ioUserDataSize, which returns
// the bytes copied.
OSStatus AudioFileGetUserData(AudioFileID inAudioFile, UInt32 inUserDataID, UInt32 inIndex, UInt32 *ioUserDataSize,
                              void *outUserData);
OSStatus AudioFileSetUserData(AudioFileID inAudioFile, UInt32 inUserDataID, UInt32 inIndex, UInt32 inUserDataSize,
                              const void *inUserData);
OSStatus AudioFileRemoveUserData(AudioFileID inAudioFile, UInt32 inUserDataID, UInt32 inIndex);
// The specifier narrows the question, for example an AudioFileTypeID when asking for that type's
// name or extensions; properties without one take size 0 and null.
OSStatus AudioFileGetGlobalInfoSize(UInt32 inPropertyID, UInt32 inSpecifierSize, void *inSpecifier,
                                    UInt32 *outDataSize);
OSStatus AudioFileGetGlobalInfo(UInt32 inPropertyID, UInt32 inSpecifierSize, void *inSpecifier, UInt32 *ioDataSize,
                                void *outPropertyData);

// ---- file streams ----
typedef struct OpaqueAudioFileStreamID *AudioFileStreamID;
typedef UInt32 AudioFileStreamPropertyID;
// Mixes property IDs, errors and flags. The two flags at the end share the value 1 but belong to
// different calls: the first is returned by AudioFileStreamSeek, the second is passed to
// AudioFileStreamParseBytes.
enum {
  // Reported once the properties needed to decode are known, which makes its listener call the
  // point at which to create a queue or converter.
  kAudioFileStreamProperty_ReadyToProducePackets = 0x72656479,  // 'redy'
  kAudioFileStreamProperty_FileFormat = 0x66666D74,             // 'ffmt'
  kAudioFileStreamProperty_DataFormat = 0x64666D74,             // 'dfmt'
  kAudioFileStreamProperty_FormatList = 0x666C7374,             // 'flst'
  kAudioFileStreamProperty_MagicCookieData = 0x6D676963,        // 'mgic'
  kAudioFileStreamProperty_AudioDataByteCount = 0x62636E74,     // 'bcnt'
  kAudioFileStreamProperty_AudioDataPacketCount = 0x70636E74,   // 'pcnt'
  kAudioFileStreamProperty_MaximumPacketSize = 0x70737A65,      // 'psze'
  kAudioFileStreamProperty_DataOffset = 0x646F6666,             // 'doff'
  kAudioFileStreamError_UnsupportedFileType = 0x7479703F,       // 'typ?'
  kAudioFileStreamError_UnsupportedProperty = 0x7074793F,       // 'pty?'
  kAudioFileStreamError_ValueUnknown = 0x756E6B3F,              // 'unk?'
  kAudioFileStreamSeekFlag_OffsetIsEstimated = 1,
  kAudioFileStreamParseFlag_Discontinuity = 1,
};
typedef void (*AudioFileStream_PropertyListenerProc)(void *inClientData, AudioFileStreamID inAudioFileStream,
                                                     AudioFileStreamPropertyID inPropertyID, UInt32 *ioFlags);
// inPacketDescriptions is null for constant-size packets. The data belongs to the caller of
// AudioFileStreamParseBytes, so copy what must outlast the callback.
typedef void (*AudioFileStream_PacketsProc)(void *inClientData, UInt32 inNumberBytes, UInt32 inNumberPackets,
                                            const void *inInputData,
                                            AudioStreamPacketDescription *inPacketDescriptions);
// Opens a parser with no data source; both callbacks are driven by the bytes later given to
// AudioFileStreamParseBytes.
OSStatus AudioFileStreamOpen(void *inClientData, AudioFileStream_PropertyListenerProc inPropertyListenerProc,
                             AudioFileStream_PacketsProc inPacketsProc, AudioFileTypeID inFileTypeHint,
                             AudioFileStreamID *outAudioFileStream);
// Chunks may split packets anywhere, since the parser keeps an incomplete packet until the rest
// arrives. Pass consecutive bytes in order, and the discontinuity flag after a jump.
OSStatus AudioFileStreamParseBytes(AudioFileStreamID inAudioFileStream, UInt32 inDataByteSize, const void *inData,
                                   UInt32 inFlags);
// Only computes where the packet lies; the caller must fetch data from that byte offset. Check
// ioFlags, as the offset may be an estimate for variable-size packets.
OSStatus AudioFileStreamSeek(AudioFileStreamID inAudioFileStream, SInt64 inPacketOffset, SInt64 *outDataByteOffset,
                             UInt32 *ioFlags);
OSStatus AudioFileStreamGetPropertyInfo(AudioFileStreamID inAudioFileStream, AudioFileStreamPropertyID inPropertyID,
                                        UInt32 *outPropertyDataSize, Boolean *outWritable);
OSStatus AudioFileStreamGetProperty(AudioFileStreamID inAudioFileStream, AudioFileStreamPropertyID inPropertyID,
                                    UInt32 *ioPropertyDataSize, void *outPropertyData);
OSStatus AudioFileStreamSetProperty(AudioFileStreamID inAudioFileStream, AudioFileStreamPropertyID inPropertyID,
                                    UInt32 inPropertyDataSize, const void *inPropertyData);
OSStatus AudioFileStreamClose(AudioFileStreamID inAudioFileStream);

// ---- more of converters, and formats ----
enum {
  kAudioConverterCurrentInputStreamDescription = 0x61636964,   // 'acid'
  kAudioConverterCurrentOutputStreamDescription = 0x61636F64,  // 'acod'
  // The same UInt32 goes both ways: an input size in bytes on entry, the resulting output size on
  // return. From 16-bit to 32-bit samples at one rate, 200 becomes 400.
  kAudioConverterPropertyCalculateOutputBufferSize = 0x636F6273,  // 'cobs'
  kAudioConverterPrimeInfo = 0x7072696D,                       // 'prim'
  kAudioFormatProperty_FormatInfo = 0x666D7469,                // 'fmti'
  kAudioFormatProperty_FormatName = 0x666E616D,                // 'fnam'
  kAudioFormatProperty_FormatIsVBR = 0x66766272,               // 'fvbr'
  kAudioFormatProperty_DecodeFormatIDs = 0x61636966,           // 'acif'
  kAudioFormatProperty_EncodeFormatIDs = 0x61636F66,           // 'acof'
  kAudioFormatProperty_ID3TagSize = 0x69643373,                // 'id3s'
  kAudioFormatUnsupportedPropertyError = 0x70726F70,           // 'prop'
};
// Identifies one codec by three codes; an array of these tells AudioConverterNewSpecific which
// codecs it may choose from.
typedef struct AudioClassDescription {
  UInt32 mType, mSubType, mManufacturer;
} AudioClassDescription;
OSStatus AudioConverterNewSpecific(const AudioStreamBasicDescription *inSourceFormat,
                                   const AudioStreamBasicDescription *inDestinationFormat,
                                   UInt32 inNumberClassDescriptions, const AudioClassDescription *inClassDescriptions,
                                   AudioConverterRef *outAudioConverter);
// Suits only conversions with a fixed ratio of input to output bytes; changes of sample rate or
// variable-size packets need AudioConverterFillComplexBuffer.
OSStatus AudioConverterConvertBuffer(AudioConverterRef inAudioConverter, UInt32 inInputDataSize,
                                     const void *inInputData, UInt32 *ioOutputDataSize, void *outOutputData);
// Sized in frames and taking buffer lists, so it can handle non-interleaved PCM, but likewise
// without a change of sample rate.
OSStatus AudioConverterConvertComplexBuffer(AudioConverterRef inAudioConverter, UInt32 inNumberPCMFrames,
                                            const AudioBufferList *inInputData, AudioBufferList *outOutputData);
OSStatus AudioConverterGetPropertyInfo(AudioConverterRef inAudioConverter, AudioConverterPropertyID inPropertyID,
                                       UInt32 *outSize, Boolean *outWritable);
OSStatus AudioConverterGetProperty(AudioConverterRef inAudioConverter, AudioConverterPropertyID inPropertyID,
                                   UInt32 *ioPropertyDataSize, void *outPropertyData);
OSStatus AudioFormatGetPropertyInfo(UInt32 inPropertyID, UInt32 inSpecifierSize, const void *inSpecifier,
                                    UInt32 *outPropertyDataSize);
// For 'fmti' the output struct is also an input: set mFormatID and whatever else is known in an
// AudioStreamBasicDescription, and the call fills in the remaining fields it can derive.
OSStatus AudioFormatGetProperty(UInt32 inPropertyID, UInt32 inSpecifierSize, const void *inSpecifier,
                                UInt32 *ioPropertyDataSize, void *outPropertyData);

#ifdef __cplusplus
}
#endif

#include <AudioToolbox/AudioQueue.h>
#include <AudioUnit/AudioUnit.h>
#endif
