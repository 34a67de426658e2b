// Writes the sound and movie fixtures of the audio and movie tests into one folder: WAVE files by
// hand, MP3 and ADTS AAC with the codec library's own encoders, IMA and MS ADPCM WAVE with its
// ADPCM encoders, and short movies of solid colours (H.264 by the H.264 library's encoder, MPEG-4
// Part 2 by the codec library's) in our own MP4 boxes.
//
//   vh_audio_fixtures OUT_DIR
//
// Every tone is a 1 kHz sine; the names say the rest.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}
#include <wels/codec_api.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian, the byte order of RIFF. Bits above the low 16 are dropped, which put32 relies on
// when it splits a value.
void put16(Bytes& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
// Copies exactly four characters and no terminator, so t needs at least four.
void put_tag(Bytes& b, const char* t) { b.insert(b.end(), t, t + 4); }

// The phase is worked out from the sample index each time, so no error builds up over long files.
// At 8000 samples a second one period is exactly 8 samples.
float tone(size_t i, uint32_t rate, float amp) {
  return amp * static_cast<float>(std::sin(2 * M_PI * 1000.0 * static_cast<double>(i) / rate));
}

// Builds a whole WAVE file in memory: the RIFF header, a format chunk and a data chunk. A codec
// that needs extra format bytes passes them in ext; PCM passes none and gets the short format
// chunk.
Bytes wave(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t block_align,
           const Bytes& ext, const Bytes& data) {
  Bytes b;
  put_tag(b, "RIFF");
  // Holds the place of the RIFF size, which is known only once everything has been appended.
  put32(b, 0);
  put_tag(b, "WAVE");
  put_tag(b, "fmt ");
  // The basic format chunk is 16 bytes. An extension adds its own length plus the two bytes that
  // state that length, so 2 bytes of ext give 20.
  put32(b, static_cast<uint32_t>(16 + (ext.empty() ? 0 : 2 + ext.size())));
  put16(b, tag);
  put16(b, channels);
  put32(b, rate);
  put32(b, rate * block_align);
  put16(b, block_align);
  put16(b, bits);
  if (!ext.empty()) {
    put16(b, static_cast<uint32_t>(ext.size()));
    b.insert(b.end(), ext.begin(), ext.end());
  }
  put_tag(b, "data");
  put32(b, static_cast<uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  // RIFF chunks start at even offsets. The padding byte is left out of the data chunk's size but
  // is part of the RIFF size below.
  if (data.size() & 1) b.push_back(0);
  // The RIFF size leaves out the first 8 bytes, the tag and the size field itself. The copy uses
  // host byte order, so this counts on a little-endian host.
  const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
  std::memcpy(b.data() + 4, &riff, 4);
  return b;
}

// 16-bit PCM WAVE whose channel c carries the tone at amplitude amps[c].
Bytes pcm16_wave(uint32_t rate, double seconds, const std::vector<float>& amps) {
  // A fractional last frame is cut off. Samples are interleaved, one per entry of amps in each
  // frame, and an amplitude of 1 peaks at 32767, so amplitudes up to 1 fit in 16 bits.
  const size_t frames = static_cast<size_t>(rate * seconds);
  Bytes data;
  for (size_t i = 0; i < frames; ++i)
    for (float a : amps) put16(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(tone(i, rate, a) * 32767))));
  const uint16_t ch = static_cast<uint16_t>(amps.size());
  return wave(1, ch, rate, 16, static_cast<uint16_t>(2 * ch), {}, data);
}

// What an encoder run leaves for the container writers: they take the packets as they are and
// describe them with the other two fields.
struct Encoded {
  std::vector<Bytes> packets;
  // The codec's setup bytes: the AudioSpecificConfig for AAC, the format chunk extension for ADPCM
  // in WAVE.
  Bytes extradata;
  // Bytes in one coded block as the encoder reports it; used by the ADPCM WAVE header.
  int block_align = 0;
};

// Encodes `seconds` of the tone with the named encoder.
// Ends an encoder's stream: the packets it still holds, then every object freed.
template <class Drain>
void finish_encoding(AVCodecContext*& ctx, AVFrame*& f, AVPacket*& pkt, Drain drain) {
  // A null frame tells the encoder that no more input follows, so it releases delayed packets. The
  // drain must run before the frees, because it still uses the context and the packet.
  avcodec_send_frame(ctx, nullptr);
  drain();
  av_packet_free(&pkt);
  av_frame_free(&f);
  avcodec_free_context(&ctx);
}

