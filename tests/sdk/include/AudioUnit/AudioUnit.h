// Audio components, audio units, their rendering and audio unit graphs.
#ifndef VH_AUDIOUNIT_H
#define VH_AUDIOUNIT_H

#include <AudioToolbox/AudioToolbox.h>

#ifdef __cplusplus
extern "C" {
#endif

// Declares the C interface for finding audio components, running them as audio units and wiring
// several units into a graph. A description goes to AudioComponentFindNext, the component found
// goes to AudioComponentInstanceNew, and the resulting unit is configured through properties,
// initialized and, if it is an output unit, started. Audio is pulled: a unit gets its input frames
// through a connection to another unit or from a render callback. A graph does the same wiring
// with nodes standing for units and moves through open, initialized and started states. Teardown
// runs in the reverse order.
typedef struct OpaqueAudioComponent *AudioComponent;
typedef struct ComponentInstanceRecord *AudioComponentInstance;
// An alias, not a separate type, so an instance from AudioComponentInstanceNew is passed to the
// AudioUnit calls without a cast.
typedef AudioComponentInstance AudioUnit;
typedef UInt32 AudioUnitPropertyID;
typedef UInt32 AudioUnitScope;
typedef UInt32 AudioUnitElement;
typedef UInt32 AudioUnitParameterID;
typedef Float32 AudioUnitParameterValue;
typedef UInt32 AudioUnitRenderActionFlags;
typedef struct OpaqueAUGraph *AUGraph;
// A number that means something only together with its graph. AUGraphNodeInfo turns it into the
// unit on which properties are set.
typedef SInt32 AUNode;

// Doubles as a search pattern and as the identity of a component. In a search, a zero type,
// subtype or manufacturer matches anything, so clear the whole struct before filling in fields.
typedef struct AudioComponentDescription {
  UInt32 componentType;
  UInt32 componentSubType;
  UInt32 componentManufacturer;
  UInt32 componentFlags;
  // Selects which bits of componentFlags a search compares; with a zero mask the flags play no
  // part in the match.
  UInt32 componentFlagsMask;
} AudioComponentDescription;

// Supplies or observes one slice of inNumberFrames frames for one bus. It normally runs on the
// real-time render thread, so it must not block, take contended locks or allocate memory.
typedef OSStatus (*AURenderCallback)(void *inRefCon, AudioUnitRenderActionFlags *ioActionFlags,
                                     const AudioTimeStamp *inTimeStamp, UInt32 inBusNumber, UInt32 inNumberFrames,
                                     AudioBufferList *ioData);

// The value for kAudioUnitProperty_SetRenderCallback and AUGraphSetNodeInputCallback. The refcon
// is handed back untouched as inRefCon, so what it points to must outlive the rendering.
typedef struct AURenderCallbackStruct {
  AURenderCallback inputProc;
  void *inputProcRefCon;
} AURenderCallbackStruct;

// The value for kAudioUnitProperty_MakeConnection. It names the source unit but only a bus number
// for the destination, because the property is set on the destination unit itself.
typedef struct AudioUnitConnection {
  AudioUnit sourceAudioUnit;
  UInt32 sourceOutputNumber;
  UInt32 destInputNumber;
} AudioUnitConnection;

enum {
  // Type, subtype and manufacturer are four-character codes, one ASCII byte per character with the
  // first in the highest byte: 'a' 0x61, 'u' 0x75, 'o' 0x6F, 'u' 0x75 gives 0x61756F75.
  kAudioUnitType_Output = 0x61756F75,             // 'auou'
  kAudioUnitType_Mixer = 0x61756D78,              // 'aumx'
  kAudioUnitType_FormatConverter = 0x61756663,    // 'aufc'
  kAudioUnitSubType_RemoteIO = 0x72696F63,        // 'rioc'
  kAudioUnitSubType_VoiceProcessingIO = 0x7670696F,  // 'vpio'
  kAudioUnitSubType_MultiChannelMixer = 0x6D636D78,  // 'mcmx'
  kAudioUnitSubType_AU3DMixerEmbedded = 0x3364656D,  // '3dem'
  kAudioUnitSubType_AUConverter = 0x636F6E76,     // 'conv'
  kAudioUnitManufacturer_Apple = 0x6170706C,      // 'appl'
};
enum {
  // A property or parameter is addressed by scope plus element, and the element is the bus number
  // in the input and output scopes. The global scope uses element 0.
  kAudioUnitScope_Global = 0,
  kAudioUnitScope_Input = 1,
  kAudioUnitScope_Output = 2,
};
enum {
  kAudioUnitProperty_MakeConnection = 1,
  kAudioUnitProperty_SampleRate = 2,
  kAudioUnitProperty_StreamFormat = 8,
  kAudioUnitProperty_ElementCount = 11,
  kAudioUnitProperty_Latency = 12,
  // The upper limit for inNumberFrames in a render call. Set it before AudioUnitInitialize, since
  // units size their buffers from it.
  kAudioUnitProperty_MaximumFramesPerSlice = 14,
  kAudioUnitProperty_SetRenderCallback = 23,
  kAudioUnitProperty_ShouldAllocateBuffer = 51,
  // A UInt32 switch for one side of an I/O unit: element 1 in the input scope is the microphone,
  // element 0 in the output scope is the speaker. It has to be set before the unit is initialized.
  kAudioOutputUnitProperty_EnableIO = 2003,
  // The callback set here is told that captured frames are ready; it fetches them itself by
  // calling AudioUnitRender on the input element.
  kAudioOutputUnitProperty_SetInputCallback = 2005,
  kAudioOutputUnitProperty_IsRunning = 2011,
};
enum {
  // Parameter numbers are private to a unit subtype and overlap between the two mixers: 0 is
  // volume on the multichannel mixer but azimuth on the 3D mixer, and 1 is enable on one but
  // elevation on the other.
  kMultiChannelMixerParam_Volume = 0,
  kMultiChannelMixerParam_Enable = 1,
  kMultiChannelMixerParam_Pan = 2,
  k3DMixerParam_Azimuth = 0,
  k3DMixerParam_Elevation = 1,
  k3DMixerParam_Distance = 2,
  k3DMixerParam_Gain = 3,
  k3DMixerParam_PlaybackRate = 4,
  k3DMixerParam_Enable = 5,
  k3DMixerParam_MinGain = 6,
  k3DMixerParam_MaxGain = 7,
};
enum {
  // Separate bits, here 4, 8 and 16, so test them with a mask rather than by equality. A render
  // notification runs before and after a render, and these first two bits tell the calls apart.
  kAudioUnitRenderAction_PreRender = 1 << 2,
  kAudioUnitRenderAction_PostRender = 1 << 3,
  // A callback sets this when its slice is silent. It should still zero the buffers, because the
  // flag is a hint to the consumer.
  kAudioUnitRenderAction_OutputIsSilence = 1 << 4,
};
enum {
  // The low part 0x2C is signed integer (0x4), packed (0x8) and non-interleaved (0x20). The rest,
  // 0xC00, is the 24 fraction bits below shifted left by 7: 24 * 128 = 3072.
  kAudioFormatFlagsAudioUnitCanonical = 0xC2C,
  // Samples are 8.24 fixed point, so 1.0 is stored as 1 << 24, or 16777216.
  kAudioUnitSampleFractionBits = 24,
};
enum {
  // OSStatus is signed and success is zero, so compare a result with zero instead of testing for
  // one particular code.
  kAudioUnitErr_InvalidProperty = -10879,
  kAudioUnitErr_InvalidParameter = -10878,
  kAudioUnitErr_InvalidElement = -10877,
  kAudioUnitErr_FormatNotSupported = -10868,
  kAudioUnitErr_Uninitialized = -10867,
  kAudioUnitErr_InvalidScope = -10866,
  kAUGraphErr_NodeNotFound = -10860,
};

typedef void (*AudioUnitPropertyListenerProc)(void *inRefCon, AudioUnit inUnit, AudioUnitPropertyID inID,
                                              AudioUnitScope inScope, AudioUnitElement inElement);
typedef UInt32 AUParameterEventType;
enum { kParameterEvent_Immediate = 1, kParameterEvent_Ramped = 2 };
// One scheduled change of a parameter. eventType is the tag of the union: read ramp for
// kParameterEvent_Ramped and immediate for kParameterEvent_Immediate, since both share the same
// storage.
typedef struct AudioUnitParameterEvent {
  AudioUnitScope scope;
  AudioUnitElement element;
  AudioUnitParameterID parameter;
  AUParameterEventType eventType;
  union {
    struct {
      // Signed, unlike bufferOffset below, so a ramp can be described as having begun before the
      // current buffer.
      SInt32 startBufferOffset;
      UInt32 durationInFrames;
      AudioUnitParameterValue startValue;
      AudioUnitParameterValue endValue;
    } ramp;
    struct {
      UInt32 bufferOffset;
      AudioUnitParameterValue value;
    } immediate;
  } eventValues;
} AudioUnitParameterEvent;

// Pass null to start from the beginning, or the previous result to continue after it. A null
// result means that no further component matches.
AudioComponent AudioComponentFindNext(AudioComponent inComponent, const AudioComponentDescription *inDesc);
OSStatus AudioComponentGetDescription(AudioComponent inComponent, AudioComponentDescription *outDesc);
OSStatus AudioComponentInstanceNew(AudioComponent inComponent, AudioComponentInstance *outInstance);
OSStatus AudioComponentInstanceDispose(AudioComponentInstance inInstance);
OSStatus AudioUnitInitialize(AudioUnit inUnit);
OSStatus AudioUnitUninitialize(AudioUnit inUnit);
OSStatus AudioOutputUnitStart(AudioUnit ci);
OSStatus AudioOutputUnitStop(AudioUnit ci);
OSStatus AudioUnitGetPropertyInfo(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                                  AudioUnitElement inElement, UInt32 *outDataSize, Boolean *outWritable);
// ioDataSize works both ways: on entry it holds the capacity of outData in bytes, on return the
// number of bytes written. Reset it before reusing the variable for another property.
OSStatus AudioUnitGetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, void *outData, UInt32 *ioDataSize);
OSStatus AudioUnitSetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, const void *inData, UInt32 inDataSize);
OSStatus AudioUnitGetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue *outValue);
// The offset counts frames into the next slice, so 0 applies the value from its start.
OSStatus AudioUnitSetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue inValue,
                               UInt32 inBufferOffsetInFrames);
