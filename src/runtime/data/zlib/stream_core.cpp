#include "runtime/data/zlib/stream_core.h"

#include <algorithm>
#include <cstring>

namespace vh {

namespace {

constexpr int kWindowBits = 15;
constexpr int kMemLevel = 8;
constexpr uint8_t kGzipHeader[10] = {0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0, 0x03};
constexpr uint8_t kFlagHeaderCrc = 0x02, kFlagExtra = 0x04, kFlagName = 0x08, kFlagComment = 0x10;

// zlib refuses a NULL buffer even when it is empty.
uint8_t g_no_byte;  // never read or written: only its address is passed for empty spans
Bytef* ptr(std::span<uint8_t> s) { return s.empty() ? &g_no_byte : s.data(); }
Bytef* ptr(std::span<const uint8_t> s) { return s.empty() ? &g_no_byte : const_cast<Bytef*>(s.data()); }

int deflate_mode(uint32_t flush) {
  switch (flush) {
    case 0: return Z_NO_FLUSH;
    case 1:
    case 2: return Z_SYNC_FLUSH;
    case 3: return Z_FULL_FLUSH;
    default: return Z_FINISH;
  }
}

// One call of zlib's deflate or inflate over the two spans: its code and the bytes it took and made.
struct Pass {
  int z;
  uint32_t in, out;
};
template <class F>
Pass run_pass(z_stream& zs, std::span<const uint8_t> in, std::span<uint8_t> out, F&& call) {
  zs.next_in = ptr(in);
  zs.avail_in = uInt(in.size());
  zs.next_out = ptr(out);
  zs.avail_out = uInt(out.size());
  int z = call(&zs);
  return Pass{z, uint32_t(in.size() - zs.avail_in), uint32_t(out.size() - zs.avail_out)};
}

void put_le32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
}

void make_decoder(InflateStreamState& s) {
  int bits = s.format == ZlibFormat::Zlib ? kWindowBits : -kWindowBits;
  if (s.decoder_made) {
    inflateReset2(&s.zs, bits);
  } else {
    s.zs = z_stream{};
    inflateInit2(&s.zs, bits);
    s.decoder_made = true;
  }
}

}  // namespace

std::optional<ZlibFormat> zlib_deflate_format(int32_t window_bits) {
  if (window_bits > 31) return std::nullopt;
  if (window_bits < 0) return ZlibFormat::Raw;
  return window_bits <= 15 ? ZlibFormat::Zlib : ZlibFormat::Gzip;
}

ZlibFormat zlib_inflate_format(int32_t window_bits) {
  if (window_bits < 0) return ZlibFormat::Raw;
  if (window_bits <= 15) return ZlibFormat::Zlib;
  return window_bits <= 31 ? ZlibFormat::Gzip : ZlibFormat::Automatic;
}

int zlib_clamp_level(int32_t level) { return level < 0 ? 6 : std::min(level, 9); }

// ---- gzip header ----

// The fields follow each other in the order of the enumeration; absent ones are passed over.
void GzipHeaderParser::next_field() {
  at_ = 0;
  Field f = field_;
  if (f < Field::ExtraLength && (flags_ & kFlagExtra)) field_ = Field::ExtraLength;
  else if (f < Field::Name && (flags_ & kFlagName)) field_ = Field::Name;
  else if (f < Field::Comment && (flags_ & kFlagComment)) field_ = Field::Comment;
  else if (f < Field::HeaderCrc && (flags_ & kFlagHeaderCrc)) field_ = Field::HeaderCrc;
  else field_ = Field::Done;
}

