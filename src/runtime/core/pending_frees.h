// Guest-heap blocks whose freeing waits until the app can no longer be using them: the C-string
// buffers that strings hand out and whatever other subsystems queue. A block is listed under a
// ticket and freed once, by the first of the events below that applies to it, then forgotten, so
// a later event for the same ticket does nothing (the heap may have handed the address out again).
//
// - The end of a run-loop pass frees every queued block.
// - A block listed in an autorelease pool is freed when that pool is popped, unless an owner
//   still holds it (a string's current C string lives as long as the string keeps it); once the
//   owner lets go of it, it is freed at once when its pool is gone, else queued.
// - An owner frees its block at once (a string's new text or dealloc).
#pragma once
#include <cstdint>
#include <map>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

struct PendingGuestFrees {
  struct Entry {
    GuestAddr addr = 0;
    bool queued = false;     // freed by the end of the next run-loop pass
    bool owned = false;      // an owner still holds it: a pool pop leaves it
    bool pool_gone = false;  // the pool it was listed in has been popped
  };
  std::map<uint64_t, Entry> entries;  // ticket -> block, in the order listed
  uint64_t next_ticket = 1;
};

// The Environment's list (core/env.cpp).
PendingGuestFrees& env_pending_guest_frees(Environment& env);

// Queues a block for the end of the next run-loop pass.
uint64_t env_queue_guest_free(Environment& env, GuestAddr addr);
// Lists a block that an autorelease pool will free when popped (objc_list_guest_free_in_pool,
// runtime/objc/lifecycle.h): owned, it waits for its owner; without an owner it is queued as well.
uint64_t env_list_guest_free(Environment& env, GuestAddr addr, bool owned);
// The owner lets go of a listed block: freed now when its pool is gone, else queued.
void env_disown_guest_ticket(Environment& env, uint64_t ticket);
// Frees a listed block now; a ticket already freed (or 0) does nothing.
void env_free_guest_ticket(Environment& env, uint64_t ticket);
// The pool a block was listed in is popped (runtime/objc/lifecycle.cpp).
void env_pool_pop_guest_ticket(Environment& env, uint64_t ticket);
// The end of a run-loop pass: frees every queued block once and drops it from the list.
void env_free_pending_guest_frees(Environment& env);

}  // namespace vh
