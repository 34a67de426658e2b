// The least of the run loops' delayed performs that the root classes need: the queue of
// requests with their retained target and argument, and cancelling them. The run loops that
// fire the requests come with the threads and run-loop subsystem, which replaces this module.
#pragma once
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

struct DelayedPerform {
  double due = 0;  // seconds on the monotonic clock
  uint64_t sequence = 0;
  GuestAddr target = 0;
  GuestAddr selector = 0;
  GuestAddr argument = 0;
  uint32_t thread = 0;  // the guest thread that must run it, 0 for the main thread
};

struct PerformQueue {
  std::vector<DelayedPerform> queued;
  uint64_t next_sequence = 1;
};

PerformQueue& ns_perform_queue(Environment& env);

// Retains target and argument and queues the request for the calling thread (0 on the main
// thread), due after max(delay, 0) seconds.
void ns_schedule_perform_after_delay(Environment& env, GuestAddr target, GuestAddr sel, GuestAddr arg, double delay);
void ns_schedule_perform_on_main_thread(Environment& env, GuestAddr target, GuestAddr sel, GuestAddr arg,
                                        double delay);
// The same for the given thread; answers the request's sequence number.
uint64_t ns_schedule_perform_on_thread(Environment& env, uint32_t thread, GuestAddr target, GuestAddr sel,
                                       GuestAddr arg, double delay);
// Removes the target's requests (only those of the (selector, argument) pair when given) and
// releases their target and argument, once per removed request.
void ns_cancel_delayed_performs(Environment& env, GuestAddr target,
                                std::optional<std::pair<GuestAddr, GuestAddr>> selector_and_argument);

}  // namespace vh
