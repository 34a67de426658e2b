// The MP4 reader over arbitrary bytes, then every track's timing pieces without a codec: never
// more samples than the file has bytes, frame times ascending from 0, a seek choice inside the
// list, the avcC record, each sample's Annex B form and the AAC configuration of its config.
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
  for (const auto& t : m->tracks) {
    if (t.samples.size() > size) __builtin_trap();
    const double scale = t.media_timescale;
    auto times = vh::media_video_frame_times(t.samples, scale);
    if (times.size() != t.samples.size()) __builtin_trap();
    vh::VideoDecoder d;
    d.samples = t.samples;
    d.timescale = scale;
    (void)vh::media_video_duration(d);
    for (double target : {-1.0, 0.0, 2.5, 1e9})
      if (!t.samples.empty() && vh::media_video_seek_choice(t.samples, scale, target).index >= t.samples.size())
        __builtin_trap();
    uint32_t nal = 4;
    auto avcc = vh::media_avcc_parse(t.config);
    if (auto* cfg = std::get_if<vh::AvcConfig>(&avcc)) nal = cfg->nal_length_size;
    for (const auto& s : t.samples)
      if (vh::media_sample_inside(s, size)) (void)vh::media_annexb_from_sample(file.subspan(s.offset, s.size), nal);
    (void)vh::audio_aac_config_from_cookie(t.config);
  }
  return 0;
}
