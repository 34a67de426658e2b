#include "runtime/foundation/index_runs.h"

#include <algorithm>
#include <array>

namespace vh {

namespace {

constexpr uint64_t kTop = 0xFFFFFFFFull;

// The affine step of the hash over one index, h = 31h + i, i = i + 1, as a 3x3 matrix acting on
// (h, i, 1), with arithmetic modulo 2^32: a run of n indexes is the step raised to n.
using Step = std::array<uint32_t, 9>;
Step multiply(const Step& a, const Step& b) {
  Step r{};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      uint32_t sum = 0;
      for (int k = 0; k < 3; k++) sum += a[i * 3 + k] * b[k * 3 + j];
      r[i * 3 + j] = sum;
    }
  return r;
}
Step power(Step base, uint64_t n) {
  Step r = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (; n; n >>= 1) {
    if (n & 1) r = multiply(r, base);
    base = multiply(base, base);
  }
  return r;
}

}  // namespace

IndexRuns IndexRuns::of_interval(uint64_t first, uint64_t last) {
  IndexRuns r;
  r.add(first, last);
  return r;
}

uint64_t run_length(const IndexRun& r) { return uint64_t(r.last) - r.first + 1; }

void IndexRuns::recount() {
  count_ = 0;
  for (const IndexRun& r : runs_) count_ += run_length(r);
}

uint32_t IndexRuns::hash() const {
  uint32_t h = uint32_t(count());
  constexpr Step kStep = {31, 1, 0, 0, 1, 1, 0, 0, 1};
  for (const IndexRun& r : runs_) {
    Step s = power(kStep, run_length(r));
    h = s[0] * h + s[1] * r.first + s[2];
  }
  return h;
}

namespace {
// The first run whose last index is at or above value.
std::vector<IndexRun>::const_iterator first_ending_at_or_above(const std::vector<IndexRun>& runs, uint64_t value) {
  return std::lower_bound(runs.begin(), runs.end(), value,
                          [](const IndexRun& r, uint64_t v) { return uint64_t(r.last) < v; });
}
}  // namespace

bool IndexRuns::contains(uint32_t index) const {
  auto it = first_ending_at_or_above(runs_, index);
  return it != runs_.end() && it->first <= index;
}

uint64_t IndexRuns::count_in(uint64_t first, uint64_t last) const {
  uint64_t n = 0;
  if (last < first) return 0;
  for (auto it = first_ending_at_or_above(runs_, first); it != runs_.end() && it->first <= last; ++it) {
    uint64_t a = std::max<uint64_t>(it->first, first), b = std::min<uint64_t>(it->last, last);
    if (a <= b) n += b - a + 1;
  }
  return n;
}

std::optional<uint32_t> IndexRuns::at_or_above(uint64_t value) const {
  if (value > kTop) return std::nullopt;
  auto it = first_ending_at_or_above(runs_, value);
  if (it == runs_.end()) return std::nullopt;
  return uint32_t(std::max<uint64_t>(it->first, value));
}

std::optional<uint32_t> IndexRuns::at_or_below(int64_t value) const {
  if (value < 0) return std::nullopt;
  // The last run that starts at or below value.
  auto it = std::upper_bound(runs_.begin(), runs_.end(), value,
                             [](int64_t v, const IndexRun& r) { return v < int64_t(r.first); });
  if (it == runs_.begin()) return std::nullopt;
  --it;
  return uint32_t(std::min<int64_t>(it->last, value));
}

void IndexRuns::add(uint64_t first, uint64_t last) {
  if (last > kTop) last = kTop;
  if (last < first) return;
  // The runs from lo up to hi touch or overlap [first, last] and become one run with it.
  auto lo = std::lower_bound(runs_.begin(), runs_.end(), first,
                             [](const IndexRun& r, uint64_t v) { return uint64_t(r.last) + 1 < v; });
  auto hi = std::upper_bound(lo, runs_.end(), last,
                             [](uint64_t v, const IndexRun& r) { return uint64_t(r.first) > v + 1; });
  if (lo == hi) {
    runs_.insert(lo, IndexRun{uint32_t(first), uint32_t(last)});
    count_ += last - first + 1;
    return;
  }
  IndexRun joined{uint32_t(std::min<uint64_t>(first, lo->first)), uint32_t(std::max<uint64_t>(last, std::prev(hi)->last))};
  for (auto it = lo; it != hi; ++it) count_ -= run_length(*it);
  count_ += run_length(joined);
  *lo = joined;
  runs_.erase(lo + 1, hi);
}