// Feeds a half-amplitude tone to the encoder in frames of the size it asks for and collects
// packets after each one. A bit_rate of 0 keeps the encoder's default. A missing encoder or one
// that will not open ends the program with status 1.
Encoded encode(const char* name, int channels, int rate, double seconds, int bit_rate) {
  Encoded out;
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (!codec) {
    std::fprintf(stderr, "error: no encoder %s\n", name);
    std::exit(1);
  }
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->sample_rate = rate;
  av_channel_layout_default(&ctx->ch_layout, channels);
  // Takes the first sample format the encoder lists. The fill loop below writes 32-bit float or
  // 16-bit integer samples, packed or planar, so the first format has to be one of these.
  ctx->sample_fmt = codec->sample_fmts[0];
  if (bit_rate) ctx->bit_rate = bit_rate;
  if (avcodec_open2(ctx, codec, nullptr) < 0) {
    std::fprintf(stderr, "error: cannot open encoder %s\n", name);
    std::exit(1);
  }
  // Read after opening, since that is when the encoder fills in its setup bytes and block size.
  if (ctx->extradata_size > 0) out.extradata.assign(ctx->extradata, ctx->extradata + ctx->extradata_size);
  out.block_align = ctx->block_align;
  // A frame size of 0 means the encoder takes any length, and then 1024 is used.
  const int frame_size = ctx->frame_size > 0 ? ctx->frame_size : 1024;
  const size_t total = static_cast<size_t>(rate * seconds);
  AVFrame* f = av_frame_alloc();
  AVPacket* pkt = av_packet_alloc();
  auto drain = [&] {
    // Ends both when the encoder wants more input and when it is fully drained, so one lambda
    // serves the main loop and the final flush. The bytes are copied before the packet is released
    // for reuse.
    while (avcodec_receive_packet(ctx, pkt) == 0) {
      out.packets.emplace_back(pkt->data, pkt->data + pkt->size);
      av_packet_unref(pkt);
    }
  };
  for (size_t at = 0; at < total; at += static_cast<size_t>(frame_size)) {
    // These fields must be set before the buffer is requested, and in every round, because
    // av_frame_unref resets them all.
    f->nb_samples = frame_size;
    f->format = ctx->sample_fmt;
    av_channel_layout_copy(&f->ch_layout, &ctx->ch_layout);
    f->sample_rate = rate;
    av_frame_get_buffer(f, 0);
    const bool planar = av_sample_fmt_is_planar(ctx->sample_fmt);
    for (int i = 0; i < frame_size; ++i) {
      // The last frame is filled up with silence. At 44100 Hz, 0.2 s is 8820 samples; nine frames
      // of 1024 hold 9216, so the final 396 are zero.
      const float x = at + i < total ? tone(at + i, static_cast<uint32_t>(rate), 0.5f) : 0.0f;
      for (int c = 0; c < channels; ++c) {
        // Planar formats keep one buffer per channel, indexed by frame. Packed ones interleave in
        // the first buffer: in stereo, frame 3 of channel 1 is at index 7.
        const size_t idx = planar ? static_cast<size_t>(i) : static_cast<size_t>(i * channels + c);
        uint8_t* base = f->extended_data[planar ? c : 0];
        // Mapping to the packed equivalent first lets one test cover both planar and packed float.
        if (av_get_packed_sample_fmt(ctx->sample_fmt) == AV_SAMPLE_FMT_FLT)
          reinterpret_cast<float*>(base)[idx] = x;
        else
          reinterpret_cast<int16_t*>(base)[idx] = static_cast<int16_t>(std::lround(x * 32767));
      }
    }
    avcodec_send_frame(ctx, f);
    av_frame_unref(f);
    drain();
  }
  finish_encoding(ctx, f, pkt, drain);
  return out;
}

// Puts a 7-byte ADTS header before each raw AAC packet, so the stream can be decoded without a
// container or separate setup bytes.
Bytes adts(const Encoded& e, int rate, int channels) {
  static const int kRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};
  // The header stores a position in the table above and not the rate itself; 44100 is entry 4.
  int index = 4;
  for (int i = 0; i < 13; ++i)
    if (kRates[i] == rate) index = i;
  Bytes b;
  for (const Bytes& p : e.packets) {
    // The length field counts the header too. Its 13 bits spread over three header bytes: a
    // 300-byte packet gives 307, stored as 0 in the top two bits, 38 in the middle eight and 3 in
    // the low three.
    const size_t len = p.size() + 7;
    // The first two bytes are the sync pattern with the no-checksum flag, which is why the header
    // is 7 bytes and not 9. The channel count is split as well: for stereo the third byte gets 0
    // and the fourth gets 2 in its top bits.
    const uint8_t h[7] = {0xFF, 0xF1, static_cast<uint8_t>((1 << 6) | (index << 2) | (channels >> 2)),
                          static_cast<uint8_t>(((channels & 3) << 6) | (len >> 11)),
                          static_cast<uint8_t>((len >> 3) & 0xFF),
                          static_cast<uint8_t>(((len & 7) << 5) | 0x1F), 0xFC};
    b.insert(b.end(), h, h + 7);
    b.insert(b.end(), p.begin(), p.end());
  }
  return b;
}

// Nothing marks the packet borders, so the reader needs fixed block sizes, frame headers in the
// data or a table in the container.
Bytes concat(const Encoded& e) {
  Bytes b;
  for (const Bytes& p : e.packets) b.insert(b.end(), p.begin(), p.end());
  return b;
}