OSStatus AudioUnitAddRenderNotify(AudioUnit inUnit, AURenderCallback inProc, void *inProcUserData);
// The procedure and its user data together identify a registration, so pass the same pair that was
// given when adding it.
OSStatus AudioUnitRemoveRenderNotify(AudioUnit inUnit, AURenderCallback inProc, void *inProcUserData);
// Pulls one slice from an output bus into ioData, whose mDataByteSize fields must describe buffers
// large enough for inNumberFrames.
OSStatus AudioUnitRender(AudioUnit inUnit, AudioUnitRenderActionFlags *ioActionFlags,
                         const AudioTimeStamp *inTimeStamp, UInt32 inOutputBusNumber, UInt32 inNumberFrames,
                         AudioBufferList *ioData);

UInt32 AudioComponentCount(const AudioComponentDescription *inDesc);
OSStatus AudioComponentCopyName(AudioComponent inComponent, CFStringRef *outName);
OSStatus AudioComponentGetVersion(AudioComponent inComponent, UInt32 *outVersion);
AudioComponent AudioComponentInstanceGetComponent(AudioComponentInstance inInstance);
Boolean AudioComponentInstanceCanDo(AudioComponentInstance inInstance, SInt16 inSelectorID);
OSStatus AudioUnitAddPropertyListener(AudioUnit inUnit, AudioUnitPropertyID inID,
                                      AudioUnitPropertyListenerProc inProc, void *inProcUserData);
OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit inUnit, AudioUnitPropertyID inID,
                                                     AudioUnitPropertyListenerProc inProc, void *inProcUserData);
// Clears rendering state such as delay lines and leaves parameter values and connections as they
// are.
OSStatus AudioUnitReset(AudioUnit inUnit, AudioUnitScope inScope, AudioUnitElement inElement);
// Works in place: ioData carries the input samples on entry and the processed ones on return.
OSStatus AudioUnitProcess(AudioUnit inUnit, AudioUnitRenderActionFlags *ioActionFlags,
                          const AudioTimeStamp *inTimeStamp, UInt32 inNumberFrames, AudioBufferList *ioData);
OSStatus AudioUnitProcessMultiple(AudioUnit inUnit, AudioUnitRenderActionFlags *ioActionFlags,
                                  const AudioTimeStamp *inTimeStamp, UInt32 inNumberFrames,
                                  UInt32 inNumberInputBufferLists, const AudioBufferList **inInputBufferLists,
                                  UInt32 inNumberOutputBufferLists, AudioBufferList **ioOutputBufferLists);
OSStatus AudioUnitScheduleParameters(AudioUnit inUnit, const AudioUnitParameterEvent *inParameterEvent,
                                     UInt32 inNumParamEvents);

OSStatus NewAUGraph(AUGraph *outGraph);
OSStatus DisposeAUGraph(AUGraph inGraph);
// Records a description and returns a node number. The unit behind it is instantiated by
// AUGraphOpen.
OSStatus AUGraphAddNode(AUGraph inGraph, const AudioComponentDescription *inDescription, AUNode *outNode);
// Ask for the unit after AUGraphOpen, when it exists. The graph owns it, so the caller must not
// dispose of it.
OSStatus AUGraphNodeInfo(AUGraph inGraph, AUNode inNode, AudioComponentDescription *outDescription,
                         AudioUnit *outAudioUnit);
