#include "runtime/core/state_slots.h"

#include <algorithm>
#include <atomic>

namespace vh {

uint32_t state_detail::claim_index(std::atomic<uint32_t>& last, std::atomic<uint32_t>& cell) {
  uint32_t fresh = last.fetch_add(1, std::memory_order_relaxed) + 1;
  uint32_t expected = 0;
  return cell.compare_exchange_strong(expected, fresh, std::memory_order_relaxed) ? fresh : expected;
}

uint32_t state_detail::assign_slot(std::atomic<uint32_t>& cell) {
  static std::atomic<uint32_t> last{0};
  return claim_index(last, cell);
}

void StateSlots::put(uint32_t slot, void* value, void (*drop)(void*)) {
  if (slot >= boxes_.size()) boxes_.resize(slot + 1);
  Box& box = boxes_[slot];
  if (box.value) {
    box.drop(std::exchange(box.value, nullptr));
    made_.erase(std::find(made_.begin(), made_.end(), slot));
  }
  box = Box{value, drop};
  made_.push_back(slot);
}

void StateSlots::clear() {
  // A state's destructor may look up states made before it, never after it.
  while (!made_.empty()) {
    uint32_t slot = made_.back();
    made_.pop_back();
    Box& box = boxes_[slot];
    box.drop(std::exchange(box.value, nullptr));
  }
  boxes_.clear();
}

}  // namespace vh
