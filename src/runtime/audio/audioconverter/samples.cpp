#include "runtime/audio/audioconverter/samples.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace vh {

namespace {

constexpr uint32_t kFloat = 0x1, kBigEndian = 0x2, kSigned = 0x4, kNonInterleaved = 0x20;
uint32_t fraction_bits(uint32_t flags) { return (flags & 0x1F80) >> 7; }

// 2^(8 x B - 1), the input divisor, and 2^(8 x B - 1) - 1 as a float, the output scale, for the
// common widths; other widths compute them.
constexpr float kDivisor[5] = {0, 128.0f, 32768.0f, 8388608.0f, 2147483648.0f};
constexpr float kScale[5] = {0, 127.0f, 32767.0f, 8388607.0f, 2147483648.0f};
float divisor(uint64_t n, uint32_t fb) {
  if (fb) return std::ldexp(1.0f, static_cast<int>(fb));
  if (n <= 4) return kDivisor[n];
  return std::ldexp(1.0f, static_cast<int>(std::min<uint64_t>(8 * n - 1, 1000)));
}
float scale(uint64_t n, uint32_t fb) {
  if (fb) return std::ldexp(1.0f, static_cast<int>(fb));
  if (n <= 4) return kScale[n];
  return static_cast<float>(std::ldexp(1.0, static_cast<int>(std::min<uint64_t>(8 * n - 1, 1000))) - 1);
}

}  // namespace

uint64_t audio_converter_sample_bytes(uint32_t bits) { return std::max<uint64_t>((uint64_t{bits} + 7) / 8, 1); }

float audio_converter_lpcm_sample_to_f32(std::span<const uint8_t> b, uint32_t flags) {
  const uint64_t n = b.size();
  uint32_t v = 0;
  for (uint64_t k = 0; k < n; ++k) v = (v << 8) | b[flags & kBigEndian ? k : n - 1 - k];
  if (flags & kFloat) return n == 4 ? std::bit_cast<float>(v) : 0.0f;
  if (n == 1 && !(flags & kSigned)) return (static_cast<float>(v) - 128.0f) * 0.0078125f;
  int32_t s = static_cast<int32_t>(v);
  if (n < 4) {
    const int shift = 32 - 8 * static_cast<int>(n);
    s = static_cast<int32_t>(v << shift) >> shift;
  }
  return static_cast<float>(s) / divisor(n, fraction_bits(flags));
}

void audio_converter_f32_to_lpcm_sample(float x, uint32_t flags, std::span<uint8_t> out) {
  const uint64_t n = out.size();
  if (!std::isnan(x)) x = std::clamp(x, -1.0f, 1.0f);
  uint32_t v;
  if (flags & kFloat) {
    v = std::bit_cast<uint32_t>(x);
  } else if (n == 1 && !(flags & kSigned)) {
    const float t = x * 127.0f + 128.0f;
    v = t > 0 ? static_cast<uint32_t>(t) : 0;
  } else {
    const double p = static_cast<double>(x) * static_cast<double>(scale(n, fraction_bits(flags)));
    int64_t w = 0;
    if (std::isnan(p)) w = 0;
    else if (p >= 9223372036854775807.0) w = std::numeric_limits<int64_t>::max();
    else if (p <= -9223372036854775808.0) w = std::numeric_limits<int64_t>::min();
    else w = static_cast<int64_t>(p);
    // Full scale times 2^31 (the float nearest 2^31 - 1) would wrap to the most negative value.
    if (n >= 4) w = std::clamp<int64_t>(w, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    v = static_cast<uint32_t>(w);
  }
  for (uint64_t k = 0; k < n; ++k) out[k] = static_cast<uint8_t>(v >> (8 * (k % 4)));
  if ((flags & kBigEndian) && n >= 2) std::reverse(out.begin(), out.end());
}

uint64_t audio_converter_samples_per_frame(const AudioStreamBasicDescription& d) {
  if (d.format_flags & kNonInterleaved) return 1;
  return d.channels_per_frame >= 2 ? 2 : 1;
}

void audio_converter_encode_output(std::span<const float> frames, uint32_t index,
                                   const AudioStreamBasicDescription& d, std::span<uint8_t> out) {
  const uint64_t b = audio_converter_sample_bytes(d.bits_per_channel);
  const bool planar = d.format_flags & kNonInterleaved;
  uint64_t at = 0;
  auto put = [&](float x) {
    audio_converter_f32_to_lpcm_sample(x, d.format_flags, out.subspan(at, b));
    at += b;
  };
  for (size_t f = 0; f + 1 < frames.size(); f += 2) {
    const float l = frames[f], r = frames[f + 1];
    if (planar) {
      put(index == 0 ? l : r);
    } else if (d.channels_per_frame >= 2) {
      put(l);
      put(r);
    } else {
      put((l + r) * 0.5f);
    }
  }
}

}  // namespace vh
