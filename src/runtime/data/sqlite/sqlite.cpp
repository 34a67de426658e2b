#include "runtime/data/sqlite/sqlite.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "common/text.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/data/sqlite/internal.h"
#include "runtime/data/sqlite/vfs.h"

namespace vh {

SqliteState::SqliteState(const GuestFileSystem& fs) : vfs(std::make_unique<SqliteGuestVfs>(fs)) {}

SqliteState::~SqliteState() {
  // Destructors of the app's functions, collations and auxiliary data no longer reach the app.
  closing = true;
  for (auto& [h, b] : backups) sqlite3_backup_finish(b);
  for (auto& [h, b] : blobs) sqlite3_blob_close(b);
  // Statements first: a connection whose close was refused closes itself with its last one.
  for (auto& [h, rec] : statements) sqlite3_finalize(rec.stmt);
  for (auto& [h, rec] : connections) sqlite3_close_v2(rec.db);
  vfs.reset();
}

SqliteState& sqlite_state(Environment& env) {
  if (SqliteState* s = env_state_if<SqliteState>(env)) return *s;
  return env_state_emplace<SqliteState>(env, env.fs);
}

SqliteConnectionRecord* sqlite_connection(Environment& env, GuestAddr h) {
  auto& t = sqlite_state(env).connections;
  auto it = t.find(h);
  return it == t.end() ? nullptr : &it->second;
}

SqliteStatementRecord* sqlite_statement(Environment& env, GuestAddr h) {
  auto& t = sqlite_state(env).statements;
  auto it = t.find(h);
  return it == t.end() ? nullptr : &it->second;
}

sqlite3_stmt* sqlite_host_stmt(Environment& env, GuestAddr h) {
  SqliteStatementRecord* r = sqlite_statement(env, h);
  return r ? r->stmt : nullptr;
}

sqlite3* sqlite_host_db(Environment& env, GuestAddr h) {
  SqliteConnectionRecord* r = sqlite_connection(env, h);
  return r ? r->db : nullptr;
}

GuestAddr sqlite_db_handle_of(Environment& env, sqlite3* db) {
  auto& t = sqlite_state(env).connection_of;
  auto it = t.find(db);
  return it == t.end() ? 0 : it->second;
}

GuestAddr sqlite_new_handle(Environment& env, SqliteHandlePool& pool) {
  if (auto h = pool.reuse()) return *h;
  return mem_static_alloc(env, 16);
}

GuestAddr sqlite_heap_copy(Environment& env, const void* data, size_t n, bool nul, bool wide) {
  size_t terminator = nul ? (wide ? 2 : 1) : 0;
  GuestAddr a = env.heap.alloc(GuestSize(n + terminator));
  if (n) env.mem().write_bytes(a, std::span(static_cast<const uint8_t*>(data), n));
  if (terminator) env.mem().fill(GuestAddr(a + n), 0, GuestSize(terminator));
  return a;
}

GuestAddr sqlite_heap_cstr(Environment& env, const char* text) {
  return sqlite_heap_copy(env, text, std::strlen(text), true);
}

void sqlite_free_all(Environment& env, std::vector<GuestAddr>& blocks) {
  for (GuestAddr a : blocks) env.heap.free(a);
  blocks.clear();
}

std::string sqlite_read_utf16_bytes(Environment& env, GuestAddr text, int64_t n) {
  GuestMemory& mem = env.mem();
  if (n >= 0) {
    auto b = mem.bytes(text, GuestSize(n));
    return std::string(b.begin(), b.end());
  }
  std::string out;
  for (GuestAddr p = text;; p += 2) {
    uint16_t u = mem.read_u16(p);
    if (u == 0) break;
    out += char(u & 0xFF);
    out += char(u >> 8);
  }
  return out;
}

std::string sqlite_read_utf16(Environment& env, GuestAddr text) {
  std::string units = sqlite_read_utf16_bytes(env, text, -1);
  std::string out;
  for (size_t i = 0; i + 1 < units.size(); i += 2) {
    uint32_t u = uint8_t(units[i]) | uint32_t(uint8_t(units[i + 1])) << 8;
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < units.size()) {
      uint32_t low = uint8_t(units[i + 2]) | uint32_t(uint8_t(units[i + 3])) << 8;
      if (low >= 0xDC00 && low < 0xE000) {
        utf8_append(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    utf8_append(out, u);
  }
  return out;
}

size_t sqlite_utf16_bytes(const void* text) {
  const uint8_t* p = static_cast<const uint8_t*>(text);
  size_t n = 0;
  while (p[n] || p[n + 1]) n += 2;
  return n;
}

uint32_t sqlite_call_app(Environment& env, GuestAddr fn, std::initializer_list<uint32_t> args, uint32_t failed) {
  SqliteState& st = sqlite_state(env);
  if (st.pending) return failed;
  try {
    return uint32_t(env_call_guest(env, fn, args));
  } catch (...) {
    st.pending = std::current_exception();
    return failed;
  }
}

bool sqlite_failed(Environment& env) { return bool(sqlite_state(env).pending); }

void sqlite_rethrow_pending(Environment& env) {
  SqliteState& st = sqlite_state(env);
  if (!st.pending) return;
  std::exception_ptr e = st.pending;
  st.pending = nullptr;
  std::rethrow_exception(e);
}

namespace {

// What a call that may reach the app's callbacks answers, once a failed callback is raised.
template <class R>
R settle(Environment& env, R result) {
  sqlite_rethrow_pending(env);
  return result;
}

void refresh_errmsg(Environment& env, GuestAddr h) {
  SqliteConnectionRecord* rec = sqlite_connection(env, h);
  if (!rec) return;
  const char* text = sqlite3_errmsg(rec->db);
  if (rec->error_copy) env.heap.free(rec->error_copy);
  rec->error_copy = sqlite_heap_cstr(env, text ? text : "");
}

// Library settings that would let SQL text reach host memory stay off on every connection.
void harden(sqlite3* db) {
  if (!db) return;
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, static_cast<int*>(nullptr));
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, static_cast<int*>(nullptr));
}

// The name the library receives for a guest file name: "" and ":memory:" as they are, every
// other name as the clean guest path (the VFS maps it); nothing when it does not map.
std::optional<std::string> map_name(Environment& env, const std::string& name) {
  if (name.empty() || name == ":memory:") return name;
  return sqlite_vfs_guest_name(env.fs, name.c_str());
}

// The app's automatic extensions run on each new connection, as compiled-in code: they get the
// connection and an error slot, and no table of library routines.
void run_auto_extensions(Environment& env, GuestAddr h) {
  std::vector<GuestAddr> entries = sqlite_state(env).settings.auto_extensions;
  if (entries.empty()) return;
  GuestAddr slot = env.heap.alloc(4);
  for (GuestAddr entry : entries) {
    env.mem().write_u32(slot, 0);
    uint32_t rc = sqlite_call_app(env, entry, {h, slot, 0}, SQLITE_ERROR);
    if (GuestAddr message = env.mem().read_u32(slot)) env.heap.free(message);
    if (rc != SQLITE_OK) break;
  }
  env.heap.free(slot);
}

int32_t open_name(Environment& env, const std::string& name, GuestAddr pp_db, int flags, bool utf16) {
  sqlite_mark_initialized(env);
  auto host = map_name(env, name);
  if (!host) {
    env.mem().write_u32(pp_db, 0);
    return SQLITE_CANTOPEN;
  }
  SqliteState& st = sqlite_state(env);
  if (st.settings.shared_cache && !(flags & SQLITE_OPEN_PRIVATECACHE)) flags |= SQLITE_OPEN_SHAREDCACHE;
  sqlite3* db = nullptr;
  // URI names are never read, so ATTACH cannot name another VFS either.
  int rc = sqlite3_open_v2(host->c_str(), &db, flags & ~SQLITE_OPEN_URI, st.vfs->name());
  harden(db);
  // A database made by the UTF-16 open keeps its text in UTF-16 (an existing one keeps its own).
  if (rc == SQLITE_OK && utf16) sqlite3_exec(db, "PRAGMA encoding = 'UTF-16le'", nullptr, nullptr, nullptr);
  GuestAddr h = sqlite_new_handle(env, st.connection_handles);
  auto hooks = std::make_unique<SqliteConnectionHooks>();
  hooks->env = &env;
  hooks->handle = h;
  st.connections[h] = SqliteConnectionRecord{db, 0, 0, {}, 0, std::move(hooks)};
  if (db) st.connection_of[db] = h;
  env.mem().write_u32(pp_db, h);
  if (rc != SQLITE_OK) refresh_errmsg(env, h);
  else run_auto_extensions(env, h);
  return settle(env, rc);
}

int32_t _sqlite3_open(Environment& env, GuestAddr filename, GuestAddr pp_db) {
  return open_name(env, env.mem().read_cstring(filename), pp_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, false);
}

int32_t _sqlite3_open16(Environment& env, GuestAddr filename, GuestAddr pp_db) {
  return open_name(env, sqlite_read_utf16(env, filename), pp_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, true);
}

int32_t _sqlite3_open_v2(Environment& env, GuestAddr filename, GuestAddr pp_db, int32_t flags, GuestAddr) {
  return open_name(env, env.mem().read_cstring(filename), pp_db, flags, false);
}

void drop_connection_copies(Environment& env, SqliteConnectionRecord& rec) {
  if (rec.error_copy) env.heap.free(rec.error_copy);
  if (rec.error16_copy) env.heap.free(rec.error16_copy);
  sqlite_free_all(env, rec.metadata_copies);
}

int32_t _sqlite3_close(Environment& env, GuestAddr h) {
  SqliteState& st = sqlite_state(env);
  auto it = st.connections.find(h);
  if (it == st.connections.end()) return kSqliteMisuse;
  SqliteConnectionRecord rec = std::move(it->second);
  st.connections.erase(it);
  st.connection_handles.release(h);
  int rc = sqlite3_close(rec.db);
  // Refused while statements are open: the connection closes itself with its last statement, and
  // its hooks may still be called until then.
  if (rc == SQLITE_BUSY) {
    sqlite3_close_v2(rec.db);
    st.retired_hooks.push_back(std::move(rec.hooks));
  } else {
    st.connection_of.erase(rec.db);
  }
  drop_connection_copies(env, rec);
  return settle(env, rc);
}

enum class SqlText { utf8, utf16 };

int32_t prepare_common(Environment& env, GuestAddr db_h, GuestAddr sql, int32_t n_byte, GuestAddr pp_stmt,
                       GuestAddr pz_tail, bool v2, SqlText form) {
  sqlite3* db = sqlite_host_db(env, db_h);
  if (!sqlite_connection(env, db_h)) return kSqliteMisuse;
  GuestMemory& mem = env.mem();
  std::string copy;
  if (form == SqlText::utf8) {
    GuestSize n = n_byte < 0 ? mem.strlen(sql) : GuestSize(n_byte);
    auto src = mem.bytes(sql, n);
    copy.assign(src.begin(), src.end());
  } else {
    copy = sqlite_read_utf16_bytes(env, sql, n_byte < 0 ? -1 : n_byte);
  }
  size_t n = copy.size();
  copy.append(2, '\0');
  sqlite3_stmt* stmt = nullptr;
  const void* tail = nullptr;
  int rc;
  if (form == SqlText::utf8) {
    const char* t = nullptr;
    int len = int(uint64_t(n) + 1);
    rc = v2 ? sqlite3_prepare_v2(db, copy.c_str(), len, &stmt, &t) : sqlite3_prepare(db, copy.c_str(), len, &stmt, &t);
    tail = t;
  } else {
    int len = int(uint64_t(n) + 2);
    rc = v2 ? sqlite3_prepare16_v2(db, copy.data(), len, &stmt, &tail)
            : sqlite3_prepare16(db, copy.data(), len, &stmt, &tail);
  }
  sqlite_rethrow_pending(env);  // the authorizer runs while the library prepares
  if (pz_tail) {
    uint64_t k = tail ? uint64_t(static_cast<const char*>(tail) - copy.data()) : n;
    mem.write_u32(pz_tail, GuestAddr(sql + std::min<uint64_t>(k, n)));
  }
  if (stmt) {
    SqliteState& st = sqlite_state(env);
    GuestAddr h = sqlite_new_handle(env, st.statement_handles);
    SqliteStatementRecord rec;
    rec.stmt = stmt;
    rec.db = db_h;
    st.statements[h] = std::move(rec);
    st.statement_of[stmt] = h;
    mem.write_u32(pp_stmt, h);
  } else {
    mem.write_u32(pp_stmt, 0);
  }
  if (rc != SQLITE_OK) refresh_errmsg(env, db_h);
  return rc;
}

int32_t _sqlite3_prepare(Environment& env, GuestAddr db, GuestAddr sql, int32_t n, GuestAddr pp, GuestAddr tail) {
  return prepare_common(env, db, sql, n, pp, tail, false, SqlText::utf8);
}
int32_t _sqlite3_prepare_v2(Environment& env, GuestAddr db, GuestAddr sql, int32_t n, GuestAddr pp, GuestAddr tail) {
  return prepare_common(env, db, sql, n, pp, tail, true, SqlText::utf8);
}
int32_t _sqlite3_prepare16(Environment& env, GuestAddr db, GuestAddr sql, int32_t n, GuestAddr pp, GuestAddr tail) {
  return prepare_common(env, db, sql, n, pp, tail, false, SqlText::utf16);
}
int32_t _sqlite3_prepare16_v2(Environment& env, GuestAddr db, GuestAddr sql, int32_t n, GuestAddr pp,
                              GuestAddr tail) {
  return prepare_common(env, db, sql, n, pp, tail, true, SqlText::utf16);
}

void drop_row(Environment& env, SqliteStatementRecord& rec) {
  sqlite_free_all(env, rec.row_copies);
  sqlite_drop_values(env, rec.row_values);
}

int32_t _sqlite3_step(Environment& env, GuestAddr h) {
  SqliteStatementRecord* rec = sqlite_statement(env, h);
  if (!rec) return kSqliteMisuse;
  drop_row(env, *rec);
  if (rec->finished) return kSqliteMisuse;
  int rc = sqlite3_step(rec->stmt);
  if (rc != SQLITE_ROW) rec->finished = true;
  return settle(env, rc);
}

int32_t _sqlite3_reset(Environment& env, GuestAddr h) {
  SqliteStatementRecord* rec = sqlite_statement(env, h);
  if (!rec) return kSqliteMisuse;
  drop_row(env, *rec);
  rec->finished = false;
  return settle(env, sqlite3_reset(rec->stmt));
}

int32_t _sqlite3_finalize(Environment& env, GuestAddr h) {
  if (h == 0) return SQLITE_OK;
  SqliteState& st = sqlite_state(env);
  auto it = st.statements.find(h);
  if (it == st.statements.end()) return kSqliteMisuse;
  SqliteStatementRecord rec = std::move(it->second);
  st.statements.erase(it);
  st.statement_of.erase(rec.stmt);
  st.statement_handles.release(h);
  drop_row(env, rec);
  int rc = sqlite3_finalize(rec.stmt);
  sqlite_free_all(env, rec.name_copies);
  if (rec.sql_copy) env.heap.free(rec.sql_copy);
  return settle(env, rc);
}

enum class BindKind { text, text16, blob };

int32_t bind_bytes(Environment& env, GuestAddr h, int32_t index, GuestAddr data, int32_t n, GuestAddr destructor,
                   BindKind kind) {
  sqlite3_stmt* stmt = sqlite_host_stmt(env, h);
  if (!stmt) return kSqliteMisuse;
  if (data == 0) return sqlite3_bind_null(stmt, index);
  GuestMemory& mem = env.mem();
  std::string bytes;
  if (kind == BindKind::text16) {
    bytes = sqlite_read_utf16_bytes(env, data, n);
  } else {
    GuestSize len = n >= 0 ? GuestSize(n) : kind == BindKind::text ? mem.strlen(data) : 0;
    auto span = mem.bytes(data, len);
    bytes.assign(span.begin(), span.end());
  }
  // A non-NULL pointer even for no bytes: the library binds NULL for a NULL pointer.
  const char* p = bytes.c_str();
  int len = int(bytes.size());
  int rc = kind == BindKind::text     ? sqlite3_bind_text(stmt, index, p, len, SQLITE_TRANSIENT)
           : kind == BindKind::text16 ? sqlite3_bind_text16(stmt, index, p, len, SQLITE_TRANSIENT)
                                      : sqlite3_bind_blob(stmt, index, p, len, SQLITE_TRANSIENT);
  if (destructor != 0 && destructor != kSqliteTransient) env_call_guest(env, destructor, {data});
  return rc;
}

int32_t _sqlite3_bind_text(Environment& env, GuestAddr h, int32_t i, GuestAddr data, int32_t n, GuestAddr d) {
  return bind_bytes(env, h, i, data, n, d, BindKind::text);
}
int32_t _sqlite3_bind_text16(Environment& env, GuestAddr h, int32_t i, GuestAddr data, int32_t n, GuestAddr d) {
  return bind_bytes(env, h, i, data, n, d, BindKind::text16);
}
int32_t _sqlite3_bind_blob(Environment& env, GuestAddr h, int32_t i, GuestAddr data, int32_t n, GuestAddr d) {
  return bind_bytes(env, h, i, data, n, d, BindKind::blob);
}

// A new guest-heap copy of a text (with a NUL) or blob column, kept with the row copies; 0 for
// what the library gives as NULL.
enum class ColumnCopy { text, text16, blob };

GuestAddr column_copy(Environment& env, GuestAddr h, int32_t col, ColumnCopy kind) {
  SqliteStatementRecord* rec = sqlite_statement(env, h);
  if (!rec) return 0;
  const void* p = kind == ColumnCopy::text     ? static_cast<const void*>(sqlite3_column_text(rec->stmt, col))
                  : kind == ColumnCopy::text16 ? sqlite3_column_text16(rec->stmt, col)
                                               : sqlite3_column_blob(rec->stmt, col);
  if (!p) return 0;
  // After the pointer: the library may convert first.
  int n = kind == ColumnCopy::text16 ? sqlite3_column_bytes16(rec->stmt, col) : sqlite3_column_bytes(rec->stmt, col);
  GuestAddr a = sqlite_heap_copy(env, p, size_t(n), kind != ColumnCopy::blob, kind == ColumnCopy::text16);
  rec->row_copies.push_back(a);
  return a;
}

GuestAddr _sqlite3_column_text(Environment& env, GuestAddr h, int32_t col) {
  return column_copy(env, h, col, ColumnCopy::text);
}
GuestAddr _sqlite3_column_text16(Environment& env, GuestAddr h, int32_t col) {
  return column_copy(env, h, col, ColumnCopy::text16);
}
GuestAddr _sqlite3_column_blob(Environment& env, GuestAddr h, int32_t col) {
  return column_copy(env, h, col, ColumnCopy::blob);
}

// A name of the statement (a column's name, declared type, origin, or a parameter's name, in
// UTF-8 or UTF-16) kept until finalize; 0 for NULL.
template <auto Name>
GuestAddr statement_name(Environment& env, GuestAddr h, int32_t i) {
  SqliteStatementRecord* rec = sqlite_statement(env, h);
  if (!rec) return 0;
  const void* p = Name(rec->stmt, i);
  if (!p) return 0;
  constexpr bool kWide = std::is_same_v<decltype(Name(rec->stmt, i)), const void*>;
  size_t n = kWide ? sqlite_utf16_bytes(p) : std::strlen(static_cast<const char*>(p));
  GuestAddr a = sqlite_heap_copy(env, p, n, true, kWide);
  rec->name_copies.push_back(a);
  return a;
}

GuestAddr _sqlite3_column_value(Environment& env, GuestAddr h, int32_t col) {
  SqliteStatementRecord* rec = sqlite_statement(env, h);
  if (!rec) return 0;
  sqlite3_value* v = sqlite3_column_value(rec->stmt, col);
  if (!v) return 0;
  GuestAddr handle = env.heap.alloc(4);
  sqlite_add_value(env, handle, v);
  rec->row_values.push_back(handle);
  return handle;
}

GuestAddr _sqlite3_errmsg(Environment& env, GuestAddr h) {
  if (!sqlite_connection(env, h)) return 0;
  refresh_errmsg(env, h);
  return sqlite_connection(env, h)->error_copy;
}

GuestAddr _sqlite3_errmsg16(Environment& env, GuestAddr h) {
  SqliteConnectionRecord* rec = sqlite_connection(env, h);
  if (!rec) return 0;
  const void* text = sqlite3_errmsg16(rec->db);
  if (rec->error16_copy) env.heap.free(rec->error16_copy);
  rec->error16_copy = text ? sqlite_heap_copy(env, text, sqlite_utf16_bytes(text), true, true)
                           : sqlite_heap_copy(env, "", 0, true, true);
  return rec->error16_copy;
}

// What the host row callback needs.
struct ExecContext {
  Environment& env;
  GuestAddr callback;
  GuestAddr arg;
};

// Called by the library for each row. No C++ exception may cross the library's frames: a fatal
// stop or a guest exception of the app's callback waits in the state and the library is told
// to stop; _sqlite3_exec raises it once the library has returned.
int exec_row_callback(void* context, int argc, char** values, char** names) {
  auto& ctx = *static_cast<ExecContext*>(context);
  Environment& env = ctx.env;
  std::vector<GuestAddr> blocks;
  struct FreeBlocks {
    Environment& env;
    std::vector<GuestAddr>& blocks;
    ~FreeBlocks() {
      for (GuestAddr a : blocks) env.heap.free(a);
    }
  } guard{env, blocks};
  try {
    uint32_t c = argc < 0 ? 0 : uint32_t(argc);
    GuestAddr vals = env.heap.alloc(4 * (c + 1));
    blocks.push_back(vals);
    GuestAddr cols = env.heap.alloc(4 * (c + 1));
    blocks.push_back(cols);
    GuestMemory& mem = env.mem();
    for (uint32_t i = 0; i < c; i++) {
      GuestAddr v = values[i] ? sqlite_heap_cstr(env, values[i]) : 0;
      if (v) blocks.push_back(v);
      mem.write_u32(vals + 4 * i, v);
      GuestAddr n = names[i] ? sqlite_heap_cstr(env, names[i]) : 0;
      if (n) blocks.push_back(n);
      mem.write_u32(cols + 4 * i, n);
    }
    mem.write_u32(vals + 4 * c, 0);
    mem.write_u32(cols + 4 * c, 0);
    return int(sqlite_call_app(env, ctx.callback, {ctx.arg, uint32_t(argc), vals, cols}, 1));
  } catch (...) {
    SqliteState& st = sqlite_state(env);
    if (!st.pending) st.pending = std::current_exception();
    return 1;
  }
}

int32_t _sqlite3_exec(Environment& env, GuestAddr db_h, GuestAddr sql, GuestAddr callback, GuestAddr arg,
                      GuestAddr errmsg) {
  if (!sqlite_connection(env, db_h)) return kSqliteMisuse;
  sqlite3* db = sqlite_host_db(env, db_h);
  std::string text(env.mem().cstr_bytes(sql));
  ExecContext ctx{env, callback, arg};
  char* raw = nullptr;
  int rc = sqlite3_exec(db, text.c_str(), callback ? &exec_row_callback : nullptr, &ctx, &raw);
  std::unique_ptr<char, decltype(&sqlite3_free)> message(raw, &sqlite3_free);
  sqlite_rethrow_pending(env);
  if (errmsg) env.mem().write_u32(errmsg, message ? sqlite_heap_cstr(env, message.get()) : 0);
  return rc;
}

// sqlite3_get_table's result: one guest-heap block holding the (rows + 1) * columns pointers and
// then the texts, which sqlite3_free_table gives back whole.
int32_t _sqlite3_get_table(Environment& env, GuestAddr db_h, GuestAddr sql, GuestAddr pp_result, GuestAddr pn_row,
                           GuestAddr pn_column, GuestAddr errmsg) {
  sqlite3* db = sqlite_host_db(env, db_h);
  if (!db) return kSqliteMisuse;
  std::string text(env.mem().cstr_bytes(sql));
  char** result = nullptr;
  char* raw = nullptr;
  int rows = 0, columns = 0;
  int rc = sqlite3_get_table(db, text.c_str(), &result, &rows, &columns, &raw);
  std::unique_ptr<char, decltype(&sqlite3_free)> message(raw, &sqlite3_free);
  std::unique_ptr<char*, decltype(&sqlite3_free_table)> table(result, &sqlite3_free_table);
  sqlite_rethrow_pending(env);
  GuestMemory& mem = env.mem();
  GuestAddr block = 0;
  if (result) {
    uint64_t cells = (uint64_t(rows) + 1) * uint64_t(columns);
    uint64_t size = cells * 4;
    for (uint64_t i = 0; i < cells; i++)
      if (result[i]) size += std::strlen(result[i]) + 1;
    if (size >= kGuestMemorySize) return SQLITE_NOMEM;
    block = env.heap.alloc(GuestSize(size));
    GuestAddr text_at = GuestAddr(block + cells * 4);
    for (uint64_t i = 0; i < cells; i++) {
      GuestAddr p = 0;
      if (result[i]) {
        p = text_at;
        mem.write_cstr(p, result[i]);
        text_at += GuestAddr(std::strlen(result[i]) + 1);
      }
      mem.write_u32(GuestAddr(block + 4 * i), p);
    }
  }
  mem.write_u32(pp_result, block);
  if (pn_row) mem.write_u32(pn_row, uint32_t(rows));
  if (pn_column) mem.write_u32(pn_column, uint32_t(columns));
  if (errmsg) mem.write_u32(errmsg, message ? sqlite_heap_cstr(env, message.get()) : 0);
  return rc;
}

void _sqlite3_free_table(Environment& env, GuestAddr result) {
  if (result) env.heap.free(result);
}

// ---- calls passed to the library as they are ----

template <auto F, int kUnknown, class... A>
auto on_stmt(Environment& env, GuestAddr h, A... a) {
  sqlite3_stmt* s = sqlite_host_stmt(env, h);
  return s ? F(s, a...) : decltype(F(s, a...))(kUnknown);
}

template <auto F, int kUnknown, class... A>
auto on_db(Environment& env, GuestAddr h, A... a) {
  sqlite3* db = sqlite_host_db(env, h);
  return db ? F(db, a...) : decltype(F(db, a...))(kUnknown);
}

int32_t _sqlite3_bind_int(Environment& env, GuestAddr h, int32_t i, int32_t v) {
  return on_stmt<sqlite3_bind_int, kSqliteMisuse>(env, h, i, v);
}
int32_t _sqlite3_bind_int64(Environment& env, GuestAddr h, int32_t i, int64_t v) {
  return on_stmt<sqlite3_bind_int64, kSqliteMisuse>(env, h, i, sqlite3_int64(v));
}
int32_t _sqlite3_bind_double(Environment& env, GuestAddr h, int32_t i, double v) {
  return on_stmt<sqlite3_bind_double, kSqliteMisuse>(env, h, i, v);
}
int32_t _sqlite3_bind_null(Environment& env, GuestAddr h, int32_t i) {
  return on_stmt<sqlite3_bind_null, kSqliteMisuse>(env, h, i);
}
int32_t _sqlite3_bind_zeroblob(Environment& env, GuestAddr h, int32_t i, int32_t n) {
  return on_stmt<sqlite3_bind_zeroblob, kSqliteMisuse>(env, h, i, n);
}
int32_t _sqlite3_bind_value(Environment& env, GuestAddr h, int32_t i, GuestAddr value) {
  auto& values = sqlite_state(env).values;
  auto it = values.find(value);
  sqlite3_stmt* s = sqlite_host_stmt(env, h);
  if (!s) return kSqliteMisuse;
  if (it == values.end()) return sqlite3_bind_null(s, i);
  return sqlite3_bind_value(s, i, it->second.value);
}
int32_t _sqlite3_clear_bindings(Environment& env, GuestAddr h) {
  return on_stmt<sqlite3_clear_bindings, kSqliteMisuse>(env, h);
}
int32_t _sqlite3_transfer_bindings(Environment& env, GuestAddr from, GuestAddr to) {
  sqlite3_stmt* a = sqlite_host_stmt(env, from);
  sqlite3_stmt* b = sqlite_host_stmt(env, to);
  if (!a || !b) return kSqliteMisuse;
  return sqlite3_transfer_bindings(a, b);
}
int32_t _sqlite3_bind_parameter_count(Environment& env, GuestAddr h) {
  return on_stmt<sqlite3_bind_parameter_count, 0>(env, h);
}
int32_t _sqlite3_bind_parameter_index(Environment& env, GuestAddr h, GuestAddr name) {
  sqlite3_stmt* s = sqlite_host_stmt(env, h);
  if (!s) return 0;
  std::string n(env.mem().cstr_bytes(name));
  return sqlite3_bind_parameter_index(s, n.c_str());
}
int32_t _sqlite3_column_count(Environment& env, GuestAddr h) { return on_stmt<sqlite3_column_count, 0>(env, h); }
int32_t _sqlite3_data_count(Environment& env, GuestAddr h) { return on_stmt<sqlite3_data_count, 0>(env, h); }
int32_t _sqlite3_column_type(Environment& env, GuestAddr h, int32_t col) {
  return on_stmt<sqlite3_column_type, SQLITE_NULL>(env, h, col);
}
int32_t _sqlite3_column_int(Environment& env, GuestAddr h, int32_t col) {
  return on_stmt<sqlite3_column_int, 0>(env, h, col);
}
int64_t _sqlite3_column_int64(Environment& env, GuestAddr h, int32_t col) {
  return on_stmt<sqlite3_column_int64, 0>(env, h, col);
}
double _sqlite3_column_double(Environment& env, GuestAddr h, int32_t col) {
  return on_stmt<sqlite3_column_double, 0>(env, h, col);
}
int32_t _sqlite3_column_bytes(Environment& env, GuestAddr h, int32_t col) {
  return on_stmt<sqlite3_column_bytes, 0>(env, h, col);
}
int32_t _sqlite3_column_bytes16(Environment& env, GuestAddr h, int32_t col) {
  return on_stmt<sqlite3_column_bytes16, 0>(env, h, col);
}
int32_t _sqlite3_stmt_readonly(Environment& env, GuestAddr h) { return on_stmt<sqlite3_stmt_readonly, 0>(env, h); }
// The counters of the version the phone has: full-scan steps, sorts and automatic indexes.
int32_t _sqlite3_stmt_status(Environment& env, GuestAddr h, int32_t op, int32_t reset) {
  if (op < SQLITE_STMTSTATUS_FULLSCAN_STEP || op > SQLITE_STMTSTATUS_AUTOINDEX) return 0;
  return on_stmt<sqlite3_stmt_status, 0>(env, h, op, reset);
}
int32_t _sqlite3_expired(Environment& env, GuestAddr h) { return sqlite_host_stmt(env, h) ? 0 : 1; }
GuestAddr _sqlite3_db_handle(Environment& env, GuestAddr h) {
  SqliteStatementRecord* rec = sqlite_statement(env, h);
  return rec ? rec->db : 0;
}
GuestAddr _sqlite3_sql(Environment& env, GuestAddr h) {
  SqliteStatementRecord* rec = sqlite_statement(env, h);
  if (!rec) return 0;
  if (!rec->sql_copy) {
    const char* text = sqlite3_sql(rec->stmt);
    if (!text) return 0;
    rec->sql_copy = sqlite_heap_cstr(env, text);
  }
  return rec->sql_copy;
}
// The connection's statements, newest first, as the app holds them: statements the library runs
// for itself (inside sqlite3_exec) are passed over.
GuestAddr _sqlite3_next_stmt(Environment& env, GuestAddr db_h, GuestAddr after) {
  sqlite3* db = sqlite_host_db(env, db_h);
  if (!db) return 0;
  SqliteState& st = sqlite_state(env);
  sqlite3_stmt* s = nullptr;
  if (after) {
    s = sqlite_host_stmt(env, after);
    if (!s) return 0;
  }
  while ((s = sqlite3_next_stmt(db, s))) {
    auto it = st.statement_of.find(s);
    if (it != st.statement_of.end()) return it->second;
  }
  return 0;
}

int32_t _sqlite3_changes(Environment& env, GuestAddr h) { return on_db<sqlite3_changes, 0>(env, h); }
int32_t _sqlite3_total_changes(Environment& env, GuestAddr h) { return on_db<sqlite3_total_changes, 0>(env, h); }
int64_t _sqlite3_last_insert_rowid(Environment& env, GuestAddr h) {
  return on_db<sqlite3_last_insert_rowid, 0>(env, h);
}
int32_t _sqlite3_errcode(Environment& env, GuestAddr h) { return on_db<sqlite3_errcode, kSqliteMisuse>(env, h); }
int32_t _sqlite3_extended_errcode(Environment& env, GuestAddr h) {
  return on_db<sqlite3_extended_errcode, kSqliteMisuse>(env, h);
}
int32_t _sqlite3_extended_result_codes(Environment& env, GuestAddr h, int32_t on) {
  return on_db<sqlite3_extended_result_codes, kSqliteMisuse>(env, h, on);
}
int32_t _sqlite3_get_autocommit(Environment& env, GuestAddr h) { return on_db<sqlite3_get_autocommit, 0>(env, h); }
void _sqlite3_interrupt(Environment& env, GuestAddr h) {
  if (sqlite3* db = sqlite_host_db(env, h)) sqlite3_interrupt(db);
}
// The limits of the version the phone has (length to trigger depth); others answer -1.
int32_t _sqlite3_limit(Environment& env, GuestAddr h, int32_t id, int32_t value) {
  if (id < SQLITE_LIMIT_LENGTH || id > SQLITE_LIMIT_TRIGGER_DEPTH) return -1;
  return on_db<sqlite3_limit, -1>(env, h, id, value);
}
int32_t _sqlite3_overload_function(Environment& env, GuestAddr h, GuestAddr name, int32_t n_arg) {
  sqlite3* db = sqlite_host_db(env, h);
  if (!db) return kSqliteMisuse;
  std::string n(env.mem().cstr_bytes(name));
  return sqlite3_overload_function(db, n.c_str(), n_arg);
}

// The connection's counters of the version the phone has (lookaside to lookaside misses).
int32_t _sqlite3_db_status(Environment& env, GuestAddr h, int32_t op, GuestAddr cur, GuestAddr high, int32_t reset) {
  sqlite3* db = sqlite_host_db(env, h);
  if (!db) return kSqliteMisuse;
  if (op < SQLITE_DBSTATUS_LOOKASIDE_USED || op > SQLITE_DBSTATUS_LOOKASIDE_MISS_FULL) return SQLITE_ERROR;
  int c = 0, hi = 0;
  int rc = sqlite3_db_status(db, op, &c, &hi, reset);
  if (rc == SQLITE_OK) {
    env.mem().write_u32(cur, uint32_t(c));
    env.mem().write_u32(high, uint32_t(hi));
  }
  return rc;
}

// The settings of the version the phone has: the lookaside buffer (always the library's own
// memory: a guest buffer cannot serve host code), foreign keys and triggers.
int32_t _sqlite3_db_config(Environment& env, GuestAddr h, int32_t op, GuestVarArgs args) {
  sqlite3* db = sqlite_host_db(env, h);
  if (!db) return kSqliteMisuse;
  switch (op) {
    case SQLITE_DBCONFIG_LOOKASIDE: {
      args.next_u32();
      int size = args.next_i32(), count = args.next_i32();
      return sqlite3_db_config(db, op, static_cast<void*>(nullptr), size, count);
    }
    case SQLITE_DBCONFIG_ENABLE_FKEY:
    case SQLITE_DBCONFIG_ENABLE_TRIGGER: {
      int on = args.next_i32();
      GuestAddr out = args.next_u32();
      int now = 0;
      int rc = sqlite3_db_config(db, op, on, &now);
      if (rc == SQLITE_OK && out) env.mem().write_u32(out, uint32_t(now));
      return rc;
    }
    default: return SQLITE_ERROR;
  }
}

// The file controls whose argument is plain data: the lock state, the last errno, the size hint,
// the chunk size and the omitted sync. Others (a host file pointer, the proxy files) are not
// found.
int32_t _sqlite3_file_control(Environment& env, GuestAddr h, GuestAddr db_name, int32_t op, GuestAddr arg) {
  sqlite3* db = sqlite_host_db(env, h);
  if (!db) return kSqliteMisuse;
  std::string name = db_name ? std::string(env.mem().cstr_bytes(db_name)) : std::string("main");
  GuestMemory& mem = env.mem();
  switch (op) {
    case SQLITE_FCNTL_LOCKSTATE:
    case SQLITE_LAST_ERRNO:
    case SQLITE_FCNTL_CHUNK_SIZE: {
      int v = int(mem.read_u32(arg));
      int rc = sqlite3_file_control(db, name.c_str(), op, &v);
      mem.write_u32(arg, uint32_t(v));
      return rc;
    }
    case SQLITE_FCNTL_SIZE_HINT: {
      sqlite3_int64 v = sqlite3_int64(mem.read_u64(arg));
      return sqlite3_file_control(db, name.c_str(), op, &v);
    }
    case SQLITE_FCNTL_SYNC_OMITTED: return sqlite3_file_control(db, name.c_str(), op, nullptr);
    default: return SQLITE_NOTFOUND;
  }
}

int32_t _sqlite3_table_column_metadata(Environment& env, GuestAddr h, GuestAddr db_name, GuestAddr table,
                                       GuestAddr column, GuestAddr p_type, GuestAddr p_collation, GuestAddr p_not_null,
                                       GuestAddr p_primary_key, GuestAddr p_autoinc) {
  SqliteConnectionRecord* rec = sqlite_connection(env, h);
  if (!rec) return kSqliteMisuse;
  GuestMemory& mem = env.mem();
  auto text = [&](GuestAddr a) { return a ? std::optional<std::string>(mem.cstr_bytes(a)) : std::nullopt; };
  auto d = text(db_name), t = text(table), c = text(column);
  const char *type = nullptr, *collation = nullptr;
  int not_null = 0, primary_key = 0, autoinc = 0;
  int rc = sqlite3_table_column_metadata(rec->db, d ? d->c_str() : nullptr, t ? t->c_str() : nullptr,
                                         c ? c->c_str() : nullptr, &type, &collation, &not_null, &primary_key,
                                         &autoinc);
  sqlite_free_all(env, rec->metadata_copies);
  auto out_text = [&](GuestAddr out, const char* value) {
    if (!out) return;
    GuestAddr a = value ? sqlite_heap_cstr(env, value) : 0;
    if (a) rec->metadata_copies.push_back(a);
    mem.write_u32(out, a);
  };
  if (rc == SQLITE_OK) {
    out_text(p_type, type);
    out_text(p_collation, collation);
    if (p_not_null) mem.write_u32(p_not_null, uint32_t(not_null));
    if (p_primary_key) mem.write_u32(p_primary_key, uint32_t(primary_key));
    if (p_autoinc) mem.write_u32(p_autoinc, uint32_t(autoinc));
  }
  return rc;
}

// Extension loading would run host code: it stays off. Turning it off is answered; turning it on
// and loading are refused.
int32_t _sqlite3_enable_load_extension(Environment& env, GuestAddr h, int32_t on) {
  if (!sqlite_connection(env, h)) return kSqliteMisuse;
  return on ? SQLITE_ERROR : SQLITE_OK;
}
int32_t _sqlite3_load_extension(Environment& env, GuestAddr h, GuestAddr, GuestAddr, GuestAddr errmsg) {
  if (!sqlite_connection(env, h)) return kSqliteMisuse;
  if (errmsg) env.mem().write_u32(errmsg, sqlite_heap_cstr(env, "extension loading is not available"));
  return SQLITE_ERROR;
}

int32_t _sqlite3_complete(Environment& env, GuestAddr sql) {
  std::string text(env.mem().cstr_bytes(sql));
  return sqlite3_complete(text.c_str());
}
int32_t _sqlite3_complete16(Environment& env, GuestAddr sql) {
  std::string text = sqlite_read_utf16_bytes(env, sql, -1);
  text.append(2, '\0');
  return sqlite3_complete16(text.data());
}

constexpr HostFunctionEntry kSqliteTable[] = {
    {"_sqlite3_open", host_fn<&_sqlite3_open>},
    {"_sqlite3_open16", host_fn<&_sqlite3_open16>},
    {"_sqlite3_open_v2", host_fn<&_sqlite3_open_v2>},
    {"_sqlite3_close", host_fn<&_sqlite3_close>},
    {"_sqlite3_prepare", host_fn<&_sqlite3_prepare>},
    {"_sqlite3_prepare_v2", host_fn<&_sqlite3_prepare_v2>},
    {"_sqlite3_prepare16", host_fn<&_sqlite3_prepare16>},
    {"_sqlite3_prepare16_v2", host_fn<&_sqlite3_prepare16_v2>},
    {"_sqlite3_step", host_fn<&_sqlite3_step>},
    {"_sqlite3_reset", host_fn<&_sqlite3_reset>},
    {"_sqlite3_finalize", host_fn<&_sqlite3_finalize>},
    {"_sqlite3_bind_text", host_fn<&_sqlite3_bind_text>},
    {"_sqlite3_bind_text16", host_fn<&_sqlite3_bind_text16>},
    {"_sqlite3_bind_blob", host_fn<&_sqlite3_bind_blob>},
    {"_sqlite3_column_text", host_fn<&_sqlite3_column_text>},
    {"_sqlite3_column_text16", host_fn<&_sqlite3_column_text16>},
    {"_sqlite3_column_blob", host_fn<&_sqlite3_column_blob>},
    {"_sqlite3_column_name", host_fn<&statement_name<sqlite3_column_name>>},
    {"_sqlite3_column_name16", host_fn<&statement_name<sqlite3_column_name16>>},
    {"_sqlite3_column_decltype", host_fn<&statement_name<sqlite3_column_decltype>>},
    {"_sqlite3_column_decltype16", host_fn<&statement_name<sqlite3_column_decltype16>>},
    {"_sqlite3_column_database_name", host_fn<&statement_name<sqlite3_column_database_name>>},
    {"_sqlite3_column_database_name16", host_fn<&statement_name<sqlite3_column_database_name16>>},
    {"_sqlite3_column_table_name", host_fn<&statement_name<sqlite3_column_table_name>>},
    {"_sqlite3_column_table_name16", host_fn<&statement_name<sqlite3_column_table_name16>>},
    {"_sqlite3_column_origin_name", host_fn<&statement_name<sqlite3_column_origin_name>>},
    {"_sqlite3_column_origin_name16", host_fn<&statement_name<sqlite3_column_origin_name16>>},
    {"_sqlite3_bind_parameter_name", host_fn<&statement_name<sqlite3_bind_parameter_name>>},
    {"_sqlite3_column_value", host_fn<&_sqlite3_column_value>},
    {"_sqlite3_errmsg", host_fn<&_sqlite3_errmsg>},
    {"_sqlite3_errmsg16", host_fn<&_sqlite3_errmsg16>},
    {"_sqlite3_exec", host_fn<&_sqlite3_exec>},
    {"_sqlite3_get_table", host_fn<&_sqlite3_get_table>},
    {"_sqlite3_free_table", host_fn<&_sqlite3_free_table>},
    {"_sqlite3_bind_int", host_fn<&_sqlite3_bind_int>},
    {"_sqlite3_bind_int64", host_fn<&_sqlite3_bind_int64>},
    {"_sqlite3_bind_double", host_fn<&_sqlite3_bind_double>},
    {"_sqlite3_bind_null", host_fn<&_sqlite3_bind_null>},
    {"_sqlite3_bind_zeroblob", host_fn<&_sqlite3_bind_zeroblob>},
    {"_sqlite3_bind_value", host_fn<&_sqlite3_bind_value>},
    {"_sqlite3_clear_bindings", host_fn<&_sqlite3_clear_bindings>},
    {"_sqlite3_transfer_bindings", host_fn<&_sqlite3_transfer_bindings>},
    {"_sqlite3_bind_parameter_count", host_fn<&_sqlite3_bind_parameter_count>},
    {"_sqlite3_bind_parameter_index", host_fn<&_sqlite3_bind_parameter_index>},
    {"_sqlite3_column_count", host_fn<&_sqlite3_column_count>},
    {"_sqlite3_data_count", host_fn<&_sqlite3_data_count>},
    {"_sqlite3_column_type", host_fn<&_sqlite3_column_type>},
    {"_sqlite3_column_int", host_fn<&_sqlite3_column_int>},
    {"_sqlite3_column_int64", host_fn<&_sqlite3_column_int64>},
    {"_sqlite3_column_double", host_fn<&_sqlite3_column_double>},
    {"_sqlite3_column_bytes", host_fn<&_sqlite3_column_bytes>},
    {"_sqlite3_column_bytes16", host_fn<&_sqlite3_column_bytes16>},
    {"_sqlite3_stmt_readonly", host_fn<&_sqlite3_stmt_readonly>},
    {"_sqlite3_stmt_status", host_fn<&_sqlite3_stmt_status>},
    {"_sqlite3_expired", host_fn<&_sqlite3_expired>},
    {"_sqlite3_db_handle", host_fn<&_sqlite3_db_handle>},
    {"_sqlite3_sql", host_fn<&_sqlite3_sql>},
    {"_sqlite3_next_stmt", host_fn<&_sqlite3_next_stmt>},
    {"_sqlite3_changes", host_fn<&_sqlite3_changes>},
    {"_sqlite3_total_changes", host_fn<&_sqlite3_total_changes>},
    {"_sqlite3_last_insert_rowid", host_fn<&_sqlite3_last_insert_rowid>},
    {"_sqlite3_errcode", host_fn<&_sqlite3_errcode>},
    {"_sqlite3_extended_errcode", host_fn<&_sqlite3_extended_errcode>},
    {"_sqlite3_extended_result_codes", host_fn<&_sqlite3_extended_result_codes>},
    {"_sqlite3_get_autocommit", host_fn<&_sqlite3_get_autocommit>},
    {"_sqlite3_interrupt", host_fn<&_sqlite3_interrupt>},
    {"_sqlite3_limit", host_fn<&_sqlite3_limit>},
    {"_sqlite3_overload_function", host_fn<&_sqlite3_overload_function>},
    {"_sqlite3_db_status", host_fn<&_sqlite3_db_status>},
    {"_sqlite3_db_config", host_fn<&_sqlite3_db_config>},
    {"_sqlite3_file_control", host_fn<&_sqlite3_file_control>},
    {"_sqlite3_table_column_metadata", host_fn<&_sqlite3_table_column_metadata>},
    {"_sqlite3_enable_load_extension", host_fn<&_sqlite3_enable_load_extension>},
    {"_sqlite3_load_extension", host_fn<&_sqlite3_load_extension>},
    {"_sqlite3_complete", host_fn<&_sqlite3_complete>},
    {"_sqlite3_complete16", host_fn<&_sqlite3_complete16>},
};

}  // namespace

std::span<const HostFunctionEntry> sqlite_functions() { return kSqliteTable; }

}  // namespace vh
