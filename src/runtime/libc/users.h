// Users and groups: the phone's account records (the app is the mobile user, 501), the
// reentrant and enumerating lookups, the group lists and the id changes an app may make.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> libc_users_functions();

}  // namespace vh
