/*
 * Gives guest apps the AVAudioPlayer class on top of the host mixer. Both initialisers decode the
 * whole sound up front, add one mixer voice for it and attach a host state to the guest object;
 * later methods look that state up and give a neutral answer when there is none. Settings are kept
 * in the state and handed on to the voice. The shared audio state maps a voice to its player and a
 * player to its memory charge, and dealloc undoes both. When a sound has finished, the delegate is
 * told through an Objective-C message.
 */
#include "runtime/audio/player.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "cpu/memory.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/env_core.h"
#include "runtime/core/host_memory.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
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
// Reported both when the URL gives no host path and when the file there cannot be read.
constexpr int32_t kFileNotFound = -43;
constexpr int32_t kUnsupportedType = 0x7479703F;  // 'typ?'
constexpr int32_t kMemFull = -108;                 // kAudio_MemFullError

// A linear level of 1e-8 gives exactly this value, since 20 * log10(1e-8) is -160; anything
// quieter reads the same.
constexpr float kSilentPower = -160.0f;  // the meters' floor, in decibels
// The meters look at this many frames of the sound before the playing position.
constexpr uint64_t kMeterWindow = 1024;

// Attached only once an initialiser has succeeded. The guest addresses are plain numbers, so
// copying this struct changes no retain count.
struct AvAudioPlayerState {
  // The mixer's handle, and also the key in player_voices that leads back from a voice to its
  // player.
  uint64_t voice = 0;
  // In seconds, worked out once from the decoded frames.
  double duration = 0;
  GuestAddr delegate = 0;  // not retained
  float volume = 1.0f;
  int32_t loops = 0;
  GuestAddr url = 0;  // retained
  GuestAddr data = 0;  // retained: the NSData the player was made from
  // The samples are shared with the mixer voice; the player keeps them for its meters, channel
  // count and settings.
  SharedSound sound;
  bool metering = false;
  // The meters of the decoded channels as the last updateMeters left them.
  std::array<float, 2> average{kSilentPower, kSilentPower};
  std::array<float, 2> peak{kSilentPower, kSilentPower};
  // The rate is stored whether or not this is set; while it is off the voice gets 1.0.
  bool enable_rate = false;
  float rate = 1.0f;
  float pan = 0.0f;
};

// Null until an initialiser has attached the state, so every caller has to check.
AvAudioPlayerState* state(Environment& env, GuestAddr self) {
  return objc_host_object_get<AvAudioPlayerState>(objc_runtime(env), self);
}

// Writes the error if the app asked for one, frees the object and returns nil. The caller must
// return at once, because self is gone. It is used only before anything is registered for the
// player, so there is nothing else to undo.
GuestAddr fail(Environment& env, GuestAddr self, GuestAddr error_out, int32_t code, std::string_view text) {
  if (error_out != 0) env_cpu(env).memory().write_u32(error_out, ns_error_new(env, kOSStatusDomain, code, text));
  objc_free_object(env, self);
  return 0;
}

// The common end of both initialisers; one passes a url and the other a data object, with zero for
// the one it lacks. Decoding and charging can fail and therefore come first. The voice, the
// retains and the map entry that finds the player again follow only when success is certain.
GuestAddr init_with_bytes(Environment& env, GuestAddr self, std::span<const uint8_t> bytes,
                          std::string_view hint, GuestAddr error_out, GuestAddr url, GuestAddr data) {
  // Holds either the decoded sound or a text saying why decoding failed, which becomes the error's
  // text.
  auto decoded = audio_decode_file(bytes, hint);
  if (auto* text = std::get_if<std::string>(&decoded)) return fail(env, self, error_out, kUnsupportedType, *text);
  // The decoded samples count against the budget of host objects; past it the player is not made.
  HostCharge charge;
  // Samples are interleaved stereo floats, so one second at 44100 Hz is 88200 samples, or 352800
  // bytes.
  if (!env_host_charge(env, charge, std::get<MixerSound>(decoded).samples.size() * sizeof(float)))
    return fail(env, self, error_out, kMemFull, "out of memory");
  // Kept under the player's address so that the charge lasts as long as the player; dealloc erases
  // it.
  env_state<AudioState>(env).player_charges[self] = std::move(charge);
  auto sound = std::make_shared<const MixerSound>(std::move(std::get<MixerSound>(decoded)));
  // 88200 frames at 44100 Hz give 2.0 seconds. A sample rate of zero is replaced by 1 to avoid
  // dividing by zero.
  const double duration = static_cast<double>(sound->frames()) / (sound->sample_rate ? sound->sample_rate : 1);
  Mixer& m = audio_mixer_get(env);
  const uint64_t voice = audio_mixer_add_voice(m, sound);
  if (url != 0) objc_retain(env, url);
  if (data != 0) objc_retain(env, data);
  AvAudioPlayerState st;
  st.voice = voice;
  st.duration = duration;
  st.url = url;
  st.data = data;
  st.sound = std::move(sound);
  objc_host_object_insert(objc_runtime(env), self, std::move(st));
  // The way back from a voice to its player, for code that knows only the voice.
  env_state<AudioState>(env).player_voices[voice] = self;
  return self;
}

