// Virtual tables of the app's own: a module the app registers (its sqlite3_module of guest
// function pointers) becomes a module of the library whose every method calls the app's. The
// library's table and cursor records carry the app's; the index information, argument values,
// rowids and error texts cross in guest memory in the platform's 32-bit layouts.
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/abi/arg_cursor.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/data/sqlite/internal.h"
#include "runtime/data/sqlite/sqlite.h"

namespace vh {

namespace {

// The guest sqlite3_module: iVersion, then the methods' addresses in the library's order.
enum ModuleSlot : uint32_t {
  kCreate = 1, kConnect, kBestIndex, kDisconnect, kDestroy, kOpen, kClose, kFilter, kNext, kEof, kColumn, kRowid,
  kUpdate, kBegin, kSync, kCommit, kRollback, kFindFunction, kRename, kSavepoint, kRelease, kRollbackTo, kSlots
};
// The guest sqlite3_vtab's error text and the guest sqlite3_index_info's fields.
constexpr GuestAddr kVtabErrMsg = 8;
constexpr GuestAddr kIiConstraints = 0, kIiConstraintArray = 4, kIiOrderBys = 8, kIiOrderByArray = 12,
                    kIiUsage = 16, kIiIdxNum = 20, kIiIdxStr = 24, kIiFreeIdxStr = 28, kIiOrderByConsumed = 32,
                    kIiCost = 40;
constexpr GuestSize kIndexInfoSize = 48, kConstraintSize = 12, kOrderBySize = 8, kUsageSize = 8;

struct ModuleRecord {
  Environment* env;
  SqliteState* state;
  GuestAddr db;                 // the connection's handle
  GuestAddr guest_module;       // the app's sqlite3_module
  uint32_t methods[kSlots] = {};  // iVersion and the app's methods
  GuestAddr aux, destroy;
  sqlite3_module module{};
};

struct TableRecord {
  sqlite3_vtab base;  // first: the library holds the address of this
  ModuleRecord* module;
  GuestAddr guest;  // the app's sqlite3_vtab
};

struct CursorRecord {
  sqlite3_vtab_cursor base;
  GuestAddr guest;  // the app's sqlite3_vtab_cursor
};

TableRecord* table_of(sqlite3_vtab_cursor* c) { return reinterpret_cast<TableRecord*>(c->pVtab); }

// The app's table's error text, if it set one, becomes the library's (and goes from the guest heap).
void take_error(Environment& env, TableRecord* t) {
  if (!t->guest) return;
  GuestAddr text = env.mem().read_u32(t->guest + kVtabErrMsg);
  if (!text) return;
  sqlite3_free(t->base.zErrMsg);
  t->base.zErrMsg = sqlite3_mprintf("%s", std::string(env.mem().cstr_bytes(text)).c_str());
  env.mem().write_u32(t->guest + kVtabErrMsg, 0);
  env.heap.free(text);
}

// Calls a method of the app's; an absent one answers `absent`, a failed call SQLITE_ERROR.
int call_method(Environment& env, ModuleRecord* m, ModuleSlot slot, std::initializer_list<uint32_t> args,
                int absent = SQLITE_OK) {
  if (!m->methods[slot]) return absent;
  return int(int32_t(sqlite_call_app(env, m->methods[slot], args, SQLITE_ERROR)));
}

// Guest copies of texts and argument values that live while one method runs.
class CallScratch {
 public:
  explicit CallScratch(Environment& env) : env_(env) {}
  ~CallScratch() {
    sqlite_drop_values(env_, values_);
    sqlite_free_all(env_, blocks_);
  }
  CallScratch(const CallScratch&) = delete;
  CallScratch& operator=(const CallScratch&) = delete;

