// Foundation's NSThread: threads started with a target and selector or a -main of their own, the
// current and main thread objects, sleeps, names, priorities, cancellation and a per-thread
// dictionary. A started NSThread is a secondary guest thread of the core's scheduler whose body
// runs between the "<NSThread main>" and "<NSThread done>" trampolines. NSObject's performSelector
// family (after a delay, on the main thread, on a given thread, in the background) is here too,
// over the run loops' delayed performs (runloop.h).
#pragma once
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

// The host state of an NSThread object.
struct NSThreadState {
  double priority = 0.5;  // stored and reported only
  uint32_t stack_size = 512 * 1024;  // stored and reported only: guest threads get the scheduler's stacks
  GuestAddr target = 0;   // retained
  GuestAddr selector = 0;
  GuestAddr argument = 0;    // retained
  GuestAddr dictionary = 0;  // owned, made on first request
  GuestAddr name = 0;        // an owned copy
  bool started = false;
  bool finished = false;
  bool cancelled = false;
};
VH_HOST_STATE_ACCESSORS(NSThreadState, nsthread)

// The threads' state in the Environment.
struct NsThreadGlobals {
  GuestAddr main_object = 0;  // the main thread's permanent NSThread object, 0 until asked for
  GuestAddr main_entry = 0;   // the "<NSThread main>" trampoline, 0 until first needed
  GuestAddr done_entry = 0;   // the "<NSThread done>" trampoline
};

// Starts the thread object's guest thread (raises NSInvalidArgumentException when it was started
// before). Its body runs on a later scheduling turn.
void ns_thread_start(Environment& env, GuestAddr thread);
// Makes an NSThread that sends selector to target with the argument, starts it and lets go of
// it (-performSelectorInBackground:withObject:).
void ns_thread_detach_selector(Environment& env, GuestAddr target, GuestAddr selector, GuestAddr argument);
// The main thread's NSThread object: permanent, started, never finished.
GuestAddr ns_thread_main_object(Environment& env);

std::span<const HostClassDescriptor> foundation_thread_classes();
// NSObject's performSelector family: after a delay, on the main thread, on a given thread and in
// the background, with the cancelling of delayed requests.
std::span<const HostCategoryDescriptor> foundation_thread_categories();

}  // namespace vh