GzipHeaderParser::Status GzipHeaderParser::feed(std::span<const uint8_t> in, size_t& used) {
  size_t i = 0;
  while (field_ != Field::Done && field_ != Field::Bad && i < in.size()) {
    switch (field_) {
      case Field::Fixed:
        fixed_[at_++] = in[i++];
        if (at_ == 10) {
          if (fixed_[0] != 0x1F || fixed_[1] != 0x8B || fixed_[2] != 0x08) {
            field_ = Field::Bad;
            break;
          }
          flags_ = fixed_[3];
          next_field();
        }
        break;
      case Field::ExtraLength:
        left_ |= uint32_t(in[i++]) << (8 * at_++);
        if (at_ == 2) {
          xlen_ = left_;
          field_ = Field::Extra;
          if (left_ == 0) next_field();
        }
        break;
      case Field::Extra: {
        size_t n = std::min<size_t>(left_, in.size() - i);
        keep(0, in.subspan(i, n));
        i += n;
        left_ -= uint32_t(n);
        if (left_ == 0) next_field();
        break;
      }
      case Field::Name:
      case Field::Comment: {
        const uint8_t* end = static_cast<const uint8_t*>(std::memchr(in.data() + i, 0, in.size() - i));
        size_t stop = end ? size_t(end - in.data()) + 1 : in.size();
        keep(field_ == Field::Name ? 1 : 2, in.subspan(i, stop - i));
        i = stop;
        if (end) next_field();
        break;
      }
      case Field::HeaderCrc:
        i++;
        if (++at_ == 2) next_field();
        break;
      default:
        break;
    }
  }
  if (field_ == Field::Bad) {
    used = in.size();  // the bytes collected so far are all taken, as before the check
    return Status::Bad;
  }
  used = i;
  return field_ == Field::Done ? Status::Complete : Status::NeedMore;
}

void GzipHeaderParser::keep_fields(uint32_t extra_max, uint32_t name_max, uint32_t comment_max) {
  limits_[0] = extra_max;
  limits_[1] = name_max;
  limits_[2] = comment_max;
}

void GzipHeaderParser::keep(int which, std::span<const uint8_t> bytes) {
  std::vector<uint8_t>& kept = kept_[which];
  size_t n = std::min<size_t>(bytes.size(), limits_[which] - std::min<size_t>(kept.size(), limits_[which]));
  kept.insert(kept.end(), bytes.begin(), bytes.begin() + n);
}

// The header deflate writes for the app's record: the fixed part with its flags, the extra
// field, name and comment that are present, and the low half of the CRC-32 of all that when the
// record asks for a header CRC.
std::vector<uint8_t> zlib_gzip_header_bytes(const GzipHeaderFields& f, int level, int strategy) {
  std::vector<uint8_t> h = {0x1F, 0x8B, 0x08};
  h.push_back(uint8_t((f.text ? 1 : 0) | (f.header_crc ? kFlagHeaderCrc : 0) | (f.extra ? kFlagExtra : 0) |
                      (f.name ? kFlagName : 0) | (f.comment ? kFlagComment : 0)));
  for (int i = 0; i < 4; i++) h.push_back(uint8_t(f.time >> (8 * i)));
  h.push_back(level == 9 ? 2 : (strategy >= Z_HUFFMAN_ONLY || level < 2) ? 4 : 0);
  h.push_back(f.system);
  if (f.extra) {
    h.push_back(uint8_t(f.extra->size()));
    h.push_back(uint8_t(f.extra->size() >> 8));
    h.insert(h.end(), f.extra->begin(), f.extra->end());
  }
  for (const auto* text : {&f.name, &f.comment}) {
    if (!*text) continue;
    h.insert(h.end(), (*text)->begin(), (*text)->end());
    h.push_back(0);
  }
  if (f.header_crc) {
    uint32_t crc = uint32_t(crc32_z(0, h.data(), h.size()));
    h.push_back(uint8_t(crc));
    h.push_back(uint8_t(crc >> 8));
  }
  return h;
}

// ---- deflate ----

DeflateStreamState::DeflateStreamState(ZlibFormat f, int level_) : format(f), level(level_) {
  deflateInit2(&zs, level, Z_DEFLATED, f == ZlibFormat::Zlib ? kWindowBits : -kWindowBits, kMemLevel,
               Z_DEFAULT_STRATEGY);
}

DeflateStreamState::~DeflateStreamState() { deflateEnd(&zs); }

