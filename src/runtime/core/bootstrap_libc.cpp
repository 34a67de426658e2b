// TEMPORARY, replaced by the C library's descriptor module: the guest's _write to descriptors 1
// and 2, through the console writers of the C library.
#include "runtime/core/bootstrap_libc.h"

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/libc/stdio.h"

namespace vh {

namespace {

int32_t guest_write(Environment& env, int32_t fd, GuestAddr buf, GuestSize n) {
  if (fd != 1 && fd != 2) return -1;
  auto bytes = env.mem().bytes(buf, n);
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (fd == 2) libc_write_host_stderr(text);
  else libc_write_host_stdout(text);
  return int32_t(n);
}

constexpr HostFunctionEntry kTable[] = {
    {"_write", host_fn<&guest_write>},
};

}  // namespace

std::span<const HostFunctionEntry> bootstrap_libc_functions() { return kTable; }

}  // namespace vh