GuestAddr AVAudioPlayer_initWithContentsOfURL_error(Environment& env, GuestAddr self, GuestAddr,
                                                    GuestAddr url, GuestAddr error_out) {
  auto path = audio_url_host_path(env, url);
  auto bytes = path ? env_read_guest_file(env, path->host_path) : std::nullopt;
  // Without a path there are no bytes either, so past this check the path can be dereferenced for
  // its extension.
  if (!bytes) return fail(env, self, error_out, kFileNotFound, "file not found");
  return init_with_bytes(env, self, *bytes, path->extension, error_out, url, 0);
}

// Raw data has no file name, so the decoder gets an empty hint.
GuestAddr AVAudioPlayer_initWithData_error(Environment& env, GuestAddr self, GuestAddr, GuestAddr data,
                                           GuestAddr error_out) {
  // The bytes of any NSData, a subclass's through its own length and bytes.
  return init_with_bytes(env, self, ns_data_bytes(env, data), "", error_out, 0, data);
}

// The voice's speed and balance from the player's rate (when enabled) and pan: a pan to one side
// lowers the other side's gain.
void apply_rate_and_pan(Environment& env, const AvAudioPlayerState& s) {
  // A pan of 0.25 gives left 0.75 and right 1.0; a pan of -1 gives left 1.0 and right 0. The side
  // panned towards is never boosted.
  const float left = s.pan > 0 ? 1.0f - s.pan : 1.0f;
  const float right = s.pan < 0 ? 1.0f + s.pan : 1.0f;
  audio_mixer_set_rate_and_balance(audio_mixer_get(env), s.voice, s.enable_rate ? s.rate : 1.0f, left,
                                   right);
}

// Shared by play and playAtTime:. Speed, balance and delay are all set before the voice is
// started, and the result is false only for a player without state.
bool play_after(Environment& env, GuestAddr self, double delay_seconds) {
  auto* s = state(env, self);
  if (!s) return false;
  Mixer& m = audio_mixer_get(env);
  apply_rate_and_pan(env, *s);
  // The wait is set before the voice plays, so no render starts it early.
  const double frames = delay_seconds > 0 ? delay_seconds * audio_mixer_output_rate(m) : 0.0;
  // Half a second at an output rate of 44100 is 22050 frames. Converting a double too large for
  // the integer type is undefined, so waits of 1e15 frames or more become 2^50 frames, which is
  // centuries at ordinary rates.
  audio_mixer_set_delay(m, s->voice, frames < 1e15 ? static_cast<uint64_t>(frames) : uint64_t{1} << 50);
  audio_mixer_play_looped(m, s->voice, s->volume, s->loops);
  return true;
}

bool AVAudioPlayer_play(Environment& env, GuestAddr self, GuestAddr) { return play_after(env, self, 0); }

// The audio device's clock: seconds since the process started, never going back.
double AVAudioPlayer_deviceCurrentTime(Environment& env, GuestAddr self, GuestAddr) {
  return state(env, self) ? env_monotonic_seconds(env) : 0.0;
}

