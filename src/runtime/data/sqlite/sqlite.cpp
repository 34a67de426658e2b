#include "runtime/data/sqlite/sqlite.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/data/sqlite/state.h"
#include "runtime/data/sqlite/vfs.h"

namespace vh {

SqliteState::SqliteState(const GuestFileSystem& fs) : vfs(std::make_unique<SqliteGuestVfs>(fs)) {}

SqliteState::~SqliteState() {
  // Statements first: a connection whose close was refused closes itself with its last one.
  for (auto& [h, rec] : statements) sqlite3_finalize(rec.stmt);
  for (auto& [h, rec] : connections) sqlite3_close_v2(rec.db);
  vfs.reset();
}

namespace {

constexpr int kMisuse = SQLITE_MISUSE;
constexpr GuestAddr kTransient = 0xFFFFFFFF;
constexpr GuestSize kHandleSize = 16;

SqliteState& state(Environment& env) {
  if (SqliteState* s = env_state_if<SqliteState>(env)) return *s;
  return env_state_emplace<SqliteState>(env, env.fs);
}

SqliteConnectionRecord* connection(Environment& env, GuestAddr h) {
  auto& t = state(env).connections;
  auto it = t.find(h);
  return it == t.end() ? nullptr : &it->second;
}

SqliteStatementRecord* statement(Environment& env, GuestAddr h) {
  auto& t = state(env).statements;
  auto it = t.find(h);
  return it == t.end() ? nullptr : &it->second;
}

sqlite3_stmt* host_stmt(Environment& env, GuestAddr h) {
  SqliteStatementRecord* r = statement(env, h);
  return r ? r->stmt : nullptr;
}

sqlite3* host_db(Environment& env, GuestAddr h) {
  SqliteConnectionRecord* r = connection(env, h);
  return r ? r->db : nullptr;
}

GuestAddr new_handle(Environment& env, SqliteHandlePool& pool) {
  if (auto h = pool.reuse()) return *h;
  return mem_static_alloc(env, kHandleSize);
}

// A new guest-heap block holding the bytes (and a NUL when asked); at least one byte.
GuestAddr heap_copy(Environment& env, const void* data, size_t n, bool nul) {
  GuestAddr a = env.heap.alloc(GuestSize(n + (nul ? 1 : 0)));
  if (n) env.mem().write_bytes(a, std::span(static_cast<const uint8_t*>(data), n));
  if (nul) env.mem().write_u8(GuestAddr(a + n), 0);
  return a;
}

GuestAddr heap_cstr(Environment& env, const char* text) { return heap_copy(env, text, std::strlen(text), true); }

void free_all(Environment& env, std::vector<GuestAddr>& blocks) {
  for (GuestAddr a : blocks) env.heap.free(a);
  blocks.clear();
}

void refresh_errmsg(Environment& env, GuestAddr h) {
  SqliteConnectionRecord* rec = connection(env, h);
  if (!rec) return;
  const char* text = sqlite3_errmsg(rec->db);
  if (rec->error_copy) env.heap.free(rec->error_copy);
  rec->error_copy = heap_cstr(env, text ? text : "");
}

// Library settings that would let SQL text reach host memory stay off on every connection.
void harden(sqlite3* db) {
  if (!db) return;
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, static_cast<int*>(nullptr));
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, static_cast<int*>(nullptr));
}

// The name the library receives for a guest file name: "" and ":memory:" as they are, every
// other name as the clean guest path (the VFS maps it); nothing when it does not map.
std::optional<std::string> map_name(Environment& env, GuestAddr filename) {
  std::string name = env.mem().read_cstring(filename);
  if (name.empty() || name == ":memory:") return name;
  return sqlite_vfs_guest_name(env.fs, name.c_str());
}

int32_t open_common(Environment& env, GuestAddr filename, GuestAddr pp_db, int flags) {
  auto host = map_name(env, filename);
  if (!host) {
    env.mem().write_u32(pp_db, 0);
    return SQLITE_CANTOPEN;
  }
  SqliteState& st = state(env);
  sqlite3* db = nullptr;
  // URI names are never read, so ATTACH cannot name another VFS either.
  int rc = sqlite3_open_v2(host->c_str(), &db, flags & ~SQLITE_OPEN_URI, st.vfs->name());
  harden(db);
  GuestAddr h = new_handle(env, st.connection_handles);
  st.connections[h] = SqliteConnectionRecord{db, 0};
  env.mem().write_u32(pp_db, h);
  if (rc != SQLITE_OK) refresh_errmsg(env, h);
  return rc;
}

