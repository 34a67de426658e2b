// The audio file container parser over arbitrary bytes, then every packet read it allows.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/audio/audiofile/audiofile_props.h"
#include "runtime/audio/audiofile/parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto r = vh::audio_file_parse(std::vector<uint8_t>(data, data + size));
  if (auto* s = std::get_if<vh::AudioFileState>(&r)) {
    // The invariants the reads rely on: the data region and every table packet inside the bytes.
    if (s->data_offset > s->bytes.size() || s->data_size > s->bytes.size() - s->data_offset) __builtin_trap();
    auto read = vh::audio_file_packets(*s, 0, 0xFFFFFFFF, std::nullopt);
    uint64_t sum = 0;
    for (const auto& e : read.entries) sum += e.size;
    if (read.to < read.from || read.to > s->bytes.size()) __builtin_trap();
    (void)sum;
  }
  return 0;
}