// The header takes the block size and extension bytes from the encoder itself, so it describes the
// very blocks that follow. Samples are 4 bits wide.
Bytes adpcm_wave(const char* encoder, uint16_t tag, int channels, int rate, double seconds) {
  Encoded e = encode(encoder, channels, rate, seconds, 0);
  return wave(tag, static_cast<uint16_t>(channels), static_cast<uint32_t>(rate), 4,
              static_cast<uint16_t>(e.block_align), e.extradata, concat(e));
}

// Writes the low n bytes of v, highest first, for n from 1 to 8: 0x1234 with n = 4 gives 00 00 12
// 34. Anything above those bytes is dropped.
void put_be(Bytes& b, uint64_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The bit pattern is copied, because converting the double to an integer would change its value.
void put_f64(Bytes& b, double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  put_be(b, u, 8);
}
// x must not be b itself, as a vector cannot insert a range of its own elements.
void put_bytes(Bytes& b, const Bytes& x) { b.insert(b.end(), x.begin(), x.end()); }

// A CAF chunk: type, 64-bit size, payload.
void caf_chunk(Bytes& b, const char* type, const Bytes& payload) {
  put_tag(b, type);
  put_be(b, payload.size(), 8);
  put_bytes(b, payload);
}

// Assembles a CAF file: the header, the description chunk, which must be the first one, then any
// extra chunks, and the audio last. Formats with packets of varying size pass bytes_per_packet as
// 0 and supply a packet table among the extra chunks.
Bytes caf(uint32_t format, uint32_t flags, uint32_t bytes_per_packet, uint32_t frames_per_packet, uint32_t channels,
          uint32_t bits, double rate, const Bytes& audio, const Bytes& extra_chunks = {}) {
  Bytes b;
  put_tag(b, "caff");
  put_be(b, 0x00010000, 4);
  Bytes desc;
  put_f64(desc, rate);
  // With the 8-byte rate these six fields make the description 32 bytes.
  for (uint32_t v : {format, flags, bytes_per_packet, frames_per_packet, channels, bits}) put_be(desc, v, 4);
  caf_chunk(b, "desc", desc);
  put_bytes(b, extra_chunks);
  Bytes data;
  // The four bytes are part of the data chunk's payload and so count in its size.
  put_be(data, 0, 4);  // edit count
  put_bytes(data, audio);
  caf_chunk(b, "data", data);
  return b;
}

// 16-bit little-endian PCM of the tone, `frames` frames of `channels` channels.
Bytes pcm16(uint32_t rate, size_t frames, int channels, float amp) {
  Bytes data;
  // Unlike pcm16_wave, this takes an exact frame count and puts the same sample in every channel.
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      put16(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(tone(i, rate, amp) * 32767))));
  return data;
}

Bytes pcm16_caf(uint32_t rate, size_t frames, int channels, float amp) {
  const uint32_t ch = static_cast<uint32_t>(channels);
  // The format code is the ASCII text "lpcm". For PCM a packet is one frame, so it takes 2 bytes
  // per channel.
  return caf(0x6C70636D, 0x6, 2 * ch, 1, ch, 16, rate, pcm16(rate, frames, channels, amp));
}

Bytes ima4_caf(int channels, int rate, double seconds) {
  Encoded e = encode("adpcm_ima_qt", channels, rate, seconds, 0);
  // The format code spells "ima4". A packet holds 64 frames in 34 bytes per channel: a 2-byte
  // header and 32 bytes of 4-bit samples.
  return caf(0x696D6134, 0, static_cast<uint32_t>(34 * channels), 64, static_cast<uint32_t>(channels), 0, rate,
             concat(e));
}

// An MPEG-4 ES_Descriptor holding the AudioSpecificConfig.
Bytes es_descriptor(const Bytes& asc) {
  // Built from the inside out, because every descriptor states its payload length before the
  // payload. Each length is one byte, which works below 128: the outermost payload is 23 bytes
  // plus the config, so a 2-byte config gives 25 and 104 bytes is the most that fits.
  Bytes dsi = {5, static_cast<uint8_t>(asc.size())};
  put_bytes(dsi, asc);
  // The leading 0x40 says MPEG-4 audio and 0x15 an audio stream; the buffer size and bit rates
  // stay zero.
  Bytes dcd = {0x40, 0x15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  put_bytes(dcd, dsi);
  Bytes es = {0, 1, 0, 4, static_cast<uint8_t>(dcd.size())};
  put_bytes(es, dcd);
  put_bytes(es, {6, 1, 2});
  Bytes out = {3, static_cast<uint8_t>(es.size())};
  put_bytes(out, es);
  return out;
}

// Sizes of the packet table as CAF variable-length numbers.
void put_varint(Bytes& b, uint64_t v) {
  // Groups of seven bits are split off lowest first and then written highest first, each but the
  // last with the top bit set. 300 becomes 0x82 0x2C. Ten bytes are enough for 64 bits, and the do
  // loop makes zero produce one byte.
  uint8_t tmp[10];
  int n = 0;
  do {
    tmp[n++] = static_cast<uint8_t>(v & 0x7F);
    v >>= 7;
  } while (v);
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(tmp[i] | (i ? 0x80 : 0)));
}

