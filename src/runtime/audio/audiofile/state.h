// The AudioFile interface's part of the Environment: the open files under their handles.
#pragma once
#include <cstdint>
#include <map>

#include "runtime/audio/audiofile/parser.h"

namespace vh {

struct AudioFileTable {
  std::map<uint32_t, AudioFileState> files;  // handle (a static data cell) -> file
};

}  // namespace vh
