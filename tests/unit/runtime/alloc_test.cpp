#include <gtest/gtest.h>

#include "cpu/panic_text.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"

namespace vh {
namespace {

using test::panic_text;
using Ranges = std::vector<std::pair<GuestAddr, GuestSize>>;

TEST(GuestHeap, SmallRequestsTakeClassBlocksCarvedFromTheTop) {
  GuestHeap heap;
  EXPECT_EQ(heap.alloc(0), 0x10000000u);
  EXPECT_EQ(heap.alloc(1), 0x10000010u);
  struct Case {
    GuestSize request, block;
  } cases[] = {{16, 16}, {17, 32}, {100, 128}, {4097, 8192}, {65536, 65536}, {65537, 69632}, {70000, 73728}};
  for (auto c : cases) {
    GuestAddr a = heap.alloc(c.request);
    EXPECT_EQ(a % 16, 0u);
    EXPECT_EQ(heap.block_size(a), c.block) << c.request;
    EXPECT_EQ(heap.requested_size(a), c.request);
  }
  EXPECT_EQ(heap.requested_size(0x10000000), 1u);  // malloc(0) records 1
}

TEST(GuestHeap, ClassListsAreLastInFirstOutAndKeepTheirClass) {
  GuestHeap heap;
  GuestAddr a = heap.alloc(48);  // class 64
  GuestAddr b = heap.alloc(50);
  EXPECT_TRUE(heap.free(a));
  EXPECT_TRUE(heap.free(b));
  EXPECT_NE(heap.alloc(16), b);   // another class: carved anew
  EXPECT_EQ(heap.alloc(60), b);   // last freed, first reused
  EXPECT_EQ(heap.alloc(33), a);
}

TEST(GuestHeap, FreeAndQueriesRefuseAddressesThatAreNotLiveBlocks) {
  GuestHeap heap;
  GuestAddr a = heap.alloc(100);
  EXPECT_EQ(heap.block_size(a + 16), std::nullopt);
  EXPECT_FALSE(heap.free(a + 16));
  EXPECT_FALSE(heap.set_requested_size(a + 16, 5));
  EXPECT_TRUE(heap.set_requested_size(a, 120));
  EXPECT_EQ(heap.requested_size(a), 120u);
  EXPECT_TRUE(heap.free(a));
  EXPECT_FALSE(heap.free(a));
  EXPECT_EQ(heap.block_size(a), std::nullopt);
  EXPECT_FALSE(heap.free(0));
}

TEST(GuestHeap, LargeBlocksMergeWithFreeNeighboursAndAreTakenFirstFitByAddress) {
  GuestHeap heap;
  GuestAddr a = heap.alloc(100000);  // 102400 bytes each
  GuestAddr b = heap.alloc(100000);
  GuestAddr c = heap.alloc(100000);
  GuestAddr guard = heap.alloc(16);
  EXPECT_EQ(b, a + 102400);
  heap.free(a);
  heap.free(c);
  EXPECT_EQ(heap.free_ranges(), (Ranges{{a, 102400}, {c, 102400}}));
  heap.free(b);
  EXPECT_EQ(heap.free_ranges(), (Ranges{{a, 3 * 102400}}));
  // A smaller request takes the low end; the rest stays free.
  GuestAddr d = heap.alloc(70000);
  EXPECT_EQ(d, a);
  EXPECT_EQ(heap.free_ranges(), (Ranges{{a + 73728, 3 * 102400 - 73728}}));
  heap.free(d);
  EXPECT_EQ(heap.alloc(3 * 102400), a);
  // A freed stretch that ends at the top stays a free range; the top never goes down.
  GuestAddr top = heap.top();
  GuestAddr e = heap.alloc(200000);
  heap.free(e);
  EXPECT_EQ(heap.top(), top + 200704);
  EXPECT_EQ(heap.free_ranges(), (Ranges{{e, 200704}}));
  (void)guard;
}

TEST(GuestHeap, FirstFitPrefersTheLowestRangeNotTheTightest) {
  GuestHeap heap;
  std::vector<GuestAddr> blocks;
  for (GuestSize kib : {400, 8, 200, 8, 100, 8}) blocks.push_back(heap.alloc(kib * 1024 + 1));
  heap.free(blocks[0]);  // 404 KiB at the lowest address
  heap.free(blocks[2]);
  heap.free(blocks[4]);
  EXPECT_EQ(heap.alloc(88 * 1024), blocks[0]);
  EXPECT_EQ(heap.alloc(300 * 1024), blocks[0] + 88 * 1024);
  EXPECT_EQ(heap.alloc(150 * 1024), blocks[2]);
}

TEST(GuestHeap, ManyLargeBlocksStayConsistent) {
  // Interleaved frees of many large blocks exercise the range tree's balancing and merging.
  GuestHeap heap;
  std::vector<GuestAddr> blocks;
  for (int i = 0; i < 2000; i++) blocks.push_back(heap.alloc(70000));
  for (int i = 0; i < 2000; i += 2) heap.free(blocks[i]);
  EXPECT_EQ(heap.free_ranges().size(), 1000u);
  for (int i = 1; i < 2000; i += 2) heap.free(blocks[i]);
  EXPECT_EQ(heap.free_ranges(), (Ranges{{blocks[0], 2000 * 73728}}));
}

TEST(GuestHeap, ExhaustionNamesTheRoundedBlockSize) {
  GuestHeap heap(0x10000000, 0x10020000);
  heap.alloc(65536);
  heap.alloc(65536);
  EXPECT_EQ(panic_text([&] { heap.alloc(16); }), "guest heap exhausted allocating 16 bytes");
  EXPECT_EQ(panic_text([&] { heap.alloc(65537); }), "guest heap exhausted allocating 69632 bytes");
  GuestHeap full;
  EXPECT_EQ(panic_text([&] { full.alloc(0xFFFFFFFF); }), "guest heap exhausted allocating 4294967296 bytes");
  EXPECT_EQ(full.top(), kHeapBase);  // nothing recorded for a failed request
}

TEST(StaticData, AllocationsAreSixteenByteAlignedAndNeverPassTheLimit) {
  StaticDataRegion region;
  EXPECT_EQ(region.alloc(5), 0x0F100000u);
  EXPECT_EQ(region.alloc(0), 0x0F100010u);
  EXPECT_EQ(region.pointer(), 0x0F100011u);
  region.set_pointer(0x0FEFFFE1);
  EXPECT_EQ(panic_text([&] { region.alloc(32); }), "runtime static data region exhausted");
  EXPECT_EQ(region.alloc(16), 0x0FEFFFF0u);  // ending exactly at the read-only part is allowed
  EXPECT_EQ(panic_text([&] { region.alloc(0); }), "runtime static data region exhausted");
  // The read-only part has its own pointer, up to the region's end.
  EXPECT_EQ(region.alloc_read_only(3), 0x0FF00000u);
  EXPECT_EQ(region.alloc_read_only(0xFFFE0), 0x0FF00010u);
  EXPECT_EQ(panic_text([&] { region.alloc_read_only(32); }), "runtime read-only data region exhausted");
  EXPECT_EQ(region.alloc_read_only(16), 0x0FFFFFF0u);
}

}  // namespace
}  // namespace vh
