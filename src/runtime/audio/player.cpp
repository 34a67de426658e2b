#include "runtime/audio/player.h"

#include <cmath>

#include "cpu/memory.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/host_memory.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/error.h"
#include "runtime/audio/audio_c.h"
#include "runtime/audio/formats.h"
#include "runtime/audio/state.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

namespace {

constexpr std::string_view kOSStatusDomain = "NSOSStatusErrorDomain";
constexpr int32_t kFileNotFound = -43;
constexpr int32_t kUnsupportedType = 0x7479703F;  // 'typ?'
constexpr int32_t kMemFull = -108;                 // kAudio_MemFullError

struct AvAudioPlayerState {
  uint64_t voice = 0;
  double duration = 0;
  GuestAddr delegate = 0;  // not retained
  float volume = 1.0f;
  int32_t loops = 0;
  GuestAddr url = 0;  // retained
};

AvAudioPlayerState* state(Environment& env, GuestAddr self) {
  return objc_host_object_get<AvAudioPlayerState>(objc_runtime(env), self);
}

GuestAddr fail(Environment& env, GuestAddr self, GuestAddr error_out, int32_t code, std::string_view text) {
  if (error_out != 0) env_cpu(env).memory().write_u32(error_out, ns_error_new(env, kOSStatusDomain, code, text));
  objc_free_object(env, self);
  return 0;
}

GuestAddr init_with_bytes(Environment& env, GuestAddr self, std::span<const uint8_t> bytes,
                          std::string_view hint, GuestAddr error_out, GuestAddr url) {
  auto decoded = audio_decode_file(bytes, hint);
  if (auto* text = std::get_if<std::string>(&decoded)) return fail(env, self, error_out, kUnsupportedType, *text);
  // The decoded samples count against the budget of host objects; past it the player is not made.
  HostCharge charge;
  if (!env_host_charge(env, charge, std::get<MixerSound>(decoded).samples.size() * sizeof(float)))
    return fail(env, self, error_out, kMemFull, "out of memory");
  env_state<AudioState>(env).player_charges[self] = std::move(charge);
  auto sound = std::make_shared<const MixerSound>(std::move(std::get<MixerSound>(decoded)));
  const double duration = static_cast<double>(sound->frames()) / (sound->sample_rate ? sound->sample_rate : 1);
  Mixer& m = audio_mixer_get(env);
  const uint64_t voice = audio_mixer_add_voice(m, std::move(sound));
  if (url != 0) objc_retain(env, url);
  objc_host_object_insert(objc_runtime(env), self, AvAudioPlayerState{voice, duration, 0, 1.0f, 0, url});
  env_state<AudioState>(env).player_voices[voice] = self;
  return self;
}

GuestAddr AVAudioPlayer_initWithContentsOfURL_error(Environment& env, GuestAddr self, GuestAddr,
                                                    GuestAddr url, GuestAddr error_out) {
  auto path = audio_url_host_path(env, url);
  auto bytes = path ? env_read_guest_file(env, path->host_path) : std::nullopt;
  if (!bytes) return fail(env, self, error_out, kFileNotFound, "file not found");
  return init_with_bytes(env, self, *bytes, path->extension, error_out, url);
}

GuestAddr AVAudioPlayer_initWithData_error(Environment& env, GuestAddr self, GuestAddr, GuestAddr data,
                                           GuestAddr error_out) {
  // The bytes of any NSData, a subclass's through its own length and bytes.
  return init_with_bytes(env, self, ns_data_bytes(env, data), "", error_out, 0);
}

bool AVAudioPlayer_play(Environment& env, GuestAddr self, GuestAddr) {
  auto* s = state(env, self);
  if (!s) return false;
  audio_mixer_play_looped(audio_mixer_get(env), s->voice, s->volume, s->loops);
  return true;
}

void AVAudioPlayer_pause(Environment& env, GuestAddr self, GuestAddr) {
  if (auto* s = state(env, self)) audio_mixer_pause(audio_mixer_get(env), s->voice);
}

bool AVAudioPlayer_prepareToPlay(Environment& env, GuestAddr self, GuestAddr) { return state(env, self) != nullptr; }

bool AVAudioPlayer_isPlaying(Environment& env, GuestAddr self, GuestAddr) {
  auto* s = state(env, self);
  return s && audio_mixer_voice_is_playing(audio_mixer_get(env), s->voice).value_or(false);
}

void AVAudioPlayer_setNumberOfLoops(Environment& env, GuestAddr self, GuestAddr, int32_t loops) {
  if (auto* s = state(env, self)) {
    s->loops = loops;
    audio_mixer_set_loops(audio_mixer_get(env), s->voice, loops);
  }
}

int32_t AVAudioPlayer_numberOfLoops(Environment& env, GuestAddr self, GuestAddr) {
  auto* s = state(env, self);
  return s ? s->loops : 0;
}

void AVAudioPlayer_setVolume(Environment& env, GuestAddr self, GuestAddr, float volume) {
  if (auto* s = state(env, self)) {
    // Clamped to [0, 1]; a NaN stays NaN (the mixer silences a voice whose gain is not finite).
    s->volume = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
    audio_mixer_set_gain(audio_mixer_get(env), s->voice, s->volume);
  }
}

float AVAudioPlayer_volume(Environment& env, GuestAddr self, GuestAddr) {
  auto* s = state(env, self);
  return s ? s->volume : 1.0f;
}

double AVAudioPlayer_currentTime(Environment& env, GuestAddr self, GuestAddr) {
  auto* s = state(env, self);
  return s ? audio_mixer_voice_time(audio_mixer_get(env), s->voice).value_or(0.0) : 0.0;
}

void AVAudioPlayer_setCurrentTime(Environment& env, GuestAddr self, GuestAddr, double seconds) {
  if (auto* s = state(env, self)) audio_mixer_set_time(audio_mixer_get(env), s->voice, seconds);
}

double AVAudioPlayer_duration(Environment& env, GuestAddr self, GuestAddr) {
  auto* s = state(env, self);
  return s ? s->duration : 0.0;
}

void AVAudioPlayer_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr delegate) {
  if (auto* s = state(env, self)) s->delegate = delegate;
}

