// Calling a slot of a guest vtable from the host: the streams of both C++ libraries reach an
// app's own stream-buffer virtuals through it.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

// Reads the object's vptr and the function at vptr + 4 * slot and calls it with the object
// followed by the words, as a nested guest call (a host trampoline is dispatched the same way);
// returns r0.
uint32_t cxx_call_virtual(Environment& env, GuestAddr object, uint32_t slot, std::initializer_list<uint32_t> words = {});
// The same for a slot that returns a structure through a hidden pointer: result, object, words.
void cxx_call_virtual_into(Environment& env, GuestAddr result, GuestAddr object, uint32_t slot,
                           std::initializer_list<uint32_t> words);

}  // namespace vh
