// The AudioFile interface's part of the Environment: the open files under their handles, and what
// the files made by the app keep beside their records until they are written out.
#pragma once
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/audio/audiofile/parser.h"

namespace vh {

// A file the app created (by URL or over its callbacks): its record's bytes are the audio data
// from offset 0, written out as the whole container at AudioFileOptimize and AudioFileClose.
struct AudioFileOutput {
  GuestAddr path = 0;  // the path string of a URL file, retained; 0 over callbacks
  GuestAddr client = 0, write_proc = 0, set_size_proc = 0;
  bool data_written = false;  // the format is fixed once audio has been written
};

struct AudioFileTable {
  std::map<uint32_t, AudioFileState> files;  // handle (a static data cell) -> file
  std::map<uint32_t, AudioFileOutput> outputs;
  // Per handle: user-data items by id, in their index order.
  std::map<uint32_t, std::map<uint32_t, std::vector<std::vector<uint8_t>>>> user_data;
};

}  // namespace vh
