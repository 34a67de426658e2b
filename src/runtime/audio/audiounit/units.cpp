// Audio components and unit instances: finding components, making and disposing units, their
// properties, parameters, render notifications, initialisation and start/stop.
#include <algorithm>
#include <string>

#include "cpu/memory.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/audio/formats.h"
#include "runtime/audio/audiofile/parser.h"
#include "runtime/audio/audiounit/audiounit.h"
#include "runtime/audio/audiounit/internal.h"
#include "runtime/audio/audiounit/state.h"
#include "runtime/audio/mixer/mixer.h"

namespace vh {

namespace au {

AudioUnitTable& table(Environment& env) { return env_state<AudioUnitTable>(env); }
const GuestMemory& mem(Environment& env) { return env_memory(env); }

// Derives the type from the kind code alone. A code that is neither a mixer nor the converter
// counts as an output, so a new kind needs its own line here.
uint32_t component_type(uint32_t code) {
  if (code == kMultichannel || code == k3dMixer) return kTypeMixer;
  if (code == kConverter) return kTypeConverter;
  return kTypeOutput;
}

void write_description(Environment& env, GuestAddr at, uint32_t type, uint32_t subtype, uint32_t manufacturer) {
  const GuestMemory& m = env_memory(env);
  // The whole 20-byte record is checked before the first write. The last two words, the component
  // flags and their mask, are zero.
  m.check(at, 20);
  m.write_u32(at, type);
  m.write_u32(at + 4, subtype);
  m.write_u32(at + 8, manufacturer);
  m.write_u32(at + 12, 0);
  m.write_u32(at + 16, 0);
}

}  // namespace au

using namespace au;

namespace {

constexpr uint32_t kUnitScopeGlobal = 0, kUnitScopeInput = 1, kUnitScopeOutput = 2;

constexpr uint32_t kPropMakeConnection = 1;
constexpr uint32_t kPropSampleRate = 2;
constexpr uint32_t kPropStreamFormat = 8;
constexpr uint32_t kPropElementCount = 11;
constexpr uint32_t kPropLatency = 12;
constexpr uint32_t kPropMaximumFramesPerSlice = 14;
constexpr uint32_t kPropSetRenderCallback = 23;
constexpr uint32_t kPropShouldAllocateBuffer = 51;
constexpr uint32_t kPropEnableIo = 2003;
constexpr uint32_t kPropSetInputCallback = 2005;
constexpr uint32_t kPropIsRunning = 2011;

// The size in bytes and the writability that the app is told when it asks about a property before
// getting or setting it.
struct PropertyInfo {
  uint32_t id, size;
  bool writable;
};
// This table only answers _AudioUnitGetPropertyInfo. Getting and setting go through their own
// switches, so a new property needs an entry here and a case there.
constexpr PropertyInfo kProperties[] = {
    {kPropMakeConnection, 12, true},       {kPropSampleRate, 8, true},
    {kPropStreamFormat, 40, true},         {kPropElementCount, 4, true},
    {kPropLatency, 8, true},               {kPropMaximumFramesPerSlice, 4, true},
    {kPropSetRenderCallback, 8, true},     {kPropShouldAllocateBuffer, 4, true},
    {kPropEnableIo, 4, true},              {kPropSetInputCallback, 8, true},
    {kPropIsRunning, 4, false},
};

// Gives null for an id outside the table, which the caller turns into an invalid property status.
const PropertyInfo* property_info(uint32_t id) {
  for (const PropertyInfo& p : kProperties)
    if (p.id == id) return &p;
  return nullptr;
}

// The format of an address that has none stored. It is planar, so bytes_per_frame covers one
// channel only: the render chain lays it out as two buffers of four-byte samples, and its flags
// carry 24 fraction bits.
AudioStreamBasicDescription default_format() {
  AudioStreamBasicDescription f;
  f.sample_rate = 44100.0;
  f.format_id = audio_code::lpcm;
  f.format_flags = 0xC2C;  // signed, packed, non-interleaved, 8.24 fixed point
  f.bytes_per_packet = 4;
  f.frames_per_packet = 1;
  f.bytes_per_frame = 4;
  f.channels_per_frame = 2;
  f.bits_per_channel = 32;
  return f;
}

// Valid elements of a scope: the global scope has one, outputs two, a mixer's input scope its
// element count, everything else one.
uint64_t element_limit(const AudioUnitState& u, uint32_t scope) {
  // The result is an exclusive bound: an output unit accepts elements 0 and 1, and a mixer with 8
  // elements accepts inputs 0 to 7 but only element 0 on its output.
  if (scope == kUnitScopeGlobal) return 1;
  if (u.kind == AudioUnitKind::Output) return 2;
  if (u.kind == AudioUnitKind::Mixer && scope == kUnitScopeInput) return u.element_count;
  return 1;
}

// Shared by the property and parameter calls. The scope is judged first, so a call wrong in both
// ways gets the scope error.
int32_t check_address(const AudioUnitState& u, uint32_t scope, uint32_t element) {
  if (scope > kUnitScopeOutput) return kInvalidScope;
  if (element >= element_limit(u, scope)) return kInvalidElement;
  return kNoErr;
}

// Doubles as the list of known parameters: an id without a default is reported as invalid. A 3D
// mixer knows ids 0 to 7 and other units 0 to 2; a missing unit is judged by the shorter list.
std::optional<float> parameter_default(Environment& env, uint32_t handle, uint32_t id) {
  const AudioUnitState* u = audio_unit_find(env, handle);
  if (u && u->is_3d) {
    // Indexed by parameter id. The mixer in render.cpp passes its own fallbacks for the ids it
    // reads, so a default changed here must be changed there too, or the app would be told a value
    // that is not the one heard.
    constexpr float k3d[] = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, -100.0f, 0.0f};
    if (id < std::size(k3d)) return k3d[id];
    return std::nullopt;
  }
  constexpr float kOther[] = {1.0f, 1.0f, 0.0f};  // volume, enable, pan
  if (id < std::size(kOther)) return kOther[id];
  return std::nullopt;
}

// A property's answer: a u32, an f64 or a format.
struct Answer {
  // The size also selects the member that is written: 8 means f64, 40 means format and anything
  // else u32.
  uint32_t size = 4;
  uint32_t u32 = 0;
  double f64 = 0;
  AudioStreamBasicDescription format;
};
Answer u32_answer(uint32_t v) { return {4, v, 0, {}}; }
Answer f64_answer(double v) { return {8, 0, v, {}}; }

// Writes a property's answer: a size pointer holding less than the answer's size gets -50 and
// nothing is written; without a size pointer the answer is written unchecked.
int32_t write_answer(Environment& env, GuestAddr data, GuestAddr size_io, const Answer& a) {
  const GuestMemory& m = env_memory(env);
  // The size word is read before anything is written, so a refused call leaves both the data and
  // the size untouched.
  if (size_io && m.read_u32(size_io) < a.size) return kParamErr;
  if (a.size == 40) audio_asbd_write(m, data, a.format);
  else if (a.size == 8) m.write_f64(data, a.f64);
  else m.write_u32(data, a.u32);
  // Reports the bytes really written: a caller offering 64 bytes for a format reads back 40.
  if (size_io) m.write_u32(size_io, a.size);
  return kNoErr;
}

// Ends the emulation and is marked noreturn, so the default cases that call it need no status of
// their own.
[[noreturn]] void property_fatal(Environment& env, const char* who, uint32_t id) {
  env_guest_crash(env, std::string(who) + ": property " + std::to_string(id) + " is not implemented yet");
}

// ---- the table ----

uint32_t _AudioComponentFindNext(Environment& env, uint32_t previous, GuestAddr description) {
  const GuestMemory& m = env_memory(env);
  const uint32_t type = m.read_u32(description);
  const uint32_t subtype = m.read_u32(description + 4);
  const uint32_t manufacturer = m.read_u32(description + 8);
  // A zero manufacturer matches any. Another maker's component is simply not found, and since this
  // comes before the type lookup it does not end the emulation.
  if (manufacturer != 0 && manufacturer != kManufacturer) return 0;
  const std::optional<uint32_t> code = audio_unit_component_code(type, subtype);
  if (!code)
    env_guest_crash(env, "AudioComponentFindNext: component type '" + audio_fourcc_text(type) + "' subtype '" +
                             audio_fourcc_text(subtype) + "' is not implemented yet");
  // Passing the earlier result back ends the app's search loop. The unsupported type check above
  // still applies to such repeated calls.
  if (previous != 0) return 0;  // one component per description
  return audio_unit_component_cell(env, *code);
}

// The reverse of the search: the cell leads to its kind code, which serves as the subtype and from
// which the type is derived.
int32_t _AudioComponentGetDescription(Environment& env, uint32_t component, GuestAddr description) {
  auto& components = table(env).components;
  auto it = components.find(component);
  if (it == components.end()) return kParamErr;
  write_description(env, description, component_type(it->second), it->second, kManufacturer);
  return kNoErr;
}

// An unknown component is refused before a unit is made, and the out pointer is then left alone.
int32_t _AudioComponentInstanceNew(Environment& env, uint32_t component, GuestAddr out) {
  auto& components = table(env).components;
  auto it = components.find(component);
  if (it == components.end()) return kParamErr;
  env_memory(env).write_u32(out, audio_unit_new(env, it->second));
  return kNoErr;
}

int32_t _AudioComponentInstanceDispose(Environment& env, uint32_t unit) {
  return audio_unit_dispose(env, unit) ? kNoErr : kParamErr;
}

int32_t _AudioUnitInitialize(Environment& env, uint32_t unit) { return audio_unit_initialize(env, unit); }

// Common path for stopping and uninitialising. A plain stop leaves the unit initialised, so it can
// be started again at once; uninitialising also clears that flag, and a later start is refused
// until it is initialised anew.
int32_t stop_unit(Environment& env, uint32_t unit, bool uninitialize) {
  AudioUnitState* u = audio_unit_find(env, unit);
  if (!u) return kParamErr;
  audio_unit_stop(env, *u, uninitialize);
  return kNoErr;
}

int32_t _AudioUnitUninitialize(Environment& env, uint32_t unit) { return stop_unit(env, unit, true); }

// Listeners of the unit's running state hear of each start and stop.
bool unit_running(Environment& env, uint32_t unit) {
  // A missing unit counts as not running, so the start and stop calls can compare states without
  // checking that it exists.
  const AudioUnitState* u = audio_unit_find(env, unit);
  return u && u->running;
}

// IsRunning listeners hear of a start or stop that changes the state, not of a repeated one.
int32_t _AudioOutputUnitStart(Environment& env, uint32_t unit) {
  // The state is taken before and after the call, so starting a unit that already runs returns
  // success without telling the listeners.
  const bool was = unit_running(env, unit);
  const int32_t status = audio_unit_start(env, unit);
  if (status == kNoErr && was != unit_running(env, unit))
    audio_unit_tell_listeners(env, unit, kPropIsRunning, kUnitScopeGlobal, 0);
  return status;
}

int32_t _AudioOutputUnitStop(Environment& env, uint32_t unit) {
  // As with a start, listeners are told only if this call took the unit from running to stopped.
  const bool was = unit_running(env, unit);
  const int32_t status = stop_unit(env, unit, false);
  if (status == kNoErr && was != unit_running(env, unit))
    audio_unit_tell_listeners(env, unit, kPropIsRunning, kUnitScopeGlobal, 0);
  return status;
}

int32_t _AudioUnitGetPropertyInfo(Environment& env, uint32_t unit, uint32_t id, uint32_t, uint32_t,
                                  GuestAddr size_out, GuestAddr writable_out) {
  // Scope and element are ignored: the answer depends on the property id alone. Either out pointer
  // may be null, and that half of the answer is then skipped.
  if (!audio_unit_find(env, unit)) return kParamErr;
  const PropertyInfo* p = property_info(id);
  if (!p) return kInvalidProperty;
  if (size_out) env_memory(env).write_u32(size_out, p->size);
  if (writable_out) env_memory(env).write_u8(writable_out, p->writable ? 1 : 0);
  return kNoErr;
}

int32_t _AudioUnitGetProperty(Environment& env, uint32_t unit, uint32_t id, uint32_t scope, uint32_t element,
                              GuestAddr data, GuestAddr size_io) {
  AudioUnitState* u = audio_unit_find(env, unit);
  if (!u) return kParamErr;
  if (id == kPropElementCount) {
    // Answered for any scope value, without the address check.
    uint32_t count = 1;
    // The global scope answers 1. Otherwise an output unit answers 2, a mixer's input scope its
    // current count, and the remaining cases 1.
    if (scope != kUnitScopeGlobal) {
      if (u->kind == AudioUnitKind::Output) count = 2;
      else if (u->kind == AudioUnitKind::Mixer && scope == kUnitScopeInput) count = u->element_count;
    }
    return write_answer(env, data, size_io, u32_answer(count));
  }
  if (int32_t status = check_address(*u, scope, element)) return status;
  Answer value;
  switch (id) {
    // The rate is part of the stream format, so an address without a stored format answers with
    // the default 44100.
    case kPropSampleRate: value = f64_answer(audio_unit_stream_format(env, unit, scope, element).sample_rate); break;
    case kPropStreamFormat:
      value.size = 40;
      value.format = audio_unit_stream_format(env, unit, scope, element);
      break;
    case kPropLatency: value = f64_answer(0.0); break;
    case kPropMaximumFramesPerSlice: value = u32_answer(u->max_frames_per_slice); break;
    case kPropShouldAllocateBuffer: {
      auto it = u->should_allocate_buffer.find({scope, element});
      // Reads as 1 until the app stores a value for this address.
      value = u32_answer(it == u->should_allocate_buffer.end() ? 1 : it->second);
      break;
    }
    case kPropEnableIo: {
      auto it = u->enable_io.find({scope, element});
      // Without a stored value, element 0 reads as enabled and element 1, the microphone side, as
      // disabled.
      value = u32_answer(it != u->enable_io.end() ? it->second : element == 0 ? 1 : 0);
      break;
    }
    case kPropIsRunning: value = u32_answer(u->running ? 1 : 0); break;
    default: property_fatal(env, "AudioUnitGetProperty", id);
  }
  return write_answer(env, data, size_io, value);
}

// Stores a property without telling listeners, which _AudioUnitSetProperty does once this
// succeeds. Each failure returns or ends the emulation before the unit is changed.
int32_t set_property(Environment& env, uint32_t unit, uint32_t id, uint32_t scope, uint32_t element,
                     GuestAddr data, uint32_t size) {
  AudioUnitState* u = audio_unit_find(env, unit);
  if (!u) return kParamErr;
  const GuestMemory& m = env_memory(env);
  if (id == kPropElementCount) {
    const uint32_t count = m.read_u32(data);
    // Only a mixer's input scope can be resized, and never to zero. Callbacks and connections on
    // buses beyond a smaller count stay stored, but the mixer stops visiting them and they work
    // again if the count grows.
    if (scope != kUnitScopeInput || count == 0 || u->kind != AudioUnitKind::Mixer) return kInvalidProperty;
    u->element_count = count;
    return kNoErr;
  }
  if (int32_t status = check_address(*u, scope, element)) return status;
  switch (id) {
    // The record holds the source unit, its bus and the destination bus. The destination comes
    // from the record, not from the element argument.
    case kPropMakeConnection: {
      const uint32_t source = m.read_u32(data);
      const uint32_t source_bus = m.read_u32(data + 4);
      const uint32_t dest_bus = m.read_u32(data + 8);
      // A zero source disconnects the bus, and doing so on an unconnected bus is harmless.
      if (source == 0) {
        u->connections.erase(dest_bus);
      } else {
        // The source must exist now; if it is disposed later, audio_unit_dispose removes the
        // connection.
        if (!audio_unit_find(env, source)) return kParamErr;
        u->connections[dest_bus] = {source, source_bus};
      }
      break;
    }
    case kPropSampleRate: {
      // Starts from the current format, or the default if none is stored, and replaces only the
      // rate. Setting a rate on a fresh address therefore stores a complete format.
      AudioStreamBasicDescription f = audio_unit_stream_format(env, unit, scope, element);
      f.sample_rate = m.read_f64(data);
      u->stream_formats[{scope, element}] = f;
      break;
    }
    case kPropStreamFormat: {
      // The size is checked before reading so that a short record is refused instead of being read
      // past its end.
      if (size < 40) return kParamErr;
      const AudioStreamBasicDescription f = audio_asbd_read(m, data);
      if (f.format_id != audio_code::lpcm)
        env_guest_crash(env, "AudioUnitSetProperty(StreamFormat): data format '" + audio_fourcc_text(f.format_id) +
                                 "' is not implemented yet");
      u->stream_formats[{scope, element}] = f;
      break;
    }
    // Raised to at least 1 because the output pump renders at most this many frames per slice, and
    // slices of zero frames would never bring its queue forward.
    case kPropMaximumFramesPerSlice: u->max_frames_per_slice = std::max<uint32_t>(m.read_u32(data), 1); break;
    case kPropSetRenderCallback: {
      // Null data is treated like a null procedure: both remove the callback. The entry is keyed
      // by element alone, so the scope does not decide which input bus it feeds.
      const GuestAddr proc = data ? m.read_u32(data) : 0;
      if (proc == 0) u->render_callbacks.erase(element);
      else u->render_callbacks[element] = {proc, m.read_u32(data + 4)};
      break;
    }
    case kPropShouldAllocateBuffer: u->should_allocate_buffer[{scope, element}] = m.read_u32(data); break;
    case kPropEnableIo: {
      const uint32_t value = m.read_u32(data);
      // Only switching on element 1 is refused; the app may still switch it off explicitly, as
      // many do while setting up playback.
      if (value != 0 && element == 1)
        env_guest_crash(env, "AudioUnitSetProperty: enabling RemoteIO microphone input "
                             "(kAudioOutputUnitProperty_EnableIO on bus 1) is not implemented yet");
      u->enable_io[{scope, element}] = value;
      break;
    }
    case kPropSetInputCallback: return size < 8 ? kParamErr : kNoErr;  // no input is ever called for
    default: property_fatal(env, "AudioUnitSetProperty", id);
  }
  return kNoErr;
}

// A property set is told to the unit's listeners of it.
int32_t _AudioUnitSetProperty(Environment& env, uint32_t unit, uint32_t id, uint32_t scope, uint32_t element,
                              GuestAddr data, uint32_t size) {
  const int32_t status = set_property(env, unit, id, scope, element, data, size);
  // Told after the value is stored, so a listener that reads the property finds the new one.
  // Unlike the running state, a property set to the value it already had is reported too.
  if (status == kNoErr) audio_unit_tell_listeners(env, unit, id, scope, element);
  return status;
}

int32_t _AudioUnitGetParameter(Environment& env, uint32_t unit, uint32_t id, uint32_t scope, uint32_t element,
                               GuestAddr out) {
  // The id is checked before the unit, so an unknown parameter on a missing unit gives the invalid
  // parameter status.
  const std::optional<float> fallback = parameter_default(env, unit, id);
  if (!fallback) return kInvalidParameter;
  AudioUnitState* u = audio_unit_find(env, unit);
  if (!u) return kParamErr;
  if (int32_t status = check_address(*u, scope, element)) return status;
  auto it = u->parameters.find({id, scope, element});
  // A parameter that was never set reads as its default, and reading it stores nothing.
  env_memory(env).write_f32(out, it == u->parameters.end() ? *fallback : it->second);
  return kNoErr;
}

}  // namespace

