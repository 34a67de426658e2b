// The rest of the unit interface: components' counts, names and versions, what an instance can
// do, property listeners, reset, processing and scheduled parameters; and the rest of the graph
// interface: node lists, removals, disconnections, updates, loads and render notifications.
#include <CoreFoundation/CoreFoundation.h>

#include "sources.h"

// Calls the audio unit and graph interfaces and prints the codes and values they return, leaving
// the verdict to whoever reads the output. The four functions that main runs each build their own
// units or graph and dispose of them at the end, so no handle passes between them. Callbacks
// report through file-level counters, which the function that registered them then prints. Those
// counters start at zero and are not cleared, so the printed totals hold for one run of each
// function.
static void components(void) {
  // A zero field matches anything in a component search, so the first row asks for every component
  // and the second for all output units. The fourth row pairs the mixer type with an output unit's
  // subtype, and the last gives only a manufacturer, four 'x' characters.
  static const struct {
    UInt32 type, subtype, manufacturer;
  } kDescriptions[] = {
      {0, 0, 0},
      {kAudioUnitType_Output, 0, 0},
      {kAudioUnitType_Mixer, kAudioUnitSubType_AU3DMixerEmbedded, kAudioUnitManufacturer_Apple},
      {kAudioUnitType_Mixer, kAudioUnitSubType_RemoteIO, 0},
      {0, 0, 0x78787878},
  };
  printf("counts:");
  for (unsigned i = 0; i < sizeof kDescriptions / sizeof kDescriptions[0]; i++) {
    AudioComponentDescription d = {kDescriptions[i].type, kDescriptions[i].subtype, kDescriptions[i].manufacturer, 0, 0};
    printf(" %u", AudioComponentCount(&d));
  }
  printf(", no description %u\n", AudioComponentCount(NULL));
  AudioComponentDescription d = {kAudioUnitType_Mixer, kAudioUnitSubType_MultiChannelMixer, 0, 0, 0};
  AudioComponent c = AudioComponentFindNext(NULL, &d);
  CFStringRef name = NULL;
  UInt32 version = 0;
  OSStatus named = AudioComponentCopyName(c, &name), versioned = AudioComponentGetVersion(c, &version);
  char text[64] = "";
  if (name) CFStringGetCString(name, text, sizeof text, kCFStringEncodingUTF8);
  // The address of d is readable memory but no component, so the last argument shows how the call
  // treats a handle it never gave out.
  printf("name %d \"%s\", version %d %#x, unknown component %d\n", (int)named, text, (int)versioned, version,
         (int)AudioComponentCopyName((AudioComponent)&d, &name));
  if (named == 0) CFRelease(name);
  AudioUnit mixer = NULL, out = new_unit(kAudioUnitType_Output, kAudioUnitSubType_RemoteIO);
  AudioComponentInstanceNew(c, &mixer);
  // The numbers are selectors, in the order the text names them: 1 initialize, 14 render, 0x201
  // start, 19 process. Start is asked of both units, since only an output unit is something one
  // starts.
  printf("instance's component is the found one %d; can do: initialize %d render %d start %d, mixer start %d, "
         "process %d, not a unit %d\n",
         AudioComponentInstanceGetComponent(mixer) == c, AudioComponentInstanceCanDo(mixer, 1),
         AudioComponentInstanceCanDo(mixer, 14), AudioComponentInstanceCanDo(out, 0x201),
         AudioComponentInstanceCanDo(mixer, 0x201), AudioComponentInstanceCanDo(mixer, 19),
         AudioComponentInstanceCanDo((AudioUnit)&d, 1));
  AudioComponentInstanceDispose(mixer);
  AudioComponentInstanceDispose(out);
}

static int heard[4];
static UInt32 last_element;
// The refcon is a slot number cast to a pointer, not an address, so one function can serve several
// registrations and count each apart. last_element keeps only the latest notification's element.
static void listen(void *refcon, AudioUnit u, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element) {
  (void)u, (void)id, (void)scope;
  heard[(long)refcon]++;
  last_element = element;
}

