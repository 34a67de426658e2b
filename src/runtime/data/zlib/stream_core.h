// The host core of the guest zlib interface, free of guest memory: the state of one compression
// or decompression stream and the steps that run it over borrowed input and output spans (the
// guest module passes the checked guest ranges in place), the gzip wrapper around raw deflate
// data, and the one-shot calls. Deflate and inflate themselves are zlib's.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vh {

// The return codes of zlib's public interface that the guest interface answers with.
inline constexpr int kZOk = 0, kZStreamEnd = 1, kZStreamError = -2, kZDataError = -3, kZBufError = -5;
// A zlib stream made with a preset dictionary asks for it before its data (inflateSetDictionary).
inline constexpr int kZNeedDict = 2;

enum class ZlibFormat : uint8_t { Zlib, Raw, Gzip, Automatic };

// The format that windowBits selects for deflateInit2 (nothing above 31) and inflateInit2.
std::optional<ZlibFormat> zlib_deflate_format(int32_t window_bits);
ZlibFormat zlib_inflate_format(int32_t window_bits);
// Negative levels mean 6, levels above 9 mean 9.
int zlib_clamp_level(int32_t level);

// The result of one step: the code, the input bytes consumed and the output bytes produced.
// `touched` is false when the call changes nothing in the app's z_stream.
struct ZlibStep {
  int code = kZOk;
  uint32_t consumed = 0;
  uint32_t produced = 0;
  bool touched = true;
};

// The gzip member header, read in pieces as they arrive. It keeps its position and the state of
// the field it is in, never the field's bytes, so a name that never ends costs nothing.
class GzipHeaderParser {
 public:
  enum class Status { NeedMore, Complete, Bad };
  // Reads header bytes from the front of in; used is how many belong to the header (all of in
  // unless the header completes inside it).
  Status feed(std::span<const uint8_t> in, size_t& used);

  // Keeps the extra field, the name and the comment as they pass, each up to its limit (the
  // room the app's header record gives; 0 keeps nothing), for a header the app asked to see.
  void keep_fields(uint32_t extra_max, uint32_t name_max, uint32_t comment_max);
  // What the header said, once it is complete: the fixed part's flags, time, extra flags and
  // system, the extra field's length, and the kept bytes of the fields (the name and the comment
  // with their terminators while they fit).
  uint8_t flags() const { return flags_; }
  uint32_t time() const {
    return uint32_t(fixed_[4]) | uint32_t(fixed_[5]) << 8 | uint32_t(fixed_[6]) << 16 | uint32_t(fixed_[7]) << 24;
  }
  uint8_t extra_flags() const { return fixed_[8]; }
  uint8_t system() const { return fixed_[9]; }
  uint32_t extra_length() const { return xlen_; }
  const std::vector<uint8_t>& extra() const { return kept_[0]; }
  const std::vector<uint8_t>& name() const { return kept_[1]; }
  const std::vector<uint8_t>& comment() const { return kept_[2]; }

 private:
  void keep(int which, std::span<const uint8_t> bytes);
  enum class Field : uint8_t { Fixed, ExtraLength, Extra, Name, Comment, HeaderCrc, Done, Bad };
  void next_field();
  Field field_ = Field::Fixed;
  uint8_t fixed_[10] = {};
  uint8_t flags_ = 0;
  uint32_t at_ = 0;    // bytes of the current field read so far
  uint32_t left_ = 0;  // bytes still to skip in the extra field
  uint32_t xlen_ = 0;  // the extra field's length
  uint32_t limits_[3] = {};
  std::vector<uint8_t> kept_[3];  // extra, name, comment
};

// A gzip header of the app's own (deflateSetHeader): its bytes as the compressor writes them,
// the fixed part through the header CRC.
struct GzipHeaderFields {
  bool text = false, header_crc = false;
  uint32_t time = 0;
  uint8_t system = 0;
  std::optional<std::vector<uint8_t>> extra, name, comment;  // name and comment without terminator
};
std::vector<uint8_t> zlib_gzip_header_bytes(const GzipHeaderFields& f, int level, int strategy);

struct DeflateStreamState {
  DeflateStreamState(ZlibFormat format, int level);
  ~DeflateStreamState();
  DeflateStreamState(const DeflateStreamState&) = delete;
  DeflateStreamState& operator=(const DeflateStreamState&) = delete;

