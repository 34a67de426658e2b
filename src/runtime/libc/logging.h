// The system log and notifications: syslog's settings and vsyslog, the asl_* clients and
// messages, and the notify_* notifications within the process.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/abi/host_fn.h"

namespace vh {

// Writes a syslog message to the run's log under openlog's name, unless setlogmask leaves its
// priority out.
void libc_syslog_message(Environment& env, int32_t priority, std::string_view text);

std::span<const HostFunctionEntry> libc_logging_functions();

}  // namespace vh
