// NSOperation, NSInvocationOperation, NSBlockOperation and NSOperationQueue. An operation's work
// runs as guest code in the guest's own call chain: -start and -main set the link register to a
// trampoline of their own and hand the guest over to the work, and the trampoline finishes the
// bookkeeping. The main queue's operations start from the main run loop; every other queue's
// operation runs on an NSThread of its own. Queues progress by polling (the pump), run by the
// main run loop's pass and by every main-thread wait.
#pragma once
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

struct OperationState {
  std::vector<GuestAddr> dependencies;          // each retained once; nil and duplicates stay
  std::vector<GuestAddr> execution_blocks;      // block copies
  std::vector<uint32_t> block_argument_words;   // r1-r3 of the first block (queue block calls)
  std::vector<GuestAddr> retained_arguments;    // kept alive until dealloc
  GuestAddr completion_block = 0;               // a block copy
  int32_t queue_priority = 0;
  double thread_priority = 0.5;  // stored and reported only, as a thread's is
  GuestAddr invocation = 0;  // retained
  bool cancelled = false;
  bool executing = false;
  bool finished = false;
  bool enqueued = false;  // accepted by a queue, never cleared
};
VH_HOST_STATE_ACCESSORS(OperationState, nsoperation)

struct OperationQueueState {
  std::vector<GuestAddr> operations;  // each retained once
  std::vector<GuestAddr> running;     // started, not yet seen finished; retained again, as is the queue
  int32_t max_concurrent = -1;
  GuestAddr name = 0;  // an owned copy
  bool suspended = false;
  bool is_main = false;
};
VH_HOST_STATE_ACCESSORS(OperationQueueState, nsoperationqueue)

// The link register of the guest's -start (or -main) call and the stack pointer of that call:
// a trampoline reached at a higher stack pointer drops the records a guest exception left behind.
struct OperationReturnRecord {
  GuestAddr return_address = 0;
  GuestAddr operation = 0;
  GuestAddr sp = 0;
};
struct BlockContinuationRecord {
  GuestAddr return_address = 0;
  GuestAddr operation = 0;
  uint64_t next_index = 0;
  GuestAddr sp = 0;
};

// The operation queues' state in the Environment.
struct OperationRuntimeState {
  std::map<uint32_t, std::vector<OperationReturnRecord>> main_returns;        // by thread id
  std::map<uint32_t, std::vector<BlockContinuationRecord>> block_continuations;
  GuestAddr main_returned_trampoline = 0;
  GuestAddr next_block_trampoline = 0;
  std::vector<GuestAddr> live_queues;
  GuestAddr main_queue = 0;
  std::map<uint32_t, GuestAddr> queue_of_thread;  // not retained
  // A waiting addOperations:waitUntilFinished: by thread id: the operations its first run added.
  std::map<uint32_t, std::vector<GuestAddr>> pending_add_waits;
  // Completion blocks running on threads of their own, by thread id: the copy each thread
  // releases when its block returns into the "<NSOperation completion done>" trampoline.
  std::map<uint32_t, GuestAddr> completion_blocks;
  GuestAddr completion_done_trampoline = 0;
};

// Runs the finishing sequence of an operation (notifications, then the completion block started
// on a secondary thread of its own).
void ns_operation_finish(Environment& env, GuestAddr operation);
// Adds an operation to a queue (raises NSInvalidArgumentException for one finished, executing or
// already queued) and, from the main thread, starts ready work of a queue other than the main one.
void ns_operation_queue_add(Environment& env, GuestAddr queue, GuestAddr operation);
void ns_operation_queue_start_ready(Environment& env, GuestAddr queue);
// One polling pass over the live queues: drops finished running operations, starts ready ones.
void ns_operation_queues_pump(Environment& env, bool include_main_queue);
bool ns_operation_queue_is_live(Environment& env, GuestAddr queue);
// Calls the block with the argument words (at most three) "on" the queue: nil and the main queue
// through the main run loop, any other queue on a new thread; the objects stay retained until
// the call has run.
void ns_operation_queue_call_block(Environment& env, GuestAddr queue, GuestAddr block,
                                   std::span<const uint32_t> words, std::span<const GuestAddr> retain);
// The same call as an NSBlockOperation added to a queue other than the main one; the operation, +1.
GuestAddr ns_operation_queue_add_block_call(Environment& env, GuestAddr queue, GuestAddr block,
                                            std::span<const uint32_t> words, std::span<const GuestAddr> retain);

// Sends the message (the argument words after self and _cmd, one word each) to the target as an
// NSInvocationOperation added to the queue, its arguments retained until it has run, and not
// started before the operation `after` (when given) has finished; the operation, +1, or nil (and
// nothing queued) when the target has no method for the selector.
GuestAddr ns_operation_queue_send_message(Environment& env, GuestAddr queue, GuestAddr target, GuestAddr selector,
                                          std::span<const uint32_t> words, GuestAddr after = 0);

std::span<const HostClassDescriptor> foundation_ops_classes();

}  // namespace vh
