// Whole-file decoding of arbitrary bytes, with each extension hint chosen by the first byte.
#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/audio/formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kHints[] = {"", "wav", "mp3", "aac", "mp2", "caf"};
  if (size == 0) return 0;
  const char* hint = kHints[data[0] % 6];
  vh::audio_decode_file(std::span(data + 1, size - 1), hint);
  return 0;
}
