// Our own MPEG-4 Part 2 video reader: the pictures of one "mp4v" track in presentation order,
// decoded from the track's own samples, the end answered until it is repositioned, positioning in
// seconds. The codec library sits behind an opaque record; only the .cpp includes it.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "runtime/audio/mp4.h"

namespace vh {

struct NativeVideoCodec;  // native_video.cpp
struct NativeVideoCodecDeleter {
  void operator()(NativeVideoCodec* c) const;
};

struct NativeVideoReader {
  std::unique_ptr<NativeVideoCodec, NativeVideoCodecDeleter> codec;
  std::vector<MovieSample> samples;
  double timescale = 0;
  uint64_t next_sample = 0;  // the next sample to feed, in decode order
  bool draining = false;     // every sample fed and the end signalled
  uint32_t width = 0, height = 0;  // of the last picture
};

std::variant<std::unique_ptr<NativeVideoReader>, std::string> media_native_video_open(const MovieTrack& track,
                                                                                      std::span<const uint8_t> file);
// True with a picture in `rgba`, false at the end (again and again until a seek), or an error text.
std::variant<bool, std::string> media_native_video_read_frame(NativeVideoReader& r, std::span<const uint8_t> file,
                                                              std::vector<uint8_t>& rgba);
// Resumes at the last sync sample at or before max(seconds, 0).
void media_native_video_seek(NativeVideoReader& r, double seconds);

}  // namespace vh