GuestAddr AVAudioPlayer_delegate(Environment& env, GuestAddr self, GuestAddr) {
  auto* s = state(env, self);
  return s ? s->delegate : 0;
}

GuestAddr AVAudioPlayer_url(Environment& env, GuestAddr self, GuestAddr) {
  auto* s = state(env, self);
  return s ? s->url : 0;
}

void AVAudioPlayer_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (auto* s = state(env, self)) {
    const AvAudioPlayerState st = *s;
    if (Mixer* m = audio_mixer_if_created(env)) audio_mixer_remove_voice(*m, st.voice);
    env_state<AudioState>(env).player_voices.erase(st.voice);
    env_state<AudioState>(env).player_charges.erase(self);
    if (st.url != 0) objc_release(env, st.url);
  }
  objc_free_object(env, self);
}

constexpr HostMethod kInstance[] = {
    {"initWithContentsOfURL:error:", host_fn<&AVAudioPlayer_initWithContentsOfURL_error>},
    {"initWithData:error:", host_fn<&AVAudioPlayer_initWithData_error>},
    {"play", host_fn<&AVAudioPlayer_play>},
    {"pause", host_fn<&AVAudioPlayer_pause>},
    {"stop", host_fn<&AVAudioPlayer_pause>},
    {"prepareToPlay", host_fn<&AVAudioPlayer_prepareToPlay>},
    {"isPlaying", host_fn<&AVAudioPlayer_isPlaying>},
    {"setNumberOfLoops:", host_fn<&AVAudioPlayer_setNumberOfLoops>},
    {"numberOfLoops", host_fn<&AVAudioPlayer_numberOfLoops>},
    {"setVolume:", host_fn<&AVAudioPlayer_setVolume>},
    {"volume", host_fn<&AVAudioPlayer_volume>},
    {"currentTime", host_fn<&AVAudioPlayer_currentTime>},
    {"setCurrentTime:", host_fn<&AVAudioPlayer_setCurrentTime>},
    {"duration", host_fn<&AVAudioPlayer_duration>},
    {"setDelegate:", host_fn<&AVAudioPlayer_setDelegate>},
    {"delegate", host_fn<&AVAudioPlayer_delegate>},
    {"url", host_fn<&AVAudioPlayer_url>},
    {"dealloc", host_fn<&AVAudioPlayer_dealloc>},
};
static_assert(std::size(kInstance) == 18);
constexpr HostClassDescriptor kPlayerClasses[] = {{"AVAudioPlayer", {}, kInstance, "NSObject"}};

}  // namespace

void audio_player_finished(Environment& env, GuestAddr player) {
  auto* s = state(env, player);
  if (!s || s->delegate == 0) return;
  const GuestAddr delegate = s->delegate;
  const GuestAddr sel = objc_intern_selector(env, "audioPlayerDidFinishPlaying:successfully:");
  const GuestAddr cls = env_cpu(env).memory().read_u32(delegate);
  if (!objc_cached_method_lookup(objc_runtime(env), cls, sel)) return;
  objc_retain(env, player);
  objc_send_message(env, delegate, sel, {player, 1});
  objc_release(env, player);
}

std::span<const HostClassDescriptor> audio_player_classes() { return kPlayerClasses; }

}  // namespace vh
