// OpenAL: one world of buffers, sources and a listener per process, played through the host
// mixer. Devices and contexts are tokens only. Every buffer is converted to a shared stereo sound
// when the app fills it; a source plays its static buffer through one mixer voice or its queue
// of buffers through one mixer stream. Errors reach the app only through the sticky register.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/audio/mixer/mixer.h"
#include "runtime/core/host_memory.h"

namespace vh {

struct Environment;

using AlVec3 = std::array<float, 3>;

struct AlSource {
  uint32_t name = 0;
  std::optional<uint64_t> voice;   // while a static buffer has been played
  std::optional<uint64_t> stream;  // from the first queue call until deleted or given a buffer
  std::deque<uint32_t> queue;      // oldest first; processed names stay until unqueued
  std::map<uint32_t, uint32_t> extra;  // parameters without a field, as raw words
  uint64_t processed = 0;              // never more than the queue's length
  uint32_t buffer = 0;
  float gain = 1.0f;
  float pitch = 1.0f;
  uint32_t state = 0x1011;  // AL_INITIAL
  AlVec3 position{};
  AlVec3 velocity{};
  AlVec3 direction{};
  float reference_distance = 1.0f;
  float rolloff_factor = 1.0f;
  float max_distance = std::numeric_limits<float>::max();
  float min_gain = 0.0f;
  float max_gain = 1.0f;
  bool looping = false;
  bool relative = false;
};

// What the app gave a buffer's data as: the sound keeps neither its bits nor its byte size.
struct AlBufferInfo {
  uint32_t frequency = 44100;
  uint32_t bits = 16;
  uint32_t channels = 1;
  uint32_t size = 0;
};

struct OpenAlState {
  std::optional<uint32_t> distance_model;  // absent: inverse distance clamped
  std::map<uint32_t, SharedSound> buffers;
  std::map<uint32_t, AlBufferInfo> buffer_info;  // one per live buffer
  std::map<uint32_t, HostCharge> buffer_charges;  // each buffer's samples against the budget
  std::map<uint32_t, AlSource> sources;
  HostCharge source_charge;  // every live source's host bytes against the budget
  uint32_t next_name = 0;  // the last name handed out, shared by buffers and sources
  uint32_t error = 0;      // the first error since the last alGetError
  GuestAddr current_context = 0;
  AlVec3 listener_position{};
  AlVec3 listener_velocity{};
  AlVec3 listener_at{0.0f, 0.0f, -1.0f};
  AlVec3 listener_up{0.0f, 1.0f, 0.0f};
  float listener_gain = 1.0f;
  // Stored and reported; nothing uses them, as there is no Doppler effect.
  float doppler_factor = 1.0f;
  float doppler_velocity = 1.0f;
  float speed_of_sound = 343.3f;
  uint32_t alc_error = 0;  // the context library's own register, first error wins
  std::map<GuestAddr, GuestAddr> context_devices;  // each context made, with its device
  std::map<std::string, GuestAddr, std::less<>> texts;  // alGetString's and alcGetString's answers
};

// What a source's parameters, the listener and the distance model make of its voice or stream.
struct AlMix {
  float gain = 1.0f;
  float left = 1.0f;
  float right = 1.0f;
};
AlMix audio_al_compute_mix(const OpenAlState& al, const AlSource& source);

// The finished-voice poll's OpenAL case: every playing source of this static-buffer voice stops.
void audio_al_voice_finished(OpenAlState& al, uint64_t voice);

std::span<const HostFunctionEntry> openal_functions();

}  // namespace vh
