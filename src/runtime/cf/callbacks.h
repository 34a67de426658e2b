// The app's callback structures of the CF collections that keep them (sets, bags, binary heaps,
// trees): each field is a guest function, called through the core's host-to-guest call, or NULL
// for the plain answer (no retain, identity, the address as the hash). The standard structures
// (kCFTypeSetCallBacks and kin) hold host functions the app may call or copy like any other; when
// a collection meets one of those it answers it in host code without a guest call.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

struct Environment;

// The fields of CFSetCallBacks and CFBagCallBacks (24 bytes: version, retain, release,
// copyDescription, equal, hash) and of CFBinaryHeapCallBacks (20 bytes: version, retain, release,
// copyDescription, compare).
struct CfValueCallbacks {
  GuestAddr retain = 0;            // const void *(*)(CFAllocatorRef, const void *)
  GuestAddr release = 0;           // void (*)(CFAllocatorRef, const void *)
  GuestAddr copy_description = 0;  // CFStringRef (*)(const void *)
  GuestAddr equal = 0;             // Boolean (*)(const void *, const void *); heaps: compare
  GuestAddr hash = 0;              // CFHashCode (*)(const void *)
};

// Reads the set or bag structure at addr (NULL: every field NULL); the 24 bytes are checked.
CfValueCallbacks cf_read_set_callbacks(Environment& env, GuestAddr addr);
// Reads the binary-heap structure (20 bytes) at addr; compare lands in `equal`.
CfValueCallbacks cf_read_heap_callbacks(Environment& env, GuestAddr addr);

// The value the collection keeps for the value given: the retain callback's answer.
GuestAddr cf_callback_retain(Environment& env, const CfValueCallbacks& cb, GuestAddr value);
void cf_callback_release(Environment& env, const CfValueCallbacks& cb, GuestAddr value);
bool cf_callback_equal(Environment& env, const CfValueCallbacks& cb, GuestAddr a, GuestAddr b);
uint32_t cf_callback_hash(Environment& env, const CfValueCallbacks& cb, GuestAddr value);
// The value's description text: the copyDescription callback's string (released after), or
// "<address>" in hex without one.
std::string cf_callback_description(Environment& env, GuestAddr copy_description, GuestAddr value);
// A heap's compare callback on (a, b, info): its signed answer; without one the addresses compare.
int32_t cf_callback_compare(Environment& env, GuestAddr compare, GuestAddr a, GuestAddr b, GuestAddr info);

// Whether the structure address is the standard kCFTypeSetCallBacks structure (built on this call
// when it was not yet).
bool cf_is_type_set_callbacks(Environment& env, GuestAddr addr);

}  // namespace vh
