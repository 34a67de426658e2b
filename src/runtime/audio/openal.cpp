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
#include "runtime/audio/formats.h"
#include "runtime/audio/state.h"
#include "runtime/libc/libc_env.h"

namespace vh {

namespace {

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

constexpr float kTiny = 1e-6f;
constexpr float kQuarterPi = 0.7853982f;
constexpr float kSqrt2 = 1.4142135f;

OpenAlState& al(Environment& env) { return env_state<AudioState>(env).openal; }

void set_error(OpenAlState& s, uint32_t e) {
  if (s.error == kNoError) s.error = e;
}

// Checks that n words from `at` lie in guest memory before anything is read or written; a bad
// range is the guest memory fault.
void check_words(Environment& env, GuestAddr at, int32_t n) {
  if (n > 0) env_memory(env).check(at, uint64_t(uint32_t(n)) * 4);
}

float read_f32(Environment& env, GuestAddr at) { return std::bit_cast<float>(env_memory(env).read_u32(at)); }
void write_f32(Environment& env, GuestAddr at, float v) { env_memory(env).write_u32(at, std::bit_cast<uint32_t>(v)); }

// ---- devices, contexts, extensions ----

GuestAddr fresh_handle(Environment& env) { return mem_static_alloc(env, 16); }

GuestAddr _alcOpenDevice(Environment& env, GuestAddr) {
  audio_mixer_get(env);
  return fresh_handle(env);
}
uint32_t _alcCloseDevice(Environment&, GuestAddr) { return 1; }
GuestAddr _alcCreateContext(Environment& env, GuestAddr, GuestAddr) { return fresh_handle(env); }
uint32_t _alcMakeContextCurrent(Environment& env, GuestAddr context) {
  al(env).current_context = context;
  return 1;
}
GuestAddr _alcGetCurrentContext(Environment& env) { return al(env).current_context; }
void _alcDestroyContext(Environment& env, GuestAddr context) {
  if (al(env).current_context == context) al(env).current_context = 0;
}

// The mixer-rate extension: accepted and without effect.
void alcMacOSXMixerOutputRate(Environment&, double) {}

GuestAddr _alGetProcAddress(Environment& env, GuestAddr name) {
  if (name == 0) return 0;
  if (env_memory(env).cstr_bytes(name) != "alcMacOSXMixerOutputRate") return 0;
  // Every lookup registers a trampoline of its own.
  const uint32_t index =
      dyld_register_host_trampoline(env, "alcMacOSXMixerOutputRate", host_fn<&alcMacOSXMixerOutputRate>);
  return dyld_trampoline_address(index);
}
GuestAddr _alcGetProcAddress(Environment& env, GuestAddr, GuestAddr name) { return _alGetProcAddress(env, name); }

// ---- errors and names ----

uint32_t _alGetError(Environment& env) {
  OpenAlState& s = al(env);
  const uint32_t e = s.error;
  s.error = kNoError;
  return e;
}

template <class Make>
void gen_names(Environment& env, int32_t n, GuestAddr out, Make make) {
  if (n <= 0) return;
  check_words(env, out, n);
  OpenAlState& s = al(env);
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

void _alGenBuffers(Environment& env, int32_t n, GuestAddr out) {
  gen_names(env, n, out, [](OpenAlState& s, uint32_t name) {
    auto empty = std::make_shared<MixerSound>();
    empty->mono = true;
    s.buffers[name] = std::move(empty);
  });
}

bool buffer_in_use(const OpenAlState& s, uint32_t name) {
  for (const auto& [_, src] : s.sources)
    if (src.buffer == name || std::find(src.queue.begin(), src.queue.end(), name) != src.queue.end()) return true;
  return false;
}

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
    if (s.buffers.erase(name) == 0) set_error(s, kInvalidName);
  }
}

uint32_t _alIsBuffer(Environment& env, uint32_t name) { return name == 0 || al(env).buffers.count(name) ? 1 : 0; }

void _alBufferData(Environment& env, uint32_t buffer, uint32_t format, GuestAddr data, uint32_t size,
                   uint32_t frequency) {
  OpenAlState& s = al(env);
  if (format - 0x1100u > 3u) {
    set_error(s, kInvalidEnum);
    return;
  }
  auto it = s.buffers.find(buffer);
  if (it == s.buffers.end()) {
    set_error(s, kInvalidName);
    return;
  }
  const uint32_t channels = (format & 2) ? 2 : 1, bits = (format & 1) ? 16 : 8;
  it->second = std::make_shared<MixerSound>(audio_sound_from_pcm(env_memory(env).bytes(data, size), channels, bits, frequency));
}

// ---- the mix ----

AlVec3 sub(const AlVec3& a, const AlVec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float dot(const AlVec3& a, const AlVec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float length(const AlVec3& a) { return std::sqrt(dot(a, a)); }
AlVec3 cross(const AlVec3& a, const AlVec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

std::string shortest_f32(float v) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  return ec == std::errc() ? std::string(text, end) : std::string("?");
}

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
  OpenAlState& s = al(env);
  switch (param) {
    case kPosition:
    case kVelocity:
      if (v.size() < 3) return set_error(s, kInvalidEnum);
      std::copy_n(v.begin(), 3, (param == kPosition ? s.listener_position : s.listener_velocity).begin());
      break;
    case kGain:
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
void _alListenerfv(Environment& env, uint32_t param, GuestAddr values) {
  const int32_t count = param == kOrientation ? 6 : param == kGain ? 1 : 3;
  check_words(env, values, count);
  float v[6];
  for (int32_t i = 0; i < count; ++i) v[i] = read_f32(env, values + 4 * uint32_t(i));
  set_listener(env, param, std::span<const float>(v, size_t(count)));
}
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

void _alDistanceModel(Environment& env, uint32_t model) {
  if (model != kModelNone && (model < kInverse || model > kExponentClamped)) return set_error(al(env), kInvalidValue);
  al(env).distance_model = model;
  apply_all_mixes(env);
}

// ---- sources ----

AlSource* find_source(Environment& env, uint32_t name) {
  OpenAlState& s = al(env);
  auto it = s.sources.find(name);
  if (it == s.sources.end()) {
    set_error(s, kInvalidName);
    return nullptr;
  }
  return &it->second;
}

void _alGenSources(Environment& env, int32_t n, GuestAddr out) {
  gen_names(env, n, out, [](OpenAlState& s, uint32_t name) { s.sources[name].name = name; });
}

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
    const AlSource gone = std::move(it->second);
    s.sources.erase(it);
    if (gone.voice) audio_mixer_remove_voice(audio_mixer_get(env), *gone.voice);
    if (gone.stream) audio_mixer_remove_stream(audio_mixer_get(env), *gone.stream);
  }
}

uint32_t _alIsSource(Environment& env, uint32_t name) { return al(env).sources.count(name) ? 1 : 0; }

float positive_or_zero(float x) { return x > 0.0f ? x : 0.0f; }
float unit_limited(float x) { return x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x; }  // NaN stays NaN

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
    default: src->extra[param] = std::bit_cast<uint32_t>(x); break;
  }
  apply_source_mix(env, name);
}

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
    case kBuffer: {
      OpenAlState& s = al(env);
      if (value != 0 && !s.buffers.count(value)) return set_error(s, kInvalidValue);
      src->queue.clear();
      src->processed = 0;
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
  if (src.state == kStopped) {
    src.processed = src.queue.size();
    return;
  }
  if (src.state == kInitial || !src.stream) return;
  Mixer& m = audio_mixer_get(env);
  const uint64_t ids[] = {*src.stream};
  const uint64_t k = audio_mixer_take_consumed(m, ids).size();
  const bool drained = audio_mixer_stream_is_drained(m, *src.stream).value_or(true);
  const uint64_t sum = src.processed + k;
  src.processed = std::min<uint64_t>(sum, src.queue.size());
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
    default: {
      auto it = src->extra.find(param);
      if (it == src->extra.end()) return set_error(al(env), kInvalidEnum);
      env_memory(env).write_u32(out, it->second);
      return;
    }
  }
  write_f32(env, out, v);
}