int32_t _sqlite3_open(Environment& env, GuestAddr filename, GuestAddr pp_db) {
  return open_common(env, filename, pp_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

int32_t _sqlite3_open_v2(Environment& env, GuestAddr filename, GuestAddr pp_db, int32_t flags, GuestAddr) {
  return open_common(env, filename, pp_db, flags);
}

int32_t _sqlite3_close(Environment& env, GuestAddr h) {
  SqliteState& st = state(env);
  auto it = st.connections.find(h);
  if (it == st.connections.end()) return kMisuse;
  SqliteConnectionRecord rec = it->second;
  st.connections.erase(it);
  st.connection_handles.release(h);
  int rc = sqlite3_close(rec.db);
  // Refused while statements are open: the connection closes itself with its last statement.
  if (rc == SQLITE_BUSY) sqlite3_close_v2(rec.db);
  if (rec.error_copy) env.heap.free(rec.error_copy);
  return rc;
}

int32_t prepare_common(Environment& env, GuestAddr db_h, GuestAddr sql, int32_t n_byte, GuestAddr pp_stmt,
                       GuestAddr pz_tail, bool v2) {
  sqlite3* db = host_db(env, db_h);
  if (!connection(env, db_h)) return kMisuse;
  GuestMemory& mem = env.mem();
  GuestSize n = n_byte < 0 ? mem.strlen(sql) : GuestSize(n_byte);
  auto src = mem.bytes(sql, n);
  std::string copy(src.begin(), src.end());
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  int len = int(uint64_t(n) + 1);
  int rc = v2 ? sqlite3_prepare_v2(db, copy.c_str(), len, &stmt, &tail)
              : sqlite3_prepare(db, copy.c_str(), len, &stmt, &tail);
  if (pz_tail) {
    uint64_t k = tail ? uint64_t(tail - copy.c_str()) : n;
    mem.write_u32(pz_tail, GuestAddr(sql + std::min<uint64_t>(k, n)));
  }
  if (stmt) {
    SqliteState& st = state(env);
    GuestAddr h = new_handle(env, st.statement_handles);
    st.statements[h] = SqliteStatementRecord{stmt, {}, {}, false};
    mem.write_u32(pp_stmt, h);
  } else {
    mem.write_u32(pp_stmt, 0);
  }
  if (rc != SQLITE_OK) refresh_errmsg(env, db_h);
  return rc;
}

int32_t _sqlite3_prepare(Environment& env, GuestAddr db, GuestAddr sql, int32_t n, GuestAddr pp, GuestAddr tail) {
  return prepare_common(env, db, sql, n, pp, tail, false);
}

int32_t _sqlite3_prepare_v2(Environment& env, GuestAddr db, GuestAddr sql, int32_t n, GuestAddr pp, GuestAddr tail) {
  return prepare_common(env, db, sql, n, pp, tail, true);
}

int32_t _sqlite3_step(Environment& env, GuestAddr h) {
  SqliteStatementRecord* rec = statement(env, h);
  if (!rec) return kMisuse;
  free_all(env, rec->row_copies);
  if (rec->finished) return kMisuse;
  int rc = sqlite3_step(rec->stmt);
  if (rc != SQLITE_ROW) rec->finished = true;
  return rc;
}

int32_t _sqlite3_reset(Environment& env, GuestAddr h) {
  SqliteStatementRecord* rec = statement(env, h);
  if (!rec) return kMisuse;
  free_all(env, rec->row_copies);
  rec->finished = false;
  return sqlite3_reset(rec->stmt);
}

int32_t _sqlite3_finalize(Environment& env, GuestAddr h) {
  if (h == 0) return SQLITE_OK;
  SqliteState& st = state(env);
  auto it = st.statements.find(h);
  if (it == st.statements.end()) return kMisuse;
  SqliteStatementRecord rec = std::move(it->second);
  st.statements.erase(it);
  st.statement_handles.release(h);
  free_all(env, rec.row_copies);
  int rc = sqlite3_finalize(rec.stmt);
  free_all(env, rec.name_copies);
  return rc;
}

int32_t bind_bytes(Environment& env, GuestAddr h, int32_t index, GuestAddr data, int32_t n, GuestAddr destructor,
                   bool text) {
  sqlite3_stmt* stmt = host_stmt(env, h);
  if (!stmt) return kMisuse;
  if (data == 0) return sqlite3_bind_null(stmt, index);
  GuestMemory& mem = env.mem();
  GuestSize len = n >= 0 ? GuestSize(n) : text ? mem.strlen(data) : 0;
  auto bytes = mem.bytes(data, len);
  // A non-NULL pointer even for no bytes: the library binds NULL for a NULL pointer.
  const void* p = len ? static_cast<const void*>(bytes.data()) : "";
  int rc = text ? sqlite3_bind_text(stmt, index, static_cast<const char*>(p), int(len), SQLITE_TRANSIENT)
                : sqlite3_bind_blob(stmt, index, p, int(len), SQLITE_TRANSIENT);
  if (destructor != 0 && destructor != kTransient) env_call_guest(env, destructor, {data});
  return rc;
}

int32_t _sqlite3_bind_text(Environment& env, GuestAddr h, int32_t i, GuestAddr data, int32_t n, GuestAddr d) {
  return bind_bytes(env, h, i, data, n, d, true);
}

int32_t _sqlite3_bind_blob(Environment& env, GuestAddr h, int32_t i, GuestAddr data, int32_t n, GuestAddr d) {
  return bind_bytes(env, h, i, data, n, d, false);
}

// A new guest-heap copy of a text (with a NUL) or blob column, kept with the row copies; 0 for
// what the library gives as NULL.
GuestAddr column_copy(Environment& env, GuestAddr h, int32_t col, bool text) {
  SqliteStatementRecord* rec = statement(env, h);
  if (!rec) return 0;
  const void* p = text ? static_cast<const void*>(sqlite3_column_text(rec->stmt, col))
                       : sqlite3_column_blob(rec->stmt, col);
  if (!p) return 0;
  int n = sqlite3_column_bytes(rec->stmt, col);  // after the pointer: the library may convert first
  GuestAddr a = heap_copy(env, p, size_t(n), text);
  rec->row_copies.push_back(a);
  return a;
}

GuestAddr _sqlite3_column_text(Environment& env, GuestAddr h, int32_t col) { return column_copy(env, h, col, true); }
GuestAddr _sqlite3_column_blob(Environment& env, GuestAddr h, int32_t col) { return column_copy(env, h, col, false); }

GuestAddr _sqlite3_column_name(Environment& env, GuestAddr h, int32_t col) {
  SqliteStatementRecord* rec = statement(env, h);
  if (!rec) return 0;
  const char* p = sqlite3_column_name(rec->stmt, col);
  if (!p) return 0;
  GuestAddr a = heap_cstr(env, p);
  rec->name_copies.push_back(a);
  return a;
}

GuestAddr _sqlite3_errmsg(Environment& env, GuestAddr h) {
  if (!connection(env, h)) return 0;
  refresh_errmsg(env, h);
  return connection(env, h)->error_copy;
}

// What the host row callback needs, and the exception it caught inside the library's frames.
struct ExecContext {
  Environment& env;
  GuestAddr callback;
  GuestAddr arg;
  std::exception_ptr error;
};

// Called by the library for each row. No C++ exception may cross the library's frames: a fatal
// stop or a guest exception thrown by the app's callback is kept and the library told to stop;
// _sqlite3_exec rethrows it once the library has returned.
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
      GuestAddr v = values[i] ? heap_cstr(env, values[i]) : 0;
      if (v) blocks.push_back(v);
      mem.write_u32(vals + 4 * i, v);
      GuestAddr n = names[i] ? heap_cstr(env, names[i]) : 0;
      if (n) blocks.push_back(n);
      mem.write_u32(cols + 4 * i, n);
    }
    mem.write_u32(vals + 4 * c, 0);
    mem.write_u32(cols + 4 * c, 0);
    uint64_t r = env_call_guest(env, ctx.callback, {ctx.arg, uint32_t(argc), vals, cols});
    return int(uint32_t(r));
  } catch (...) {
    ctx.error = std::current_exception();
    return 1;
  }
}