// Only mixers take parameters here: output and converter units both end the emulation. For mixers
// the id is checked first, then scope and element.
int32_t audio_unit_set_parameter(Environment& env, uint32_t unit, uint32_t id, uint32_t scope, uint32_t element,
                                 float value) {
  AudioUnitState* u = audio_unit_find(env, unit);
  if (!u) return kParamErr;
  if (u->kind != AudioUnitKind::Mixer)
    env_guest_crash(env, "AudioUnitSetParameter(" + std::to_string(id) + ") on a RemoteIO unit is not implemented yet");
  if (!parameter_default(env, unit, id)) return kInvalidParameter;
  if (int32_t status = check_address(*u, scope, element)) return status;
  // Stored as given, without a range check. The mixer limits the pan when it renders, while a
  // volume above 1 amplifies.
  u->parameters[{id, scope, element}] = value;
  return kNoErr;
}

namespace {

// Drops the last argument, the frame offset within the buffer. The value applies from the mixer's
// next read of it, to a whole slice at a time.
int32_t _AudioUnitSetParameter(Environment& env, uint32_t unit, uint32_t id, uint32_t scope, uint32_t element,
                               float value, uint32_t) {
  return audio_unit_set_parameter(env, unit, id, scope, element, value);
}

int32_t _AudioUnitAddRenderNotify(Environment& env, uint32_t unit, GuestAddr proc, uint32_t refcon) {
  AudioUnitState* u = audio_unit_find(env, unit);
  if (!u) return kParamErr;
  // No test for duplicates: a pair added twice is called twice in each pass.
  u->render_notifies.push_back({proc, refcon});
  return kNoErr;
}

int32_t _AudioUnitRemoveRenderNotify(Environment& env, uint32_t unit, GuestAddr proc, uint32_t refcon) {
  AudioUnitState* u = audio_unit_find(env, unit);
  if (!u) return kParamErr;
  // Removes every entry equal in both procedure and refcon, so one call undoes several identical
  // additions. The same procedure with another refcon stays.
  std::erase(u->render_notifies, AudioUnitCallback{proc, refcon});
  return kNoErr;
}

// Pairs the guest's symbol names with host functions, including the graph calls and
// _AudioUnitRender, which are defined elsewhere.
constexpr HostFunctionEntry kUnitsTable[] = {
    {"_AudioComponentFindNext", host_fn<&_AudioComponentFindNext>},
    {"_AudioComponentGetDescription", host_fn<&_AudioComponentGetDescription>},
    {"_AudioComponentInstanceNew", host_fn<&_AudioComponentInstanceNew>},
    {"_AudioComponentInstanceDispose", host_fn<&_AudioComponentInstanceDispose>},
    {"_AudioUnitInitialize", host_fn<&_AudioUnitInitialize>},
    {"_AudioUnitUninitialize", host_fn<&_AudioUnitUninitialize>},
    {"_AudioOutputUnitStart", host_fn<&_AudioOutputUnitStart>},
    {"_AudioOutputUnitStop", host_fn<&_AudioOutputUnitStop>},
    {"_AudioUnitGetPropertyInfo", host_fn<&_AudioUnitGetPropertyInfo>},
    {"_AudioUnitGetProperty", host_fn<&_AudioUnitGetProperty>},
    {"_AudioUnitSetProperty", host_fn<&_AudioUnitSetProperty>},
    {"_AudioUnitGetParameter", host_fn<&_AudioUnitGetParameter>},
    {"_AudioUnitSetParameter", host_fn<&_AudioUnitSetParameter>},
    {"_AudioUnitAddRenderNotify", host_fn<&_AudioUnitAddRenderNotify>},
    {"_AudioUnitRemoveRenderNotify", host_fn<&_AudioUnitRemoveRenderNotify>},
    {"_AudioUnitRender", host_fn<&_AudioUnitRender>},
    {"_NewAUGraph", host_fn<&_NewAUGraph>},
    {"_DisposeAUGraph", host_fn<&_DisposeAUGraph>},
    {"_AUGraphAddNode", host_fn<&_AUGraphAddNode>},
    {"_AUGraphNodeInfo", host_fn<&_AUGraphNodeInfo>},
    {"_AUGraphConnectNodeInput", host_fn<&_AUGraphConnectNodeInput>},
    {"_AUGraphSetNodeInputCallback", host_fn<&_AUGraphSetNodeInputCallback>},
    {"_AUGraphOpen", host_fn<&_AUGraphOpen>},
    {"_AUGraphClose", host_fn<&_AUGraphClose>},
    {"_AUGraphInitialize", host_fn<&_AUGraphInitialize>},
    {"_AUGraphUninitialize", host_fn<&_AUGraphUninitialize>},
    {"_AUGraphStart", host_fn<&_AUGraphStart>},
    {"_AUGraphStop", host_fn<&_AUGraphStop>},
    {"_AUGraphIsInitialized", host_fn<&_AUGraphIsInitialized>},
    {"_AUGraphIsRunning", host_fn<&_AUGraphIsRunning>},
};
// Adding or removing an entry must be matched here, so one lost by accident stops the build.
static_assert(std::size(kUnitsTable) == 30);

}  // namespace

