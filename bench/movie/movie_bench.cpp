// Movie figures: audio_mp4_parse of a movie of 100,000 samples (ms), the RGBA conversion of one
// 640 x 480 picture (ms), 640 x 480 H.264 pictures with the conversion against the H.264 library's
// decoding alone (ms per picture and ratio), and a minute of stereo AAC decoded whole (times
// faster than real time).
#include <wels/codec_api.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../bench_report.h"
#include "runtime/media/movie/sound.h"
#include "runtime/media/movie/video.h"

namespace {

using Bytes = std::vector<uint8_t>;

void be(Bytes& b, uint64_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
Bytes box(const char* type, const Bytes& payload) {
  Bytes b;
  be(b, payload.size() + 8, 4);
  b.insert(b.end(), type, type + 4);
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// One track of n one-byte samples, one per chunk, every tenth a sync sample.
Bytes big_movie(uint32_t n) {
  Bytes stsz, stco, stts, ctts, stss;
  be(stsz, 0, 8), be(stsz, n, 4);
  be(stco, 0, 4), be(stco, n, 4);
  be(stts, 0, 4), be(stts, 1, 4), be(stts, n, 4), be(stts, 1, 4);
  be(ctts, 0, 4), be(ctts, n, 4);
  be(stss, 0, 4), be(stss, n / 10, 4);
  for (uint32_t i = 0; i < n; ++i) {
    be(stsz, 1, 4);
    be(stco, i, 4);
    be(ctts, 1, 4), be(ctts, i % 3, 4);
    if (i % 10 == 0) be(stss, i + 1, 4);
  }
  Bytes stsc;
  be(stsc, 0, 4), be(stsc, 1, 4), be(stsc, 1, 4), be(stsc, 1, 4), be(stsc, 1, 4);
  Bytes hdlr(8, 0);
  hdlr.insert(hdlr.end(), {'v', 'i', 'd', 'e'});
  hdlr.resize(24, 0);
  const Bytes stbl = cat({box("stsc", stsc), box("stsz", stsz), box("stco", stco), box("stts", stts),
                          box("ctts", ctts), box("stss", stss)});
  const Bytes moov = box("moov", box("trak", box("mdia", cat({box("hdlr", hdlr), box("minf", box("stbl", stbl))}))));
  return cat({moov, box("mdat", Bytes(n, 0))});
}

// 640 x 480 H.264 of a moving textured gradient, an IDR picture every 30: the samples back to back.
struct Stream {
  vh::MovieTrack track;
  Bytes file;
  std::vector<Bytes> annexb;
};
Stream h264_stream(int frames) {
  constexpr int W = 640, H = 480;
  Stream s;
  ISVCEncoder* enc = nullptr;
  WelsCreateSVCEncoder(&enc);
  int quiet = WELS_LOG_QUIET;
  enc->SetOption(ENCODER_OPTION_TRACE_LEVEL, &quiet);
  SEncParamBase p{};
  p.iUsageType = CAMERA_VIDEO_REAL_TIME;
  p.fMaxFrameRate = 30;
  p.iPicWidth = W;
  p.iPicHeight = H;
  p.iTargetBitrate = 2000000;
  enc->Initialize(&p);
  std::vector<uint8_t> y(W * H), u(W * H / 4), v(W * H / 4);
  Bytes sps, pps;
  for (int f = 0; f < frames; ++f) {
    for (int r = 0; r < H; ++r)
      for (int c = 0; c < W; ++c) y[r * W + c] = static_cast<uint8_t>((c + r + 4 * f) ^ ((c * 7 + r * 13 + f * 5) & 63));
    std::fill(u.begin(), u.end(), static_cast<uint8_t>(90 + f));
    std::fill(v.begin(), v.end(), static_cast<uint8_t>(160 - f));
    SSourcePicture pic{};
    pic.iPicWidth = W;
    pic.iPicHeight = H;
    pic.iColorFormat = videoFormatI420;
    pic.iStride[0] = W;
    pic.iStride[1] = pic.iStride[2] = W / 2;
    pic.pData[0] = y.data(), pic.pData[1] = u.data(), pic.pData[2] = v.data();
    pic.uiTimeStamp = f * 33;
    if (f % 30 == 0) enc->ForceIntraFrame(true);
    SFrameBSInfo info{};
    enc->EncodeFrame(&pic, &info);
    vh::MovieSample sample;
    sample.offset = s.file.size();
    sample.decode_time = sample.presentation_time = f;
    sample.sync = info.eFrameType == videoFrameTypeIDR;
    Bytes annexb;
    for (int l = 0; l < info.iLayerNum; ++l) {
      const uint8_t* b = info.sLayerInfo[l].pBsBuf;
      for (int n = 0; n < info.sLayerInfo[l].iNalCount; ++n) {
        const int len = info.sLayerInfo[l].pNalLengthInByte[n], start = b[2] == 1 ? 3 : 4;
        const Bytes nal(b + start, b + len);
        b += len;
        annexb.insert(annexb.end(), {0, 0, 0, 1});
        annexb.insert(annexb.end(), nal.begin(), nal.end());
        const int type = nal[0] & 0x1F;
        if (type == 7 && sps.empty()) sps = nal;
        if (type == 8 && pps.empty()) pps = nal;
        be(s.file, nal.size(), 4);
        s.file.insert(s.file.end(), nal.begin(), nal.end());
      }
    }
    s.annexb.push_back(annexb);
    sample.size = static_cast<uint32_t>(s.file.size() - sample.offset);
    s.track.samples.push_back(sample);
  }
  enc->Uninitialize();
  WelsDestroySVCEncoder(enc);
  // Every IDR picture carries its parameter sets in band as well; the avcC holds the first ones.
  Bytes& c = s.track.config;
  c = {1, sps[1], sps[2], sps[3], 0xFF, 0xE1};
  be(c, sps.size(), 2);
  c.insert(c.end(), sps.begin(), sps.end());
  c.push_back(1);
  be(c, pps.size(), 2);
  c.insert(c.end(), pps.begin(), pps.end());
  s.track.fourcc = 0x61766331;
  s.track.handler = 0x76696465;
  s.track.media_timescale = 30;
  s.track.width = W;
  s.track.height = H;
  return s;
}

}  // namespace

int main() {
  using namespace vh;
  const Bytes movie = big_movie(100000);
  double parse = best_of(5, [&] {
    auto t0 = Clock::now();
    auto r = audio_mp4_parse(movie);
    asm volatile("" : : "r"(&r) : "memory");
    return seconds_since(t0);
  });
  report("movie.parse_100000_samples", parse * 1000, "ms");

  const int frames = 60;
  Stream s = h264_stream(frames);
  const double ours = best_of(3, [&] {
    auto opened = media_video_decoder_open(s.track, s.file);
    auto& d = std::get<VideoDecoder>(opened);
    std::vector<uint8_t> rgba;
    auto t0 = Clock::now();
    while (true) {
      auto r = media_video_next_frame(d, s.file, rgba);
      if (!std::holds_alternative<bool>(r) || !std::get<bool>(r)) break;
    }
    return seconds_since(t0);
  });
  const double library = best_of(3, [&] {
    ISVCDecoder* dec = nullptr;
    WelsCreateDecoder(&dec);
    SDecodingParam p{};
    p.sVideoProperty.eVideoBsType = VIDEO_BITSTREAM_AVC;
    dec->Initialize(&p);
    auto t0 = Clock::now();
    for (const Bytes& a : s.annexb) {
      unsigned char* planes[3] = {};
      SBufferInfo info{};
      dec->DecodeFrameNoDelay(a.data(), static_cast<int>(a.size()), planes, &info);
    }
    const double t = seconds_since(t0);
    dec->Uninitialize();
    WelsDestroyDecoder(dec);
    return t;
  });
  std::vector<uint8_t> y(640 * 480, 100), uv(320 * 240, 140), rgba;
  const double convert = best_of(5, [&] {
    auto t0 = Clock::now();
    for (int i = 0; i < 20; ++i) media_yuv_to_rgba({y.data(), uv.data(), uv.data(), 640, 320, 640, 480}, rgba);
    return seconds_since(t0) / 20;
  });
  report("movie.rgba_conversion_640x480", convert * 1000, "ms");
  report("movie.h264_640x480_ms_per_picture", ours / frames * 1000, "ms");
  report("movie.h264_with_conversion_vs_decoding_alone", ours / library, "x");

  std::ifstream in(std::string(VH_AUDIO_FIXTURES_DIR) + "/tone.m4a", std::ios::binary);
  const Bytes m4a((std::istreambuf_iterator<char>(in)), {});
  auto parsed = audio_mp4_parse(m4a);
  if (!std::holds_alternative<MovieFile>(parsed) || std::get<MovieFile>(parsed).tracks.empty()) {
    std::fprintf(stderr, "error: tone.m4a did not parse\n");
    return 1;
  }
  MovieTrack tone = std::get<MovieFile>(parsed).tracks[0];
  const std::vector<MovieSample> once = tone.samples;
  tone.samples.clear();
  while (tone.samples.size() * 1024 < 60 * 44100) tone.samples.insert(tone.samples.end(), once.begin(), once.end());
  const double seconds = static_cast<double>(tone.samples.size() * 1024) / 44100;
  const double aac = best_of(3, [&] {
    auto t0 = Clock::now();
    auto r = media_movie_decode_sound(tone, m4a);
    asm volatile("" : : "r"(&r) : "memory");
    return seconds_since(t0);
  });
  report("movie.aac_stereo_minute_times_real_time", seconds / aac, "x");
  return 0;
}
