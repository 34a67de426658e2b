// The system's one wrapper of the audio codec library's decoders: make a decoder from the
// codec parameters a container gave, decode one packet at a time into interleaved f32 frames,
// and split a raw MPEG audio or ADTS AAC stream into its frames. Containers are our own code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace vh {

enum class AudioCodec { aac, mp3, mp2, mp1, adpcm_ima_wav, adpcm_ms };

struct AudioCodecParams {
  AudioCodec codec = AudioCodec::aac;
  uint32_t sample_rate = 0;
  uint32_t channels = 0;
  uint32_t block_align = 0;
  uint32_t bits_per_coded_sample = 0;  // ADPCM: the WAVE file's bits per sample
  std::vector<uint8_t> extra;  // codec configuration (AAC AudioSpecificConfig, WAVE fmt extension)
};

struct AudioCodecError {
  bool invalid_data = false;  // malformed data: the caller may skip the packet and go on
  std::string text;
};

// One decoded block: `frames` interleaved frames of `channels` f32 samples at `rate`.
using AudioBlockSink = std::function<void(const float* samples, size_t frames, int channels, int rate)>;

struct AudioDecoderImpl;

class AudioDecoder {
 public:
  // A decoder, or the library's description of why it cannot be made.
  static std::variant<std::unique_ptr<AudioDecoder>, std::string> create(const AudioCodecParams& p);
  ~AudioDecoder();
  AudioDecoder(const AudioDecoder&) = delete;
  AudioDecoder& operator=(const AudioDecoder&) = delete;

  // Decodes one packet (an empty one drains the decoder), handing each block to the sink.
  std::optional<AudioCodecError> decode(std::span<const uint8_t> packet, const AudioBlockSink& sink);

 private:
  explicit AudioDecoder(std::unique_ptr<AudioDecoderImpl> impl);
  std::unique_ptr<AudioDecoderImpl> impl_;
};

// Splits a raw MPEG audio (any layer) or ADTS AAC byte stream into frames with the library's
// own parser, in order; bytes that form no frame are dropped. False when no parser exists.
bool host_audio_split_frames(AudioCodec codec, std::span<const uint8_t> bytes,
                             const std::function<void(std::span<const uint8_t>)>& frame);

}  // namespace vh
