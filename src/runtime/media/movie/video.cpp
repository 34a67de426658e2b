/*
 * Opens a movie's video track and turns its samples into RGBA pictures. For avc1 the configuration
 * record gives the parameter sets and length size, and each sample is rewritten with start codes,
 * decoded and converted from YUV; mp4v goes to the native reader. A VideoDecoder carries the state
 * between calls: next_sample is what to decode next, next_frame the entry of frame_times the next
 * picture belongs to. Opening comes first, as it fills the tables and ends with a reset; a seek
 * resets too, then sets both positions.
 */
#include "runtime/media/movie/video.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <compare>
#include <cstring>
#include <limits>

#include "host/h264_library.h"
#include "runtime/media/movie/sound.h"
#include "runtime/media/nativevideo/native_video.h"

namespace vh {

// Owns the library's decoder. dec stays null until creation succeeds, so a half-made object can be
// destroyed; Uninitialize has to come before the library frees the decoder.
struct H264Decoder {
  ISVCDecoder* dec = nullptr;
  ~H264Decoder() {
    if (dec) {
      dec->Uninitialize();
      host_h264_library()->WelsDestroyDecoder(dec);
    }
  }
};

// Defaulted here because the header only forward-declares H264Decoder, and unique_ptr needs the
// complete type to destroy it.
VideoDecoder::VideoDecoder() = default;
VideoDecoder::VideoDecoder(VideoDecoder&&) noexcept = default;
VideoDecoder& VideoDecoder::operator=(VideoDecoder&&) noexcept = default;
VideoDecoder::~VideoDecoder() = default;

namespace {

constexpr uint32_t kAvc1 = 0x61766331, kMp4v = 0x6D703476;

// The library answers a set of state bits, not a text.
std::string state_text(long state) {
  static const std::pair<long, const char*> names[] = {
      {dsFramePending, "frame pending"},          {dsRefLost, "reference lost"},
      {dsBitstreamError, "bitstream error"},      {dsDepLayerLost, "dependent layer lost"},
      {dsNoParamSets, "no parameter sets"},       {dsDataErrorConcealed, "data error concealed"},
      {dsRefListNullPtrs, "reference list holds null pointers"}, {dsInvalidArgument, "invalid argument"},
      {dsInitialOptExpected, "initialisation expected"}, {dsOutOfMemory, "out of memory"},
      {dsDstBufNeedExpan, "destination buffer too small"}};
  std::string out;
  for (auto [bit, name] : names)
    if (state & bit) out += (out.empty() ? "" : ", ") + std::string(name);
  return out.empty() ? "state " + std::to_string(state) : out;
}

// Creates and initialises a library decoder, or tells why not. From make_unique on, each early
// return destroys the half-built decoder through ~H264Decoder.
std::variant<std::unique_ptr<H264Decoder>, std::string> h264_decoder_new() {
  const H264Library* lib = host_h264_library();
  if (!lib) {
    std::string text = "H.264 decoder: ";
    return text += kH264LibraryMissing;
  }
  auto d = std::make_unique<H264Decoder>();
  if (long rc = lib->WelsCreateDecoder(&d->dec); rc != 0 || !d->dec)
    return "H.264 decoder: cannot create a decoder (" + std::to_string(rc) + ")";
  int zero = 0;
  d->dec->SetOption(DECODER_OPTION_TRACE_LEVEL, &zero);
  SDecodingParam param{};
  param.sVideoProperty.eVideoBsType = VIDEO_BITSTREAM_AVC;
  if (long rc = d->dec->Initialize(&param); rc != 0) return "H.264 decoder: " + state_text(rc);
  d->dec->SetOption(DECODER_OPTION_TRACE_LEVEL, &zero);
  d->dec->SetOption(DECODER_OPTION_ERROR_CON_IDC, &zero);
  d->dec->SetOption(DECODER_OPTION_NUM_OF_THREADS, &zero);
  return d;
}

// Decoding state bits that mean failure (a pending frame is none).
bool failed(DECODING_STATE s) { return (s & ~dsFramePending) != 0; }

// Takes the picture size into d only after the conversion succeeded, so a refused picture leaves
// the old size. The stream's size replaces the one from the track.
VideoResult convert(const SBufferInfo& info, unsigned char* const planes[3], VideoDecoder& d, std::vector<uint8_t>& rgba) {
  const auto& b = info.UsrData.sSystemBuffer;
  if (b.iWidth < 0 || b.iHeight < 0) return std::string("movie picture is too large");
  const YuvPicture p{planes[0], planes[1], planes[2], b.iStride[0], b.iStride[1], uint32_t(b.iWidth), uint32_t(b.iHeight)};
  if (auto e = media_yuv_to_rgba(p, rgba)) return e;
  d.width = p.width;
  d.height = p.height;
  return std::nullopt;
}

// Subtracting as unsigned gives the right distance even where hi - lo would overflow int64_t; hi
// must not be below lo.
uint64_t span_units(int64_t hi, int64_t lo) { return static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo); }

}  // namespace

