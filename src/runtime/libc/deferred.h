// The deferred-work queue: work that other subsystems hand to the main thread instead of calling
// guest code directly (the dispatch main queue, deferred message sends and block calls). The
// main run loop's pass runs the entries queued when the pass began, in order.
#pragma once
#include <cstdint>
#include <deque>
#include <span>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/core/running_entries.h"

namespace vh {

struct Environment;

// One entry of the deferred-work queue; all run on the main thread.
struct DeferredWork {
  enum class Kind : uint8_t {
    DispatchBlock = 0,         // invoke(block); block released
    DispatchFunction = 1,      // function(context)
    BlockWithObjects = 2,      // invoke(block, objects...); block and objects released
    GroupBlock = 3,            // as 0, then the group is left
    GroupFunction = 4,         // as 1, then the group is left
    BlockWithWords = 5,        // invoke(block, words...); block and retained objects released
    MessageSend = 6,           // objc_send_message(receiver, selector, words); retained released
  };
  Kind kind = Kind::DispatchBlock;
  GuestAddr code = 0;      // the block (kinds 0, 2, 3, 5), the function (1, 4) or the receiver (6)
  GuestAddr context = 0;   // the context (1, 4) or the selector (6)
  GuestAddr group = 0;     // kinds 3 and 4
  std::vector<uint32_t> words;      // call arguments after the block or selector
  std::vector<GuestAddr> retained;  // released after the call, in order
  uint32_t dispatch_done = 0;       // a dispatch item's done token (libdispatch_item_done), or 0
};

// Entries are numbered from 1 in the order they were appended, and taken off in that order.
struct DeferredQueue {
  std::deque<DeferredWork> entries;
  uint64_t queued_count = 0;     // appends to the queue, never lowered: the newest entry's number
  uint64_t taken_count = 0;      // entries taken off it, never lowered
  RunningEntries running;         // the entries taken whose work has not ended
};

DeferredQueue& libc_defer_queue(Environment& env);
// Whether entry `number` has run to its end. An entry's guest code can give other threads turns
// (and run further entries) before it ends, so being taken off the queue is not enough.
bool libc_defer_finished(const DeferredQueue& q, uint64_t number);

// Deferral to the main thread.
void libc_defer_message_send(Environment& env, GuestAddr receiver, std::string_view selector,
                           std::span<const uint32_t> words, std::span<const GuestAddr> retain);
void libc_defer_block_call(Environment& env, GuestAddr block, std::span<const uint32_t> words,
                         std::span<const GuestAddr> retain);
void libc_defer_block_call_objects(Environment& env, GuestAddr block, std::span<const GuestAddr> objects);
// Appends an entry made elsewhere (the dispatch main queue) and counts it as queued.
void libc_defer_append(Environment& env, DeferredWork work);

// Runs the entries queued before the call (not those they queue); true when one ran.
bool libc_defer_run_queued(Environment& env);
// Whether an entry waits.
bool libc_defer_pending(Environment& env);

}  // namespace vh
