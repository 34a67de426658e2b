// The compression methods of zip entries, each decoding into a buffer that never grows beyond the
// size the archive declares for the entry.
#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstring>

#include "common/zip.h"

namespace vh {

namespace {

enum class Step { More, End, Fail };

// One decoder: consumes from `in`, produces into `out`, moving both forward.
class Codec {
 public:
  virtual ~Codec() = default;
  virtual Step step(const uint8_t*& in, size_t& in_len, uint8_t*& out, size_t& out_len, std::string& error) = 0;
};

constexpr size_t kChunk = size_t{1} << 30;  // the libraries count in 32-bit units
constexpr uint64_t kMemLimit = uint64_t{256} << 20;  // decoder memory (dictionaries, windows)

// The output piece a streamed decoder fills before it hands the bytes on.
constexpr size_t kPiece = size_t{1} << 20;

// Runs a decoder over the whole input, handing its output to the sink piece by piece, never more
// than `size` bytes in all; once `size` bytes are out, the decoder gets a one-byte probe buffer,
// and any byte it writes there means the data would inflate beyond its declared size. A sink that
// refuses a piece ends the run with an empty error text (the sink knows why).
bool drive(Codec& codec, std::span<const uint8_t> packed, uint64_t size, const ZipSink& sink, std::string& error) {
  std::vector<uint8_t> piece(static_cast<size_t>(std::max<uint64_t>(1, std::min<uint64_t>(size, kPiece))));
  const uint8_t* in = packed.data();
  size_t in_left = packed.size();
  uint64_t used = 0;
  for (;;) {
    bool probing = used == size;
    size_t in_chunk = std::min(in_left, kChunk);
    size_t out_chunk = probing ? 1 : static_cast<size_t>(std::min<uint64_t>(piece.size(), size - used));
    const uint8_t* ip = in;
    uint8_t* op = piece.data();
    size_t il = in_chunk, ol = out_chunk;
    Step s = codec.step(ip, il, op, ol, error);
    size_t consumed = in_chunk - il, produced = out_chunk - ol;
    in += consumed;
    in_left -= consumed;
    if (probing && produced) {
      error = "data inflates beyond its declared size of " + std::to_string(size) + " bytes";
      return false;
    }
    if (produced) {
      if (!sink(std::span<const uint8_t>(piece.data(), produced))) {
        error.clear();
        return false;
      }
      used += produced;
    }
    if (s == Step::Fail) return false;
    if (s == Step::End) break;
    if (consumed == 0 && produced == 0) {
      error = in_left == 0 ? "compressed data is truncated" : "compressed data is damaged";
      return false;
    }
  }
  if (used < size) {
    error = "data ends after " + std::to_string(used) + " of its declared " + std::to_string(size) + " bytes";
    return false;
  }
  return true;
}

class Inflate final : public Codec {
 public:
  Inflate() {
    if (inflateInit2(&z_, -15) != Z_OK) ok_ = false;
  }
  ~Inflate() override {
    if (ok_) inflateEnd(&z_);
  }
  Step step(const uint8_t*& in, size_t& in_len, uint8_t*& out, size_t& out_len, std::string& error) override {
    if (!ok_) return error = "deflate decoder unavailable", Step::Fail;
    z_.next_in = const_cast<Bytef*>(in);
    z_.avail_in = static_cast<uInt>(in_len);
    z_.next_out = out;
    z_.avail_out = static_cast<uInt>(out_len);
    int r = inflate(&z_, Z_NO_FLUSH);
    in = z_.next_in, in_len = z_.avail_in, out = z_.next_out, out_len = z_.avail_out;
    if (r == Z_STREAM_END) return Step::End;
    if (r == Z_OK || r == Z_BUF_ERROR) return Step::More;
    error = std::string("deflate data is damaged") + (z_.msg ? std::string(" (") + z_.msg + ")" : "");
    return Step::Fail;
  }