void _alGetSourcei(Environment& env, uint32_t source, uint32_t param, GuestAddr out) {
  AlSource* src = find_source(env, source);
  if (!src) return;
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
  StreamBuffer b;
  b.tag = name;
  auto it = s.buffers.find(name);
  if (it == s.buffers.end()) {
    b.samples = std::make_shared<const std::vector<float>>();
    b.sample_rate = 44100;
    return b;
  }
  b.samples = std::shared_ptr<const std::vector<float>>(it->second, &it->second->samples);
  b.sample_rate = it->second->sample_rate;
  return b;
}

std::vector<StreamBuffer> stream_buffers(const OpenAlState& s, auto begin, auto end) {
  std::vector<StreamBuffer> out;
  for (auto i = begin; i != end; ++i) out.push_back(stream_buffer(s, *i));
  return out;
}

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
    audio_mixer_forget_consumed(m, *src->stream);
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
  src->voice = audio_mixer_add_voice(m, it->second);
  src->state = kPlaying;
  const uint64_t voice = *src->voice;
  apply_source_mix(env, source);
  audio_mixer_play(m, voice);
}

// Stops a source's stream; its queued buffers are dropped unreported.
void stop_stream(Environment& env, const AlSource& src) {
  Mixer& m = audio_mixer_get(env);
  audio_mixer_stream_stop(m, *src.stream);
  audio_mixer_forget_consumed(m, *src.stream);
}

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
    update_processed(env, *src);
    audio_mixer_stream_pause(audio_mixer_get(env), *src->stream);
  } else if (src->voice) {
    audio_mixer_pause(audio_mixer_get(env), *src->voice);
  }
  if (src->state == kPlaying) src->state = kPaused;
}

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
  if (src->buffer != 0 && src->queue.empty()) return set_error(s, kInvalidOperation);
  const uint32_t count = n > 0 ? uint32_t(n) : 0;
  check_words(env, names, int32_t(count));
  if (src->queue.size() + uint64_t(count) > kMaxQueueNames) return set_error(s, kOutOfMemory);
  std::vector<uint32_t> added(count);
  for (uint32_t i = 0; i < count; ++i) {
    added[i] = env_memory(env).read_u32(names + 4 * i);
    if (added[i] != 0 && !s.buffers.count(added[i])) return set_error(s, kInvalidName);
  }
  Mixer& m = audio_mixer_get(env);
  if (!src->stream) src->stream = audio_mixer_add_stream(m);
  const bool active = src->state == kPlaying || src->state == kPaused;
  std::vector<StreamBuffer> buffers = stream_buffers(s, added.begin(), added.end());
  src->queue.insert(src->queue.end(), added.begin(), added.end());
  if (active) audio_mixer_stream_enqueue(m, *src->stream, std::move(buffers));
  apply_source_mix(env, source);
}

