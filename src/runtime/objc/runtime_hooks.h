// What the Objective-C runtime asks of the libraries above it: the C library's SjLj chain head,
// Foundation's strings, exceptions and message forwarding, and the C++ runtime's exception types.
// The runtime names none of them: each fills its entries when the process is assembled
// (libc_install_objc_hooks, cxx_install_objc_hooks, foundation_install_objc_hooks), into the
// table the runtime holds (ObjcRuntime::hooks). An empty entry answers nothing.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

struct Environment;

struct ObjcHooks {
  // The C library's: the cell of the SjLj chain head, which the guest's registration routines
  // write and the unwinder walks.
  GuestAddr (*sjlj_head_cell)(Environment& env) = nullptr;

  // Foundation's: a new autoreleased NSException with the name and reason (what
  // objc_raise_exception throws; without it the raise is a guest crash with both).
  GuestAddr (*new_exception)(Environment& env, std::string_view name, std::string_view reason) = nullptr;
  // For the trace: "name: reason" of an NSException, or nothing for another object.
  std::optional<std::string> (*exception_summary)(Environment& env, GuestAddr object) = nullptr;
  // An NSString's text.
  std::string (*string_to_utf8)(Environment& env, GuestAddr string) = nullptr;
  // The host function that forwards a message to -forwardInvocation: (it builds the
  // NSInvocation); without it a message no class answers is never forwarded.
  HostFn forward_invocation = nullptr;

  // The C++ runtime's: whether the clause of a type_info (0: catch-all) catches the C++
  // exception of the header, with the pointer its handler receives.
  std::optional<GuestAddr> (*cxx_catch)(Environment& env, GuestAddr header, GuestAddr catch_type) = nullptr;
  // The text of an uncaught C++ exception ("an instance of '<type>'", ...).
  std::string (*cxx_describe_uncaught)(Environment& env, GuestAddr header) = nullptr;
};

}  // namespace vh
