// Audio unit graphs from the app's side: node ids, node info before and after the open,
// connections and input callbacks copied into the units, the codes of unopened and
// uninitialised graphs and of handles that are no graph, and disposal.
#include "sources.h"

// Takes graphs through their life and prints the codes and values that come back, without judging
// them. The three functions run by main are independent, each with a graph of its own: one follows
// nodes and their units, one the audio path from sources to a mixer, and one the initialized and
// running states. Audio is checked by the first sample of this shared buffer, so it has to be read
// before the next render overwrites it.
static float out[2 * 64];

static OSStatus render(AudioUnit u) { return render_stereo(u, out, 64, sizeof out); }

// Starts from 1 instead of NULL, so a NULL result was really written by the call and means a node
// without a unit.
static AudioUnit unit_of(AUGraph g, AUNode n) {
  AudioUnit u = (AudioUnit)1;
  AUGraphNodeInfo(g, n, NULL, &u);
  return u;
}

static void nodes(void) {
  AUGraph g;
  NewAUGraph(&g);
  AUNode a = add_node(g, kAudioUnitType_Output, 0);
  AUNode b = add_node(g, kAudioUnitType_Mixer, kAudioUnitSubType_MultiChannelMixer);
  AudioComponentDescription d;
  // Fields the call does not fill in stay all ones; untouched flags would print as 4294967295.
  memset(&d, 0xFF, sizeof d);
  AudioUnit u = (AudioUnit)1;
  OSStatus s = AUGraphNodeInfo(g, b, &d, &u);
  printf("nodes %d %d, info %d unit %p type %#x subtype %#x flags %u\n", (int)a, (int)b, (int)s, (void *)u,
         d.componentType, d.componentSubType, d.componentFlags);
  AUGraphOpen(g);
  u = unit_of(g, b);
  UInt32 count = 0, size = 4;
  // Reading a property shows that the handle works as a unit, which a non-null pointer alone would
  // not.
  s = AudioUnitGetProperty(u, kAudioUnitProperty_ElementCount, kAudioUnitScope_Input, 0, &count, &size);
  printf("opened: unit %d, its element count %d %u\n", u != NULL, (int)s, count);
  AUGraphClose(g);
  printf("closed: unit %p", (void *)unit_of(g, b));
  AUGraphOpen(g);
  // Added while the graph is open, so no later open will create its unit; b, in contrast, got its
  // unit from the reopening.
  AUNode c = add_node(g, kAudioUnitType_FormatConverter, kAudioUnitSubType_AUConverter);
  printf(", reopened: node %d has a unit %d, new node %d has one at once %d\n", (int)b, unit_of(g, b) != NULL,
         (int)c, unit_of(g, c) != NULL);
  // Type and subtype are those of the mixer added above, so the manufacturer is the only reason
  // for a failure.
  AudioComponentDescription other = {kAudioUnitType_Mixer, kAudioUnitSubType_MultiChannelMixer, 0x78787878, 0, 0};
  AUNode x = 0;
  printf("manufacturer xxxx: %d, node %d\n", (int)AUGraphAddNode(g, &other, &x), (int)x);
  DisposeAUGraph(g);
}

