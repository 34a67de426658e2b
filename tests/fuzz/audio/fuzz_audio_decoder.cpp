// The decoder wrapper fed arbitrary parameters, extra data and packets for each codec:
// byte 0 codec, 1 channels, 2-3 block align, 4 extra-data length, then the extra data, then
// packets each preceded by a one-byte length.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "host/audio_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  vh::AudioCodecParams p;
  p.codec = static_cast<vh::AudioCodec>(data[0] % 6);
  p.channels = data[1] % 9;
  p.block_align = data[2] | (data[3] << 8);
  p.sample_rate = 8000u * (1 + data[1] / 32);
  p.bits_per_coded_sample = 4;
  size_t at = 5;
  const size_t extra = std::min<size_t>(data[4], size - at);
  p.extra.assign(data + at, data + at + extra);
  at += extra;
  auto made = vh::AudioDecoder::create(p);
  auto* dec = std::get_if<std::unique_ptr<vh::AudioDecoder>>(&made);
  if (!dec) return 0;
  const vh::AudioBlockSink sink = [](const float* s, size_t frames, int channels, int) {
    volatile float sum = 0;
    for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i) sum = sum + s[i];
  };
  while (at < size) {
    const size_t len = std::min<size_t>(data[at], size - at - 1);
    ++at;
    (*dec)->decode(std::span(data + at, len), sink);
    at += len;
  }
  (*dec)->decode({}, sink);
  return 0;
}
