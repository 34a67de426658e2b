// What the SQLite interface's sources share: the state and handle lookups, guest-heap copies,
// UTF-16 texts and the guard around calls into the app from inside the library.
#pragma once
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/data/sqlite/state.h"

namespace vh {

inline constexpr int kSqliteMisuse = 21;
inline constexpr GuestAddr kSqliteTransient = 0xFFFFFFFF;

SqliteState& sqlite_state(Environment& env);
SqliteConnectionRecord* sqlite_connection(Environment& env, GuestAddr h);
SqliteStatementRecord* sqlite_statement(Environment& env, GuestAddr h);
sqlite3* sqlite_host_db(Environment& env, GuestAddr h);
sqlite3_stmt* sqlite_host_stmt(Environment& env, GuestAddr h);
// The app's handle of a library connection, or 0.
GuestAddr sqlite_db_handle_of(Environment& env, sqlite3* db);
GuestAddr sqlite_new_handle(Environment& env, SqliteHandlePool& pool);

// A new guest-heap block holding the bytes (and a NUL, of two bytes when wide, when asked).
GuestAddr sqlite_heap_copy(Environment& env, const void* data, size_t n, bool nul, bool wide = false);
GuestAddr sqlite_heap_cstr(Environment& env, const char* text);
void sqlite_free_all(Environment& env, std::vector<GuestAddr>& blocks);

// The bytes of a UTF-16 text at a guest address: up to n bytes, or to its 0x0000 unit when n is
// negative (a checked scan).
std::string sqlite_read_utf16_bytes(Environment& env, GuestAddr text, int64_t n);
// The UTF-16 text at a guest address (to its 0x0000) as UTF-8, unpaired surrogates replaced.
std::string sqlite_read_utf16(Environment& env, GuestAddr text);
// The length in bytes of a UTF-16 text (to its 0x0000 unit) that the library holds.
size_t sqlite_utf16_bytes(const void* text);

// Calls the app's function from inside the library's frames. A fatal stop or guest exception is
// kept (the first one) and `failed` given back to the library; sqlite_rethrow_pending raises it
// once the library has returned.
uint32_t sqlite_call_app(Environment& env, GuestAddr fn, std::initializer_list<uint32_t> args, uint32_t failed);
bool sqlite_failed(Environment& env);  // an app callback failed and its exception waits
void sqlite_rethrow_pending(Environment& env);

// Drops the value handles of a row or a callback, with the copies read from them.
void sqlite_drop_values(Environment& env, std::vector<GuestAddr>& handles);
// A new value handle for a library value; its handle lies in guest memory at `slot`.
void sqlite_add_value(Environment& env, GuestAddr slot, sqlite3_value* value);

// Marks the interface started, as the library's automatic initialisation does.
void sqlite_mark_initialized(Environment& env);

}  // namespace vh
