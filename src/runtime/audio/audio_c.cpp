#include "runtime/audio/audio_c.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "cpu/memory.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/core/host_memory.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/runloop.h"
#include "runtime/foundation/string.h"
#include "runtime/audio/formats.h"
#include "runtime/audio/player.h"
#include "runtime/audio/state.h"
#include "runtime/audio/mixer/mixer.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/audio/status.h"

namespace vh {

namespace {

constexpr int32_t kSystemSoundUnspecified = -1500;
constexpr int32_t kMemFull = -108;  // kAudio_MemFullError
constexpr int32_t kSessionPropertyUnset = 0x7074793F;  // 'pty?'
constexpr uint32_t kVibrateSoundId = 4095;

AudioState& audio(Environment& env) { return env_state<AudioState>(env); }

int32_t _AudioSessionInitialize(Environment& env, GuestAddr, GuestAddr, GuestAddr, GuestAddr) {
  audio_mixer_get(env);
  return kNoErr;
}

int32_t _AudioSessionSetActive(Environment& env, uint32_t active) {
  audio(env).session_active = (active & 0xFF) != 0;
  return kNoErr;
}

int32_t _AudioSessionSetProperty(Environment& env, uint32_t id, uint32_t size, GuestAddr data) {
  std::vector<uint8_t> value;
  if (data != 0) {
    auto bytes = env_memory(env).bytes(data, size);
    value.assign(bytes.begin(), bytes.end());
  }
  audio(env).session_properties[id] = std::move(value);
  return kNoErr;
}

template <class T>
std::vector<uint8_t> bytes_of(T v) {
  std::vector<uint8_t> b(sizeof(T));
  std::memcpy(b.data(), &v, sizeof(T));
  return b;
}

// The value of a session property; none for one that is neither fixed nor set.
std::optional<std::vector<uint8_t>> session_value(Environment& env, uint32_t id, bool make_objects) {
  std::vector<uint8_t> value;
  switch (id) {
    case 0x61696176:  // 'aiav' audio input available
    case 0x6F746872:  // 'othr' other audio playing
      value = bytes_of<uint32_t>(0);
      break;
    case 0x61757274:  // 'aurt' the route, a new string the caller owns
      value = bytes_of<uint32_t>(make_objects ? ns_string_from_utf8(env, "Speaker") : 0);
      break;
    case 0x63686F76:  // 'chov' output volume
      value = bytes_of<float>(1.0f);
      break;
    case 0x63687372:  // 'chsr' hardware sample rate
      value = bytes_of<double>(44100.0);
      break;
    default: {
      auto& props = audio(env).session_properties;
      auto it = props.find(id);
      if (it == props.end()) return std::nullopt;
      value = it->second;
    }
  }
  return value;
}

int32_t _AudioSessionGetProperty(Environment& env, uint32_t id, GuestAddr size_ptr, GuestAddr data) {
  std::optional<std::vector<uint8_t>> found = session_value(env, id, true);
  if (!found) return kSessionPropertyUnset;
  const std::vector<uint8_t>& value = *found;
  uint32_t n = static_cast<uint32_t>(value.size());
  if (size_ptr != 0) n = std::min(env_memory(env).read_u32(size_ptr), n);
  if (data != 0) env_memory(env).write_bytes(data, std::span<const uint8_t>(value.data(), n));
  if (size_ptr != 0) env_memory(env).write_u32(size_ptr, n);
  return kNoErr;
}

int32_t _AudioSessionGetPropertySize(Environment& env, uint32_t id, GuestAddr size_ptr) {
  std::optional<std::vector<uint8_t>> value = session_value(env, id, false);
  if (!value) return kSessionPropertyUnset;
  if (size_ptr) env_memory(env).write_u32(size_ptr, uint32_t(value->size()));
  return kNoErr;
}

// No session property of this system ever changes on its own (no route changes, no
// interruptions), so listeners are accepted and never called.
int32_t _AudioSessionAddPropertyListener(Environment&, uint32_t, GuestAddr, GuestAddr) { return kNoErr; }
int32_t _AudioSessionRemovePropertyListener(Environment&, uint32_t) { return kNoErr; }
int32_t _AudioSessionRemovePropertyListenerWithUserData(Environment&, uint32_t, GuestAddr, GuestAddr) { return kNoErr; }
// The flags only say whether other apps' audio resumes, and no other app plays here.
int32_t _AudioSessionSetActiveWithFlags(Environment& env, uint32_t active, uint32_t) {
  return _AudioSessionSetActive(env, active);
}

// ---- system sound properties: whether a sound follows the ringer switch, and whether it plays on
// past the app's end, each per sound ----

constexpr int32_t kServicesUnsupported = 0x7074793F;  // 'pty?'
constexpr int32_t kServicesBadSpecifier = 0x21737063; // '!spc'
constexpr uint32_t kIsUISound = 0x69737569;           // 'isui'
constexpr uint32_t kCompletePlaybackIfAppDies = 0x69666469;  // 'ifdi'

// The sound the specifier names, or the status to answer.
int32_t services_sound(Environment& env, uint32_t id, uint32_t spec_size, GuestAddr spec, uint32_t& sound) {
  if (id != kIsUISound && id != kCompletePlaybackIfAppDies) return kServicesUnsupported;
  if (spec_size < 4 || !spec) return kServicesBadSpecifier;
  sound = env_memory(env).read_u32(spec);
  if (sound != kVibrateSoundId && !audio(env).system_sounds.contains(sound)) return kSystemSoundUnspecified;
  return kNoErr;
}

int32_t _AudioServicesGetPropertyInfo(Environment& env, uint32_t id, uint32_t spec_size, GuestAddr spec,
                                      GuestAddr size_ptr, GuestAddr writable_ptr) {
  uint32_t sound = 0;
  if (int32_t status = services_sound(env, id, spec_size, spec, sound)) return status;
  if (size_ptr) env_memory(env).write_u32(size_ptr, 4);
  if (writable_ptr) env_memory(env).write_u8(writable_ptr, 1);
  return kNoErr;
}

int32_t _AudioServicesGetProperty(Environment& env, uint32_t id, uint32_t spec_size, GuestAddr spec,
                                  GuestAddr size_ptr, GuestAddr out) {
  uint32_t sound = 0;
  if (int32_t status = services_sound(env, id, spec_size, spec, sound)) return status;
  if (!size_ptr || !out || env_memory(env).read_u32(size_ptr) < 4) return kBadPropertySizeErr;
  const auto& flags = audio(env).system_sound_flags;
  auto it = flags.find({sound, id});
  env_memory(env).write_u32(out, it != flags.end() ? it->second : id == kIsUISound ? 1u : 0u);
  env_memory(env).write_u32(size_ptr, 4);
  return kNoErr;
}

int32_t _AudioServicesSetProperty(Environment& env, uint32_t id, uint32_t spec_size, GuestAddr spec, uint32_t size,
                                  GuestAddr data) {
  uint32_t sound = 0;
  if (int32_t status = services_sound(env, id, spec_size, spec, sound)) return status;
  if (size < 4 || !data) return kBadPropertySizeErr;
  audio(env).system_sound_flags[{sound, id}] = env_memory(env).read_u32(data);
  return kNoErr;
}

int32_t _AudioServicesCreateSystemSoundID(Environment& env, GuestAddr url, GuestAddr id_ptr) {
  auto path = audio_url_host_path(env, url);
  if (!path) return kSystemSoundUnspecified;
  auto bytes = env_read_guest_file(env, path->host_path);
  if (!bytes) return kSystemSoundUnspecified;
  auto decoded = audio_decode_file(*bytes, path->extension);
  if (auto* text = std::get_if<std::string>(&decoded)) {
    if (audio_failure_is_unsupported(*text)) env_guest_crash(env, "AudioServicesCreateSystemSoundID: " + *text);
    return kSystemSoundUnspecified;
  }
  AudioState& a = audio(env);
  // The decoded samples count against the budget of host objects; past it no sound is made.
  HostCharge charge;
  if (!env_host_charge(env, charge, std::get<MixerSound>(decoded).samples.size() * sizeof(float))) return kMemFull;
  const uint32_t id = a.last_system_sound_id < 4097 ? 4097 : a.last_system_sound_id + 1;
  a.system_sound_charges[id] = std::move(charge);
  env_memory(env).write_u32(id_ptr, id);
  a.last_system_sound_id = id;
  a.system_sounds[id] = std::make_shared<const MixerSound>(std::move(std::get<MixerSound>(decoded)));
  return kNoErr;
}

void _AudioServicesPlaySystemSound(Environment& env, uint32_t id) {
  if (id == kVibrateSoundId) return;
  AudioState& a = audio(env);
  auto it = a.system_sounds.find(id);
  if (it == a.system_sounds.end()) return;
  SharedSound sound = it->second;
  Mixer& m = audio_mixer_get(env);
  const uint64_t voice = audio_mixer_add_voice(m, std::move(sound));
  audio_mixer_play(m, voice);
  audio(env).system_sound_voices[voice] = id;
}

int32_t _AudioServicesDisposeSystemSoundID(Environment& env, uint32_t id) {
  AudioState& a = audio(env);
  const bool had = a.system_sounds.erase(id) != 0;
  a.system_sound_charges.erase(id);
  a.sound_completions.erase(id);
  std::erase_if(a.system_sound_flags, [&](const auto& e) { return e.first.first == id; });
  return had ? kNoErr : kSystemSoundUnspecified;
}

int32_t _AudioServicesAddSystemSoundCompletion(Environment& env, uint32_t id, GuestAddr, GuestAddr,
                                               GuestAddr proc, uint32_t client_data) {
  AudioState& a = audio(env);
  if (!a.system_sounds.contains(id)) return kSystemSoundUnspecified;
  a.sound_completions[id] = {proc, client_data};
  return kNoErr;
}

void _AudioServicesRemoveSystemSoundCompletion(Environment& env, uint32_t id) {
  audio(env).sound_completions.erase(id);
}

constexpr HostFunctionEntry kAudioCTable[] = {
    {"_AudioSessionInitialize", host_fn<&_AudioSessionInitialize>},
    {"_AudioSessionSetActive", host_fn<&_AudioSessionSetActive>},
    {"_AudioSessionSetProperty", host_fn<&_AudioSessionSetProperty>},
    {"_AudioSessionGetProperty", host_fn<&_AudioSessionGetProperty>},
    {"_AudioSessionAddPropertyListener", host_fn<&_AudioSessionAddPropertyListener>},
    {"_AudioSessionGetPropertySize", host_fn<&_AudioSessionGetPropertySize>},
    {"_AudioSessionRemovePropertyListener", host_fn<&_AudioSessionRemovePropertyListener>, HostCallKind::leaf},
    {"_AudioSessionRemovePropertyListenerWithUserData", host_fn<&_AudioSessionRemovePropertyListenerWithUserData>,
     HostCallKind::leaf},
    {"_AudioSessionSetActiveWithFlags", host_fn<&_AudioSessionSetActiveWithFlags>},
    {"_AudioServicesGetPropertyInfo", host_fn<&_AudioServicesGetPropertyInfo>, HostCallKind::leaf},
    {"_AudioServicesGetProperty", host_fn<&_AudioServicesGetProperty>, HostCallKind::leaf},
    {"_AudioServicesSetProperty", host_fn<&_AudioServicesSetProperty>, HostCallKind::leaf},
    {"_AudioServicesCreateSystemSoundID", host_fn<&_AudioServicesCreateSystemSoundID>},
    {"_AudioServicesPlaySystemSound", host_fn<&_AudioServicesPlaySystemSound>},
    {"_AudioServicesPlayAlertSound", host_fn<&_AudioServicesPlaySystemSound>},
    {"_AudioServicesDisposeSystemSoundID", host_fn<&_AudioServicesDisposeSystemSoundID>},
    {"_AudioServicesAddSystemSoundCompletion", host_fn<&_AudioServicesAddSystemSoundCompletion>},
    {"_AudioServicesRemoveSystemSoundCompletion", host_fn<&_AudioServicesRemoveSystemSoundCompletion>},
};
static_assert(std::size(kAudioCTable) == 18);

}  // namespace

std::span<const HostFunctionEntry> audio_c_functions() { return kAudioCTable; }

std::optional<AudioUrlPath> audio_url_host_path(Environment& env, GuestAddr url) {
  if (url == 0) return std::nullopt;
  const GuestAddr path_obj = objc_send_message(env, url, objc_intern_selector(env, "path"), {}).first;
  if (path_obj == 0) return std::nullopt;
  const std::string path = ns_string_to_utf8(env, path_obj);
  auto mapped = fs_host_path(env.fs, path);
  if (!mapped) return std::nullopt;
  AudioUrlPath out;
  out.host_path = mapped->host.string();
  // The text after the last dot of the file name; none when the name has no dot or begins with
  // its only one.
  const std::string name = mapped->host.filename().string();
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot != 0) {
    out.extension = name.substr(dot + 1);
    for (char& c : out.extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

void audio_poll_finished_voices(Environment& env) {
  Mixer* m = audio_mixer_if_created(env);
  if (!m) return;
  // Guest code below may play, dispose or release: every table is looked up again after each
  // call, and nothing found before a call is used after it.
  for (uint64_t voice : audio_mixer_take_finished(*m)) {
    AudioState& a = audio(env);
    if (auto it = a.system_sound_voices.find(voice); it != a.system_sound_voices.end()) {
      const uint32_t sound = it->second;
      a.system_sound_voices.erase(it);
      audio_mixer_remove_voice(*m, voice);
      auto c = a.sound_completions.find(sound);
      if (c != a.sound_completions.end()) {
        const SoundCompletion done = c->second;
        env_call_guest(env, done.proc, {sound, done.client_data});
      }
      continue;
    }
    if (auto it = a.player_voices.find(voice); it != a.player_voices.end()) {
      audio_player_finished(env, it->second);
      continue;
    }
    audio_al_voice_finished(a.openal, voice);
  }
}

}  // namespace vh