OSStatus AUGraphConnectNodeInput(AUGraph inGraph, AUNode inSourceNode, UInt32 inSourceOutputNumber,
                                 AUNode inDestNode, UInt32 inDestInputNumber);
OSStatus AUGraphSetNodeInputCallback(AUGraph inGraph, AUNode inDestNode, UInt32 inDestInputNumber,
                                     const AURenderCallbackStruct *inInputCallback);
// The usual order is open, configure the units, initialize, start. Formats and connections are
// settled before AUGraphInitialize because that step checks them.
OSStatus AUGraphOpen(AUGraph inGraph);
OSStatus AUGraphClose(AUGraph inGraph);
OSStatus AUGraphInitialize(AUGraph inGraph);
OSStatus AUGraphUninitialize(AUGraph inGraph);
OSStatus AUGraphStart(AUGraph inGraph);
OSStatus AUGraphStop(AUGraph inGraph);
OSStatus AUGraphIsInitialized(AUGraph inGraph, Boolean *outIsInitialized);
OSStatus AUGraphIsRunning(AUGraph inGraph, Boolean *outIsRunning);
OSStatus AUGraphIsOpen(AUGraph inGraph, Boolean *outIsOpen);
OSStatus AUGraphGetNodeCount(AUGraph inGraph, UInt32 *outNumberOfNodes);
// Indexes run from 0 to the node count minus 1. An index is only a position for enumeration; the
// AUNode is what the other calls expect.
OSStatus AUGraphGetIndNode(AUGraph inGraph, UInt32 inIndex, AUNode *outNode);
OSStatus AUGraphRemoveNode(AUGraph inGraph, AUNode inNode);
OSStatus AUGraphDisconnectNodeInput(AUGraph inGraph, AUNode inDestNode, UInt32 inDestInputNumber);
OSStatus AUGraphClearConnections(AUGraph inGraph);
// Applies pending connection and node changes to a graph that is already initialized or running.
// outIsUpdated reports whether they have all taken effect.
OSStatus AUGraphUpdate(AUGraph inGraph, Boolean *outIsUpdated);
OSStatus AUGraphGetCPULoad(AUGraph inGraph, Float32 *outAverageCPULoad);
OSStatus AUGraphGetMaxCPULoad(AUGraph inGraph, Float32 *outMaxLoad);
OSStatus AUGraphGetNumberOfInteractions(AUGraph inGraph, UInt32 *outNumInteractions);
OSStatus AUGraphAddRenderNotify(AUGraph inGraph, AURenderCallback inCallback, void *inRefCon);
OSStatus AUGraphRemoveRenderNotify(AUGraph inGraph, AURenderCallback inCallback, void *inRefCon);

#ifdef __cplusplus
}
#endif

#endif