// Reads the avcC record: a length size, a list of SPS, then a list of PPS, each entry a 16-bit
// length and its bytes. An entry running past the end rejects the whole record; bytes after the
// PPS list are ignored.
std::variant<AvcConfig, std::string> media_avcc_parse(std::span<const uint8_t> a) {
  const std::string bad = "bad avcC";
  const uint64_t n = a.size();
  if (n < 6) return bad;
  AvcConfig out;
  // The low two bits hold the size minus one: 0xFF gives 4.
  out.nal_length_size = (a[4] & 3u) + 1;
  uint64_t at = 6;
  auto take = [&](uint64_t count) {
    for (uint64_t k = 0; k < count; ++k) {
      if (n - at < 2) return false;
      const uint64_t len = (uint64_t(a[at]) << 8) | a[at + 1];
      if (n - at - 2 < len) return false;
      out.parameter_sets.insert(out.parameter_sets.end(), {0, 0, 0, 1});
      out.parameter_sets.insert(out.parameter_sets.end(), a.begin() + at + 2, a.begin() + at + 2 + len);
      at += 2 + len;
    }
    return true;
  };
  // The SPS count is the low five bits: 0xE1 means one set.
  if (!take(a[5] & 0x1Fu)) return bad;
  if (at >= n) return bad;
  const uint64_t pps = a[at++];
  if (!take(pps)) return bad;
  return out;
}

// Replaces each length prefix by a start code: with a size of 2, 00 02 65 88 becomes 00 00 00 01
// 65 88. A unit cut short ends the walk and the units before it are kept; a length size of 0 gives
// an empty result.
std::vector<uint8_t> media_annexb_from_sample(std::span<const uint8_t> s, uint32_t nal_length_size) {
  std::vector<uint8_t> out;
  out.reserve(s.size() + 16);
  const uint64_t n = s.size(), k = nal_length_size;
  uint64_t at = 0;
  while (k > 0 && n - at >= k) {
    uint64_t len = 0;
    for (uint64_t i = 0; i < k; ++i) len = (len << 8) | s[at + i];
    if (n - at - k < len) break;
    out.insert(out.end(), {0, 0, 0, 1});
    out.insert(out.end(), s.begin() + at + k, s.begin() + at + k + len);
    at += k + len;
  }
  return out;
}

// Presentation times need not ascend in the sample list, so they are sorted, then shifted to start
// at 0. Units 100, 300, 200 at timescale 100 give 0, 1, 2.
std::vector<double> media_video_frame_times(const std::vector<MovieSample>& samples, double timescale) {
  std::vector<double> t;
  t.reserve(samples.size());
  for (const MovieSample& s : samples) t.push_back(static_cast<double>(s.presentation_time) / timescale);
  // A total order is needed because a timescale of 0 can give NaN, and a plain < on NaN breaks
  // what std::sort requires.
  std::sort(t.begin(), t.end(), [](double a, double b) { return std::strong_order(a, b) < 0; });
  if (!t.empty()) {
    const double first = t.front();
    for (double& v : t) v -= first;
  }
  return t;
}