// The span refers to a table with static storage, so it stays valid for the whole run.
std::span<const HostFunctionEntry> audiounit_functions() { return kUnitsTable; }

// The pointer survives the making and disposing of other units, since map entries do not move, but
// not the disposal of this one. Code that has run guest callbacks must therefore call this again.
// Null means an unknown handle or no table yet.
AudioUnitState* audio_unit_find(Environment& env, uint32_t handle) {
  AudioUnitTable* t = env_state_if<AudioUnitTable>(env);
  if (!t) return nullptr;
  auto it = t->units.find(handle);
  return it == t->units.end() ? nullptr : &it->second;
}

// Subtype 0 works as a wildcard for outputs only and then means RemoteIO. Mixers and the converter
// need their exact subtype.
std::optional<uint32_t> audio_unit_component_code(uint32_t type, uint32_t subtype) {
  if (type == kTypeConverter && subtype == kConverter) return kConverter;
  if (type == kTypeMixer && (subtype == k3dMixer || subtype == kMultichannel)) return subtype;
  if (type == kTypeOutput && (subtype == 0 || subtype == kRemoteIo)) return kRemoteIo;
  if (type == kTypeOutput && subtype == kVoiceProcessing) return kVoiceProcessing;
  return std::nullopt;
}

uint32_t audio_unit_component_cell(Environment& env, uint32_t code) {
  auto& components = table(env).components;
  // A kind's cell is made once and then reused, so repeated searches give the app the same
  // component handle.
  for (const auto& [cell, c] : components)
    if (c == code) return cell;
  // The cell's guest address is the handle itself, and the code stored in it is also kept in the
  // table, which later lookups use.
  const GuestAddr cell = mem_static_alloc(env, 4);
  env_memory(env).write_u32(cell, code);
  components.emplace(cell, code);
  return cell;
}

