// The Security framework's keychain (SecItemAdd, SecItemCopyMatching, SecItemUpdate and
// SecItemDelete over keychain.plist in the sandbox, with the secret data protected under a key of
// the host user), SecRandomCopyBytes, and the type-identifier functions, with their constants as
// data symbols of one name table.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> frameworks_security_functions();
std::span<const DataSymbolEntry> frameworks_security_data_symbols();

}  // namespace vh