  z_stream zs{};  // zlib keeps a pointer back to it: never moved
  ZlibFormat format;
  bool header_written = false;
  bool finished = false;
  uint8_t pending[8] = {};  // the gzip trailer once the compressor ended
  uint8_t pending_at = 0, pending_end = 0;
  uint32_t crc = 0;    // CRC-32 of the input consumed since init or reset
  uint32_t size = 0;   // its length, modulo 2^32
  uint32_t adler = 1;  // its Adler-32
  int level = 6, strategy = 0;  // as made or last changed by deflateParams
  uint32_t header_record = 0;   // the app's gz_header that deflateSetHeader gave, or 0
  std::vector<uint8_t> header;  // the app's header while it goes out (header_at of it so far)
  size_t header_at = 0;
};

// One deflate call: the flush word 0 is no flush, 1 and 2 a sync flush, 3 a full flush, any
// other value finishes.
ZlibStep zlib_deflate_step(DeflateStreamState& s, std::span<const uint8_t> in, std::span<uint8_t> out,
                           uint32_t flush);
void zlib_deflate_reset(DeflateStreamState& s);
// deflateParams over the app's buffers: a new level or strategy mid-stream first compresses what
// the old one holds, with the same bookkeeping as a deflate step. zlib's own codes for the level
// and strategy (Z_STREAM_ERROR outside -1..9 and 0..4).
ZlibStep zlib_deflate_params(DeflateStreamState& s, std::span<const uint8_t> in, std::span<uint8_t> out, int level,
                             int strategy);
// The most that compressing n bytes in one finishing call can give, header and trailer included;
// without a stream, the bound for any settings.
uint32_t zlib_deflate_bound(DeflateStreamState* s, uint32_t n);
// A second stream in the same state (zlib's deflateCopy).
std::unique_ptr<DeflateStreamState> zlib_deflate_copy(DeflateStreamState& s);

enum class GzipPhase : uint8_t { Header, Body, Trailer, Done };

struct InflateStreamState {
  explicit InflateStreamState(ZlibFormat format);
  ~InflateStreamState();
  InflateStreamState(const InflateStreamState&) = delete;
  InflateStreamState& operator=(const InflateStreamState&) = delete;

  z_stream zs{};
  bool decoder_made = false;
  ZlibFormat format;  // Automatic until the first input byte decides
  GzipPhase phase = GzipPhase::Header;
  GzipHeaderParser header;
  uint8_t trailer[8] = {};
  uint8_t trailer_len = 0;
  bool finished = false;  // the decompressor reached the end of the deflate data
  uint32_t crc = 0;       // CRC-32 of all output of a gzip stream
  uint32_t header_record = 0;  // the app's gz_header that inflateGetHeader gave, or 0
};

// One inflate call. zlib's decompressor ends the data as soon as it is in the input, also when
// the output is exactly full, so every decoded byte goes straight to the output.
ZlibStep zlib_inflate_step(InflateStreamState& s, std::span<const uint8_t> in, std::span<uint8_t> out);
void zlib_inflate_reset(InflateStreamState& s);
// inflateSync over the app's input: skips to the next full-flush point; no output.
ZlibStep zlib_inflate_sync(InflateStreamState& s, std::span<const uint8_t> in);
std::unique_ptr<InflateStreamState> zlib_inflate_copy(InflateStreamState& s);

// The decompressor of inflateBack: raw deflate data with a window of 2^window_bits bytes, each
// call of inflateBack one stream from its start.
struct InflateBackStreamState {
  explicit InflateBackStreamState(int window_bits);
  ~InflateBackStreamState();
  InflateBackStreamState(const InflateBackStreamState&) = delete;
  InflateBackStreamState& operator=(const InflateBackStreamState&) = delete;

  z_stream zs{};
  uint32_t window = 0;  // the app's window, which the decoded bytes pass through to its out function
  uint32_t window_size;
};

// One-shot compression into at most dest_len bytes: kZOk with the stream in out, kZBufError when
// it is longer, kZStreamError when the compressor fails.
int zlib_compress(std::span<const uint8_t> src, int level, uint64_t dest_len, std::vector<uint8_t>& out);

// Decoded output kept in pieces that grow with what is produced (never more than the limit).
struct ZlibChunks {
  std::vector<std::vector<uint8_t>> parts;
  uint64_t size = 0;
};
// One-shot decompression of a whole zlib stream into at most dest_len bytes: kZOk with the
// output in out; kZDataError for bad data; kZBufError when the output does not fit or the input
// ends early.
int zlib_uncompress(std::span<const uint8_t> src, uint64_t dest_len, ZlibChunks& out);

}  // namespace vh
