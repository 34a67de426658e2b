#include "runtime/abi/stubs.h"

#include "runtime/abi/adapter.h"

namespace vh {

namespace {
void return_void(Environment&) {}
void return_void_4(Environment&, uint32_t, uint32_t, uint32_t, uint32_t) {}
uint32_t return_zero(Environment&) { return 0; }
uint32_t return_yes(Environment&) { return 1; }
GuestAddr return_self(Environment&, GuestAddr self) { return self; }
uint32_t first_word(Environment& env, GuestAddr p) { return env_cpu(env).memory().read_u32(p); }
uint32_t second_word(Environment& env, GuestAddr p) { return env_cpu(env).memory().read_u32(p + 4); }
}  // namespace

void host_stub_nothing(Environment&) {}
void host_stub_return_void(Environment& env) { host_fn<&return_void>(env); }
void host_stub_return_void_4(Environment& env) { host_fn<&return_void_4>(env); }
void host_stub_return_zero(Environment& env) { host_fn<&return_zero>(env); }
void host_stub_return_yes(Environment& env) { host_fn<&return_yes>(env); }
void host_stub_return_self(Environment& env) { host_fn<&return_self>(env); }
void host_stub_return_first_word(Environment& env) { host_fn<&first_word>(env); }
void host_stub_return_second_word(Environment& env) { host_fn<&second_word>(env); }

}  // namespace vh
