// The Accounts framework's store on a device without accounts: account types can be made and
// described, every account list is empty and every request for access is refused later through
// the app's completion block.
#pragma once
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

std::span<const HostClassDescriptor> accounts_classes();
// The account type identifiers and the store's change notification, interned NSStrings.
std::span<const DataSymbolEntry> accounts_data_symbols();

}  // namespace vh
