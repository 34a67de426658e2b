// The ExtAudioFile interface's part of the Environment: the open files, each decoded whole.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "runtime/audio/formats.h"
#include "runtime/core/host_memory.h"

namespace vh {

struct ExtAudioFileState {
  std::optional<AudioStreamBasicDescription> client_format;
  std::vector<float> samples;  // interleaved stereo frames of the whole file
  AudioStreamBasicDescription file_format;
  double decoded_rate = 0;
  uint64_t position = 0;  // the next frame a read delivers
  HostCharge charge;      // the samples against the budget of host objects (core/host_memory.h)
  // A file being written: the AudioFile handle its frames go to (then `samples` stays empty), and
  // whether disposing closes it (a file this interface created) or leaves it to the app (wrapped).
  uint32_t output = 0;
  bool owns_output = false;
  uint64_t written = 0;  // frames written
};

struct ExtAudioFileTable {
  std::map<uint32_t, ExtAudioFileState> files;  // handle (a 16-byte heap block) -> file
};

}  // namespace vh
