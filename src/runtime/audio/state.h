// The audio interfaces' part of the Environment: the mixer (made at the first audio call that
// needs it), the system-sound and player tables, the audio session, and the data cells of the
// exported constants.
#pragma once
#include <cstdint>
#include <map>
#include <utility>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/audio/openal.h"
#include "runtime/core/host_memory.h"
#include "runtime/audio/mixer/mixer.h"

namespace vh {

struct AvAudioSessionState {
  std::string category;
  std::string mode;
  double preferred_sample_rate = 0.0;
  double preferred_io_buffer_duration = 0.0;
  GuestAddr shared_instance = 0;
  GuestAddr delegate = 0;  // not retained
};

// The session record of a new process: category SoloAmbient, mode Default.
AvAudioSessionState audio_session_state_default();

struct SoundCompletion {
  GuestAddr proc = 0;
  uint32_t client_data = 0;
};

struct AudioState {
  std::unique_ptr<Mixer> mixer;

  std::map<uint64_t, GuestAddr> player_voices;  // voice id -> AVAudioPlayer
  // The decoded sounds' host bytes against the budget (core/host_memory.h): each player's, each
  // system sound's.
  std::map<GuestAddr, HostCharge> player_charges;
  std::map<uint32_t, HostCharge> system_sound_charges;

  std::map<uint32_t, SharedSound> system_sounds;
  std::map<uint64_t, uint32_t> system_sound_voices;  // voice id -> sound id
  std::map<uint32_t, SoundCompletion> sound_completions;
  uint32_t last_system_sound_id = 0;
  // The sounds' properties the app set: (sound id, property id) -> value.
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> system_sound_flags;

  bool session_active = false;
  std::map<uint32_t, std::vector<uint8_t>> session_properties;
  AvAudioSessionState session = audio_session_state_default();

  OpenAlState openal;

  // Exported string constants: symbol name -> its 4-byte cell, made on first use.
  std::unordered_map<std::string, GuestAddr> constant_cells;
};

}  // namespace vh
