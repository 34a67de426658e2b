// The guest handles of the SQLite interface: 16-byte blocks of the static data region that the app
// holds as sqlite3 and sqlite3_stmt pointers and that the system uses only as keys. A released
// handle waits in quarantine until kQuarantine more handles of its kind have been released after
// it; then the oldest waiting block is handed out again. A stale handle therefore stays unknown
// through the next kQuarantine releases, and the region holds at most the live handles plus
// kQuarantine per kind.
#pragma once
#include <cstddef>
#include <deque>
#include <optional>

#include "cpu/guest_addr.h"

namespace vh {

class SqliteHandlePool {
 public:
  static constexpr size_t kQuarantine = 4096;

  // The oldest released block once it has served its quarantine, else nothing (the caller then
  // takes a new block from the static data region).
  std::optional<GuestAddr> reuse();
  void release(GuestAddr handle) { released_.push_back(handle); }
  size_t waiting() const { return released_.size(); }

 private:
  std::deque<GuestAddr> released_;
};

}  // namespace vh
