// Block calls through an operation queue, in their least form: the main queue object
// (+[NSOperationQueue mainQueue]) and ns_operation_queue_call_block for nil and the main queue,
// which become deferred block calls on the main run loop. Operation queues proper (NSOperation,
// NSBlockOperation, queues of their own) replace this module under the same names.
#pragma once
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// FrameworkState::operation_queue: the permanent main queue, 0 until first asked for.
struct OperationQueueState {
  GuestAddr main_queue = 0;
};

// Calls the block with the argument words (at most three) on a later turn of the main run loop,
// keeping the objects retained until it has run; a nil block does nothing. Any queue other than
// nil or the main queue ends the emulation.
void ns_operation_queue_call_block(Environment& env, GuestAddr queue, GuestAddr block,
                                   std::span<const uint32_t> words, std::span<const GuestAddr> retain);

std::span<const HostClassDescriptor> foundation_minimal_operation_queue_classes();

}  // namespace vh
