// The one-shot decompression of _uncompress with a fuzzed destLen: never more output than
// destLen, and the same verdict and bytes as zlib's own uncompress into a buffer of that size.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "runtime/data/zlib/stream_core.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vh;
  if (size < 3) return 0;
  uint64_t dest_len = (uint64_t(data[0]) | uint64_t(data[1]) << 8 | uint64_t(data[2]) << 16) % (1 << 20);
  std::span<const uint8_t> src(data + 3, size - 3);
  ZlibChunks out;
  int code = zlib_uncompress(src, dest_len, out);
  if (code != kZOk && code != kZDataError && code != kZBufError) std::abort();
  if (out.size > dest_len) std::abort();
  std::vector<uint8_t> got;
  for (const auto& part : out.parts) got.insert(got.end(), part.begin(), part.end());
  if (got.size() != out.size) std::abort();

  std::vector<uint8_t> want(dest_len ? dest_len : 1);
  uLongf want_len = uLongf(dest_len);
  int z = uncompress(want.data(), &want_len, src.data(), uLong(src.size()));
  if (code == kZOk && (z != Z_OK || want_len != got.size() || !std::equal(got.begin(), got.end(), want.begin())))
    std::abort();
  if (z == Z_OK && dest_len > 0 && code != kZOk) std::abort();
  return 0;
}
