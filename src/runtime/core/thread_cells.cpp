#include "runtime/core/thread_cells.h"

namespace vh {

uint32_t cell_detail::assign_cell_slot(std::atomic<uint32_t>& cell) {
  static std::atomic<uint32_t> last{0};  // indexes are never reused
  uint32_t fresh = last.fetch_add(1, std::memory_order_relaxed) + 1;
  uint32_t expected = 0;
  return cell.compare_exchange_strong(expected, fresh, std::memory_order_relaxed) ? fresh : expected;
}

}  // namespace vh