// Starts playing when the device's clock reaches the time; a time already past plays at once.
bool AVAudioPlayer_playAtTime(Environment& env, GuestAddr self, GuestAddr, double time) {
  if (!state(env, self)) return false;
  // Uses the same clock as deviceCurrentTime, so an app that reads 12.0 and asks for 12.5 waits
  // half a second.
  const double wait = time - env_monotonic_seconds(env);
  // A NaN or infinite time counts as no wait at all.
  return play_after(env, self, std::isfinite(wait) ? wait : 0.0);
}

bool AVAudioPlayer_isMeteringEnabled(Environment& env, GuestAddr self, GuestAddr) {
  auto* s = state(env, self);
  return s && s->metering;
}

void AVAudioPlayer_setMeteringEnabled(Environment& env, GuestAddr self, GuestAddr, bool on) {
  if (auto* s = state(env, self)) {
    s->metering = on;
    // Old readings are dropped, so turning metering on again shows silence until the next
    // updateMeters.
    if (!on) s->average = s->peak = {kSilentPower, kSilentPower};
  }
}

// Full scale 1.0 gives 0 dB, 0.5 gives about -6.02, and 1e-9 would give -180 but is held at the
// floor. Levels above 1.0 are held at 0.
float power_decibels(double linear) {
  // Written as a negation so that NaN is caught along with zero and negative levels.
  if (!(linear > 0)) return kSilentPower;
  return static_cast<float>(std::clamp(20.0 * std::log10(linear), double{kSilentPower}, 0.0));
}

// The meters over the frames that played last: the window before the voice's position (wrapping
// to the sound's end, as a looping voice does), scaled by the volume; silence while not playing.
void AVAudioPlayer_updateMeters(Environment& env, GuestAddr self, GuestAddr) {
  auto* s = state(env, self);
  if (!s || !s->metering) return;
  // Reset first, so that each early return below leaves the meters silent.
  s->average = s->peak = {kSilentPower, kSilentPower};
  Mixer& m = audio_mixer_get(env);
  const uint64_t frames = s->sound ? s->sound->frames() : 0;
  if (frames == 0 || !audio_mixer_voice_is_playing(m, s->voice).value_or(false)) return;
  // The voice reports seconds; multiplying by the sound's own rate turns them into a frame index.
  const double at = audio_mixer_voice_time(m, s->voice).value_or(0.0) * s->sound->sample_rate;
  const uint64_t end = std::min<uint64_t>(at > 0 ? static_cast<uint64_t>(at) : 0, frames);
  const uint64_t count = std::min(kMeterWindow, frames);
  // A volume that is not finite meters as silence, matching what the mixer plays.
  const double gain = std::isfinite(s->volume) ? s->volume : 0.0;
  for (size_t c = 0; c < 2; ++c) {
    double peak = 0, squares = 0;
    for (uint64_t k = 0; k < count; ++k) {
      // The sound's length is added before the window is subtracted, so the unsigned sum cannot go
      // below zero. With 5000 frames, a position of 100 and a window of 1024, the first frame read
      // is 4076 and the last is 99.
      const uint64_t frame = (end + frames - count + k) % frames;
      const double v = std::fabs(s->sound->samples[2 * frame + c] * gain);
      peak = std::max(peak, v);
      squares += v * v;
    }
    s->peak[c] = power_decibels(peak);
    // The average is the root mean square of the window: a full-scale sine peaks at 0 dB but
    // averages about -3 dB. The count is not zero here, as an empty sound returned earlier.
    s->average[c] = power_decibels(std::sqrt(squares / static_cast<double>(count)));
  }
}

// Reports the source's channels rather than the two that are decoded. If the source count is zero,
// the mono flag decides, and without a sound the answer is 2.
uint32_t channel_count(const AvAudioPlayerState& s) {
  if (s.sound && s.sound->source_channels) return s.sound->source_channels;
  return s.sound && s.sound->mono ? 1 : 2;
}

// A channel the player does not have, or one past the two it decodes, meters as silence.
float meter(Environment& env, GuestAddr self, uint32_t channel, bool peak) {
  auto* s = state(env, self);
  // For a mono source channel 1 is silent here even though the decoded samples have a second side.
  // The number is unsigned, so a guest's -1 arrives as a huge value and is refused too.
  if (!s || !s->metering || channel >= channel_count(*s) || channel >= 2) return kSilentPower;
  return peak ? s->peak[channel] : s->average[channel];
}

