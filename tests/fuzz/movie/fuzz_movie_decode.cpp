// Parsing, then decoding the first 16 samples of every track through both video back ends and the
// AAC path, so that the glue (padding, ranges, sizes) meets hostile streams.
#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/audio/mp4.h"
#include "runtime/media/movie/sound.h"
#include "runtime/media/movie/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  auto r = vh::audio_mp4_parse(file);
  auto* m = std::get_if<vh::MovieFile>(&r);
  if (!m) return 0;
  std::vector<uint8_t> rgba;
  for (vh::MovieTrack t : m->tracks) {
    if (t.samples.size() > 16) t.samples.resize(16);
    if (t.handler == 0x736F756E) {  // soun
      (void)vh::media_movie_decode_sound(t, file);
      continue;
    }
    // The track as each back end: its own fourcc, and the other one.
    for (uint32_t fourcc : {0x61766331u, 0x6D703476u}) {
      t.fourcc = fourcc;
      auto opened = vh::media_video_decoder_open(t, file);
      auto* d = std::get_if<vh::VideoDecoder>(&opened);
      if (!d) continue;
      for (int i = 0; i < 20; ++i) {
        auto got = vh::media_video_next_frame(*d, file, rgba);
        if (!std::holds_alternative<bool>(got) || !std::get<bool>(got)) break;
        if (rgba.size() != uint64_t(d->width) * d->height * 4) __builtin_trap();
      }
      (void)vh::media_video_seek(*d, 1.0);
    }
  }
  return 0;
}
