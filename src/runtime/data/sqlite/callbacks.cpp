// The app's own code inside the library: SQL functions with their contexts, argument values and
// results, collations, and every hook and handler of a connection. The library calls a host
// function of ours, which calls the app's function through the core's call into guest code; a
// fatal stop or guest exception in there waits until the library has returned (sqlite_call_app).
#include <sqlite3.h>

#include <cstring>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/data/sqlite/internal.h"
#include "runtime/data/sqlite/sqlite.h"

namespace vh {

// Lets app functions serve as SQLite callbacks. Registering one stores its guest address in a heap
// record or in the connection's hooks, and hands the library a host function with that record as
// its user pointer. When the library calls back, the host function copies strings to the guest
// heap, calls the app through sqlite_call_app and frees the copies. Contexts and values reach the
// app as guest addresses that SqliteState maps to library pointers, so the result and value
// functions work only while that entry exists. Exceptions held in the state are raised by
// sqlite_rethrow_pending after the library call.
void sqlite_add_value(Environment& env, GuestAddr slot, sqlite3_value* value) {
  sqlite_state(env).values[slot] = SqliteValueRecord{value, {}};
}

// Here each handle is a heap block of its own, so it is freed even when no record is found for it.
// The slots of a FunctionCall lie inside one shared block and must not be passed here. The list is
// left empty, so a second call does nothing.
void sqlite_drop_values(Environment& env, std::vector<GuestAddr>& handles) {
  auto& values = sqlite_state(env).values;
  for (GuestAddr h : handles) {
    auto it = values.find(h);
    if (it != values.end()) {
      sqlite_free_all(env, it->second.copies);
      values.erase(it);
    }
    env.heap.free(h);
  }
  handles.clear();
}

namespace {

// What the library holds for one app function, collation or piece of auxiliary data.
struct FunctionRecord {
  Environment* env;
  SqliteState* state;
  // All six are guest addresses. db is the connection's handle as the app knows it, app is the
  // user data, and a 0 in one of the functions means the app gave none.
  GuestAddr db, app, func, step, final, destroy;
};

struct CollationRecord {
  Environment* env;
  SqliteState* state;
  // arg goes to both compare and destroy as their first argument.
  GuestAddr arg, compare, destroy;
};

struct AuxRecord {
  Environment* env;
  SqliteState* state;
  GuestAddr data, destructor;
};

// Runs host work inside the library's frames: an exception waits in the state, and the result is
// `failed` instead.
template <class F>
auto inside_library(Environment& env, F&& work, decltype(work()) failed) -> decltype(work()) {
  // The library's C frames cannot be unwound by a C++ exception, so nothing may escape from here.
  // The caller of the library raises it later with sqlite_rethrow_pending.
  try {
    return work();
  } catch (...) {
    SqliteState& st = sqlite_state(env);
    // Only the first exception is kept; one that follows while it waits is dropped.
    if (!st.pending) st.pending = std::current_exception();
    return failed;
  }
}

// The guest form of one call of an app function: a block holding the context's handle word,
// the argument array and the argument values' handles, live while the call runs.
class FunctionCall {
 public:
  // Builds the block as one context word, n argument words and n value slots. For two arguments it
  // takes 4 + 8 * 2 = 20 bytes: argv is at offset 4, and its words at 4 and 8 point to the slots
  // at 12 and 16. The addresses serve as handles, unique for as long as the block is allocated.
  FunctionCall(Environment& env, sqlite3_context* ctx, int argc, sqlite3_value** argv) : env_(env) {
    uint32_t n = argc > 0 ? uint32_t(argc) : 0;
    block_ = env.heap.alloc(4 + 8 * n);
    SqliteState& st = sqlite_state(env);
    // The block's own address is the context handle, which is what the app passes to the result
    // functions.
    st.contexts[block_] = ctx;
    for (uint32_t i = 0; i < n; i++) {
      // The slot's contents are never written here; its address alone identifies the value in the
      // state's map.
      GuestAddr slot = block_ + 4 + 4 * n + 4 * i;
      env.mem().write_u32(block_ + 4 + 4 * i, slot);
      sqlite_add_value(env, slot, argv[i]);
      slots_.push_back(slot);
    }
  }
  // Ends the life of the handles. The map entries go before the block is freed, because the heap
  // may give the same address to a later call, which would then meet stale entries. Text and blob
  // copies made for the arguments are freed here too, so the app's pointers to them end with the
  // call.
  ~FunctionCall() {
    SqliteState& st = sqlite_state(env_);
    st.contexts.erase(block_);
    for (GuestAddr slot : slots_) {
      auto it = st.values.find(slot);
      if (it == st.values.end()) continue;
      sqlite_free_all(env_, it->second.copies);
      st.values.erase(it);
    }
    env_.heap.free(block_);
  }
  // A copy would free the same block and erase the same handles twice.
  FunctionCall(const FunctionCall&) = delete;
  FunctionCall& operator=(const FunctionCall&) = delete;

  GuestAddr context() const { return block_; }
  GuestAddr argv() const { return block_ + 4; }

