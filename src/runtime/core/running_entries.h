// The numbers of queue entries that were taken off their queue and whose work has not ended yet,
// innermost last. Work that runs guest code can give other threads turns, and run further entries,
// before it ends, so one that waits for an entry asks whether it still runs, not only whether it
// was taken.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

namespace vh {

class RunningEntries {
 public:
  // Holds `number` as running until the mark goes (also when the work throws).
  class Mark {
   public:
    Mark(RunningEntries& entries, uint64_t number) : entries_(entries), number_(number) {
      entries_.numbers_.push_back(number_);
    }
    Mark(const Mark&) = delete;
    Mark& operator=(const Mark&) = delete;
    ~Mark() { std::erase(entries_.numbers_, number_); }

   private:
    RunningEntries& entries_;
    uint64_t number_;
  };

  [[nodiscard]] Mark mark(uint64_t number) { return Mark(*this, number); }
  bool contains(uint64_t number) const {
    return std::find(numbers_.begin(), numbers_.end(), number) != numbers_.end();
  }

 private:
  std::vector<uint64_t> numbers_;
};

}  // namespace vh
