// The SQLite interface's part of the Environment: the connections, statements, blobs, backups
// and mutexes that the app's handles stand for, keyed by the handle's 32-bit value, the values
// and function contexts of the callbacks running now, the handle pools and the VFS all
// connections use.
#pragma once
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/data/sqlite/handles.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;
struct sqlite3_context;
struct sqlite3_blob;
struct sqlite3_backup;

namespace vh {

struct Environment;
struct GuestFileSystem;
class SqliteGuestVfs;

// An app function and the argument it is called with.
struct SqliteGuestCallback {
  GuestAddr fn = 0;
  GuestAddr arg = 0;
};

// What the library's hooks of one connection reach the app through; its address is what the
// library holds, so it lives apart from the connection table.
struct SqliteConnectionHooks {
  Environment* env = nullptr;
  GuestAddr handle = 0;
  SqliteGuestCallback busy, progress, commit, rollback, update, authorizer, trace, profile, wal, collation_needed,
      unlock_notify;
  bool collation_needed16 = false;
};

struct SqliteConnectionRecord {
  sqlite3* db = nullptr;
  GuestAddr error_copy = 0;    // the guest-heap copy of the last error text handed out, or 0
  GuestAddr error16_copy = 0;  // the same in UTF-16, for sqlite3_errmsg16
  std::vector<GuestAddr> metadata_copies;  // the texts of the last sqlite3_table_column_metadata
  GuestAddr mutex = 0;  // the guest mutex sqlite3_db_mutex answers, made on first use
  std::unique_ptr<SqliteConnectionHooks> hooks;
};

struct SqliteStatementRecord {
  sqlite3_stmt* stmt = nullptr;
  GuestAddr db = 0;                    // the connection's handle
  std::vector<GuestAddr> row_copies;   // freed at the next step, reset or finalize
  std::vector<GuestAddr> name_copies;  // freed at finalize
  std::vector<GuestAddr> row_values;   // the handles of sqlite3_column_value, dropped with the row copies
  GuestAddr sql_copy = 0;              // sqlite3_sql's text, made once
  bool finished = false;  // a step answered other than SQLITE_ROW: steps answer 21 until reset
};

// A value handed to the app: a function argument or a column's value. Texts and blobs read
// from it are copies that go with it.
struct SqliteValueRecord {
  sqlite3_value* value = nullptr;
  std::vector<GuestAddr> copies;
};

// A mutex of sqlite3_mutex_alloc or sqlite3_db_mutex: held by one guest thread at a time.
struct SqliteMutexRecord {
  bool recursive = false;
  bool is_static = false;
  uint32_t owner = 0;
  uint32_t count = 0;
};

// The process-wide settings as the app sees them: the library the system links is set up once
// for the whole host, so these are kept here and only answered.
struct SqliteGlobalSettings {
  bool initialized = false;  // from sqlite3_initialize or its automatic forms until sqlite3_shutdown
  bool shared_cache = false;
  int64_t soft_heap_limit = 0;
  SqliteGuestCallback log;
  uint32_t mem_methods[8] = {};  // the app's allocator of SQLITE_CONFIG_MALLOC, answered by GETMALLOC
  uint32_t mutex_methods[9] = {};
  uint32_t pcache_methods[11] = {};
  std::vector<GuestAddr> auto_extensions;
};

struct SqliteState {
  explicit SqliteState(const GuestFileSystem& fs);
  ~SqliteState();  // finalizes and closes what the app left open, then drops the VFS

  std::unordered_map<GuestAddr, SqliteConnectionRecord> connections;
  std::unordered_map<GuestAddr, SqliteStatementRecord> statements;
  std::unordered_map<sqlite3*, GuestAddr> connection_of;
  std::unordered_map<sqlite3_stmt*, GuestAddr> statement_of;
  std::unordered_map<GuestAddr, SqliteValueRecord> values;
  std::unordered_map<GuestAddr, sqlite3_context*> contexts;
  // The contexts of a virtual table's column calls: no function of the app's stands behind them.
  std::unordered_set<GuestAddr> vtab_contexts;
  std::unordered_map<GuestAddr, sqlite3_blob*> blobs;
  std::unordered_map<GuestAddr, sqlite3_backup*> backups;
  std::unordered_map<GuestAddr, SqliteMutexRecord> mutexes;
  std::unordered_map<int, GuestAddr> static_mutexes;
  std::unordered_map<GuestAddr, GuestSize> malloc_blocks;  // sqlite3_malloc's live blocks
  uint64_t malloc_bytes = 0, malloc_highwater = 0;
  SqliteGlobalSettings settings;
  // The hooks of connections whose close waits for their last statement.
  std::vector<std::unique_ptr<SqliteConnectionHooks>> retired_hooks;
  SqliteHandlePool connection_handles, statement_handles, blob_handles, backup_handles;
  // A fatal stop or guest exception raised by an app callback inside the library's frames, kept
  // until the library has returned.
  std::exception_ptr pending;
  bool closing = false;  // the Environment is going: destructors no longer reach the app
  std::unique_ptr<SqliteGuestVfs> vfs;
};

}  // namespace vh