float AVAudioPlayer_averagePowerForChannel(Environment& env, GuestAddr self, GuestAddr, uint32_t channel) {
  return meter(env, self, channel, false);
}

float AVAudioPlayer_peakPowerForChannel(Environment& env, GuestAddr self, GuestAddr, uint32_t channel) {
  return meter(env, self, channel, true);
}

uint32_t AVAudioPlayer_numberOfChannels(Environment& env, GuestAddr self, GuestAddr) {
  auto* s = state(env, self);
  return s ? channel_count(*s) : 0;
}

// Zero for a player made from a URL. The player keeps its own reference, and no retain is added
// for the caller.
GuestAddr AVAudioPlayer_data(Environment& env, GuestAddr self, GuestAddr) {
  auto* s = state(env, self);
  return s ? s->data : 0;
}

bool AVAudioPlayer_enableRate(Environment& env, GuestAddr self, GuestAddr) {
  auto* s = state(env, self);
  return s && s->enable_rate;
}

void AVAudioPlayer_setEnableRate(Environment& env, GuestAddr self, GuestAddr, bool on) {
  // Only the flag changes here; the voice takes it up when the rate and pan are next applied, by
  // playing or by setting either of them.
  if (auto* s = state(env, self)) s->enable_rate = on;
}

float AVAudioPlayer_rate(Environment& env, GuestAddr self, GuestAddr) {
  auto* s = state(env, self);
  return s ? s->rate : 1.0f;
}

// The rate is kept within half to double speed; it changes the sound only when enabled.
void AVAudioPlayer_setRate(Environment& env, GuestAddr self, GuestAddr, float rate) {
  if (auto* s = state(env, self)) {
    // Clamping would let a NaN through, so it is ignored and the old rate stays.
    if (std::isnan(rate)) return;
    s->rate = std::clamp(rate, 0.5f, 2.0f);
    apply_rate_and_pan(env, *s);
  }
}

float AVAudioPlayer_pan(Environment& env, GuestAddr self, GuestAddr) {
  auto* s = state(env, self);
  return s ? s->pan : 0.0f;
}

void AVAudioPlayer_setPan(Environment& env, GuestAddr self, GuestAddr, float pan) {
  if (auto* s = state(env, self)) {
    if (std::isnan(pan)) return;
    s->pan = std::clamp(pan, -1.0f, 1.0f);
    apply_rate_and_pan(env, *s);
  }
}

// The source's format: its format ID, sample rate and channel count under the settings keys.
GuestAddr AVAudioPlayer_settings(Environment& env, GuestAddr self, GuestAddr) {
  auto* s = state(env, self);
  if (!s || !s->sound) return 0;
  const NsPair pairs[] = {
      {ns_string_intern(env, "AVFormatIDKey"),
       ns_number_new_autoreleased(env, NumberValue::of_int(s->sound->source_format))},
      {ns_string_intern(env, "AVSampleRateKey"),
       ns_number_new_autoreleased(env, NumberValue::of_double(s->sound->sample_rate))},
      {ns_string_intern(env, "AVNumberOfChannelsKey"),
       ns_number_new_autoreleased(env, NumberValue::of_int(channel_count(*s)))},
  };
  return objc_autorelease(env, ns_dictionary_from_pairs(env, pairs));
}

// Also registered for the stop selector, so both do the same thing and neither rewinds here.
void AVAudioPlayer_pause(Environment& env, GuestAddr self, GuestAddr) {
  if (auto* s = state(env, self)) audio_mixer_pause(audio_mixer_get(env), s->voice);
}

// Decoding was done by the initialiser, so all that is left is to say whether it succeeded.
bool AVAudioPlayer_prepareToPlay(Environment& env, GuestAddr self, GuestAddr) { return state(env, self) != nullptr; }

bool AVAudioPlayer_isPlaying(Environment& env, GuestAddr self, GuestAddr) {
  // A voice the mixer gives no answer for counts as not playing.
  auto* s = state(env, self);
  return s && audio_mixer_voice_is_playing(audio_mixer_get(env), s->voice).value_or(false);
}

