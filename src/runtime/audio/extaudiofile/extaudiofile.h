// ExtAudioFile: a sound file decoded whole at open, read forward as linear PCM in the app's
// client format (or the file's own linear-PCM format).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "runtime/abi/host_fn.h"

namespace vh {

// The 12 host functions under their guest names.
std::span<const HostFunctionEntry> extaudiofile_functions();

// One sample in a linear-PCM format of the given flags and bits: 8, 16 and 32 bits (integer or
// float), 24-bit integers and 64-bit floats; other widths take ceil(bits / 8) bytes, the first
// holding the 8-bit encoding and the rest zero.
void audio_ext_encode_sample(float x, uint32_t flags, uint32_t bits, std::vector<uint8_t>& out);

// A rate as the shortest decimal that reads back to it (44100, 22050.5).
std::string audio_rate_text(double rate);

}  // namespace vh