// Adds the two chunks that AAC needs in CAF: "kuki" with the decoder setup and "pakt" with the
// size of each packet, since the audio data holds no borders.
Bytes aac_caf(const Encoded& e, int rate, int channels) {
  Bytes chunks, pakt;
  caf_chunk(chunks, "kuki", es_descriptor(e.extradata));
  put_be(pakt, e.packets.size(), 8);
  // The playable frames: 1024 per packet less the 2112 declared as priming two lines below. With
  // 23 packets that is 21440. At least three packets are needed, or the unsigned subtraction wraps
  // round.
  put_be(pakt, e.packets.size() * 1024 - 2112, 8);
  put_be(pakt, 2112, 4);
  put_be(pakt, 0, 4);
  for (const Bytes& p : e.packets) put_varint(pakt, p.size());
  caf_chunk(chunks, "pakt", pakt);
  // The format code is "aac" with a trailing space. The zero for bytes per packet sends the reader
  // to the packet table.
  return caf(0x61616320, 2, 0, 1024, static_cast<uint32_t>(channels), 0, rate, concat(e), chunks);
}

// Big-endian 32-bit fields, back to back.
Bytes u32s(std::initializer_list<uint64_t> vs) {
  Bytes b;
  for (uint64_t v : vs) put_be(b, v, 4);
  return b;
}

// The MP4 box writer of the movie fixtures: a 32-bit size, the type and the payload.
Bytes mp4_box(const char* type, const Bytes& payload) {
  Bytes b;
  // A box size includes its own 8 header bytes.
  put_be(b, payload.size() + 8, 4);
  put_tag(b, type);
  put_bytes(b, payload);
  return b;
}
Bytes boxes(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) put_bytes(b, p);
  return b;
}

// The "mp4a" sample description of an AAC track.
Bytes mp4a_entry(const Encoded& e, int rate, int channels) {
  // The esds payload opens with a zero version and flags field ahead of the descriptor.
  Bytes esds = u32s({0});
  put_bytes(esds, es_descriptor(e.extradata));
  Bytes entry(6, 0);
  put_be(entry, 1, 2);
  put_bytes(entry, Bytes(8, 0));
  put_be(entry, static_cast<uint64_t>(channels), 2);
  put_be(entry, 16, 2);
  put_be(entry, 0, 4);
  // The rate is a 16.16 fixed-point number: 44100 becomes 0xAC440000. It fits only for rates below
  // 65536.
  put_be(entry, static_cast<uint64_t>(rate) << 16, 4);
  put_bytes(entry, mp4_box("esds", esds));
  return mp4_box("mp4a", entry);
}

// An M4A file with one AAC sound track, one sample per chunk, and an edit that skips the priming.
Bytes m4a(const Encoded& e, int rate, int channels) {
  const Bytes ftyp = mp4_box("ftyp", boxes({Bytes{'M', '4', 'A', ' '}, u32s({0}), Bytes{'i', 's', 'o', 'm'}}));
  // Builds the whole moov for a given position of the first sample. The moov comes before the
  // media data, so the offsets it stores depend on its own length, and it is built twice: once to
  // be measured and once with the true offset.
  auto moov_at = [&](uint64_t first_offset) {
    const uint64_t n = e.packets.size();
    // The zero before n in stsz means that the samples have no common size and a table of n sizes
    // follows.
    Bytes stsz = u32s({0, 0, n}), stco = u32s({0, n});
    uint64_t at = first_offset;
    for (const Bytes& p : e.packets) {
      put_be(stsz, p.size(), 4);
      put_be(stco, at, 4);
      at += p.size();
    }
    const Bytes stbl = boxes({mp4_box("stsd", boxes({u32s({0, 1}), mp4a_entry(e, rate, channels)})),
                              mp4_box("stts", u32s({0, 1, n, 1024})), mp4_box("stsc", u32s({0, 1, 1, 1, 1})),
                              mp4_box("stsz", stsz), mp4_box("stco", stco)});
    const Bytes mdia = boxes({mp4_box("mdhd", u32s({0, 0, 0, static_cast<uint64_t>(rate), n * 1024, 0})),
                              mp4_box("hdlr", boxes({u32s({0, 0}), Bytes{'s', 'o', 'u', 'n'}, u32s({0, 0, 0}), Bytes{0}})),
                              mp4_box("minf", mp4_box("stbl", stbl))});
    // The edit starts 2112 samples into the track and lasts for the rest; 0x10000 is a playback
    // rate of 1. The movie timescale equals the sample rate, so both figures count samples. As in
    // the CAF, at least three packets are needed.
    const Bytes elst = u32s({0, 1, n * 1024 - 2112, 2112, 0x10000});
    const Bytes trak = boxes({mp4_box("edts", mp4_box("elst", elst)), mp4_box("mdia", mdia)});
    return mp4_box("moov", boxes({mp4_box("mvhd", boxes({u32s({0, 0, 0, static_cast<uint64_t>(rate), n * 1024}), Bytes(80, 0)})),
                                  mp4_box("trak", trak)}));
  };
  // The offsets are fixed-width, so the trial moov has the same length as the final one. The 8 is
  // the header of the mdat box.
  const uint64_t offset = ftyp.size() + moov_at(0).size() + 8;
  return boxes({ftyp, moov_at(offset), mp4_box("mdat", concat(e))});
}


