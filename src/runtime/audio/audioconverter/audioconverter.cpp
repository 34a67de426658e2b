/*
 * Converts audio for the guest app from linear PCM, AAC or MP3 into linear PCM of one or two
 * channels. Each converter is a state record in a per-environment table, keyed by the guest
 * handle. A fill has the guest's input procedure supply packets, decodes them into a queue of
 * stereo float pairs, resamples that queue by linear interpolation at a fractional position, and
 * encodes the result into the guest's buffers. The direct conversions use the same decode and
 * encode steps but leave queue and position alone. Guest code runs in the middle of a fill and may
 * dispose of the converter, so state pointers must be looked up again after each call into the
 * guest.
 */
#include "runtime/audio/audioconverter/audioconverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cpu/memory.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/audio/audioconverter/samples.h"
#include "runtime/audio/audioconverter/state.h"
#include "runtime/audio/audiofile/parser.h"
#include "runtime/audio/mp4.h"
#include "runtime/audio/status.h"

namespace vh {

namespace {

constexpr int32_t kFormatNotSupported = 0x666D743F;  // 'fmt?'
constexpr uint32_t kDecompressionMagicCookie = 0x646D6763;  // 'dmgc'
// Format flag bit: each channel has a buffer of its own, so a stereo buffer list carries two
// records instead of one.
constexpr uint32_t kNonInterleaved = 0x20;

std::map<uint32_t, AudioConverterState>& table(Environment& env) {
  return env_state<AudioConverterTable>(env).converters;
}
// Null for an unknown handle. The pointer leads into a std::map node, so it survives changes to
// other converters but dangles once this handle is erased.
AudioConverterState* find(Environment& env, uint32_t handle) {
  auto it = table(env).find(handle);
  return it == table(env).end() ? nullptr : &it->second;
}

// The checks run before anything is allocated, so a refused pair of formats leaves no handle
// behind and `out` untouched.
int32_t _AudioConverterNew(Environment& env, GuestAddr src, GuestAddr dst, GuestAddr out) {
  if (src == 0 || dst == 0 || out == 0) return kParamErr;
  const AudioStreamBasicDescription s = audio_asbd_read(env_memory(env), src);
  const AudioStreamBasicDescription d = audio_asbd_read(env_memory(env), dst);
  if (d.format_id != audio_code::lpcm) return kFormatNotSupported;
  if (s.format_id != audio_code::lpcm && s.format_id != audio_code::aac && s.format_id != audio_code::mp3)
    return kFormatNotSupported;
  // The frame queue stores exactly two floats per frame, so a third channel would have no place in
  // it.
  if (d.channels_per_frame > 2 || s.channels_per_frame > 2)
    env_guest_crash(env, "AudioConverter with " + std::to_string(s.channels_per_frame) + " source and " +
                             std::to_string(d.channels_per_frame) + " destination channels is not implemented");
  // The block is not used for storage here; its address serves as the handle. While it stays
  // allocated no other converter can get the same key.
  const GuestAddr handle = env.heap.alloc(16);
  AudioConverterState& c = table(env)[handle];
  c = AudioConverterState{};
  c.source = s;
  c.destination = d;
  env_memory(env).write_u32(out, handle);
  return 0;
}

// The table entry goes first and the heap block second, so the address can be handed out again
// only when no state is filed under it. An unknown or already disposed handle fails before the
// free.
int32_t _AudioConverterDispose(Environment& env, uint32_t handle) {
  if (!table(env).erase(handle)) return kParamErr;
  env.heap.free(handle);
  return 0;
}

// Formats and cookie survive, so the converter can start on a new stream. Clearing `input_ended`
// lets a fill call the input procedure again, and dropping the decoder makes the next compressed
// refill build a new one from the cookie.
int32_t _AudioConverterReset(Environment& env, uint32_t handle) {
  AudioConverterState* c = find(env, handle);
  if (!c) return kParamErr;
  c->pending.clear();
  c->position = 0;
  c->input_ended = false;
  c->decoder.reset();
  return 0;
}

// Stores the magic cookie as a private copy, so the app may free its buffer afterwards. The
// decoder is built once and then kept: a cookie set after the first compressed refill takes effect
// only after a reset.
int32_t _AudioConverterSetProperty(Environment& env, uint32_t handle, uint32_t id, uint32_t size, GuestAddr data) {
  std::vector<uint8_t> bytes;
  if (size) {
    auto b = env_memory(env).bytes(data, size);
    bytes.assign(b.begin(), b.end());
  }
  AudioConverterState* c = find(env, handle);
  if (!c) return kParamErr;
  if (id != kDecompressionMagicCookie)
    env_guest_crash(env, "AudioConverterSetProperty: property '" + audio_fourcc_text(id) + "' is not implemented yet");
  c->cookie = std::move(bytes);
  return 0;
}

// Size and data address from one record of a guest buffer list. A null address reads as an empty
// span whatever the size field says, so the decoders simply find no frames in it.
struct GuestBuffer {
  GuestAddr data = 0;
  uint32_t size = 0;
  std::span<const uint8_t> bytes(Environment& env) const {
    return data ? std::span<const uint8_t>(env_memory(env).bytes(data, size)) : std::span<const uint8_t>();
  }
};
// `block` is the address 8 bytes before a buffer list: the list's count is at +8 and its 12-byte
// records start at +12, each holding channels, byte size and data address. Record 1 thus starts at
// +24, with its size at +28 and its data at +32.
GuestBuffer input_buffer(Environment& env, GuestAddr block, uint32_t i) {
  const GuestAddr rec = block + 12 + 12 * i;
  return {env_memory(env).read_u32(rec + 8), env_memory(env).read_u32(rec + 4)};
}

// Appends at most `delivered` frames to `out` as left/right float pairs. Mono samples go to both
// sides, so later steps can rely on two floats per frame.
void decode_lpcm(Environment& env, const AudioConverterState& c, GuestAddr block, uint32_t delivered,
                 std::vector<float>& out) {
  const AudioStreamBasicDescription& s = c.source;
  const uint64_t ch = std::max<uint32_t>(s.channels_per_frame, 1), b = audio_converter_sample_bytes(s.bits_per_channel);
  auto sample = [&](std::span<const uint8_t> d, uint64_t at) {
    return audio_converter_lpcm_sample_to_f32(d.subspan(at, b), s.format_flags);
  };
  // With one channel the non-interleaved layout is the same as the interleaved one, so both take
  // this path.
  if (!(s.format_flags & kNonInterleaved) || ch == 1) {
    const auto d = input_buffer(env, block, 0).bytes(env);
    const uint64_t stride = ch * b;
    // A partial frame at the end is dropped. With 2-byte stereo samples the stride is 4, so 1002
    // bytes give 250 frames even if the app claims 1024.
    const uint64_t frames = std::min<uint64_t>(d.size() / stride, delivered);
    for (uint64_t f = 0; f < frames; ++f) {
      const float l = sample(d, f * stride);
      out.push_back(l);
      out.push_back(ch >= 2 ? sample(d, f * stride + b) : l);
    }
    return;
  }
  const auto left = input_buffer(env, block, 0).bytes(env), right = input_buffer(env, block, 1).bytes(env);
  // The shorter of the two channel buffers sets the count, so neither is read past its end.
  const uint64_t frames = std::min<uint64_t>({left.size() / b, right.size() / b, delivered});
  for (uint64_t f = 0; f < frames; ++f) {
    out.push_back(sample(left, f * b));
    out.push_back(sample(right, f * b));
  }
}

// Splits the delivered buffer into packets and appends their decoded frames to `out` as stereo
// pairs. The decoder lives in the converter between calls because AAC and MP3 frames depend on the
// ones before them.
void decode_compressed(Environment& env, AudioConverterState& c, GuestAddr block, uint32_t delivered,
                       std::vector<float>& out) {
  const auto data = input_buffer(env, block, 0).bytes(env);
  std::vector<std::span<const uint8_t>> packets;
  const GuestAddr descs = env_memory(env).read_u32(block + 4);
  // Without packet descriptions the whole buffer goes to the decoder as one packet.
  if (descs == 0) {
    packets.push_back(data);
  } else {
    for (uint32_t i = 0; i < delivered; ++i) {
      // A description takes 16 bytes: a 64-bit start offset at +0 and the byte size at +12. For
      // packet 2 these are read at +32 and +44.
      const uint64_t start = env_memory(env).read_u64(descs + 16 * i);
      const uint32_t size = env_memory(env).read_u32(descs + 16 * i + 12);
      // Comparing with the remaining bytes avoids an overflow in start + size. With 1000 bytes of
      // data, a packet at 900 of size 200 exceeds the 100 left and is skipped, while the others
      // are still decoded.
      if (start <= data.size() && size <= data.size() - start) packets.push_back(data.subspan(start, size));
    }
  }
  if (!c.decoder) {
    AudioCodecParams p;
    p.codec = c.source.format_id == audio_code::aac ? AudioCodec::aac : AudioCodec::mp3;
    const double r = c.source.sample_rate;
    // Converting an out-of-range double to an integer is undefined, so the rate is clamped first.
    // A NaN fails the comparison and becomes 0, as do zero and negative rates.
    p.sample_rate = r > 0 ? static_cast<uint32_t>(std::min(r, 4294967295.0)) : 0;
    if (p.codec == AudioCodec::aac) {
      // The AAC decoder takes its setup from the cookie, so the app has to set it before the first
      // fill that delivers data.
      auto config = audio_aac_config_from_cookie(c.cookie);
      if (!config)
        env_guest_crash(env, "AAC AudioConverter without a magic cookie (kAudioConverterDecompressionMagicCookie)");
      p.extra = std::move(*config);
    }
    auto made = AudioDecoder::create(p);
    if (auto* text = std::get_if<std::string>(&made)) env_guest_crash(env, "AudioConverter decoder: " + *text);
    c.decoder = std::move(std::get<std::unique_ptr<AudioDecoder>>(made));
  }
  for (auto packet : packets) {
    // The decoder reports its own channel count, which may differ from the source description.
    // Mono is doubled, and channels after the second are left out.
    auto err = c.decoder->decode(packet, [&](const float* s, size_t frames, int channels, int) {
      for (size_t i = 0; i < frames; ++i) {
        const float l = s[i * channels];
        out.push_back(l);
        out.push_back(channels >= 2 ? s[i * channels + 1] : l);
      }
    });
    // A packet with invalid data is passed over and decoding goes on with the next one; other
    // decoder errors end the conversion.
    if (err && !err->invalid_data) env_guest_crash(env, "AudioConverter decode: " + err->text);
  }
}

// One call of the input procedure; the converter is looked up again after it.
int32_t refill(Environment& env, uint32_t handle, GuestAddr proc, uint32_t user) {
  // The handle must exist here, which the fill checks just before. The format is copied because
  // the guest call below may erase the state it comes from.
  const AudioStreamBasicDescription s = find(env, handle)->source;
  // Block layout: packet count at +0, packet description pointer at +4, buffer list from +8. Two
  // buffer records end at +36, within the 64 bytes. Zero filling means a procedure that sets
  // nothing leaves null data and no descriptions.
  const GuestAddr block = env.heap.alloc(64);
  env_memory(env).fill(block, 0, 64);
  const bool lpcm = s.format_id == audio_code::lpcm;
  const uint32_t ch = std::max<uint32_t>(s.channels_per_frame, 1);
  const uint32_t buffers = lpcm && (s.format_flags & kNonInterleaved) ? ch : 1;
  // Asks for 1024 frames of linear PCM or a single compressed packet. The procedure overwrites
  // this with what it really delivered.
  env_memory(env).write_u32(block, lpcm ? 1024 : 1);
  env_memory(env).write_u32(block + 8, buffers);
  for (uint32_t i = 0; i < buffers; ++i) env_memory(env).write_u32(block + 12 + 12 * i, buffers >= 2 ? 1 : ch);
  // The procedure gets the addresses of the count, the buffer list and the description pointer,
  // all inside the block, and fills them in place.
  const int32_t status = static_cast<int32_t>(env_call_guest(env, proc, {handle, block, block + 8, block + 4, user}));
  const uint32_t delivered = env_memory(env).read_u32(block);
  std::vector<float> frames;
  AudioConverterState* c = find(env, handle);
  // Data that arrives together with an error status is still decoded; the status only ends the
  // input below.
  if (c && delivered > 0) {
    if (lpcm) decode_lpcm(env, *c, block, delivered, frames);
    else decode_compressed(env, *c, block, delivered, frames);
  }
  env.heap.free(block);
  c = find(env, handle);
  if (c) {
    c->pending.insert(c->pending.end(), frames.begin(), frames.end());
    // No packets or a nonzero status marks the end of input. The fill then plays out the queue and
    // does not call the procedure again until a reset.
    if (delivered == 0 || status != 0) c->input_ended = true;
  }
  return status;
}

// Zero, negative and NaN rates become 1, so the rate ratios never divide by zero.
double rate_or_one(double r) { return std::isnan(r) ? 1.0 : std::max(r, 1.0); }

int32_t _AudioConverterFillComplexBuffer(Environment& env, uint32_t handle, GuestAddr proc, uint32_t user,
                                         GuestAddr count_ptr, GuestAddr list, GuestAddr) {
  AudioConverterState* c = find(env, handle);
  if (!c) return kParamErr;
  const AudioStreamBasicDescription dest = c->destination;
  // Source frames to advance per output frame: 22050 Hz to 44100 Hz gives 0.5, so each source
  // frame serves two output frames.
  const double step = rate_or_one(c->source.sample_rate) / rate_or_one(dest.sample_rate);
  // At most what the smallest output buffer with data can hold; nothing reserved from the count.
  const uint64_t frame_bytes = audio_converter_samples_per_frame(dest) * audio_converter_sample_bytes(dest.bits_per_channel);
  uint64_t wanted = env_memory(env).read_u32(count_ptr);
  const uint32_t n_buffers = env_memory(env).read_u32(list);
  for (uint32_t b = 0; b < n_buffers; ++b)
    if (env_memory(env).read_u32(list + 4 + 12 * b + 8) != 0)
      wanted = std::min<uint64_t>(wanted, env_memory(env).read_u32(list + 4 + 12 * b + 4) / frame_bytes);
  std::vector<float> staged;
  int32_t status = 0;
  uint64_t produced = 0;
  while (produced < wanted) {
    // The refill of the previous round may have run a dispose, so the pointer is fetched anew each
    // time.
    c = find(env, handle);
    if (!c) break;
    const uint64_t n = c->pending.size() / 2;
    const uint64_t i = c->position > 0 ? static_cast<uint64_t>(c->position) : 0;
    // Interpolation needs frame i and its successor. With 1024 queued frames and position 1023.5,
    // frame 1024 is missing, so more input is fetched before anything is produced.
    if (i + 1 >= n && !c->input_ended) {
      status = refill(env, handle, proc, user);
      continue;
    }
    if (i >= n) break;
    const float f = static_cast<float>(c->position - std::floor(c->position));
    for (int ch = 0; ch < 2; ++ch) {
      const float a = c->pending[2 * i + ch];
      // Only after the end of input can the successor be missing; the last frame then stands in
      // for it and its value is held.
      const float b = i + 1 < n ? c->pending[2 * (i + 1) + ch] : a;
      // With a = 0.2, b = 0.6 and a fraction of 0.5 the output is 0.4.
      staged.push_back((b - a) * f + a);
    }
    c->position += step;
    ++produced;
  }
  // Drops the consumed frames and keeps the remainder of the position, so the next fill continues
  // without a jump. Position 1000.5 with 1024 queued frames leaves 24 frames and 0.5. When
  // downsampling steps past the queue, as with position 12 and 10 frames, the leftover 2 skips
  // into the next input.
  if ((c = find(env, handle))) {
    const uint64_t used = std::min<uint64_t>(c->pending.size() / 2, c->position > 0 ? static_cast<uint64_t>(c->position) : 0);
    c->pending.erase(c->pending.begin(), c->pending.begin() + static_cast<std::ptrdiff_t>(2 * used));
    c->position -= static_cast<double>(used);
  }
  // Buffers without a data address are left alone. The others get the new byte size even when it
  // is 0, so the app does not take old contents for audio.
  for (uint32_t b = 0; b < n_buffers; ++b) {
    const GuestAddr rec = list + 4 + 12 * b;
    const GuestAddr data = env_memory(env).read_u32(rec + 8);
    if (data == 0) continue;
    const uint64_t bytes = produced * frame_bytes;
    if (bytes) audio_converter_encode_output(staged, b, dest, env_memory(env).writable(data, static_cast<GuestSize>(bytes)));
    env_memory(env).write_u32(rec + 4, static_cast<uint32_t>(bytes));
  }
  env_memory(env).write_u32(count_ptr, static_cast<uint32_t>(produced));
  // The procedure's status is returned only if no frame came out; otherwise the count written
  // above tells the app what it received.
  return produced > 0 ? 0 : status;
}

// The class descriptions choose among codecs; the system has one converter per pair of formats.
int32_t _AudioConverterNewSpecific(Environment& env, GuestAddr src, GuestAddr dst, uint32_t, GuestAddr, GuestAddr out) {
  return _AudioConverterNew(env, src, dst, out);
}

// Linear PCM at one rate both sides: the frames pass through the converter's float frames.
bool plain_pcm(const AudioConverterState& c) {
  // The rates are compared after `rate_or_one`, so two unset rates of 0 count as equal.
  return c.source.format_id == audio_code::lpcm && c.destination.format_id == audio_code::lpcm &&
         !(rate_or_one(c.source.sample_rate) != rate_or_one(c.destination.sample_rate));
}

// Whole frames of one interleaved buffer into one interleaved buffer, as many as both hold.
int32_t _AudioConverterConvertBuffer(Environment& env, uint32_t handle, uint32_t in_size, GuestAddr in,
                                     GuestAddr out_size_ptr, GuestAddr out) {
  AudioConverterState* c = find(env, handle);
  if (!c || !out_size_ptr) return kParamErr;
  // Several channels in separate buffers cannot be described by one input and one output address.
  // Mono with the non-interleaved flag is accepted, as its layout is the same.
  if (!plain_pcm(*c) || ((c->source.format_flags | c->destination.format_flags) & kNonInterleaved &&
                         (c->source.channels_per_frame > 1 || c->destination.channels_per_frame > 1)))
    return kFormatNotSupported;
  const uint64_t in_frame = std::max<uint64_t>(std::max<uint32_t>(c->source.channels_per_frame, 1) *
                                                   audio_converter_sample_bytes(c->source.bits_per_channel), 1);
  const uint64_t out_frame = audio_converter_samples_per_frame(c->destination) *
                             audio_converter_sample_bytes(c->destination.bits_per_channel);
  // The size pointer holds the output capacity on entry. With 1000 bytes of 2-byte mono in and
  // 1600 bytes of room for 4-byte stereo out, min(500, 400) gives 400 frames.
  const uint64_t frames = std::min<uint64_t>(in_size / in_frame, env_memory(env).read_u32(out_size_ptr) / std::max<uint64_t>(out_frame, 1));
  // The input as a one-buffer list in the layout the frame reader takes (the list at +8).
  const GuestAddr block = env.heap.alloc(24);
  // The first 8 bytes of the block stay unset because `decode_lpcm` reads only the buffer list.
  // The 24 bytes are the 12 before the records plus one record.
  env_memory(env).write_u32(block + 8, 1);
  env_memory(env).write_u32(block + 12, std::max<uint32_t>(c->source.channels_per_frame, 1));
  env_memory(env).write_u32(block + 16, uint32_t(frames * in_frame));
  env_memory(env).write_u32(block + 20, in);
  std::vector<float> staged;
  decode_lpcm(env, *c, block, uint32_t(frames), staged);
  env.heap.free(block);
  const uint64_t bytes = frames * out_frame;
  if (bytes) audio_converter_encode_output(staged, 0, c->destination, env_memory(env).writable(out, GuestSize(bytes)));
  env_memory(env).write_u32(out_size_ptr, uint32_t(bytes));
  return 0;
}

// The frames of the input list (interleaved or one buffer a channel) into the output list.
int32_t _AudioConverterConvertComplexBuffer(Environment& env, uint32_t handle, uint32_t frames, GuestAddr in_list,
                                            GuestAddr out_list) {
  AudioConverterState* c = find(env, handle);
  if (!c || !in_list || !out_list) return kParamErr;
  if (!plain_pcm(*c)) return kFormatNotSupported;
  // Decoding happens once, into stereo pairs; each output buffer is then encoded from the same
  // frames.
  std::vector<float> staged;
  // The frame reader finds the list's buffers 12 bytes into its block.
  decode_lpcm(env, *c, in_list - 8, frames, staged);
  const uint64_t got = staged.size() / 2;
  const AudioStreamBasicDescription dest = c->destination;
  const uint64_t frame_bytes = audio_converter_samples_per_frame(dest) * audio_converter_sample_bytes(dest.bits_per_channel);
  const uint32_t n = env_memory(env).read_u32(out_list);
  for (uint32_t b = 0; b < n; ++b) {
    const GuestAddr rec = out_list + 4 + 12 * b;
    const GuestAddr data = env_memory(env).read_u32(rec + 8);
    const uint64_t room = env_memory(env).read_u32(rec + 4) / std::max<uint64_t>(frame_bytes, 1);
    // Each output buffer is limited by its own size field. One without data or without room for a
    // whole frame is skipped and keeps its size field.
    const uint64_t k = std::min(got, room);
    if (!data || k == 0) continue;
    std::vector<float> part(staged.begin(), staged.begin() + std::ptrdiff_t(2 * k));
    audio_converter_encode_output(part, b, dest, env_memory(env).writable(data, GuestSize(k * frame_bytes)));
    env_memory(env).write_u32(rec + 4, uint32_t(k * frame_bytes));
  }
  // An input list with fewer frames than requested is reported as an error, although the frames it
  // did hold have already been written.
  return got < frames ? kParamErr : 0;
}

constexpr int32_t kPropertyNotSupported = 0x70726F70;  // 'prop'

// The largest packet a format has: its constant packet size, else what one packet of the
// compressed formats the system decodes can take.
uint32_t largest_packet(const AudioStreamBasicDescription& f) {
  // A stereo AAC source without a constant packet size gives 768 * 2 = 1536 bytes.
  if (f.bytes_per_packet) return f.bytes_per_packet;
  return f.format_id == audio_code::mp3 ? 2881 : 768 * std::max<uint32_t>(f.channels_per_frame, 1);
}

// The answer to a property (empty status 0 with bytes), or the status; `in` is the app's value
// for the calculated sizes.
struct ConverterValue {
  int32_t status = 0;
  std::vector<uint8_t> bytes;
};
// Serves both property calls. The info call takes the size from the value built here, so the two
// cannot disagree about it.
ConverterValue converter_value(const AudioConverterState& c, uint32_t id, uint32_t in) {
  ConverterValue v;
  // Appends each word in little-endian byte order, the order of guest memory.
  auto words = [&](std::initializer_list<uint32_t> w) {
    for (uint32_t x : w)
      for (int k = 0; k < 4; k++) v.bytes.push_back(uint8_t(x >> (8 * k)));
  };
  // Makes the 40-byte format record: the 8-byte rate and eight words, the last one reserved as 0.
  // It must come first in the value, since the rate is copied to the start.
  auto asbd = [&](const AudioStreamBasicDescription& f) {
    v.bytes.resize(8);
    std::memcpy(v.bytes.data(), &f.sample_rate, 8);
    words({f.format_id, f.format_flags, f.bytes_per_packet, f.frames_per_packet, f.bytes_per_frame,
           f.channels_per_frame, f.bits_per_channel, 0});
  };
  const double ratio = rate_or_one(c.destination.sample_rate) / rate_or_one(c.source.sample_rate);
  // Compressed formats have 0 bytes per frame; using 1 keeps the size calculations below from
  // dividing by zero.
  const uint32_t in_frame = std::max<uint32_t>(c.source.bytes_per_frame, 1);
  const uint32_t out_frame = std::max<uint32_t>(c.destination.bytes_per_frame, 1);
  switch (id) {
    case audio_fourcc("acid"): asbd(c.source); return v;
    case audio_fourcc("acod"): asbd(c.destination); return v;
    case audio_fourcc("mibs"): words({largest_packet(c.source)}); return v;
    case audio_fourcc("mobs"): words({largest_packet(c.destination)}); return v;
    case audio_fourcc("xips"): words({largest_packet(c.source)}); return v;
    case audio_fourcc("xops"): words({largest_packet(c.destination)}); return v;
    case audio_fourcc("cibs"):  // output bytes in, input bytes out
      // Rounded up so the input suffices. For 44100 Hz to 22050 Hz with 4-byte frames, 4096 output
      // bytes are 1024 frames, which need 2048 source frames or 8192 bytes. The clamp keeps the
      // cast in range.
      words({uint32_t(std::min(std::ceil(double(in / out_frame) / ratio) * in_frame, 4294967295.0))});
      return v;
    case audio_fourcc("cobs"):
      // Rounded down to whole frames the input can yield: at the same rates 4096 input bytes give
      // 512 frames, or 2048 bytes.
      words({uint32_t(std::min(std::floor(double(in / in_frame) * ratio) * out_frame, 4294967295.0))});
      return v;
    case audio_fourcc("prim"): words({c.source.format_id == audio_code::aac ? 2112u : 0u, 0}); return v;
    case audio_fourcc("prmm"): words({c.source.format_id == audio_code::aac ? 0u : 2u}); return v;  // pre, or none
    case audio_fourcc("srcq"): words({0x40}); return v;  // medium
    case audio_fourcc("dmgc"): v.bytes = c.cookie; return v;
    case audio_fourcc("chmp"): {
      const uint32_t n = std::max<uint32_t>(c.destination.channels_per_frame, 1);
      // Names the source channel for each output channel, held to the last one that exists: mono
      // to stereo gives 0, 0 and stereo to stereo gives 0, 1.
      for (uint32_t i = 0; i < n; i++) words({std::min(i, std::max<uint32_t>(c.source.channels_per_frame, 1) - 1)});
      return v;
    }
    default: v.status = kPropertyNotSupported; return v;
  }
}

int32_t _AudioConverterGetPropertyInfo(Environment& env, uint32_t handle, uint32_t id, GuestAddr size_ptr,
                                       GuestAddr writable_ptr) {
  const AudioConverterState* c = find(env, handle);
  if (!c) return kParamErr;
  ConverterValue v = converter_value(*c, id, 0);
  if (v.status) return v.status;
  if (size_ptr) env_memory(env).write_u32(size_ptr, uint32_t(v.bytes.size()));
  if (writable_ptr) env_memory(env).write_u8(writable_ptr, id == audio_fourcc("dmgc") || id == audio_fourcc("prmm") || id == audio_fourcc("srcq"));
  return 0;
}

int32_t _AudioConverterGetProperty(Environment& env, uint32_t handle, uint32_t id, GuestAddr size_ptr, GuestAddr out) {
  const AudioConverterState* c = find(env, handle);
  if (!c || !size_ptr) return kParamErr;
  const uint32_t capacity = env_memory(env).read_u32(size_ptr);
  // For the two calculated sizes `out` carries the app's byte count on entry, so it has to be read
  // before the answer overwrites it.
  const uint32_t in = (id == audio_fourcc("cibs") || id == audio_fourcc("cobs")) && capacity >= 4 ? env_memory(env).read_u32(out) : 0;
  ConverterValue v = converter_value(*c, id, in);
  if (v.status) return v.status;
  // A buffer that is too small fails before anything is written, leaving value and size as the app
  // had them.
  if (capacity < v.bytes.size()) return kBadPropertySizeErr;
  env_memory(env).write_bytes(out, v.bytes);
  env_memory(env).write_u32(size_ptr, uint32_t(v.bytes.size()));
  return 0;
}

// The fill is the entry without the leaf kind, as it calls the guest's input procedure; the other
// functions here make no such call.
constexpr HostFunctionEntry kAudioconverterTable[] = {
    {"_AudioConverterNewSpecific", host_fn<&_AudioConverterNewSpecific>, HostCallKind::leaf},
    {"_AudioConverterConvertBuffer", host_fn<&_AudioConverterConvertBuffer>, HostCallKind::leaf},
    {"_AudioConverterConvertComplexBuffer", host_fn<&_AudioConverterConvertComplexBuffer>, HostCallKind::leaf},
    {"_AudioConverterGetPropertyInfo", host_fn<&_AudioConverterGetPropertyInfo>, HostCallKind::leaf},
    {"_AudioConverterGetProperty", host_fn<&_AudioConverterGetProperty>, HostCallKind::leaf},
    {"_AudioConverterNew", host_fn<&_AudioConverterNew>, HostCallKind::leaf},
    {"_AudioConverterDispose", host_fn<&_AudioConverterDispose>, HostCallKind::leaf},
    {"_AudioConverterReset", host_fn<&_AudioConverterReset>, HostCallKind::leaf},
    {"_AudioConverterSetProperty", host_fn<&_AudioConverterSetProperty>, HostCallKind::leaf},
    {"_AudioConverterFillComplexBuffer", host_fn<&_AudioConverterFillComplexBuffer>},
};
static_assert(std::size(kAudioconverterTable) == 10);

}  // namespace

std::span<const HostFunctionEntry> audioconverter_functions() { return kAudioconverterTable; }

}  // namespace vh
