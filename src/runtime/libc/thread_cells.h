// The C library's values of one guest thread, parked in the thread's cells while it does not run:
// the contents of the SjLj chain-head cell and of the errno cell.
#pragma once
#include <cstdint>

namespace vh {

struct LibcThreadCells {
  uint32_t sjlj_head = 0;
  uint32_t errno_value = 0;
};

}  // namespace vh