 private:
  z_stream z_{};
  bool ok_ = true;
};

class Bzip2 final : public Codec {
 public:
  Bzip2() {
    if (BZ2_bzDecompressInit(&b_, 0, 0) != BZ_OK) ok_ = false;
  }
  ~Bzip2() override {
    if (ok_) BZ2_bzDecompressEnd(&b_);
  }
  Step step(const uint8_t*& in, size_t& in_len, uint8_t*& out, size_t& out_len, std::string& error) override {
    if (!ok_) return error = "bzip2 decoder unavailable", Step::Fail;
    b_.next_in = const_cast<char*>(reinterpret_cast<const char*>(in));
    b_.avail_in = static_cast<unsigned>(in_len);
    b_.next_out = reinterpret_cast<char*>(out);
    b_.avail_out = static_cast<unsigned>(out_len);
    int r = BZ2_bzDecompress(&b_);
    in = reinterpret_cast<const uint8_t*>(b_.next_in), in_len = b_.avail_in;
    out = reinterpret_cast<uint8_t*>(b_.next_out), out_len = b_.avail_out;
    if (r == BZ_STREAM_END) return Step::End;
    if (r == BZ_OK) return Step::More;
    error = r == BZ_MEM_ERROR ? "bzip2 decoder out of memory" : "bzip2 data is damaged";
    return Step::Fail;
  }

 private:
  bz_stream b_{};
  bool ok_ = true;
};

// liblzma for both the zip form of LZMA (through the .lzma "alone" decoder with a header built
// from the entry) and XZ streams.
class Lzma final : public Codec {
 public:
  explicit Lzma(bool alone) {
    lzma_ret r = alone ? lzma_alone_decoder(&s_, kMemLimit) : lzma_stream_decoder(&s_, kMemLimit, 0);
    ok_ = r == LZMA_OK;
  }
  ~Lzma() override { lzma_end(&s_); }
  Step step(const uint8_t*& in, size_t& in_len, uint8_t*& out, size_t& out_len, std::string& error) override {
    if (!ok_) return error = "LZMA decoder unavailable", Step::Fail;
    s_.next_in = in;
    s_.avail_in = in_len;
    s_.next_out = out;
    s_.avail_out = out_len;
    lzma_ret r = lzma_code(&s_, in_len == 0 ? LZMA_FINISH : LZMA_RUN);
    in = s_.next_in, in_len = s_.avail_in, out = s_.next_out, out_len = s_.avail_out;
    switch (r) {
      case LZMA_STREAM_END: return Step::End;
      case LZMA_OK: return Step::More;
      case LZMA_BUF_ERROR: return error = "compressed data is truncated", Step::Fail;
      case LZMA_MEMLIMIT_ERROR:
      case LZMA_MEM_ERROR: return error = "LZMA data needs more memory than allowed", Step::Fail;
      case LZMA_FORMAT_ERROR: return error = "not an LZMA/XZ stream", Step::Fail;
      case LZMA_OPTIONS_ERROR: return error = "unsupported LZMA/XZ options", Step::Fail;
      default: return error = "LZMA/XZ data is damaged", Step::Fail;
    }
  }

 private:
  lzma_stream s_ = LZMA_STREAM_INIT;
  bool ok_ = true;
};

class Zstd final : public Codec {
 public:
  Zstd() : d_(ZSTD_createDCtx()) {
    if (d_) ZSTD_DCtx_setParameter(d_, ZSTD_d_windowLogMax, 27);
  }
  ~Zstd() override { ZSTD_freeDCtx(d_); }
  Step step(const uint8_t*& in, size_t& in_len, uint8_t*& out, size_t& out_len, std::string& error) override {
    if (!d_) return error = "zstd decoder unavailable", Step::Fail;
    ZSTD_inBuffer ib{in, in_len, 0};
    ZSTD_outBuffer ob{out, out_len, 0};
    size_t r = ZSTD_decompressStream(d_, &ob, &ib);
    in += ib.pos, in_len -= ib.pos, out += ob.pos, out_len -= ob.pos;
    if (ZSTD_isError(r)) return error = std::string("zstd data is damaged (") + ZSTD_getErrorName(r) + ")", Step::Fail;
    // A finished frame with nothing after it ends the entry; further input is another frame.
    if (r == 0 && in_len == 0) return Step::End;
    return Step::More;
  }

