// Object lifecycle: allocation, retain counts, autorelease pools and the final release.
//
// Objects live on the guest heap (zero-filled, isa at offset 0); counts live in the runtime's
// RetainCountTable. An object without an entry (string literals of the app image, classes, data
// in the static data region, objects host code made permanent with objc_make_permanent) is
// untracked: retain and release do nothing and it is never freed.
//
// Host code retains and releases by sending the messages (so app overrides are honoured):
//   objc_retain(env, obj); objc_release(env, obj); objc_autorelease(env, obj);
// A host class's dealloc ends with objc_free_object(env, self).
#pragma once
#include <cstdint>
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

struct Environment;
struct CxxMethods;

// A new instance of a registered class with count 1 and its .cxx_construct methods run; an
// unregistered class is the guest crash "alloc of unknown class 0x...".
GuestAddr objc_alloc_instance(Environment& env, GuestAddr cls);
// The same with extra bytes after the instance; an unregistered class counts as 4 bytes.
GuestAddr objc_alloc_instance_extra(Environment& env, GuestAddr cls, uint32_t extra);
void objc_run_cxx_construct(Environment& env, GuestAddr obj, GuestAddr cls);
const CxxMethods& objc_cxx_methods(Environment& env, GuestAddr cls);

// A function told of every object objc_free_object frees: after the object's host state,
// associations and weak slots are gone, before its block returns to the guest heap (so the
// address is not yet handed out again). Observers run in the order added and must not send the
// object messages.
using ObjcFreeObserver = void (*)(Environment& env, GuestAddr obj);
void objc_add_free_observer(Environment& env, ObjcFreeObserver observer);

// Sends retain; returns its result (0 for nil, without a send).
GuestAddr objc_retain(Environment& env, GuestAddr obj);
// Sends copy; returns its result (0 for nil, without a send): how setters keep strings and dates.
GuestAddr objc_copy(Environment& env, GuestAddr obj);
// Sends release (nothing for nil).
void objc_release(Environment& env, GuestAddr obj);
// The same for a leaf host function that returns right after it and writes no result: a release
// that would free the object inside a call answered in the CPU's hook changes nothing and hands
// the call to the ordinary path (env_defer_to_full_dispatch), where objc_release unwinds.
void objc_release_leaf(Environment& env, GuestAddr obj);
// Sends retain, or release, to every non-nil id of ids in order: how a host store that holds one
// reference per slot (a styled text's attribute dictionaries) takes and gives them up. When every
// object's class keeps NSObject's own method and no release could free one, each object's count
// changes once, by its number of slots.
void objc_retain_all(Environment& env, std::span<const GuestAddr> ids);
void objc_release_all(Environment& env, std::span<const GuestAddr> ids);
// Sends autorelease; returns its result (0 for nil, without a send).
GuestAddr objc_autorelease(Environment& env, GuestAddr obj);
// The root retain: a tracked object's count + 1 (not while its dealloc runs).
void objc_retain_reference(Environment& env, GuestAddr obj);
// The root release: decrement, or at count 1 store 0 and send dealloc.
void objc_release_reference(Environment& env, GuestAddr obj);
// The root release of a leaf host function, as objc_release_leaf is objc_release's.
void objc_release_reference_leaf(Environment& env, GuestAddr obj);
// The count, or 0xFFFFFFFF when untracked.
uint32_t objc_retain_count(Environment& env, GuestAddr obj);
// Removes the object's count entry: from now on it is untracked and never freed.
void objc_make_permanent(Environment& env, GuestAddr obj);
// The root autorelease: appends to the running thread's innermost level, when there is one.
void objc_autorelease_reference(Environment& env, GuestAddr obj);

// The final release, what -[NSObject dealloc] does: .cxx_destruct methods, count removal, host
// state, associations, weak slots, then the heap block.
void objc_free_object(Environment& env, GuestAddr obj);
// All of that but the heap block: the object's memory stays the caller's (objc_destructInstance).
void objc_destruct_object(Environment& env, GuestAddr obj);

// Lists a guest block (runtime/core/pending_frees.h) in the running thread's innermost level,
// which frees it when popped (when the thread has a level): owned, it waits for its owner;
// without an owner it is queued as well. Returns its ticket.
uint64_t objc_list_guest_free_in_pool(Environment& env, GuestAddr addr, bool owned);

// Sends retain to the receiver in r0 and returns the result (nil stays nil): copyWithZone: of
// immutable classes.
void host_stub_retain_self(Environment& env);
// Sends release to r0 unless it is nil: the release functions of the C frameworks.
void host_stub_release(Environment& env);

// The buffer of autoreleased objects that the guest's -autorelease of NSObject fills
// (msgsend_fast.cpp), in the static data region: {cursor, limit}, then the entries. The entries
// belong to the running thread's innermost level, after those it holds already; the limit is
// the buffer's start while the thread has no level, so the guest routine goes to the host then.
// Every host use of the levels (autorelease, push, pop, a thread change) first moves the entries
// into the innermost level. Placed on the first call; returns the header's address.
GuestAddr objc_autorelease_buffer(Environment& env);

// Pushes an empty level; returns the token (the new depth).
uint32_t objc_autorelease_pool_push(Environment& env);
// Detaches the innermost level, releases its objects in the order they were added, then frees
// its guest blocks.
void objc_autorelease_pool_pop(Environment& env);

// _objc_retain, _objc_release, _objc_autoreleasePoolPush ... and _class_createInstance.
std::span<const HostFunctionEntry> objc_lifecycle_functions();

}  // namespace vh
