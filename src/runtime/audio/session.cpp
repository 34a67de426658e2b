#include "runtime/audio/session.h"

#include <array>
#include <string_view>
#include <utility>

#include "cpu/memory.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/string.h"
#include "runtime/audio/state.h"
#include "runtime/objc/lifecycle.h"

namespace vh {

namespace {

// Category names and the session category codes stored as the property 'acat'.
constexpr std::pair<std::string_view, uint32_t> kCategories[] = {
    {"AVAudioSessionCategoryAmbient", 0x616D6269},
    {"AVAudioSessionCategorySoloAmbient", 0x736F6C6F},
    {"AVAudioSessionCategoryPlayback", 0x6D656469},
    {"AVAudioSessionCategoryRecord", 0x72656361},
    {"AVAudioSessionCategoryPlayAndRecord", 0x706C6172},
    {"AVAudioSessionCategoryAudioProcessing", 0x70726F63},
};
constexpr uint32_t kCategoryProperty = 0x61636174;  // 'acat'

AvAudioSessionState& session(Environment& env) { return env_state<AudioState>(env).session; }

GuestAddr AVAudioSession_sharedInstance(Environment& env, GuestAddr cls, GuestAddr) {
  AvAudioSessionState& s = session(env);
  if (s.shared_instance == 0) {
    const GuestAddr obj = objc_alloc_instance(env, cls);
    objc_make_permanent(env, obj);
    session(env).shared_instance = obj;
  }
  return session(env).shared_instance;
}

bool AVAudioSession_setCategory_error(Environment& env, GuestAddr, GuestAddr, GuestAddr name,
                                      GuestAddr error_out) {
  const std::string text = ns_string_to_utf8(env, name);
  for (const auto& [category, code] : kCategories) {
    if (text != category) continue;
    std::vector<uint8_t> value(4);
    for (int i = 0; i < 4; ++i) value[i] = static_cast<uint8_t>(code >> (8 * i));
    AudioState& a = env_state<AudioState>(env);
    a.session_properties[kCategoryProperty] = std::move(value);
    a.session.category = std::string(category);
    return true;
  }
  if (error_out != 0) {
    const GuestAddr err = ns_error_new(env, "NSOSStatusErrorDomain", -50, "The operation couldn't be completed.");
    env_cpu(env).memory().write_u32(error_out, err);
  }
  return false;
}

GuestAddr AVAudioSession_category(Environment& env, GuestAddr, GuestAddr) {
  return ns_string_intern(env, std::string(session(env).category));
}

bool AVAudioSession_setMode_error(Environment& env, GuestAddr, GuestAddr, GuestAddr mode, GuestAddr) {
  std::string text = ns_string_to_utf8(env, mode);
  session(env).mode = std::move(text);
  return true;
}

GuestAddr AVAudioSession_mode(Environment& env, GuestAddr, GuestAddr) {
  return ns_string_intern(env, std::string(session(env).mode));
}

bool AVAudioSession_setActive_error(Environment& env, GuestAddr, GuestAddr, bool active, GuestAddr) {
  env_state<AudioState>(env).session_active = active;
  audio_mixer_get(env);
  return true;
}

bool AVAudioSession_setActive_withFlags_error(Environment& env, GuestAddr self, GuestAddr cmd, bool active,
                                              uint32_t, GuestAddr error_out) {
  return AVAudioSession_setActive_error(env, self, cmd, active, error_out);
}

void AVAudioSession_setDelegate(Environment& env, GuestAddr, GuestAddr, GuestAddr d) { session(env).delegate = d; }
GuestAddr AVAudioSession_delegate(Environment& env, GuestAddr, GuestAddr) { return session(env).delegate; }

bool AVAudioSession_setPreferredHardwareSampleRate_error(Environment& env, GuestAddr, GuestAddr, double rate,
                                                         GuestAddr) {
  session(env).preferred_sample_rate = rate;
  return true;
}
double AVAudioSession_preferredHardwareSampleRate(Environment& env, GuestAddr, GuestAddr) {
  return session(env).preferred_sample_rate;
}
double AVAudioSession_currentHardwareSampleRate(Environment&, GuestAddr, GuestAddr) { return 44100.0; }
bool AVAudioSession_setPreferredIOBufferDuration_error(Environment& env, GuestAddr, GuestAddr, double d,
                                                       GuestAddr) {
  session(env).preferred_io_buffer_duration = d;
  return true;
}
double AVAudioSession_preferredIOBufferDuration(Environment& env, GuestAddr, GuestAddr) {
  return session(env).preferred_io_buffer_duration;
}
int32_t AVAudioSession_currentHardwareOutputNumberOfChannels(Environment&, GuestAddr, GuestAddr) { return 2; }
int32_t AVAudioSession_zero(Environment&, GuestAddr, GuestAddr) { return 0; }

constexpr HostMethod kSessionClassMethods[] = {{"sharedInstance", host_fn<&AVAudioSession_sharedInstance>}};
constexpr HostMethod kInstance[] = {
    {"setCategory:error:", host_fn<&AVAudioSession_setCategory_error>},
    {"category", host_fn<&AVAudioSession_category>},
    {"setMode:error:", host_fn<&AVAudioSession_setMode_error>},
    {"mode", host_fn<&AVAudioSession_mode>},
    {"setActive:error:", host_fn<&AVAudioSession_setActive_error>},
    {"setActive:withFlags:error:", host_fn<&AVAudioSession_setActive_withFlags_error>},
    {"setDelegate:", host_fn<&AVAudioSession_setDelegate>},
    {"delegate", host_fn<&AVAudioSession_delegate>},
    {"setPreferredHardwareSampleRate:error:", host_fn<&AVAudioSession_setPreferredHardwareSampleRate_error>},
    {"preferredHardwareSampleRate", host_fn<&AVAudioSession_preferredHardwareSampleRate>},
    {"currentHardwareSampleRate", host_fn<&AVAudioSession_currentHardwareSampleRate>},
    {"setPreferredIOBufferDuration:error:", host_fn<&AVAudioSession_setPreferredIOBufferDuration_error>},
    {"preferredIOBufferDuration", host_fn<&AVAudioSession_preferredIOBufferDuration>},
    {"currentHardwareOutputNumberOfChannels", host_fn<&AVAudioSession_currentHardwareOutputNumberOfChannels>},
    {"currentHardwareInputNumberOfChannels", host_fn<&AVAudioSession_zero>},
    {"inputIsAvailable", host_fn<&AVAudioSession_zero>},
};
static_assert(std::size(kInstance) == 16);
constexpr HostClassDescriptor kSessionClasses[] = {{"AVAudioSession", kSessionClassMethods, kInstance, "NSObject"}};

constexpr std::pair<std::string_view, std::string_view> kConstants[] = {
    {"_AVAudioSessionCategoryAmbient", "AVAudioSessionCategoryAmbient"},
    {"_AVAudioSessionCategorySoloAmbient", "AVAudioSessionCategorySoloAmbient"},
    {"_AVAudioSessionCategoryPlayback", "AVAudioSessionCategoryPlayback"},
    {"_AVAudioSessionCategoryRecord", "AVAudioSessionCategoryRecord"},
    {"_AVAudioSessionCategoryPlayAndRecord", "AVAudioSessionCategoryPlayAndRecord"},
    {"_AVAudioSessionCategoryAudioProcessing", "AVAudioSessionCategoryAudioProcessing"},
    {"_AVAudioSessionModeDefault", "AVAudioSessionModeDefault"},
    {"_AVAudioSessionModeVoiceChat", "AVAudioSessionModeVoiceChat"},
    {"_AVAudioSessionModeGameChat", "AVAudioSessionModeGameChat"},
    {"_AVAudioSessionModeVideoRecording", "AVAudioSessionModeVideoRecording"},
    {"_AVAudioSessionModeMeasurement", "AVAudioSessionModeMeasurement"},
    {"_AVAudioSessionInterruptionNotification", "AVAudioSessionInterruptionNotification"},
    {"_AVAudioSessionInterruptionOptionKey", "AVAudioSessionInterruptionOptionKey"},
    {"_AVAudioSessionInterruptionTypeKey", "AVAudioSessionInterruptionTypeKey"},
    {"_AVLayerVideoGravityResizeAspect", "AVLayerVideoGravityResizeAspect"},
    {"_AVPlayerItemDidPlayToEndTimeNotification", "AVPlayerItemDidPlayToEndTimeNotification"},
    {"_AVAudioSessionPortBuiltInSpeaker", "Speaker"},
    {"_AVAudioSessionPortHeadphones", "Headphones"},
    {"_AVFormatIDKey", "AVFormatIDKey"},
    {"_AVSampleRateKey", "AVSampleRateKey"},
    {"_AVNumberOfChannelsKey", "AVNumberOfChannelsKey"},
};

template <size_t I>
GuestAddr build_constant(Environment& env) {
  auto& cells = env_state<AudioState>(env).constant_cells;
  const std::string name(kConstants[I].first);
  if (auto it = cells.find(name); it != cells.end()) return it->second;
  const GuestAddr cell = mem_static_alloc(env, 4);
  env_cpu(env).memory().write_u32(cell, ns_string_intern(env, kConstants[I].second));
  env_state<AudioState>(env).constant_cells[name] = cell;
  return cell;
}

template <size_t... I>
constexpr std::array<DataSymbolEntry, sizeof...(I)> constant_table(std::index_sequence<I...>) {
  return {DataSymbolEntry{kConstants[I].first, &build_constant<I>}...};
}
constexpr auto kDataSymbols = constant_table(std::make_index_sequence<std::size(kConstants)>());
static_assert(kDataSymbols.size() == 21);

}  // namespace

std::span<const HostClassDescriptor> audio_session_classes() { return kSessionClasses; }
std::span<const DataSymbolEntry> audio_data_symbols() { return kDataSymbols; }

}  // namespace vh