namespace {

void count_input(DeflateStreamState& s, std::span<const uint8_t> in, uint32_t consumed) {
  if (!consumed) return;
  s.crc = uint32_t(crc32_z(s.crc, in.data(), consumed));
  s.adler = uint32_t(adler32_z(s.adler, in.data(), consumed));
  s.size += consumed;
}

int guest_code(int z) {
  switch (z) {
    case Z_OK: return kZOk;
    case Z_BUF_ERROR: return kZBufError;
    case Z_DATA_ERROR: return kZDataError;
    default: return kZStreamError;
  }
}

}  // namespace

ZlibStep zlib_deflate_step(DeflateStreamState& s, std::span<const uint8_t> in, std::span<uint8_t> out,
                           uint32_t flush) {
  ZlibStep r;
  if (s.format == ZlibFormat::Gzip && !s.header_written && !s.header.empty()) {
    // The app's own header goes out as the output has room for it.
    size_t n = std::min(s.header.size() - s.header_at, out.size());
    if (n == 0) return ZlibStep{kZBufError, 0, 0, false};
    std::memcpy(out.data(), s.header.data() + s.header_at, n);
    s.header_at += n;
    r.produced = uint32_t(n);
    if (s.header_at < s.header.size()) return r;
    s.header_written = true;
    s.header.clear();
  } else if (s.format == ZlibFormat::Gzip && !s.header_written) {
    if (out.size() <= 9) return ZlibStep{kZBufError, 0, 0, false};
    std::memcpy(out.data(), kGzipHeader, sizeof kGzipHeader);
    s.header_written = true;
    r.produced = sizeof kGzipHeader;
  }
  if (!s.finished) {
    int mode = deflate_mode(flush);
    Pass p = run_pass(s.zs, in, out.subspan(r.produced), [mode](z_stream* zs) { return deflate(zs, mode); });
    int z = p.z;
    r.consumed = p.in;
    r.produced += p.out;
    count_input(s, in, r.consumed);
    switch (z) {
      case Z_OK: r.code = kZOk; break;
      // No room was left after the header: the call still made progress.
      case Z_BUF_ERROR: r.code = r.produced ? kZOk : kZBufError; break;
      case Z_STREAM_END:
        s.finished = true;
        r.code = kZOk;
        if (s.format == ZlibFormat::Gzip) {
          put_le32(s.pending, s.crc);
          put_le32(s.pending + 4, s.size);
          s.pending_at = 0;
          s.pending_end = 8;
        }
        break;
      default: r.code = kZStreamError;
    }
  }
  if (s.finished) {
    size_t n = std::min<size_t>(s.pending_end - s.pending_at, out.size() - r.produced);
    if (n) std::memcpy(out.data() + r.produced, s.pending + s.pending_at, n);
    s.pending_at = uint8_t(s.pending_at + n);
    r.produced += uint32_t(n);
    if (s.pending_at == s.pending_end) r.code = kZStreamEnd;
  }
  return r;
}

ZlibStep zlib_deflate_params(DeflateStreamState& s, std::span<const uint8_t> in, std::span<uint8_t> out, int level,
                             int strategy) {
  // Output only comes once input went in, and the gzip header went out with the first input.
  Pass p = run_pass(s.zs, in, out, [&](z_stream* zs) { return deflateParams(zs, level, strategy); });
  count_input(s, in, p.in);
  if (p.z == Z_OK) {
    s.level = level == Z_DEFAULT_COMPRESSION ? 6 : level;
    s.strategy = strategy;
  }
  return ZlibStep{guest_code(p.z), p.in, p.out, true};
}

uint32_t zlib_deflate_bound(DeflateStreamState* s, uint32_t n) {
  if (!s) return uint32_t(n + ((uint64_t(n) + 7) >> 3) + ((uint64_t(n) + 63) >> 6) + 5 + 6);
  // The host compressor writes the zlib wrapper itself; the gzip one (10 + 8 bytes) is ours.
  uLong bound = deflateBound(&s->zs, n);
  return uint32_t(bound + (s->format == ZlibFormat::Gzip ? 18 : 0));
}