// The solid colours of the movie fixtures, one per frame in turn, as Y, U, V.
constexpr uint8_t kColours[5][3] = {{81, 90, 240}, {145, 54, 34}, {41, 240, 110}, {235, 128, 128}, {16, 128, 128}};
// Both sides must be even, as the colour planes have half the width and half the height. They are
// also multiples of 16, so they fill whole macroblocks. Ten frames run through the five colours
// twice, and frames 0 and 5 look the same.
constexpr int kMovieW = 64, kMovieH = 48, kMovieFrames = 10;

// The encoded pictures of a movie in the form the box writers need, whichever encoder made them.
struct VideoStream {
  Bytes config;  // the avcC payload, or the DecoderSpecificInfo (VOL header)
  std::vector<Bytes> samples;
  // Runs parallel to samples: true where the picture can be decoded without earlier ones. Both
  // must have the same length.
  std::vector<bool> sync;
};

void fill_planes(std::vector<uint8_t>& y, std::vector<uint8_t>& u, std::vector<uint8_t>& v, int frame) {
  const uint8_t* c = kColours[frame % 5];
  // 4:2:0 layout: 3072 luma bytes, and 768 for each colour plane.
  y.assign(kMovieW * kMovieH, c[0]);
  u.assign(kMovieW * kMovieH / 4, c[1]);
  v.assign(kMovieW * kMovieH / 4, c[2]);
}

// H.264 with IDR pictures at frames 0 and 5; samples hold 4-byte length-prefixed NAL units.
VideoStream h264_stream() {
  VideoStream out;
  ISVCEncoder* enc = nullptr;
  // On failure the pointer stays null, which is tested together with the initialisation below.
  WelsCreateSVCEncoder(&enc);
  int quiet = WELS_LOG_QUIET;
  if (enc) enc->SetOption(ENCODER_OPTION_TRACE_LEVEL, &quiet);
  SEncParamBase base{};
  base.iUsageType = CAMERA_VIDEO_REAL_TIME;
  base.fMaxFrameRate = 10;
  base.iPicWidth = kMovieW;
  base.iPicHeight = kMovieH;
  base.iTargetBitrate = 500000;
  base.iRCMode = RC_OFF_MODE;
  if (!enc || enc->Initialize(&base) != 0) {
    std::fprintf(stderr, "error: cannot open the H.264 encoder\n");
    std::exit(1);
  }
  // Each forced IDR picture comes with parameter sets of new ids: the avcC lists them all.
  std::vector<Bytes> sps, pps;
  std::vector<uint8_t> y, u, v;
  for (int i = 0; i < kMovieFrames; ++i) {
    fill_planes(y, u, v, i);
    SSourcePicture pic{};
    pic.iPicWidth = kMovieW;
    pic.iPicHeight = kMovieH;
    pic.iColorFormat = videoFormatI420;
    pic.iStride[0] = kMovieW;
    pic.iStride[1] = pic.iStride[2] = kMovieW / 2;
    pic.pData[0] = y.data();
    pic.pData[1] = u.data();
    pic.pData[2] = v.data();
    // In milliseconds: 100 apart for ten frames a second.
    pic.uiTimeStamp = i * 100;
    // The request applies to the next picture encoded, so it has to come before EncodeFrame.
    if (i == 0 || i == 5) enc->ForceIntraFrame(true);
    SFrameBSInfo info{};
    enc->EncodeFrame(&pic, &info);
    Bytes sample;
    for (int l = 0; l < info.iLayerNum; ++l) {
      const SLayerBSInfo& layer = info.sLayerInfo[l];
      // The units of a layer lie back to back in one buffer, and p moves over them by the lengths
      // the encoder lists, which include the start codes.
      const uint8_t* p = layer.pBsBuf;
      for (int n = 0; n < layer.iNalCount; ++n) {
        const int len = layer.pNalLengthInByte[n];
        // A start code is 00 00 01 or 00 00 00 01, so the third byte tells which. It is cut off
        // because MP4 samples mark units by length.
        const int start = p[2] == 1 ? 3 : 4;
        const Bytes nal(p + start, p + len);
        p += len;
        // The low five bits hold the unit type. Sequence (7) and picture (8) parameter sets go to
        // the avcC; everything else goes into the sample.
        const int type = nal[0] & 0x1F;
        if (type == 7) sps.push_back(nal);
        else if (type == 8) pps.push_back(nal);
        else {
          put_be(sample, nal.size(), 4);
          put_bytes(sample, nal);
        }
      }
    }
    out.samples.push_back(sample);
    out.sync.push_back(info.eFrameType == videoFrameTypeIDR);
  }
  enc->Uninitialize();
  WelsDestroySVCEncoder(enc);
  // The size test protects the reads of bytes 1 to 3 of the first set just below.
  if (sps.empty() || pps.empty() || sps[0].size() < 4) {
    std::fprintf(stderr, "error: the H.264 encoder gave no parameter sets\n");
    std::exit(1);
  }
  // Version 1, then profile, compatibility and level copied from the first sequence parameter set.
  // The low two bits of 0xFF announce 4-byte lengths, matching what was written into the samples.
  // The count shares its byte with three set bits, so it can be at most 31.
  out.config = {1, sps[0][1], sps[0][2], sps[0][3], 0xFF, static_cast<uint8_t>(0xE0 | sps.size())};
  for (const Bytes& p : sps) {
    put_be(out.config, p.size(), 2);
    put_bytes(out.config, p);
  }
  out.config.push_back(static_cast<uint8_t>(pps.size()));
  for (const Bytes& p : pps) {
    put_be(out.config, p.size(), 2);
    put_bytes(out.config, p);
  }
  return out;
}

