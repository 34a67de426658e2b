// POSIX threads over the scheduler's green threads: creating, joining, detaching, ending and
// cancelling threads, cleanup handlers, thread-specific keys, names, stack queries, thread
// attributes and the threads' Mach identity (port names, thread_info).
//
// A pthread_t is the guest address of the thread's PthreadRecord: 16 zeroed bytes of static data,
// one per thread id, made on first need. Its word at offset 4 heads the cleanup-handler stack that
// the guest's pthread_cleanup_push and _pop macros keep ({routine, argument, next} nodes).
// _pthread_self is guest code that reads the pthread_self cell, which the scheduler keeps equal to
// the running thread's record.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

struct PthreadState;
struct PthreadAttrState;

// Darwin's PTHREAD_CANCELED: the join value of a cancelled thread.
inline constexpr uint32_t kPthreadCanceled = 1;

PthreadState& libc_pthread_state(Environment& env);

// The thread id a pthread_t names while its thread has not been collected, or none.
std::optional<uint32_t> thread_id_of(Environment& env, GuestAddr thread);
// The PthreadRecord of a thread id, made and registered on first use.
GuestAddr thread_pthread_handle(Environment& env, uint32_t thread_id);
// The calling thread's (state, type); (1, 2) until it changes them.
std::pair<uint32_t, uint32_t> thread_cancel_state(Environment& env);
// Whether the calling secondary thread has a pending cancellation and cancellation enabled. The
// cancellation points ask this before they wait and call thread_exit_cancelled when it holds.
bool thread_cancel_requested(Environment& env);
// Ends the calling secondary thread as cancelled: its cleanup handlers run (newest first), it
// finishes with PTHREAD_CANCELED and its turn ends. The host function then returns normally.
void thread_exit_cancelled(Environment& env);
// Pops and runs the calling secondary thread's cleanup handlers, newest first, each unlinked before
// it runs; nothing on the main thread.
void thread_run_cleanup_handlers(Environment& env);

// The Mach port name of a thread id, taken from the shared counter on first use.
uint32_t thread_mach_port_name(Environment& env, uint32_t thread_id);
// The next Mach port name: 0x1007 first, then 4 more each time; every port kind draws from it.
uint32_t libc_next_mach_port_name(Environment& env);
// The settings of a pthread_attr_t, made with the defaults when absent.
PthreadAttrState& libc_pthread_attr_state(Environment& env, GuestAddr attr);

std::span<const HostFunctionEntry> libc_pthread_functions();
std::span<const DataSymbolEntry> libc_pthread_data_symbols();

}  // namespace vh
