// C++ exceptions over the shared SjLj unwinder (runtime/objc/unwind.h): exception objects,
// throwing, the catch-matching rule the unwinder's personality asks for each clause, the text of
// an uncaught exception, and the ABI's guest entry points.
#pragma once
#include <span>
#include <string>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/cxx/typeinfo.h"

namespace vh {

struct Environment;

// Throws an object of that type_info; destructor is a guest address, a trampoline or 0.
[[noreturn]] void cxx_throw_object(Environment& env, GuestAddr object, GuestAddr type_info, GuestAddr destructor);
// Whether the clause of that type_info (0: catch-all) catches the exception of the header, and
// the pointer its handler receives.
CxxCatchMatch cxx_catch_matches(Environment& env, GuestAddr header, GuestAddr catch_type);
// "an instance of '<type>'" (with ": " + the message for the system's standard exceptions), or
// "unknown C++ exception" without a type.
std::string cxx_describe_uncaught(Environment& env, GuestAddr header);

std::span<const HostFunctionEntry> cxx_exception_functions();

// Fills the unwinder's C++ entries of the runtime's hooks (runtime/objc/runtime_hooks.h): the
// catch rule and the text of an uncaught exception.
void cxx_install_objc_hooks(Environment& env);

}  // namespace vh