// MPEG-4 Part 2 with a key frame every 5 frames, the VOL header as the global header.
VideoStream mpeg4_stream() {
  VideoStream out;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  AVCodecContext* ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
  if (!ctx) {
    std::fprintf(stderr, "error: no MPEG-4 encoder\n");
    std::exit(1);
  }
  ctx->width = kMovieW;
  ctx->height = kMovieH;
  ctx->time_base = {1, 10};
  ctx->framerate = {10, 1};
  ctx->pix_fmt = AV_PIX_FMT_YUV420P;
  ctx->gop_size = 100;  // key frames only where chosen: frames 0 and 5
  // Without B-frames packets leave in display order, so sample i is frame i and the movie needs no
  // composition offsets.
  ctx->max_b_frames = 0;
  // Every frame changes colour completely, which scene-cut detection could turn into a key frame;
  // the huge threshold rules that out.
  av_opt_set_int(ctx->priv_data, "sc_threshold", 1000000000, 0);
  ctx->bit_rate = 1000000;
  // Puts the VOL header into extradata, where the movie's sample description takes it from,
  // instead of into the key frames.
  ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(ctx, codec, nullptr) < 0) {
    std::fprintf(stderr, "error: cannot open the MPEG-4 encoder\n");
    std::exit(1);
  }
  out.config.assign(ctx->extradata, ctx->extradata + ctx->extradata_size);
  AVFrame* f = av_frame_alloc();
  AVPacket* pkt = av_packet_alloc();
  auto drain = [&] {
    while (avcodec_receive_packet(ctx, pkt) == 0) {
      out.samples.emplace_back(pkt->data, pkt->data + pkt->size);
      out.sync.push_back((pkt->flags & AV_PKT_FLAG_KEY) != 0);
      av_packet_unref(pkt);
    }
  };
  std::vector<uint8_t> y, u, v;
  for (int i = 0; i < kMovieFrames; ++i) {
    f->format = AV_PIX_FMT_YUV420P;
    f->width = kMovieW;
    f->height = kMovieH;
    av_frame_get_buffer(f, 0);
    fill_planes(y, u, v, i);
    // Copied row by row, since the frame's rows may be padded beyond the picture width.
    for (int r = 0; r < kMovieH; ++r) std::memcpy(f->data[0] + r * f->linesize[0], y.data() + r * kMovieW, kMovieW);
    for (int r = 0; r < kMovieH / 2; ++r) {
      std::memcpy(f->data[1] + r * f->linesize[1], u.data() + r * kMovieW / 2, kMovieW / 2);
      std::memcpy(f->data[2] + r * f->linesize[2], v.data() + r * kMovieW / 2, kMovieW / 2);
    }
    f->pts = i;
    f->pict_type = i % 5 == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    avcodec_send_frame(ctx, f);
    av_frame_unref(f);
    drain();
  }
  finish_encoding(ctx, f, pkt, drain);
  return out;
}

// One track of a movie: its handler, its sample description box and its samples, each `delta`
// long in the track's timescale; without sync marks every sample is a sync sample (no stss).
struct Track {
  // A four-character code such as "vide"; just those four characters are written.
  const char* handler;
  Bytes sample_entry;
  std::vector<Bytes> samples;
  std::vector<bool> sync;
  // Seconds are delta / timescale: 5 in a timescale of 100 is a twentieth of a second per sample.
  uint64_t timescale = 0, delta = 0;
};

