// The converter's own sample rules: linear-PCM input samples to floats, floats to destination
// samples, and one output buffer's bytes from the stereo frames of a fill.
#pragma once
#include <cstdint>
#include <span>

#include "runtime/audio/formats.h"

namespace vh {

// Bytes per sample: max(ceil(bits / 8), 1).
uint64_t audio_converter_sample_bytes(uint32_t bits);
float audio_converter_lpcm_sample_to_f32(std::span<const uint8_t> bytes, uint32_t flags);
// Writes out.size() bytes of one sample.
void audio_converter_f32_to_lpcm_sample(float x, uint32_t flags, std::span<uint8_t> out);
// Samples per frame of output buffer `index` of the destination.
uint64_t audio_converter_samples_per_frame(const AudioStreamBasicDescription& d);
// Output buffer `index` from the stereo frames, into exactly frames x samples x bytes bytes.
void audio_converter_encode_output(std::span<const float> frames, uint32_t index,
                                   const AudioStreamBasicDescription& d, std::span<uint8_t> out);

}  // namespace vh
