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

uint64_t IndexRuns::count() const {
  uint64_t n = 0;
  for (const IndexRun& r : runs_) n += uint64_t(r.last) - r.first + 1;
  return n;
}

uint32_t IndexRuns::hash() const {
  uint32_t h = uint32_t(count());
  constexpr Step kStep = {31, 1, 0, 0, 1, 1, 0, 0, 1};
  for (const IndexRun& r : runs_) {
    Step s = power(kStep, uint64_t(r.last) - r.first + 1);
    h = s[0] * h + s[1] * r.first + s[2];
  }
  return h;
}

bool IndexRuns::contains(uint32_t index) const {
  auto it = std::upper_bound(runs_.begin(), runs_.end(), index,
                             [](uint32_t v, const IndexRun& r) { return v < r.first; });
  return it != runs_.begin() && std::prev(it)->last >= index;
}

uint64_t IndexRuns::count_in(uint64_t first, uint64_t last) const {
  uint64_t n = 0;
  if (last < first) return 0;
  for (const IndexRun& r : runs_) {
    uint64_t a = std::max<uint64_t>(r.first, first), b = std::min<uint64_t>(r.last, last);
    if (a <= b) n += b - a + 1;
  }
  return n;
}

std::optional<uint32_t> IndexRuns::at_or_above(uint64_t value) const {
  if (value > kTop) return std::nullopt;
  for (const IndexRun& r : runs_)
    if (r.last >= value) return uint32_t(std::max<uint64_t>(r.first, value));
  return std::nullopt;
}

std::optional<uint32_t> IndexRuns::at_or_below(int64_t value) const {
  if (value < 0) return std::nullopt;
  for (auto it = runs_.rbegin(); it != runs_.rend(); ++it)
    if (int64_t(it->first) <= value) return uint32_t(std::min<int64_t>(it->last, value));
  return std::nullopt;
}

void IndexRuns::add(uint64_t first, uint64_t last) {
  if (last > kTop) last = kTop;
  if (last < first) return;
  std::vector<IndexRun> out;
  out.reserve(runs_.size() + 1);
  uint64_t a = first, b = last;
  bool placed = false;
  for (const IndexRun& r : runs_) {
    if (uint64_t(r.last) + 1 < a) {
      out.push_back(r);
    } else if (r.first > b + 1) {
      if (!placed) out.push_back({uint32_t(a), uint32_t(b)});
      placed = true;
      out.push_back(r);
    } else {
      a = std::min<uint64_t>(a, r.first);
      b = std::max<uint64_t>(b, r.last);
    }
  }
  if (!placed) out.push_back({uint32_t(a), uint32_t(b)});
  runs_ = std::move(out);
}

void IndexRuns::remove(uint64_t first, uint64_t last) {
  if (last > kTop) last = kTop;
  if (last < first) return;
  std::vector<IndexRun> out;
  out.reserve(runs_.size() + 1);
  for (const IndexRun& r : runs_) {
    if (r.last < first || r.first > last) {
      out.push_back(r);
      continue;
    }
    if (r.first < first) out.push_back({r.first, uint32_t(first - 1)});
    if (r.last > last) out.push_back({uint32_t(last + 1), r.last});
  }
  runs_ = std::move(out);
}

void IndexRuns::add_all(const IndexRuns& other) {
  for (const IndexRun& r : std::vector<IndexRun>(other.runs_)) add(r.first, r.last);
}

void IndexRuns::remove_all(const IndexRuns& other) {
  for (const IndexRun& r : std::vector<IndexRun>(other.runs_)) remove(r.first, r.last);
}

void IndexRuns::shift(uint32_t start, int32_t delta) {
  IndexRuns out;
  const int64_t s = start, d = delta;
  for (const IndexRun& r : runs_) {
    int64_t a = r.first, b = r.last;
    // The part below start stays, up to start + delta when the moved indexes land there.
    int64_t keep_last = std::min<int64_t>(b, s - 1);
    if (d < 0) keep_last = std::min<int64_t>(keep_last, s + d - 1);
    if (a <= keep_last) out.add(uint64_t(a), uint64_t(keep_last));
    // The part at or above start moves; what would leave the index space is dropped.
    int64_t move_first = std::max<int64_t>(a, s) + d, move_last = b + d;
    if (b >= s) {
      move_first = std::max<int64_t>(move_first, 0);
      move_last = std::min<int64_t>(move_last, int64_t(kTop));
      if (move_first <= move_last) out.add(uint64_t(move_first), uint64_t(move_last));
    }
  }
  runs_ = std::move(out.runs_);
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
