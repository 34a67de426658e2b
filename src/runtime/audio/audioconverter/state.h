// The AudioConverter interface's part of the Environment: the converters under their handles.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "host/audio_codec.h"
#include "runtime/audio/formats.h"

namespace vh {

struct AudioConverterState {
  AudioStreamBasicDescription source, destination;
  std::vector<uint8_t> cookie;
  std::unique_ptr<AudioDecoder> decoder;  // made on the first compressed input
  std::vector<float> pending;  // decoded input not yet consumed, interleaved stereo
  double position = 0;         // the resampler's position in pending frames
  bool input_ended = false;
};

struct AudioConverterTable {
  std::map<uint32_t, AudioConverterState> converters;  // handle (a 16-byte heap block) -> converter
};

}  // namespace vh