std::unique_ptr<DeflateStreamState> zlib_deflate_copy(DeflateStreamState& s) {
  auto copy = std::make_unique<DeflateStreamState>(s.format, 6);
  deflateEnd(&copy->zs);
  copy->zs = z_stream{};
  if (deflateCopy(&copy->zs, &s.zs) != Z_OK) return nullptr;
  copy->header_written = s.header_written;
  copy->finished = s.finished;
  std::memcpy(copy->pending, s.pending, sizeof s.pending);
  copy->pending_at = s.pending_at;
  copy->pending_end = s.pending_end;
  copy->crc = s.crc;
  copy->size = s.size;
  copy->adler = s.adler;
  copy->level = s.level;
  copy->strategy = s.strategy;
  copy->header_record = s.header_record;
  copy->header = s.header;
  copy->header_at = s.header_at;
  return copy;
}

void zlib_deflate_reset(DeflateStreamState& s) {
  deflateReset(&s.zs);
  s.header_written = s.finished = false;
  s.header.clear();
  s.header_at = 0;
  s.pending_at = s.pending_end = 0;
  s.crc = 0;
  s.size = 0;
  s.adler = 1;
}

// ---- inflate ----

InflateStreamState::InflateStreamState(ZlibFormat f) : format(f) {
  if (f != ZlibFormat::Automatic) make_decoder(*this);
}

InflateStreamState::~InflateStreamState() {
  if (decoder_made) inflateEnd(&zs);
}

ZlibStep zlib_inflate_step(InflateStreamState& s, std::span<const uint8_t> in, std::span<uint8_t> out) {
  ZlibStep r;
  if (s.format == ZlibFormat::Automatic) {
    if (in.empty()) return ZlibStep{kZBufError, 0, 0, false};
    s.format = in[0] == 0x1F ? ZlibFormat::Gzip : ZlibFormat::Zlib;
    make_decoder(s);
  }
  const bool gzip = s.format == ZlibFormat::Gzip;
  for (;;) {
    std::span<const uint8_t> rest = in.subspan(r.consumed);
    if (gzip && s.phase == GzipPhase::Header) {
      size_t used = 0;
      auto status = s.header.feed(rest, used);
      r.consumed += uint32_t(used);
      if (status == GzipHeaderParser::Status::Bad) return r.code = kZDataError, r;
      if (status == GzipHeaderParser::Status::NeedMore) return r.code = kZOk, r;
      s.phase = GzipPhase::Body;
      continue;
    }
    if (!gzip || s.phase == GzipPhase::Body) {
      uint32_t body_in = 0, body_out = 0;
      bool failed = false, needs_dictionary = false;
      if (!s.finished) {
        std::span<uint8_t> room = out.subspan(r.produced);
        Pass p = run_pass(s.zs, rest, room, [](z_stream* zs) { return inflate(zs, Z_NO_FLUSH); });
        body_in = p.in;
        body_out = p.out;
        if (p.z == Z_STREAM_END) s.finished = true;
        else if (p.z == Z_NEED_DICT) needs_dictionary = true;
        else if (p.z != Z_OK && p.z != Z_BUF_ERROR) failed = true;
        if (gzip && body_out) s.crc = uint32_t(crc32_z(s.crc, room.data(), body_out));
      }
      r.consumed += body_in;
      r.produced += body_out;
      if (failed) return r.code = kZDataError, r;
      if (needs_dictionary) return r.code = kZNeedDict, r;
      if (!s.finished) return r.code = (body_in == 0 && body_out == 0) ? kZBufError : kZOk, r;
      if (!gzip) return r.code = kZStreamEnd, r;
      s.phase = GzipPhase::Trailer;
      continue;
    }
    if (s.phase == GzipPhase::Trailer) {
      size_t n = std::min<size_t>(8 - s.trailer_len, rest.size());
      std::memcpy(s.trailer + s.trailer_len, rest.data(), n);
      s.trailer_len = uint8_t(s.trailer_len + n);
      r.consumed += uint32_t(n);
      if (s.trailer_len < 8) return r.code = kZOk, r;
      s.phase = GzipPhase::Done;
      uint32_t stored = uint32_t(s.trailer[0]) | uint32_t(s.trailer[1]) << 8 | uint32_t(s.trailer[2]) << 16 |
                        uint32_t(s.trailer[3]) << 24;
      return r.code = stored == s.crc ? kZStreamEnd : kZDataError, r;
    }
    return r.code = kZStreamEnd, r;  // done
  }
}

