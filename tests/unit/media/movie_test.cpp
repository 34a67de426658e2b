// The movie sound track, the video decoder's pieces and both video back ends over generated movies.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "runtime/media/movie/sound.h"
#include "runtime/media/movie/video.h"

namespace vh {
namespace {

using Bytes = std::vector<uint8_t>;

// A file that won't open is recorded as a failure, yet the function still returns, with empty
// bytes, because a gtest ASSERT can't be used in a function that returns a value.
Bytes fixture(const char* name) {
  std::ifstream in(std::string(VH_AUDIO_FIXTURES_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A parse error or a movie without tracks gives a default MovieTrack, so the caller meets its
// failure in its own checks and never indexes an empty list.
MovieTrack first_track(const Bytes& file) {
  auto r = audio_mp4_parse(file);
  EXPECT_TRUE(std::holds_alternative<MovieFile>(r));
  auto* m = std::get_if<MovieFile>(&r);
  return m && !m->tracks.empty() ? m->tracks[0] : MovieTrack{};
}

// Times are in ticks of whatever timescale the caller passes along; the offset keeps its default,
// since these samples are never read from a file.
MovieSample at(int64_t pts, bool sync = true) {
  MovieSample s;
  s.presentation_time = pts;
  s.sync = sync;
  s.size = 1;
  return s;
}

TEST(MovieVideoPieces, AvcConfigRecord) {
  // Five bytes end just before the sixth, which holds the count of SPS entries.
  const Bytes five{1, 66, 0, 30, 0xFF};
  EXPECT_EQ(std::get<std::string>(media_avcc_parse(five)), "bad avcC");
  // Two SPS announced, the second's length running past the end.
  const Bytes short_sps{1, 66, 0, 30, 0xFF, 0xE2, 0, 2, 0x67, 1, 0, 9, 0x67};
  EXPECT_EQ(std::get<std::string>(media_avcc_parse(short_sps)), "bad avcC");
  // The low two bits of 0xFD are 1, so lengths take 1 + 1 = 2 bytes. 0xE1 announces one SPS of 2
  // bytes (0x67, 1), then comes one PPS of 1 byte (0x68). The trailing 9, 9 must be ignored, and
  // each set comes out behind a four-byte start code.
  const Bytes good{1, 66, 0, 30, 0xFD, 0xE1, 0, 2, 0x67, 1, 1, 0, 1, 0x68, 9, 9};
  auto cfg = std::get<AvcConfig>(media_avcc_parse(good));
  EXPECT_EQ(cfg.nal_length_size, 2u);
  EXPECT_EQ(cfg.parameter_sets, (Bytes{0, 0, 0, 1, 0x67, 1, 0, 0, 0, 1, 0x68}));
}

TEST(MovieVideoPieces, AnnexBConversion) {
  // Two units, 4 + 10 and 4 + 20 bytes, make 38. A four-byte length is replaced by a four-byte
  // start code, so the size doesn't change and the second start code stands at 14.
  Bytes s{0, 0, 0, 10};
  s.resize(14, 0xAA);
  s.insert(s.end(), {0, 0, 0, 20});
  s.resize(38, 0xBB);
  EXPECT_EQ(media_annexb_from_sample(s, 4).size(), 38u);
  s.insert(s.end(), {0, 0, 0, 50, 1, 2});  // a last unit that does not fit is dropped
  const Bytes out = media_annexb_from_sample(s, 4);
  ASSERT_EQ(out.size(), 38u);
  EXPECT_EQ(Bytes(out.begin() + 14, out.begin() + 18), (Bytes{0, 0, 0, 1}));
}

TEST(MovieVideoPieces, TimesDurationsAndSeeks) {
  // Reordered presentation times: ascending from 0.
  EXPECT_EQ(media_video_frame_times({at(3000), at(1000), at(2000)}, 1000), (std::vector<double>{0, 1, 2}));

  // A lone sample lasts 0, while three samples at 0, 1 and 2 s last 3 s: the last frame counts
  // with a length of its own.
  VideoDecoder d;
  d.timescale = 1;
  d.samples = {at(0)};
  EXPECT_EQ(media_video_duration(d), 0);
  d.samples = {at(0), at(1), at(2)};
  EXPECT_EQ(media_video_duration(d), 3);

  // Sync samples at 0, 5 and 10 s among eleven.
  std::vector<MovieSample> s;
  for (int i = 0; i <= 10; ++i) s.push_back(at(i, i % 5 == 0));
  // 7.3 goes back to the sync sample at 5. A target before the start gives the first sample, and
  // so does NaN, for which every ordered comparison is false. 10 - 1e-10 must still choose 10, so
  // a rounding error in the target doesn't throw the seek back to 5.
  struct Case { double target; size_t index; double time; } cases[] = {{7.3, 5, 5}, {-1, 0, 0}, {10 - 1e-10, 10, 10}, {NAN, 0, 0}};
  for (auto c : cases) {
    auto got = media_video_seek_choice(s, 1, c.target);
    EXPECT_EQ(got.index, c.index) << c.target;
    EXPECT_EQ(got.time, c.time) << c.target;
  }
}

TEST(MovieVideoPieces, ColourConversionFollowsTheFormula) {
  for (auto [y, u, v] : std::initializer_list<std::array<uint8_t, 3>>{{16, 128, 128}, {235, 128, 128}, {81, 90, 240},
                                                                       {0, 0, 0}, {255, 255, 255}, {128, 30, 200}}) {
    // Six columns: four at once and two one by one.
    const uint8_t Y[12] = {y, y, y, y, y, y, y, y, y, y, y, y}, U[3] = {u, u, u}, V[3] = {v, v, v};
    // Starts with the wrong size and stale content, so the conversion has to resize it to 6 * 2 *
    // 4 = 48 bytes and overwrite it all.
    std::vector<uint8_t> rgba(3, 7);
    ASSERT_FALSE(media_yuv_to_rgba({Y, U, V, 6, 3, 6, 2}, rgba));
    ASSERT_EQ(rgba.size(), 48u);
    // For 81, 90, 240, c is about 75.68 and red 75.68 + 178.75 = 254.44, stored as 254: the cast
    // drops the fraction. Green and blue fall just below 0 and are clamped to 0.
    const float c = 1.1643835f * (float(y) - 16), du = float(u) - 128, dv = float(v) - 128;
    auto clip = [](float x) { return uint8_t(std::clamp(x, 0.0f, 255.0f)); };
    const uint8_t want[4] = {clip(c + 1.5960267f * dv), clip(c - 0.39176223f * du - 0.81296754f * dv),
                             clip(c + 2.017232f * du), 255};
    for (int i = 0; i < 48; ++i) EXPECT_EQ(rgba[i], want[i % 4]) << int(y) << "," << int(u) << "," << int(v);
  }
  // Every pixel its own luma and every pair its own chroma: each lane of the four-at-once form.
  uint8_t Y[18], U[5], V[5];
  // Nine columns are two groups of four and one left over, and the odd width needs five chroma
  // samples, the last serving column 8 alone. Both rows share the one chroma row. Luma wraps on
  // purpose: i = 7 gives 270, stored as 14.
  for (int i = 0; i < 18; ++i) Y[i] = uint8_t(i * 37 + 11);
  for (int i = 0; i < 5; ++i) U[i] = uint8_t(i * 53 + 7), V[i] = uint8_t(250 - i * 41);
  std::vector<uint8_t> mixed;
  ASSERT_FALSE(media_yuv_to_rgba({Y, U, V, 9, 5, 9, 2}, mixed));
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 9; ++col) {
      const float c = 1.1643835f * (float(Y[row * 9 + col]) - 16), du = float(U[col / 2]) - 128, dv = float(V[col / 2]) - 128;
      auto clip = [](float x) { return uint8_t(std::clamp(x, 0.0f, 255.0f)); };
      const uint8_t* got = &mixed[4 * (row * 9 + col)];
      EXPECT_EQ(got[0], clip(c + 1.5960267f * dv)) << row << "," << col;
      EXPECT_EQ(got[1], clip(c - 0.39176223f * du - 0.81296754f * dv)) << row << "," << col;
      EXPECT_EQ(got[2], clip(c + 2.017232f * du)) << row << "," << col;
      EXPECT_EQ(got[3], 255);
    }
  std::vector<uint8_t> rgba;
  // One byte stands for all three planes, so the size must be refused before any pixel is read.
  // The picture is one column wider than 4096 by 4096.
  const uint8_t px[1] = {0};
  EXPECT_EQ(*media_yuv_to_rgba({px, px, px, 0, 0, 4097, 4096}, rgba), "movie picture is too large");
  EXPECT_TRUE(rgba.empty());
}

TEST(MovieSound, DecodesAacTracks) {
  struct Case { const char* file; uint32_t rate; bool mono; } cases[] = {
      {"tone.m4a", 44100, false}, {"tone_mono.m4a", 44100, true}, {"tone_51.m4a", 48000, false}};
  for (auto c : cases) {
    const Bytes file = fixture(c.file);
    const MovieTrack t = first_track(file);
    auto r = media_movie_decode_sound(t, file);
    // The text after << is evaluated only when the assertion fails; otherwise std::get of the
    // string would throw on a successful result.
    ASSERT_TRUE(std::holds_alternative<MixerSound>(r)) << c.file << ": " << std::get<std::string>(r);
    const MixerSound& s = std::get<MixerSound>(r);
    EXPECT_EQ(s.sample_rate, c.rate) << c.file;
    EXPECT_EQ(s.mono, c.mono) << c.file;
    // Every packet's 1,024 frames, the one the decoder still held included.
    EXPECT_EQ(s.frames(), t.samples.size() * 1024) << c.file;
    float peak = 0;
    // Samples are interleaved in pairs, so 2 * i is the first channel of frame i. The peak rules
    // out a decode of the right length that is silent.
    for (size_t i = 0; i < s.frames(); ++i) peak = std::max(peak, std::fabs(s.samples[2 * i]));
    EXPECT_GT(peak, 0.3f) << c.file;
    // A mono track is still stored as pairs, with the same value in both channels.
    if (c.mono) {
      for (size_t i = 0; i < s.frames(); ++i) ASSERT_EQ(s.samples[2 * i], s.samples[2 * i + 1]);
    }
  }
}

TEST(MovieSound, EdgesAndErrors) {
  const Bytes file = fixture("tone.m4a");
  const MovieTrack good = first_track(file);
  const size_t frames = std::get<MixerSound>(media_movie_decode_sound(good, file)).frames();

  MovieTrack t = good;
  t.sample_rate = 0;  // the decoder is made at rate 1; the output takes the stream's
  EXPECT_EQ(std::get<MixerSound>(media_movie_decode_sound(t, file)).sample_rate, 44100u);

  t = good;
  // No packets is a success with no samples, and the rate is still reported.
  t.samples.clear();
  auto empty = std::get<MixerSound>(media_movie_decode_sound(t, file));
  EXPECT_TRUE(empty.samples.empty());
  EXPECT_EQ(empty.sample_rate, 44100u);

  t = good;
  // Three bytes from two before the end run one byte past it.
  t.samples.push_back({file.size() - 2, 0, 0, 3, true});
  EXPECT_EQ(std::get<std::string>(media_movie_decode_sound(t, file)), "movie audio sample lies outside the file");
  // Here offset plus size wraps round to 1, which a plain comparison of the sum with the file size
  // would let through.
  t.samples.back() = {UINT64_MAX - 1, 0, 0, 3, true};
  EXPECT_EQ(std::get<std::string>(media_movie_decode_sound(t, file)), "movie audio sample lies outside the file");

  // A corrupted packet in the middle: skipped, the rest follows on.
  t = good;
  t.samples[t.samples.size() / 2].size = 3;  // a packet cut short
  auto r = media_movie_decode_sound(t, file);
  ASSERT_TRUE(std::holds_alternative<MixerSound>(r)) << std::get<std::string>(r);
  // Only the cut packet's 1,024 frames are lost.
  EXPECT_EQ(std::get<MixerSound>(r).frames(), frames - 1024);

  t = good;
  t.fourcc = 0x616C6163;  // alac
  EXPECT_EQ(std::get<std::string>(media_movie_decode_sound(t, file)), "unsupported movie audio codec alac");
  // 0xFF can't stand in UTF-8, so the message carries U+FFFD in its place, while the zero byte is
  // kept. The expected text is joined from pieces because a "c" straight after \xBD would be read
  // as another hex digit.
  t.fourcc = 0x61FF6300;
  EXPECT_EQ(std::get<std::string>(media_movie_decode_sound(t, file)),
            std::string("unsupported movie audio codec a\xEF\xBF\xBD") + "c" + std::string(1, '\0'));
}

// The Y, U, V of frame i in the generated movies, through the conversion.
std::array<int, 3> expected_colour(int frame) {
  // The colours repeat every five frames, so frames 0 and 5 look alike.
  static const uint8_t yuv[5][3] = {{81, 90, 240}, {145, 54, 34}, {41, 240, 110}, {235, 128, 128}, {16, 128, 128}};
  const uint8_t* c = yuv[frame % 5];
  std::vector<uint8_t> rgba;
  media_yuv_to_rgba({&c[0], &c[1], &c[2], 0, 0, 1, 1}, rgba);
  return {rgba[0], rgba[1], rgba[2]};
}

// A failed ASSERT leaves only this helper; the calling test carries on.
void expect_picture(const std::vector<uint8_t>& rgba, int frame, const char* file) {
  ASSERT_EQ(rgba.size(), 64u * 48 * 4) << file;
  const auto want = expected_colour(frame);
  // The first, middle and last pixels are compared, with a tolerance of 3 because the coding is
  // lossy.
  for (size_t px : {size_t(0), size_t(64 * 24 + 32), size_t(64 * 48 - 1)})
    for (int ch = 0; ch < 3; ++ch)
      EXPECT_NEAR(rgba[px * 4 + ch], want[ch], 3) << file << " frame " << frame << " pixel " << px << " channel " << ch;
}

TEST(MovieVideo, BothBackEndsDecodeSeekAndEnd) {
  for (const char* name : {"colours_h264.mp4", "colours_mpeg4.mp4"}) {
    const Bytes file = fixture(name);
    auto opened = media_video_decoder_open(first_track(file), file);
    ASSERT_TRUE(std::holds_alternative<VideoDecoder>(opened)) << name << ": " << std::get<std::string>(opened);
    VideoDecoder& d = std::get<VideoDecoder>(opened);
    EXPECT_EQ(d.frame_times.size(), 10u);
    EXPECT_DOUBLE_EQ(media_video_duration(d), 10.0);
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 10; ++i) {
      auto r = media_video_next_frame(d, file, rgba);
      ASSERT_TRUE(std::holds_alternative<bool>(r)) << name << " frame " << i << ": " << std::get<std::string>(r);
      ASSERT_TRUE(std::get<bool>(r)) << name << " frame " << i;
      expect_picture(rgba, i, name);
    }
    // Reading past the end is no error: each call returns false and next_frame stays at 10.
    for (int again = 0; again < 3; ++again) {
      auto r = media_video_next_frame(d, file, rgba);
      ASSERT_TRUE(std::holds_alternative<bool>(r));
      EXPECT_FALSE(std::get<bool>(r)) << name;
      EXPECT_EQ(d.next_frame, 10u);
    }
    // Sync samples at 0 and 5 s: 7.3 s resumes at 5 s, a negative time at the start.
    ASSERT_FALSE(media_video_seek(d, 7.3));
    // The picture alone couldn't tell frame 5 from frame 0, so the position is checked as well.
    EXPECT_EQ(d.next_frame, 5u);
    ASSERT_TRUE(std::get<bool>(media_video_next_frame(d, file, rgba)));
    expect_picture(rgba, 5, name);
    ASSERT_FALSE(media_video_seek(d, -3));
    EXPECT_EQ(d.next_frame, 0u);
    ASSERT_TRUE(std::get<bool>(media_video_next_frame(d, file, rgba)));
    expect_picture(rgba, 0, name);
    EXPECT_EQ(d.width, 64u);
    EXPECT_EQ(d.height, 48u);
  }
}

TEST(MovieVideo, OpenAndSampleErrors) {
  const Bytes file = fixture("colours_h264.mp4");
  MovieTrack t = first_track(file);
  MovieTrack other = t;
  other.fourcc = 0x6A706567;  // jpeg
  EXPECT_EQ(std::get<std::string>(media_video_decoder_open(other, file)), "unsupported video codec jpeg");
  other = t;
  // Leaves the five-byte record that the parser refuses, and opening passes its error on.
  other.config.resize(5);
  EXPECT_EQ(std::get<std::string>(media_video_decoder_open(other, file)), "bad avcC");
  for (const char* name : {"colours_h264.mp4", "colours_mpeg4.mp4"}) {
    const Bytes f = fixture(name);
    MovieTrack bad = first_track(f);
    // Opening still succeeds, since the sample's range is checked only when its frame is decoded.
    bad.samples[0].offset = f.size();
    auto d = std::get<VideoDecoder>(media_video_decoder_open(bad, f));
    std::vector<uint8_t> rgba;
    EXPECT_EQ(std::get<std::string>(media_video_next_frame(d, f, rgba)), "movie sample lies outside the file") << name;
  }
}

}  // namespace
}  // namespace vh
