// The host-side answers of the AudioFile interface over a parsed file: which properties exist,
// their sizes and values, and which bytes and packet descriptions a packet read delivers.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "runtime/audio/audiofile/parser.h"

namespace vh {

constexpr uint32_t kAudioFilePropertyDataFormat = 0x64666D74;    // 'dfmt'
constexpr uint32_t kAudioFilePropertyFrameToPacket = 0x6672706B;  // 'frpk'
constexpr uint32_t kAudioFilePropertyPacketToFrame = 0x706B6672;  // 'pkfr'

bool audio_file_property_known(uint32_t id);

struct AudioFilePropertySize {
  bool available = false;
  uint32_t size = 0;
};
AudioFilePropertySize audio_file_property_size(const AudioFileState& f, uint32_t id);

// The value's bytes (every property but 'dfmt'); 'frpk' and 'pkfr' translate the 20-byte record
// the app passed in `in`.
std::vector<uint8_t> audio_file_property_value(const AudioFileState& f, uint32_t id, std::span<const uint8_t> in);

struct AudioPacketDescription {
  int64_t start = 0;  // within the bytes delivered
  uint32_t size = 0;
};
struct AudioPacketRead {
  // Formats with a packet table: the entries taken and their descriptions.
  std::vector<AudioPacketEntry> entries;
  std::vector<AudioPacketDescription> descriptions;
  // Constant-size packets: the file bytes [from, to).
  uint64_t from = 0, to = 0;
  uint32_t delivered = 0;
};
// Up to `wanted` packets from `start` (limited to the file's packets), within the byte limit when
// there is one. A packet whose bytes lie outside the file ends the read before it.
AudioPacketRead audio_file_packets(const AudioFileState& f, int64_t start, uint32_t wanted,
                                   std::optional<uint32_t> limit);

}  // namespace vh