void AVAudioPlayer_setNumberOfLoops(Environment& env, GuestAddr self, GuestAddr, int32_t loops) {
  if (auto* s = state(env, self)) {
    s->loops = loops;
    // The voice is told as well as the state, so the change need not wait for the next play.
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
  // The time is passed on as given, with no range check at this level.
  if (auto* s = state(env, self)) audio_mixer_set_time(audio_mixer_get(env), s->voice, seconds);
}

double AVAudioPlayer_duration(Environment& env, GuestAddr self, GuestAddr) {
  auto* s = state(env, self);
  return s ? s->duration : 0.0;
}

void AVAudioPlayer_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr delegate) {
  // No retain is taken, to match dealloc, which releases none; the delegate must outlive the
  // player or be cleared first.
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
    // A copy, so the releases below do not depend on the stored state. The voice and map entries
    // go first, so neither refers to the player once its objects are released.
    const AvAudioPlayerState st = *s;
    // Avoids creating a mixer merely to remove a voice from it.
    if (Mixer* m = audio_mixer_if_created(env)) audio_mixer_remove_voice(*m, st.voice);
    env_state<AudioState>(env).player_voices.erase(st.voice);
    env_state<AudioState>(env).player_charges.erase(self);
    if (st.url != 0) objc_release(env, st.url);
    if (st.data != 0) objc_release(env, st.data);
  }
  // Runs even without state, as for an object that was allocated but never initialised.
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
    {"deviceCurrentTime", host_fn<&AVAudioPlayer_deviceCurrentTime>},
    {"playAtTime:", host_fn<&AVAudioPlayer_playAtTime>},
    {"isMeteringEnabled", host_fn<&AVAudioPlayer_isMeteringEnabled>},
    {"setMeteringEnabled:", host_fn<&AVAudioPlayer_setMeteringEnabled>},
    {"updateMeters", host_fn<&AVAudioPlayer_updateMeters>},
    {"averagePowerForChannel:", host_fn<&AVAudioPlayer_averagePowerForChannel>},
    {"peakPowerForChannel:", host_fn<&AVAudioPlayer_peakPowerForChannel>},
    {"numberOfChannels", host_fn<&AVAudioPlayer_numberOfChannels>},
    {"data", host_fn<&AVAudioPlayer_data>},
    {"enableRate", host_fn<&AVAudioPlayer_enableRate>},
    {"setEnableRate:", host_fn<&AVAudioPlayer_setEnableRate>},
    {"rate", host_fn<&AVAudioPlayer_rate>},
    {"setRate:", host_fn<&AVAudioPlayer_setRate>},
    {"pan", host_fn<&AVAudioPlayer_pan>},
    {"setPan:", host_fn<&AVAudioPlayer_setPan>},
    {"settings", host_fn<&AVAudioPlayer_settings>},
};
// Stops the build when a method is added or removed without updating this count.
static_assert(std::size(kInstance) == 34);
constexpr HostClassDescriptor kPlayerClasses[] = {{"AVAudioPlayer", {}, kInstance, "NSObject"}};

}  // namespace

// Tells the delegate that the sound has ended, with the success flag always 1. Without a state or
// a delegate nothing is sent.
void audio_player_finished(Environment& env, GuestAddr player) {
  auto* s = state(env, player);
  if (!s || s->delegate == 0) return;
  const GuestAddr delegate = s->delegate;
  const GuestAddr sel = objc_intern_selector(env, "audioPlayerDidFinishPlaying:successfully:");
  // An Objective-C object begins with its class pointer, so the first word is enough to look the
  // method up.
  const GuestAddr cls = env_cpu(env).memory().read_u32(delegate);
  // The delegate method is optional, and sending it to a class that lacks it would be an
  // unrecognised selector.
  if (!objc_cached_method_lookup(objc_runtime(env), cls, sel)) return;
  // The delegate may release its last reference to the player inside the callback; this retain
  // keeps the player alive until the message returns.
  objc_retain(env, player);
  objc_send_message(env, delegate, sel, {player, 1});
  objc_release(env, player);
}

std::span<const HostClassDescriptor> audio_player_classes() { return kPlayerClasses; }

}  // namespace vh
