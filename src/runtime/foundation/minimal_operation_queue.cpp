/*
 * Provides one shared main queue object and turns block calls aimed at it, or at no queue, into
 * deferred calls handed to ns_defer_block_call.
 */
#include "runtime/foundation/minimal_operation_queue.h"

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/runloop.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"

namespace vh {

namespace {

GuestAddr main_queue(Environment& env) {
  // q refers to the framework state itself, so the assignment below is what makes later calls
  // return the same object. Making it permanent keeps guest releases from destroying an object the
  // state still points to.
  GuestAddr& q = env.frameworks.operation_queue.get().main_queue;
  if (!q) {
    q = objc_alloc_instance(env, objc_class_by_name(env, "NSOperationQueue"));
    objc_make_permanent(env, q);
  }
  return q;
}

GuestAddr NSOperationQueue_mainQueue(Environment& env, GuestAddr, GuestAddr) { return main_queue(env); }

constexpr HostMethod kClassMethods[] = {
    {"mainQueue", host_fn<&NSOperationQueue_mainQueue>},
};
constexpr HostClassDescriptor kClasses[] = {
    {"NSOperationQueue", kClassMethods, {}, "NSObject"},
};

}  // namespace

void ns_operation_queue_call_block(Environment& env, GuestAddr queue, GuestAddr block,
                                   std::span<const uint32_t> words, std::span<const GuestAddr> retain) {
  if (words.size() > 3) env_guest_crash(env, "NSOperationQueue block call with more than three arguments");
  // nil is tested first, so a call without a queue does not create the main queue.
  if (queue && queue != main_queue(env))
    env_guest_crash(env, "NSOperationQueue block call on a queue other than the main queue is not implemented");
  ns_defer_block_call(env, block, words, retain);
}

std::span<const HostClassDescriptor> foundation_minimal_operation_queue_classes() { return kClasses; }

}  // namespace vh
