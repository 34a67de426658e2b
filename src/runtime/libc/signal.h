// Signals the app sends itself: one handler table for signal() and sigaction(), read by raise,
// pthread_kill and kill of the own process; the blocked mask and the alternate stack, only stored; the
// signal names; and the UUID calls.
#pragma once
#include <cstdint>
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

// The process id the emulated process has (kill accepts it as its own, getpid reports it).
inline constexpr int32_t kLibcProcessId = 4242;

// kill(getpid(), sig): the handler runs, or the default action; 0, or -1 with EINVAL.
int32_t libc_send_signal_to_self(Environment& env, uint32_t sig);
// How many signals have reached a handler so far.
uint64_t libc_signal_count(Environment& env);

std::span<const HostFunctionEntry> libc_signal_functions();
std::span<const DataSymbolEntry> libc_signal_data_symbols();

}  // namespace vh
