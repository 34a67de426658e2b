// The MP4 and QuickTime container reader: a whole movie file in memory becomes its tracks, each
// with its handler, first sample description, time scales, first non-empty edit and sample list.
// Host-only (bytes in, records out), so the audio file reader, the movie player, the unit tests
// and the fuzz target call it directly. Also the AAC configuration of a magic cookie.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace vh {

struct MovieEdit {
  uint64_t segment_duration = 0;  // movie time-scale units
  uint64_t media_time = 0;        // media time-scale units
};

struct MovieSample {
  uint64_t offset = 0;  // from the start of the file; not checked against its length
  uint64_t decode_time = 0;
  int64_t presentation_time = 0;
  uint32_t size = 0;
  bool sync = true;
};

struct MovieTrack {
  uint32_t handler = 0;  // 'vide', 'soun', ...
  uint32_t fourcc = 0;   // first sample-description entry
  uint32_t media_timescale = 0;
  uint32_t movie_timescale = 1;
  uint16_t width = 0, height = 0;
  uint32_t channels = 0;
  uint32_t sample_rate = 0;
  std::vector<uint8_t> config;  // avcC payload; the DecoderSpecificInfo of the esds (mp4a, mp4v)
  std::vector<uint8_t> esds;    // the esds payload after its version and flags
  std::optional<MovieEdit> edit;
  std::vector<MovieSample> samples;
};

struct MovieFile {
  std::vector<MovieTrack> tracks;
};

// A track never lists more samples than this, nor more than the file has bytes.
constexpr uint64_t kMovieMaxSamplesPerTrack = 16777216;

struct Mp4Atom {
  uint32_t type = 0;
  std::span<const uint8_t> payload;
};
// The atoms lying back to back in the range; a truncated or malformed one ends the list.
std::vector<Mp4Atom> audio_mp4_atoms(std::span<const uint8_t> range);
// The payload of the first "esds" atom found depth-first, at any nesting.
std::optional<std::span<const uint8_t>> audio_mp4_find_esds(std::span<const uint8_t> range);

// The movie's tracks, or "movie file has no moov atom".
std::variant<MovieFile, std::string> audio_mp4_parse(std::span<const uint8_t> file);

// The AudioSpecificConfig an AAC decoder needs, from a magic cookie (a raw config or an
// ES_Descriptor); none when nothing can be read.
std::optional<std::vector<uint8_t>> audio_aac_config_from_cookie(std::span<const uint8_t> cookie);

}  // namespace vh
