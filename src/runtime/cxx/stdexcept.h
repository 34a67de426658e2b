// The GNU library's standard exception classes as the guest sees them: objects of one word (the
// vptr) or two (the vptr and a GNU string message), 20-byte vtables {offset to top, type_info,
// complete destructor, deleting destructor, what()} made once in the static data region, the
// members the app imports and the library's throw functions.
#pragma once
#include <span>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

struct Environment;

// The vtable (its offset-to-top word) of a standard exception class by mangled name.
GuestAddr cxx_std_exception_vtable(Environment& env, std::string_view class_name);
// Writes the class's vptr and a new message rep into a two-word object.
void cxx_std_exception_init(Environment& env, GuestAddr object, std::string_view class_name, std::string_view message);
// Throws a new object of the class ("St12out_of_range") with the message into the guest.
[[noreturn]] void cxx_throw_std_exception(Environment& env, std::string_view class_name, std::string_view message);
// Throws a one-word object of a class of the exception group ("St8bad_cast") into the guest.
[[noreturn]] void cxx_throw_std_bare_exception(Environment& env, std::string_view class_name);

std::span<const HostFunctionEntry> cxx_stdexcept_functions();
std::span<const DataSymbolEntry> cxx_stdexcept_data_symbols();

}  // namespace vh
