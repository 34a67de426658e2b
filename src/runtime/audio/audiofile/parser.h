// The audio file container parser behind AudioFile and ExtAudioFile: the whole file as bytes in,
// one record of its format, audio data and packets out (or "not recognised", or a failure text).
// CAF (linear PCM, IMA4 decoded here, AAC with its packet table), RIFF WAVE, AIFF and AIFC, MP3
// and MPEG-4 audio. Host-only: no guest memory, no Environment.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "runtime/audio/formats.h"

namespace vh {

namespace audio_code {
constexpr uint32_t caff = 0x63616666, wave = 0x57415645, aiff = 0x41494646, m4af = 0x6D346166,
                   mp4f = 0x6D703466, mpg3 = 0x4D504733;
constexpr uint32_t lpcm = 0x6C70636D, ima4 = 0x696D6134, aac = 0x61616320, mp3 = 0x2E6D7033;
}  // namespace audio_code

struct AudioPacketTableInfo {
  int64_t valid_frames = 0;
  int32_t priming_frames = 0;
  int32_t remainder_frames = 0;
};

struct AudioPacketEntry {
  uint64_t offset = 0;  // from the start of the audio data
  uint32_t size = 0;
};

struct AudioFileState {
  std::optional<AudioPacketTableInfo> packet_info;
  std::vector<uint8_t> bytes;  // the whole file; for CAF IMA4 the decoded 16-bit PCM
  std::vector<AudioPacketEntry> packets;  // empty for formats whose packets share one size
  std::vector<uint8_t> cookie;
  AudioStreamBasicDescription format;
  uint64_t data_offset = 0;
  uint64_t data_size = 0;
  uint64_t total_frames = 0;
  uint32_t file_type = 0;
  uint32_t largest_packet = 0;
};

struct AudioFileNotRecognised {};
using AudioFileParse = std::variant<AudioFileState, AudioFileNotRecognised, std::string>;

AudioFileParse audio_file_parse(std::vector<uint8_t> bytes);

// Whether a packet's bytes lie wholly inside the file bytes (a truncated MPEG-4 file may list
// samples past its end).
bool audio_packet_in_file(const AudioFileState& f, const AudioPacketEntry& e);

struct Mp3FrameHeader {
  uint32_t sample_rate = 0;
  uint32_t channels = 0;
  uint32_t samples_per_frame = 0;
  uint32_t frame_length = 0;
};
std::optional<Mp3FrameHeader> audio_mp3_frame_header(uint32_t header);

// A four-character code as text, invalid UTF-8 replaced by U+FFFD.
std::string audio_fourcc_text(uint32_t code);

}  // namespace vh