// Times are taken relative to the earliest sample, in integer units before the division. With sync
// samples at 0, 60 and 120 units, timescale 30 and seconds 3, their times are 0, 2 and 4, so the
// second is chosen. When none qualifies, index stays 0.
VideoSeekChoice media_video_seek_choice(const std::vector<MovieSample>& samples, double timescale, double seconds) {
  VideoSeekChoice c;
  if (samples.empty()) return c;
  int64_t m = samples[0].presentation_time;
  for (const MovieSample& s : samples) m = std::min(m, s.presentation_time);
  auto time_of = [&](const MovieSample& s) { return static_cast<double>(span_units(s.presentation_time, m)) / timescale; };
  for (size_t i = 0; i < samples.size(); ++i)
    if (samples[i].sync && time_of(samples[i]) <= seconds + 1e-9) c.index = i;
  c.time = time_of(samples[c.index]);
  return c;
}

namespace {

// Clamping first keeps the conversion defined; the fraction is cut off, not rounded.
uint8_t channel(float x) { return static_cast<uint8_t>(std::clamp(x, 0.0f, 255.0f)); }

// Columns from `col` to the end of the row, one at a time.
void convert_tail(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out, uint32_t col, uint32_t width) {
  // Neighbouring columns share a chroma sample. With chroma at 128 only luma counts: 16 gives 0,
  // and 126 gives 1.1643835 * 110 = 128.08, stored as 128.
  for (; col < width; ++col) {
    const float c = 1.1643835f * (static_cast<float>(y[col]) - 16.0f);
    const float du = static_cast<float>(u[col / 2]) - 128.0f, dv = static_cast<float>(v[col / 2]) - 128.0f;
    out[4 * col] = channel(c + 1.5960267f * dv);
    out[4 * col + 1] = channel(c - 0.39176223f * du - 0.81296754f * dv);
    out[4 * col + 2] = channel(c + 2.017232f * du);
    out[4 * col + 3] = 255;
  }
}

}  // namespace

// Four pixels at a time with the same single-precision operations in the same order (products
// and sums are exactly rounded either way), so both forms give identical bytes.
VideoResult media_yuv_to_rgba(const YuvPicture& p, std::vector<uint8_t>& rgba) {
  const uint64_t pixels = uint64_t(p.width) * p.height;
  if (pixels > kMovieMaxPicturePixels) return std::string("movie picture is too large");
  rgba.resize(pixels * 4);
  for (uint32_t row = 0; row < p.height; ++row) {
    const uint8_t* y = p.y + static_cast<ptrdiff_t>(row) * p.y_stride;
    const uint8_t* u = p.u + static_cast<ptrdiff_t>(row / 2) * p.uv_stride;
    const uint8_t* v = p.v + static_cast<ptrdiff_t>(row / 2) * p.uv_stride;
    uint8_t* out = rgba.data() + uint64_t(row) * p.width * 4;
    uint32_t col = 0;
#if defined(__SSE2__)
    const __m128 k16 = _mm_set1_ps(16.0f), k128 = _mm_set1_ps(128.0f), lo = _mm_setzero_ps(), hi = _mm_set1_ps(255.0f);
    const __m128 ky = _mm_set1_ps(1.1643835f), krv = _mm_set1_ps(1.5960267f), kgu = _mm_set1_ps(0.39176223f),
                 kgv = _mm_set1_ps(0.81296754f), kbu = _mm_set1_ps(2.017232f);
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    // Runs while four whole pixels remain; at width 10 it converts columns 0 to 7 and convert_tail
    // does 8 and 9.
    for (; col + 4 <= p.width; col += 4) {
      int32_t four;
      std::memcpy(&four, y + col, 4);
      const __m128i y8 = _mm_cvtsi32_si128(four), zero = _mm_setzero_si128();
      const __m128 yy = _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(y8, zero), zero));
      const int u0 = u[col / 2], u1 = u[col / 2 + 1], v0 = v[col / 2], v1 = v[col / 2 + 1];
      const __m128 du = _mm_sub_ps(_mm_cvtepi32_ps(_mm_setr_epi32(u0, u0, u1, u1)), k128);
      const __m128 dv = _mm_sub_ps(_mm_cvtepi32_ps(_mm_setr_epi32(v0, v0, v1, v1)), k128);
      const __m128 c = _mm_mul_ps(ky, _mm_sub_ps(yy, k16));
      const __m128 r = _mm_add_ps(c, _mm_mul_ps(krv, dv));
      const __m128 g = _mm_sub_ps(_mm_sub_ps(c, _mm_mul_ps(kgu, du)), _mm_mul_ps(kgv, dv));
      const __m128 b = _mm_add_ps(c, _mm_mul_ps(kbu, du));
      auto clip = [&](__m128 x) { return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(x, lo), hi)); };
      // Red sits in the lowest byte, so on this little-endian target R=1, G=2, B=3 becomes
      // 0xFF030201 and is stored as 01 02 03 FF.
      const __m128i px = _mm_or_si128(_mm_or_si128(clip(r), _mm_slli_epi32(clip(g), 8)),
                                      _mm_or_si128(_mm_slli_epi32(clip(b), 16), alpha));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * col), px);
    }