uint32_t audio_unit_new(Environment& env, uint32_t code) {
  AudioUnitState u;
  u.kind = code == kMultichannel || code == k3dMixer ? AudioUnitKind::Mixer
           : code == kConverter                      ? AudioUnitKind::Converter
                                                     : AudioUnitKind::Output;
  u.is_3d = code == k3dMixer;
  u.code = code;
  // A mixer starts with 8 input buses, which the app can change through the element count
  // property.
  u.element_count = u.kind == AudioUnitKind::Mixer ? 8 : 1;
  // The small guest block exists to give the unit an address as its handle, distinct from other
  // live heap blocks.
  const GuestAddr handle = env.heap.alloc(16);
  // Only output units own a mixer stream; the other kinds are heard only when something pulls
  // them.
  if (u.kind == AudioUnitKind::Output) u.mixer_stream = audio_mixer_add_stream(audio_mixer_get(env));
  table(env).units.emplace(handle, std::move(u));
  return handle;
}

// Removes the unit and everything it owns: its mixer stream, the buffer memory it lent to the app
// and its handle. A second call with the same handle finds no entry and gives false.
bool audio_unit_dispose(Environment& env, uint32_t handle) {
  AudioUnitTable* t = env_state_if<AudioUnitTable>(env);
  if (!t) return false;
  auto it = t->units.find(handle);
  if (it == t->units.end()) return false;
  // The state is moved out before the entry is erased, as the stream and the lent block are still
  // needed for the clean-up.
  AudioUnitState u = std::move(it->second);
  t->units.erase(it);
  if (u.kind == AudioUnitKind::Output) audio_mixer_remove_stream(audio_mixer_get(env), u.mixer_stream);
  if (u.render_scratch) env.heap.free(u.render_scratch);
  // Connections from the unit are cut everywhere. The heap may give the freed address to a later
  // unit, which would otherwise start feeding these buses; they now fall back to their callback or
  // to silence.
  for (auto& [h, other] : t->units)
    std::erase_if(other.connections, [&](const auto& c) { return c.second.source == handle; });
  env.heap.free(handle);
  return true;
}