int32_t _sqlite3_exec(Environment& env, GuestAddr db_h, GuestAddr sql, GuestAddr callback, GuestAddr arg,
                      GuestAddr errmsg) {
  if (!connection(env, db_h)) return kMisuse;
  sqlite3* db = host_db(env, db_h);
  std::string text(env.mem().cstr_bytes(sql));
  ExecContext ctx{env, callback, arg, nullptr};
  char* raw = nullptr;
  int rc = sqlite3_exec(db, text.c_str(), callback ? &exec_row_callback : nullptr, &ctx, &raw);
  std::unique_ptr<char, decltype(&sqlite3_free)> message(raw, &sqlite3_free);
  if (ctx.error) std::rethrow_exception(ctx.error);
  if (errmsg) env.mem().write_u32(errmsg, message ? heap_cstr(env, message.get()) : 0);
  return rc;
}

void _sqlite3_free(Environment& env, GuestAddr p) {
  if (p) env.heap.free(p);
}

GuestAddr _sqlite3_libversion(Environment& env) {
  std::string_view v = sqlite3_libversion();
  GuestAddr a = mem_static_alloc(env, GuestSize(v.size() + 1));
  env.mem().write_cstr(a, v);
  return a;
}

// ---- calls passed to the library as they are ----

int32_t _sqlite3_bind_int(Environment& env, GuestAddr h, int32_t i, int32_t v) {
  sqlite3_stmt* s = host_stmt(env, h);
  return s ? sqlite3_bind_int(s, i, v) : kMisuse;
}
int32_t _sqlite3_bind_int64(Environment& env, GuestAddr h, int32_t i, int64_t v) {
  sqlite3_stmt* s = host_stmt(env, h);
  return s ? sqlite3_bind_int64(s, i, v) : kMisuse;
}
int32_t _sqlite3_bind_double(Environment& env, GuestAddr h, int32_t i, double v) {
  sqlite3_stmt* s = host_stmt(env, h);
  return s ? sqlite3_bind_double(s, i, v) : kMisuse;
}
int32_t _sqlite3_bind_null(Environment& env, GuestAddr h, int32_t i) {
  sqlite3_stmt* s = host_stmt(env, h);
  return s ? sqlite3_bind_null(s, i) : kMisuse;
}
int32_t _sqlite3_clear_bindings(Environment& env, GuestAddr h) {
  sqlite3_stmt* s = host_stmt(env, h);
  return s ? sqlite3_clear_bindings(s) : kMisuse;
}
int32_t _sqlite3_bind_parameter_count(Environment& env, GuestAddr h) {
  sqlite3_stmt* s = host_stmt(env, h);
  return s ? sqlite3_bind_parameter_count(s) : 0;
}
int32_t _sqlite3_bind_parameter_index(Environment& env, GuestAddr h, GuestAddr name) {
  sqlite3_stmt* s = host_stmt(env, h);
  if (!s) return 0;
  std::string n(env.mem().cstr_bytes(name));
  return sqlite3_bind_parameter_index(s, n.c_str());
}
int32_t _sqlite3_column_count(Environment& env, GuestAddr h) {
  sqlite3_stmt* s = host_stmt(env, h);
  return s ? sqlite3_column_count(s) : 0;
}
int32_t _sqlite3_data_count(Environment& env, GuestAddr h) {
  sqlite3_stmt* s = host_stmt(env, h);
  return s ? sqlite3_data_count(s) : 0;
}
int32_t _sqlite3_column_type(Environment& env, GuestAddr h, int32_t col) {
  sqlite3_stmt* s = host_stmt(env, h);
  return s ? sqlite3_column_type(s, col) : SQLITE_NULL;
}
int32_t _sqlite3_column_int(Environment& env, GuestAddr h, int32_t col) {
  sqlite3_stmt* s = host_stmt(env, h);
  return s ? sqlite3_column_int(s, col) : 0;
}
int64_t _sqlite3_column_int64(Environment& env, GuestAddr h, int32_t col) {
  sqlite3_stmt* s = host_stmt(env, h);
  return s ? sqlite3_column_int64(s, col) : 0;
}
double _sqlite3_column_double(Environment& env, GuestAddr h, int32_t col) {
  sqlite3_stmt* s = host_stmt(env, h);
  return s ? sqlite3_column_double(s, col) : 0.0;
}
int32_t _sqlite3_column_bytes(Environment& env, GuestAddr h, int32_t col) {
  sqlite3_stmt* s = host_stmt(env, h);
  return s ? sqlite3_column_bytes(s, col) : 0;
}
int32_t _sqlite3_changes(Environment& env, GuestAddr h) {
  return connection(env, h) ? sqlite3_changes(host_db(env, h)) : 0;
}
int64_t _sqlite3_last_insert_rowid(Environment& env, GuestAddr h) {
  return connection(env, h) ? sqlite3_last_insert_rowid(host_db(env, h)) : 0;
}
int32_t _sqlite3_errcode(Environment& env, GuestAddr h) {
  return connection(env, h) ? sqlite3_errcode(host_db(env, h)) : kMisuse;
}

