// The container writer behind the AudioFile interface's created files: a file record whose bytes
// are its audio data, written out as CAF, RIFF WAVE or AIFF in the layout the container parser
// reads back. Host-only.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "runtime/audio/audiofile/parser.h"

namespace vh {

// Whether a file of the type can hold audio of the format: WAVE little-endian linear PCM, AIFF
// big-endian signed linear PCM, CAF linear PCM, IMA4 and AAC.
bool audio_file_can_store(uint32_t file_type, const AudioStreamBasicDescription& f);

// The whole file: the record's format, cookie and packet table (CAF), its audio data (`bytes`
// from offset 0, `data_size` of them) and, for CAF, one chunk per user-data item.
std::vector<uint8_t> audio_file_serialize(const AudioFileState& f,
                                          const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& user_chunks);

}  // namespace vh
