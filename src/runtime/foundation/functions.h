// Foundation's C functions (NSLog, the standard directories, class, selector and range texts,
// NSGetSizeAndAlignment, the uncaught-exception handler) and its exported constants: each string
// constant a 4-byte static cell holding the interned NSString of its text, so the app can compare
// it by identity with what the system hands out.
#pragma once
#include <span>
#include <string_view>

#include "runtime/abi/host_fn.h"

namespace vh {

struct Environment;

// Writes one NSLog line: CFBundleExecutable (when the app has one), "[4242] ", the message and a
// newline, in one write to the host's standard error.
void ns_log_write(Environment& env, std::string_view message);
// The one malloc zone, NSDefaultMallocZone()'s answer.
GuestAddr ns_default_zone(Environment& env);

std::span<const HostFunctionEntry> foundation_functions();
std::span<const DataSymbolEntry> foundation_data_symbols();

}  // namespace vh
