#include <gtest/gtest.h>
#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/core_env.h"
#include "runtime/data/zlib/stream_core.h"
#include "runtime/data/zlib/zlib.h"

// Host memory taken through operator new, with its high-water mark, for the bound on _uncompress.
namespace {
std::atomic<size_t> g_live{0}, g_peak{0};
}  // namespace

void* operator new(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  size_t now = g_live += malloc_usable_size(p);
  size_t peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  g_live -= malloc_usable_size(p);
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace vh {
namespace {

using namespace vh::test;

HostFn zlib_fn(std::string_view name) {
  for (const HostFunctionEntry& e : zlib_functions())
    if (e.name == name) return e.function;
  return nullptr;
}

// A decompression bomb against a huge destLen: host memory follows the output, not destLen, and
// dest (large enough for the real output only) receives it all.
TEST(ZlibUncompress, HostMemoryFollowsTheOutputNotDestLen) {
  TempApp app;
  auto made = make_env(build_image({}), app);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<Environment>>(made));
  Environment& env = *std::get<std::unique_ptr<Environment>>(made);

  std::vector<uint8_t> plain(1 << 20, 0);
  uLongf packed_len = compressBound(uLong(plain.size()));
  std::vector<uint8_t> packed(packed_len);
  ASSERT_EQ(compress2(packed.data(), &packed_len, plain.data(), uLong(plain.size()), 9), Z_OK);
  ASSERT_LE(packed_len, 1100u);

  GuestAddr src = env.heap.alloc(GuestSize(packed_len));
  env.mem().write_bytes(src, std::span(packed.data(), packed_len));
  GuestAddr dest = env.heap.alloc(GuestSize(plain.size()));
  env.mem().fill(dest, 0xAA, GuestSize(plain.size()));
  GuestAddr dest_len = env.heap.alloc(4);
  env.mem().write_u32(dest_len, 512u << 20);

  Cpu& cpu = *env.cpu;
  cpu.set_reg(0, dest);
  cpu.set_reg(1, dest_len);
  cpu.set_reg(2, src);
  cpu.set_reg(3, GuestSize(packed_len));
  size_t before = g_live.load();
  g_peak = before;
  zlib_fn("_uncompress")(env);
  size_t grown = g_peak.load() - before;

  EXPECT_EQ(int32_t(cpu.get_reg(0)), 0);
  EXPECT_EQ(env.mem().read_u32(dest_len), plain.size());
  auto out = env.mem().bytes(dest, GuestSize(plain.size()));
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_LE(grown, plain.size() + (512u << 10)) << "host bytes taken: " << grown;
}

// The gzip header parser over every split of one header: the header ends at the same byte, and
// the body after it is never taken as header.
TEST(ZlibGzipHeader, EndsAtTheSameByteWhateverTheSplit) {
  std::vector<uint8_t> h = {0x1f, 0x8b, 8, 0x1e, 0, 0, 0, 0, 0, 3, 3, 0, 'x', 'y', 'z'};
  for (char c : std::string("name")) h.push_back(uint8_t(c));
  h.push_back(0);
  for (char c : std::string("note")) h.push_back(uint8_t(c));
  h.push_back(0);
  h.push_back(0xAB);
  h.push_back(0xCD);
  const size_t header_len = h.size();
  h.push_back(0x55);  // the first body byte
  for (size_t split = 0; split <= header_len; split++) {
    GzipHeaderParser p;
    size_t used1 = 0, used2 = 0;
    auto s1 = p.feed(std::span(h).first(split), used1);
    EXPECT_EQ(s1, split == header_len ? GzipHeaderParser::Status::Complete : GzipHeaderParser::Status::NeedMore);
    EXPECT_EQ(used1, split);
    if (s1 == GzipHeaderParser::Status::Complete) continue;
    EXPECT_EQ(p.feed(std::span(h).subspan(split), used2), GzipHeaderParser::Status::Complete) << split;
    EXPECT_EQ(split + used2, header_len) << split;
  }
}

}  // namespace
}  // namespace vh
