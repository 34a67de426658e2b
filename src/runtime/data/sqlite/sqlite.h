// The guest sqlite3 interface: the app's sqlite3 calls forwarded to the SQLite library linked
// into the emulator. Handles are blocks of the static data region used only as keys; strings and
// blobs handed to the app are guest-heap copies that live as long as each call documents; file
// names are guest paths, and every file the library opens stays inside the app's folders.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

// The 34 host functions under their guest names.
std::span<const HostFunctionEntry> sqlite_functions();

}  // namespace vh
