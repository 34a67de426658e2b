/*
 * Turns a movie's AAC track into interleaved stereo floats in memory. Each track sample is
 * bounds-checked, cut out of the file and fed to the decoder, whose sink callback appends the
 * frames; an empty packet at the end drains the decoder. The first failure comes back as text and
 * the frames decoded so far are dropped.
 */
#include "runtime/media/movie/sound.h"

#include <algorithm>
#include <optional>

#include "host/audio_codec.h"
#include "common/text.h"

namespace vh {

std::string media_fourcc_text(uint32_t fourcc) {
  const char b[4] = {char(fourcc >> 24), char(fourcc >> 16), char(fourcc >> 8), char(fourcc)};
  return utf8_lossy(std::string_view(b, 4));
}

std::variant<MixerSound, std::string> media_movie_decode_sound(const MovieTrack& track, std::span<const uint8_t> file) {
  if (track.fourcc != 0x6D703461)  // 'mp4a'
    return "unsupported movie audio codec " + media_fourcc_text(track.fourcc);
  AudioCodecParams params;
  params.codec = AudioCodec::aac;
  params.sample_rate = track.sample_rate ? track.sample_rate : 1;
  params.extra = track.config;
  auto made = AudioDecoder::create(params);
  if (auto* text = std::get_if<std::string>(&made)) return "AAC decoder: " + *text;
  AudioDecoder& decoder = *std::get<std::unique_ptr<AudioDecoder>>(made);

  MixerSound out;
  out.sample_rate = params.sample_rate;
  out.mono = track.channels == 1;
  bool too_long = false;
  const AudioBlockSink sink = [&](const float* v, size_t frames, int channels, int rate) {
    if (rate > 0) out.sample_rate = static_cast<uint32_t>(rate);
    const size_t c = static_cast<size_t>(std::max(channels, 1));
    // Each frame adds two floats, so the room left is halved; comparing this way cannot overflow,
    // as the size never passes the cap.
    if (frames > (kMovieMaxSoundValues - out.samples.size()) / 2) {
      too_long = true;
      return;
    }
    for (size_t i = 0; i < frames; ++i) {
      out.samples.push_back(v[i * c]);
      // Mono is doubled into both sides; channels past the second are dropped.
      out.samples.push_back(v[i * c + (c > 1 ? 1 : 0)]);
    }
  };
  auto feed = [&](std::span<const uint8_t> packet) -> std::optional<std::string> {
    auto err = decoder.decode(packet, sink);
    // The sink cannot return an error, so its flag is checked after each packet.
    if (too_long) return std::string("movie audio track is too long");
    if (err && !err->invalid_data) return "AAC decode: " + err->text;
    return std::nullopt;  // a malformed packet is skipped
  };
  for (const MovieSample& s : track.samples) {
    if (!media_sample_inside(s, file.size())) return std::string("movie audio sample lies outside the file");
    if (s.size == 0) continue;  // an empty packet would end the stream
    if (auto e = feed(file.subspan(s.offset, s.size))) return *e;
  }
  if (!track.samples.empty())
    if (auto e = feed({})) return *e;  // a frame the decoder still holds
  return out;
}

}  // namespace vh
