#include "host/audio_codec.h"

#include <cstring>

#include "host/codec_library.h"

namespace vh {

namespace {

// The library, loaded: every path below runs after a decoder or parser was made with it.
const CodecLibrary& av() { return *host_codec_library(); }

const char* decoder_name(AudioCodec c) {
  switch (c) {
    case AudioCodec::aac: return "aac";
    case AudioCodec::mp3: return "mp3float";
    case AudioCodec::mp2: return "mp2float";
    case AudioCodec::mp1: return "mp1float";
    case AudioCodec::adpcm_ima_wav: return "adpcm_ima_wav";
    case AudioCodec::adpcm_ms: return "adpcm_ms";
  }
  return "";
}

std::string error_text(int err) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av().av_strerror(err, buf, sizeof buf);
  return buf;
}

// One sample of any of the library's sample formats as a float.
float sample_at(const uint8_t* p, AVSampleFormat fmt) {
  switch (av().av_get_packed_sample_fmt(fmt)) {
    case AV_SAMPLE_FMT_U8: return (static_cast<int>(*p) - 128) / 128.0f;
    case AV_SAMPLE_FMT_S16: {
      int16_t v;
      std::memcpy(&v, p, 2);
      return v / 32768.0f;
    }
    case AV_SAMPLE_FMT_S32: {
      int32_t v;
      std::memcpy(&v, p, 4);
      return static_cast<float>(v / 2147483648.0);
    }
    case AV_SAMPLE_FMT_FLT: {
      float v;
      std::memcpy(&v, p, 4);
      return v;
    }
    case AV_SAMPLE_FMT_DBL: {
      double v;
      std::memcpy(&v, p, 8);
      return static_cast<float>(v);
    }
    default: return 0.0f;
  }
}

}  // namespace

struct AudioDecoderImpl {
  struct PacketDeleter {
    void operator()(AVPacket* p) const { av().av_packet_free(&p); }
  };
  struct FrameDeleter {
    void operator()(AVFrame* f) const { av().av_frame_free(&f); }
  };
  AVCodecContext* ctx = nullptr;
  std::unique_ptr<AVPacket, PacketDeleter> packet{av().av_packet_alloc()};
  std::unique_ptr<AVFrame, FrameDeleter> frame{av().av_frame_alloc()};
  std::vector<float> block;
  ~AudioDecoderImpl() { av().avcodec_free_context(&ctx); }
};

AudioDecoder::AudioDecoder(std::unique_ptr<AudioDecoderImpl> impl) : impl_(std::move(impl)) {}
AudioDecoder::~AudioDecoder() = default;

