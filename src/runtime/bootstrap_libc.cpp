// TEMPORARY, replaced by the C library: the guest's _exit, _puts and _write to descriptors 1 and 2.
#include "runtime/bootstrap_libc.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "runtime/abi/adapter.h"
#include "runtime/env.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/state.h"
#include "runtime/run_loop.h"

namespace vh {

namespace {

std::mutex g_stderr_lock;

void write_host_fd(int fd, std::string_view bytes) {
  if (fd == 1) std::fflush(stdout);
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(size_t(n));
  }
}

void guest_exit(Environment& env, int32_t status) { libc_exit_process(env, status); }

int32_t guest_puts(Environment& env, GuestAddr s) {
  std::string line(env.mem().cstr_bytes(s));
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  return int32_t(line.size());
}

int32_t guest_write(Environment& env, int32_t fd, GuestAddr buf, GuestSize n) {
  if (fd != 1 && fd != 2) return -1;
  auto bytes = env.mem().bytes(buf, n);
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (fd == 2) {
    libc_write_host_stderr(text);
  } else {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
  return int32_t(n);
}

constexpr HostFunctionEntry kTable[] = {
    {"_exit", host_fn<&guest_exit>},
    {"_puts", host_fn<&guest_puts>},
    {"_write", host_fn<&guest_write>},
};

}  // namespace

void libc_exit_process(Environment& env, int32_t status) {
  // Newest first; a handler may register further handlers, which run next.
  auto& handlers = env_libc(env).exit_handlers;
  while (!handlers.empty()) {
    auto [function, argument] = handlers.back();
    handlers.pop_back();
    env_call_guest(env, function, {argument});
  }
  std::fflush(stdout);
  env_end_process(env, uint32_t(status));
}

void libc_write_host_stderr(std::string_view bytes) {
  std::lock_guard g(g_stderr_lock);
  std::fflush(stdout);
  write_host_fd(2, bytes);
}

std::span<const HostFunctionEntry> bootstrap_libc_functions() { return kTable; }

}  // namespace vh
