// The guest's byte-string and memory functions, their checked (_chk) forms, strerror and fnmatch.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/abi/host_fn.h"

namespace vh {

// The length of the initial run of s whose bytes are all in set (accept) or all outside it.
size_t libc_span_length(std::string_view s, std::string_view set, bool accept);
// The message of an error number, "Unknown error: <n>" for numbers the table does not know.
std::string libc_strerror_text(int32_t number);
// Writes the bytes and a NUL to dst for the app: where the app's own stores may not write, this
// stops the app as such a store does (the copies, string writers and formatted writers share it).
void libc_write_string(Environment& env, GuestAddr dst, std::string_view bytes);
// Ends the emulation with name + ": buffer overflow detected (__chk failure)".
[[noreturn]] void libc_chk_fail(Environment& env, std::string_view name);
// Whether the whole string matches the shell pattern (flags: 1 no escape, 2 pathname, 4 period).
bool libc_fnmatch_match(std::string_view pattern, std::string_view string, uint32_t flags, bool segment_start);

std::span<const HostFunctionEntry> libc_string_functions();

}  // namespace vh
