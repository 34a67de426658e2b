// The Security framework's keychain (SecItemAdd, SecItemCopyMatching, SecItemUpdate and
// SecItemDelete over keychain.plist in the sandbox, with the secret data protected under a key of
// the host user) and SecRandomCopyBytes, with their constants as data symbols, and in tables of
// their own the type-identifier functions and constants.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> security_functions();
std::span<const DataSymbolEntry> security_data_symbols();
std::span<const HostFunctionEntry> mobilecoreservices_functions();
std::span<const DataSymbolEntry> mobilecoreservices_data_symbols();

}  // namespace vh