static void listeners(void) {
  AudioUnit out = new_unit(kAudioUnitType_Output, kAudioUnitSubType_RemoteIO);
  AudioUnitAddPropertyListener(out, kAudioUnitProperty_StreamFormat, listen, (void *)0);
  // Same unit, property and function as the line above; only the user data differs, and the
  // removal below relies on that to pick one of the two.
  AudioUnitAddPropertyListener(out, kAudioUnitProperty_StreamFormat, listen, (void *)1);
  AudioUnitAddPropertyListener(out, kAudioOutputUnitProperty_IsRunning, listen, (void *)2);
  set_format(out, kAudioUnitScope_Input, 0, lpcm(44100, 2, kFloat, 0));
  AudioStreamBasicDescription f = lpcm(44100, 2, kFloat, 0);
  // The format itself is valid, but the size covers only its first 4 bytes. The counters are
  // printed after this call, so a notification sent for the failed set would show up in them.
  OSStatus short_set = AudioUnitSetProperty(out, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, &f, 4);
  printf("format set: listeners %d %d, element %u (a refused set %d told no one)", heard[0], heard[1], last_element,
         (int)short_set);
  AudioUnitRemovePropertyListenerWithUserData(out, kAudioUnitProperty_StreamFormat, listen, (void *)1);
  // Element 1 differs from the element 0 set earlier, so last_element shows that the remaining
  // listener heard this change. Slot 0 should move on and slot 1 stay where it was.
  set_format(out, kAudioUnitScope_Output, 1, lpcm(22050, 1, kFloat, 0));
  printf("; after removing one %d %d, element %u\n", heard[0], heard[1], last_element);
  AudioUnitInitialize(out);
  AudioOutputUnitStart(out);
  // The second start changes nothing, so three calls make two changes of state; the count in slot
  // 2 tells whether the listener follows changes or calls.
  AudioOutputUnitStart(out);
  AudioOutputUnitStop(out);
  printf("running listener after start, start, stop: %d; add without proc %d, not a unit %d\n", heard[2],
         (int)AudioUnitAddPropertyListener(out, 1, NULL, NULL),
         (int)AudioUnitAddPropertyListener((AudioUnit)&heard, 1, listen, NULL));
  AudioComponentInstanceDispose(out);
}

static void processing(void) {
  AudioUnit mixer = new_unit(kAudioUnitType_Mixer, kAudioUnitSubType_MultiChannelMixer);
  AudioUnitRenderActionFlags flags = 0;
  AudioTimeStamp t;
  memset(&t, 0, sizeof t);
  printf("reset %d, process %d, process multiple %d, not a unit %d\n",
         (int)AudioUnitReset(mixer, kAudioUnitScope_Global, 0), (int)AudioUnitProcess(mixer, &flags, &t, 64, NULL),
         (int)AudioUnitProcessMultiple(mixer, &flags, &t, 64, 0, NULL, 0, NULL),
         (int)AudioUnitReset((AudioUnit)&t, 0, 0));
  AudioUnitParameterEvent events[2];
  // Zeroing also sets what is not assigned below: element 0 for the second event, and a ramp with
  // no offset and no duration.
  memset(events, 0, sizeof events);
  events[0].scope = kAudioUnitScope_Input;
  events[0].element = 1;
  events[0].parameter = kMultiChannelMixerParam_Volume;
  events[0].eventType = kParameterEvent_Immediate;
  events[0].eventValues.immediate.value = 0.25f;
  events[1].scope = kAudioUnitScope_Output;
  events[1].parameter = kMultiChannelMixerParam_Volume;
  events[1].eventType = kParameterEvent_Ramped;
  events[1].eventValues.ramp.startValue = 0.1f;
  events[1].eventValues.ramp.endValue = 0.75f;
  // Nothing is rendered between this call and the two reads, so they show what scheduling alone
  // stored. The ramp's ends differ, 0.10 and 0.75, to tell which one was kept.
  OSStatus s = AudioUnitScheduleParameters(mixer, events, 2);
  AudioUnitParameterValue in = 0, out = 0;
  AudioUnitGetParameter(mixer, kMultiChannelMixerParam_Volume, kAudioUnitScope_Input, 1, &in);
  AudioUnitGetParameter(mixer, kMultiChannelMixerParam_Volume, kAudioUnitScope_Output, 0, &out);
  printf("scheduled: %d, input 1 volume %.2f, output volume %.2f (a ramp's end)\n", (int)s, in, out);
  // One fault per event: the first keeps its valid parameter and the second its valid ramp type,
  // so each code printed below has a single cause.
  events[0].eventType = 7;
  events[1].parameter = 99;
  printf("bad event type %d, unknown parameter %d, none %d\n", (int)AudioUnitScheduleParameters(mixer, events, 1),
         (int)AudioUnitScheduleParameters(mixer, events + 1, 1), (int)AudioUnitScheduleParameters(mixer, NULL, 0));
  AudioComponentInstanceDispose(mixer);
}

