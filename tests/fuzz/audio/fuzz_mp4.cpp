// The MP4 reader over arbitrary bytes: never more samples than the file has bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/frameworks/movie/mp4.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto r = vh::media_mp4_parse(std::span(data, size));
  if (auto* m = std::get_if<vh::MovieFile>(&r))
    for (const auto& t : m->tracks)
      if (t.samples.size() > size) __builtin_trap();
  return 0;
}
