// Shared host bodies for the trivial behaviours that many guest functions and methods have in
// common; each is bound under many names in the modules' tables.
#pragma once
#include "runtime/abi/host_fn.h"

namespace vh {

// Returns at once; registers untouched.
void host_stub_nothing(Environment& env);
// Captures its arguments and writes nothing.
void host_stub_return_void(Environment& env);
// Decodes four words and writes nothing.
void host_stub_return_void_4(Environment& env);
// r0 = 0 (NO, nil, NULL); r1 is left as it was.
void host_stub_return_zero(Environment& env);
// r0 = 1.
void host_stub_return_yes(Environment& env);
// r0 unchanged: answers its first argument (a receiver, a C++ this).
void host_stub_return_self(Environment& env);
// r0 = the word at r0, and the word at r0 + 4 (a member's first or second field).
void host_stub_return_first_word(Environment& env);
void host_stub_return_second_word(Environment& env);
// The retaining and releasing stubs are the Objective-C runtime's (runtime/objc/lifecycle.h).

}  // namespace vh
