// The decoder of one movie video track: RGBA pictures one call at a time, in presentation order,
// with the time each is due, the track's duration and seeking to a sync sample. H.264 ("avc1")
// is decoded from the track's samples by the H.264 library; MPEG-4 Part 2 ("mp4v") by our own
// reader in nativevideo. Host-only: bytes in, pictures out.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "runtime/audio/mp4.h"

namespace vh {

struct H264Decoder;       // video.cpp
struct NativeVideoReader;  // nativevideo/native_video.h

// Pictures larger than this many pixels are refused before a buffer is sized.
constexpr uint64_t kMovieMaxPicturePixels = uint64_t(1) << 24;

struct VideoDecoder {
  std::vector<uint8_t> parameter_sets;  // every SPS and PPS after a 00 00 00 01 start code
  std::vector<MovieSample> samples;
  std::vector<double> frame_times;  // seconds, ascending, the first 0
  std::unique_ptr<H264Decoder> h264;
  std::unique_ptr<NativeVideoReader> native;
  uint32_t nal_length_size = 4;
  double timescale = 0;
  uint64_t next_sample = 0;
  uint64_t next_frame = 0;
  uint32_t width = 0, height = 0;

  VideoDecoder();
  VideoDecoder(VideoDecoder&&) noexcept;
  VideoDecoder& operator=(VideoDecoder&&) noexcept;
  ~VideoDecoder();
};

using VideoResult = std::optional<std::string>;  // an error text, or none

std::variant<VideoDecoder, std::string> media_video_decoder_open(const MovieTrack& track, std::span<const uint8_t> file);
// True with a new picture in `rgba` (width × height × 4 bytes, rows from the top), false at the end.
std::variant<bool, std::string> media_video_next_frame(VideoDecoder& d, std::span<const uint8_t> file,
                                                       std::vector<uint8_t>& rgba);
VideoResult media_video_seek(VideoDecoder& d, double seconds);
VideoResult media_video_reset(VideoDecoder& d);
double media_video_duration(const VideoDecoder& d);

// The pieces, also used by the MPEG-4 reader, the fuzz targets and the tests.
struct AvcConfig {
  std::vector<uint8_t> parameter_sets;
  uint32_t nal_length_size = 4;
};
std::variant<AvcConfig, std::string> media_avcc_parse(std::span<const uint8_t> avcc);  // or "bad avcC"
std::vector<uint8_t> media_annexb_from_sample(std::span<const uint8_t> sample, uint32_t nal_length_size);
std::vector<double> media_video_frame_times(const std::vector<MovieSample>& samples, double timescale);
struct VideoSeekChoice {
  size_t index = 0;
  double time = 0;
};
// The last sync sample at or before `seconds` (+1e-9), times relative to the earliest sample.
VideoSeekChoice media_video_seek_choice(const std::vector<MovieSample>& samples, double timescale, double seconds);

// An I420 picture; chroma planes at half resolution (column / 2, row / 2).
struct YuvPicture {
  const uint8_t* y = nullptr;
  const uint8_t* u = nullptr;
  const uint8_t* v = nullptr;
  int y_stride = 0, uv_stride = 0;
  uint32_t width = 0, height = 0;
};
// Writes the picture as RGBA into `rgba` (resized to width × height × 4), or "movie picture is too large".
VideoResult media_yuv_to_rgba(const YuvPicture& p, std::vector<uint8_t>& rgba);

}  // namespace vh
