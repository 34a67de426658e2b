/*
 * Runs the C memory calls on guest memory: each function takes guest addresses, reaches the
 * GuestMemory through the environment's processor, and is found by its C name in the table at the
 * end.
 */
#include "runtime/libc/memory.h"

#include "runtime/abi/adapter.h"
#include "runtime/libc/libc_env.h"

namespace vh {

// The copy and the fill: guest memory's writes refuse a page the app may not write.
GuestAddr _memcpy(Environment& env, GuestAddr dst, GuestAddr src, GuestSize n) {
  env_cpu(env).memory().copy_within(src, dst, n);
  return dst;
}

GuestAddr _memset(Environment& env, GuestAddr dst, uint32_t value, GuestSize n) {
  env_cpu(env).memory().fill(dst, uint8_t(value), n);
  return dst;
}

int32_t _memcmp(Environment& env, GuestAddr a, GuestAddr b, GuestSize n) {
  const GuestMemory& mem = env_cpu(env).memory();
  auto x = mem.bytes(a, n);
  auto y = mem.bytes(b, n);
  // The bytes are unsigned, so 0x80 against 0x7F gives 1 and not a negative number; n of 0 skips
  // the loop and counts as equal.
  for (GuestSize i = 0; i < n; i++)
    if (x[i] != y[i]) return int32_t(x[i]) - int32_t(y[i]);
  return 0;
}

namespace {
constexpr HostFunctionEntry kMemoryTable[] = {
    {"_memcpy", host_fn<&_memcpy>, HostCallKind::leaf},
    {"_memmove", host_fn<&_memcpy>, HostCallKind::leaf},
    {"_memset", host_fn<&_memset>, HostCallKind::leaf},
    {"_memcmp", host_fn<&_memcmp>, HostCallKind::leaf},
};
}  // namespace

std::span<const HostFunctionEntry> libc_memory_functions() { return kMemoryTable; }

}  // namespace vh