void zlib_inflate_reset(InflateStreamState& s) {
  if (s.format != ZlibFormat::Automatic) make_decoder(s);
  s.phase = GzipPhase::Header;
  s.header = GzipHeaderParser{};
  s.header_record = 0;  // a reset forgets the app's header record, as zlib's does
  s.trailer_len = 0;
  s.finished = false;
  s.crc = 0;
}

InflateBackStreamState::InflateBackStreamState(int window_bits) : window_size(1u << window_bits) {
  inflateInit2(&zs, -window_bits);
}

InflateBackStreamState::~InflateBackStreamState() { inflateEnd(&zs); }

// ---- one-shot calls ----

int zlib_compress(std::span<const uint8_t> src, int level, uint64_t dest_len, std::vector<uint8_t>& out) {
  uLong room = std::min<uint64_t>(compressBound(uLong(src.size())), dest_len);
  out.resize(room);
  uLongf len = room;
  int z = compress2(ptr(std::span<uint8_t>(out)), &len, ptr(src), uLong(src.size()), level);
  if (z == Z_BUF_ERROR) return kZBufError;
  if (z != Z_OK) return kZStreamError;
  out.resize(len);
  return kZOk;
}

int zlib_uncompress(std::span<const uint8_t> src, uint64_t dest_len, ZlibChunks& out) {
  // Pieces of a fixed size, the last one trimmed: host memory follows the output, whatever the
  // limit the app gives.
  constexpr uint64_t kPart = 256 * 1024;
  z_stream zs{};
  if (inflateInit2(&zs, kWindowBits) != Z_OK) return kZBufError;
  zs.next_in = ptr(src);
  zs.avail_in = uInt(src.size());
  int code = kZBufError;
  for (;;) {
    uint64_t n = std::min(dest_len - out.size, kPart);
    std::vector<uint8_t> part(n);
    zs.next_out = ptr(std::span<uint8_t>(part));
    zs.avail_out = uInt(n);
    int z = inflate(&zs, Z_FINISH);
    size_t produced = size_t(n - zs.avail_out);
    if (produced < n) {
      part.resize(produced);
      part.shrink_to_fit();
    }
    out.size += produced;
    if (produced) out.parts.push_back(std::move(part));
    if (z == Z_STREAM_END) {
      code = kZOk;
      break;
    }
    if (z != Z_OK && z != Z_BUF_ERROR) {
      code = kZDataError;  // bad data, or a preset dictionary
      break;
    }
    // Full with more to come, or no progress because the input ended early.
    if (out.size == dest_len || produced == 0) break;
  }
  inflateEnd(&zs);
  return code;
}

ZlibStep zlib_inflate_sync(InflateStreamState& s, std::span<const uint8_t> in) {
  if (!s.decoder_made) return ZlibStep{in.empty() ? kZBufError : kZStreamError, 0, 0, false};
  std::span<uint8_t> none;
  Pass p = run_pass(s.zs, in, none, [](z_stream* zs) { return inflateSync(zs); });
  if (p.z == Z_OK) {
    s.finished = false;
    if (s.format == ZlibFormat::Gzip) s.phase = GzipPhase::Body;
  }
  return ZlibStep{guest_code(p.z), p.in, 0, true};
}

std::unique_ptr<InflateStreamState> zlib_inflate_copy(InflateStreamState& s) {
  auto copy = std::make_unique<InflateStreamState>(ZlibFormat::Automatic);
  copy->format = s.format;
  if (s.decoder_made) {
    copy->zs = z_stream{};
    if (inflateCopy(&copy->zs, &s.zs) != Z_OK) return nullptr;
    copy->decoder_made = true;
  }
  copy->phase = s.phase;
  copy->header = s.header;
  std::memcpy(copy->trailer, s.trailer, sizeof s.trailer);
  copy->trailer_len = s.trailer_len;
  copy->finished = s.finished;
  copy->crc = s.crc;
  copy->header_record = s.header_record;
  return copy;
}

}  // namespace vh