void _alSourceUnqueueBuffers(Environment& env, uint32_t source, int32_t n, GuestAddr out) {
  AlSource* src = find_source(env, source);
  if (!src) return;
  update_processed(env, *src);
  if (n < 0 || uint64_t(n) > src->processed) return set_error(al(env), kInvalidValue);
  check_words(env, out, n);
  for (int32_t i = 0; i < n; ++i) {
    src->processed--;
    uint32_t name = 0;
    if (!src->queue.empty()) {
      name = src->queue.front();
      src->queue.pop_front();
    }
    env_memory(env).write_u32(out + 4 * uint32_t(i), name);
  }
}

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
};
static_assert(std::size(kOpenalTable) == 35);

}  // namespace

AlMix audio_al_compute_mix(const OpenAlState& s, const AlSource& src) {
  uint32_t current = src.buffer;
  if (current == 0 && !src.queue.empty()) current = src.queue.front();
  auto b = s.buffers.find(current);
  const bool mono = b != s.buffers.end() && b->second->mono;

  const AlVec3 rel = src.relative ? src.position : sub(src.position, s.listener_position);
  const float d = length(rel);
  const uint32_t model = s.distance_model.value_or(kInverseClamped);
  const float ref = src.reference_distance, roll = src.rolloff_factor, maxd = src.max_distance;
  float dd = d;
  if (model == kInverseClamped || model == kLinearClamped || model == kExponentClamped)
    dd = std::clamp(d, ref, std::max(ref, maxd));

  float a = 1.0f;
  if (model == kLinear || model == kLinearClamped) {
    a = std::clamp(1.0f - (dd - ref) * roll / std::max(maxd - ref, kTiny), 0.0f, 1.0f);
  } else if (model == kExponent || model == kExponentClamped) {
    a = ref <= 0.0f ? 1.0f : std::pow(std::max(dd / ref, kTiny), -roll);
  } else if (model == kInverse || model == kInverseClamped) {
    const float den = ref + roll * (dd - ref);
    a = den <= 0.0f ? 1.0f : ref / den;
  }

  // The source gain limited below by the min gain, then above by the max gain; a NaN limit is
  // skipped, so the max gain wins when the two cross.
  float g = src.gain * a;
  if (!std::isnan(src.min_gain) && g < src.min_gain) g = src.min_gain;
  if (!std::isnan(src.max_gain) && g > src.max_gain) g = src.max_gain;
  AlMix mix;
  mix.gain = s.listener_gain * g;

  if (mono && d >= kTiny) {
    const AlVec3 r = cross(s.listener_at, s.listener_up);
    const float rl = length(r);
    float theta = kQuarterPi;
    if (rl > kTiny) theta = (std::clamp(dot(rel, r) / (d * rl), -1.0f, 1.0f) + 1.0f) * kQuarterPi;
    mix.left = kSqrt2 * std::cos(theta);
    mix.right = kSqrt2 * std::sin(theta);
  }
  return mix;
}

void audio_al_voice_finished(OpenAlState& s, uint64_t voice) {
  for (auto& [_, src] : s.sources)
    if (src.voice == voice && src.state == kPlaying) src.state = kStopped;
}

std::span<const HostFunctionEntry> frameworks_openal_functions() { return kOpenalTable; }

}  // namespace vh
