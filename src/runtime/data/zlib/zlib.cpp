#include "runtime/data/zlib/zlib.h"

#include <zlib.h>

#include <string_view>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/data/zlib/state.h"

namespace vh {

namespace {

// The app's z_stream, 32-bit layout.
enum : GuestSize {
  kNextIn = 0, kAvailIn = 4, kTotalIn = 8, kNextOut = 12, kAvailOut = 16, kTotalOut = 20,
  kMsg = 24, kState = 28, kAdler = 48,
};

ZlibStreamTable& zlib_streams(Environment& env) { return env_state<ZlibStreamTable>(env); }

GuestAddr zlib_static_text(Environment& env, GuestAddr& slot, std::string_view text) {
  if (!slot) {
    slot = mem_static_alloc(env, GuestSize(text.size() + 1));
    env.mem().write_cstr(slot, text);
  }
  return slot;
}

// What init and reset leave in the structure.
void write_fresh_counts(GuestMemory& mem, GuestAddr strm) {
  mem.write_u32(strm + kTotalIn, 0);
  mem.write_u32(strm + kTotalOut, 0);
  mem.write_u32(strm + kAdler, 1);
}

void write_init_fields(GuestMemory& mem, GuestAddr strm) {
  mem.write_u32(strm + kState, strm);
  mem.write_u32(strm + kMsg, 0);
  write_fresh_counts(mem, strm);
}

template <class S>
S* find_stream(Environment& env, GuestAddr strm) {
  auto& t = zlib_streams(env).streams;
  auto it = t.find(strm);
  if (it == t.end()) return nullptr;
  auto* p = std::get_if<std::unique_ptr<S>>(&it->second);
  return p ? p->get() : nullptr;
}

// The app's buffers, read and checked before the stream is looked up. An input that overlaps the
// output is copied first, so what the step reads is what the app passed.
struct StreamBuffers {
  GuestAddr next_in, next_out;
  std::span<const uint8_t> in;
  std::span<uint8_t> out;
  std::vector<uint8_t> in_copy;
};

StreamBuffers read_buffers(GuestMemory& mem, GuestAddr strm) {
  StreamBuffers b;
  b.next_in = mem.read_u32(strm + kNextIn);
  GuestSize avail_in = mem.read_u32(strm + kAvailIn);
  b.next_out = mem.read_u32(strm + kNextOut);
  GuestSize avail_out = mem.read_u32(strm + kAvailOut);
  std::span<const uint8_t> in = mem.bytes(b.next_in, avail_in);
  b.out = mem.writable(b.next_out, avail_out);
  bool overlap = !in.empty() && !b.out.empty() && uint64_t(b.next_in) < uint64_t(b.next_out) + avail_out &&
                 uint64_t(b.next_out) < uint64_t(b.next_in) + avail_in;
  if (overlap) {
    b.in_copy.assign(in.begin(), in.end());
    b.in = b.in_copy;
  } else {
    b.in = in;
  }
  return b;
}

void write_progress(GuestMemory& mem, GuestAddr strm, const StreamBuffers& b, const ZlibStep& r, uint32_t adler) {
  mem.write_u32(strm + kNextIn, b.next_in + r.consumed);
  mem.write_u32(strm + kAvailIn, GuestSize(b.in.size() - r.consumed));
  mem.write_u32(strm + kTotalIn, mem.read_u32(strm + kTotalIn) + r.consumed);
  mem.write_u32(strm + kNextOut, b.next_out + r.produced);
  mem.write_u32(strm + kAvailOut, GuestSize(b.out.size() - r.produced));
  mem.write_u32(strm + kTotalOut, mem.read_u32(strm + kTotalOut) + r.produced);
  mem.write_u32(strm + kAdler, adler);
}

int32_t _deflateInit2_(Environment& env, GuestAddr strm, int32_t level, int32_t, int32_t window_bits, int32_t,
                       int32_t, GuestAddr, int32_t) {
  auto format = zlib_deflate_format(window_bits);
  if (!format) return kZStreamError;
  zlib_streams(env).streams[strm] = std::make_unique<DeflateStreamState>(*format, zlib_clamp_level(level));
  write_init_fields(env.mem(), strm);
  return kZOk;
}

int32_t _deflateInit_(Environment& env, GuestAddr strm, int32_t level, GuestAddr version, int32_t size) {
  return _deflateInit2_(env, strm, level, Z_DEFLATED, 15, 8, 0, version, size);
}

// The app's gz_header, 32-bit layout (52 bytes).
enum : GuestSize {
  kHeadText = 0, kHeadTime = 4, kHeadXflags = 8, kHeadOs = 12, kHeadExtra = 16, kHeadExtraLen = 20,
  kHeadExtraMax = 24, kHeadName = 28, kHeadNameMax = 32, kHeadComment = 36, kHeadCommMax = 40, kHeadHcrc = 44,
  kHeadDone = 48, kHeadSize = 52,
};

// The header the app's record describes, read when the header goes out, as zlib reads it then.
// The extra field holds at most 65535 bytes (its length is two bytes); names and comments end at
// their terminators.
std::vector<uint8_t> app_gzip_header(Environment& env, const DeflateStreamState& s) {
  const GuestMemory& mem = env.mem();
  const GuestAddr h = s.header_record;
  GzipHeaderFields f;
  f.text = mem.read_u32(h + kHeadText) != 0;
  f.time = mem.read_u32(h + kHeadTime);
  f.system = uint8_t(mem.read_u32(h + kHeadOs));
  f.header_crc = mem.read_u32(h + kHeadHcrc) != 0;
  if (GuestAddr extra = mem.read_u32(h + kHeadExtra)) {
    auto bytes = mem.bytes(extra, mem.read_u32(h + kHeadExtraLen) & 0xFFFF);
    f.extra.emplace(bytes.begin(), bytes.end());
  }
  for (auto [field, out] : {std::pair{kHeadName, &f.name}, std::pair{kHeadComment, &f.comment}})
    if (GuestAddr text = mem.read_u32(h + field)) {
      std::string_view t = mem.cstr_bytes(text);
      out->emplace(t.begin(), t.end());
    }
  return zlib_gzip_header_bytes(f, s.level, s.strategy);
}

int32_t _deflate(Environment& env, GuestAddr strm, uint32_t flush) {
  GuestMemory& mem = env.mem();
  StreamBuffers b = read_buffers(mem, strm);
  DeflateStreamState* s = find_stream<DeflateStreamState>(env, strm);
  if (!s) return kZStreamError;
  if (s->header_record && !s->header_written && s->header.empty()) s->header = app_gzip_header(env, *s);
  ZlibStep r = zlib_deflate_step(*s, b.in, b.out, flush);
  if (r.touched) write_progress(mem, strm, b, r, s->format == ZlibFormat::Gzip ? s->crc : s->adler);
  return r.code;
}

int32_t _deflateReset(Environment& env, GuestAddr strm) {
  DeflateStreamState* s = find_stream<DeflateStreamState>(env, strm);
  if (!s) return kZStreamError;
  zlib_deflate_reset(*s);
  write_fresh_counts(env.mem(), strm);
  return kZOk;
}

// deflateEnd and inflateEnd: either kind of stream ends.
int32_t _deflateEnd(Environment& env, GuestAddr strm) {
  bool had = zlib_streams(env).streams.erase(strm) != 0;
  env.mem().write_u32(strm + kState, 0);
  return had ? kZOk : kZStreamError;
}

int32_t _inflateInit2_(Environment& env, GuestAddr strm, int32_t window_bits, GuestAddr, int32_t) {
  zlib_streams(env).streams[strm] = std::make_unique<InflateStreamState>(zlib_inflate_format(window_bits));
  write_init_fields(env.mem(), strm);
  return kZOk;
}

int32_t _inflateInit_(Environment& env, GuestAddr strm, GuestAddr version, int32_t size) {
  return _inflateInit2_(env, strm, 15, version, size);
}

// deflateSetHeader: a gzip stream writes the app's header in place of the plain one. The record is
// read when the header goes out (the first deflate call after init or reset).
int32_t _deflateSetHeader(Environment& env, GuestAddr strm, GuestAddr head) {
  DeflateStreamState* s = find_stream<DeflateStreamState>(env, strm);
  if (!s || s->format != ZlibFormat::Gzip) return kZStreamError;
  s->header_record = head;
  return kZOk;
}

// inflateGetHeader: a stream that may read gzip data fills the app's record with the header it
// reads. done is 0 until then, 1 once the header is read, -1 when the data turned out to be zlib.
int32_t _inflateGetHeader(Environment& env, GuestAddr strm, GuestAddr head) {
  InflateStreamState* s = find_stream<InflateStreamState>(env, strm);
  if (!s || s->format == ZlibFormat::Zlib || s->format == ZlibFormat::Raw) return kZStreamError;
  const GuestMemory& mem = env.mem();
  mem.write_u32(head + kHeadDone, 0);
  if (s->phase != GzipPhase::Header) return kZOk;  // the header has passed: nothing more to report
  auto room = [&](GuestSize buffer, GuestSize max) {
    return mem.read_u32(head + buffer) ? mem.read_u32(head + max) : 0;
  };
  s->header.keep_fields(room(kHeadExtra, kHeadExtraMax), room(kHeadName, kHeadNameMax),
                        room(kHeadComment, kHeadCommMax));
  s->header_record = head;
  return kZOk;
}

// Hands the header just read to the app's record, once: the fixed fields, each field that is
// present as far as its buffer has room (a field that is absent clears its pointer) and done.
void report_gzip_header(Environment& env, InflateStreamState& s) {
  const GuestAddr h = s.header_record;
  s.header_record = 0;
  const GuestMemory& mem = env.mem();
  if (s.format == ZlibFormat::Zlib) {
    mem.write_u32(h + kHeadDone, uint32_t(-1));
    return;
  }
  const GzipHeaderParser& p = s.header;
  mem.write_u32(h + kHeadText, p.flags() & 1);
  mem.write_u32(h + kHeadTime, p.time());
  mem.write_u32(h + kHeadXflags, p.extra_flags());
  mem.write_u32(h + kHeadOs, p.system());
  struct Field {
    uint8_t flag;
    GuestSize pointer;
    const std::vector<uint8_t>& kept;
  };
  for (const Field& f : {Field{0x04, kHeadExtra, p.extra()}, Field{0x08, kHeadName, p.name()},
                         Field{0x10, kHeadComment, p.comment()}}) {
    if (!(p.flags() & f.flag)) {
      mem.write_u32(h + f.pointer, 0);
      continue;
    }
    if (GuestAddr buffer = mem.read_u32(h + f.pointer); buffer && !f.kept.empty()) mem.write_bytes(buffer, f.kept);
  }
  if (p.flags() & 0x04) mem.write_u32(h + kHeadExtraLen, p.extra_length());
  mem.write_u32(h + kHeadHcrc, (p.flags() >> 1) & 1);
  mem.write_u32(h + kHeadDone, 1);
}

int32_t _inflate(Environment& env, GuestAddr strm, uint32_t) {
  GuestMemory& mem = env.mem();
  StreamBuffers b = read_buffers(mem, strm);
  InflateStreamState* s = find_stream<InflateStreamState>(env, strm);
  if (!s) return kZStreamError;
  ZlibStep r = zlib_inflate_step(*s, b.in, b.out);
  if (s->header_record && (s->format == ZlibFormat::Zlib || s->phase != GzipPhase::Header))
    report_gzip_header(env, *s);
  if (!r.touched) return r.code;
  // gzip: the CRC-32 of all output; zlib and raw: the Adler-32 of this call's output, continued
  // (when the stream asks for its dictionary: the dictionary's identifier).
  uint32_t adler = s->crc;
  if (r.code == kZNeedDict) {
    adler = uint32_t(s->zs.adler);  // the identifier of the dictionary the stream asks for
  } else if (s->format != ZlibFormat::Gzip) {
    adler = mem.read_u32(strm + kAdler);
    if (r.produced) adler = uint32_t(adler32_z(adler, b.out.data(), r.produced));
  }
  write_progress(mem, strm, b, r, adler);
  if (r.code == kZDataError)
    mem.write_u32(strm + kMsg, zlib_static_text(env, zlib_streams(env).data_error_text, "invalid compressed data"));
  return r.code;
}

int32_t _inflateReset(Environment& env, GuestAddr strm) {
  InflateStreamState* s = find_stream<InflateStreamState>(env, strm);
  if (!s) return kZStreamError;
  zlib_inflate_reset(*s);
  write_fresh_counts(env.mem(), strm);
  return kZOk;
}

int32_t _deflateParams(Environment& env, GuestAddr strm, int32_t level, int32_t strategy) {
  GuestMemory& mem = env.mem();
  StreamBuffers b = read_buffers(mem, strm);
  DeflateStreamState* s = find_stream<DeflateStreamState>(env, strm);
  if (!s) return kZStreamError;
  ZlibStep r = zlib_deflate_params(*s, b.in, b.out, level, strategy);
  write_progress(mem, strm, b, r, s->format == ZlibFormat::Gzip ? s->crc : s->adler);
  return r.code;
}

int32_t _deflateTune(Environment& env, GuestAddr strm, int32_t good, int32_t lazy, int32_t nice, int32_t chain) {
  DeflateStreamState* s = find_stream<DeflateStreamState>(env, strm);
  return s ? deflateTune(&s->zs, good, lazy, nice, chain) : kZStreamError;
}

uint32_t _deflateBound(Environment& env, GuestAddr strm, uint32_t n) {
  return zlib_deflate_bound(strm ? find_stream<DeflateStreamState>(env, strm) : nullptr, n);
}

int32_t _deflatePrime(Environment& env, GuestAddr strm, int32_t bits, int32_t value) {
  DeflateStreamState* s = find_stream<DeflateStreamState>(env, strm);
  return s ? deflatePrime(&s->zs, bits, value) : kZStreamError;
}

// The dictionary goes to the host compressor; a zlib stream's adler becomes the dictionary's
// Adler-32 (its identifier in the header), as zlib leaves it. A gzip stream takes none.
int32_t _deflateSetDictionary(Environment& env, GuestAddr strm, GuestAddr dictionary, GuestSize length) {
  GuestMemory& mem = env.mem();
  auto dict = mem.bytes(dictionary, length);
  DeflateStreamState* s = find_stream<DeflateStreamState>(env, strm);
  if (!s || !dictionary || s->format == ZlibFormat::Gzip || s->header_written) return kZStreamError;
  int code = deflateSetDictionary(&s->zs, dict.empty() ? nullptr : dict.data(), uInt(dict.size()));
  if (code != Z_OK) return kZStreamError;
  if (s->format == ZlibFormat::Zlib) mem.write_u32(strm + kAdler, uint32_t(adler32_z(1, dict.data(), dict.size())));
  return kZOk;
}

int32_t _inflateSetDictionary(Environment& env, GuestAddr strm, GuestAddr dictionary, GuestSize length) {
  auto dict = env.mem().bytes(dictionary, length);
  InflateStreamState* s = find_stream<InflateStreamState>(env, strm);
  if (!s || !dictionary || !s->decoder_made) return kZStreamError;
  int code = inflateSetDictionary(&s->zs, dict.empty() ? nullptr : dict.data(), uInt(dict.size()));
  return code == Z_OK ? kZOk : code == Z_DATA_ERROR ? kZDataError : kZStreamError;
}

// The copies: the host state is copied under the destination's address, and the app's structure
// with it, its state field naming the destination.
constexpr GuestSize kStreamSize = 56;

template <class S, class Copy>
int32_t copy_stream(Environment& env, GuestAddr dest, GuestAddr source, Copy copy) {
  S* s = find_stream<S>(env, source);
  if (!s || !dest) return kZStreamError;
  auto made = copy(*s);
  if (!made) return kZStreamError;
  GuestMemory& mem = env.mem();
  mem.copy_within(source, dest, kStreamSize);
  mem.write_u32(dest + kState, dest);
  zlib_streams(env).streams[dest] = std::move(made);
  return kZOk;
}

int32_t _deflateCopy(Environment& env, GuestAddr dest, GuestAddr source) {
  return copy_stream<DeflateStreamState>(env, dest, source, zlib_deflate_copy);
}

int32_t _inflateCopy(Environment& env, GuestAddr dest, GuestAddr source) {
  return copy_stream<InflateStreamState>(env, dest, source, zlib_inflate_copy);
}

int32_t _inflateReset2(Environment& env, GuestAddr strm, int32_t window_bits) {
  if (!find_stream<InflateStreamState>(env, strm)) return kZStreamError;
  // zlib's window sizes: 8 to 15 (0: the header's), with 16 added for gzip, 32 for either, or
  // negative for raw.
  const int64_t w = window_bits < 0 ? -int64_t(window_bits) : window_bits < 48 ? window_bits & 15 : window_bits;
  if (w && (w < 8 || w > 15)) return kZStreamError;
  zlib_streams(env).streams[strm] = std::make_unique<InflateStreamState>(zlib_inflate_format(window_bits));
  write_fresh_counts(env.mem(), strm);
  return kZOk;
}

int32_t _inflatePrime(Environment& env, GuestAddr strm, int32_t bits, int32_t value) {
  InflateStreamState* s = find_stream<InflateStreamState>(env, strm);
  return s && s->decoder_made ? inflatePrime(&s->zs, bits, value) : kZStreamError;
}

int32_t _inflateMark(Environment& env, GuestAddr strm) {
  InflateStreamState* s = find_stream<InflateStreamState>(env, strm);
  if (!s || !s->decoder_made) return -65536;  // zlib's answer for a stream it does not know
  return int32_t(inflateMark(&s->zs));
}

int32_t _inflateSync(Environment& env, GuestAddr strm) {
  GuestMemory& mem = env.mem();
  StreamBuffers b = read_buffers(mem, strm);
  InflateStreamState* s = find_stream<InflateStreamState>(env, strm);
  if (!s) return kZStreamError;
  ZlibStep r = zlib_inflate_sync(*s, b.in);
  if (r.touched) write_progress(mem, strm, b, r, mem.read_u32(strm + kAdler));
  return r.code;
}

int32_t _inflateSyncPoint(Environment& env, GuestAddr strm) {
  InflateStreamState* s = find_stream<InflateStreamState>(env, strm);
  return s && s->decoder_made ? inflateSyncPoint(&s->zs) : kZStreamError;
}

// The phone's zlib checks distances too far back, as zlib does unless built to allow them.
int32_t _inflateUndermine(Environment& env, GuestAddr strm, int32_t) {
  return find_stream<InflateStreamState>(env, strm) ? kZDataError : kZStreamError;
}

uint32_t _adler32_combine(Environment&, uint32_t a, uint32_t b, int32_t len2) {
  return uint32_t(adler32_combine(a, b, len2));
}
uint32_t _adler32_combine64(Environment&, uint32_t a, uint32_t b, int64_t len2) {
  return uint32_t(adler32_combine64(a, b, len2));
}
uint32_t _crc32_combine(Environment&, uint32_t a, uint32_t b, int32_t len2) {
  return uint32_t(crc32_combine(a, b, len2));
}
uint32_t _crc32_combine64(Environment&, uint32_t a, uint32_t b, int64_t len2) {
  return uint32_t(crc32_combine64(a, b, len2));
}

// The sizes of the phone's types, two bits each: uInt, uLong and pointers of 4 bytes, z_off_t of
// 4 (the guest's long); no optional parts reported.
uint32_t _zlibCompileFlags(Environment&) { return 0x55; }

// zlib's texts of its codes, from Z_NEED_DICT (2) down to Z_VERSION_ERROR (-6); other codes have
// the empty text.
GuestAddr _zError(Environment& env, int32_t code) {
  static constexpr std::string_view kTexts[] = {"need dictionary",     "stream end",   "",
                                                "file error",          "stream error", "data error",
                                                "insufficient memory", "buffer error", "incompatible version"};
  const int32_t at = 2 - code;
  ZlibStreamTable& t = zlib_streams(env);
  if (at < 0 || at >= int32_t(std::size(kTexts))) return zlib_static_text(env, t.error_texts[2], "");
  return zlib_static_text(env, t.error_texts[at], kTexts[at]);
}

int32_t _compress2(Environment& env, GuestAddr dest, GuestAddr dest_len, GuestAddr source, GuestSize source_len,
                   int32_t level) {
  GuestMemory& mem = env.mem();
  auto src = mem.bytes(source, source_len);
  std::vector<uint8_t> out;
  int code = zlib_compress(src, zlib_clamp_level(level), mem.read_u32(dest_len), out);
  if (code != kZOk) return code;
  mem.write_bytes(dest, out);
  mem.write_u32(dest_len, GuestSize(out.size()));
  return kZOk;
}

int32_t _compress(Environment& env, GuestAddr dest, GuestAddr dest_len, GuestAddr source, GuestSize source_len) {
  return _compress2(env, dest, dest_len, source, source_len, -1);
}

uint32_t _compressBound(Environment&, uint32_t n) { return n + (n >> 12) + (n >> 14) + (n >> 25) + 13; }

int32_t _uncompress(Environment& env, GuestAddr dest, GuestAddr dest_len, GuestAddr source, GuestSize source_len) {
  GuestMemory& mem = env.mem();
  auto src = mem.bytes(source, source_len);
  ZlibChunks out;
  int code = zlib_uncompress(src, mem.read_u32(dest_len), out);
  if (code != kZOk) return code;
  GuestAddr at = dest;
  for (const auto& part : out.parts) {
    mem.write_bytes(at, part);
    at += GuestSize(part.size());
  }
  mem.write_u32(dest_len, GuestSize(out.size));
  return kZOk;
}

uint32_t _crc32(Environment& env, uint32_t crc, GuestAddr buf, GuestSize len) {
  if (!buf) return 0;
  if (len == 0) return crc;
  return uint32_t(crc32_z(crc, env.mem().bytes(buf, len).data(), len));
}

uint32_t _adler32(Environment& env, uint32_t adler, GuestAddr buf, GuestSize len) {
  if (!buf) return 1;
  if (len == 0) return adler;
  return uint32_t(adler32_z(adler, env.mem().bytes(buf, len).data(), len));
}

GuestAddr _get_crc_table(Environment& env) {
  ZlibStreamTable& t = zlib_streams(env);
  if (!t.crc_table) {
    t.crc_table = mem_static_alloc_read_only(env, 1024);
    const z_crc_t* entries = get_crc_table();
    for (GuestSize i = 0; i < 256; i++)
      env_system_memory(env).write_u32(t.crc_table + 4 * i, uint32_t(entries[i]));
  }
  return t.crc_table;
}

// ---- inflateBack: the app's input and output functions drive the decompressor ----

int32_t _inflateBackInit_(Environment& env, GuestAddr strm, int32_t window_bits, GuestAddr window, GuestAddr,
                          int32_t) {
  if (!strm || !window || window_bits < 8 || window_bits > 15) return kZStreamError;
  auto s = std::make_unique<InflateBackStreamState>(window_bits);
  s->window = window;
  env.mem().check(window, s->window_size);
  zlib_streams(env).streams[strm] = std::move(s);
  env.mem().write_u32(strm + kMsg, 0);
  env.mem().write_u32(strm + kState, strm);
  return kZOk;
}

// One raw deflate stream from its start: input from the z_stream's buffer first, then from
// in(in_desc, &buffer) each time it runs dry; the output gathers in the app's window and goes to
// out(out_desc, window, length) each time the window is full and once more at the end. Z_BUF_ERROR
// when in gives nothing (next_in then 0) or out refuses; the unused input is left in the z_stream.
int32_t _inflateBack(Environment& env, GuestAddr strm, GuestAddr in_fn, GuestAddr in_desc, GuestAddr out_fn,
                     GuestAddr out_desc) {
  InflateBackStreamState* s = find_stream<InflateBackStreamState>(env, strm);
  if (!s) return kZStreamError;
  GuestMemory& mem = env.mem();
  inflateReset(&s->zs);
  GuestAddr next = mem.read_u32(strm + kNextIn);
  GuestSize have = next ? mem.read_u32(strm + kAvailIn) : 0;
  std::vector<uint8_t> window(s->window_size);
  GuestSize filled = 0;
  // Each output call takes the bytes since the last one, which the app may keep or change.
  auto hand_out = [&](GuestSize n) {
    mem.write_bytes(s->window, std::span<const uint8_t>(window.data(), n));
    return uint32_t(env_call_guest(env, out_fn, {out_desc, s->window, n})) == 0;
  };
  GuestAddr buffer_word = 0;
  int32_t code = kZOk;
  while (code == kZOk) {
    if (have == 0) {
      if (!buffer_word) buffer_word = env_heap(env).alloc(4);
      mem.write_u32(buffer_word, 0);
      have = uint32_t(env_call_guest(env, in_fn, {in_desc, buffer_word}));
      next = mem.read_u32(buffer_word);
      if (have == 0) {
        next = 0;
        code = kZBufError;
        break;
      }
    }
    std::span<const uint8_t> input = mem.bytes(next, have);
    s = find_stream<InflateBackStreamState>(env, strm);  // the app's functions may have ended the stream
    if (!s) return kZStreamError;
    s->zs.next_in = const_cast<Bytef*>(input.data());
    s->zs.avail_in = uInt(input.size());
    s->zs.next_out = window.data() + filled;
    s->zs.avail_out = uInt(window.size() - filled);
    int z = inflate(&s->zs, Z_NO_FLUSH);
    GuestSize used = have - GuestSize(s->zs.avail_in);
    next += used;
    have -= used;
    filled = GuestSize(window.size() - s->zs.avail_out);
    if (z == Z_STREAM_END) {
      code = filled == 0 || hand_out(filled) ? kZStreamEnd : kZBufError;
    } else if (z != Z_OK && z != Z_BUF_ERROR) {
      mem.write_u32(strm + kMsg, zlib_static_text(env, zlib_streams(env).data_error_text, "invalid compressed data"));
      code = kZDataError;
    } else if (filled == window.size()) {
      filled = 0;
      if (!hand_out(GuestSize(window.size()))) code = kZBufError;
    }
  }
  if (buffer_word) env_heap(env).free(buffer_word);
  mem.write_u32(strm + kNextIn, next);
  mem.write_u32(strm + kAvailIn, have);
  return code;
}

GuestAddr _zlibVersion(Environment& env) { return zlib_static_text(env, zlib_streams(env).version_text, "1.2.5"); }

constexpr HostFunctionEntry kZlibTable[] = {
    {"_deflateInit_", host_fn<&_deflateInit_>},
    {"_deflateInit2_", host_fn<&_deflateInit2_>},
    {"_deflate", host_fn<&_deflate>},
    {"_deflateReset", host_fn<&_deflateReset>},
    {"_deflateEnd", host_fn<&_deflateEnd>},
    {"_inflateInit_", host_fn<&_inflateInit_>},
    {"_inflateInit2_", host_fn<&_inflateInit2_>},
    {"_inflate", host_fn<&_inflate>},
    {"_inflateReset", host_fn<&_inflateReset>},
    {"_inflateEnd", host_fn<&_deflateEnd>},
    {"_compress", host_fn<&_compress>},
    {"_compress2", host_fn<&_compress2>},
    {"_compressBound", host_fn<&_compressBound>},
    {"_uncompress", host_fn<&_uncompress>},
    {"_crc32", host_fn<&_crc32>},
    {"_adler32", host_fn<&_adler32>},
    {"_get_crc_table", host_fn<&_get_crc_table>},
    {"_zlibVersion", host_fn<&_zlibVersion>},
    {"_deflateParams", host_fn<&_deflateParams>},
    {"_deflateTune", host_fn<&_deflateTune>},
    {"_deflateBound", host_fn<&_deflateBound>},
    {"_deflatePrime", host_fn<&_deflatePrime>},
    {"_deflateSetDictionary", host_fn<&_deflateSetDictionary>},
    {"_deflateCopy", host_fn<&_deflateCopy>},
    {"_inflateSetDictionary", host_fn<&_inflateSetDictionary>},
    {"_inflateCopy", host_fn<&_inflateCopy>},
    {"_inflateReset2", host_fn<&_inflateReset2>},
    {"_inflatePrime", host_fn<&_inflatePrime>},
    {"_inflateMark", host_fn<&_inflateMark>},
    {"_inflateSync", host_fn<&_inflateSync>},
    {"_inflateSyncPoint", host_fn<&_inflateSyncPoint>},
    {"_inflateUndermine", host_fn<&_inflateUndermine>},
    {"_adler32_combine", host_fn<&_adler32_combine>},
    {"_adler32_combine64", host_fn<&_adler32_combine64>},
    {"_crc32_combine", host_fn<&_crc32_combine>},
    {"_crc32_combine64", host_fn<&_crc32_combine64>},
    {"_zlibCompileFlags", host_fn<&_zlibCompileFlags>},
    {"_zError", host_fn<&_zError>},
    {"_deflateSetHeader", host_fn<&_deflateSetHeader>},
    {"_inflateGetHeader", host_fn<&_inflateGetHeader>},
    {"_inflateBackInit_", host_fn<&_inflateBackInit_>},
    {"_inflateBack", host_fn<&_inflateBack>},
    {"_inflateBackEnd", host_fn<&_deflateEnd>},
};

}  // namespace

std::span<const HostFunctionEntry> zlib_functions() { return kZlibTable; }

}  // namespace vh
