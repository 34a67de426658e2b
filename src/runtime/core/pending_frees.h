// Guest-heap blocks whose freeing waits until the app can no longer be using them: the C-string
// buffers that strings hand out and whatever other subsystems queue. A block is listed under a
// ticket; a listed block is freed once, by whichever comes first of the operations below that
// applies to it, and then forgotten, so a later free of the same ticket does nothing (the heap may
// have handed the address out again meanwhile).
#pragma once
#include <cstdint>
#include <map>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

struct PendingGuestFrees {
  struct Entry {
    GuestAddr addr = 0;
    bool queued = false;  // freed by the end of the next run-loop pass
  };
  std::map<uint64_t, Entry> entries;  // ticket -> block, in the order listed
  uint64_t next_ticket = 1;
};

// The Environment's list (runtime/core/env.cpp).
PendingGuestFrees& env_pending_guest_frees(Environment& env);

// Queues a block for the end of the next run-loop pass.
uint64_t env_queue_guest_free(Environment& env, GuestAddr addr);
// Lists a block without queueing it: it is freed by env_free_guest_ticket or, when the running
// thread has an autorelease pool, when that pool is popped.
uint64_t env_list_guest_free_in_pool(Environment& env, GuestAddr addr);
// Marks a listed block for the end of the next run-loop pass (no effect once it is freed).
void env_queue_guest_ticket(Environment& env, uint64_t ticket);
// Frees a listed block now; a ticket already freed (or 0) does nothing.
void env_free_guest_ticket(Environment& env, uint64_t ticket);
// The end of a run-loop pass: frees every queued block once and drops it from the list.
void env_free_pending_guest_frees(Environment& env);

}  // namespace vh
