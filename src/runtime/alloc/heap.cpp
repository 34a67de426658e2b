#include "runtime/alloc/heap.h"

#include <algorithm>
#include <bit>
#include <random>
#include <string>

#include "common/panic.h"

namespace vh {

namespace {

// The size class of a request of at most 65536 bytes: the smallest k with size <= 16 << k.
unsigned size_class(GuestSize n) { return n <= 16 ? 0 : unsigned(std::bit_width(n - 1)) - 4; }

}  // namespace

GuestHeap::GuestHeap(GuestAddr start, GuestAddr end) : start_(start), end_(end), top_(start) {}

GuestAddr GuestHeap::carve(uint64_t block_size) {
  uint64_t new_top = uint64_t(top_) + block_size;
  if (new_top > end_) panic("guest heap exhausted allocating " + std::to_string(block_size) + " bytes");
  GuestAddr block = top_;
  top_ = GuestAddr(new_top);
  return block;
}

GuestAddr GuestHeap::alloc(GuestSize size) {
  GuestSize n = size ? size : 1;
  GuestAddr block;
  GuestSize block_size;
  if (n <= kLargestClass) {
    unsigned k = size_class(n);
    block_size = 16u << k;
    auto& list = classes_[k];
    if (!list.empty()) {
      block = list.back();
      list.pop_back();
    } else {
      block = carve(block_size);
    }
  } else {
    uint64_t rounded = (uint64_t(n) + 0xFFF) & ~uint64_t(0xFFF);
    if (rounded > end_ - start_) carve(rounded);  // cannot fit anywhere: the exhaustion stop
    block_size = GuestSize(rounded);
    if (auto r = ranges_.first_fit(block_size)) {
      ranges_.erase(r->start);
      if (r->length > block_size) ranges_.insert(r->start + block_size, r->length - block_size);
      block = r->start;
    } else {
      block = carve(block_size);
    }
  }
  live_.insert(block, Block{block_size, n});
  live_bytes_ += block_size;
  return block;
}

bool GuestHeap::can_alloc(GuestSize size) const {
  GuestSize n = size ? size : 1;
  if (n <= kLargestClass) {
    unsigned k = size_class(n);
    return !classes_[k].empty() || uint64_t(top_) + (16u << k) <= end_;
  }
  uint64_t rounded = (uint64_t(n) + 0xFFF) & ~uint64_t(0xFFF);
  if (rounded > end_ - start_) return false;
  return ranges_.first_fit(GuestSize(rounded)) || uint64_t(top_) + rounded <= end_;
}

GuestAddr GuestHeap::alloc_aligned(GuestSize size, GuestSize alignment) {
  if (alignment <= 16) return alloc(size);
  GuestSize n = size ? size : 1;
  uint64_t block_size = n <= kLargestClass ? (16u << size_class(n)) : (uint64_t(n) + 0xFFF) & ~uint64_t(0xFFF);
  uint64_t aligned = (uint64_t(top_) + alignment - 1) & ~uint64_t(alignment - 1);
  if (aligned + block_size > end_) carve(aligned + block_size - top_);  // the exhaustion stop
  if (aligned > top_) ranges_.insert(top_, GuestSize(aligned - top_));
  top_ = GuestAddr(aligned);
  GuestAddr block = carve(block_size);
  live_.insert(block, Block{GuestSize(block_size), n});
  live_bytes_ += block_size;
  return block;
}

bool GuestHeap::free(GuestAddr addr) {
  auto b = live_.erase(addr);
  if (!b) return false;
  live_bytes_ -= b->block_size;
  if (b->block_size <= kLargestClass) {
    classes_[size_class(b->block_size)].push_back(addr);
    return true;
  }
  GuestAddr a = addr;
  uint64_t e = b->block_size;
  if (auto prev = ranges_.before(a); prev && uint64_t(prev->start) + prev->length == a) {
    ranges_.erase(prev->start);
    a = prev->start;
    e += prev->length;
  }
  if (uint64_t(a) + e < (uint64_t(1) << 32)) {
    if (auto next = ranges_.at(GuestAddr(a + e))) {
      ranges_.erase(next->start);
      e += next->length;
    }
  }
  ranges_.insert(a, GuestSize(e));
  return true;
}

std::optional<GuestSize> GuestHeap::block_size(GuestAddr addr) const {
  if (const Block* b = live_.find(addr)) return b->block_size;
  return std::nullopt;
}

std::optional<GuestSize> GuestHeap::requested_size(GuestAddr addr) const {
  if (const Block* b = live_.find(addr)) return b->requested;
  return std::nullopt;
}

bool GuestHeap::set_requested_size(GuestAddr addr, GuestSize size) {
  Block* b = live_.find(addr);
  if (!b) return false;
  b->requested = size;
  return true;
}

std::vector<std::pair<GuestAddr, GuestSize>> GuestHeap::free_ranges() const {
  std::vector<std::pair<GuestAddr, GuestSize>> out;
  ranges_.collect(out);
  return out;
}

// ---- live blocks ----

GuestHeap::LiveTable::LiveTable() {
  // Keyed once per heap, so nothing can come to depend on a particular layout.
  mult_ = (std::random_device{}() | (uint64_t(std::random_device{}()) << 32)) | 1;
  keys_.assign(1024, 0);
  values_.resize(1024);
  shift_ = 64 - 10;
}

GuestHeap::Block* GuestHeap::LiveTable::find(GuestAddr a) {
  if (a == 0) return nullptr;
  size_t mask = keys_.size() - 1;
  for (size_t i = slot_of(a);; i = (i + 1) & mask) {
    if (keys_[i] == a) return &values_[i];
    if (keys_[i] == 0) return nullptr;
  }
}

void GuestHeap::LiveTable::insert(GuestAddr a, Block b) {
  if ((count_ + 1) * 2 > keys_.size()) grow();
  size_t mask = keys_.size() - 1;
  size_t i = slot_of(a);
  while (keys_[i] != 0 && keys_[i] != a) i = (i + 1) & mask;
  if (keys_[i] == 0) count_++;
  keys_[i] = a;
  values_[i] = b;
}

std::optional<GuestHeap::Block> GuestHeap::LiveTable::erase(GuestAddr a) {
  if (a == 0) return std::nullopt;
  size_t mask = keys_.size() - 1;
  size_t i = slot_of(a);
  while (keys_[i] != a) {
    if (keys_[i] == 0) return std::nullopt;
    i = (i + 1) & mask;
  }
  Block found = values_[i];
  // Backward-shift deletion keeps every probe chain unbroken without tombstones.
  for (size_t j = (i + 1) & mask; keys_[j] != 0; j = (j + 1) & mask) {
    size_t home = slot_of(keys_[j]);
    if (((j - home) & mask) >= ((j - i) & mask)) {
      keys_[i] = keys_[j];
      values_[i] = values_[j];
      i = j;
    }
  }
  keys_[i] = 0;
  count_--;
  return found;
}

void GuestHeap::LiveTable::grow() {
  std::vector<GuestAddr> old_keys = std::move(keys_);
  std::vector<Block> old_values = std::move(values_);
  keys_.assign(old_keys.size() * 2, 0);
  values_.assign(old_keys.size() * 2, Block{});
  shift_--;
  count_ = 0;
  for (size_t i = 0; i < old_keys.size(); i++)
    if (old_keys[i]) insert(old_keys[i], old_values[i]);
}

// ---- free ranges ----

uint32_t GuestHeap::RangeTree::make(GuestAddr start, GuestSize length) {
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  Node n{start, length, length, seed_, 0, 0};
  if (!spare_.empty()) {
    uint32_t i = spare_.back();
    spare_.pop_back();
    nodes_[i] = n;
    return i;
  }
  nodes_.push_back(n);
  return uint32_t(nodes_.size() - 1);
}

void GuestHeap::RangeTree::update(uint32_t n) {
  Node& x = nodes_[n];
  x.longest = std::max({x.length, nodes_[x.left].longest, nodes_[x.right].longest});
}

std::pair<uint32_t, uint32_t> GuestHeap::RangeTree::split(uint32_t t, GuestAddr key) {
  if (!t) return {0, 0};
  if (nodes_[t].start < key) {
    auto [l, r] = split(nodes_[t].right, key);
    nodes_[t].right = l;
    update(t);
    return {t, r};
  }
  auto [l, r] = split(nodes_[t].left, key);
  nodes_[t].left = r;
  update(t);
  return {l, t};
}

uint32_t GuestHeap::RangeTree::merge(uint32_t a, uint32_t b) {
  if (!a || !b) return a ? a : b;
  if (nodes_[a].priority > nodes_[b].priority) {
    nodes_[a].right = merge(nodes_[a].right, b);
    update(a);
    return a;
  }
  nodes_[b].left = merge(a, nodes_[b].left);
  update(b);
  return b;
}

void GuestHeap::RangeTree::insert(GuestAddr start, GuestSize length) {
  auto [l, r] = split(root_, start);
  root_ = merge(merge(l, make(start, length)), r);
}

void GuestHeap::RangeTree::erase(GuestAddr start) {
  auto [l, rest] = split(root_, start);
  auto [mid, r] = split(rest, start + 1);
  if (mid) spare_.push_back(mid);
  root_ = merge(l, r);
}

std::optional<GuestHeap::RangeTree::Range> GuestHeap::RangeTree::before(GuestAddr a) const {
  std::optional<Range> best;
  for (uint32_t t = root_; t;) {
    const Node& n = nodes_[t];
    if (n.start < a) {
      best = Range{n.start, n.length};
      t = n.right;
    } else {
      t = n.left;
    }
  }
  return best;
}

std::optional<GuestHeap::RangeTree::Range> GuestHeap::RangeTree::at(GuestAddr a) const {
  for (uint32_t t = root_; t;) {
    const Node& n = nodes_[t];
    if (n.start == a) return Range{n.start, n.length};
    t = a < n.start ? n.left : n.right;
  }
  return std::nullopt;
}

std::optional<GuestHeap::RangeTree::Range> GuestHeap::RangeTree::first_fit(GuestSize length) const {
  uint32_t t = root_;
  if (!t || nodes_[t].longest < length) return std::nullopt;
  for (;;) {
    const Node& n = nodes_[t];
    if (nodes_[n.left].longest >= length) t = n.left;
    else if (n.length >= length) return Range{n.start, n.length};
    else t = n.right;
  }
}

void GuestHeap::RangeTree::collect(uint32_t n, std::vector<std::pair<GuestAddr, GuestSize>>& out) const {
  if (!n) return;
  collect(nodes_[n].left, out);
  out.emplace_back(nodes_[n].start, nodes_[n].length);
  collect(nodes_[n].right, out);
}

}  // namespace vh
