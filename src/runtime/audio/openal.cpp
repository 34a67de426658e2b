/*
 * Answers the app's OpenAL calls from one OpenAlState per environment and plays the result through
 * the host mixer. A source with a bound buffer plays as a mixer voice, one with queued buffers as
 * a mixer stream, and which of its two optional ids is set tells them apart. Changes to the
 * listener, the distance model or a source are turned into gains by audio_al_compute_mix and
 * pushed by apply_source_mix. Progress comes back in two ways: update_processed asks the mixer
 * about streams, and audio_al_voice_finished marks ended voices. Errors are kept in state, apart
 * for the two libraries, until the app reads them.
 */
#include "runtime/audio/openal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "cpu/memory.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/dyld.h"
#include "runtime/core/env.h"
#include "runtime/core/host_memory.h"
#include "runtime/audio/formats.h"
#include "runtime/audio/state.h"
#include "runtime/libc/libc_env.h"

namespace vh {

namespace {

// These numbers reach the app as they are, so they must match the OpenAL headers it was built
// with.
constexpr uint32_t kNoError = 0, kInvalidName = 0xA001, kInvalidEnum = 0xA002, kInvalidValue = 0xA003,
                   kInvalidOperation = 0xA004, kOutOfMemory = 0xA005;
constexpr uint32_t kPosition = 0x1004, kVelocity = 0x1006, kGain = 0x100A, kOrientation = 0x100F;
constexpr uint32_t kSourceRelative = 0x202, kPitch = 0x1003, kDirection = 0x1005, kLooping = 0x1007,
                   kBuffer = 0x1009, kMinGain = 0x100D, kMaxGain = 0x100E, kSourceState = 0x1010,
                   kBuffersQueued = 0x1015, kBuffersProcessed = 0x1016, kReferenceDistance = 0x1020,
                   kRolloffFactor = 0x1021, kMaxDistance = 0x1023, kSecOffset = 0x1024, kSampleOffset = 0x1025,
                   kByteOffset = 0x1026, kSourceType = 0x1027, kStatic = 0x1028, kStreaming = 0x1029,
                   kUndetermined = 0x1030;
constexpr uint32_t kInitial = 0x1011, kPlaying = 0x1012, kPaused = 0x1013, kStopped = 0x1014;
constexpr uint32_t kModelNone = 0, kInverse = 0xD001, kInverseClamped = 0xD002, kLinear = 0xD003,
                   kLinearClamped = 0xD004, kExponent = 0xD005, kExponentClamped = 0xD006;

// Bounds on what the app's counts can make: live buffers and sources together, and one queue.
constexpr uint64_t kMaxLiveNames = 1u << 20;
constexpr uint64_t kMaxQueueNames = 1u << 16;
// What one source holds of the host's memory: its record, its queue's first block and its entry
// in the table (measured at about 930 bytes a source over a million sources).
constexpr uint64_t kSourceHostBytes = 1024;

// Keeps distances and divisors in the mix away from zero.
constexpr float kTiny = 1e-6f;
// Scales a pan value in 0 to 2 to an angle between 0 and a right angle.
constexpr float kQuarterPi = 0.7853982f;
// Makes a centred sound come out at gain 1 on both sides, as the cosine and sine of 45 degrees are
// each 1 / sqrt 2.
constexpr float kSqrt2 = 1.4142135f;

OpenAlState& al(Environment& env) { return env_state<AudioState>(env).openal; }

// The first error stays until _alGetError clears it: an invalid name followed by an invalid enum
// reads back as the invalid name, then as no error.
void set_error(OpenAlState& s, uint32_t e) {
  if (s.error == kNoError) s.error = e;
}

// Checks that n words from `at` lie in guest memory before anything is read or written; a bad
// range is the guest memory fault.
void check_words(Environment& env, GuestAddr at, int32_t n) {
  // A count of zero or less checks nothing, so a null pointer passes with an empty list.
  if (n > 0) env_memory(env).check(at, uint64_t(uint32_t(n)) * 4);
}

// Floats cross between guest and host as their 32-bit patterns, which leaves NaN and signed zero
// as they were.
float read_f32(Environment& env, GuestAddr at) { return std::bit_cast<float>(env_memory(env).read_u32(at)); }
void write_f32(Environment& env, GuestAddr at, float v) { env_memory(env).write_u32(at, std::bit_cast<uint32_t>(v)); }

// ---- devices, contexts, extensions ----

GuestAddr fresh_handle(Environment& env) { return mem_static_alloc(env, 16); }

// Makes the mixer here, so the output device is opened when the app opens its own and not at the
// first sound. The device name is ignored, and the handle is only an address for the app to hold:
// this code reads nothing behind it.
GuestAddr _alcOpenDevice(Environment& env, GuestAddr) {
  audio_mixer_get(env);
  return fresh_handle(env);
}
// Reports success and leaves the mixer alone, since other audio interfaces share it.
uint32_t _alcCloseDevice(Environment&, GuestAddr) { return 1; }
// The attribute list is ignored. The device is remembered so that alcGetContextsDevice can answer.
GuestAddr _alcCreateContext(Environment& env, GuestAddr device, GuestAddr) {
  const GuestAddr context = fresh_handle(env);
  al(env).context_devices[context] = device;
  return context;
}
// Any value is accepted, 0 included. The current context is only stored and reported; sources,
// buffers and the listener do not depend on it.
uint32_t _alcMakeContextCurrent(Environment& env, GuestAddr context) {
  al(env).current_context = context;
  return 1;
}
GuestAddr _alcGetCurrentContext(Environment& env) { return al(env).current_context; }
// Buffers and sources belong to the shared state and not to a context, so they outlive it.
void _alcDestroyContext(Environment& env, GuestAddr context) {
  if (al(env).current_context == context) al(env).current_context = 0;
}

// The mixer-rate extension: accepted and without effect.
void alcMacOSXMixerOutputRate(Environment&, double) {}

// Declared ahead because its table names the handlers, and the lookup below, itself one of those
// handlers, needs it.
bool is_library_function(std::string_view name);

// Every function of the library answers by its name, at the address an import of it binds to;
// the one extension answers through a fresh trampoline on every lookup.
GuestAddr _alGetProcAddress(Environment& env, GuestAddr name) {
  if (name == 0) return 0;
  const std::string_view text = env_memory(env).cstr_bytes(name);
  if (text == "alcMacOSXMixerOutputRate") {
    const uint32_t index =
        dyld_register_host_trampoline(env, "alcMacOSXMixerOutputRate", host_fn<&alcMacOSXMixerOutputRate>);
    return dyld_trampoline_address(index);
  }
  // Keeps the lookup to this library's names, so that other symbols of the process cannot be
  // reached through it.
  if (!is_library_function(text)) return 0;
  // Symbols carry a leading underscore that the app's text lacks: "alGenBuffers" is looked up as
  // "_alGenBuffers".
  return dyld_lookup_symbol(env, "_" + std::string(text)).value_or(0);
}
GuestAddr _alcGetProcAddress(Environment& env, GuestAddr, GuestAddr name) { return _alGetProcAddress(env, name); }

// ---- errors and names ----

uint32_t _alGetError(Environment& env) {
  // Reading the error also clears it, which lets the next one be recorded.
  OpenAlState& s = al(env);
  const uint32_t e = s.error;
  s.error = kNoError;
  return e;
}

// Makes n names or none: the output range and the limit on live names are both checked before the
// first is made. Buffers and sources draw from the same counter. `make` must add the record for
// the name it is given.
template <class Make>
void gen_names(Environment& env, int32_t n, GuestAddr out, Make make) {
  if (n <= 0) return;
  check_words(env, out, n);
  OpenAlState& s = al(env);
  // Counts what is alive now, not what was ever made, so deleting names makes room again. The sum
  // is taken in 64 bits and cannot wrap.
  if (s.buffers.size() + s.sources.size() + uint64_t(n) > kMaxLiveNames) {
    set_error(s, kOutOfMemory);
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t name = ++s.next_name;
    make(s, name);
    env_memory(env).write_u32(out + 4 * uint32_t(i), name);
  }
}

// A new buffer gets an empty sound at once, so code that finds a name in `buffers` can use the
// sound without a null test, even before alBufferData.
void _alGenBuffers(Environment& env, int32_t n, GuestAddr out) {
  gen_names(env, n, out, [](OpenAlState& s, uint32_t name) {
    auto empty = std::make_shared<MixerSound>();
    empty->mono = true;
    s.buffers[name] = std::move(empty);
    s.buffer_info[name] = AlBufferInfo{};
  });
}

// Searches every source and its whole queue, so the cost grows with both. A processed buffer
// counts as in use until it is unqueued.
bool buffer_in_use(const OpenAlState& s, uint32_t name) {
  for (const auto& [_, src] : s.sources)
    if (src.buffer == name || std::find(src.queue.begin(), src.queue.end(), name) != src.queue.end()) return true;
  return false;
}

// Each name is judged by itself: one that is unknown or in use records an error and the rest are
// still deleted. Name 0 is skipped without an error.
void _alDeleteBuffers(Environment& env, int32_t n, GuestAddr names) {
  if (n <= 0) return;
  check_words(env, names, n);
  OpenAlState& s = al(env);
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t name = env_memory(env).read_u32(names + 4 * uint32_t(i));
    if (name == 0) continue;
    if (buffer_in_use(s, name)) {
      set_error(s, kInvalidOperation);
      continue;
    }
    // The three maps are keyed alike and must lose the name together; `buffer_info` in particular
    // serves as the name test of the buffer queries.
    if (s.buffers.erase(name) == 0) set_error(s, kInvalidName);
    s.buffer_info.erase(name);
    s.buffer_charges.erase(name);
  }
}

// Name 0 counts as a buffer, being the one that means "no buffer".
uint32_t _alIsBuffer(Environment& env, uint32_t name) { return name == 0 || al(env).buffers.count(name) ? 1 : 0; }

void _alBufferData(Environment& env, uint32_t buffer, uint32_t format, GuestAddr data, uint32_t size,
                   uint32_t frequency) {
  OpenAlState& s = al(env);
  // One unsigned comparison accepts the four formats 0x1100 to 0x1103; a smaller number wraps to a
  // huge one and fails too.
  if (format - 0x1100u > 3u) {
    set_error(s, kInvalidEnum);
    return;
  }
  auto it = s.buffers.find(buffer);
  if (it == s.buffers.end()) {
    set_error(s, kInvalidName);
    return;
  }
  // The low two bits of the format hold the layout: 0x1101 is mono with 16 bits, 0x1102 stereo
  // with 8.
  const uint32_t channels = (format & 2) ? 2 : 1, bits = (format & 1) ? 16 : 8;
  // The host keeps two floats a frame: past the budget the buffer keeps what it held.
  const uint64_t frames = uint64_t(size) / (channels * bits / 8);
  // The budget is asked before the samples are converted, with the buffer's full new size: 1000
  // bytes of 16-bit stereo are 250 frames and cost 2000 bytes as floats.
  if (!env_host_charge(env, s.buffer_charges[buffer], frames * 2 * sizeof(float))) {
    set_error(s, kOutOfMemory);
    return;
  }
  // A new sound replaces the old one instead of being written into it, because voices and queued
  // stream buffers may still share the old samples.
  it->second = std::make_shared<MixerSound>(audio_sound_from_pcm(env_memory(env).bytes(data, size), channels, bits, frequency));
  // Keeps the app's own figures, which the converted sound no longer shows, for alGetBufferi.
  s.buffer_info[buffer] = AlBufferInfo{frequency, bits, channels, size};
}

// ---- the mix ----

AlVec3 sub(const AlVec3& a, const AlVec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float dot(const AlVec3& a, const AlVec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float length(const AlVec3& a) { return std::sqrt(dot(a, a)); }
// The order of the arguments sets the direction: (0,0,-1) crossed with (0,1,0) gives (1,0,0),
// which is how the mix finds the listener's right.
AlVec3 cross(const AlVec3& a, const AlVec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// With no format or precision given, to_chars writes the shortest text that reads back as the same
// float, so 1.5 stays "1.5" in a message.
std::string shortest_f32(float v) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  return ec == std::errc() ? std::string(text, end) : std::string("?");
}

// Sends a source's present settings to whatever plays it. A source with neither voice nor stream
// only keeps its values; they are sent when it is played or gets a queue. An unknown name is
// passed over without an error, since the callers report that themselves.
void apply_source_mix(Environment& env, uint32_t name) {
  OpenAlState& s = al(env);
  auto it = s.sources.find(name);
  if (it == s.sources.end()) return;
  const AlSource& src = it->second;
  const AlMix mix = audio_al_compute_mix(s, src);
  if (src.voice)
    audio_mixer_set_voice_params(audio_mixer_get(env), *src.voice, mix.gain, src.pitch, mix.left, mix.right,
                                 src.looping);
  if (src.stream) {
    // Streams are played at normal speed only. The tolerance lets rounding through: pitch 1.0005
    // is accepted and heard as 1, while 1.01 stops the guest with a message.
    if (std::fabs(src.pitch - 1.0f) > 0.001f)
      env_guest_crash(env, "OpenAL: pitch " + shortest_f32(src.pitch) +
                               " on a streaming (queued buffers) source is not implemented yet");
    if (src.looping) env_guest_crash(env, "OpenAL: AL_LOOPING on a streaming (queued buffers) source is not implemented yet");
    audio_mixer_stream_set_gains(audio_mixer_get(env), *src.stream, mix.gain, mix.left, mix.right);
  }
}

// Recomputes every source over a snapshot of the names.
void apply_all_mixes(Environment& env) {
  std::vector<uint32_t> names;
  for (const auto& [name, _] : al(env).sources) names.push_back(name);
  for (uint32_t name : names) apply_source_mix(env, name);
}

// ---- listener and distance model ----

void set_listener(Environment& env, uint32_t param, std::span<const float> v) {
  // The callers pass as many floats as their form of the call carries, and each param checks for
  // the number it needs: one float for a position is AL_INVALID_ENUM. The error paths return
  // before the mixes are recomputed, so a refused call changes nothing.
  OpenAlState& s = al(env);
  switch (param) {
    case kPosition:
    // The velocity is stored for the app to read back; the mix does not use it.
    case kVelocity:
      if (v.size() < 3) return set_error(s, kInvalidEnum);
      std::copy_n(v.begin(), 3, (param == kPosition ? s.listener_position : s.listener_velocity).begin());
      break;
    case kGain:
      // Written as a negated comparison so that NaN is refused together with negative gains.
      if (v.empty() || !(v[0] >= 0.0f)) return set_error(s, kInvalidValue);
      s.listener_gain = v[0];
      break;
    case kOrientation:
      if (v.size() < 6) return set_error(s, kInvalidEnum);
      std::copy_n(v.begin(), 3, s.listener_at.begin());
      std::copy_n(v.begin() + 3, 3, s.listener_up.begin());
      break;
    default:
      return set_error(s, kInvalidEnum);
  }
  apply_all_mixes(env);
}

void _alListenerf(Environment& env, uint32_t param, float value) {
  const float v[] = {value};
  set_listener(env, param, v);
}
void _alListener3f(Environment& env, uint32_t param, float x, float y, float z) {
  const float v[] = {x, y, z};
  set_listener(env, param, v);
}
// The number of floats read depends on the param, and an unknown one counts as three. They are
// read before set_listener refuses the param, so a bad address faults even then.
void _alListenerfv(Environment& env, uint32_t param, GuestAddr values) {
  const int32_t count = param == kOrientation ? 6 : param == kGain ? 1 : 3;
  check_words(env, values, count);
  float v[6];
  for (int32_t i = 0; i < count; ++i) v[i] = read_f32(env, values + 4 * uint32_t(i));
  set_listener(env, param, std::span<const float>(v, size_t(count)));
}
// Gathers the answer first and checks the whole output range before writing, so a bad range leaves
// no half-written vector. Orientation answers six floats, "at" before "up".
void _alGetListenerfv(Environment& env, uint32_t param, GuestAddr out) {
  OpenAlState& s = al(env);
  std::vector<float> v;
  switch (param) {
    case kPosition: v.assign(s.listener_position.begin(), s.listener_position.end()); break;
    case kVelocity: v.assign(s.listener_velocity.begin(), s.listener_velocity.end()); break;
    case kGain: v = {s.listener_gain}; break;
    case kOrientation:
      v.assign(s.listener_at.begin(), s.listener_at.end());
      v.insert(v.end(), s.listener_up.begin(), s.listener_up.end());
      break;
    default: return set_error(s, kInvalidEnum);
  }
  check_words(env, out, int32_t(v.size()));
  for (size_t i = 0; i < v.size(); ++i) write_f32(env, out + 4 * uint32_t(i), v[i]);
}

// Accepts 0 and the six models 0xD001 to 0xD006. The model is shared by all sources, so each of
// them is mixed again.
void _alDistanceModel(Environment& env, uint32_t model) {
  if (model != kModelNone && (model < kInverse || model > kExponentClamped)) return set_error(al(env), kInvalidValue);
  al(env).distance_model = model;
  apply_all_mixes(env);
}

// ---- sources ----

AlSource* find_source(Environment& env, uint32_t name) {
  // Records AL_INVALID_NAME itself, so callers simply return on null. The pointer is good only
  // while the source stays in the table.
  OpenAlState& s = al(env);
  auto it = s.sources.find(name);
  if (it == s.sources.end()) {
    set_error(s, kInvalidName);
    return nullptr;
  }
  return &it->second;
}

// The sources join the budget of the app's host objects: past it no source is made and the
// answer is AL_OUT_OF_MEMORY.
void charge_sources(Environment& env, OpenAlState& s) {
  // Sets the charge to what is really held. With 10 sources and 5 more asked for, the charge goes
  // to 15 times 1024 first; if gen_names then refuses, this brings it back to 10 times 1024.
  env_host_charge(env, s.source_charge, s.sources.size() * kSourceHostBytes);  // never more than held
}

// The order is charge, make, charge again: the room is claimed before any record exists, and the
// last step corrects the claim if no names were made.
void _alGenSources(Environment& env, int32_t n, GuestAddr out) {
  if (n <= 0) return;
  check_words(env, out, n);
  OpenAlState& s = al(env);
  if (!env_host_charge(env, s.source_charge, (s.sources.size() + uint64_t(n)) * kSourceHostBytes))
    return set_error(s, kOutOfMemory);
  gen_names(env, n, out, [](OpenAlState& st, uint32_t name) { st.sources[name].name = name; });
  charge_sources(env, s);
}

// Unknown names record an error and the others are still deleted. A name given twice is unknown
// the second time.
void _alDeleteSources(Environment& env, int32_t n, GuestAddr names) {
  if (n <= 0) return;
  check_words(env, names, n);
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t name = env_memory(env).read_u32(names + 4 * uint32_t(i));
    OpenAlState& s = al(env);
    auto it = s.sources.find(name);
    if (it == s.sources.end()) {
      set_error(s, kInvalidName);
      continue;
    }
    // The record is moved out before it is erased, because its voice and stream ids are still
    // needed to remove them from the mixer; otherwise the sound would play on with no source to
    // stop it.
    const AlSource gone = std::move(it->second);
    s.sources.erase(it);
    if (gone.voice) audio_mixer_remove_voice(audio_mixer_get(env), *gone.voice);
    if (gone.stream) audio_mixer_remove_stream(audio_mixer_get(env), *gone.stream);
  }
  charge_sources(env, al(env));
}

uint32_t _alIsSource(Environment& env, uint32_t name) { return al(env).sources.count(name) ? 1 : 0; }

// Negative values and NaN both fail the comparison and become 0, without an error.
float positive_or_zero(float x) { return x > 0.0f ? x : 0.0f; }
float unit_limited(float x) { return x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x; }  // NaN stays NaN

// Applies to the params held as one float. The value is limited to its range rather than refused,
// and the source is then mixed again.
void set_source_float(Environment& env, uint32_t name, uint32_t param, float x) {
  AlSource* src = find_source(env, name);
  if (!src) return;
  switch (param) {
    case kPitch: src->pitch = positive_or_zero(x); break;
    case kGain: src->gain = positive_or_zero(x); break;
    case kReferenceDistance: src->reference_distance = positive_or_zero(x); break;
    case kRolloffFactor: src->rolloff_factor = positive_or_zero(x); break;
    case kMaxDistance: src->max_distance = positive_or_zero(x); break;
    case kMinGain: src->min_gain = unit_limited(x); break;
    case kMaxGain: src->max_gain = unit_limited(x); break;
    // Any other param is kept as its bit pattern, without an error and without effect on the mix,
    // so that alGetSourcef can answer it exactly.
    default: src->extra[param] = std::bit_cast<uint32_t>(x); break;
  }
  apply_source_mix(env, name);
}

// Null means that the param is no vector; the callers use that to choose between their vector and
// single-value paths.
AlVec3* source_vector(AlSource& src, uint32_t param) {
  switch (param) {
    case kPosition: return &src.position;
    case kDirection: return &src.direction;
    case kVelocity: return &src.velocity;
    default: return nullptr;
  }
}

void _alSourcef(Environment& env, uint32_t source, uint32_t param, float value) {
  set_source_float(env, source, param, value);
}
// Only the position reaches the mix; direction and velocity are stored for the app to read back.
void _alSource3f(Environment& env, uint32_t source, uint32_t param, float x, float y, float z) {
  AlSource* src = find_source(env, source);
  if (!src) return;
  AlVec3* v = source_vector(*src, param);
  if (!v) return set_error(al(env), kInvalidEnum);
  *v = {x, y, z};
  apply_source_mix(env, source);
}
void _alSourcefv(Environment& env, uint32_t source, uint32_t param, GuestAddr values) {
  AlSource* src = find_source(env, source);
  if (!src) return;
  AlVec3* v = source_vector(*src, param);
  // A single-value param reads just one word, so the three-word check must not come before this.
  if (!v) return set_source_float(env, source, param, read_f32(env, values));
  check_words(env, values, 3);
  *v = {read_f32(env, values), read_f32(env, values + 4), read_f32(env, values + 8)};
  apply_source_mix(env, source);
}

void _alSourcei(Environment& env, uint32_t source, uint32_t param, uint32_t value) {
  AlSource* src = find_source(env, source);
  if (!src) return;
  switch (param) {
    case kSourceRelative:
      src->relative = value != 0;
      return apply_source_mix(env, source);
    case kLooping:
      src->looping = value != 0;
      return apply_source_mix(env, source);
    // Binding a buffer, 0 included, starts the source afresh: the queue, the processed count, the
    // voice and the stream all go. With the stream gone, the next alSourcePlay takes the voice
    // path.
    case kBuffer: {
      OpenAlState& s = al(env);
      // Tested before anything is cleared, so an unknown buffer leaves the source as it was.
      if (value != 0 && !s.buffers.count(value)) return set_error(s, kInvalidValue);
      src->queue.clear();
      src->processed = 0;
      // std::exchange empties the optional while handing over its id, so the source cannot keep
      // the id of a removed stream.
      if (src->stream) audio_mixer_remove_stream(audio_mixer_get(env), *std::exchange(src->stream, std::nullopt));
      src->buffer = value;
      src->state = kInitial;
      if (src->voice) audio_mixer_remove_voice(audio_mixer_get(env), *std::exchange(src->voice, std::nullopt));
      return;
    }
    default:
      src->extra[param] = value;
  }
}

// Learns from the mixer how many queued buffers it has consumed since the last look.
void update_processed(Environment& env, AlSource& src) {
  // A stopped source counts its whole queue as processed, which lets the app take every buffer
  // back.
  if (src.state == kStopped) {
    src.processed = src.queue.size();
    return;
  }
  if (src.state == kInitial || !src.stream) return;
  Mixer& m = audio_mixer_get(env);
  const uint64_t ids[] = {*src.stream};
  // Consumed entries are taken before the drained flag is read, and the audio thread may finish a
  // buffer in between. The sum then falls short of the queue, and the source stays playing until
  // the next look finds the entry.
  const uint64_t k = audio_mixer_take_consumed(m, ids).size();
  // A stream the mixer no longer knows counts as drained.
  const bool drained = audio_mixer_stream_is_drained(m, *src.stream).value_or(true);
  const uint64_t sum = src.processed + k;
  // Keeps `processed` from exceeding the queue length, which alSourceUnqueueBuffers relies on.
  src.processed = std::min<uint64_t>(sum, src.queue.size());
  // Stopping needs both facts: with 3 queued, 1 already processed and 2 more consumed the sum is
  // 3, and the source stops only if the stream has also run dry.
  if (sum >= src.queue.size() && drained && src.state == kPlaying) src.state = kStopped;
}

void _alGetSourcef(Environment& env, uint32_t source, uint32_t param, GuestAddr out) {
  AlSource* src = find_source(env, source);
  if (!src) return;
  float v;
  switch (param) {
    case kPitch: v = src->pitch; break;
    case kGain: v = src->gain; break;
    case kMinGain: v = src->min_gain; break;
    case kMaxGain: v = src->max_gain; break;
    case kReferenceDistance: v = src->reference_distance; break;
    case kRolloffFactor: v = src->rolloff_factor; break;
    case kMaxDistance: v = src->max_distance; break;
    case kSecOffset:
    case kSampleOffset:
    case kByteOffset:
      env_guest_crash(env,
                      "alGetSourcef with a playback offset (AL_SEC_OFFSET/AL_SAMPLE_OFFSET/AL_BYTE_OFFSET) is not "
                      "implemented");
    // Answers what alSourcef or alSourcei stored under a param not handled above; one that was not
    // set before is AL_INVALID_ENUM.
    default: {
      auto it = src->extra.find(param);
      if (it == src->extra.end()) return set_error(al(env), kInvalidEnum);
      env_memory(env).write_u32(out, it->second);
      return;
    }
  }
  write_f32(env, out, v);
}

// Answers a single integer. A param that is neither handled nor stored answers 0 without an error,
// unlike in alGetSourcef.
void _alGetSourcei(Environment& env, uint32_t source, uint32_t param, GuestAddr out) {
  AlSource* src = find_source(env, source);
  if (!src) return;
  // The state and counts of a stream move on only when someone asks, so they are refreshed first;
  // an app polling AL_SOURCE_STATE would otherwise not see its stream end.
  if (src->stream) update_processed(env, *src);
  uint32_t v;
  switch (param) {
    case kSourceRelative: v = src->relative; break;
    case kLooping: v = src->looping; break;
    case kBuffer: v = src->buffer; break;
    case kSourceState: v = src->state; break;
    case kBuffersQueued: v = uint32_t(src->queue.size()); break;
    case kBuffersProcessed: v = uint32_t(src->processed); break;
    case kSourceType:
      // The stream outlives an emptied queue, so the source stays a streaming one until a buffer
      // param is set.
      v = (!src->queue.empty() || src->stream) ? kStreaming : src->buffer ? kStatic : kUndetermined;
      break;
    default: {
      auto it = src->extra.find(param);
      v = it == src->extra.end() ? 0 : it->second;
    }
  }
  env_memory(env).write_u32(out, v);
}

// A queued buffer shares the buffer's samples: the stream holds the sound alive through them.
StreamBuffer stream_buffer(const OpenAlState& s, uint32_t name) {
  // Name 0 may be queued too. It becomes a buffer with no samples that still carries its tag, so
  // the mixer's queue has as many entries as the source's.
  StreamBuffer b;
  b.tag = name;
  auto it = s.buffers.find(name);
  if (it == s.buffers.end()) {
    b.samples = std::make_shared<const std::vector<float>>();
    b.sample_rate = 44100;
    return b;
  }
  // The aliasing constructor points at the samples but owns the whole sound, so nothing is copied.
  // If alBufferData later gives the buffer new data, an entry already queued keeps the old
  // samples.
  b.samples = std::shared_ptr<const std::vector<float>>(it->second, &it->second->samples);
  b.sample_rate = it->second->sample_rate;
  return b;
}

// Keeps the order of the names; it takes iterators because the names come from a source's queue or
// from a plain vector.
std::vector<StreamBuffer> stream_buffers(const OpenAlState& s, auto begin, auto end) {
  std::vector<StreamBuffer> out;
  for (auto i = begin; i != end; ++i) out.push_back(stream_buffer(s, *i));
  return out;
}

// Starts a source in one of three ways: it resumes a paused stream, restarts a stream from the
// head of its queue, or makes a new voice for the bound buffer. A source with no buffer to play
// goes straight to stopped.
void _alSourcePlay(Environment& env, uint32_t source) {
  AlSource* src = find_source(env, source);
  if (!src) return;
  OpenAlState& s = al(env);
  if (src->stream) {
    Mixer& m = audio_mixer_get(env);
    if (src->state == kPaused) {
      audio_mixer_stream_play(m, *src->stream);
      src->state = kPlaying;
      return;
    }
    // Entries left from the last run must go before the restart, or they would be counted as
    // buffers already finished in the new one.
    audio_mixer_forget_consumed(m, *src->stream);
    // The whole queue is sent again, including buffers that were processed but not yet unqueued,
    // hence the processed count of 0.
    audio_mixer_stream_restart(m, *src->stream, stream_buffers(s, src->queue.begin(), src->queue.end()));
    src->processed = 0;
    src->state = kPlaying;
    return apply_source_mix(env, source);
  }
  auto it = s.buffers.find(src->buffer);
  if (src->buffer == 0 || it == s.buffers.end()) {
    src->state = kStopped;
    return;
  }
  Mixer& m = audio_mixer_get(env);
  if (src->voice) audio_mixer_remove_voice(m, *src->voice);
  // The voice gets the sound the buffer holds now, so data given since the last play is picked up.
  src->voice = audio_mixer_add_voice(m, it->second);
  src->state = kPlaying;
  const uint64_t voice = *src->voice;
  // The gains, pitch and looping are set before the voice starts, as the audio thread could
  // otherwise render its first frames with the defaults.
  apply_source_mix(env, source);
  audio_mixer_play(m, voice);
}

// Stops a source's stream; its queued buffers are dropped unreported.
void stop_stream(Environment& env, const AlSource& src) {
  // The caller must know that the source has a stream. Stopping comes before forgetting: in the
  // other order the audio thread could finish one more buffer in between and leave its entry
  // behind.
  Mixer& m = audio_mixer_get(env);
  audio_mixer_stream_stop(m, *src.stream);
  audio_mixer_forget_consumed(m, *src.stream);
}

// The names stay in the source's own queue and all count as processed, so the app can unqueue
// them, or play again, which sends the queue to the mixer anew.
void _alSourceStop(Environment& env, uint32_t source) {
  AlSource* src = find_source(env, source);
  if (!src) return;
  if (src->stream) {
    stop_stream(env, *src);
    src->state = kStopped;
    src->processed = src->queue.size();
    return;
  }
  src->state = kStopped;
  if (src->voice) audio_mixer_pause(audio_mixer_get(env), *src->voice);
}

void _alSourcePause(Environment& env, uint32_t source) {
  AlSource* src = find_source(env, source);
  if (!src) return;
  if (src->stream) {
    // Looks at the mixer before pausing, so that a stream which has already run dry becomes
    // stopped; the last line of this method then leaves it stopped instead of marking it paused.
    update_processed(env, *src);
    audio_mixer_stream_pause(audio_mixer_get(env), *src->stream);
  } else if (src->voice) {
    audio_mixer_pause(audio_mixer_get(env), *src->voice);
  }
  if (src->state == kPlaying) src->state = kPaused;
}

// The queue and the stream id stay, so a streaming source can be played again from its first
// buffer. A voice is dropped, and the next play makes a new one.
void _alSourceRewind(Environment& env, uint32_t source) {
  AlSource* src = find_source(env, source);
  if (!src) return;
  if (src->stream) stop_stream(env, *src);
  src->state = kInitial;
  if (src->voice) audio_mixer_remove_voice(audio_mixer_get(env), *std::exchange(src->voice, std::nullopt));
}

void _alSourceQueueBuffers(Environment& env, uint32_t source, int32_t n, GuestAddr names) {
  AlSource* src = find_source(env, source);
  if (!src) return;
  OpenAlState& s = al(env);
  // A source with a bound buffer cannot also stream; the app must first set its buffer to 0.
  if (src->buffer != 0 && src->queue.empty()) return set_error(s, kInvalidOperation);
  const uint32_t count = n > 0 ? uint32_t(n) : 0;
  check_words(env, names, int32_t(count));
  // The limit covers the names still in the queue, so processed buffers that were not taken back
  // use up room.
  if (src->queue.size() + uint64_t(count) > kMaxQueueNames) return set_error(s, kOutOfMemory);
  // All names are read and checked before the source is touched, so one unknown name leaves the
  // queue as it was.
  std::vector<uint32_t> added(count);
  for (uint32_t i = 0; i < count; ++i) {
    added[i] = env_memory(env).read_u32(names + 4 * i);
    if (added[i] != 0 && !s.buffers.count(added[i])) return set_error(s, kInvalidName);
  }
  Mixer& m = audio_mixer_get(env);
  if (!src->stream) src->stream = audio_mixer_add_stream(m);
  // Only a playing or paused stream is fed now. In the other states the names just join the
  // source's queue, and alSourcePlay hands the whole of it over.
  const bool active = src->state == kPlaying || src->state == kPaused;
  std::vector<StreamBuffer> buffers = stream_buffers(s, added.begin(), added.end());
  src->queue.insert(src->queue.end(), added.begin(), added.end());
  if (active) audio_mixer_stream_enqueue(m, *src->stream, std::move(buffers));
  // Gives a new stream its gains. The mix may change as well, since the buffer at the head of the
  // queue decides whether the source is panned.
  apply_source_mix(env, source);
}

void _alSourceUnqueueBuffers(Environment& env, uint32_t source, int32_t n, GuestAddr out) {
  AlSource* src = find_source(env, source);
  if (!src) return;
  // Refreshed first, so that buffers finished since the last call can be taken now.
  update_processed(env, *src);
  // All or nothing: with 2 processed, asking for 3 is AL_INVALID_VALUE and removes none.
  if (n < 0 || uint64_t(n) > src->processed) return set_error(al(env), kInvalidValue);
  check_words(env, out, n);
  for (int32_t i = 0; i < n; ++i) {
    // The count and the queue shrink together, which keeps `processed` within the queue length.
    src->processed--;
    uint32_t name = 0;
    if (!src->queue.empty()) {
      name = src->queue.front();
      src->queue.pop_front();
    }
    env_memory(env).write_u32(out + 4 * uint32_t(i), name);
  }
}

// ---- the rest of the library: state queries, integer and vector forms, buffer parameters ----

constexpr uint32_t kVendor = 0xB001, kVersion = 0xB002, kRenderer = 0xB003, kExtensions = 0xB004;
constexpr uint32_t kDopplerFactor = 0xC000, kDopplerVelocity = 0xC001, kSpeedOfSound = 0xC003,
                   kDistanceModelParam = 0xD000;
constexpr uint32_t kFrequency = 0x2001, kBits = 0x2002, kChannels = 0x2003, kSize = 0x2004;

// The context library's errors, numbered apart from the library's own.
constexpr uint32_t kAlcInvalidContext = 0xA002, kAlcInvalidEnum = 0xA003, kAlcInvalidValue = 0xA004;
constexpr uint32_t kAlcMajorVersion = 0x1000, kAlcMinorVersion = 0x1001, kAlcAttributesSize = 0x1002,
                   kAlcAllAttributes = 0x1003, kAlcDefaultDeviceSpecifier = 0x1004,
                   kAlcDeviceSpecifier = 0x1005, kAlcExtensions = 0x1006, kAlcFrequency = 0x1007,
                   kAlcCaptureDeviceSpecifier = 0x310, kAlcCaptureDefaultDeviceSpecifier = 0x311,
                   kAlcCaptureSamples = 0x312;

constexpr std::string_view kDeviceName = "vornhaven output";
// The device list: the one name with its NUL, then the list's closing NUL.
constexpr std::string_view kDeviceList{"vornhaven output\0", 17};
// The explicit length is the 16 characters of the name and its NUL, since a view made from a plain
// literal would end at the first NUL. The assertion stops the build if the name changes without
// the list.
static_assert(kDeviceList.size() == kDeviceName.size() + 1 && kDeviceList.starts_with(kDeviceName));

// Kept apart from the AL error, as the two libraries are asked through different calls. Here too
// the first error stays until it is read.
void set_alc_error(OpenAlState& s, uint32_t e) {
  if (s.alc_error == kNoError) s.alc_error = e;
}

// A text the app keeps: one block per distinct text, for the life of the process. The text may
// hold NULs of its own (a list of device names ends with two).
GuestAddr kept_text(Environment& env, std::string_view text) {
  // Asking again for the same text answers the same address, so an app that asks often does not
  // use up static memory, and a pointer it kept stays good.
  auto& texts = al(env).texts;
  if (auto it = texts.find(text); it != texts.end()) return it->second;
  const GuestAddr at = mem_static_alloc(env, GuestSize(text.size() + 1));
  env_memory(env).write_bytes(at, text);
  // The closing NUL is added here, so callers pass texts without it; a list of names gets its
  // final NUL in this way.
  env_memory(env).write_u8(at + GuestAddr(text.size()), 0);
  texts.emplace(std::string(text), at);
  return at;
}

// The error texts of both libraries, whose codes share the numbers 0xA001 to 0xA005.
std::optional<std::string_view> error_text(uint32_t code, bool alc) {
  // The same code reads differently in the two libraries: 0xA003 is index 2, "Invalid Value" for
  // AL and "Invalid Enum" for ALC. Codes below 0xA001 wrap in the subtraction and answer nullopt.
  constexpr std::string_view kAl[] = {"Invalid Name", "Invalid Enum", "Invalid Value", "Invalid Operation",
                                      "Out of Memory"};
  constexpr std::string_view kAlc[] = {"Invalid Device", "Invalid Context", "Invalid Enum", "Invalid Value",
                                       "Out of Memory"};
  if (code == kNoError) return "No Error";
  if (code - 0xA001u > 4u) return std::nullopt;
  return (alc ? kAlc : kAl)[code - 0xA001u];
}

// A float as the integer forms report it: truncated, limited to the integer range, NaN as 0.
int32_t float_to_int(float v) {
  // The limits are tested before the cast, as casting NaN or an out-of-range float is undefined.
  // 2147483647.0f rounds up to 2147483648, so every float below it fits; -1.9 becomes -1.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return int32_t(v);
}

// The library has no capability to switch on or off.
void _alEnable(Environment& env, uint32_t) { set_error(al(env), kInvalidEnum); }
// Answers false along with the error. alDisable has no handler of its own and shares that of
// alEnable.
uint32_t _alIsEnabled(Environment& env, uint32_t) {
  set_error(al(env), kInvalidEnum);
  return 0;
}

// An error code is accepted as a param too and answers its text, so 0xA001 gives "Invalid Name".
// Any other unknown param answers null.
GuestAddr _alGetString(Environment& env, uint32_t param) {
  switch (param) {
    case kVendor: return kept_text(env, "vornhaven");
    case kVersion: return kept_text(env, "1.1");
    case kRenderer: return kept_text(env, "Software");
    case kExtensions: return kept_text(env, "");
  }
  if (auto text = error_text(param, false)) return kept_text(env, *text);
  set_error(al(env), kInvalidEnum);
  return 0;
}

// The state of the library as one float; nullopt (and AL_INVALID_ENUM) for any other param.
std::optional<float> state_value(Environment& env, uint32_t param) {
  // The single reader behind all eight state queries, which differ only in how they convert the
  // float. The distance model goes through a float without loss, as its numbers lie far below
  // 2^24; until the app sets one, the inverse clamped model is reported.
  OpenAlState& s = al(env);
  switch (param) {
    case kDopplerFactor: return s.doppler_factor;
    case kDopplerVelocity: return s.doppler_velocity;
    case kSpeedOfSound: return s.speed_of_sound;
    case kDistanceModelParam: return float(s.distance_model.value_or(kInverseClamped));
  }
  set_error(s, kInvalidEnum);
  return std::nullopt;
}
// The forms that return their answer give 0 for an unknown param, which only alGetError can tell
// from a real 0.
uint32_t _alGetBoolean(Environment& env, uint32_t param) { return state_value(env, param).value_or(0) != 0.0f; }
int32_t _alGetInteger(Environment& env, uint32_t param) { return float_to_int(state_value(env, param).value_or(0)); }
float _alGetFloat(Environment& env, uint32_t param) { return state_value(env, param).value_or(0); }
double _alGetDouble(Environment& env, uint32_t param) { return state_value(env, param).value_or(0); }
// The forms with an output address write nothing when the param is unknown. A boolean is one byte
// wide, an integer or float four and a double eight.
void _alGetBooleanv(Environment& env, uint32_t param, GuestAddr out) {
  if (auto v = state_value(env, param)) env_memory(env).write_u8(out, *v != 0.0f);
}
void _alGetIntegerv(Environment& env, uint32_t param, GuestAddr out) {
  if (auto v = state_value(env, param)) env_memory(env).write_u32(out, uint32_t(float_to_int(*v)));
}
void _alGetFloatv(Environment& env, uint32_t param, GuestAddr out) {
  if (auto v = state_value(env, param)) write_f32(env, out, *v);
}
void _alGetDoublev(Environment& env, uint32_t param, GuestAddr out) {
  if (auto v = state_value(env, param)) env_memory(env).write_f64(out, *v);
}

// No extension is advertised by name; the one extension function is found by alcGetProcAddress.
uint32_t _alIsExtensionPresent(Environment& env, GuestAddr name) {
  // A null name is the only case that records an error; an unknown extension is simply absent.
  if (name == 0) set_error(al(env), kInvalidValue);
  return 0;
}

// The value is signed because AL_INVALID is -1.
struct EnumName {
  std::string_view name;
  int32_t value;
};
// Searched from the start for an exact match, case included.
constexpr EnumName kAlEnums[] = {
    {"AL_INVALID", -1}, {"AL_NONE", 0}, {"AL_FALSE", 0}, {"AL_TRUE", 1},
    {"AL_SOURCE_RELATIVE", 0x202}, {"AL_CONE_INNER_ANGLE", 0x1001}, {"AL_CONE_OUTER_ANGLE", 0x1002},
    {"AL_PITCH", 0x1003}, {"AL_POSITION", 0x1004}, {"AL_DIRECTION", 0x1005}, {"AL_VELOCITY", 0x1006},
    {"AL_LOOPING", 0x1007}, {"AL_BUFFER", 0x1009}, {"AL_GAIN", 0x100A}, {"AL_MIN_GAIN", 0x100D},
    {"AL_MAX_GAIN", 0x100E}, {"AL_ORIENTATION", 0x100F}, {"AL_SOURCE_STATE", 0x1010}, {"AL_INITIAL", 0x1011},
    {"AL_PLAYING", 0x1012}, {"AL_PAUSED", 0x1013}, {"AL_STOPPED", 0x1014}, {"AL_BUFFERS_QUEUED", 0x1015},
    {"AL_BUFFERS_PROCESSED", 0x1016}, {"AL_REFERENCE_DISTANCE", 0x1020}, {"AL_ROLLOFF_FACTOR", 0x1021},
    {"AL_CONE_OUTER_GAIN", 0x1022}, {"AL_MAX_DISTANCE", 0x1023}, {"AL_SEC_OFFSET", 0x1024},
    {"AL_SAMPLE_OFFSET", 0x1025}, {"AL_BYTE_OFFSET", 0x1026}, {"AL_SOURCE_TYPE", 0x1027}, {"AL_STATIC", 0x1028},
    {"AL_STREAMING", 0x1029}, {"AL_UNDETERMINED", 0x1030}, {"AL_FORMAT_MONO8", 0x1100},
    {"AL_FORMAT_MONO16", 0x1101}, {"AL_FORMAT_STEREO8", 0x1102}, {"AL_FORMAT_STEREO16", 0x1103},
    {"AL_FREQUENCY", 0x2001}, {"AL_BITS", 0x2002}, {"AL_CHANNELS", 0x2003}, {"AL_SIZE", 0x2004},
    {"AL_UNUSED", 0x2010}, {"AL_PENDING", 0x2011}, {"AL_PROCESSED", 0x2012}, {"AL_NO_ERROR", 0},
    {"AL_INVALID_NAME", 0xA001}, {"AL_INVALID_ENUM", 0xA002}, {"AL_INVALID_VALUE", 0xA003},
    {"AL_INVALID_OPERATION", 0xA004}, {"AL_OUT_OF_MEMORY", 0xA005}, {"AL_VENDOR", 0xB001},
    {"AL_VERSION", 0xB002}, {"AL_RENDERER", 0xB003}, {"AL_EXTENSIONS", 0xB004}, {"AL_DOPPLER_FACTOR", 0xC000},
    {"AL_DOPPLER_VELOCITY", 0xC001}, {"AL_SPEED_OF_SOUND", 0xC003}, {"AL_DISTANCE_MODEL", 0xD000},
    {"AL_INVERSE_DISTANCE", 0xD001}, {"AL_INVERSE_DISTANCE_CLAMPED", 0xD002}, {"AL_LINEAR_DISTANCE", 0xD003},
    {"AL_LINEAR_DISTANCE_CLAMPED", 0xD004}, {"AL_EXPONENT_DISTANCE", 0xD005},
    {"AL_EXPONENT_DISTANCE_CLAMPED", 0xD006},
};
// A table of its own, as the same numbers mean other things here: 0x1007 is ALC_FREQUENCY but
// AL_LOOPING in the table above.
constexpr EnumName kAlcEnums[] = {
    {"ALC_FALSE", 0}, {"ALC_TRUE", 1}, {"ALC_FREQUENCY", 0x1007}, {"ALC_REFRESH", 0x1008}, {"ALC_SYNC", 0x1009},
    {"ALC_MONO_SOURCES", 0x1010}, {"ALC_STEREO_SOURCES", 0x1011}, {"ALC_NO_ERROR", 0},
    {"ALC_INVALID_DEVICE", 0xA001}, {"ALC_INVALID_CONTEXT", 0xA002}, {"ALC_INVALID_ENUM", 0xA003},
    {"ALC_INVALID_VALUE", 0xA004}, {"ALC_OUT_OF_MEMORY", 0xA005}, {"ALC_DEFAULT_DEVICE_SPECIFIER", 0x1004},
    {"ALC_DEVICE_SPECIFIER", 0x1005}, {"ALC_EXTENSIONS", 0x1006}, {"ALC_MAJOR_VERSION", 0x1000},
    {"ALC_MINOR_VERSION", 0x1001}, {"ALC_ATTRIBUTES_SIZE", 0x1002}, {"ALC_ALL_ATTRIBUTES", 0x1003},
    {"ALC_CAPTURE_DEVICE_SPECIFIER", 0x310}, {"ALC_CAPTURE_DEFAULT_DEVICE_SPECIFIER", 0x311},
    {"ALC_CAPTURE_SAMPLES", 0x312},
};

// An enumeration's value by its name; 0 for a name the library does not know.
int32_t enum_value(Environment& env, GuestAddr name, std::span<const EnumName> names, bool alc) {
  // `alc` chooses which library's error records a null name. An unknown name records none, and its
  // 0 looks the same as the value of AL_NONE.
  if (name == 0) {
    alc ? set_alc_error(al(env), kAlcInvalidValue) : set_error(al(env), kInvalidValue);
    return 0;
  }
  const std::string_view text = env_memory(env).cstr_bytes(name);
  for (const EnumName& e : names)
    if (e.name == text) return e.value;
  return 0;
}
int32_t _alGetEnumValue(Environment& env, GuestAddr name) { return enum_value(env, name, kAlEnums, false); }

// Listener: the integer forms go through the float sets and answers.
void _alListeneri(Environment& env, uint32_t, int32_t) { set_error(al(env), kInvalidEnum); }
void _alListener3i(Environment& env, uint32_t param, int32_t x, int32_t y, int32_t z) {
  if (param != kPosition && param != kVelocity) return set_error(al(env), kInvalidEnum);
  const float v[] = {float(x), float(y), float(z)};
  set_listener(env, param, v);
}
// The param is checked before any guest memory is read.
void _alListeneriv(Environment& env, uint32_t param, GuestAddr values) {
  if (param != kPosition && param != kVelocity && param != kOrientation) return set_error(al(env), kInvalidEnum);
  const int32_t count = param == kOrientation ? 6 : 3;
  check_words(env, values, count);
  float v[6];
  // The word goes through int32_t first, so that 0xFFFFFFFF becomes -1 and not 4294967295.
  for (int32_t i = 0; i < count; ++i) v[i] = float(int32_t(env_memory(env).read_u32(values + 4 * uint32_t(i))));
  set_listener(env, param, std::span<const float>(v, size_t(count)));
}

// The listener's vector (position or velocity) for the three-value answers; null and
// AL_INVALID_ENUM for any other param.
const AlVec3* listener_vector(Environment& env, uint32_t param) {
  // Records the error itself, so the callers just write nothing on null.
  OpenAlState& s = al(env);
  if (param == kPosition) return &s.listener_position;
  if (param == kVelocity) return &s.listener_velocity;
  set_error(s, kInvalidEnum);
  return nullptr;
}
// Gain is the only listener value that is a single float, so every other param is refused.
void _alGetListenerf(Environment& env, uint32_t param, GuestAddr out) {
  if (param != kGain) return set_error(al(env), kInvalidEnum);
  write_f32(env, out, al(env).listener_gain);
}
void _alGetListener3f(Environment& env, uint32_t param, GuestAddr x, GuestAddr y, GuestAddr z) {
  if (const AlVec3* v = listener_vector(env, param)) {
    write_f32(env, x, (*v)[0]);
    write_f32(env, y, (*v)[1]);
    write_f32(env, z, (*v)[2]);
  }
}
void _alGetListeneri(Environment& env, uint32_t, GuestAddr) { set_error(al(env), kInvalidEnum); }
// Each component is truncated and limited by float_to_int, so a position of 1.9 is reported as 1.
void _alGetListener3i(Environment& env, uint32_t param, GuestAddr x, GuestAddr y, GuestAddr z) {
  if (const AlVec3* v = listener_vector(env, param)) {
    env_memory(env).write_u32(x, uint32_t(float_to_int((*v)[0])));
    env_memory(env).write_u32(y, uint32_t(float_to_int((*v)[1])));
    env_memory(env).write_u32(z, uint32_t(float_to_int((*v)[2])));
  }
}
// Covers the vectors only; gain is AL_INVALID_ENUM here. The output range is checked as a whole
// before the first write.
void _alGetListeneriv(Environment& env, uint32_t param, GuestAddr out) {
  OpenAlState& s = al(env);
  std::vector<float> v;
  switch (param) {
    case kPosition: v.assign(s.listener_position.begin(), s.listener_position.end()); break;
    case kVelocity: v.assign(s.listener_velocity.begin(), s.listener_velocity.end()); break;
    case kOrientation:
      v.assign(s.listener_at.begin(), s.listener_at.end());
      v.insert(v.end(), s.listener_up.begin(), s.listener_up.end());
      break;
    default: return set_error(s, kInvalidEnum);
  }
  check_words(env, out, int32_t(v.size()));
  for (size_t i = 0; i < v.size(); ++i) env_memory(env).write_u32(out + 4 * uint32_t(i), uint32_t(float_to_int(v[i])));
}

// Sources: the integer and vector forms of the sets and answers.
void _alSource3i(Environment& env, uint32_t source, uint32_t param, int32_t x, int32_t y, int32_t z) {
  _alSource3f(env, source, param, float(x), float(y), float(z));
}
// Vector params are read as three signed integers and go on as floats; any other is a single word
// that alSourcei handles.
void _alSourceiv(Environment& env, uint32_t source, uint32_t param, GuestAddr values) {
  AlSource* src = find_source(env, source);
  if (!src) return;
  if (!source_vector(*src, param)) return _alSourcei(env, source, param, env_memory(env).read_u32(values));
  check_words(env, values, 3);
  auto at = [&](uint32_t i) { return float(int32_t(env_memory(env).read_u32(values + 4 * i))); };
  _alSource3f(env, source, param, at(0), at(1), at(2));
}

// The source's vector for a vector param; null and AL_INVALID_ENUM (or AL_INVALID_NAME) else.
const AlVec3* source_vector_answer(Environment& env, uint32_t source, uint32_t param) {
  // An unknown source and a param that is no vector both end in null, each with its own error
  // already recorded.
  AlSource* src = find_source(env, source);
  if (!src) return nullptr;
  const AlVec3* v = source_vector(*src, param);
  if (!v) set_error(al(env), kInvalidEnum);
  return v;
}
void _alGetSource3f(Environment& env, uint32_t source, uint32_t param, GuestAddr x, GuestAddr y, GuestAddr z) {
  if (const AlVec3* v = source_vector_answer(env, source, param)) {
    write_f32(env, x, (*v)[0]);
    write_f32(env, y, (*v)[1]);
    write_f32(env, z, (*v)[2]);
  }
}
void _alGetSource3i(Environment& env, uint32_t source, uint32_t param, GuestAddr x, GuestAddr y, GuestAddr z) {
  if (const AlVec3* v = source_vector_answer(env, source, param)) {
    env_memory(env).write_u32(x, uint32_t(float_to_int((*v)[0])));
    env_memory(env).write_u32(y, uint32_t(float_to_int((*v)[1])));
    env_memory(env).write_u32(z, uint32_t(float_to_int((*v)[2])));
  }
}
// Must name the same params as source_vector: it decides, before the source is looked up, whether
// the answer is three words or one.
bool is_vector_param(uint32_t param) { return param == kPosition || param == kDirection || param == kVelocity; }
void _alGetSourcefv(Environment& env, uint32_t source, uint32_t param, GuestAddr out) {
  if (!is_vector_param(param)) return _alGetSourcef(env, source, param, out);
  // Checks the three words together, so that the separate writes of alGetSource3f cannot stop
  // halfway.
  check_words(env, out, 3);
  _alGetSource3f(env, source, param, out, out + 4, out + 8);
}
void _alGetSourceiv(Environment& env, uint32_t source, uint32_t param, GuestAddr out) {
  if (!is_vector_param(param)) return _alGetSourcei(env, source, param, out);
  check_words(env, out, 3);
  _alGetSource3i(env, source, param, out, out + 4, out + 8);
}

// The vector forms of the playback calls act on every source or, when one name is not a
// source, on none.
template <void (*Each)(Environment&, uint32_t)>
void for_sources(Environment& env, int32_t n, GuestAddr names) {
  // A negative count is an error here, while the calls that make and delete names ignore it.
  if (n < 0) return set_error(al(env), kInvalidValue);
  check_words(env, names, n);
  std::vector<uint32_t> list(static_cast<size_t>(n));
  // First pass: reads and tests every name before acting, so a bad one at the end of the list does
  // not leave the earlier sources started.
  for (uint32_t i = 0; i < list.size(); ++i) {
    list[i] = env_memory(env).read_u32(names + 4 * i);
    if (!al(env).sources.count(list[i])) return set_error(al(env), kInvalidName);
  }
  for (uint32_t name : list) Each(env, name);
}

// Buffers: no parameter can be set; the four integer answers describe the data last given.
const AlBufferInfo* find_buffer_info(Environment& env, uint32_t name) {
  // alGenBuffers and alDeleteBuffers keep this map in step with `buffers`, so finding an entry
  // also proves the name. Name 0 has no entry and is refused.
  OpenAlState& s = al(env);
  auto it = s.buffer_info.find(name);
  if (it == s.buffer_info.end()) {
    set_error(s, kInvalidName);
    return nullptr;
  }
  return &it->second;
}
// Every buffer parameter set and every float answer: AL_INVALID_NAME for a name that is no
// buffer, else AL_INVALID_ENUM.
void refuse_buffer_param(Environment& env, uint32_t buffer) {
  if (find_buffer_info(env, buffer)) set_error(al(env), kInvalidEnum);
}
void _alBufferf(Environment& env, uint32_t buffer, uint32_t, float) { refuse_buffer_param(env, buffer); }
void _alBuffer3f(Environment& env, uint32_t buffer, uint32_t, float, float, float) { refuse_buffer_param(env, buffer); }
void _alBufferfv(Environment& env, uint32_t buffer, uint32_t, GuestAddr) { refuse_buffer_param(env, buffer); }
void _alBufferi(Environment& env, uint32_t buffer, uint32_t, int32_t) { refuse_buffer_param(env, buffer); }
void _alBuffer3i(Environment& env, uint32_t buffer, uint32_t, int32_t, int32_t, int32_t) {
  refuse_buffer_param(env, buffer);
}
void _alBufferiv(Environment& env, uint32_t buffer, uint32_t, GuestAddr) { refuse_buffer_param(env, buffer); }
void _alGetBufferf(Environment& env, uint32_t buffer, uint32_t, GuestAddr) { refuse_buffer_param(env, buffer); }
void _alGetBuffer3f(Environment& env, uint32_t buffer, uint32_t, GuestAddr, GuestAddr, GuestAddr) {
  refuse_buffer_param(env, buffer);
}
void _alGetBufferfv(Environment& env, uint32_t buffer, uint32_t, GuestAddr) { refuse_buffer_param(env, buffer); }
void _alGetBuffer3i(Environment& env, uint32_t buffer, uint32_t, GuestAddr, GuestAddr, GuestAddr) {
  refuse_buffer_param(env, buffer);
}
// Answers in the app's terms, such as 16 bits and the size in bytes it passed, although the host
// holds floats. The table also uses this handler for alGetBufferiv, as each of these params has a
// single value.
void _alGetBufferi(Environment& env, uint32_t buffer, uint32_t param, GuestAddr out) {
  const AlBufferInfo* info = find_buffer_info(env, buffer);
  if (!info) return;
  uint32_t v;
  switch (param) {
    case kFrequency: v = info->frequency; break;
    case kBits: v = info->bits; break;
    case kChannels: v = info->channels; break;
    case kSize: v = info->size; break;
    default: return set_error(al(env), kInvalidEnum);
  }
  env_memory(env).write_u32(out, v);
}

// Doppler settings: stored and reported only.
void set_doppler(Environment& env, float OpenAlState::*field, float v, bool zero_allowed) {
  // Infinity and NaN are refused along with negative values, and the old setting then stays.
  // `field` chooses which of the three settings is written.
  const bool ok = std::isfinite(v) && (zero_allowed ? v >= 0.0f : v > 0.0f);
  if (!ok) return set_error(al(env), kInvalidValue);
  al(env).*field = v;
}
void _alDopplerFactor(Environment& env, float v) { set_doppler(env, &OpenAlState::doppler_factor, v, true); }
void _alDopplerVelocity(Environment& env, float v) { set_doppler(env, &OpenAlState::doppler_velocity, v, true); }
// Zero is refused for the speed of sound only; the other two settings accept it.
void _alSpeedOfSound(Environment& env, float v) { set_doppler(env, &OpenAlState::speed_of_sound, v, false); }

// ---- the context library's remaining calls ----

GuestAddr _alcGetContextsDevice(Environment& env, GuestAddr context) {
  // Answers only for contexts made by alcCreateContext; null or any other address is an invalid
  // context.
  OpenAlState& s = al(env);
  auto it = s.context_devices.find(context);
  if (it == s.context_devices.end()) {
    set_alc_error(s, kAlcInvalidContext);
    return 0;
  }
  return it->second;
}

// Reads and clears in one step, like _alGetError. The device is ignored, since one error serves
// all devices.
uint32_t _alcGetError(Environment& env, GuestAddr) { return std::exchange(al(env).alc_error, kNoError); }

uint32_t _alcIsExtensionPresent(Environment& env, GuestAddr, GuestAddr name) {
  if (name == 0) set_alc_error(al(env), kAlcInvalidValue);
  return 0;
}

int32_t _alcGetEnumValue(Environment& env, GuestAddr, GuestAddr name) { return enum_value(env, name, kAlcEnums, true); }

// One output device; no input device, so the capture lists are empty.
GuestAddr _alcGetString(Environment& env, GuestAddr device, uint32_t param) {
  using namespace std::string_view_literals;
  // Like alGetString, this accepts an error code as a param and answers its text, here with the
  // ALC wording.
  switch (param) {
    case kAlcDefaultDeviceSpecifier: return kept_text(env, kDeviceName);
    case kAlcDeviceSpecifier:
      // Without a device, the list of every device: each name ends with a NUL, the list with one more.
      return device ? kept_text(env, kDeviceName) : kept_text(env, kDeviceList);
    // The sv suffix makes the NUL part of the text, where a plain literal would end before it;
    // kept_text then adds the second one.
    case kAlcCaptureDeviceSpecifier: return kept_text(env, device ? ""sv : "\0"sv);
    case kAlcCaptureDefaultDeviceSpecifier:
    case kAlcExtensions: return kept_text(env, "");
  }
  if (auto text = error_text(param, true)) return kept_text(env, *text);
  set_alc_error(al(env), kAlcInvalidEnum);
  return 0;
}

// `size` counts integers, not bytes. A size of zero or less or a null address is refused before
// the param is looked at.
void _alcGetIntegerv(Environment& env, GuestAddr, uint32_t param, int32_t size, GuestAddr out) {
  OpenAlState& s = al(env);
  if (size <= 0 || out == 0) return set_alc_error(s, kAlcInvalidValue);
  std::vector<int32_t> v;
  switch (param) {
    case kAlcMajorVersion:
    // Major and minor are the same number, for version 1.1.
    case kAlcMinorVersion: v = {1}; break;
    // Must equal the length of the list below: the frequency key, its value and the closing 0.
    case kAlcAttributesSize: v = {3}; break;
    case kAlcAllAttributes:
      // Asks the mixer for its real rate, which creates the mixer, and so opens the output device,
      // if nothing has done so yet.
      v = {int32_t(kAlcFrequency), int32_t(audio_mixer_output_rate(audio_mixer_get(env))), 0};
      // Only this answer is longer than one integer, so only it needs a test beyond the one at the
      // top.
      if (size < int32_t(v.size())) return set_alc_error(s, kAlcInvalidValue);
      break;
    case kAlcCaptureSamples: v = {0}; break;
    default: return set_alc_error(s, kAlcInvalidEnum);
  }
  check_words(env, out, int32_t(v.size()));
  for (size_t i = 0; i < v.size(); ++i) env_memory(env).write_u32(out + 4 * uint32_t(i), uint32_t(v[i]));
}

// There is no input device: opening one answers NULL and the other capture calls do nothing.
GuestAddr _alcCaptureOpenDevice(Environment&, GuestAddr, uint32_t, uint32_t, int32_t) { return 0; }
uint32_t _alcCaptureCloseDevice(Environment&, GuestAddr) { return 0; }
// Serves both alcCaptureStart and alcCaptureStop.
void _alcCaptureCall(Environment&, GuestAddr) {}
void _alcCaptureSamples(Environment&, GuestAddr, GuestAddr, int32_t) {}

// Binds each imported symbol to its handler, host_fn adapting the handler's C++ signature to a
// guest call. Some names share a handler, as alEnable and alDisable do, and the vector playback
// calls are instances of for_sources. is_library_function searches this same table, so a name
// taken out here is also no longer found by alGetProcAddress.
constexpr HostFunctionEntry kOpenalTable[] = {
    {"_alcOpenDevice", host_fn<&_alcOpenDevice>},
    {"_alcCloseDevice", host_fn<&_alcCloseDevice>},
    {"_alcCreateContext", host_fn<&_alcCreateContext>},
    {"_alcMakeContextCurrent", host_fn<&_alcMakeContextCurrent>},
    {"_alcGetCurrentContext", host_fn<&_alcGetCurrentContext>},
    {"_alcDestroyContext", host_fn<&_alcDestroyContext>},
    {"_alcProcessContext", &host_stub_return_void},
    {"_alcSuspendContext", &host_stub_return_void},
    {"_alGetProcAddress", host_fn<&_alGetProcAddress>},
    {"_alcGetProcAddress", host_fn<&_alcGetProcAddress>},
    {"_alGetError", host_fn<&_alGetError>},
    {"_alGenBuffers", host_fn<&_alGenBuffers>},
    {"_alDeleteBuffers", host_fn<&_alDeleteBuffers>},
    {"_alIsBuffer", host_fn<&_alIsBuffer>},
    {"_alBufferData", host_fn<&_alBufferData>},
    {"_alListenerf", host_fn<&_alListenerf>},
    {"_alListener3f", host_fn<&_alListener3f>},
    {"_alListenerfv", host_fn<&_alListenerfv>},
    {"_alGetListenerfv", host_fn<&_alGetListenerfv>},
    {"_alDistanceModel", host_fn<&_alDistanceModel>},
    {"_alGenSources", host_fn<&_alGenSources>},
    {"_alDeleteSources", host_fn<&_alDeleteSources>},
    {"_alIsSource", host_fn<&_alIsSource>},
    {"_alSourcef", host_fn<&_alSourcef>},
    {"_alSource3f", host_fn<&_alSource3f>},
    {"_alSourcefv", host_fn<&_alSourcefv>},
    {"_alSourcei", host_fn<&_alSourcei>},
    {"_alGetSourcef", host_fn<&_alGetSourcef>},
    {"_alGetSourcei", host_fn<&_alGetSourcei>},
    {"_alSourcePlay", host_fn<&_alSourcePlay>},
    {"_alSourceStop", host_fn<&_alSourceStop>},
    {"_alSourcePause", host_fn<&_alSourcePause>},
    {"_alSourceRewind", host_fn<&_alSourceRewind>},
    {"_alSourceQueueBuffers", host_fn<&_alSourceQueueBuffers>},
    {"_alSourceUnqueueBuffers", host_fn<&_alSourceUnqueueBuffers>},
    {"_alEnable", host_fn<&_alEnable>},
    {"_alDisable", host_fn<&_alEnable>},
    {"_alIsEnabled", host_fn<&_alIsEnabled>},
    {"_alGetString", host_fn<&_alGetString>},
    {"_alGetBooleanv", host_fn<&_alGetBooleanv>},
    {"_alGetIntegerv", host_fn<&_alGetIntegerv>},
    {"_alGetFloatv", host_fn<&_alGetFloatv>},
    {"_alGetDoublev", host_fn<&_alGetDoublev>},
    {"_alGetBoolean", host_fn<&_alGetBoolean>},
    {"_alGetInteger", host_fn<&_alGetInteger>},
    {"_alGetFloat", host_fn<&_alGetFloat>},
    {"_alGetDouble", host_fn<&_alGetDouble>},
    {"_alIsExtensionPresent", host_fn<&_alIsExtensionPresent>},
    {"_alGetEnumValue", host_fn<&_alGetEnumValue>},
    {"_alListeneri", host_fn<&_alListeneri>},
    {"_alListener3i", host_fn<&_alListener3i>},
    {"_alListeneriv", host_fn<&_alListeneriv>},
    {"_alGetListenerf", host_fn<&_alGetListenerf>},
    {"_alGetListener3f", host_fn<&_alGetListener3f>},
    {"_alGetListeneri", host_fn<&_alGetListeneri>},
    {"_alGetListener3i", host_fn<&_alGetListener3i>},
    {"_alGetListeneriv", host_fn<&_alGetListeneriv>},
    {"_alSource3i", host_fn<&_alSource3i>},
    {"_alSourceiv", host_fn<&_alSourceiv>},
    {"_alGetSource3f", host_fn<&_alGetSource3f>},
    {"_alGetSourcefv", host_fn<&_alGetSourcefv>},
    {"_alGetSource3i", host_fn<&_alGetSource3i>},
    {"_alGetSourceiv", host_fn<&_alGetSourceiv>},
    {"_alSourcePlayv", host_fn<&for_sources<&_alSourcePlay>>},
    {"_alSourceStopv", host_fn<&for_sources<&_alSourceStop>>},
    {"_alSourceRewindv", host_fn<&for_sources<&_alSourceRewind>>},
    {"_alSourcePausev", host_fn<&for_sources<&_alSourcePause>>},
    {"_alBufferf", host_fn<&_alBufferf>},
    {"_alBuffer3f", host_fn<&_alBuffer3f>},
    {"_alBufferfv", host_fn<&_alBufferfv>},
    {"_alBufferi", host_fn<&_alBufferi>},
    {"_alBuffer3i", host_fn<&_alBuffer3i>},
    {"_alBufferiv", host_fn<&_alBufferiv>},
    {"_alGetBufferf", host_fn<&_alGetBufferf>},
    {"_alGetBuffer3f", host_fn<&_alGetBuffer3f>},
    {"_alGetBufferfv", host_fn<&_alGetBufferfv>},
    {"_alGetBufferi", host_fn<&_alGetBufferi>},
    {"_alGetBuffer3i", host_fn<&_alGetBuffer3i>},
    {"_alGetBufferiv", host_fn<&_alGetBufferi>},
    {"_alDopplerFactor", host_fn<&_alDopplerFactor>},
    {"_alDopplerVelocity", host_fn<&_alDopplerVelocity>},
    {"_alSpeedOfSound", host_fn<&_alSpeedOfSound>},
    {"_alcGetContextsDevice", host_fn<&_alcGetContextsDevice>},
    {"_alcGetError", host_fn<&_alcGetError>},
    {"_alcIsExtensionPresent", host_fn<&_alcIsExtensionPresent>},
    {"_alcGetEnumValue", host_fn<&_alcGetEnumValue>},
    {"_alcGetString", host_fn<&_alcGetString>},
    {"_alcGetIntegerv", host_fn<&_alcGetIntegerv>},
    {"_alcCaptureOpenDevice", host_fn<&_alcCaptureOpenDevice>},
    {"_alcCaptureCloseDevice", host_fn<&_alcCaptureCloseDevice>},
    {"_alcCaptureStart", host_fn<&_alcCaptureCall>},
    {"_alcCaptureStop", host_fn<&_alcCaptureCall>},
    {"_alcCaptureSamples", host_fn<&_alcCaptureSamples>},
};
// An added or dropped entry stops the build until this number is changed with it.
static_assert(std::size(kOpenalTable) == 93);  // OpenAL 1.1 and its context library 1.1, whole

// Expects the name without the underscore that the table's entries start with.
bool is_library_function(std::string_view name) {
  for (const HostFunctionEntry& e : kOpenalTable)
    if (std::string_view(e.name).substr(1) == name) return true;
  return false;
}

}  // namespace

// Works out a source's gain and its left and right shares from the state alone and calls no mixer,
// so it can be run at any time. The steps are distance, attenuation by the model, the source's
// gain limits, the listener gain, then panning.
AlMix audio_al_compute_mix(const OpenAlState& s, const AlSource& src) {
  // Finds a buffer only to learn whether the sound is mono: the bound one or, for a streaming
  // source, the head of the queue.
  uint32_t current = src.buffer;
  if (current == 0 && !src.queue.empty()) current = src.queue.front();
  auto b = s.buffers.find(current);
  const bool mono = b != s.buffers.end() && b->second->mono;

  // A relative source gives its position as an offset from the listener already.
  const AlVec3 rel = src.relative ? src.position : sub(src.position, s.listener_position);
  const float d = length(rel);
  const uint32_t model = s.distance_model.value_or(kInverseClamped);
  const float ref = src.reference_distance, roll = src.rolloff_factor, maxd = src.max_distance;
  // The clamped models hold the distance between the reference and the maximum. The inner max
  // keeps the bounds in order when the app sets a maximum below the reference, since clamp is
  // undefined otherwise.
  float dd = d;
  if (model == kInverseClamped || model == kLinearClamped || model == kExponentClamped)
    dd = std::clamp(d, ref, std::max(ref, maxd));

  // Stays 1 for the model "none", which leaves distance without effect.
  float a = 1.0f;
  if (model == kLinear || model == kLinearClamped) {
    // Falls in a straight line: reference 1, maximum 11, rolloff 1 and distance 6 give 1 - 5/10 =
    // 0.5. The small floor avoids a division by zero when maximum and reference are equal.
    a = std::clamp(1.0f - (dd - ref) * roll / std::max(maxd - ref, kTiny), 0.0f, 1.0f);
  } else if (model == kExponent || model == kExponentClamped) {
    // A power of the distance ratio: reference 2, distance 8 and rolloff 1 give 4 to the power -1,
    // or 0.25. The floor keeps a distance of 0 from making the result infinite.
    a = ref <= 0.0f ? 1.0f : std::pow(std::max(dd / ref, kTiny), -roll);
  } else if (model == kInverse || model == kInverseClamped) {
    // Reference 1, rolloff 1 and distance 4 give 1 / (1 + 3) = 0.25. The divisor can reach zero or
    // less in the unclamped model close to the listener, as with reference 1, rolloff 3 and
    // distance 0, and the gain is then 1.
    const float den = ref + roll * (dd - ref);
    a = den <= 0.0f ? 1.0f : ref / den;
  }

  // The source gain limited below by the min gain, then above by the max gain; a NaN limit is
  // skipped, so the max gain wins when the two cross.
  float g = src.gain * a;
  if (!std::isnan(src.min_gain) && g < src.min_gain) g = src.min_gain;
  if (!std::isnan(src.max_gain) && g > src.max_gain) g = src.max_gain;
  AlMix mix;
  // The listener gain comes after the source's limits, so the final gain may exceed the source's
  // max gain.
  mix.gain = s.listener_gain * g;

  // Stereo sounds are not panned, and a source at the listener has no direction; both keep the
  // left and right an AlMix starts with.
  if (mono && d >= kTiny) {
    const AlVec3 r = cross(s.listener_at, s.listener_up);
    const float rl = length(r);
    // Centre, used when "at" and "up" are parallel or zero and so give no right-hand axis.
    float theta = kQuarterPi;
    // The quotient is the cosine between the source and the listener's right, clamped against
    // rounding. Fully right is 1 and gives 90 degrees, so left 0 and right 1.414; straight ahead
    // is 0 and gives 45 degrees, so 1 on both sides. The squares of the two always sum to 2. Front
    // and back sound alike.
    if (rl > kTiny) theta = (std::clamp(dot(rel, r) / (d * rl), -1.0f, 1.0f) + 1.0f) * kQuarterPi;
    mix.left = kSqrt2 * std::cos(theta);
    mix.right = kSqrt2 * std::sin(theta);
  }
  return mix;
}

// Moves the source that owns the voice to stopped, but only from playing, so one that is paused,
// stopped or rewound keeps its state. A source without a voice does not match any id.
void audio_al_voice_finished(OpenAlState& s, uint64_t voice) {
  for (auto& [_, src] : s.sources)
    if (src.voice == voice && src.state == kPlaying) src.state = kStopped;
}

std::span<const HostFunctionEntry> openal_functions() { return kOpenalTable; }

}  // namespace vh
