// Audio formats shared by every audio interface: the guest's AudioStreamBasicDescription, PCM
// samples to floats, sounds from PCM, whole-file decoding of WAVE, MPEG audio and ADTS AAC into a
// MixerSound, the RIFF WAVE chunk walk, and the MPEG-4 elementary-stream descriptor walk.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/audio/mixer/mixer.h"

namespace vh {

class GuestMemory;
struct Environment;

struct AudioStreamBasicDescription {
  double sample_rate = 0;
  uint32_t format_id = 0;
  uint32_t format_flags = 0;
  uint32_t bytes_per_packet = 0;
  uint32_t frames_per_packet = 0;
  uint32_t bytes_per_frame = 0;
  uint32_t channels_per_frame = 0;
  uint32_t bits_per_channel = 0;
};

AudioStreamBasicDescription audio_asbd_read(const GuestMemory& mem, GuestAddr addr);
void audio_asbd_write(const GuestMemory& mem, GuestAddr addr, const AudioStreamBasicDescription& d);

// One packed sample of 1 to 4 bytes as a float, unclamped.
float audio_pcm_sample_to_f32(std::span<const uint8_t> bytes, bool big_endian, bool is_float,
                              bool is_signed);
// One sample wider than 4 bytes: an 8-byte float as its f64 value, any other from its four most
// significant bytes as a signed integer.
float audio_pcm_wide_sample_to_f32(std::span<const uint8_t> bytes, bool big_endian, bool is_float);
// Linear PCM of any width to interleaved stereo floats (channels after the second dropped).
std::vector<float> audio_lpcm_to_stereo(const AudioStreamBasicDescription& format,
                                        std::span<const uint8_t> bytes);
MixerSound audio_sound_from_pcm(std::span<const uint8_t> pcm, uint32_t channels, uint32_t bits,
                                uint32_t sample_rate);

// A guest heap block whose size was computed in 64 bits; beyond what the heap can give, the
// heap's exhaustion text.
GuestAddr audio_guest_alloc(Environment& env, uint64_t size);

// The whole file decoded, or the error text.
std::variant<MixerSound, std::string> audio_decode_file(std::span<const uint8_t> bytes,
                                                        std::string_view hint);
// Decoding stops with "audio file is too long" beyond this many floats.
constexpr size_t kAudioDecodeMaxFloats = size_t{1} << 28;

// The chunks of a RIFF WAVE file: the payload of the last fmt chunk (clipped to the file) and the
// last data chunk (its size limited to the file), or the failure text.
struct WaveChunks {
  size_t fmt_offset = 0;
  size_t fmt_size = 0;
  size_t data_offset = 0;
  size_t data_size = 0;
};
std::variant<WaveChunks, std::string> audio_wave_chunks(std::span<const uint8_t> bytes);

std::optional<std::vector<uint8_t>> audio_esds_decoder_specific_info(std::span<const uint8_t> d);

}  // namespace vh