AudioStreamBasicDescription audio_unit_stream_format(Environment& env, uint32_t handle, uint32_t scope,
                                                     uint32_t element) {
  // Falls back to the default for a missing unit as well, so a caller that needs the unit to exist
  // must check that itself.
  if (const AudioUnitState* u = audio_unit_find(env, handle)) {
    auto it = u->stream_formats.find({scope, element});
    if (it != u->stream_formats.end()) return it->second;
  }
  return default_format();
}

int32_t audio_unit_initialize(Environment& env, uint32_t handle) {
  const AudioStreamBasicDescription f = audio_unit_stream_format(env, handle, kUnitScopeInput, 0);
  // Only element 0 of the input scope is examined. A missing unit passes this test on the default
  // format and is caught by the lookup below.
  if (f.bytes_per_frame == 0 || f.channels_per_frame == 0 || f.bits_per_channel == 0) return kFormatNotSupported;
  AudioUnitState* u = audio_unit_find(env, handle);
  if (!u) return kParamErr;
  u->initialized = true;
  return kNoErr;
}

int32_t audio_unit_start(Environment& env, uint32_t handle) {
  AudioUnitState* u = audio_unit_find(env, handle);
  if (!u) return kParamErr;
  // A unit must be initialised first. The running flag is what makes the output pump pick it up.
  if (!u->initialized) return kUninitialized;
  u->running = true;
  if (u->kind == AudioUnitKind::Output) audio_mixer_stream_play(audio_mixer_get(env), u->mixer_stream);
  return kNoErr;
}

// Takes the unit itself, so the caller has already looked it up. Stopping a unit that is not
// running is allowed.
void audio_unit_stop(Environment& env, AudioUnitState& u, bool uninitialize) {
  u.running = false;
  // A stop drops the queued slices and rewinds the stream.
  if (u.kind == AudioUnitKind::Output) audio_mixer_stream_stop(audio_mixer_get(env), u.mixer_stream);
  if (uninitialize) u.initialized = false;
}

}  // namespace vh