#endif
    convert_tail(y, u, v, out, col, p.width);
  }
  return std::nullopt;
}

std::variant<VideoDecoder, std::string> media_video_decoder_open(const MovieTrack& track, std::span<const uint8_t> file) {
  VideoDecoder d;
  if (track.fourcc == kMp4v) {
    auto r = media_native_video_open(track, file);
    if (auto* e = std::get_if<std::string>(&r)) return *e;
    d.native = std::move(std::get<std::unique_ptr<NativeVideoReader>>(r));
  } else if (track.fourcc == kAvc1) {
    auto cfg = media_avcc_parse(track.config);
    if (auto* e = std::get_if<std::string>(&cfg)) return *e;
    d.parameter_sets = std::move(std::get<AvcConfig>(cfg).parameter_sets);
    d.nal_length_size = std::get<AvcConfig>(cfg).nal_length_size;
    auto h = h264_decoder_new();
    if (auto* e = std::get_if<std::string>(&h)) return *e;
    d.h264 = std::move(std::get<std::unique_ptr<H264Decoder>>(h));
  } else {
    return "unsupported video codec " + media_fourcc_text(track.fourcc);
  }
  d.timescale = track.media_timescale;
  d.frame_times = media_video_frame_times(track.samples, d.timescale);
  d.samples = track.samples;
  d.width = track.width;
  d.height = track.height;
  if (auto e = media_video_reset(d)) return *e;
  return d;
}

