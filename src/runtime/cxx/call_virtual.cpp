/*
 * Calls a guest object's virtual function from host code. Both entry points build the argument
 * words with the object in its place, resolve the slot through guest memory, and hand the address
 * to env_call_guest. They differ in the hidden result pointer, which comes before the object, and
 * in whether a value is returned.
 */
#include "runtime/cxx/call_virtual.h"

#include <vector>

#include "cpu/cpu.h"
#include "runtime/core/env_core.h"
#include "runtime/core/run_loop.h"

namespace vh {

namespace {

// Guest pointers are four bytes, so slot 3 is read at vptr + 12.
GuestAddr slot_target(Environment& env, GuestAddr object, uint32_t slot) {
  const GuestMemory& mem = env_cpu(env).memory();
  return mem.read_u32(mem.read_u32(object) + 4 * slot);
}

}  // namespace

uint32_t cxx_call_virtual(Environment& env, GuestAddr object, uint32_t slot, std::initializer_list<uint32_t> words) {
  std::vector<uint32_t> args{object};
  args.insert(args.end(), words.begin(), words.end());
  return uint32_t(env_call_guest(env, slot_target(env, object, slot), args));
}

void cxx_call_virtual_into(Environment& env, GuestAddr result, GuestAddr object, uint32_t slot,
                           std::initializer_list<uint32_t> words) {
  std::vector<uint32_t> args{result, object};
  args.insert(args.end(), words.begin(), words.end());
  env_call_guest(env, slot_target(env, object, slot), args);
}

}  // namespace vh
