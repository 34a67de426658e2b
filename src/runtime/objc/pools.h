// The autorelease pools of one guest thread: its stack of levels (innermost last) and the
// NSAutoreleasePool objects that pushed levels and were not drained yet. The runtime holds the
// running thread's stack; the scheduler exchanges it with each thread's own copy
// (objc_swap_autorelease_stack), so every guest thread has its own levels and pool objects.
#pragma once
#include <cstdint>
#include <vector>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

// One level: the objects autoreleased while it was innermost, in the order added (duplicates
// kept; 0 entries are skipped when the level is popped).
struct AutoreleasePool {
  std::vector<GuestAddr> objects;
  // Tickets of guest blocks (C strings handed out while this level was innermost) that its pop
  // frees, unless something freed them earlier or an owner still holds them
  // (runtime/core/pending_frees.h).
  std::vector<uint64_t> guest_frees;
};

struct AutoreleaseStack {
  std::vector<AutoreleasePool> levels;  // a pool token is the depth right after its push
  std::vector<GuestAddr> pool_objects;  // NSAutoreleasePool objects, innermost last
};

// The stack a new secondary guest thread starts with: one empty level of its own.
AutoreleaseStack objc_new_thread_autorelease_stack();
// Exchanges the running thread's stack with a thread's saved one (at every thread change).
void objc_swap_autorelease_stack(Environment& env, AutoreleaseStack& saved);

}  // namespace vh
