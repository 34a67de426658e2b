#include "runtime/core/thread_cells.h"

#include "runtime/core/state_slots.h"

namespace vh {

uint32_t cell_detail::assign_cell_slot(std::atomic<uint32_t>& cell) {
  static std::atomic<uint32_t> last{0};
  return state_detail::claim_index(last, cell);
}

}  // namespace vh