static float samples[2 * 64];
// Drops the render's status and returns the first sample, so callers judge by the value alone.
static float render(AudioUnit u) {
  render_stereo(u, samples, 64, sizeof samples);
  return samples[0];
}

static int pre, post;
// The same function is called before and after a render, told apart by the flag bits. Equal counts
// mean that each render announced was also reported as finished.
static OSStatus notify(void *refcon, AudioUnitRenderActionFlags *flags, const AudioTimeStamp *t, UInt32 bus,
                       UInt32 frames, AudioBufferList *io) {
  (void)refcon, (void)t, (void)bus, (void)frames, (void)io;
  if (*flags & kAudioUnitRenderAction_PreRender) pre++;
  if (*flags & kAudioUnitRenderAction_PostRender) post++;
  return 0;
}

static void graphs(void) {
  AUGraph g;
  NewAUGraph(&g);
  AUNode io = add_node(g, kAudioUnitType_Output, kAudioUnitSubType_RemoteIO);
  AUNode mix = add_node(g, kAudioUnitType_Mixer, kAudioUnitSubType_MultiChannelMixer);
  AUNode conv = add_node(g, kAudioUnitType_FormatConverter, kAudioUnitSubType_AUConverter);
  // The two levels make each mix recognisable at unity volume: 0.25 or 0.5 for one source alone,
  // 0.75 for both.
  Source one = {kFill, kFixed824, 0.25f}, two = {kFill, kFixed824, 0.5f};
  AURenderCallbackStruct c1 = {source_render, &one}, c2 = {source_render, &two};
  AUGraphSetNodeInputCallback(g, mix, 0, &c1);
  AUGraphSetNodeInputCallback(g, mix, 1, &c2);
  AUGraphConnectNodeInput(g, mix, 0, io, 0);
  AUGraphAddRenderNotify(g, notify, NULL);
  // 9 is neither true nor false, so a call that leaves the flag unwritten is visible in the
  // output.
  Boolean open = 9;
  AUGraphIsOpen(g, &open);
  UInt32 count = 0, interactions = 0;
  AUGraphGetNodeCount(g, &count);
  AUGraphGetNumberOfInteractions(g, &interactions);
  AUNode third = -1, beyond = -1;
  // Indexes start at 0, so with three nodes 3 is the first one past the end. beyond stays -1
  // unless the failing call writes to it.
  OSStatus past = AUGraphGetIndNode(g, 3, &beyond);
  AUGraphGetIndNode(g, 2, &third);
  printf("before the open: open %d, nodes %u, interactions %u, node 2 %d (%d), node 3 %d (%d)\n", open, count,
         interactions, (int)third, third == conv, (int)past, (int)beyond);
  AUGraphOpen(g);
  AUGraphIsOpen(g, &open);
  AudioUnit mixer = NULL, output = NULL;
  // The units are fetched only now because a node has none until the graph is opened.
  AUGraphNodeInfo(g, mix, NULL, &mixer);
  AUGraphNodeInfo(g, io, NULL, &output);
  set_format(mixer, kAudioUnitScope_Output, 0, lpcm(44100, 2, kFloat, 0));
  set_format(output, kAudioUnitScope_Input, 0, lpcm(44100, 2, kFloat, 0));
  set_format(output, kAudioUnitScope_Output, 0, lpcm(44100, 2, kFloat, 0));
  // The graph is never started here. Rendering the output unit by hand pulls through the
  // connection into the mixer, and from there into both source callbacks.
  float both = render(output);
  printf("opened %d: through the graph %.3f, notifies pre %d post %d\n", open, both, pre, post);
  AUGraphDisconnectNodeInput(g, mix, 1);
  float first = render(output);
  // Removed after the second render, so the counts printed next still include any notifications
  // from it.
  AUGraphRemoveRenderNotify(g, notify, NULL);
  AUGraphGetNumberOfInteractions(g, &interactions);
  printf("input 1 disconnected: %.3f, interactions %u, notifies after removal pre %d post %d\n", first, interactions,
         pre, post);
  // The converter was never connected, so taking it out leaves the path from sources to output as
  // it was. Its id is then used twice more to show the codes for a node that is gone.
  AUGraphRemoveNode(g, conv);
  AUGraphGetNodeCount(g, &count);
  printf("removed the converter: nodes %u, its info %d, removed again %d\n", count,
         (int)AUGraphNodeInfo(g, conv, NULL, NULL), (int)AUGraphRemoveNode(g, conv));
  AUGraphClearConnections(g);
  AUGraphGetNumberOfInteractions(g, &interactions);
  Boolean updated = 0;
  OSStatus update = AUGraphUpdate(g, &updated);
  float none = render(output);
  // A load cannot be negative, so -1 in the output would mean the call wrote nothing.
  Float32 load = -1, max = -1;
  AUGraphGetCPULoad(g, &load);
  AUGraphGetMaxCPULoad(g, &max);
  printf("cleared: interactions %u, output %.3f, update %d %d, load %.1f max %.1f\n", interactions, none, (int)update,
         updated, load, max);
  // Clearing took the callbacks as well as the connections, so both kinds are made again. Only
  // input 0 gets its source back, which makes 0.25 the expected level.
  AUGraphSetNodeInputCallback(g, mix, 0, &c1);
  AUGraphConnectNodeInput(g, mix, 0, io, 0);
  AUGraphUpdate(g, NULL);
  // Kept in a local because the render after the mixer's removal overwrites samples before this
  // value is printed.
  float reconnected = render(output);
  // The output's input is still connected to the mixer at this point; the next render shows what
  // the output unit does once its source has gone.
  AUGraphRemoveNode(g, mix);
  render(output);
  printf("reconnected %.3f; ", reconnected);
  printf("mixer removed while the output pulled from it: output renders %.3f, nodes ", samples[0]);
  AUGraphGetNodeCount(g, &count);
  printf("%u\n", count);
  AUGraph fake = (AUGraph)&one;
  printf("no graph: count %d, ind %d, remove %d, disconnect %d, clear %d, update %d, open %d, load %d, notify %d\n",
         (int)AUGraphGetNodeCount(fake, &count), (int)AUGraphGetIndNode(fake, 0, &third),
         (int)AUGraphRemoveNode(fake, 1), (int)AUGraphDisconnectNodeInput(fake, 1, 0),
         (int)AUGraphClearConnections(fake), (int)AUGraphUpdate(fake, NULL), (int)AUGraphIsOpen(fake, &open),
         (int)AUGraphGetCPULoad(fake, &load), (int)AUGraphAddRenderNotify(fake, notify, NULL));
  DisposeAUGraph(g);
}

int main(void) {
  components();
  listeners();
  processing();
  graphs();
  return 0;
}
