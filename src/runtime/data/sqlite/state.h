// The SQLite interface's part of the Environment: the connections and statements that the
// app's handles stand for, keyed by the handle's 32-bit value, the handle pools and the VFS all
// connections use.
#pragma once
#include <memory>
#include <unordered_map>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/data/sqlite/handles.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vh {

struct GuestFileSystem;
class SqliteGuestVfs;

struct SqliteConnectionRecord {
  sqlite3* db = nullptr;
  GuestAddr error_copy = 0;  // the guest-heap copy of the last error text handed out, or 0
};

struct SqliteStatementRecord {
  sqlite3_stmt* stmt = nullptr;
  std::vector<GuestAddr> row_copies;   // freed at the next step, reset or finalize
  std::vector<GuestAddr> name_copies;  // freed at finalize
  bool finished = false;  // a step answered other than SQLITE_ROW: steps answer 21 until reset
};

struct SqliteState {
  explicit SqliteState(const GuestFileSystem& fs);
  ~SqliteState();  // finalizes and closes what the app left open, then drops the VFS

  std::unordered_map<GuestAddr, SqliteConnectionRecord> connections;
  std::unordered_map<GuestAddr, SqliteStatementRecord> statements;
  SqliteHandlePool connection_handles, statement_handles;
  std::unique_ptr<SqliteGuestVfs> vfs;
};

}  // namespace vh