 private:
  Environment& env_;
  GuestAddr block_ = 0;
  std::vector<GuestAddr> slots_;
};

// Shared path of scalar calls and aggregate steps. The app sets its result through the context
// handle while sqlite_call_app runs, and the FunctionCall is gone before the library gets control
// back.
void call_function(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool step) {
  auto* f = static_cast<FunctionRecord*>(sqlite3_user_data(ctx));
  Environment& env = *f->env;
  // The library may go on calling for further rows after an earlier callback failed. No more app
  // code runs then, and the error result makes the statement stop.
  if (sqlite_failed(env)) {
    sqlite3_result_error(ctx, "interrupted", -1);
    return;
  }
  inside_library(
      env,
      [&] {
        FunctionCall call(env, ctx, argc, argv);
        sqlite_call_app(env, step ? f->step : f->func, {call.context(), uint32_t(argc), call.argv()}, 0);
        return 0;
      },
      0);
  // Checked again because the call itself may have failed. This runs after the app's code, so the
  // error replaces a result the app had already set.
  if (sqlite_failed(env)) sqlite3_result_error(ctx, "interrupted", -1);
}

// The library's callback signature has no room for the step flag, hence one host function for each
// kind.
void host_func(sqlite3_context* ctx, int argc, sqlite3_value** argv) { call_function(ctx, argc, argv, false); }
void host_step(sqlite3_context* ctx, int argc, sqlite3_value** argv) { call_function(ctx, argc, argv, true); }

// The aggregate's guest memory (sqlite3_aggregate_context) goes once the final call has run.
void host_final(sqlite3_context* ctx) {
  // The final call has no argument values, so its FunctionCall block holds just the 4-byte context
  // word.
  auto* f = static_cast<FunctionRecord*>(sqlite3_user_data(ctx));
  Environment& env = *f->env;
  if (!sqlite_failed(env)) {
    inside_library(
        env,
        [&] {
          FunctionCall call(env, ctx, 0, nullptr);
          sqlite_call_app(env, f->final, {call.context()}, 0);
          return 0;
        },
        0);
  }
  // This stands outside the failure check, so the guest block is freed even when the app's final
  // function was skipped or threw. Asking for 0 bytes does not allocate: the answer is null if no
  // call of this aggregate ever asked for memory.
  if (auto* slot = static_cast<GuestAddr*>(sqlite3_aggregate_context(ctx, 0)); slot && *slot) {
    env.heap.free(*slot);
    *slot = 0;
  }
  if (sqlite_failed(env)) sqlite3_result_error(ctx, "interrupted", -1);
}

// Called by the library when the function is replaced, removed or refused, or its connection
// closes. While the state is closing, the app's destructor is not called, but the record is still
// deleted, since nothing else owns it.
void host_function_destroy(void* p) {
  auto* f = static_cast<FunctionRecord*>(p);
  if (!f->state->closing && f->destroy) sqlite_call_app(*f->env, f->destroy, {f->app}, 0);
  delete f;
}

// Common end of the three registration forms, with the name already turned into a host string. The
// handle h is kept in the record so that _sqlite3_context_db_handle can answer it later.
int32_t create_function(Environment& env, GuestAddr h, const std::string& name, int32_t n_arg, int32_t rep,
                        GuestAddr app, GuestAddr func, GuestAddr step, GuestAddr final, GuestAddr destroy) {
  sqlite3* db = sqlite_host_db(env, h);
  if (!db) return kSqliteMisuse;
  int rc;
  // With no function at all, the library removes the one registered under this name, argument
  // count and encoding, so no record is needed.
  if (!func && !step && !final) {
    rc = sqlite3_create_function_v2(db, name.c_str(), n_arg, rep, nullptr, nullptr, nullptr, nullptr, nullptr);
  } else {
    // The library gives the record back through host_function_destroy, on failure too.
    auto* f = new FunctionRecord{&env, &sqlite_state(env), h, app, func, step, final, destroy};
    rc = sqlite3_create_function_v2(db, name.c_str(), n_arg, rep, f, func ? &host_func : nullptr,
                                    step ? &host_step : nullptr, final ? &host_final : nullptr,
                                    &host_function_destroy);
  }
  // Replacing a function can run the old one's app destructor inside the library call, so an
  // exception from it is raised only now.
  sqlite_rethrow_pending(env);
  return rc;
}

int32_t _sqlite3_create_function(Environment& env, GuestAddr h, GuestAddr name, int32_t n_arg, int32_t rep,
                                 GuestAddr app, GuestAddr func, GuestAddr step, GuestAddr final) {
  if (!name) return kSqliteMisuse;
  return create_function(env, h, std::string(env.mem().cstr_bytes(name)), n_arg, rep, app, func, step, final, 0);
}
// The UTF-16 name is converted first, so both name forms end in the same library call.
int32_t _sqlite3_create_function16(Environment& env, GuestAddr h, GuestAddr name, int32_t n_arg, int32_t rep,
                                   GuestAddr app, GuestAddr func, GuestAddr step, GuestAddr final) {
  if (!name) return kSqliteMisuse;
  return create_function(env, h, sqlite_read_utf16(env, name), n_arg, rep, app, func, step, final, 0);
}
int32_t _sqlite3_create_function_v2(Environment& env, GuestAddr h, GuestAddr name, int32_t n_arg, int32_t rep,
                                    GuestAddr app, GuestAddr func, GuestAddr step, GuestAddr final,
                                    GuestAddr destroy) {
  if (!name) return kSqliteMisuse;
  return create_function(env, h, std::string(env.mem().cstr_bytes(name)), n_arg, rep, app, func, step, final,
                         destroy);
}

// ---- function contexts

sqlite3_context* context_of(Environment& env, GuestAddr h) {
  auto& t = sqlite_state(env).contexts;
  auto it = t.find(h);
  return it == t.end() ? nullptr : it->second;
}
// The context of a call of an app function: a virtual table's column context has none, so what
// only a function's context holds (its data, aggregate memory, auxiliary data) answers 0 there.
sqlite3_context* function_context_of(Environment& env, GuestAddr h) {
  return sqlite_state(env).vtab_contexts.contains(h) ? nullptr : context_of(env, h);
}

// The cast relies on function_context_of: a function's context carries the FunctionRecord given at
// registration, while a virtual table's column context carries none.
GuestAddr _sqlite3_user_data(Environment& env, GuestAddr c) {
  sqlite3_context* ctx = function_context_of(env, c);
  return ctx ? static_cast<FunctionRecord*>(sqlite3_user_data(ctx))->app : 0;
}
GuestAddr _sqlite3_context_db_handle(Environment& env, GuestAddr c) {
  sqlite3_context* ctx = function_context_of(env, c);
  return ctx ? static_cast<FunctionRecord*>(sqlite3_user_data(ctx))->db : 0;
}

// The aggregate's memory is a zeroed guest-heap block, the same one for every call of one
// aggregate; the library keeps its address.
GuestAddr _sqlite3_aggregate_context(Environment& env, GuestAddr c, int32_t n) {
  sqlite3_context* ctx = function_context_of(env, c);
  if (!ctx) return 0;
  // With n of 0 or less, nothing is allocated: the answer is the existing block, or 0 if there is
  // none.
  auto* slot = static_cast<GuestAddr*>(sqlite3_aggregate_context(ctx, n > 0 ? int(sizeof(GuestAddr)) : 0));
  if (!slot) return 0;
  if (!*slot && n > 0) {
    // On a full guest heap the app gets 0 and the slot stays 0, so a later call can try again.
    if (!env.heap.can_alloc(GuestSize(n))) return 0;
    *slot = env.heap.alloc(GuestSize(n));
    env.mem().fill(*slot, 0, GuestSize(n));
  }
  return *slot;
}
int32_t _sqlite3_aggregate_count(Environment& env, GuestAddr c) {
  sqlite3_context* ctx = function_context_of(env, c);
  return ctx ? sqlite3_aggregate_count(ctx) : 0;
}

// Runs when the library drops the auxiliary data. The values 0 and kSqliteTransient are markers,
// not guest code, so they must not be called.
void host_aux_destroy(void* p) {
  auto* a = static_cast<AuxRecord*>(p);
  if (!a->state->closing && a->destructor && a->destructor != kSqliteTransient)
    sqlite_call_app(*a->env, a->destructor, {a->data}, 0);
  delete a;
}

GuestAddr _sqlite3_get_auxdata(Environment& env, GuestAddr c, int32_t n) {
  sqlite3_context* ctx = function_context_of(env, c);
  if (!ctx) return 0;
  auto* a = static_cast<AuxRecord*>(sqlite3_get_auxdata(ctx, n));
  return a ? a->data : 0;
}
// The library owns the new record from here on and may call host_aux_destroy before
// sqlite3_set_auxdata returns, so the record must not be touched afterwards.
void _sqlite3_set_auxdata(Environment& env, GuestAddr c, int32_t n, GuestAddr data, GuestAddr destructor) {
  sqlite3_context* ctx = function_context_of(env, c);
  if (!ctx) return;
  sqlite3_set_auxdata(ctx, n, new AuxRecord{&env, &sqlite_state(env), data, destructor}, &host_aux_destroy);
}

// ---- results

void call_destructor(Environment& env, GuestAddr destructor, GuestAddr data) {
  if (destructor != 0 && destructor != kSqliteTransient && data) env_call_guest(env, destructor, {data});
}

enum class ResultText { utf8, utf16, utf16le, utf16be, blob };

// Passes a guest result to the library in two copies: guest memory to a host string, then the
// library's own through SQLITE_TRANSIENT. Nothing refers to the guest memory after that, so the
// app's destructor can run at once, at the end.
void result_bytes(Environment& env, GuestAddr c, GuestAddr data, int32_t n, GuestAddr destructor, ResultText kind) {
  sqlite3_context* ctx = context_of(env, c);
  if (!ctx) return;
  // A null pointer gives SQL NULL whatever n says. A non-null pointer with length 0 gives an empty
  // string or blob instead.
  if (!data) {
    sqlite3_result_null(ctx);
  } else {
    std::string bytes;
    if (kind == ResultText::utf8 || kind == ResultText::blob) {
      GuestMemory& mem = env.mem();
      // A negative n means text up to its terminator. A blob has no terminator to look for, so it
      // becomes empty.
      GuestSize len = n >= 0 ? GuestSize(n) : kind == ResultText::utf8 ? mem.strlen(data) : 0;
      auto span = mem.bytes(data, len);
      bytes.assign(span.begin(), span.end());
    } else {
      bytes = sqlite_read_utf16_bytes(env, data, n);
    }
    const char* p = bytes.c_str();
    // The length is passed explicitly, so zero bytes inside the data do not cut it short.
    int len = int(bytes.size());
    switch (kind) {
      case ResultText::utf8: sqlite3_result_text(ctx, p, len, SQLITE_TRANSIENT); break;
      case ResultText::utf16: sqlite3_result_text16(ctx, p, len, SQLITE_TRANSIENT); break;
      case ResultText::utf16le: sqlite3_result_text16le(ctx, p, len, SQLITE_TRANSIENT); break;
      case ResultText::utf16be: sqlite3_result_text16be(ctx, p, len, SQLITE_TRANSIENT); break;
      case ResultText::blob: sqlite3_result_blob(ctx, p, len, SQLITE_TRANSIENT); break;
    }
  }
  call_destructor(env, destructor, data);
}

// Fixes the kind at compile time, so that each library entry point has its own function with the
// plain guest signature for the table below.
template <ResultText kKind>
void result_text(Environment& env, GuestAddr c, GuestAddr data, int32_t n, GuestAddr destructor) {
  result_bytes(env, c, data, n, destructor, kKind);
}

// The library copies the message before it returns, so the local string may go right after the
// call.
void _sqlite3_result_error(Environment& env, GuestAddr c, GuestAddr message, int32_t n) {
  sqlite3_context* ctx = context_of(env, c);
  if (!ctx) return;
  GuestMemory& mem = env.mem();
  auto span = mem.bytes(message, n >= 0 ? GuestSize(n) : mem.strlen(message));
  std::string text(span.begin(), span.end());
  sqlite3_result_error(ctx, text.c_str(), int(text.size()));
}
void _sqlite3_result_error16(Environment& env, GuestAddr c, GuestAddr message, int32_t n) {
  sqlite3_context* ctx = context_of(env, c);
  if (!ctx) return;
  std::string text = sqlite_read_utf16_bytes(env, message, n);
  // The length is in bytes, not in 16-bit units.
  sqlite3_result_error16(ctx, text.data(), int(text.size()));
}
// Forwards to the library function F when the context is live, and quietly does nothing otherwise.
template <auto F, class... A>
void on_context(Environment& env, GuestAddr c, A... a) {
  if (sqlite3_context* ctx = context_of(env, c)) F(ctx, a...);
}
void _sqlite3_result_error_code(Environment& env, GuestAddr c, int32_t code) {
  on_context<sqlite3_result_error_code>(env, c, code);
}
void _sqlite3_result_error_nomem(Environment& env, GuestAddr c) { on_context<sqlite3_result_error_nomem>(env, c); }
void _sqlite3_result_error_toobig(Environment& env, GuestAddr c) {
  on_context<sqlite3_result_error_toobig>(env, c);
}
void _sqlite3_result_int(Environment& env, GuestAddr c, int32_t v) { on_context<sqlite3_result_int>(env, c, v); }
void _sqlite3_result_int64(Environment& env, GuestAddr c, int64_t v) {
  on_context<sqlite3_result_int64>(env, c, sqlite3_int64(v));
}
void _sqlite3_result_double(Environment& env, GuestAddr c, double v) {
  on_context<sqlite3_result_double>(env, c, v);
}
void _sqlite3_result_null(Environment& env, GuestAddr c) { on_context<sqlite3_result_null>(env, c); }
void _sqlite3_result_zeroblob(Environment& env, GuestAddr c, int32_t n) {
  on_context<sqlite3_result_zeroblob>(env, c, n);
}
void _sqlite3_result_value(Environment& env, GuestAddr c, GuestAddr value) {
  sqlite3_context* ctx = context_of(env, c);
  if (!ctx) return;
  auto& values = sqlite_state(env).values;
  auto it = values.find(value);
  // A value handle that is no longer live gives SQL NULL, so the function still has a defined
  // result.
  if (it == values.end()) sqlite3_result_null(ctx);
  else sqlite3_result_value(ctx, it->second.value);
}

// ---- values

SqliteValueRecord* value_of(Environment& env, GuestAddr h) {
  auto& t = sqlite_state(env).values;
  auto it = t.find(h);
  return it == t.end() ? nullptr : &it->second;
}

enum class ValueCopy { text, text16, text16le, text16be, blob };

// A copy of the value's text or blob that lives as long as the value's handle.
template <ValueCopy kKind>
GuestAddr value_copy(Environment& env, GuestAddr h) {
  SqliteValueRecord* rec = value_of(env, h);
  if (!rec) return 0;
  sqlite3_value* v = rec->value;
  const void* p = nullptr;
  // The pointer is fetched before the size, because this call may convert the value and so change
  // its length.
  switch (kKind) {
    case ValueCopy::text: p = sqlite3_value_text(v); break;
    case ValueCopy::text16: p = sqlite3_value_text16(v); break;
    case ValueCopy::text16le: p = sqlite3_value_text16le(v); break;
    case ValueCopy::text16be: p = sqlite3_value_text16be(v); break;
    case ValueCopy::blob: p = sqlite3_value_blob(v); break;
  }
  // A SQL NULL and an empty blob both have no pointer and answer 0.
  if (!p) return 0;
  bool wide = kKind != ValueCopy::text && kKind != ValueCopy::blob;
  // The size must be asked for in the same width as the text: sqlite3_value_bytes on a UTF-16
  // value would convert it to UTF-8 and invalidate p. For 'abc' the wide size is 6 bytes and the
  // narrow one 3.
  int n = wide ? sqlite3_value_bytes16(v) : sqlite3_value_bytes(v);
  GuestAddr a = sqlite_heap_copy(env, p, size_t(n), kKind != ValueCopy::blob, wide);
  rec->copies.push_back(a);
  return a;
}

// kUnknown is the answer for a handle that is not live, converted to the return type of F.
template <auto F, int kUnknown>
auto on_value(Environment& env, GuestAddr h) {
  SqliteValueRecord* rec = value_of(env, h);
  return rec ? F(rec->value) : decltype(F(rec->value))(kUnknown);
}

int32_t _sqlite3_value_bytes(Environment& env, GuestAddr h) { return on_value<sqlite3_value_bytes, 0>(env, h); }
int32_t _sqlite3_value_bytes16(Environment& env, GuestAddr h) { return on_value<sqlite3_value_bytes16, 0>(env, h); }
double _sqlite3_value_double(Environment& env, GuestAddr h) { return on_value<sqlite3_value_double, 0>(env, h); }
int32_t _sqlite3_value_int(Environment& env, GuestAddr h) { return on_value<sqlite3_value_int, 0>(env, h); }
int64_t _sqlite3_value_int64(Environment& env, GuestAddr h) { return on_value<sqlite3_value_int64, 0>(env, h); }
int32_t _sqlite3_value_type(Environment& env, GuestAddr h) {
  return on_value<sqlite3_value_type, SQLITE_NULL>(env, h);
}
int32_t _sqlite3_value_numeric_type(Environment& env, GuestAddr h) {
  return on_value<sqlite3_value_numeric_type, SQLITE_NULL>(env, h);
}

// ---- collations

GuestAddr text_copy(Environment& env, const char* text, std::vector<GuestAddr>& blocks) {
  if (!text) return 0;
  GuestAddr a = sqlite_heap_cstr(env, text);
  blocks.push_back(a);
  return a;
}

// Frees the guest copies at the end of the scope, also when an exception leaves it.
struct FreeBlocks {
  Environment& env;
  std::vector<GuestAddr> blocks;
  ~FreeBlocks() { sqlite_free_all(env, blocks); }
};

// Called by the library for each comparison. After a failure it answers 0, so the strings count as
// equal and the library can run on to its return, where the waiting exception is raised.
int host_compare(void* p, int n1, const void* s1, int n2, const void* s2) {
  auto* c = static_cast<CollationRecord*>(p);
  Environment& env = *c->env;
  if (sqlite_failed(env)) return 0;
  return inside_library(
      env,
      [&] {
        FreeBlocks copies{env, {}};
        GuestAddr a = sqlite_heap_copy(env, s1, size_t(n1 > 0 ? n1 : 0), false);
        // Added to the list before the second copy is made, so that this one is freed if the
        // second fails.
        copies.blocks.push_back(a);
        GuestAddr b = sqlite_heap_copy(env, s2, size_t(n2 > 0 ? n2 : 0), false);
        copies.blocks.push_back(b);
        // The cast to int32_t keeps the sign of the app's 32-bit answer: 0xFFFFFFFF becomes -1,
        // meaning the first string sorts first.
        return int(int32_t(sqlite_call_app(env, c->compare, {c->arg, uint32_t(n1), a, uint32_t(n2), b}, 0)));
      },
      0);
}

void host_collation_destroy(void* p) {
  auto* c = static_cast<CollationRecord*>(p);
  if (!c->state->closing && c->destroy) sqlite_call_app(*c->env, c->destroy, {c->arg}, 0);
  delete c;
}

// The library owns the record only after a successful registration. This differs from
// create_function, where it gives the record back on failure too.
int32_t create_collation(Environment& env, GuestAddr h, const std::string& name, int32_t rep, GuestAddr arg,
                         GuestAddr compare, GuestAddr destroy) {
  sqlite3* db = sqlite_host_db(env, h);
  if (!db) return kSqliteMisuse;
  int rc;
  // A null compare function removes the collation of this name and encoding.
  if (!compare) {
    rc = sqlite3_create_collation_v2(db, name.c_str(), rep, nullptr, nullptr, nullptr);
  } else {
    auto* c = new CollationRecord{&env, &sqlite_state(env), arg, compare, destroy};
    rc = sqlite3_create_collation_v2(db, name.c_str(), rep, c, &host_compare, &host_collation_destroy);
    // A refused collation is not the library's: its destructor is not called.
    if (rc != SQLITE_OK) delete c;
  }
  // Comes after the delete above, so a throw here cannot leak a refused record. The exception may
  // come from the destructor of a collation that was just replaced.
  sqlite_rethrow_pending(env);
  return rc;
}

int32_t _sqlite3_create_collation(Environment& env, GuestAddr h, GuestAddr name, int32_t rep, GuestAddr arg,
                                  GuestAddr compare) {
  if (!name) return kSqliteMisuse;
  return create_collation(env, h, std::string(env.mem().cstr_bytes(name)), rep, arg, compare, 0);
}
int32_t _sqlite3_create_collation_v2(Environment& env, GuestAddr h, GuestAddr name, int32_t rep, GuestAddr arg,
                                     GuestAddr compare, GuestAddr destroy) {
  if (!name) return kSqliteMisuse;
  return create_collation(env, h, std::string(env.mem().cstr_bytes(name)), rep, arg, compare, destroy);
}
int32_t _sqlite3_create_collation16(Environment& env, GuestAddr h, GuestAddr name, int32_t rep, GuestAddr arg,
                                    GuestAddr compare) {
  if (!name) return kSqliteMisuse;
  return create_collation(env, h, sqlite_read_utf16(env, name), rep, arg, compare, 0);
}

// Serves both name forms, and the collation_needed16 flag says which one name really points to.
void host_collation_needed(void* p, sqlite3*, int rep, const char* name) {
  auto* hooks = static_cast<SqliteConnectionHooks*>(p);
  Environment& env = *hooks->env;
  inside_library(
      env,
      [&] {
        FreeBlocks copies{env, {}};
        GuestAddr n = hooks->collation_needed16
                          ? 0
                          : text_copy(env, name, copies.blocks);
        // The UTF-16 name must not go through text_copy, which reads up to the first zero byte: a
        // little-endian "abc" would end after "a".
        if (hooks->collation_needed16) {
          // The 16-bit form's name arrives as UTF-16 (the library's other entry point).
          n = sqlite_heap_copy(env, name, sqlite_utf16_bytes(name), true, true);
          copies.blocks.push_back(n);
        }
        sqlite_call_app(env, hooks->collation_needed.fn,
                        {hooks->collation_needed.arg, hooks->handle, uint32_t(rep), n}, 0);
        return 0;
      },
      0);
}
void host_collation_needed16(void* p, sqlite3* db, int rep, const void* name) {
  host_collation_needed(p, db, rep, static_cast<const char*>(name));
}

// The hooks object is the user pointer the library keeps for the callbacks below, so it must stay
// at the same address while any of them is installed.
SqliteConnectionHooks* hooks_of(Environment& env, GuestAddr h) {
  SqliteConnectionRecord* rec = sqlite_connection(env, h);
  return rec ? rec->hooks.get() : nullptr;
}

// Both forms share one slot and one flag, so the later registration replaces the earlier one,
// whichever form it had.
int32_t collation_needed(Environment& env, GuestAddr h, GuestAddr arg, GuestAddr fn, bool utf16) {
  SqliteConnectionHooks* hooks = hooks_of(env, h);
  if (!hooks) return kSqliteMisuse;
  hooks->collation_needed = {fn, arg};
  hooks->collation_needed16 = utf16;
  sqlite3* db = sqlite_host_db(env, h);
  if (!fn) return sqlite3_collation_needed(db, nullptr, nullptr);
  return utf16 ? sqlite3_collation_needed16(db, hooks, &host_collation_needed16)
               : sqlite3_collation_needed(db, hooks, &host_collation_needed);
}
int32_t _sqlite3_collation_needed(Environment& env, GuestAddr h, GuestAddr arg, GuestAddr fn) {
  return collation_needed(env, h, arg, fn, false);
}
int32_t _sqlite3_collation_needed16(Environment& env, GuestAddr h, GuestAddr arg, GuestAddr fn) {
  return collation_needed(env, h, arg, fn, true);
}

// ---- hooks and handlers

SqliteConnectionHooks& hooks(void* p) { return *static_cast<SqliteConnectionHooks*>(p); }

// A nonzero answer makes the library try the lock again. This function and the three after it pass
// plain words and make no guest copies, so they need no inside_library; sqlite_call_app itself
// holds back an exception of the app.
int host_busy(void* p, int count) {
  auto& k = hooks(p);
  return int(sqlite_call_app(*k.env, k.busy.fn, {k.busy.arg, uint32_t(count)}, 0));
}
// A nonzero answer interrupts the running statement.
int host_progress(void* p) {
  auto& k = hooks(p);
  return int(sqlite_call_app(*k.env, k.progress.fn, {k.progress.arg}, 1));
}
// A nonzero answer turns the commit into a rollback.
int host_commit(void* p) {
  auto& k = hooks(p);
  return int(sqlite_call_app(*k.env, k.commit.fn, {k.commit.arg}, 1));
}
void host_rollback(void* p) {
  auto& k = hooks(p);
  sqlite_call_app(*k.env, k.rollback.fn, {k.rollback.arg}, 0);
}
void host_update(void* p, int op, const char* db, const char* table, sqlite3_int64 rowid) {
  auto& k = hooks(p);
  Environment& env = *k.env;
  inside_library(
      env,
      [&] {
        FreeBlocks copies{env, {}};
        GuestAddr d = text_copy(env, db, copies.blocks), t = text_copy(env, table, copies.blocks);
        uint64_t r = uint64_t(rowid);
        // The 64-bit rowid takes two argument words, low word first: rowid 0x100000002 is passed
        // as 2, then 1.
        sqlite_call_app(env, k.update.fn, {k.update.arg, uint32_t(op), d, t, uint32_t(r), uint32_t(r >> 32)}, 0);
        return 0;
      },
      0);
}
// Names that do not apply to the action are null and reach the app as 0. If the copying fails, the
// answer is SQLITE_DENY, so an action the app never judged is not allowed.
int host_authorizer(void* p, int action, const char* a, const char* b, const char* c, const char* d) {
  auto& k = hooks(p);
  Environment& env = *k.env;
  return inside_library(
      env,
      [&] {
        FreeBlocks copies{env, {}};
        GuestAddr ga = text_copy(env, a, copies.blocks), gb = text_copy(env, b, copies.blocks),
                  gc = text_copy(env, c, copies.blocks), gd = text_copy(env, d, copies.blocks);
        return int(sqlite_call_app(env, k.authorizer.fn, {k.authorizer.arg, uint32_t(action), ga, gb, gc, gd},
                                   SQLITE_DENY));
      },
      SQLITE_DENY);
}
void host_trace(void* p, const char* sql) {
  auto& k = hooks(p);
  Environment& env = *k.env;
  inside_library(
      env,
      [&] {
        FreeBlocks copies{env, {}};
        sqlite_call_app(env, k.trace.fn, {k.trace.arg, text_copy(env, sql, copies.blocks)}, 0);
        return 0;
      },
      0);
}
void host_profile(void* p, const char* sql, sqlite3_uint64 ns) {
  auto& k = hooks(p);
  Environment& env = *k.env;
  inside_library(
      env,
      [&] {
        FreeBlocks copies{env, {}};
        GuestAddr s = text_copy(env, sql, copies.blocks);
        // The time is split like the rowid in host_update: 5,000,000,000 ns is passed as
        // 705032704, then 1.
        sqlite_call_app(env, k.profile.fn, {k.profile.arg, s, uint32_t(ns), uint32_t(ns >> 32)}, 0);
        return 0;
      },
      0);
}
// The app gets its own connection handle rather than the host pointer. The commit has already
// happened when this runs, so a failure in the copying answers SQLITE_OK.
int host_wal(void* p, sqlite3*, const char* name, int pages) {
  auto& k = hooks(p);
  Environment& env = *k.env;
  return inside_library(
      env,
      [&] {
        FreeBlocks copies{env, {}};
        GuestAddr n = text_copy(env, name, copies.blocks);
        return int(sqlite_call_app(env, k.wal.fn, {k.wal.arg, k.handle, n, uint32_t(pages)}, SQLITE_OK));
      },
      SQLITE_OK);
}

// The unlock callbacks of every connection unblocked at once: one call per app function, with
// the arguments of its connections.
void host_unlock(void** args, int n) {
  if (n <= 0) return;
  // Takes the environment from the first entry, so all connections of a batch must belong to the
  // same one.
  Environment& env = *hooks(args[0]).env;
  inside_library(
      env,
      [&] {
        std::vector<bool> done(size_t(n), false);
        for (int i = 0; i < n; i++) {
          if (done[size_t(i)]) continue;
          GuestAddr fn = hooks(args[i]).unlock_notify.fn;
          std::vector<uint32_t> group;
          for (int j = i; j < n; j++) {
            if (!done[size_t(j)] && hooks(args[j]).unlock_notify.fn == fn) {
              done[size_t(j)] = true;
              group.push_back(hooks(args[j]).unlock_notify.arg);
            }
          }
          // Declared inside the loop, so each argument array is freed right after its own call.
          FreeBlocks copies{env, {}};
          GuestAddr array = env.heap.alloc(GuestSize(4 * group.size()));
          copies.blocks.push_back(array);
          for (size_t j = 0; j < group.size(); j++) env.mem().write_u32(GuestAddr(array + 4 * j), group[j]);
          sqlite_call_app(env, fn, {array, uint32_t(group.size())}, 0);
        }
        return 0;
      },
      0);
}

// The slot is filled before the handler is installed, and a null fn installs no handler. The other
// setters below keep the same order.
int32_t _sqlite3_busy_handler(Environment& env, GuestAddr h, GuestAddr fn, GuestAddr arg) {
  SqliteConnectionHooks* k = hooks_of(env, h);
  if (!k) return kSqliteMisuse;
  k->busy = {fn, arg};
  return sqlite3_busy_handler(sqlite_host_db(env, h), fn ? &host_busy : nullptr, k);
}
int32_t _sqlite3_busy_timeout(Environment& env, GuestAddr h, int32_t ms) {
  SqliteConnectionHooks* k = hooks_of(env, h);
  if (!k) return kSqliteMisuse;
  // The timeout installs the library's own busy handler in place of the app's, so the app's slot
  // is cleared to match.
  k->busy = {};
  return sqlite3_busy_timeout(sqlite_host_db(env, h), ms);
}
void _sqlite3_progress_handler(Environment& env, GuestAddr h, int32_t n, GuestAddr fn, GuestAddr arg) {
  SqliteConnectionHooks* k = hooks_of(env, h);
  if (!k) return;
  k->progress = {fn, arg};
  sqlite3_progress_handler(sqlite_host_db(env, h), n, fn ? &host_progress : nullptr, k);
}

// The hooks that answer the argument of the hook they replace.
template <SqliteGuestCallback SqliteConnectionHooks::*kSlot, auto kInstall, auto kHost>
GuestAddr replace_hook(Environment& env, GuestAddr h, GuestAddr fn, GuestAddr arg) {
  SqliteConnectionHooks* k = hooks_of(env, h);
  if (!k) return 0;
  // Read from our slot, because the library's own return value would be the host pointer k, which
  // means nothing to the app.
  GuestAddr previous = (k->*kSlot).arg;
  k->*kSlot = {fn, arg};
  kInstall(sqlite_host_db(env, h), fn ? kHost : nullptr, k);
  return previous;
}

GuestAddr _sqlite3_commit_hook(Environment& env, GuestAddr h, GuestAddr fn, GuestAddr arg) {
  return replace_hook<&SqliteConnectionHooks::commit, sqlite3_commit_hook, &host_commit>(env, h, fn, arg);
}
GuestAddr _sqlite3_rollback_hook(Environment& env, GuestAddr h, GuestAddr fn, GuestAddr arg) {
  return replace_hook<&SqliteConnectionHooks::rollback, sqlite3_rollback_hook, &host_rollback>(env, h, fn, arg);
}
GuestAddr _sqlite3_update_hook(Environment& env, GuestAddr h, GuestAddr fn, GuestAddr arg) {
  return replace_hook<&SqliteConnectionHooks::update, sqlite3_update_hook, &host_update>(env, h, fn, arg);
}
GuestAddr _sqlite3_trace(Environment& env, GuestAddr h, GuestAddr fn, GuestAddr arg) {
  return replace_hook<&SqliteConnectionHooks::trace, sqlite3_trace, &host_trace>(env, h, fn, arg);
}
GuestAddr _sqlite3_profile(Environment& env, GuestAddr h, GuestAddr fn, GuestAddr arg) {
  return replace_hook<&SqliteConnectionHooks::profile, sqlite3_profile, &host_profile>(env, h, fn, arg);
}
// The library has one write-ahead log hook per connection, which its automatic checkpointing uses
// too, so setting or clearing a hook here ends automatic checkpointing.
GuestAddr _sqlite3_wal_hook(Environment& env, GuestAddr h, GuestAddr fn, GuestAddr arg) {
  return replace_hook<&SqliteConnectionHooks::wal, sqlite3_wal_hook, &host_wal>(env, h, fn, arg);
}

int32_t _sqlite3_set_authorizer(Environment& env, GuestAddr h, GuestAddr fn, GuestAddr arg) {
  SqliteConnectionHooks* k = hooks_of(env, h);
  if (!k) return kSqliteMisuse;
  k->authorizer = {fn, arg};
  return sqlite3_set_authorizer(sqlite_host_db(env, h), fn ? &host_authorizer : nullptr, k);
}
int32_t _sqlite3_unlock_notify(Environment& env, GuestAddr h, GuestAddr fn, GuestAddr arg) {
  SqliteConnectionHooks* k = hooks_of(env, h);
  if (!k) return kSqliteMisuse;
  k->unlock_notify = {fn, arg};
  // If nothing blocks the connection, the library calls host_unlock before this returns. The slot
  // must therefore be filled already, and an exception of the app is raised just after.
  int rc = sqlite3_unlock_notify(sqlite_host_db(env, h), fn ? &host_unlock : nullptr, k);
  sqlite_rethrow_pending(env);
  return rc;
}
int32_t _sqlite3_wal_autocheckpoint(Environment& env, GuestAddr h, int32_t pages) {
  SqliteConnectionHooks* k = hooks_of(env, h);
  if (!k) return kSqliteMisuse;
  k->wal = {};  // the library's own checkpointing hook takes the place of the app's
  return sqlite3_wal_autocheckpoint(sqlite_host_db(env, h), pages);
}
int32_t _sqlite3_wal_checkpoint_v2(Environment& env, GuestAddr h, GuestAddr db_name, int32_t mode, GuestAddr p_log,
                                   GuestAddr p_checkpointed) {
  sqlite3* db = sqlite_host_db(env, h);
  if (!db) return kSqliteMisuse;
  // The modes of the version the phone has: passive, full and restart.
  if (mode < SQLITE_CHECKPOINT_PASSIVE || mode > SQLITE_CHECKPOINT_RESTART) return kSqliteMisuse;
  // A null name is passed on as null and stands for all attached databases.
  std::string name = db_name ? std::string(env.mem().cstr_bytes(db_name)) : std::string();
  // The app reads -1 for both counts if the library does not set them.
  int log = -1, checkpointed = -1;
  int rc = sqlite3_wal_checkpoint_v2(db, db_name ? name.c_str() : nullptr, mode, &log, &checkpointed);
  // The checkpoint can call the app's busy handler. If that threw, the exception leaves here and
  // neither output is written.
  sqlite_rethrow_pending(env);
  if (p_log) env.mem().write_u32(p_log, uint32_t(log));
  if (p_checkpointed) env.mem().write_u32(p_checkpointed, uint32_t(checkpointed));
  return rc;
}
// The two zero addresses make the longer form skip its outputs.
int32_t _sqlite3_wal_checkpoint(Environment& env, GuestAddr h, GuestAddr db_name) {
  return _sqlite3_wal_checkpoint_v2(env, h, db_name, SQLITE_CHECKPOINT_PASSIVE, 0, 0);
}

// Pairs each guest symbol with its host function. The blob and text entries are instances of
// result_text and value_copy, so a change to one of those templates affects several symbols.
constexpr HostFunctionEntry kCallbackTable[] = {
    {"_sqlite3_create_function", host_fn<&_sqlite3_create_function>},
    {"_sqlite3_create_function16", host_fn<&_sqlite3_create_function16>},
    {"_sqlite3_create_function_v2", host_fn<&_sqlite3_create_function_v2>},
    {"_sqlite3_user_data", host_fn<&_sqlite3_user_data>},
    {"_sqlite3_context_db_handle", host_fn<&_sqlite3_context_db_handle>},
    {"_sqlite3_aggregate_context", host_fn<&_sqlite3_aggregate_context>},
    {"_sqlite3_aggregate_count", host_fn<&_sqlite3_aggregate_count>},
    {"_sqlite3_get_auxdata", host_fn<&_sqlite3_get_auxdata>},
    {"_sqlite3_set_auxdata", host_fn<&_sqlite3_set_auxdata>},
    {"_sqlite3_result_blob", host_fn<&result_text<ResultText::blob>>},
    {"_sqlite3_result_text", host_fn<&result_text<ResultText::utf8>>},
    {"_sqlite3_result_text16", host_fn<&result_text<ResultText::utf16>>},
    {"_sqlite3_result_text16le", host_fn<&result_text<ResultText::utf16le>>},
    {"_sqlite3_result_text16be", host_fn<&result_text<ResultText::utf16be>>},
    {"_sqlite3_result_error", host_fn<&_sqlite3_result_error>},
    {"_sqlite3_result_error16", host_fn<&_sqlite3_result_error16>},
    {"_sqlite3_result_error_code", host_fn<&_sqlite3_result_error_code>},
    {"_sqlite3_result_error_nomem", host_fn<&_sqlite3_result_error_nomem>},
    {"_sqlite3_result_error_toobig", host_fn<&_sqlite3_result_error_toobig>},
    {"_sqlite3_result_int", host_fn<&_sqlite3_result_int>},
    {"_sqlite3_result_int64", host_fn<&_sqlite3_result_int64>},
    {"_sqlite3_result_double", host_fn<&_sqlite3_result_double>},
    {"_sqlite3_result_null", host_fn<&_sqlite3_result_null>},
    {"_sqlite3_result_zeroblob", host_fn<&_sqlite3_result_zeroblob>},
    {"_sqlite3_result_value", host_fn<&_sqlite3_result_value>},
    {"_sqlite3_value_blob", host_fn<&value_copy<ValueCopy::blob>>},
    {"_sqlite3_value_text", host_fn<&value_copy<ValueCopy::text>>},
    {"_sqlite3_value_text16", host_fn<&value_copy<ValueCopy::text16>>},
    {"_sqlite3_value_text16le", host_fn<&value_copy<ValueCopy::text16le>>},
    {"_sqlite3_value_text16be", host_fn<&value_copy<ValueCopy::text16be>>},
    {"_sqlite3_value_bytes", host_fn<&_sqlite3_value_bytes>},
    {"_sqlite3_value_bytes16", host_fn<&_sqlite3_value_bytes16>},
    {"_sqlite3_value_double", host_fn<&_sqlite3_value_double>},
    {"_sqlite3_value_int", host_fn<&_sqlite3_value_int>},
    {"_sqlite3_value_int64", host_fn<&_sqlite3_value_int64>},
    {"_sqlite3_value_type", host_fn<&_sqlite3_value_type>},
    {"_sqlite3_value_numeric_type", host_fn<&_sqlite3_value_numeric_type>},
    {"_sqlite3_create_collation", host_fn<&_sqlite3_create_collation>},
    {"_sqlite3_create_collation_v2", host_fn<&_sqlite3_create_collation_v2>},
    {"_sqlite3_create_collation16", host_fn<&_sqlite3_create_collation16>},
    {"_sqlite3_collation_needed", host_fn<&_sqlite3_collation_needed>},
    {"_sqlite3_collation_needed16", host_fn<&_sqlite3_collation_needed16>},
    {"_sqlite3_busy_handler", host_fn<&_sqlite3_busy_handler>},
    {"_sqlite3_busy_timeout", host_fn<&_sqlite3_busy_timeout>},
    {"_sqlite3_progress_handler", host_fn<&_sqlite3_progress_handler>},
    {"_sqlite3_commit_hook", host_fn<&_sqlite3_commit_hook>},
    {"_sqlite3_rollback_hook", host_fn<&_sqlite3_rollback_hook>},
    {"_sqlite3_update_hook", host_fn<&_sqlite3_update_hook>},
    {"_sqlite3_trace", host_fn<&_sqlite3_trace>},
    {"_sqlite3_profile", host_fn<&_sqlite3_profile>},
    {"_sqlite3_wal_hook", host_fn<&_sqlite3_wal_hook>},
    {"_sqlite3_set_authorizer", host_fn<&_sqlite3_set_authorizer>},
    {"_sqlite3_unlock_notify", host_fn<&_sqlite3_unlock_notify>},
    {"_sqlite3_wal_autocheckpoint", host_fn<&_sqlite3_wal_autocheckpoint>},
    {"_sqlite3_wal_checkpoint", host_fn<&_sqlite3_wal_checkpoint>},
    {"_sqlite3_wal_checkpoint_v2", host_fn<&_sqlite3_wal_checkpoint_v2>},
};

}  // namespace

// The table has static storage, so the returned view stays valid for the whole run.
std::span<const HostFunctionEntry> sqlite_callback_functions() { return kCallbackTable; }

}  // namespace vh
