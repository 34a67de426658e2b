// The C library's memory functions: the host side of the guest fast paths of _memcpy, _memmove,
// _memset and _memcmp, which hand their counts of 96 bytes and more to these.
#pragma once
#include <cstdint>
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

// Copies n bytes from src to dst (overlap handled; _memmove is the same function); returns dst.
GuestAddr _memcpy(Environment& env, GuestAddr dst, GuestAddr src, GuestSize n);
// Stores the low byte of value into n bytes from dst; returns dst.
GuestAddr _memset(Environment& env, GuestAddr dst, uint32_t value, GuestSize n);
// The difference of the first differing bytes (first minus second, unsigned bytes), or 0.
int32_t _memcmp(Environment& env, GuestAddr a, GuestAddr b, GuestSize n);

// (name, HostFn) for the four names.
std::span<const HostFunctionEntry> libc_memory_functions();

}  // namespace vh
