// Drives the inflate stream core over fuzzed input split into fuzzed input chunks and output
// sizes, in each of the four formats. The bookkeeping must stay within the buffers given, a
// call with input and output room must make progress, and whenever both succeed the output must
// equal zlib's own one-shot inflate of the same input.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "runtime/data/zlib/stream_core.h"

namespace {

constexpr size_t kCap = 1 << 20;

// zlib's own inflate of the whole input at once; false when it fails or exceeds the cap.
bool reference(const uint8_t* data, size_t n, int bits, std::vector<uint8_t>& out) {
  z_stream zs{};
  if (inflateInit2(&zs, bits) != Z_OK) return false;
  out.resize(kCap);
  zs.next_in = const_cast<Bytef*>(data);
  zs.avail_in = uInt(n);
  zs.next_out = out.data();
  zs.avail_out = uInt(kCap);
  int z = inflate(&zs, Z_FINISH);
  out.resize(kCap - zs.avail_out);
  inflateEnd(&zs);
  return z == Z_STREAM_END;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vh;
  if (size < 3) return 0;
  static const ZlibFormat formats[] = {ZlibFormat::Zlib, ZlibFormat::Raw, ZlibFormat::Gzip, ZlibFormat::Automatic};
  static const int bits[] = {15, -15, 31, 47};
  unsigned pick = data[0] % 4;
  uint8_t in_seed = data[1], out_seed = data[2];
  const uint8_t* body = data + 3;
  size_t n = size - 3;

  InflateStreamState s(formats[pick]);
  std::vector<uint8_t> got;
  size_t at = 0;
  int code = kZOk;
  for (unsigned round = 0; round < 100000 && got.size() < kCap; round++) {
    in_seed = uint8_t(in_seed * 37 + 11);
    out_seed = uint8_t(out_seed * 53 + 7);
    size_t in_len = std::min<size_t>(n - at, in_seed % 67);
    size_t out_len = 1 + out_seed % 300;
    std::vector<uint8_t> room(out_len);
    ZlibStep r = zlib_inflate_step(s, std::span(body + at, in_len), room);
    if (r.consumed > in_len || r.produced > out_len) std::abort();
    at += r.consumed;
    got.insert(got.end(), room.begin(), room.begin() + r.produced);
    code = r.code;
    if (code == kZStreamEnd || code == kZDataError) break;
    if (in_len > 0 && code == kZBufError && r.consumed == 0 && r.produced == 0) std::abort();  // a stall
    if (at == n && in_len == 0 && code == kZBufError) break;  // the input ran out
  }
  std::vector<uint8_t> want;
  bool ok = reference(body, n, bits[pick], want);
  // zlib's own gzip reading also checks the size word, which the core ignores.
  if (code == kZStreamEnd && ok && got != want) std::abort();
  return 0;
}
