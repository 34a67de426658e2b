// The MPEG-4 elementary-stream descriptor walk over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/audio/formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto info = vh::audio_esds_decoder_specific_info(std::span(data, size));
  if (info && info->size() > size) __builtin_trap();
  return 0;
}
