#include "runtime/media/nativevideo/native_video.h"

#include <algorithm>
#include <cstring>

#include "host/codec_library.h"

#include "runtime/media/movie/sound.h"
#include "runtime/media/movie/video.h"

namespace vh {

namespace {

// The library, loaded: every path below runs after the decoder was made with it.
const CodecLibrary& av() { return *host_codec_library(); }

}  // namespace

struct NativeVideoCodec {
  AVCodecContext* ctx = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  ~NativeVideoCodec() {
    av().av_frame_free(&frame);
    av().av_packet_free(&packet);
    av().avcodec_free_context(&ctx);
  }
};

void NativeVideoCodecDeleter::operator()(NativeVideoCodec* c) const { delete c; }

namespace {

constexpr size_t kMaxConfigBytes = size_t(1) << 20;

std::string failure(const char* step, int err) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av().av_strerror(err, buf, sizeof buf);
  return std::string("MPEG-4 video ") + step + ": " + buf;
}

}  // namespace

std::variant<std::unique_ptr<NativeVideoReader>, std::string> media_native_video_open(const MovieTrack& track,
                                                                                      std::span<const uint8_t>) {
  if (!host_codec_library()) {
    std::string text = "MPEG-4 video decoder: ";
    return text += kCodecLibraryMissing;
  }
  av().av_log_set_level(AV_LOG_QUIET);
  const AVCodec* codec = av().avcodec_find_decoder(AV_CODEC_ID_MPEG4);
  if (!codec) return failure("decoder", AVERROR_DECODER_NOT_FOUND);
  auto r = std::make_unique<NativeVideoReader>();
  r->codec.reset(new NativeVideoCodec);
  NativeVideoCodec& c = *r->codec;
  c.ctx = av().avcodec_alloc_context3(codec);
  c.packet = av().av_packet_alloc();
  c.frame = av().av_frame_alloc();
  if (!c.ctx || !c.packet || !c.frame) return failure("decoder", AVERROR(ENOMEM));
  if (track.config.size() > kMaxConfigBytes) return failure("decoder", AVERROR_INVALIDDATA);
  if (!track.config.empty()) {
    // The library reads up to its padding size past the end of the configuration.
    c.ctx->extradata = static_cast<uint8_t*>(av().av_mallocz(track.config.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!c.ctx->extradata) return failure("decoder", AVERROR(ENOMEM));
    std::memcpy(c.ctx->extradata, track.config.data(), track.config.size());
    c.ctx->extradata_size = static_cast<int>(track.config.size());
  }
  c.ctx->thread_count = 1;
  if (int err = av().avcodec_open2(c.ctx, codec, nullptr); err < 0) return failure("open", err);
  r->samples = track.samples;
  r->timescale = track.media_timescale;
  r->width = track.width;
  r->height = track.height;
  return r;
}

std::variant<bool, std::string> media_native_video_read_frame(NativeVideoReader& r, std::span<const uint8_t> file,
                                                              std::vector<uint8_t>& rgba) {
  NativeVideoCodec& c = *r.codec;
  for (;;) {
    int err = av().avcodec_receive_frame(c.ctx, c.frame);
    if (err == 0) {
      const AVFrame* f = c.frame;
      if (f->format != AV_PIX_FMT_YUV420P && f->format != AV_PIX_FMT_YUVJ420P) {
        av().av_frame_unref(c.frame);
        return failure("decode", AVERROR_PATCHWELCOME);
      }
      const YuvPicture p{f->data[0], f->data[1], f->data[2], f->linesize[0], f->linesize[1],
                         static_cast<uint32_t>(f->width), static_cast<uint32_t>(f->height)};
      auto e = media_yuv_to_rgba(p, rgba);
      av().av_frame_unref(c.frame);
      if (e) return *e;
      r.width = p.width;
      r.height = p.height;
      return true;
    }
    if (err == AVERROR_EOF) return false;
    // A broken picture is concealed like a refused packet: go on with the next sample.
    if (err != AVERROR(EAGAIN) && err != AVERROR_INVALIDDATA) return failure("decode", err);
    if (r.next_sample >= r.samples.size()) {
      if (r.draining) return false;
      r.draining = true;
      if ((err = av().avcodec_send_packet(c.ctx, nullptr)) < 0 && err != AVERROR_EOF) return failure("decode", err);
      continue;
    }
    const MovieSample& s = r.samples[r.next_sample++];
    if (!media_sample_inside(s, file.size())) return std::string("movie sample lies outside the file");
    if (s.size == 0 || s.size > static_cast<uint32_t>(INT32_MAX - AV_INPUT_BUFFER_PADDING_SIZE)) continue;
    // A padded copy: the library reads past the end of a packet.
    av().av_packet_unref(c.packet);
    if (av().av_new_packet(c.packet, static_cast<int>(s.size)) < 0) return failure("decode", AVERROR(ENOMEM));
    std::memcpy(c.packet->data, file.data() + s.offset, s.size);
    err = av().avcodec_send_packet(c.ctx, c.packet);
    av().av_packet_unref(c.packet);
    if (err < 0 && err != AVERROR_INVALIDDATA) return failure("decode", err);  // invalid data: dropped
  }
}

void media_native_video_seek(NativeVideoReader& r, double seconds) {
  av().avcodec_flush_buffers(r.codec->ctx);
  r.draining = false;
  r.next_sample = media_video_seek_choice(r.samples, r.timescale, std::max(seconds, 0.0)).index;
}

}  // namespace vh
