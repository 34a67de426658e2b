// The least of the C++ runtime that guest exceptions need: allocating and throwing a C++
// exception, rethrow and end catch, matching a thrown type against a catch clause's type_info,
// the text of an uncaught C++ exception, and the type_info vtables and fundamental type_info
// objects that the app's own type_info objects refer to. The C++ runtime replaces this module.
#pragma once
#include <span>
#include <string>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

struct Environment;

// The vtables of the ABI's type_info classes, built in the static data region on first use.
struct CxxTypeInfoState {
  GuestAddr vtables[5] = {};  // class, si_class, vmi_class, pointer, fundamental
  GuestAddr char_type = 0;    // the type_info of char, the pointee of const char*
};

struct CxxCatchMatch {
  bool matches = false;
  GuestAddr pointer = 0;  // what the clause receives
};

// Whether the clause of that type_info (0: catch-all) catches the exception of the header.
CxxCatchMatch cxx_catch_matches(Environment& env, GuestAddr header, GuestAddr catch_type);
// "an instance of '<type>'" (with ": " + what() for std::exception and its subclasses), or
// "unknown C++ exception" without a type.
std::string cxx_describe_uncaught(Environment& env, GuestAddr header);

std::span<const HostFunctionEntry> cxx_minimal_eh_functions();
std::span<const DataSymbolEntry> cxx_minimal_eh_data_symbols();

}  // namespace vh
