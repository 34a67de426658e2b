// Audio units and graphs: RemoteIO (and voice-processing) outputs, the multichannel and 3D mixers
// and the format converter, rendered through render callbacks and connections, alone or built as
// graphs; running output units are kept filled by the audio pump.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

struct AudioStreamBasicDescription;
struct AudioUnitState;

// The 30 host functions (components, units, graphs and AudioUnitRender) under their guest names;
// the rest are in audiounit_extra_functions.
std::span<const HostFunctionEntry> audiounit_functions();

// ---- units (units.cpp) ----

// The unit under the handle, or null. Pointers are good only until the next guest call.
AudioUnitState* audio_unit_find(Environment& env, uint32_t handle);
// A new unit of the component kind code ('rioc', 'vpio', 'mcmx', '3dem', 'conv'); its handle.
uint32_t audio_unit_new(Environment& env, uint32_t code);
// Disposes the unit; false when the handle names none.
bool audio_unit_dispose(Environment& env, uint32_t handle);
// The stored format at (scope, element), else the default (44100 Hz 8.24 fixed-point stereo).
AudioStreamBasicDescription audio_unit_stream_format(Environment& env, uint32_t handle, uint32_t scope,
                                                     uint32_t element);
// The kind code a component description names; none for a pair no component serves.
std::optional<uint32_t> audio_unit_component_code(uint32_t type, uint32_t subtype);
// Initialises, starts or stops one unit the way the unit functions and the graphs do.
int32_t audio_unit_initialize(Environment& env, uint32_t handle);
int32_t audio_unit_start(Environment& env, uint32_t handle);
void audio_unit_stop(Environment& env, AudioUnitState& u, bool uninitialize);
// Sets a mixer parameter as AudioUnitSetParameter does; its status.
int32_t audio_unit_set_parameter(Environment& env, uint32_t unit, uint32_t id, uint32_t scope, uint32_t element,
                                 float value);
// Calls the unit's listeners of the property, in the order they were added (extras.cpp).
void audio_unit_tell_listeners(Environment& env, uint32_t unit, uint32_t property, uint32_t scope, uint32_t element);
// The component cell of a kind code, made on first use as AudioComponentFindNext makes it.
uint32_t audio_unit_component_cell(Environment& env, uint32_t code);
// The listeners, reset, processing, parameter scheduling and component questions of units and the
// remaining graph functions (extras.cpp, graphs.cpp).
std::span<const HostFunctionEntry> audiounit_extra_functions();

// ---- rendering (render.cpp) ----

// 2N interleaved stereo floats of the unit's output; its sample time grows by N.
std::vector<float> audio_unit_render(Environment& env, uint32_t handle, uint64_t frames, uint32_t depth);
// One sample of b bytes in a linear-PCM format of the given flags, and back.
void audio_unit_encode_sample(float x, uint32_t flags, std::span<uint8_t> out);
float audio_unit_decode_sample(std::span<const uint8_t> bytes, uint32_t flags);

// ---- the pump's unit half (output_pump.cpp) ----

// How many frames ahead a running output unit at `rate` is kept for the pump's lag estimate.
uint64_t audio_pump_target_frames(double rate, double lag);
// Renders slices into the stream of every running output unit until it holds the target.
void audio_unit_pump(Environment& env, double lag);

}  // namespace vh