 private:
  ZSTD_DCtx* d_;
};

// The zip form of LZMA: a 2-byte version, a 2-byte properties size (5), the properties (the lc/lp/pb
// byte and a 32-bit dictionary size), then the raw stream; flag bit 1 says an end marker ends it.
bool decode_zip_lzma(uint16_t flags, std::span<const uint8_t> packed, uint64_t size, const ZipSink& sink,
                     std::string& error) {
  if (packed.size() < 9 || packed[2] != 5 || packed[3] != 0) return error = "damaged LZMA header", false;
  std::vector<uint8_t> alone(13 + packed.size() - 9);
  std::memcpy(alone.data(), packed.data() + 4, 5);
  // No match reaches further back than the entry's own size, so a larger dictionary is never
  // needed; clamping it keeps the decoder from allocating what the header claims.
  uint32_t dict = alone[1] | (alone[2] << 8) | (alone[3] << 16) | (uint32_t{alone[4]} << 24);
  dict = static_cast<uint32_t>(std::max<uint64_t>(4096, std::min<uint64_t>(dict, size)));
  for (int i = 0; i < 4; ++i) alone[1 + i] = static_cast<uint8_t>(dict >> (8 * i));
  uint64_t stated = (flags & 0x0002) ? UINT64_MAX : size;
  for (int i = 0; i < 8; ++i) alone[5 + i] = static_cast<uint8_t>(stated >> (8 * i));
  std::memcpy(alone.data() + 13, packed.data() + 9, packed.size() - 9);
  Lzma codec(true);
  return drive(codec, alone, size, sink, error);
}

}  // namespace

bool zip_decompress_to(uint16_t method, uint16_t flags, std::span<const uint8_t> packed, uint64_t size,
                       const ZipSink& sink, std::string& error) {
  switch (method) {
    case 0:
      if (packed.size() != size) {
        error = packed.size() > size ? "stored data is larger than its declared size"
                                     : "stored data is shorter than its declared size";
        return false;
      }
      for (size_t at = 0; at < packed.size(); at += kPiece)
        if (!sink(packed.subspan(at, std::min(kPiece, packed.size() - at)))) {
          error.clear();
          return false;
        }
      return true;
    case 8: {
      Inflate codec;
      return drive(codec, packed, size, sink, error);
    }
    case 9: {
      // Deflate64 decodes in memory (bounded by the declared size), then goes out in one piece.
      std::vector<uint8_t> out;
      if (!zip_inflate64(packed, size, out, error)) return false;
      if (!out.empty() && !sink(out)) {
        error.clear();
        return false;
      }
      return true;
    }
    case 12: {
      Bzip2 codec;
      return drive(codec, packed, size, sink, error);
    }
    case 14: return decode_zip_lzma(flags, packed, size, sink, error);
    case 93: {
      Zstd codec;
      return drive(codec, packed, size, sink, error);
    }
    case 95: {
      Lzma codec(false);
      return drive(codec, packed, size, sink, error);
    }
    default: error = "unsupported compression method " + std::to_string(method); return false;
  }
}

bool zip_decompress(uint16_t method, uint16_t flags, std::span<const uint8_t> packed, uint64_t size,
                    std::vector<uint8_t>& out, std::string& error) {
  out.clear();
  out.reserve(static_cast<size_t>(std::min<uint64_t>(size, std::max<uint64_t>(uint64_t{packed.size()} * 4, 1 << 16))));
  return zip_decompress_to(method, flags, packed, size, [&out](std::span<const uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
    return true;
  }, error);
}

uint32_t zip_crc32(std::span<const uint8_t> bytes, uint32_t crc) {
  uLong c = crc;
  const uint8_t* p = bytes.data();
  size_t left = bytes.size();
  while (left) {
    uInt n = static_cast<uInt>(std::min(left, kChunk));
    c = ::crc32(c, p, n);
    p += n;
    left -= n;
  }
  return static_cast<uint32_t>(c);
}

}  // namespace vh
