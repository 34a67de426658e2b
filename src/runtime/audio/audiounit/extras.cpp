// The rest of the audio-unit interface: component names, counts, versions and what an instance
// can do; property listeners, reset, processing and scheduled parameters; and the table that
// lists them with the remaining graph functions.
#include <algorithm>
#include <cstring>
#include <string>

#include "cpu/memory.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/audio/audiounit/audiounit.h"
#include "runtime/audio/audiounit/internal.h"
#include "runtime/audio/audiounit/state.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"

namespace vh {

using namespace au;

namespace {

constexpr int32_t kUnimplemented = -4;  // kAudio_UnimplementedError

struct Component {
  uint32_t type, code;
  const char* name;
};
constexpr Component kComponents[] = {
    {kTypeOutput, kRemoteIo, "Apple: AURemoteIO"},
    {kTypeOutput, kVoiceProcessing, "Apple: AUVoiceProcessor"},
    {kTypeMixer, kMultichannel, "Apple: AUMultiChannelMixer"},
    {kTypeMixer, k3dMixer, "Apple: AUEmbedded3DMixer"},
    {kTypeConverter, kConverter, "Apple: AUConverter"},
};
// Version 1.6.0 in the components' packed form (major, minor, bug fix).
constexpr uint32_t kComponentVersion = 0x00010600;

const Component* component_of(Environment& env, uint32_t cell) {
  auto& components = table(env).components;
  auto it = components.find(cell);
  if (it == components.end()) return nullptr;
  for (const Component& c : kComponents)
    if (c.code == it->second) return &c;
  return nullptr;
}

// The components a description matches, 0 fields matching any.
uint32_t _AudioComponentCount(Environment& env, GuestAddr description) {
  if (!description) return uint32_t(std::size(kComponents));
  const GuestMemory& m = mem(env);
  const uint32_t type = m.read_u32(description), subtype = m.read_u32(description + 4);
  const uint32_t manufacturer = m.read_u32(description + 8);
  if (manufacturer != 0 && manufacturer != kManufacturer) return 0;
  uint32_t n = 0;
  for (const Component& c : kComponents)
    n += (type == 0 || type == c.type) && (subtype == 0 || subtype == c.code);
  return n;
}

int32_t _AudioComponentCopyName(Environment& env, uint32_t component, GuestAddr out) {
  const Component* c = component_of(env, component);
  if (!c || !out) return kParamErr;
  mem(env).write_u32(out, objc_retain(env, ns_string_new_autoreleased(env, c->name)));
  return kNoErr;
}

int32_t _AudioComponentGetVersion(Environment& env, uint32_t component, GuestAddr out) {
  if (!component_of(env, component) || !out) return kParamErr;
  mem(env).write_u32(out, kComponentVersion);
  return kNoErr;
}

uint32_t _AudioComponentInstanceGetComponent(Environment& env, uint32_t unit) {
  const AudioUnitState* u = audio_unit_find(env, unit);
  return u ? audio_unit_component_cell(env, u->code) : 0;
}

// The selectors these units answer: initialise, uninitialise, property info, get and set,
// parameters, reset, listeners, render notifications, render and scheduled parameters; output
// units also start and stop. Processing (the offline effects' calls) is not among them.
bool _AudioComponentInstanceCanDo(Environment& env, uint32_t unit, uint32_t selector_word) {
  const int16_t selector = int16_t(selector_word & 0xFFFF);
  const AudioUnitState* u = audio_unit_find(env, unit);
  if (!u) return false;
  static constexpr int16_t kUnitSelectors[] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 17, 18};
  if (std::find(std::begin(kUnitSelectors), std::end(kUnitSelectors), selector) != std::end(kUnitSelectors)) return true;
  return u->kind == AudioUnitKind::Output && (selector == 0x201 || selector == 0x202);
}

int32_t _AudioUnitAddPropertyListener(Environment& env, uint32_t unit, uint32_t property, GuestAddr proc,
                                      uint32_t refcon) {
  AudioUnitState* u = audio_unit_find(env, unit);
  if (!u || !proc) return kParamErr;
  u->property_listeners.push_back({property, proc, refcon});
  return kNoErr;
}

int32_t _AudioUnitRemovePropertyListenerWithUserData(Environment& env, uint32_t unit, uint32_t property,
                                                     GuestAddr proc, uint32_t refcon) {
  AudioUnitState* u = audio_unit_find(env, unit);
  if (!u) return kParamErr;
  std::erase(u->property_listeners, AudioUnitPropertyListener{property, proc, refcon});
  return kNoErr;
}

// The unit forgets what it has pulled and not yet handed on; its settings stay.
int32_t _AudioUnitReset(Environment& env, uint32_t unit, uint32_t, uint32_t) {
  AudioUnitState* u = audio_unit_find(env, unit);
  if (!u) return kParamErr;
  u->converter_buffer.clear();
  u->converter_position = 0;
  return kNoErr;
}

// None of the system's units is an offline processing unit.
int32_t _AudioUnitProcess(Environment& env, uint32_t unit, GuestAddr, GuestAddr, uint32_t, GuestAddr) {
  return audio_unit_find(env, unit) ? kUnimplemented : kParamErr;
}
int32_t _AudioUnitProcessMultiple(Environment& env, uint32_t unit, GuestAddr, GuestAddr, uint32_t, uint32_t,
                                  GuestAddr, uint32_t, GuestAddr) {
  return audio_unit_find(env, unit) ? kUnimplemented : kParamErr;
}

// Each event sets its parameter: an immediate one its value, a ramp its end value (the mixer
// applies a value for a whole slice). The first failure ends the call.
int32_t _AudioUnitScheduleParameters(Environment& env, uint32_t unit, GuestAddr events, uint32_t count) {
  if (!audio_unit_find(env, unit)) return kParamErr;
  if (count == 0) return kNoErr;
  if (count > (1u << 16)) return kParamErr;  // more events than any slice could hold
  std::vector<uint8_t> copy;
  {
    std::span<const uint8_t> b = mem(env).bytes(events, GuestSize(uint64_t(count) * 32));
    copy.assign(b.begin(), b.end());
  }
  for (uint32_t i = 0; i < count; i++) {
    uint32_t w[8];
    std::memcpy(w, copy.data() + 32 * i, 32);
    float value;
    std::memcpy(&value, &w[w[3] == 2 ? 7 : 5], 4);  // ramped: its end value; immediate: its value
    if (w[3] != 1 && w[3] != 2) return kInvalidParameter;
    if (int32_t status = audio_unit_set_parameter(env, unit, w[2], w[0], w[1], value)) return status;
  }
  return kNoErr;
}

constexpr HostFunctionEntry kExtraTable[] = {
    {"_AudioComponentCount", host_fn<&_AudioComponentCount>, HostCallKind::leaf},
    {"_AudioComponentCopyName", host_fn<&_AudioComponentCopyName>},
    {"_AudioComponentGetVersion", host_fn<&_AudioComponentGetVersion>, HostCallKind::leaf},
    {"_AudioComponentInstanceGetComponent", host_fn<&_AudioComponentInstanceGetComponent>},
    {"_AudioComponentInstanceCanDo", host_fn<&_AudioComponentInstanceCanDo>, HostCallKind::leaf},
    {"_AudioUnitAddPropertyListener", host_fn<&_AudioUnitAddPropertyListener>, HostCallKind::leaf},
    {"_AudioUnitRemovePropertyListenerWithUserData", host_fn<&_AudioUnitRemovePropertyListenerWithUserData>,
     HostCallKind::leaf},
    {"_AudioUnitReset", host_fn<&_AudioUnitReset>, HostCallKind::leaf},
    {"_AudioUnitProcess", host_fn<&_AudioUnitProcess>, HostCallKind::leaf},
    {"_AudioUnitProcessMultiple", host_fn<&_AudioUnitProcessMultiple>, HostCallKind::leaf},
    {"_AudioUnitScheduleParameters", host_fn<&_AudioUnitScheduleParameters>},
    {"_AUGraphGetNodeCount", host_fn<&_AUGraphGetNodeCount>, HostCallKind::leaf},
    {"_AUGraphGetIndNode", host_fn<&_AUGraphGetIndNode>, HostCallKind::leaf},
    {"_AUGraphRemoveNode", host_fn<&_AUGraphRemoveNode>},
    {"_AUGraphDisconnectNodeInput", host_fn<&_AUGraphDisconnectNodeInput>, HostCallKind::leaf},
    {"_AUGraphClearConnections", host_fn<&_AUGraphClearConnections>, HostCallKind::leaf},
    {"_AUGraphUpdate", host_fn<&_AUGraphUpdate>, HostCallKind::leaf},
    {"_AUGraphIsOpen", host_fn<&_AUGraphIsOpen>, HostCallKind::leaf},
    {"_AUGraphGetCPULoad", host_fn<&_AUGraphGetCPULoad>, HostCallKind::leaf},
    {"_AUGraphGetMaxCPULoad", host_fn<&_AUGraphGetCPULoad>, HostCallKind::leaf},
    {"_AUGraphGetNumberOfInteractions", host_fn<&_AUGraphGetNumberOfInteractions>, HostCallKind::leaf},
    {"_AUGraphAddRenderNotify", host_fn<&_AUGraphAddRenderNotify>, HostCallKind::leaf},
    {"_AUGraphRemoveRenderNotify", host_fn<&_AUGraphRemoveRenderNotify>, HostCallKind::leaf},
};

}  // namespace

void audio_unit_tell_listeners(Environment& env, uint32_t unit, uint32_t property, uint32_t scope, uint32_t element) {
  const AudioUnitState* u = audio_unit_find(env, unit);
  if (!u) return;
  std::vector<AudioUnitPropertyListener> listeners;
  for (const AudioUnitPropertyListener& l : u->property_listeners)
    if (l.property == property) listeners.push_back(l);
  for (const AudioUnitPropertyListener& l : listeners)
    env_call_guest(env, l.proc, {l.refcon, unit, property, scope, element});
}

std::span<const HostFunctionEntry> audiounit_extra_functions() { return kExtraTable; }

}  // namespace vh