// The track's trak box, its samples one per chunk from file offset `at` on (advanced past them).
Bytes trak(const Track& t, uint64_t& at) {
  const uint64_t n = t.samples.size();
  // The second zero in stss is its entry count, filled in after the loop.
  Bytes stsz = u32s({0, 0, n}), stco = u32s({0, n}), stss = u32s({0, 0});
  uint64_t syncs = 0;
  for (uint64_t i = 0; i < n; ++i) {
    put_be(stsz, t.samples[i].size(), 4);
    put_be(stco, at, 4);
    at += t.samples[i].size();
    // Sample numbers in stss start at 1, so key frames 0 and 5 are listed as 1 and 6.
    if (!t.sync.empty() && t.sync[i]) put_be(stss, i + 1, 4), ++syncs;
  }
  // Overwrites the count in bytes 4 to 7, after the version and flags, highest byte first.
  for (int k = 0; k < 4; ++k) stss[4 + k] = static_cast<uint8_t>(syncs >> (8 * (3 - k)));
  Bytes stbl = boxes({mp4_box("stsd", boxes({u32s({0, 1}), t.sample_entry})), mp4_box("stts", u32s({0, 1, n, t.delta}))});
  if (!t.sync.empty()) put_bytes(stbl, mp4_box("stss", stss));
  put_bytes(stbl, boxes({mp4_box("stsc", u32s({0, 1, 1, 1, 1})), mp4_box("stsz", stsz), mp4_box("stco", stco)}));
  const Bytes handler(t.handler, t.handler + 4);
  const Bytes mdia = boxes({mp4_box("mdhd", u32s({0, 0, 0, t.timescale, n * t.delta, 0})),
                            mp4_box("hdlr", boxes({u32s({0, 0}), handler, u32s({0, 0, 0}), Bytes{0}})),
                            mp4_box("minf", mp4_box("stbl", stbl))});
  return mp4_box("trak", mp4_box("mdia", mdia));
}

// An "isom" movie of the tracks, their samples in one mdat after the moov, track after track.
Bytes movie(const std::vector<Track>& tracks, uint64_t timescale, uint64_t duration) {
  // The position is taken by value, so each of the two passes starts afresh, while within a pass
  // each track carries on where the one before it ended.
  auto moov_at = [&](uint64_t at) {
    Bytes moov = mp4_box("mvhd", boxes({u32s({0, 0, 0, timescale, duration}), Bytes(80, 0)}));
    for (const Track& t : tracks) put_bytes(moov, trak(t, at));
    return mp4_box("moov", moov);
  };
  Bytes mdat;
  // The samples must follow in the same order as the track boxes were given their offsets.
  for (const Track& t : tracks)
    for (const Bytes& b : t.samples) put_bytes(mdat, b);
  const Bytes ftyp = mp4_box("ftyp", boxes({Bytes{'i', 's', 'o', 'm'}, u32s({0})}));
  // The first pass serves only to measure the moov, as in m4a.
  const uint64_t offset = ftyp.size() + moov_at(0).size() + 8;
  return boxes({ftyp, moov_at(offset), mp4_box("mdat", mdat)});
}

// The sample description of a video track of the fixtures' picture size.
Bytes video_entry(const char* fourcc, const VideoStream& s) {
  // Six reserved bytes, then the index of the data reference. The picture size comes after 16 more
  // zero bytes, and the 50 at the end cover the fields left at zero.
  Bytes entry(6, 0);
  put_be(entry, 1, 2);
  put_bytes(entry, Bytes(16, 0));
  put_be(entry, kMovieW, 2);
  put_be(entry, kMovieH, 2);
  put_bytes(entry, Bytes(50, 0));
  // Only avc1 gets an avcC box; any other code is described by an MPEG-4 descriptor in an esds
  // box.
  if (std::strcmp(fourcc, "avc1") == 0) {
    put_bytes(entry, mp4_box("avcC", s.config));
  } else {
    // The same nesting and one-byte lengths as in es_descriptor, so the config may be at most 104
    // bytes. The types differ: 0x20 is MPEG-4 video and 0x11 a visual stream.
    Bytes dsi = {5, static_cast<uint8_t>(s.config.size())};
    put_bytes(dsi, s.config);
    Bytes dcd = {0x20, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put_bytes(dcd, dsi);
    Bytes es = {0, 1, 0, 4, static_cast<uint8_t>(dcd.size())};
    put_bytes(es, dcd);
    put_bytes(es, {6, 1, 2});
    Bytes esds = u32s({0});
    put_bytes(esds, {3, static_cast<uint8_t>(es.size())});
    put_bytes(esds, es);
    put_bytes(entry, mp4_box("esds", esds));
  }
  return mp4_box(fourcc, entry);
}

// A movie of one video track: timescale 10, one frame a second.
Bytes video_movie(const char* fourcc, const VideoStream& s) {
  // Each sample lasts 10 units of a tenth of a second, so ten samples give a duration of 100, or
  // ten seconds.
  return movie({{"vide", video_entry(fourcc, s), s.samples, s.sync, 10, 10}}, 10, s.samples.size() * 10);
}

void write(const std::filesystem::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  // A stream that failed to open also fails here, so one test covers both opening and writing.
  if (!out) {
    std::fprintf(stderr, "error: cannot write %s\n", p.c_str());
    std::exit(1);
  }
}

}  // namespace