  GuestAddr text(const char* s) {
    if (!s) return 0;
    return keep(sqlite_heap_cstr(env_, s));
  }
  GuestAddr block(GuestSize n) {
    GuestAddr b = keep(env_.heap.alloc(n));
    env_.mem().fill(b, 0, n);
    return b;
  }
  // An array of value handles for the library's values.
  GuestAddr values(int argc, sqlite3_value** argv) {
    uint32_t n = argc > 0 ? uint32_t(argc) : 0;
    GuestAddr array = block(4 * n + 4);
    for (uint32_t i = 0; i < n; i++) {
      GuestAddr slot = env_.heap.alloc(4);
      sqlite_add_value(env_, slot, argv[i]);
      values_.push_back(slot);
      env_.mem().write_u32(array + 4 * i, slot);
    }
    return array;
  }

 private:
  GuestAddr keep(GuestAddr b) {
    blocks_.push_back(b);
    return b;
  }
  Environment& env_;
  std::vector<GuestAddr> blocks_, values_;
};

int x_create_or_connect(sqlite3*, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** err,
                        bool create) {
  auto* m = static_cast<ModuleRecord*>(aux);
  Environment& env = *m->env;
  CallScratch scratch(env);
  GuestAddr args = scratch.block(GuestSize(4 * std::max(argc, 0) + 4));
  for (int i = 0; i < argc; i++) env.mem().write_u32(args + GuestAddr(4 * i), scratch.text(argv[i]));
  GuestAddr cells = scratch.block(8);  // the app's sqlite3_vtab* and its error text
  ModuleSlot slot = create ? kCreate : kConnect;
  int rc = call_method(env, m, slot, {m->db, m->aux, uint32_t(argc), args, cells, cells + 4}, SQLITE_ERROR);
  GuestAddr guest = env.mem().read_u32(cells), message = env.mem().read_u32(cells + 4);
  if (message) {
    *err = sqlite3_mprintf("%s", std::string(env.mem().cstr_bytes(message)).c_str());
    env.heap.free(message);
  }
  if (rc != SQLITE_OK || !guest) return rc == SQLITE_OK ? SQLITE_ERROR : rc;
  auto* t = static_cast<TableRecord*>(sqlite3_malloc(sizeof(TableRecord)));
  std::memset(t, 0, sizeof *t);
  t->module = m;
  t->guest = guest;
  // The app's table names its module, as the library fills it in for a table it makes.
  env.mem().write_u32(guest, m->guest_module);
  *out = &t->base;
  return SQLITE_OK;
}
int x_create(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** err) {
  return x_create_or_connect(db, aux, argc, argv, out, err, true);
}
int x_connect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** err) {
  return x_create_or_connect(db, aux, argc, argv, out, err, false);
}

int x_disconnect_or_destroy(sqlite3_vtab* v, ModuleSlot slot) {
  auto* t = reinterpret_cast<TableRecord*>(v);
  Environment& env = *t->module->env;
  int rc = call_method(env, t->module, slot, {t->guest});
  if (rc != SQLITE_OK) return rc;
  sqlite3_free(t->base.zErrMsg);
  sqlite3_free(t);
  return SQLITE_OK;
}
int x_disconnect(sqlite3_vtab* v) { return x_disconnect_or_destroy(v, kDisconnect); }
int x_destroy(sqlite3_vtab* v) { return x_disconnect_or_destroy(v, kDestroy); }

// The index information goes to the app in its layout and the app's answers come back.
int x_best_index(sqlite3_vtab* v, sqlite3_index_info* info) {
  auto* t = reinterpret_cast<TableRecord*>(v);
  Environment& env = *t->module->env;
  const GuestMemory& mem = env.mem();
  CallScratch scratch(env);
  uint32_t nc = uint32_t(std::max(info->nConstraint, 0)), no = uint32_t(std::max(info->nOrderBy, 0));
  GuestAddr ii = scratch.block(kIndexInfoSize);
  GuestAddr cons = scratch.block(kConstraintSize * nc + 4), order = scratch.block(kOrderBySize * no + 4);
  GuestAddr usage = scratch.block(kUsageSize * nc + 4);
  for (uint32_t i = 0; i < nc; i++) {
    GuestAddr c = cons + kConstraintSize * i;
    mem.write_u32(c, uint32_t(info->aConstraint[i].iColumn));
    mem.write_u8(c + 4, info->aConstraint[i].op);
    mem.write_u8(c + 5, info->aConstraint[i].usable);
    mem.write_u32(c + 8, uint32_t(info->aConstraint[i].iTermOffset));
  }
  for (uint32_t i = 0; i < no; i++) {
    mem.write_u32(order + kOrderBySize * i, uint32_t(info->aOrderBy[i].iColumn));
    mem.write_u8(order + kOrderBySize * i + 4, info->aOrderBy[i].desc);
  }
  mem.write_u32(ii + kIiConstraints, nc);
  mem.write_u32(ii + kIiConstraintArray, cons);
  mem.write_u32(ii + kIiOrderBys, no);
  mem.write_u32(ii + kIiOrderByArray, order);
  mem.write_u32(ii + kIiUsage, usage);
  mem.write_f64(ii + kIiCost, info->estimatedCost);
  int rc = call_method(env, t->module, kBestIndex, {t->guest, ii}, SQLITE_ERROR);
  take_error(env, t);
  if (rc != SQLITE_OK) return rc;
  for (uint32_t i = 0; i < nc; i++) {
    info->aConstraintUsage[i].argvIndex = int(int32_t(mem.read_u32(usage + kUsageSize * i)));
    info->aConstraintUsage[i].omit = mem.read_u8(usage + kUsageSize * i + 4);
  }
  info->idxNum = int(int32_t(mem.read_u32(ii + kIiIdxNum)));
  info->orderByConsumed = int(int32_t(mem.read_u32(ii + kIiOrderByConsumed)));
  info->estimatedCost = mem.read_f64(ii + kIiCost);
  if (GuestAddr s = mem.read_u32(ii + kIiIdxStr)) {
    info->idxStr = sqlite3_mprintf("%s", std::string(mem.cstr_bytes(s)).c_str());
    info->needToFreeIdxStr = 1;
    if (mem.read_u32(ii + kIiFreeIdxStr)) env.heap.free(s);
  }
  return SQLITE_OK;
}

int x_open(sqlite3_vtab* v, sqlite3_vtab_cursor** out) {
  auto* t = reinterpret_cast<TableRecord*>(v);
  Environment& env = *t->module->env;
  CallScratch scratch(env);
  GuestAddr cell = scratch.block(4);
  int rc = call_method(env, t->module, kOpen, {t->guest, cell}, SQLITE_ERROR);
  take_error(env, t);
  GuestAddr guest = env.mem().read_u32(cell);
  if (rc != SQLITE_OK || !guest) return rc == SQLITE_OK ? SQLITE_ERROR : rc;
  auto* c = static_cast<CursorRecord*>(sqlite3_malloc(sizeof(CursorRecord)));
  std::memset(c, 0, sizeof *c);
  c->guest = guest;
  // The app's cursor names its table, as the library fills it in for a cursor it opens.
  env.mem().write_u32(guest, t->guest);
  *out = &c->base;
  return SQLITE_OK;
}

int x_close(sqlite3_vtab_cursor* cur) {
  auto* c = reinterpret_cast<CursorRecord*>(cur);
  TableRecord* t = table_of(cur);
  int rc = call_method(*t->module->env, t->module, kClose, {c->guest});
  sqlite3_free(c);
  return rc;
}

int x_filter(sqlite3_vtab_cursor* cur, int idx_num, const char* idx_str, int argc, sqlite3_value** argv) {
  auto* c = reinterpret_cast<CursorRecord*>(cur);
  TableRecord* t = table_of(cur);
  Environment& env = *t->module->env;
  CallScratch scratch(env);
  int rc = call_method(env, t->module, kFilter,
                       {c->guest, uint32_t(idx_num), scratch.text(idx_str), uint32_t(argc), scratch.values(argc, argv)},
                       SQLITE_ERROR);
  take_error(env, t);
  return rc;
}

int cursor_call(sqlite3_vtab_cursor* cur, ModuleSlot slot, int absent) {
  auto* c = reinterpret_cast<CursorRecord*>(cur);
  TableRecord* t = table_of(cur);
  int rc = call_method(*t->module->env, t->module, slot, {c->guest}, absent);
  take_error(*t->module->env, t);
  return rc;
}
int x_next(sqlite3_vtab_cursor* cur) { return cursor_call(cur, kNext, SQLITE_ERROR); }
int x_eof(sqlite3_vtab_cursor* cur) { return cursor_call(cur, kEof, 1); }

// The app's column method answers through a function context of its own for the call.
int x_column(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int i) {
  auto* c = reinterpret_cast<CursorRecord*>(cur);
  TableRecord* t = table_of(cur);
  Environment& env = *t->module->env;
  SqliteState& st = sqlite_state(env);
  GuestAddr handle = env.heap.alloc(4);
  st.contexts[handle] = ctx;
  st.vtab_contexts.insert(handle);
  int rc = call_method(env, t->module, kColumn, {c->guest, handle, uint32_t(i)}, SQLITE_ERROR);
  st.contexts.erase(handle);
  st.vtab_contexts.erase(handle);
  env.heap.free(handle);
  take_error(env, t);
  return rc;
}

int x_rowid(sqlite3_vtab_cursor* cur, sqlite3_int64* rowid) {
  auto* c = reinterpret_cast<CursorRecord*>(cur);
  TableRecord* t = table_of(cur);
  Environment& env = *t->module->env;
  CallScratch scratch(env);
  GuestAddr cell = scratch.block(8);
  int rc = call_method(env, t->module, kRowid, {c->guest, cell}, SQLITE_ERROR);
  *rowid = sqlite3_int64(env.mem().read_u64(cell));
  take_error(env, t);
  return rc;
}

int x_update(sqlite3_vtab* v, int argc, sqlite3_value** argv, sqlite3_int64* rowid) {
  auto* t = reinterpret_cast<TableRecord*>(v);
  Environment& env = *t->module->env;
  CallScratch scratch(env);
  GuestAddr cell = scratch.block(8);
  env.mem().write_u64(cell, uint64_t(*rowid));
  int rc = call_method(env, t->module, kUpdate, {t->guest, uint32_t(argc), scratch.values(argc, argv), cell},
                       SQLITE_READONLY);
  *rowid = sqlite3_int64(env.mem().read_u64(cell));
  take_error(env, t);
  return rc;
}

template <ModuleSlot kSlot>
int table_call(sqlite3_vtab* v) {
  auto* t = reinterpret_cast<TableRecord*>(v);
  int rc = call_method(*t->module->env, t->module, kSlot, {t->guest});
  take_error(*t->module->env, t);
  return rc;
}
template <ModuleSlot kSlot>
int savepoint_call(sqlite3_vtab* v, int n) {
  auto* t = reinterpret_cast<TableRecord*>(v);
  int rc = call_method(*t->module->env, t->module, kSlot, {t->guest, uint32_t(n)});
  take_error(*t->module->env, t);
  return rc;
}

int x_rename(sqlite3_vtab* v, const char* name) {
  auto* t = reinterpret_cast<TableRecord*>(v);
  Environment& env = *t->module->env;
  CallScratch scratch(env);
  int rc = call_method(env, t->module, kRename, {t->guest, scratch.text(name)}, SQLITE_ERROR);
  take_error(env, t);
  return rc;
}

void module_destroy(void* p) {
  auto* m = static_cast<ModuleRecord*>(p);
  if (!m->state->closing && m->destroy) sqlite_call_app(*m->env, m->destroy, {m->aux}, 0);
  delete m;
}

// The library's module for the app's: each method the app gives has its forwarder (the table
// methods every module must have always do); xFindFunction is not passed on, so the app's
// functions are never overloaded by its table.
int32_t create_module(Environment& env, GuestAddr h, GuestAddr name, GuestAddr module, GuestAddr aux,
                      GuestAddr destroy) {
  sqlite3* db = sqlite_host_db(env, h);
  if (!db || !name || !module) return kSqliteMisuse;
  auto* m = new ModuleRecord{&env, &sqlite_state(env), h, module, {}, aux, destroy, {}};
  uint32_t version = env.mem().read_u32(module);
  uint32_t slots = version >= 2 ? kSlots : kSavepoint;
  for (uint32_t i = 0; i < slots; i++) m->methods[i] = env.mem().read_u32(module + 4 * i);
  sqlite3_module& x = m->module;
  x.iVersion = version >= 2 ? 2 : 1;
  x.xCreate = &x_create;
  x.xConnect = &x_connect;
  x.xBestIndex = &x_best_index;
  x.xDisconnect = &x_disconnect;
  x.xDestroy = &x_destroy;
  x.xOpen = &x_open;
  x.xClose = &x_close;
  x.xFilter = &x_filter;
  x.xNext = &x_next;
  x.xEof = &x_eof;
  x.xColumn = &x_column;
  x.xRowid = &x_rowid;
  x.xUpdate = m->methods[kUpdate] ? &x_update : nullptr;
  x.xBegin = m->methods[kBegin] ? &table_call<kBegin> : nullptr;
  x.xSync = m->methods[kSync] ? &table_call<kSync> : nullptr;
  x.xCommit = m->methods[kCommit] ? &table_call<kCommit> : nullptr;
  x.xRollback = m->methods[kRollback] ? &table_call<kRollback> : nullptr;
  x.xRename = m->methods[kRename] ? &x_rename : nullptr;
  x.xSavepoint = m->methods[kSavepoint] ? &savepoint_call<kSavepoint> : nullptr;
  x.xRelease = m->methods[kRelease] ? &savepoint_call<kRelease> : nullptr;
  x.xRollbackTo = m->methods[kRollbackTo] ? &savepoint_call<kRollbackTo> : nullptr;
  // The library gives the record back through module_destroy, on failure too.
  int rc = sqlite3_create_module_v2(db, std::string(env.mem().cstr_bytes(name)).c_str(), &m->module, m,
                                    &module_destroy);
  sqlite_rethrow_pending(env);
  return rc;
}

int32_t _sqlite3_create_module(Environment& env, GuestAddr h, GuestAddr name, GuestAddr module, GuestAddr aux) {
  return create_module(env, h, name, module, aux, 0);
}
int32_t _sqlite3_create_module_v2(Environment& env, GuestAddr h, GuestAddr name, GuestAddr module, GuestAddr aux,
                                  GuestAddr destroy) {
  return create_module(env, h, name, module, aux, destroy);
}
int32_t _sqlite3_declare_vtab(Environment& env, GuestAddr h, GuestAddr sql) {
  sqlite3* db = sqlite_host_db(env, h);
  if (!db || !sql) return kSqliteMisuse;
  return sqlite3_declare_vtab(db, std::string(env.mem().cstr_bytes(sql)).c_str());
}
// SQLITE_VTAB_CONSTRAINT_SUPPORT (1) takes one int; another option is refused as the library
// refuses it.
int32_t _sqlite3_vtab_config(Environment& env, GuestAddr h, int32_t op, GuestVarArgs args) {
  sqlite3* db = sqlite_host_db(env, h);
  if (!db) return kSqliteMisuse;
  if (op != SQLITE_VTAB_CONSTRAINT_SUPPORT) return kSqliteMisuse;
  return sqlite3_vtab_config(db, op, int(int32_t(args.next_u32())));
}
int32_t _sqlite3_vtab_on_conflict(Environment& env, GuestAddr h) {
  sqlite3* db = sqlite_host_db(env, h);
  return db ? sqlite3_vtab_on_conflict(db) : kSqliteMisuse;
}

constexpr HostFunctionEntry kVtabTable[] = {
    {"_sqlite3_create_module", host_fn<&_sqlite3_create_module>},
    {"_sqlite3_create_module_v2", host_fn<&_sqlite3_create_module_v2>},
    {"_sqlite3_declare_vtab", host_fn<&_sqlite3_declare_vtab>},
    {"_sqlite3_vtab_config", host_fn<&_sqlite3_vtab_config>},
    {"_sqlite3_vtab_on_conflict", host_fn<&_sqlite3_vtab_on_conflict>},
};

}  // namespace

std::span<const HostFunctionEntry> sqlite_vtab_functions() { return kVtabTable; }

}  // namespace vh