std::variant<std::unique_ptr<AudioDecoder>, std::string> AudioDecoder::create(const AudioCodecParams& p) {
  if (!host_codec_library()) return std::string(kCodecLibraryMissing);
  const AVCodec* codec = av().avcodec_find_decoder_by_name(decoder_name(p.codec));
  if (!codec) return std::string("no decoder ") + decoder_name(p.codec);
  auto impl = std::make_unique<AudioDecoderImpl>();
  if (!impl->packet || !impl->frame) return std::string("out of memory");
  impl->ctx = av().avcodec_alloc_context3(codec);
  if (!impl->ctx) return std::string("out of memory");
  AVCodecContext* ctx = impl->ctx;
  if (p.sample_rate > static_cast<uint32_t>(INT32_MAX) || p.channels > 64 ||
      p.block_align > static_cast<uint32_t>(INT32_MAX) || p.bits_per_coded_sample > 64 || p.extra.size() > (1u << 20))
    return std::string("codec parameters out of range");
  ctx->sample_rate = static_cast<int>(p.sample_rate);
  if (p.channels > 0) av().av_channel_layout_default(&ctx->ch_layout, static_cast<int>(p.channels));
  ctx->block_align = static_cast<int>(p.block_align);
  ctx->bits_per_coded_sample = static_cast<int>(p.bits_per_coded_sample);
  if (!p.extra.empty()) {
    ctx->extradata = static_cast<uint8_t*>(av().av_mallocz(p.extra.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!ctx->extradata) return std::string("out of memory");
    std::memcpy(ctx->extradata, p.extra.data(), p.extra.size());
    ctx->extradata_size = static_cast<int>(p.extra.size());
  }
  // One thread, and nothing printed: the app's data may be anything.
  ctx->thread_count = 1;
  av().av_log_set_level(AV_LOG_QUIET);
  const int err = av().avcodec_open2(ctx, codec, nullptr);
  if (err < 0) return error_text(err);
  return std::unique_ptr<AudioDecoder>(new AudioDecoder(std::move(impl)));
}

std::optional<AudioCodecError> AudioDecoder::decode(std::span<const uint8_t> data,
                                                    const AudioBlockSink& sink) {
  AudioDecoderImpl& d = *impl_;
  int err;
  if (data.empty()) {
    err = av().avcodec_send_packet(d.ctx, nullptr);
  } else {
    if (data.size() > static_cast<size_t>(INT32_MAX - AV_INPUT_BUFFER_PADDING_SIZE))
      return AudioCodecError{true, "packet too large"};
    av().av_packet_unref(d.packet.get());
    if (av().av_new_packet(d.packet.get(), static_cast<int>(data.size())) < 0)
      return AudioCodecError{false, "out of memory"};
    std::memcpy(d.packet->data, data.data(), data.size());
    err = av().avcodec_send_packet(d.ctx, d.packet.get());
    av().av_packet_unref(d.packet.get());
  }
  if (err == AVERROR_EOF) return std::nullopt;
  if (err < 0) return AudioCodecError{err == AVERROR_INVALIDDATA, error_text(err)};
  for (;;) {
    err = av().avcodec_receive_frame(d.ctx, d.frame.get());
    if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return std::nullopt;
    if (err < 0) return AudioCodecError{err == AVERROR_INVALIDDATA, error_text(err)};
    AVFrame* f = d.frame.get();
    const int channels = f->ch_layout.nb_channels;
    const auto fmt = static_cast<AVSampleFormat>(f->format);
    const int width = av().av_get_bytes_per_sample(fmt);
    if (channels > 0 && f->nb_samples > 0 && width > 0) {
      const size_t frames = static_cast<size_t>(f->nb_samples);
      d.block.resize(frames * static_cast<size_t>(channels));
      const bool planar = av().av_sample_fmt_is_planar(fmt);
      for (size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
          const uint8_t* p = planar ? f->extended_data[c] + i * width
                                    : f->extended_data[0] + (i * channels + c) * width;
          d.block[i * channels + c] = sample_at(p, fmt);
        }
      }
      sink(d.block.data(), frames, channels, f->sample_rate);
    }
    av().av_frame_unref(f);
  }
}

bool host_audio_split_frames(AudioCodec codec, std::span<const uint8_t> bytes,
                             const std::function<void(std::span<const uint8_t>)>& frame) {
  AVCodecID id;
  switch (codec) {
    case AudioCodec::aac: id = AV_CODEC_ID_AAC; break;
    case AudioCodec::mp3: id = AV_CODEC_ID_MP3; break;
    case AudioCodec::mp2: id = AV_CODEC_ID_MP2; break;
    case AudioCodec::mp1: id = AV_CODEC_ID_MP1; break;
    default: return false;
  }
  if (!host_codec_library()) return false;
  AVCodecParserContext* parser = av().av_parser_init(id);
  if (!parser) return false;
  AVCodecContext* ctx = av().avcodec_alloc_context3(nullptr);
  // The parser reads a little past its input: hand it a padded copy.
  std::vector<uint8_t> padded(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  if (!bytes.empty()) std::memcpy(padded.data(), bytes.data(), bytes.size());
  const uint8_t* in = padded.data();
  size_t left = bytes.size();
  for (;;) {
    uint8_t* out = nullptr;
    int out_size = 0;
    const int chunk = static_cast<int>(std::min<size_t>(left, 1 << 20));
    const int used = av().av_parser_parse2(parser, ctx, &out, &out_size, in, chunk, AV_NOPTS_VALUE,
                                      AV_NOPTS_VALUE, 0);
    if (used < 0) break;
    in += used;
    left -= static_cast<size_t>(used);
    if (out_size > 0) frame(std::span<const uint8_t>(out, static_cast<size_t>(out_size)));
    if (chunk == 0) {
      if (out_size == 0) break;  // flushed
    } else if (used == 0 && out_size == 0) {
      break;
    }
  }
  av().avcodec_free_context(&ctx);
  av().av_parser_close(parser);
  return true;
}

}  // namespace vh