void IndexRuns::remove(uint64_t first, uint64_t last) {
  if (last > kTop) last = kTop;
  if (last < first) return;
  // The runs from lo up to hi overlap [first, last]: they keep only their parts outside it.
  auto lo = std::lower_bound(runs_.begin(), runs_.end(), first,
                             [](const IndexRun& r, uint64_t v) { return uint64_t(r.last) < v; });
  auto hi = std::upper_bound(lo, runs_.end(), last, [](uint64_t v, const IndexRun& r) { return uint64_t(r.first) > v; });
  if (lo == hi) return;
  std::vector<IndexRun> parts;
  if (lo->first < first) parts.push_back({lo->first, uint32_t(first - 1)});
  if (std::prev(hi)->last > last) parts.push_back({uint32_t(last + 1), std::prev(hi)->last});
  for (auto it = lo; it != hi; ++it) count_ -= run_length(*it);
  for (const IndexRun& r : parts) count_ += run_length(r);
  auto at = runs_.erase(lo, hi);
  runs_.insert(at, parts.begin(), parts.end());
}

void IndexRuns::append_joining(uint64_t first, uint64_t last) {
  if (!runs_.empty() && uint64_t(runs_.back().last) + 1 >= first) {
    if (last > runs_.back().last) {
      count_ += last - runs_.back().last;
      runs_.back().last = uint32_t(last);
    }
    return;
  }
  runs_.push_back({uint32_t(first), uint32_t(last)});
  count_ += last - first + 1;
}

void IndexRuns::add_all(const IndexRuns& other) {
  if (other.runs_.empty()) return;
  IndexRuns out;
  out.runs_.reserve(runs_.size() + other.runs_.size());
  size_t i = 0, j = 0;
  while (i < runs_.size() || j < other.runs_.size()) {
    const bool mine = j == other.runs_.size() || (i < runs_.size() && runs_[i].first <= other.runs_[j].first);
    const IndexRun& r = mine ? runs_[i++] : other.runs_[j++];
    out.append_joining(r.first, r.last);
  }
  *this = std::move(out);
}

void IndexRuns::remove_all(const IndexRuns& other) {
  if (other.runs_.empty() || runs_.empty()) return;
  IndexRuns out;
  out.runs_.reserve(runs_.size() + other.runs_.size());
  size_t j = 0;
  for (const IndexRun& r : runs_) {
    uint64_t a = r.first;
    const uint64_t b = r.last;
    while (j < other.runs_.size() && other.runs_[j].last < a) j++;
    // The removed runs that overlap [a, b] cut it; the last of them may reach into the next run.
    for (size_t k = j; k < other.runs_.size() && other.runs_[k].first <= b && a <= b; k++) {
      const IndexRun& cut = other.runs_[k];
      if (cut.first > a) out.append_joining(a, uint64_t(cut.first) - 1);
      a = uint64_t(cut.last) + 1;
    }
    if (a <= b) out.append_joining(a, b);
  }
  *this = std::move(out);
}

void IndexRuns::shift(uint32_t start, int32_t delta) {
  // Every run yields at most a kept part below start and a moved part; the kept parts stay below
  // every moved part, and both kinds keep their order, so two ordered lists merge in one pass.
  IndexRuns kept, moved;
  const int64_t s = start, d = delta;
  for (const IndexRun& r : runs_) {
    int64_t a = r.first, b = r.last;
    // The part below start stays, up to start + delta when the moved indexes land there.
    int64_t keep_last = std::min<int64_t>(b, s - 1);
    if (d < 0) keep_last = std::min<int64_t>(keep_last, s + d - 1);
    if (a <= keep_last) kept.append_joining(uint64_t(a), uint64_t(keep_last));
    // The part at or above start moves; what would leave the index space is dropped.
    int64_t move_first = std::max<int64_t>(a, s) + d, move_last = b + d;
    if (b >= s) {
      move_first = std::max<int64_t>(move_first, 0);
      move_last = std::min<int64_t>(move_last, int64_t(kTop));
      if (move_first <= move_last) moved.append_joining(uint64_t(move_first), uint64_t(move_last));
    }
  }
  kept.add_all(moved);
  *this = std::move(kept);
}

std::string IndexRuns::text() const {
  std::string out;
  for (const IndexRun& r : runs_) {
    if (!out.empty()) out += ' ';
    out += std::to_string(r.first);
    if (r.last != r.first) out += "-" + std::to_string(r.last);
  }
  return out;
}

}  // namespace vh