// Native pictures come straight from the reader. For avc1, samples are fed in list order until one
// yields a picture, so one call may consume several samples. At the end next_frame jumps to the
// size of frame_times, which stops callers that loop over due times.
std::variant<bool, std::string> media_video_next_frame(VideoDecoder& d, std::span<const uint8_t> file,
                                                       std::vector<uint8_t>& rgba) {
  if (d.native) {
    auto r = media_native_video_read_frame(*d.native, file, rgba);
    if (auto* e = std::get_if<std::string>(&r)) return *e;
    if (!std::get<bool>(r)) {
      d.next_frame = d.frame_times.size();
      return false;
    }
    d.width = d.native->width;
    d.height = d.native->height;
    ++d.next_sample;
    ++d.next_frame;
    return true;
  }
  if (!d.h264) return std::string("video decoder is missing");
  ISVCDecoder* dec = d.h264->dec;
  for (;;) {
    unsigned char* planes[3] = {};
    SBufferInfo info{};
    if (d.next_sample >= d.samples.size()) {
      int buffered = 0;
      dec->GetOption(DECODER_OPTION_NUM_OF_FRAMES_REMAINING_IN_BUFFER, &buffered);
      bool got = false;
      for (int i = 0; i < std::max(buffered, 1); ++i) {
        SBufferInfo more{};
        unsigned char* p[3] = {};
        const DECODING_STATE s = dec->FlushFrame(p, &more);
        if (failed(s)) return "H.264 flush: " + state_text(s);
        if (more.iBufferStatus == 1 && !got) {
          got = true;
          if (auto e = convert(more, p, d, rgba)) return *e;
        }
      }
      if (got) {
        ++d.next_frame;
        return true;
      }
      d.next_frame = d.frame_times.size();
      return false;
    }
    const MovieSample& s = d.samples[d.next_sample++];
    if (!media_sample_inside(s, file.size())) return std::string("movie sample lies outside the file");
    const std::vector<uint8_t> annexb = media_annexb_from_sample(file.subspan(s.offset, s.size), d.nal_length_size);
    if (annexb.empty() || annexb.size() > static_cast<size_t>(std::numeric_limits<int>::max())) continue;
    const DECODING_STATE st = dec->DecodeFrameNoDelay(annexb.data(), static_cast<int>(annexb.size()), planes, &info);
    if (failed(st)) return "H.264 decode: " + state_text(st);
    // The decoder took the sample but has no picture ready yet, so the next one is fed.
    if (info.iBufferStatus != 1) continue;
    if (auto e = convert(info, planes, d, rgba)) return *e;
    ++d.next_frame;
    return true;
  }
}

// The new H.264 decoder replaces the old one only after it accepted the parameter sets, so a
// failure leaves d as it was. next_sample and next_frame are not touched; media_video_seek sets
// them afterwards.
VideoResult media_video_reset(VideoDecoder& d) {
  if (d.native) {
    media_native_video_seek(*d.native, 0);
    return std::nullopt;
  }
  auto h = h264_decoder_new();
  if (auto* e = std::get_if<std::string>(&h)) return *e;
  auto fresh = std::move(std::get<std::unique_ptr<H264Decoder>>(h));
  if (!d.parameter_sets.empty() && d.parameter_sets.size() <= static_cast<size_t>(std::numeric_limits<int>::max())) {
    unsigned char* planes[3] = {};
    SBufferInfo info{};
    const DECODING_STATE st = fresh->dec->DecodeFrameNoDelay(d.parameter_sets.data(),
                                                             static_cast<int>(d.parameter_sets.size()), planes, &info);
    if (failed(st)) return "H.264 parameter sets: " + state_text(st);
  }
  d.h264 = std::move(fresh);
  return std::nullopt;
}

// Moves to the sync sample chosen for seconds, not to seconds itself; the pictures between have to
// be decoded by later calls. The reset drops references from the old position.
VideoResult media_video_seek(VideoDecoder& d, double seconds) {
  const VideoSeekChoice c = media_video_seek_choice(d.samples, d.timescale, seconds);
  if (auto e = media_video_reset(d)) return e;
  if (d.native) media_native_video_seek(*d.native, c.time);
  d.next_sample = c.index;
  d.next_frame = 0;
  // c.time is divided after an integer subtraction and frame_times before one, so rounding may
  // differ and 1e-9 absorbs it. With 30 pictures per second and a sync sample at 2 s, next_frame
  // becomes 60.
  for (size_t i = 0; i < d.frame_times.size(); ++i)
    if (d.frame_times[i] >= c.time - 1e-9) {
      d.next_frame = i;
      break;
    }
  return std::nullopt;
}

// Adds one average frame gap to the span so the last picture has its time: 31 samples spanning 1 s
// give 1 + 1/30 s. A single sample gives 0.
double media_video_duration(const VideoDecoder& d) {
  if (d.samples.empty()) return 0;
  int64_t lo = d.samples[0].presentation_time, hi = lo;
  for (const MovieSample& s : d.samples) {
    lo = std::min(lo, s.presentation_time);
    hi = std::max(hi, s.presentation_time);
  }
  const double span = static_cast<double>(span_units(hi, lo)) / d.timescale;
  return span + span / static_cast<double>(std::max<size_t>(d.samples.size() - 1, 1));
}

}  // namespace vh