constexpr HostFunctionEntry kSqliteTable[] = {
    {"_sqlite3_open", host_fn<&_sqlite3_open>},
    {"_sqlite3_open_v2", host_fn<&_sqlite3_open_v2>},
    {"_sqlite3_close", host_fn<&_sqlite3_close>},
    {"_sqlite3_prepare", host_fn<&_sqlite3_prepare>},
    {"_sqlite3_prepare_v2", host_fn<&_sqlite3_prepare_v2>},
    {"_sqlite3_step", host_fn<&_sqlite3_step>},
    {"_sqlite3_reset", host_fn<&_sqlite3_reset>},
    {"_sqlite3_finalize", host_fn<&_sqlite3_finalize>},
    {"_sqlite3_bind_text", host_fn<&_sqlite3_bind_text>},
    {"_sqlite3_bind_blob", host_fn<&_sqlite3_bind_blob>},
    {"_sqlite3_column_text", host_fn<&_sqlite3_column_text>},
    {"_sqlite3_column_blob", host_fn<&_sqlite3_column_blob>},
    {"_sqlite3_column_name", host_fn<&_sqlite3_column_name>},
    {"_sqlite3_errmsg", host_fn<&_sqlite3_errmsg>},
    {"_sqlite3_exec", host_fn<&_sqlite3_exec>},
    {"_sqlite3_free", host_fn<&_sqlite3_free>},
    {"_sqlite3_libversion", host_fn<&_sqlite3_libversion>},
    {"_sqlite3_bind_int", host_fn<&_sqlite3_bind_int>},
    {"_sqlite3_bind_int64", host_fn<&_sqlite3_bind_int64>},
    {"_sqlite3_bind_double", host_fn<&_sqlite3_bind_double>},
    {"_sqlite3_bind_null", host_fn<&_sqlite3_bind_null>},
    {"_sqlite3_clear_bindings", host_fn<&_sqlite3_clear_bindings>},
    {"_sqlite3_bind_parameter_count", host_fn<&_sqlite3_bind_parameter_count>},
    {"_sqlite3_bind_parameter_index", host_fn<&_sqlite3_bind_parameter_index>},
    {"_sqlite3_column_count", host_fn<&_sqlite3_column_count>},
    {"_sqlite3_data_count", host_fn<&_sqlite3_data_count>},
    {"_sqlite3_column_type", host_fn<&_sqlite3_column_type>},
    {"_sqlite3_column_int", host_fn<&_sqlite3_column_int>},
    {"_sqlite3_column_int64", host_fn<&_sqlite3_column_int64>},
    {"_sqlite3_column_double", host_fn<&_sqlite3_column_double>},
    {"_sqlite3_column_bytes", host_fn<&_sqlite3_column_bytes>},
    {"_sqlite3_changes", host_fn<&_sqlite3_changes>},
    {"_sqlite3_last_insert_rowid", host_fn<&_sqlite3_last_insert_rowid>},
    {"_sqlite3_errcode", host_fn<&_sqlite3_errcode>},
};
static_assert(std::size(kSqliteTable) == 34);

}  // namespace

std::span<const HostFunctionEntry> sqlite_functions() { return kSqliteTable; }

}  // namespace vh