static void connections(void) {
  Source one = {kFill, kFixed824, 0.25f}, two = {kFill, kFixed824, 0.5f}, three = {kFill, kFixed824, 0.125f};
  AUGraph g;
  NewAUGraph(&g);
  AUNode n1 = add_node(g, kAudioUnitType_FormatConverter, kAudioUnitSubType_AUConverter);
  AUNode n2 = add_node(g, kAudioUnitType_FormatConverter, kAudioUnitSubType_AUConverter);
  AUNode n3 = add_node(g, kAudioUnitType_Mixer, kAudioUnitSubType_MultiChannelMixer);
  AURenderCallbackStruct c1 = {source_render, &one}, c2 = {source_render, &two};
  AUGraphSetNodeInputCallback(g, n1, 0, &c1);
  AUGraphSetNodeInputCallback(g, n2, 0, &c2);
  AUGraphConnectNodeInput(g, n1, 0, n3, 2);
  // Goes to the same mixer input as the line above. At unity volume 0.500 means the second
  // connection replaced the first, and 0.750 would mean both are heard; the call counts confirm
  // which source was pulled.
  AUGraphConnectNodeInput(g, n2, 0, n3, 2);
  AUGraphOpen(g);
  AudioUnit mixer = unit_of(g, n3);
  set_format(mixer, kAudioUnitScope_Output, 0, lpcm(44100, 2, kFloat, 0));
  render(mixer);
  printf("reconnected before the open: %.3f, first source calls %d second %d\n", out[0], one.calls, two.calls);
  AURenderCallbackStruct c3 = {source_render, &three};
  // No AUGraphUpdate follows, so the next render shows whether the callback takes effect at once:
  // 0.5 + 0.125 gives 0.625, and removing it should bring back 0.500.
  AUGraphSetNodeInputCallback(g, n3, 5, &c3);
  render(mixer);
  printf("callback while open: %.3f", out[0]);
  AUGraphSetNodeInputCallback(g, n3, 5, NULL);
  render(mixer);
  printf(", removed by a null callback %.3f, calls %d\n", out[0], three.calls);
  // 99 is an id this graph never gave out, tried first as the source and then as the destination.
  printf("missing nodes: connect %d %d, callback %d, info %d\n", (int)AUGraphConnectNodeInput(g, 99, 0, n3, 0),
         (int)AUGraphConnectNodeInput(g, n1, 0, 99, 0), (int)AUGraphSetNodeInputCallback(g, 99, 0, &c1),
         (int)AUGraphNodeInfo(g, 99, NULL, NULL));
  // Taken before the disposal, because the graph cannot be asked for it afterwards. The calls
  // below then use handles whose objects are gone.
  AudioUnit u1 = unit_of(g, n1);
  DisposeAUGraph(g);
  UInt32 v = 0, size = 4;
  OSStatus got = AudioUnitGetProperty(u1, kAudioUnitProperty_ElementCount, 1, 0, &v, &size);
  OSStatus init = AudioUnitInitialize(u1), gone = AudioComponentInstanceDispose(u1), open = AUGraphOpen(g);
  printf("after dispose: get %d initialize %d dispose %d graph open %d\n", (int)got, (int)init, (int)gone, (int)open);
}

static void states(void) {
  AUGraph g;
  NewAUGraph(&g);
  AUNode out_node = add_node(g, kAudioUnitType_Output, kAudioUnitSubType_RemoteIO);
  add_node(g, kAudioUnitType_Mixer, kAudioUnitSubType_MultiChannelMixer);
  printf("never opened: initialize %d start %d", (int)AUGraphInitialize(g), (int)AUGraphStart(g));
  AUGraphOpen(g);
  // Tried between open and initialize to show the code for a graph that has its units but is not
  // initialized yet.
  printf(", opened: start %d", (int)AUGraphStart(g));
  Boolean ini = 9, run = 9;
  printf(", initialize %d", (int)AUGraphInitialize(g));
  AUGraphIsInitialized(g, &ini);
  printf(" -> %d, start %d", ini, (int)AUGraphStart(g));
  AUGraphIsRunning(g, &run);
  UInt32 r = 0, size = 4;
  // Asks the output unit itself, to show that starting the graph reached it and did not just set
  // the graph's own flag.
  AudioUnitGetProperty(unit_of(g, out_node), kAudioOutputUnitProperty_IsRunning, 0, 0, &r, &size);
  printf(" -> %d unit %u", run, r);
  AUGraphStop(g);
  // Both flags are read after the stop, since stopping should end the running state but leave the
  // graph initialized until the call below.
  AUGraphIsRunning(g, &run);
  AUGraphIsInitialized(g, &ini);
  printf(", stopped %d %d", run, ini);
  AUGraphUninitialize(g);
  AUGraphIsInitialized(g, &ini);
  printf(", uninitialized %d\n", ini);
  // The address of the variable holding the handle, not the handle, so the calls get valid memory
  // that is no graph. The real graph stays alive throughout and is disposed of at the end.
  AUGraph fake = (AUGraph)&g;
  AUNode n;
  AudioComponentDescription d = {kAudioUnitType_Output, 0, 0, 0, 0};
  OSStatus stop = AUGraphStop(fake), close = AUGraphClose(fake), uninit = AUGraphUninitialize(fake);
  OSStatus init = AUGraphInitialize(fake), start = AUGraphStart(fake), open = AUGraphOpen(fake);
  OSStatus dispose = DisposeAUGraph(fake), added = AUGraphAddNode(fake, &d, &n), info = AUGraphNodeInfo(fake, 1, NULL, NULL);
  OSStatus running = AUGraphIsRunning(fake, &run), initialized = AUGraphIsInitialized(fake, &ini);
  printf("no graph: stop %d close %d uninitialize %d, initialize %d start %d, open %d dispose %d add %d info %d "
         "running %d initialized %d\n",
         (int)stop, (int)close, (int)uninit, (int)init, (int)start, (int)open, (int)dispose, (int)added, (int)info,
         (int)running, (int)initialized);
  DisposeAUGraph(g);
}

int main(void) {
  nodes();
  connections();
  states();
  return 0;
}
