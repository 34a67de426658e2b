// A movie's AAC sound track decoded whole into one stereo mixer sound, before playback starts.
#pragma once
#include <span>
#include <string>
#include <variant>

#include "runtime/audio/mixer/mixer.h"
#include "runtime/audio/mp4.h"

namespace vh {

// At most this many decoded floats (1 GiB, about 46 minutes of 48 kHz stereo) per track.
constexpr size_t kMovieMaxSoundValues = size_t(1) << 28;

// The track's samples read from `file` and decoded, or the failure as a text.
std::variant<MixerSound, std::string> media_movie_decode_sound(const MovieTrack& track, std::span<const uint8_t> file);

// The four bytes of a fourcc as text, invalid UTF-8 as U+FFFD.
std::string media_fourcc_text(uint32_t fourcc);

// Whether offset..offset+size lies inside a file of `file_size` bytes, without overflow.
inline bool media_sample_inside(const MovieSample& s, uint64_t file_size) {
  return s.offset <= file_size && s.size <= file_size - s.offset;
}

}  // namespace vh
