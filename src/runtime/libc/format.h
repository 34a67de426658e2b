// The formatted output and input entry points: the printf family (with the checked and va_list
// forms), asprintf, syslog, the wide swprintf and the scanf family. Each points a GuestVarArgs
// cursor at its first variable argument and runs the printf or scanf engine.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "runtime/abi/arg_cursor.h"
#include "runtime/abi/host_fn.h"

namespace vh {

// What follows the last "/" once trailing ones are dropped; "." for "", "/" for slashes only.
std::string libc_last_path_component(std::string_view path);
// The last component of the executable's guest path.
std::string libc_program_name(Environment& env);
// The cursor of a va_list form: no register words, the words from the va_list address on.
GuestVarArgs libc_va_list_args(Environment& env, GuestAddr va_list);

std::span<const HostFunctionEntry> libc_format_functions();

}  // namespace vh
