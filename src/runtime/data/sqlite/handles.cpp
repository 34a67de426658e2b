/*
 * Hands released handles out again, oldest first, once more than kQuarantine are waiting.
 */
#include "runtime/data/sqlite/handles.h"

namespace vh {

std::optional<GuestAddr> SqliteHandlePool::reuse() {
  if (released_.size() <= kQuarantine) return std::nullopt;
  GuestAddr h = released_.front();
  released_.pop_front();
  return h;
}

}  // namespace vh
