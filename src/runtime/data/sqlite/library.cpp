// The library-wide part of the SQLite interface: version, start-up and settings, the allocator
// on the guest heap, the printf family through the system's printf engine, status counters,
// mutexes, incremental blob I/O, backups and the small helpers.
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/core/sched_wait.h"
#include "runtime/core/thread.h"
#include "runtime/data/sqlite/internal.h"
#include "runtime/data/sqlite/sqlite.h"
#include "runtime/libc/format.h"
#include "runtime/libc/printf.h"
#include "runtime/libc/stdlib.h"
#include "runtime/libc/time.h"

namespace vh {

// Sets the flag that _sqlite3_config tests. The allocator, mprintf, mutex_alloc and vfs_find call
// this too, so the app's first use of any of them closes the time for settings until
// _sqlite3_shutdown clears the flag.
void sqlite_mark_initialized(Environment& env) { sqlite_state(env).settings.initialized = true; }

namespace {

// The version the phone has.
constexpr char kVersion[] = "3.7.7";
// Major * 1000000 + minor * 1000 + release: 3.7.7 gives 3000000 + 7000 + 7. It has to change
// together with kVersion.
constexpr int32_t kVersionNumber = 3007007;
constexpr char kSourceId[] = "2011-06-23 19:49:22 4374b7e83ea0a3fbc3691f9c0c936272862f32f2";
// The phone's library runs in multi-thread mode: a connection is used by one thread at a time.
constexpr int32_t kThreadsafe = 2;

// Copies a host text into the static data region, with one byte more for the NUL, so that the app
// gets a guest address it never has to free.
GuestAddr static_text(Environment& env, std::string_view text) {
  GuestAddr a = mem_static_alloc(env, GuestSize(text.size() + 1));
  env.mem().write_cstr(a, text);
  return a;
}

GuestAddr _sqlite3_libversion(Environment& env) { return static_text(env, kVersion); }
GuestAddr _sqlite3_sourceid(Environment& env) { return static_text(env, kSourceId); }
int32_t _sqlite3_libversion_number(Environment&) { return kVersionNumber; }
int32_t _sqlite3_threadsafe(Environment&) { return kThreadsafe; }

int32_t _sqlite3_initialize(Environment& env) {
  sqlite_mark_initialized(env);
  return SQLITE_OK;
}
// Clears only the flag, so that _sqlite3_config is accepted again. The settings, heap blocks,
// mutexes and open handles stay as they are.
int32_t _sqlite3_shutdown(Environment& env) {
  sqlite_state(env).settings.initialized = false;
  return SQLITE_OK;
}
int32_t _sqlite3_os_init(Environment&) { return SQLITE_OK; }
int32_t _sqlite3_os_end(Environment&) { return SQLITE_OK; }

// The settings of the version the phone has. They are taken only before the library starts,
// as there; the library the system links is shared by the whole host and keeps its own, so the
// app's are kept and answered (GETMALLOC gives back the app's allocator, LOG's function receives
// the app's sqlite3_log messages).
int32_t _sqlite3_config(Environment& env, int32_t op, GuestVarArgs args) {
  SqliteGlobalSettings& s = sqlite_state(env).settings;
  // Refused before any argument is read, so a late call changes no setting.
  if (s.initialized) return kSqliteMisuse;
  GuestMemory& mem = env.mem();
  // The app's method tables are arrays of 32-bit guest words, whatever the pointer size of the
  // host, so they are copied word by word: word 3 lies at from + 12.
  auto read_words = [&](GuestAddr from, uint32_t* words, size_t n) {
    for (size_t i = 0; i < n; i++) words[i] = mem.read_u32(GuestAddr(from + 4 * i));
  };
  auto write_words = [&](GuestAddr to, const uint32_t* words, size_t n) {
    for (size_t i = 0; i < n; i++) mem.write_u32(GuestAddr(to + 4 * i), words[i]);
  };
  switch (op) {
    case SQLITE_CONFIG_SINGLETHREAD:
    case SQLITE_CONFIG_MULTITHREAD:
    case SQLITE_CONFIG_SERIALIZED: return SQLITE_OK;
    // The app's table is copied, so it may go away after the call. The counts are one word per
    // member of the guest struct: 8 for the allocator, 9 for mutexes, 11 for the page cache. Each
    // setter and its getter must use the same count.
    case SQLITE_CONFIG_MALLOC: read_words(args.next_u32(), s.mem_methods, 8); return SQLITE_OK;
    case SQLITE_CONFIG_GETMALLOC: write_words(args.next_u32(), s.mem_methods, 8); return SQLITE_OK;
    case SQLITE_CONFIG_MUTEX: read_words(args.next_u32(), s.mutex_methods, 9); return SQLITE_OK;
    case SQLITE_CONFIG_GETMUTEX: write_words(args.next_u32(), s.mutex_methods, 9); return SQLITE_OK;
    case SQLITE_CONFIG_PCACHE: read_words(args.next_u32(), s.pcache_methods, 11); return SQLITE_OK;
    case SQLITE_CONFIG_GETPCACHE: write_words(args.next_u32(), s.pcache_methods, 11); return SQLITE_OK;
    // Accepted without reading their arguments; nothing is stored for them.
    case SQLITE_CONFIG_SCRATCH:
    case SQLITE_CONFIG_PAGECACHE:
    case SQLITE_CONFIG_HEAP:
    case SQLITE_CONFIG_MEMSTATUS:
    case SQLITE_CONFIG_LOOKASIDE:
    case SQLITE_CONFIG_URI: return SQLITE_OK;
    case SQLITE_CONFIG_LOG: {
      // The function comes first in the argument list and its context pointer second; _sqlite3_log
      // hands the context back as the first argument of the call.
      GuestAddr fn = args.next_u32();
      s.log = {fn, args.next_u32()};
      return SQLITE_OK;
    }
    default: return SQLITE_ERROR;
  }
}

// ---- the allocator, on the guest heap

void track(SqliteState& st, GuestAddr a, GuestSize n) {
  // The address must not be in the table already: the assignment would replace the old size while
  // the byte count kept it. After blocks of 100 and 50 bytes the count and the high-water mark are
  // both 150; untracking the first leaves 50 in use and the mark at 150.
  st.malloc_blocks[a] = n;
  st.malloc_bytes += n;
  st.malloc_highwater = std::max(st.malloc_highwater, st.malloc_bytes);
}

// An address that is not in the table is ignored, so freeing a block that was never tracked leaves
// the byte count right.
void untrack(SqliteState& st, GuestAddr a) {
  auto it = st.malloc_blocks.find(a);
  if (it == st.malloc_blocks.end()) return;
  st.malloc_bytes -= it->second;
  st.malloc_blocks.erase(it);
}

GuestAddr _sqlite3_malloc(Environment& env, int32_t n) {
  sqlite_mark_initialized(env);
  // Zero and negative sizes give null. The heap is asked first whether the block fits, so a
  // request that is too large is answered with null and never reaches alloc.
  if (n <= 0 || !env.heap.can_alloc(GuestSize(n))) return 0;
  GuestAddr a = env.heap.alloc(GuestSize(n));
  track(sqlite_state(env), a, GuestSize(n));
  return a;
}

// A null block makes this a malloc, and a size of zero or less makes it a free that returns null.
GuestAddr _sqlite3_realloc(Environment& env, GuestAddr p, int32_t n) {
  if (!p) return _sqlite3_malloc(env, n);
  SqliteState& st = sqlite_state(env);
  if (n <= 0) {
    untrack(st, p);
    env.heap.free(p);
    return 0;
  }
  // On this failure the old block stays valid and counted, and the app still owns it.
  if (!env.heap.can_alloc(GuestSize(n))) return 0;
  GuestAddr a = libc_realloc_block(env, p, GuestSize(n));
  if (a) {
    // The old entry goes first because the block may have kept its address; in the other order
    // untrack would remove the new entry. Growing 10 bytes to 30 takes 10 off the count and adds
    // 30.
    untrack(st, p);
    track(st, a, GuestSize(n));
  }
  return a;
}

void _sqlite3_free(Environment& env, GuestAddr p) {
  if (!p) return;
  // The size is looked up by address, so the entry is dropped before the heap can give the same
  // address to another block.
  untrack(sqlite_state(env), p);
  env.heap.free(p);
}

// The sum of what the linked library uses on the host and what the app holds in tracked guest
// blocks.
int64_t _sqlite3_memory_used(Environment& env) {
  return sqlite3_memory_used() + int64_t(sqlite_state(env).malloc_bytes);
}
int64_t _sqlite3_memory_highwater(Environment& env, int32_t reset) {
  SqliteState& st = sqlite_state(env);
  // The library's own mark is read with reset 0, because the whole host shares it. A reset lowers
  // only the app's part, to the bytes in use now, and the value from before the reset is returned.
  int64_t high = sqlite3_memory_highwater(0) + int64_t(st.malloc_highwater);
  if (reset) st.malloc_highwater = st.malloc_bytes;
  return high;
}
int32_t _sqlite3_release_memory(Environment&, int32_t n) { return sqlite3_release_memory(n); }
// A negative limit only asks for the current one. The limit is kept per environment and is not
// passed on to the shared library.
int64_t _sqlite3_soft_heap_limit64(Environment& env, int64_t n) {
  SqliteGlobalSettings& s = sqlite_state(env).settings;
  int64_t previous = s.soft_heap_limit;
  if (n >= 0) s.soft_heap_limit = n;
  return previous;
}
// Negative values become 0 here, since the 64-bit form would take them as a query and change
// nothing.
void _sqlite3_soft_heap_limit(Environment& env, int32_t n) { _sqlite3_soft_heap_limit64(env, n < 0 ? 0 : n); }
int32_t _sqlite3_memory_alarm(Environment&, GuestAddr, GuestAddr, int64_t) { return SQLITE_OK; }

// ---- the printf family

std::string format(Environment& env, GuestAddr fmt, GuestVarArgs& args) {
  // Every printf entry point and the log go through here, so they all format alike; the option
  // tells the system's engine that SQLite is asking.
  std::string f(env.mem().cstr_bytes(fmt));
  PrintfOptions options;
  options.sqlite = true;
  return libc_format_printf(env, f, args, options);
}

GuestAddr mprintf(Environment& env, GuestAddr fmt, GuestVarArgs& args) {
  sqlite_mark_initialized(env);
  if (!fmt) return 0;
  std::string text = format(env, fmt, args);
  GuestAddr a = sqlite_heap_copy(env, text.data(), text.size(), true);
  // Tracked with the NUL included, so a text of 4 characters counts as 5 bytes. The app owns the
  // block, and _sqlite3_free takes the same 5 off again.
  track(sqlite_state(env), a, GuestSize(text.size() + 1));
  return a;
}

GuestAddr _sqlite3_mprintf(Environment& env, GuestAddr fmt, GuestVarArgs args) { return mprintf(env, fmt, args); }
GuestAddr _sqlite3_vmprintf(Environment& env, GuestAddr fmt, GuestAddr va) {
  // The va_list is turned into the same argument reader the variadic form receives, so both forms
  // share one implementation.
  GuestVarArgs args = libc_va_list_args(env, va);
  return mprintf(env, fmt, args);
}

// At most n - 1 bytes and a NUL; the buffer is given back, untouched when n is not positive.
GuestAddr snprintf_into(Environment& env, int32_t n, GuestAddr buffer, GuestAddr fmt, GuestVarArgs& args) {
  if (n <= 0) return buffer;
  std::string text = format(env, fmt, args);
  // A text of exactly n bytes is cut too, because the NUL needs a place: with n = 5, "hello"
  // becomes "hell" and its NUL, while a text of 4 bytes stays whole.
  if (text.size() >= size_t(n)) text.resize(size_t(n) - 1);
  env.mem().write_cstr(buffer, text);
  return buffer;
}
// The size comes before the buffer, the reverse of the C library's snprintf.
GuestAddr _sqlite3_snprintf(Environment& env, int32_t n, GuestAddr buffer, GuestAddr fmt, GuestVarArgs args) {
  return snprintf_into(env, n, buffer, fmt, args);
}
GuestAddr _sqlite3_vsnprintf(Environment& env, int32_t n, GuestAddr buffer, GuestAddr fmt, GuestAddr va) {
  GuestVarArgs args = libc_va_list_args(env, va);
  return snprintf_into(env, n, buffer, fmt, args);
}

// The app's error log (SQLITE_CONFIG_LOG) receives the message; without one nothing happens.
void _sqlite3_log(Environment& env, int32_t code, GuestAddr fmt, GuestVarArgs args) {
  SqliteGuestCallback log = sqlite_state(env).settings.log;
  // Tested before formatting, so without a log function the arguments are never read.
  if (!log.fn || !fmt) return;
  std::string text = format(env, fmt, args);
  // The message lives only during the call and is freed right after it, so the app's function has
  // to copy what it wants to keep. It is not tracked and does not show in the memory counters.
  GuestAddr message = sqlite_heap_copy(env, text.data(), text.size(), true);
  env_call_guest(env, log.fn, {log.arg, uint32_t(code), message});
  env.heap.free(message);
}

// ---- status and small helpers

// The counters of the version the phone has (memory used to malloc count).
int32_t _sqlite3_status(Environment& env, int32_t op, GuestAddr cur, GuestAddr high, int32_t reset) {
  // The upper bound also keeps out counters that a newer linked library may know but the phone's
  // does not.
  if (op < SQLITE_STATUS_MEMORY_USED || op > SQLITE_STATUS_MALLOC_COUNT) return kSqliteMisuse;
  int c = 0, h = 0;
  // Reset is always passed as 0, since these counters belong to the whole host; only the app's own
  // high-water mark is reset below.
  int rc = sqlite3_status(op, &c, &h, 0);
  if (op == SQLITE_STATUS_MEMORY_USED) {
    SqliteState& st = sqlite_state(env);
    c += int(st.malloc_bytes);
    h += int(st.malloc_highwater);
    if (reset) st.malloc_highwater = st.malloc_bytes;
  }
  env.mem().write_u32(cur, uint32_t(c));
  env.mem().write_u32(high, uint32_t(h));
  return rc;
}

// Gives no value when the sleep is ended by a cancel, else the milliseconds asked for, with
// negative ones taken as 0.
std::optional<int32_t> _sqlite3_sleep(Environment& env, int32_t ms) {
  if (ms < 0) ms = 0;
  // Split into seconds and nanoseconds: 1500 ms is 1 s and 500000000 ns. The remainder is at most
  // 999 ms, so the product fits in 32 bits.
  if (!libc_sleep_or_cancel(env, uint64_t(ms) / 1000, uint32_t(ms % 1000) * 1000000)) return std::nullopt;
  return ms;
}

void _sqlite3_randomness(Environment& env, int32_t n, GuestAddr p) {
  if (n <= 0 || !p) return;
  // The whole buffer is checked before the first byte; it is filled a piece at a time.
  env.mem().check_write(p, uint64_t(n));
  uint8_t chunk[4096];
  for (int32_t done = 0; done < n;) {
    // For n = 10000 the pieces are 4096, 4096 and 1808 bytes, so the host buffer stays the same
    // size however much the app asks for.
    int32_t k = std::min<int32_t>(n - done, int32_t(sizeof chunk));
    sqlite3_randomness(k, chunk);
    env.mem().write_bytes(GuestAddr(p + uint32_t(done)), std::span<const uint8_t>(chunk, size_t(k)));
    done += k;
  }
}

int32_t _sqlite3_strnicmp(Environment& env, GuestAddr a, GuestAddr b, int32_t n) {
  // Null sorts before every text, and two nulls are equal.
  if (!a) return b ? -1 : 0;
  if (!b) return 1;
  std::string x(env.mem().cstr_bytes(a)), y(env.mem().cstr_bytes(b));
  return sqlite3_strnicmp(x.c_str(), y.c_str(), n);
}

// Only recorded in the settings, as on for any non-zero value; the shared library is not switched.
int32_t _sqlite3_enable_shared_cache(Environment& env, int32_t on) {
  sqlite_state(env).settings.shared_cache = on != 0;
  return SQLITE_OK;
}

int32_t _sqlite3_compileoption_used(Environment& env, GuestAddr name) {
  if (!name) return 0;
  std::string n(env.mem().cstr_bytes(name));
  return sqlite3_compileoption_used(n.c_str());
}
GuestAddr _sqlite3_compileoption_get(Environment& env, int32_t n) {
  // The library gives null for an index outside its list, which becomes 0 and ends an app's loop
  // over the options.
  const char* option = sqlite3_compileoption_get(n);
  return option ? static_text(env, option) : 0;
}

// Testing hooks of the library's own suite: none is available to apps.
int32_t _sqlite3_test_control(Environment&, int32_t, GuestVarArgs) { return 0; }
int32_t _sqlite3_global_recover(Environment&) { return SQLITE_OK; }
void _sqlite3_thread_cleanup(Environment&) {}

// Keeps the entry points in order of registration, each once. Registering one again, or null,
// changes nothing and still succeeds.
int32_t _sqlite3_auto_extension(Environment& env, GuestAddr entry) {
  auto& list = sqlite_state(env).settings.auto_extensions;
  if (entry && std::find(list.begin(), list.end(), entry) == list.end()) list.push_back(entry);
  return SQLITE_OK;
}
void _sqlite3_reset_auto_extension(Environment& env) { sqlite_state(env).settings.auto_extensions.clear(); }

// File-name parameters belong to the names a VFS receives; the app's names carry none.
GuestAddr _sqlite3_uri_parameter(Environment&, GuestAddr, GuestAddr) { return 0; }

// ---- mutexes

constexpr int kMutexFast = SQLITE_MUTEX_FAST, kMutexRecursive = SQLITE_MUTEX_RECURSIVE;
// The static types accepted run from SQLITE_MUTEX_STATIC_MASTER to this one, both included;
// _sqlite3_mutex_alloc answers any other with null.
constexpr int kLastStaticMutex = SQLITE_MUTEX_STATIC_LRU2;

GuestAddr _sqlite3_mutex_alloc(Environment& env, int32_t type) {
  sqlite_mark_initialized(env);
  SqliteState& st = sqlite_state(env);
  if (type == kMutexFast || type == kMutexRecursive) {
    // The four bytes serve only as a unique address. The owner and count live in the host table
    // under that key, and nothing is written to the block itself.
    GuestAddr h = env.heap.alloc(4);
    st.mutexes[h] = SqliteMutexRecord{type == kMutexRecursive, false, 0, 0};
    return h;
  }
  if (type < SQLITE_MUTEX_STATIC_MASTER || type > kLastStaticMutex) return 0;
  // Every request for the same static type must get the same address, or two parts of the app
  // would each lock a mutex of their own.
  if (auto it = st.static_mutexes.find(type); it != st.static_mutexes.end()) return it->second;
  GuestAddr h = mem_static_alloc(env, 4);
  st.static_mutexes[type] = h;
  st.mutexes[h] = SqliteMutexRecord{false, true, 0, 0};
  return h;
}

void _sqlite3_mutex_free(Environment& env, GuestAddr m) {
  SqliteState& st = sqlite_state(env);
  auto it = st.mutexes.find(m);
  // Static mutexes are skipped because their blocks come from the static region and must not reach
  // the heap's free.
  if (it == st.mutexes.end() || it->second.is_static) return;
  st.mutexes.erase(it);
  env.heap.free(m);
}

// Serves both as the quick test and as the condition a blocked thread waits on. An unknown mutex
// counts as available, so a thread waiting for one that gets freed wakes up. The owner means
// something only while the count is not zero.
bool mutex_available(Environment& env, GuestAddr m, uint32_t self) {
  auto& t = sqlite_state(env).mutexes;
  auto it = t.find(m);
  return it == t.end() || it->second.count == 0 || it->second.owner == self;
}

// A mutex held by another guest thread is waited for; its own thread enters again.
std::optional<uint32_t> _sqlite3_mutex_enter(Environment& env, GuestAddr m) {
  if (!m) return 0;
  uint32_t self = sched_current_thread_id(env);
  // The wait is entered only if the mutex is taken. When it ends without success, no value is
  // returned and the mutex is not entered.
  if (!mutex_available(env, m, self) &&
      !sched_block_until(env, "an SQLite mutex", [m, self](Environment& e) { return mutex_available(e, m, self); }))
    return std::nullopt;
  // Looked up after the wait, since other guest threads have run meanwhile and may have changed
  // the table. If the mutex is gone, the call returns without holding anything.
  auto& t = sqlite_state(env).mutexes;
  auto it = t.find(m);
  if (it == t.end()) return 0;
  it->second.owner = self;
  it->second.count++;
  return 0;
}

int32_t _sqlite3_mutex_try(Environment& env, GuestAddr m) {
  auto& t = sqlite_state(env).mutexes;
  auto it = t.find(m);
  if (it == t.end()) return kSqliteMisuse;
  uint32_t self = sched_current_thread_id(env);
  SqliteMutexRecord& r = it->second;
  // Never waits: busy if another thread holds the mutex, or if this thread holds it and it is not
  // recursive. A recursive one goes from count 1 to 2 and then needs two leaves.
  if (r.count && (r.owner != self || !r.recursive)) return SQLITE_BUSY;
  r.owner = self;
  r.count++;
  return SQLITE_OK;
}

void _sqlite3_mutex_leave(Environment& env, GuestAddr m) {
  auto& t = sqlite_state(env).mutexes;
  auto it = t.find(m);
  // Leaving a mutex that is unknown, not held or held by another thread does nothing, so the count
  // never drops below zero. The owner is not cleared; a count of zero is what marks the mutex
  // free.
  if (it == t.end() || it->second.count == 0) return;
  if (it->second.owner == sched_current_thread_id(env)) it->second.count--;
}

int32_t _sqlite3_mutex_held(Environment& env, GuestAddr m) {
  // Null answers 1 here and in _sqlite3_mutex_notheld as well, so an app's assertion of either
  // kind passes when there is no mutex.
  if (!m) return 1;
  auto& t = sqlite_state(env).mutexes;
  auto it = t.find(m);
  return it != t.end() && it->second.count && it->second.owner == sched_current_thread_id(env);
}
int32_t _sqlite3_mutex_notheld(Environment& env, GuestAddr m) {
  if (!m) return 1;
  return !_sqlite3_mutex_held(env, m);
}

// The connection's mutex is made on the first request and kept in its record, so later calls give
// the same address.
GuestAddr _sqlite3_db_mutex(Environment& env, GuestAddr db) {
  SqliteConnectionRecord* rec = sqlite_connection(env, db);
  if (!rec) return 0;
  if (!rec->mutex) {
    GuestAddr m = _sqlite3_mutex_alloc(env, kMutexRecursive);
    // The record is looked up again, so that the pointer taken before the allocation is not relied
    // on.
    sqlite_connection(env, db)->mutex = m;
  }
  return sqlite_connection(env, db)->mutex;
}

// ---- incremental blob I/O

sqlite3_blob* blob_of(Environment& env, GuestAddr h) {
  // Null for a handle that is unknown or already closed, which callers turn into a misuse code or
  // a 0.
  auto& t = sqlite_state(env).blobs;
  auto it = t.find(h);
  return it == t.end() ? nullptr : it->second;
}

// Keeps a null name apart from an empty one, as the library treats them differently.
std::optional<std::string> opt_text(Environment& env, GuestAddr a) {
  if (!a) return std::nullopt;
  return std::string(env.mem().cstr_bytes(a));
}
// The pointer is valid only while the optional lives, so callers hold the texts in named locals
// across the library call.
const char* c_str(const std::optional<std::string>& s) { return s ? s->c_str() : nullptr; }

int32_t _sqlite3_blob_open(Environment& env, GuestAddr h, GuestAddr db_name, GuestAddr table, GuestAddr column,
                           int64_t row, int32_t flags, GuestAddr pp_blob) {
  sqlite3* db = sqlite_host_db(env, h);
  if (!db) return kSqliteMisuse;
  auto d = opt_text(env, db_name), t = opt_text(env, table), c = opt_text(env, column);
  sqlite3_blob* blob = nullptr;
  int rc = sqlite3_blob_open(db, c_str(d), c_str(t), c_str(c), row, flags, &blob);
  // Opening can run the app's callbacks. An exception from one is raised here, after the library's
  // frames have returned, so it never unwinds through them.
  sqlite_rethrow_pending(env);
  // The app gets a handle as a key into the table, not the host pointer, which may not fit in 32
  // bits. When the open fails, 0 is written.
  GuestAddr handle = 0;
  if (blob) {
    SqliteState& st = sqlite_state(env);
    handle = sqlite_new_handle(env, st.blob_handles);
    st.blobs[handle] = blob;
  }
  env.mem().write_u32(pp_blob, handle);
  return rc;
}

// Takes the library object behind a guest handle out of its table and gives the handle back to
// its pool, so a second close of the handle is a misuse: the object, or null for an unknown handle.
template <typename T>
T* take_handle(std::unordered_map<GuestAddr, T*>& table, SqliteHandlePool& handles, GuestAddr h) {
  auto it = table.find(h);
  if (it == table.end()) return nullptr;
  T* object = it->second;
  table.erase(it);
  handles.release(h);
  return object;
}

int32_t _sqlite3_blob_close(Environment& env, GuestAddr h) {
  if (!h) return SQLITE_OK;
  SqliteState& st = sqlite_state(env);
  // The handle is spent before the library closes the blob, so it cannot be used again even when
  // the close reports an error.
  sqlite3_blob* blob = take_handle(st.blobs, st.blob_handles, h);
  if (!blob) return kSqliteMisuse;
  int rc = sqlite3_blob_close(blob);
  sqlite_rethrow_pending(env);
  return rc;
}

int32_t _sqlite3_blob_bytes(Environment& env, GuestAddr h) {
  sqlite3_blob* blob = blob_of(env, h);
  return blob ? sqlite3_blob_bytes(blob) : 0;
}

int32_t _sqlite3_blob_reopen(Environment& env, GuestAddr h, int64_t row) {
  sqlite3_blob* blob = blob_of(env, h);
  if (!blob) return kSqliteMisuse;
  // Moves the blob to another row under the same handle. After a failure the handle stays in the
  // table and still has to be closed.
  return sqlite3_blob_reopen(blob, row);
}

// The range is checked against the blob before anything is copied, so the host buffer never
// exceeds the blob.
bool blob_range_ok(sqlite3_blob* blob, int32_t n, int32_t offset) {
  // Added in 64 bits, so a large offset cannot wrap round to a small sum. In a blob of 100 bytes,
  // offset 90 with n = 10 passes and with n = 11 does not.
  return n >= 0 && offset >= 0 && int64_t(offset) + n <= sqlite3_blob_bytes(blob);
}

int32_t _sqlite3_blob_read(Environment& env, GuestAddr h, GuestAddr buffer, int32_t n, int32_t offset) {
  sqlite3_blob* blob = blob_of(env, h);
  if (!blob) return kSqliteMisuse;
  if (!blob_range_ok(blob, n, offset)) {
    char none = 0;
    return sqlite3_blob_read(blob, &none, n, offset);  // the library's own error for the range
  }
  // The app's buffer is resolved before the library reads, and filled only on success, so a failed
  // read leaves its contents alone.
  auto out = env.mem().writable(buffer, GuestSize(n));
  std::vector<uint8_t> bytes(static_cast<size_t>(n));
  int rc = sqlite3_blob_read(blob, bytes.data(), n, offset);
  if (rc == SQLITE_OK) std::copy(bytes.begin(), bytes.end(), out.begin());
  return rc;
}

int32_t _sqlite3_blob_write(Environment& env, GuestAddr h, GuestAddr data, int32_t n, int32_t offset) {
  sqlite3_blob* blob = blob_of(env, h);
  if (!blob) return kSqliteMisuse;
  if (!blob_range_ok(blob, n, offset)) {
    char none = 0;
    // The single byte only supplies a valid pointer: the range is already known to be bad, so the
    // library refuses it before touching the data.
    return sqlite3_blob_write(blob, &none, n, offset);
  }
  auto in = env.mem().bytes(data, GuestSize(n));
  std::vector<uint8_t> bytes(in.begin(), in.end());
  return sqlite3_blob_write(blob, bytes.data(), n, offset);
}

// ---- backups

sqlite3_backup* backup_of(Environment& env, GuestAddr h) {
  auto& t = sqlite_state(env).backups;
  auto it = t.find(h);
  return it == t.end() ? nullptr : it->second;
}

GuestAddr _sqlite3_backup_init(Environment& env, GuestAddr dest, GuestAddr dest_name, GuestAddr source,
                               GuestAddr source_name) {
  sqlite3* d = sqlite_host_db(env, dest);
  sqlite3* s = sqlite_host_db(env, source);
  // Both connections have to be known; with either missing, no backup is started and the app gets
  // null.
  if (!d || !s) return 0;
  auto dn = opt_text(env, dest_name), sn = opt_text(env, source_name);
  sqlite3_backup* b = sqlite3_backup_init(d, c_str(dn), s, c_str(sn));
  // Null tells the app that the start failed; the library leaves the reason on the destination
  // connection.
  if (!b) return 0;
  SqliteState& st = sqlite_state(env);
  GuestAddr h = sqlite_new_handle(env, st.backup_handles);
  st.backups[h] = b;
  return h;
}

int32_t _sqlite3_backup_step(Environment& env, GuestAddr h, int32_t pages) {
  sqlite3_backup* b = backup_of(env, h);
  if (!b) return kSqliteMisuse;
  int rc = sqlite3_backup_step(b, pages);
  // If a callback of the app failed during the step, its exception is raised here and takes the
  // place of the result code.
  sqlite_rethrow_pending(env);
  return rc;
}

int32_t _sqlite3_backup_finish(Environment& env, GuestAddr h) {
  if (!h) return SQLITE_OK;
  SqliteState& st = sqlite_state(env);
  // The handle is given up whatever the finish returns; a null handle has already been answered as
  // success, and one that was finished before is a misuse.
  sqlite3_backup* b = take_handle(st.backups, st.backup_handles, h);
  return b ? sqlite3_backup_finish(b) : kSqliteMisuse;
}

int32_t _sqlite3_backup_remaining(Environment& env, GuestAddr h) {
  sqlite3_backup* b = backup_of(env, h);
  return b ? sqlite3_backup_remaining(b) : 0;
}
int32_t _sqlite3_backup_pagecount(Environment& env, GuestAddr h) {
  sqlite3_backup* b = backup_of(env, h);
  return b ? sqlite3_backup_pagecount(b) : 0;
}

// ---- VFS records

// The records sqlite3_vfs_find answers: the default "unix" file layer and the app's own
// registrations. Every connection uses the system's file layer over the app's folders, so an
// app's VFS is kept and found but opens nothing.
constexpr uint32_t kVfsWords = 22;  // a version 3 sqlite3_vfs record

// Built on the first request and kept per environment, so every search for it gives the same
// address.
GuestAddr default_vfs(Environment& env) {
  struct DefaultVfs {
    GuestAddr record = 0;
  };
  auto& d = env_state<DefaultVfs>(env);
  if (!d.record) {
    GuestAddr name = static_text(env, "unix");
    d.record = mem_static_alloc(env, kVfsWords * 4);
    GuestMemory& mem = env.mem();
    // Zeroed first, so the link to a next record and all method pointers stay null; only the four
    // fields below are set in the 22 * 4 = 88 bytes.
    mem.fill(d.record, 0, kVfsWords * 4);
    mem.write_u32(d.record, 3);              // iVersion
    mem.write_u32(d.record + 4, 64);          // szOsFile
    mem.write_u32(d.record + 8, 512);         // mxPathname
    mem.write_u32(d.record + 16, name);       // zName
  }
  return d.record;
}

struct AppVfsList {
  std::vector<GuestAddr> records;  // the first is the default once one is registered so
};

GuestAddr _sqlite3_vfs_find(Environment& env, GuestAddr name) {
  sqlite_mark_initialized(env);
  auto& list = env_state<AppVfsList>(env).records;
  if (!name) return list.empty() ? default_vfs(env) : list.front();
  std::string wanted(env.mem().cstr_bytes(name));
  for (GuestAddr v : list) {
    // The name is read from the app's record at each search, from word 4 at offset 16, the same
    // place default_vfs writes it. Records with a null name are passed over.
    GuestAddr n = env.mem().read_u32(v + 16);
    if (n && env.mem().cstr_bytes(n) == wanted) return v;
  }
  // Tried last, so a record the app registered as "unix" itself is found before the built-in one.
  return wanted == "unix" ? default_vfs(env) : 0;
}

int32_t _sqlite3_vfs_register(Environment& env, GuestAddr vfs, int32_t make_default) {
  if (!vfs) return kSqliteMisuse;
  auto& list = env_state<AppVfsList>(env).records;
  // Removing the record first turns a second registration into a move, never a duplicate: with A,
  // B in the list, registering B as default gives B, A.
  list.erase(std::remove(list.begin(), list.end(), vfs), list.end());
  if (make_default) list.insert(list.begin(), vfs);
  else list.push_back(vfs);
  return SQLITE_OK;
}

int32_t _sqlite3_vfs_unregister(Environment& env, GuestAddr vfs) {
  auto& list = env_state<AppVfsList>(env).records;
  // A record that is not in the list changes nothing and is still answered with success.
  list.erase(std::remove(list.begin(), list.end(), vfs), list.end());
  return SQLITE_OK;
}

// A function above can be reached by the app only when it is listed here, under its C name with a
// leading underscore; host_fn adapts its signature to the guest's calling convention.
constexpr HostFunctionEntry kLibraryTable[] = {
    {"_sqlite3_libversion", host_fn<&_sqlite3_libversion>},
    {"_sqlite3_libversion_number", host_fn<&_sqlite3_libversion_number>},
    {"_sqlite3_sourceid", host_fn<&_sqlite3_sourceid>},
    {"_sqlite3_threadsafe", host_fn<&_sqlite3_threadsafe>},
    {"_sqlite3_initialize", host_fn<&_sqlite3_initialize>},
    {"_sqlite3_shutdown", host_fn<&_sqlite3_shutdown>},
    {"_sqlite3_os_init", host_fn<&_sqlite3_os_init>},
    {"_sqlite3_os_end", host_fn<&_sqlite3_os_end>},
    {"_sqlite3_config", host_fn<&_sqlite3_config>},
    {"_sqlite3_malloc", host_fn<&_sqlite3_malloc>},
    {"_sqlite3_realloc", host_fn<&_sqlite3_realloc>},
    {"_sqlite3_free", host_fn<&_sqlite3_free>},
    {"_sqlite3_memory_used", host_fn<&_sqlite3_memory_used>},
    {"_sqlite3_memory_highwater", host_fn<&_sqlite3_memory_highwater>},
    {"_sqlite3_release_memory", host_fn<&_sqlite3_release_memory>},
    {"_sqlite3_soft_heap_limit64", host_fn<&_sqlite3_soft_heap_limit64>},
    {"_sqlite3_soft_heap_limit", host_fn<&_sqlite3_soft_heap_limit>},
    {"_sqlite3_memory_alarm", host_fn<&_sqlite3_memory_alarm>},
    {"_sqlite3_mprintf", host_fn<&_sqlite3_mprintf>},
    {"_sqlite3_vmprintf", host_fn<&_sqlite3_vmprintf>},
    {"_sqlite3_snprintf", host_fn<&_sqlite3_snprintf>},
    {"_sqlite3_vsnprintf", host_fn<&_sqlite3_vsnprintf>},
    {"_sqlite3_log", host_fn<&_sqlite3_log>},
    {"_sqlite3_status", host_fn<&_sqlite3_status>},
    {"_sqlite3_sleep", host_fn<&_sqlite3_sleep>},
    {"_sqlite3_randomness", host_fn<&_sqlite3_randomness>},
    {"_sqlite3_strnicmp", host_fn<&_sqlite3_strnicmp>},
    {"_sqlite3_enable_shared_cache", host_fn<&_sqlite3_enable_shared_cache>},
    {"_sqlite3_compileoption_used", host_fn<&_sqlite3_compileoption_used>},
    {"_sqlite3_compileoption_get", host_fn<&_sqlite3_compileoption_get>},
    {"_sqlite3_test_control", host_fn<&_sqlite3_test_control>},
    {"_sqlite3_global_recover", host_fn<&_sqlite3_global_recover>},
    {"_sqlite3_thread_cleanup", host_fn<&_sqlite3_thread_cleanup>},
    {"_sqlite3_auto_extension", host_fn<&_sqlite3_auto_extension>},
    {"_sqlite3_reset_auto_extension", host_fn<&_sqlite3_reset_auto_extension>},
    {"_sqlite3_uri_parameter", host_fn<&_sqlite3_uri_parameter>},
    {"_sqlite3_mutex_alloc", host_fn<&_sqlite3_mutex_alloc>},
    {"_sqlite3_mutex_free", host_fn<&_sqlite3_mutex_free>},
    {"_sqlite3_mutex_enter", host_fn<&_sqlite3_mutex_enter>},
    {"_sqlite3_mutex_try", host_fn<&_sqlite3_mutex_try>},
    {"_sqlite3_mutex_leave", host_fn<&_sqlite3_mutex_leave>},
    {"_sqlite3_mutex_held", host_fn<&_sqlite3_mutex_held>},
    {"_sqlite3_mutex_notheld", host_fn<&_sqlite3_mutex_notheld>},
    {"_sqlite3_db_mutex", host_fn<&_sqlite3_db_mutex>},
    {"_sqlite3_blob_open", host_fn<&_sqlite3_blob_open>},
    {"_sqlite3_blob_close", host_fn<&_sqlite3_blob_close>},
    {"_sqlite3_blob_bytes", host_fn<&_sqlite3_blob_bytes>},
    {"_sqlite3_blob_reopen", host_fn<&_sqlite3_blob_reopen>},
    {"_sqlite3_blob_read", host_fn<&_sqlite3_blob_read>},
    {"_sqlite3_blob_write", host_fn<&_sqlite3_blob_write>},
    {"_sqlite3_backup_init", host_fn<&_sqlite3_backup_init>},
    {"_sqlite3_backup_step", host_fn<&_sqlite3_backup_step>},
    {"_sqlite3_backup_finish", host_fn<&_sqlite3_backup_finish>},
    {"_sqlite3_backup_remaining", host_fn<&_sqlite3_backup_remaining>},
    {"_sqlite3_backup_pagecount", host_fn<&_sqlite3_backup_pagecount>},
    {"_sqlite3_vfs_find", host_fn<&_sqlite3_vfs_find>},
    {"_sqlite3_vfs_register", host_fn<&_sqlite3_vfs_register>},
    {"_sqlite3_vfs_unregister", host_fn<&_sqlite3_vfs_unregister>},
};

// These symbols are data, so each builder returns the address the symbol stands for. The version
// is a character array, so that is the text itself; the temp directory is a pointer variable, so
// it is a word that starts as null.
GuestAddr build_version(Environment& env) { return static_text(env, kVersion); }
GuestAddr build_temp_directory(Environment& env) { return mem_static_word(env, 0); }

constexpr DataSymbolEntry kDataSymbols[] = {
    {"_sqlite3_version", &build_version},
    {"_sqlite3_temp_directory", &build_temp_directory},
};

}  // namespace

// Both spans view constant tables with static storage, so they stay valid for the whole run.
std::span<const HostFunctionEntry> sqlite_library_functions() { return kLibraryTable; }
std::span<const DataSymbolEntry> sqlite_data_symbols() { return kDataSymbols; }

}  // namespace vh
