// stdlib services over the guest heap: the allocator entry points, the checked free shared with
// operator delete, sorting and searching with guest comparators, the environment, the random
// generators and the small integer functions.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

// Frees a live block; NULL does nothing; other heap addresses print the platform's
// "pointer being freed was not allocated" line; addresses outside the heap are fatal.
void libc_free_checked(Environment& env, GuestAddr address, std::string_view caller);
GuestAddr libc_realloc_block(Environment& env, GuestAddr address, GuestSize size);
// The host function behind _malloc, also bound to operator new and new[].
GuestAddr libc_malloc(Environment& env, GuestSize size);
void libc_quicksort_range(Environment& env, GuestAddr base, int64_t lo, int64_t hi, GuestSize width,
                          GuestAddr comparator, GuestAddr swap_block, GuestAddr pivot_block);
// One step of the process-wide xorshift generator; its 32-bit draw.
uint32_t libc_arc4random_next(Environment& env);
// Advances the 48-bit generator of the drand48 family (shared with uuid_generate) one step and
// returns its new state.
uint64_t libc_rand48_step(Environment& env);

// The guest address of an environment variable's value text, as getenv answers; 0 when unset.
GuestAddr libc_environment_value(Environment& env, const std::string& key);

std::span<const HostFunctionEntry> libc_stdlib_functions();

}  // namespace vh
