// The render chain: a unit's output pulled through its connections and the app's render
// callbacks, mixed by the mixers, resampled by the converter, with render notifications before
// and after, and AudioUnitRender, which hands a unit's output to the app in its own format.
// Inside the chain audio is interleaved stereo f32; the app's formats meet it only at the guest
// boundary.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "cpu/memory.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/audio/formats.h"
#include "runtime/audio/audiounit/audiounit.h"
#include "runtime/audio/audiounit/internal.h"
#include "runtime/audio/audiounit/state.h"
#include "runtime/audio/extaudiofile/extaudiofile.h"
#include "runtime/libc/libc_env.h"

namespace vh {

using namespace au;

namespace {

// Bits tested in a format's flags word. The sample codec also reads a fraction count from bits 7
// to 12 of the same word: 0xC2C shifted right by 7 and masked with 0x3F gives 24.
constexpr uint32_t kFlagFloat = 0x1, kFlagBigEndian = 0x2, kFlagSigned = 0x4, kFlagNonInterleaved = 0x20;
// The first two are written into a block's first word to tell a notification which pass it is in.
// The third travels the other way and is read back after a render callback returns.
constexpr uint32_t kActionPreRender = 4, kActionPostRender = 8, kActionOutputIsSilence = 0x10;
constexpr uint32_t kScopeInput = 1, kScopeOutput = 2;
// Deepest level at which a connection may still be followed. A render from outside starts at 0 and
// each connection adds one, so nine connections in a row pass and the tenth is taken for a cycle.
constexpr uint32_t kMaxDepth = 8;
// One render or pull asks for at most this many frames; more ends the emulation before anything
// is allocated, since the count and the app's format would otherwise size host and guest blocks.
constexpr uint64_t kMaxRenderFrames = 1'048'576;

// Channel count and sample width come from the app's format, and their product with a frame count
// can pass 64 bits, so the result is pinned to the maximum instead of wrapping. The test for zero
// keeps the division defined.
uint64_t mul_sat(uint64_t a, uint64_t b) {
  return a != 0 && b > std::numeric_limits<uint64_t>::max() / a ? std::numeric_limits<uint64_t>::max() : a * b;
}
uint64_t add_sat(uint64_t a, uint64_t b) { return a > std::numeric_limits<uint64_t>::max() - b ? a : a + b; }

// The buffers of a format for N frames: c channels, b bytes per sample, n buffers of s bytes.
struct Layout {
  // Interleaved sound has one buffer with c channels in each frame; planar sound has c buffers
  // with one channel each. The values c and b are at least 1 once layout_of has run, which
  // decode_buffers needs when it divides by their product.
  uint64_t c = 1, b = 1, n = 1, per_buffer = 1, s = 0;
  // The channel count as the app gave it, before the raise to 1, so that decoding can tell mono
  // from stereo.
  uint32_t channels_raw = 0, flags = 0;
  bool planar = false;
  // A block holds the action flags at 0, the time stamp at 8, the buffer count at 72, 12-byte
  // buffer records from 76 and then the samples. Two planar buffers of 512 four-byte samples take
  // 76 + 24 + 4096 = 4196 bytes.
  uint64_t block_size() const { return add_sat(76 + 12 * n, mul_sat(n, s)); }
};

// Turns a stream format into buffer sizes for a frame count. Interleaved 16-bit stereo at 512
// frames gives one buffer of 2 * 512 * 2 = 2048 bytes; the planar form gives two buffers of 1024.
Layout layout_of(const AudioStreamBasicDescription& f, uint64_t frames) {
  Layout l;
  l.channels_raw = f.channels_per_frame;
  l.flags = f.format_flags;
  l.c = std::max<uint64_t>(f.channels_per_frame, 1);
  // Bits are rounded up to whole bytes, so 20 bits take 3. The sum is done in 64 bits because
  // adding 7 to a count near the 32-bit limit would wrap.
  l.b = f.bits_per_channel == 0 ? 1 : (uint64_t{f.bits_per_channel} + 7) / 8;
  l.planar = f.format_flags & kFlagNonInterleaved;
  l.n = l.planar ? l.c : 1;
  l.per_buffer = l.planar ? 1 : l.c;
  l.s = mul_sat(mul_sat(l.per_buffer, frames), l.b);
  return l;
}

// Called by audio_unit_render and again by pull_input, since the converter may pull more frames
// than it was asked to render. Exactly 1,048,576 frames still pass.
void check_frames(Environment& env, uint64_t frames) {
  if (frames > kMaxRenderFrames)
    env_guest_crash(env, "AudioUnit render of " + std::to_string(frames) + " frames in one call is not supported");
}

std::string float_text(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// The time stamp and buffer list of a render block; the data itself stays as it is.
void write_block_header(Environment& env, GuestAddr block, const Layout& l, uint32_t flags, double sample_time) {
  // Sets only the fields named here, so callers clear the block first and the remaining time stamp
  // fields read as zero.
  const GuestMemory& m = mem(env);
  m.write_u32(block, flags);
  m.write_f64(block + 8, sample_time);
  const double ns = env_monotonic_seconds(env) * 1e9;
  m.write_u64(block + 16, ns > 0 ? static_cast<uint64_t>(ns) : 0);
  m.write_f64(block + 24, 1.0);
  m.write_u32(block + 64, 3);  // sample time and host time valid
  m.write_u32(block + 72, static_cast<uint32_t>(l.n));
  // Samples start right after the last record and each buffer gets its own run of s bytes. With
  // two planar buffers of 2048 bytes the records point at block + 100 and block + 2148.
  const GuestAddr data = block + 76 + static_cast<GuestAddr>(12 * l.n);
  for (uint64_t k = 0; k < l.n; ++k) {
    const GuestAddr rec = block + 76 + static_cast<GuestAddr>(12 * k);
    m.write_u32(rec, static_cast<uint32_t>(l.per_buffer));
    m.write_u32(rec + 4, static_cast<uint32_t>(l.s));
    m.write_u32(rec + 8, data + static_cast<GuestAddr>(k * l.s));
  }
}

// Buffer k of the layout from the stereo samples: one channel per buffer (buffer 0 left, the
// others right) or c channels per frame (channel 0 left, the others right).
void encode_buffer(std::span<const float> samples, const Layout& l, uint64_t k, std::span<uint8_t> out) {
  // The layout must have been made for this same frame count: out has to hold per_buffer samples
  // of b bytes for each frame, which is s bytes.
  const uint64_t frames = samples.size() / 2;
  uint64_t at = 0;
  for (uint64_t j = 0; j < frames; ++j) {
    for (uint64_t ch = 0; ch < l.per_buffer; ++ch) {
      // A format with one channel takes the left sample and drops the right one.
      const uint64_t index = 2 * j + ((l.planar ? k : ch) == 0 ? 0 : 1);
      audio_unit_encode_sample(samples[index], l.flags, out.subspan(at, l.b));
      at += l.b;
    }
  }
}

// The buffers a render callback filled, back to stereo floats.
std::vector<float> decode_buffers(Environment& env, GuestAddr list, const Layout& l, uint64_t frames) {
  const GuestMemory& m = mem(env);
  std::vector<float> out(2 * frames, 0.0f);
  // The count, sizes and pointers are read back from guest memory because the callback may have
  // changed them, for example to point at buffers of its own.
  const uint64_t m_buffers = m.read_u32(list);
  // Gives buffer k's bytes, cut to the smaller of what the frames need and what its record now
  // claims. A null data pointer gives an empty span, which decodes as silence.
  auto taken = [&](uint64_t k, uint64_t want) -> std::span<const uint8_t> {
    const GuestAddr rec = list + 4 + static_cast<GuestAddr>(12 * k);
    const uint32_t size = m.read_u32(rec + 4);
    const GuestAddr data = m.read_u32(rec + 8);
    if (data == 0) return {};
    return m.bytes(data, static_cast<GuestSize>(std::min<uint64_t>(want, size)));
  };
  // Does no range check of its own: each use below first makes sure that b bytes remain at the
  // offset.
  auto sample = [&](std::span<const uint8_t> bytes, uint64_t at) { return audio_unit_decode_sample(bytes.subspan(at, l.b), l.flags); };
  if (l.planar) {
    const uint64_t count = std::min(l.c, m_buffers);
    if (count == 0) return out;
    const uint64_t want = mul_sat(frames, l.b);
    const std::span<const uint8_t> left = taken(0, want);
    const std::span<const uint8_t> right = count >= 2 ? taken(1, want) : std::span<const uint8_t>{};
    for (uint64_t j = 0; j < frames; ++j) {
      const uint64_t at = j * l.b;
      const float lv = at + l.b <= left.size() ? sample(left, at) : 0.0f;
      float rv = lv;
      // A mono format copies left to right. A format with two or more channels whose list came
      // back with a single buffer gets a silent right side, and samples past the end of a short
      // buffer are silent too.
      if (l.channels_raw >= 2) rv = count < 2 ? 0.0f : at + l.b <= right.size() ? sample(right, at) : 0.0f;
      out[2 * j] = lv;
      out[2 * j + 1] = rv;
    }
    return out;
  }
  if (m_buffers < 1) return out;
  const uint64_t stride = mul_sat(l.c, l.b);
  const std::span<const uint8_t> bytes = taken(0, mul_sat(frames, stride));
  // Only complete frames are decoded and the rest of the output stays zero. With a stride of 4, a
  // buffer of 1026 bytes yields 256 frames and its last two bytes are ignored.
  const uint64_t whole = std::min<uint64_t>(frames, bytes.size() / stride);
  for (uint64_t j = 0; j < whole; ++j) {
    const uint64_t at = j * stride;
    out[2 * j] = sample(bytes, at);
    // Channels beyond the second are skipped, because the stride steps over them.
    out[2 * j + 1] = l.channels_raw < 2 ? out[2 * j] : sample(bytes, at + l.b);
  }
  return out;
}

// Calls the render callback of bus i with a fresh block and decodes what it wrote.
std::vector<float> call_render_callback(Environment& env, uint32_t unit, uint32_t bus, AudioUnitCallback cb,
                                        uint64_t frames, double sample_time) {
  // The app writes in the format set on this input bus, so the block is laid out for that format
  // rather than for the chain's stereo floats.
  const Layout l = layout_of(audio_unit_stream_format(env, unit, kScopeInput, bus), frames);
  const uint64_t size = l.block_size();
  const GuestAddr block = audio_guest_alloc(env, size);
  mem(env).fill(block, 0, static_cast<GuestSize>(size));
  write_block_header(env, block, l, 0, sample_time);
  // The callback receives its refcon, the addresses of the action flags and time stamp, the bus,
  // the frame count and the address of the buffer list. The list lies at offset 72, where the
  // count is stored.
  const uint32_t status = static_cast<uint32_t>(env_call_guest(
      env, cb.proc, {cb.refcon, block, block + 8, bus, static_cast<uint32_t>(frames), block + 72}));
  std::vector<float> out;
  // An error status or the silence flag replaces the buffers with zeros without reading them.
  // Otherwise they are decoded here, before the block goes back to the heap.
  if (status != 0 || (mem(env).read_u32(block) & kActionOutputIsSilence)) out.assign(2 * frames, 0.0f);
  else out = decode_buffers(env, block + 72, l, frames);
  env.heap.free(block);
  return out;
}

// Finds the sound for one input bus. A connection wins over a render callback on the same bus, and
// a bus with neither, like a unit that no longer exists, gives silence of the requested length.
std::vector<float> pull_input(Environment& env, uint32_t unit, uint32_t bus, uint64_t frames, uint32_t depth) {
  check_frames(env, frames);
  const AudioUnitState* u = audio_unit_find(env, unit);
  if (!u) return std::vector<float>(2 * frames, 0.0f);
  if (auto it = u->connections.find(bus); it != u->connections.end()) {
    if (depth > kMaxDepth) env_guest_crash(env, "AudioUnit connections form a cycle");
    const uint32_t source = it->second.source;
    // The source is read through its output element 0, whichever source bus the connection names.
    const double r_src = audio_unit_stream_format(env, source, kScopeOutput, 0).sample_rate;
    const double r_dst = audio_unit_stream_format(env, unit, kScopeInput, bus).sample_rate;
    // Half a hertz of tolerance lets nearly equal rates through unconverted: 44100 against 44100.4
    // passes, 44100 against 48000 ends the emulation.
    if (std::fabs(r_src - r_dst) > 0.5)
      env_guest_crash(env, "AudioUnit connection between " + audio_rate_text(r_src) + " Hz and " +
                               audio_rate_text(r_dst) + " Hz streams (sample rate conversion) is not implemented yet");
    return audio_unit_render(env, source, frames, depth + 1);
  }
  // The callback and sample time are passed by value, so they stay usable if the app removes the
  // callback or disposes the unit while it runs.
  if (auto it = u->render_callbacks.find(bus); it != u->render_callbacks.end())
    return call_render_callback(env, unit, bus, it->second, frames, u->sample_time);
  return std::vector<float>(2 * frames, 0.0f);
}

// Accepts a null unit and then gives the fallback, which mix relies on when the unit has vanished
// during a pull.
float parameter(const AudioUnitState* u, uint32_t id, uint32_t scope, uint32_t element, float fallback) {
  if (!u) return fallback;
  auto it = u->parameters.find({id, scope, element});
  return it == u->parameters.end() ? fallback : it->second;
}

// The next bus at or after `from`, below the element count, that has a render callback or a
// connection; buses without either are never visited, however large the count.
std::optional<uint32_t> next_bus(const AudioUnitState& u, uint64_t from) {
  std::optional<uint64_t> best;
  // The position is 64 bits wide so that the step after bus 0xFFFFFFFF ends the search instead of
  // wrapping to bus 0.
  if (from > 0xFFFFFFFFu) return std::nullopt;
  const auto key = static_cast<uint32_t>(from);
  if (auto it = u.render_callbacks.lower_bound(key); it != u.render_callbacks.end()) best = it->first;
  if (auto it = u.connections.lower_bound(key); it != u.connections.end())
    best = best ? std::min<uint64_t>(*best, it->first) : it->first;
  // Both maps are sorted, so once the smaller candidate reaches the element count no later bus can
  // qualify. With callbacks on buses 0 and 5, a connection on 2 and a count of 4, the search
  // yields 0, then 2, then nothing.
  if (!best || *best >= u.element_count) return std::nullopt;
  return static_cast<uint32_t>(*best);
}

// Both mixes: every bus with input, enabled, at the output's rate, scaled left and right.
std::vector<float> mix(Environment& env, uint32_t unit, uint64_t frames, uint32_t depth) {
  std::vector<float> out(2 * frames, 0.0f);
  const double r_out = audio_unit_stream_format(env, unit, kScopeOutput, 0).sample_rate;
  uint64_t from = 0;
  const AudioUnitState* first = audio_unit_find(env, unit);
  // Copied before the first pull, because the output scaling at the end still needs it if a
  // callback disposes the unit.
  const bool is_3d = first && first->is_3d;
  auto rate_fatal = [&](const std::string& what, double r_in) {
    env_guest_crash(env, what + " at " + audio_rate_text(r_in) + " Hz with output at " + audio_rate_text(r_out) +
                             " Hz (sample rate conversion) is not implemented yet");
  };
  // The unit's maps are read again after every pull: a callback may change or dispose it.
  while (const AudioUnitState* u = audio_unit_find(env, unit)) {
    const std::optional<uint32_t> bus = next_bus(*u, from);
    if (!bus) break;
    const uint32_t i = *bus;
    // Moved on before the checks below, since a disabled bus goes straight back to the loop's head
    // and would otherwise be found again forever.
    from = uint64_t{i} + 1;
    float left = 1.0f, right = 1.0f;
    const double r_in = audio_unit_stream_format(env, unit, kScopeInput, i).sample_rate;
    if (is_3d) {
      // A disabled bus is skipped before its pull, so its callback or source unit does not run for
      // this render.
      if (parameter(u, 5, kScopeInput, i, 1.0f) == 0.0f) continue;
      const float rate = parameter(u, 4, kScopeInput, i, 1.0f);
      if (std::fabs(rate - 1.0f) > 0.001f)
        env_guest_crash(env, "3D mixer playback rate " + float_text(rate) + " on bus " + std::to_string(i) +
                                 " is not implemented yet");
      if (std::fabs(r_in - r_out) > 0.5) rate_fatal("3D mixer input bus " + std::to_string(i), r_in);
      // Gain is in decibels: -20 becomes a factor of 0.1, and the default 0 becomes 1.
      const float gain = std::pow(10.0f, parameter(u, 3, kScopeInput, i, 0.0f) / 20.0f);
      const float distance = parameter(u, 2, kScopeInput, i, 0.0f);
      // Sound within distance 1 keeps its full level and beyond that it falls off as the
      // reciprocal, so distance 4 gives 0.25.
      const float attenuation = distance > 1.0f ? 1.0f / distance : 1.0f;
      // The angle is turned from degrees to radians and its sine used as the pan. At 30 degrees p
      // is 0.5, so left gets 0.5 and right stays at 1; at 180 degrees both sides are full again.
      const float p = std::clamp(std::sin(parameter(u, 0, kScopeInput, i, 0.0f) * 0.017453292f), -1.0f, 1.0f);
      left = std::min(1.0f - p, 1.0f) * gain * attenuation;
      right = std::min(1.0f + p, 1.0f) * gain * attenuation;
    } else {
      if (parameter(u, 1, kScopeInput, i, 1.0f) == 0.0f) continue;
      if (std::fabs(r_in - r_out) > 0.5) rate_fatal("multichannel mixer input bus " + std::to_string(i), r_in);
      const float volume = parameter(u, 0, kScopeInput, i, 1.0f);
      const float p = std::clamp(parameter(u, 2, kScopeInput, i, 0.0f), -1.0f, 1.0f);
      // Panning only lowers the far side: p = 0.25 gives left 0.75 and right 1, and the centre
      // leaves both at full volume.
      left = std::min(1.0f - p, 1.0f) * volume;
      right = std::min(1.0f + p, 1.0f) * volume;
    }
    // The pull may run guest code that disposes this unit, so u must not be used after it; both
    // factors were worked out beforehand for that reason.
    const std::vector<float> in = pull_input(env, unit, i, frames, depth);
    for (uint64_t j = 0; j < frames; ++j) {
      out[2 * j] += in[2 * j] * left;
      out[2 * j + 1] += in[2 * j + 1] * right;
    }
  }
  // Looked up once more because of the pulls. If the unit is gone the fallbacks give a scale of 1,
  // and what was mixed so far is still returned.
  const AudioUnitState* u = audio_unit_find(env, unit);
  const float scale = is_3d ? std::pow(10.0f, parameter(u, 3, kScopeOutput, 0, 0.0f) / 20.0f)
                                               : parameter(u, 0, kScopeOutput, 0, 1.0f);
  for (float& v : out) v *= scale;
  return out;
}

// Linear interpolation over the converter's buffer; leftover frames and the fractional position
// carry over to the next render.
std::vector<float> convert(Environment& env, uint32_t unit, uint64_t frames, uint32_t depth) {
  const double r_in = audio_unit_stream_format(env, unit, kScopeInput, 0).sample_rate;
  const double r_out = audio_unit_stream_format(env, unit, kScopeOutput, 0).sample_rate;
  // Input frames consumed per output frame. fmax lifts zero, negative and NaN rates to 1, which
  // keeps the division defined.
  const double ratio = std::fmax(r_in, 1.0) / std::fmax(r_out, 1.0);
  const double want = std::ceil(double(frames) * ratio);
  const uint32_t ceiling = !(want > 0) ? 0 : want >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(want);
  // The two extra frames cover a fractional start and the right-hand neighbour that interpolation
  // reads. For 512 output frames at a ratio of 0.5 the pull asks for 256 + 2 = 258, and small
  // renders ask for at least 64.
  const uint32_t chunk = std::max<uint32_t>(ceiling + 2, 64);
  std::vector<float> out(2 * frames, 0.0f);
  // Converts a position to a frame index. NaN and negative positions become 0 and huge ones the
  // maximum, as casting them directly would be undefined.
  auto index_of = [](double position) -> uint64_t {
    const double fl = std::floor(position);
    return !(fl > 0) ? 0 : fl >= 1.8446744073709552e19 ? std::numeric_limits<uint64_t>::max() : uint64_t(fl);
  };
  for (uint64_t j = 0; j < frames; ++j) {
    AudioUnitState* u = audio_unit_find(env, unit);
    if (!u) return out;
    const uint64_t k0 = index_of(u->converter_position);
    // Interpolation needs frames k0 and k0 + 1, so a 258-frame buffer is refilled once the
    // position reaches 257. The test for the maximum comes first to keep k0 + 1 from wrapping to
    // 0.
    if (k0 == std::numeric_limits<uint64_t>::max() || k0 + 1 >= u->converter_buffer.size() / 2) {
      const std::vector<float> in = pull_input(env, unit, 0, chunk, depth);
      // The pull can run guest code, so the old pointer is dropped here. If the unit has gone, the
      // frames already converted are returned with silence after them.
      u = audio_unit_find(env, unit);
      if (!u) return out;
      u->converter_buffer.insert(u->converter_buffer.end(), in.begin(), in.end());
    }
    const std::vector<float>& buf = u->converter_buffer;
    const uint64_t count = buf.size() / 2;
    const double position = u->converter_position;
    const uint64_t k = index_of(position);
    const float frac = static_cast<float>(position - std::floor(position));
    for (int ch = 0; ch < 2; ++ch) {
      // A position beyond the buffer reads as silence, and the last frame, having no right-hand
      // neighbour, keeps its own value.
      const float a = k < count ? buf[2 * k + ch] : 0.0f;
      const float e = k < count && k + 1 < count ? buf[2 * (k + 1) + ch] : a;
      out[2 * j + ch] = (e - a) * (std::isfinite(frac) ? frac : 0.0f) + a;
    }
    u->converter_position = position + ratio;
  }
  if (AudioUnitState* u = audio_unit_find(env, unit)) {
    // Drops the frames already passed and keeps the rest. After 512 frames at ratio 0.5 from
    // position 0, the position is 256: 256 of the 258 frames go, two stay and the next render
    // starts at 0. A position beyond the buffer keeps the excess, so that much of the next input
    // is skipped.
    const uint64_t k = std::min<uint64_t>(index_of(u->converter_position), u->converter_buffer.size() / 2);
    u->converter_buffer.erase(u->converter_buffer.begin(), u->converter_buffer.begin() + ptrdiff_t(2 * k));
    u->converter_position -= double(k);
  }
  return out;
}

// One pass of the unit's render notifications sharing one block: flags 4 with zeroed buffers
// before the render, 8 with the rendered samples after it.
void call_render_notifies(Environment& env, uint32_t unit, uint32_t action, uint64_t frames,
                          const std::vector<float>* samples) {
  const AudioUnitState* u = audio_unit_find(env, unit);
  if (!u || u->render_notifies.empty()) return;
  // Copied because a notification may add or remove entries or dispose the unit. Such changes take
  // effect from the next pass.
  const std::vector<AudioUnitCallback> notifies = u->render_notifies;
  const double sample_time = u->sample_time;
  const Layout l = layout_of(audio_unit_stream_format(env, unit, kScopeOutput, 0), frames);
  const uint64_t size = l.block_size();
  const GuestAddr block = audio_guest_alloc(env, size);
  const GuestMemory& m = mem(env);
  const GuestAddr data = block + 76 + static_cast<GuestAddr>(12 * l.n);
  for (const AudioUnitCallback& n : notifies) {
    // Cleared and rewritten for each entry, so what one notification changed in the list or the
    // samples does not reach the next.
    m.fill(block, 0, static_cast<GuestSize>(size));
    write_block_header(env, block, l, action, sample_time);
    if (samples)
      for (uint64_t k = 0; k < l.n; ++k)
        encode_buffer(*samples, l, k, m.writable(data + static_cast<GuestAddr>(k * l.s), static_cast<GuestSize>(l.s)));
    env_call_guest(env, n.proc, {n.refcon, block, block + 8, 0, static_cast<uint32_t>(frames), block + 72});
  }
  env.heap.free(block);
}

}  // namespace

// Renders one unit in a fixed order: pre-render notifications, the pull, mix or conversion for its
// kind, the advance of its sample time, then post-render notifications. The result holds 2 *
// frames floats even when the unit is missing or disappears on the way.
std::vector<float> audio_unit_render(Environment& env, uint32_t handle, uint64_t frames, uint32_t depth) {
  check_frames(env, frames);
  call_render_notifies(env, handle, kActionPreRender, frames, nullptr);
  std::vector<float> out;
  // Looked up only after the first notifications, which run guest code and may dispose the unit.
  if (const AudioUnitState* u = audio_unit_find(env, handle)) {
    switch (u->kind) {
      case AudioUnitKind::Output: out = pull_input(env, handle, 0, frames, depth); break;
      case AudioUnitKind::Mixer: out = mix(env, handle, frames, depth); break;
      case AudioUnitKind::Converter: out = convert(env, handle, frames, depth); break;
    }
    // Found again because the render itself may have run callbacks. The time counts frames, so the
    // next callback sees a stamp further on by this render's length.
    if (AudioUnitState* again = audio_unit_find(env, handle)) again->sample_time += double(frames);
  } else {
    out.assign(2 * frames, 0.0f);
  }
  call_render_notifies(env, handle, kActionPostRender, frames, &out);
  return out;
}

// The app's action flags and time stamp are ignored, as the unit keeps its own sample time.
int32_t _AudioUnitRender(Environment& env, uint32_t unit, GuestAddr, GuestAddr, uint32_t bus, uint32_t frames,
                         GuestAddr list) {
  const AudioUnitState* u = audio_unit_find(env, unit);
  if (!u) return kParamErr;
  if (u->kind == AudioUnitKind::Output && bus == 1)
    env_guest_crash(env, "AudioUnitRender on RemoteIO bus 1 (microphone input) is not implemented yet");
  // Read before the render, so a callback that changes the format does not alter the layout of the
  // buffers this call fills.
  const AudioStreamBasicDescription f = audio_unit_stream_format(env, unit, kScopeOutput, 0);
  const std::vector<float> samples = audio_unit_render(env, unit, frames, 0);
  const Layout l = layout_of(f, frames);
  const GuestMemory& m = mem(env);
  // A list with fewer buffers than the format needs is refused; buffers beyond that number are
  // left untouched.
  if (m.read_u32(list) < l.n) return kParamErr;
  m.check(list, 4 + 12 * l.n);  // every record inside guest memory
  for (uint64_t k = 0; k < l.n; ++k) {
    const GuestAddr rec = list + 4 + static_cast<GuestAddr>(12 * k);
    GuestAddr data = m.read_u32(rec + 8);
    if (data == 0) {
      // Memory lent by the unit: one block, kept until a larger one is needed or the unit goes.
      AudioUnitState* owner = audio_unit_find(env, unit);
      if (!owner) return kParamErr;
      const uint64_t need = mul_sat(l.n, l.s);
      // One block serves every buffer of the call, each at its own offset k * s. The first null
      // pointer makes it large enough for all of them, so later ones reuse it and pointers already
      // handed out stay valid.
      if (owner->render_scratch == 0 || owner->render_scratch_size < need) {
        if (owner->render_scratch) env.heap.free(owner->render_scratch);
        owner->render_scratch = 0;
        owner->render_scratch = audio_guest_alloc(env, need);
        owner->render_scratch_size = static_cast<uint32_t>(need);
      }
      data = owner->render_scratch + static_cast<GuestAddr>(k * l.s);
      m.write_u32(rec + 8, data);
    }
    if (l.s > 0xFFFFFFFFu) m.check(data, l.s);  // beyond guest memory: the fault names it
    encode_buffer(samples, l, k, m.writable(data, static_cast<GuestSize>(l.s)));
    m.write_u32(rec + 4, static_cast<uint32_t>(l.s));
  }
  return kNoErr;
}

// Writes one sample whose width in bytes is the length of out. Input outside -1..1 is clamped and
// NaN becomes 0, which also keeps the integer casts below in range.
void audio_unit_encode_sample(float x, uint32_t flags, std::span<uint8_t> out) {
  const size_t b = out.size();
  if (b == 0) return;
  x = std::isnan(x) ? 0.0f : std::clamp(x, -1.0f, 1.0f);
  uint32_t v = 0;
  size_t width = 4;
  if (b == 1) {
    width = 1;
    const float r = std::round(x * 127.0f);
    // Unsigned 8-bit sound is centred on 128: 0 becomes 128, 1 becomes 255 and -1 becomes 1.
    v = (flags & kFlagSigned) ? uint8_t(int8_t(std::clamp(r, -128.0f, 127.0f))) : uint8_t(int(r) + 128);
  } else if (b == 2) {
    width = 2;
    v = uint16_t(int16_t(std::clamp(std::round(x * 32767.0f), -32768.0f, 32767.0f)));
  } else if (b == 3) {
    width = 3;
    // The mask keeps the low three bytes of the two's complement value, so -1 is stored as
    // 0x800001.
    v = uint32_t(int32_t(std::round(x * 8388607.0f))) & 0xFFFFFF;
  } else if (b == 4 && (flags & kFlagFloat)) {
    v = std::bit_cast<uint32_t>(x);
  } else {
    const uint32_t fraction = (flags >> 7) & 0x3F;
    // Fixed-point formats scale by two to the power of their fraction count: with 24 bits, 1.0
    // becomes 0x01000000. The clamp below matters with 31 bits, where 1.0 would land one past the
    // largest signed value.
    const double scale = b == 4 && fraction ? std::ldexp(1.0, int(fraction)) : 2147483647.0;
    v = uint32_t(int32_t(std::clamp(std::round(double(x) * scale), -2147483648.0, 2147483647.0)));
  }
  std::fill(out.begin(), out.end(), 0);
  // Bytes go out lowest first and are reversed as a whole for big-endian formats, so a 16-bit
  // 0x4000 ends up as 40 00.
  for (size_t i = 0; i < width; ++i) out[i] = uint8_t(v >> (8 * i));
  if (flags & kFlagBigEndian) std::reverse(out.begin(), out.end());
}

// Reads one sample whose width is the length of the span. Fixed-point samples of four bytes are
// handled here and the other widths and kinds go to the shared PCM helpers.
float audio_unit_decode_sample(std::span<const uint8_t> bytes, uint32_t flags) {
  const bool big = flags & kFlagBigEndian, flt = flags & kFlagFloat;
  if (bytes.size() > 4) return audio_pcm_wide_sample_to_f32(bytes, big, flt);
  const uint32_t fraction = (flags >> 7) & 0x3F;
  if (bytes.size() == 4 && !flt && fraction) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v |= uint32_t(bytes[big ? 3 - k : k]) << (8 * k);
    // The result is not clamped: with 24 fraction bits 0x01800000 gives 1.5, and the excess lasts
    // until a sample is encoded again.
    return float(double(int32_t(v)) / std::ldexp(1.0, int(fraction)));
  }
  // The float flag counts only for four-byte samples here; narrower ones are read as integers
  // whatever the flag says.
  return audio_pcm_sample_to_f32(bytes, big, flt && bytes.size() == 4, flags & kFlagSigned);
}

}  // namespace vh
