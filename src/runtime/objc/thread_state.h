// The Objective-C runtime's values of one guest thread: parked in the thread's cells
// (runtime/core/thread.h) while it does not run, exchanged with the running ones at every thread
// change (objc_install_core_hooks).
#pragma once
#include "runtime/objc/pools.h"
#include "runtime/objc/unwind.h"

namespace vh {

struct ObjcThreadState {
  AutoreleaseStack pools = objc_new_thread_autorelease_stack();  // a new thread has one level
  UnwindThreadState exceptions;  // the exceptions being handled and the one being unwound
};

}  // namespace vh
