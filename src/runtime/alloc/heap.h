// The guest heap over 0x10000000..0x30000000: the allocator behind the guest's malloc family and
// every guest allocation made by host code.
//
// Requests up to 64 KiB take a block of a size class (16 << k bytes, k = 0..12) from that class's
// last-in-first-out free list, or carve one at the top. Larger requests are rounded up to 4 KiB
// and take the lowest free range that fits (first fit by address), else carve at the top. Freed
// class blocks go back to their list and never change class; freed large blocks merge with their
// free neighbours. The top only grows. Block contents are never cleared.
//
// Every operation is constant time or logarithmic: class lists are stacks, the live blocks sit in
// an open-addressing hash table, and the free ranges in a tree ordered by address that knows the
// longest range of every subtree, so the first fitting range is found without a scan.
#pragma once
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"

namespace vh {

class GuestHeap {
 public:
  static constexpr unsigned kClasses = 13;
  static constexpr GuestSize kLargestClass = 16u << (kClasses - 1);  // 65536

  GuestHeap(GuestAddr start = kHeapBase, GuestAddr end = kHeapEnd);

  // A block of at least size bytes (0 counts as 1); never 0. Exhaustion is the fatal
  // "guest heap exhausted allocating <block size> bytes".
  GuestAddr alloc(GuestSize size);
  // Whether alloc(size) would find or carve a block instead of stopping with the exhaustion text.
  bool can_alloc(GuestSize size) const;
  // Gives back the live block at addr; false (and no change) for any other address.
  bool free(GuestAddr addr);
  // A block of at least size bytes (0 counts as 1) whose address is a multiple of alignment (a
  // power of two): from the top, whose skipped gap becomes a free range. Freed like any block.
  GuestAddr alloc_aligned(GuestSize size, GuestSize alignment);
  std::optional<GuestSize> block_size(GuestAddr addr) const;
  std::optional<GuestSize> requested_size(GuestAddr addr) const;
  // Overwrites a live block's requested size; false when addr is not a live block.
  bool set_requested_size(GuestAddr addr, GuestSize size);

  GuestAddr top() const { return top_; }
  // The total block size of the live blocks.
  uint64_t live_bytes() const { return live_bytes_; }
  // The free ranges made by freeing large blocks, in address order (start, length).
  std::vector<std::pair<GuestAddr, GuestSize>> free_ranges() const;

 private:
  struct Block {
    GuestSize block_size;
    GuestSize requested;
  };

  // Live blocks by address: linear probing, addresses are never 0, so 0 marks an empty slot.
  class LiveTable {
   public:
    LiveTable();
    Block* find(GuestAddr a);
    const Block* find(GuestAddr a) const { return const_cast<LiveTable*>(this)->find(a); }
    void insert(GuestAddr a, Block b);
    std::optional<Block> erase(GuestAddr a);

   private:
    size_t slot_of(GuestAddr a) const { return size_t((uint64_t(a >> 4) * mult_) >> shift_); }
    void grow();
    std::vector<GuestAddr> keys_;
    std::vector<Block> values_;
    size_t count_ = 0;
    unsigned shift_ = 0;
    uint64_t mult_;
  };

  // Free ranges by start address: a treap whose nodes also hold their subtree's longest range.
  class RangeTree {
   public:
    struct Range {
      GuestAddr start;
      GuestSize length;
    };
    void insert(GuestAddr start, GuestSize length);
    void erase(GuestAddr start);
    std::optional<Range> before(GuestAddr a) const;   // greatest start below a
    std::optional<Range> at(GuestAddr a) const;       // the range starting at a
    std::optional<Range> first_fit(GuestSize length) const;  // lowest start with enough length
    void collect(std::vector<std::pair<GuestAddr, GuestSize>>& out) const { collect(root_, out); }

   private:
    struct Node {
      GuestAddr start;
      GuestSize length;
      GuestSize longest;
      uint32_t priority;
      uint32_t left, right;
    };
    // Node 0 is the empty tree.
    uint32_t make(GuestAddr start, GuestSize length);
    void update(uint32_t n);
    std::pair<uint32_t, uint32_t> split(uint32_t t, GuestAddr key);  // (< key, >= key)
    uint32_t merge(uint32_t a, uint32_t b);
    void collect(uint32_t n, std::vector<std::pair<GuestAddr, GuestSize>>& out) const;
    std::vector<Node> nodes_{Node{0, 0, 0, 0, 0, 0}};
    std::vector<uint32_t> spare_;
    uint32_t root_ = 0;
    uint32_t seed_ = 0x9E3779B9u;
  };

  GuestAddr carve(uint64_t block_size);

  std::vector<GuestAddr> classes_[kClasses];
  LiveTable live_;
  RangeTree ranges_;
  GuestAddr start_, end_, top_;
  uint64_t live_bytes_ = 0;
};

}  // namespace vh
