// The guest sqlite3 interface: the app's sqlite3 calls forwarded to the SQLite library linked
// into the emulator. Handles are blocks of the static data region used only as keys; strings and
// blobs handed to the app are guest-heap copies that live as long as each call documents; file
// names are guest paths, and every file the library opens stays inside the app's folders.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

// Connections, statements, bindings, columns, errors and sqlite3_exec.
std::span<const HostFunctionEntry> sqlite_functions();
// The app's SQL functions, collations, hooks and handlers, with function contexts and values.
std::span<const HostFunctionEntry> sqlite_callback_functions();
// Virtual-table modules of the app's own: sqlite3_create_module and its kin.
std::span<const HostFunctionEntry> sqlite_vtab_functions();
// Version, settings, allocator, printf family, status, mutexes, blobs, backups, VFS records.
std::span<const HostFunctionEntry> sqlite_library_functions();
// sqlite3_version and sqlite3_temp_directory.
std::span<const DataSymbolEntry> sqlite_data_symbols();

}  // namespace vh