// Returns 2 for wrong usage. Encoder and write errors exit with 1 from inside the helpers, and
// files written before that stay in the folder.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vh_audio_fixtures OUT_DIR\n");
    return 2;
  }
  av_log_set_level(AV_LOG_QUIET);
  const std::filesystem::path dir = argv[1];
  // A folder that is already there is no error, and existing fixtures are overwritten.
  std::filesystem::create_directories(dir);
  write(dir / "tone_50ms.wav", pcm16_wave(44100, 0.05, {0.5f, 0.5f}));
  write(dir / "tone_1s.wav", pcm16_wave(44100, 1.0, {0.5f, 0.5f}));
  write(dir / "three_channels.wav", pcm16_wave(8000, 0.01, {0.25f, 0.5f, 1.0f}));
  write(dir / "mono_tone.mp3", concat(encode("libmp3lame", 1, 44100, 0.2, 64000)));
  write(dir / "tone_10s.mp3", concat(encode("libmp3lame", 2, 44100, 10.0, 128000)));
  write(dir / "stereo_tone.aac", adts(encode("aac", 2, 44100, 0.2, 128000), 44100, 2));
  write(dir / "ima_adpcm.wav", adpcm_wave("adpcm_ima_wav", 0x11, 1, 22050, 0.1));
  write(dir / "ms_adpcm.wav", adpcm_wave("adpcm_ms", 0x2, 2, 22050, 0.1));
  // Audio files: PCM and IMA4 CAF, an AAC CAF and an M4A of the same packets, 417/418-byte MP3
  // frames, 1000 stereo frames of WAVE, a six-channel CAF and a text file.
  write(dir / "tone_16bit.caf", pcm16_caf(44100, 22050, 1, 0.5f));
  // 256 frames of two 2-byte samples make 1024 bytes of audio.
  write(dir / "bytes_1024.caf", pcm16_caf(44100, 256, 2, 0.5f));
  write(dir / "six_channels.caf", pcm16_caf(8000, 10, 6, 0.5f));
  write(dir / "tone_ima4.caf", ima4_caf(1, 22050, 0.5));
  write(dir / "tone_ima4_10s.caf", ima4_caf(2, 44100, 10.0));
  // Encoded once, so the CAF and the M4A hold identical packets.
  const Encoded aac = encode("aac", 2, 44100, 0.5, 128000);
  write(dir / "tone_aac.caf", aac_caf(aac, 44100, 2));
  write(dir / "tone.m4a", m4a(aac, 44100, 2));
  write(dir / "tone_128k.mp3", concat(encode("libmp3lame", 2, 44100, 0.5, 128000)));
  write(dir / "frames_1000.wav", wave(1, 2, 44100, 16, 4, {}, pcm16(44100, 1000, 2, 0.5f)));
  const char text[] = "these are not the sounds you are looking for\n";
  // The subtraction leaves out the string's terminating zero.
  write(dir / "notes.txt", Bytes(text, text + sizeof text - 1));
  // Movies: AAC tones in mono and 5.1 and two 64 x 48 videos of ten solid-colour frames.
  write(dir / "tone_mono.m4a", m4a(encode("aac", 1, 44100, 0.2, 64000), 44100, 1));
  write(dir / "tone_51.m4a", m4a(encode("aac", 6, 48000, 0.2, 256000), 48000, 6));
  write(dir / "colours_h264.mp4", video_movie("avc1", h264_stream()));
  // Kept for two movies: the pictures carry over unchanged, and just the timing in the boxes
  // differs.
  const VideoStream mpeg4 = mpeg4_stream();
  write(dir / "colours_mpeg4.mp4", video_movie("mp4v", mpeg4));
  // The movie player's fixtures: the ten MPEG-4 pictures at 20 a second (0.5 s) with 0.8 s of AAC
  // sound, and a movie whose only track is text.
  const Encoded long_tone = encode("aac", 2, 44100, 0.8, 128000);
  // At timescale 100 the ten pictures take 5 units each and end at 50, while the movie duration is
  // 80 to cover the sound. The audio track has no sync list, so it gets no stss box.
  write(dir / "colours_tone.mp4",
        movie({{"vide", video_entry("mp4v", mpeg4), mpeg4.samples, mpeg4.sync, 100, 5},
               {"soun", mp4a_entry(long_tone, 44100, 2), long_tone.packets, {}, 44100, 1024}},
              100, 80));
  // A text sample is a 16-bit length, here 5, and then the characters. It starts with a zero byte,
  // so the 7 bytes are counted by hand instead of with strlen.
  const char caption[] = "\0\x05hello";
  // One sample of 1000 units at timescale 1000, so the caption and the movie last one second.
  write(dir / "text_only.mov", movie({{"text", mp4_box("tx3g", Bytes(38, 0)), {Bytes(caption, caption + 7)}, {}, 1000, 1000}},
                                     1000, 1000));
  return 0;
}
