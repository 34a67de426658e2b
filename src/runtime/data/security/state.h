// The Security framework's part of the Environment: the keychain store, absent until the first
// keychain call of the process, and the host user's protection key once it was needed.
#pragma once
#include <optional>
#include <vector>

#include "common/plist.h"
#include "runtime/data/security/keychain_file.h"

namespace vh {

struct SecurityState {
  std::optional<std::vector<PlistDict>> keychain;  // the items in store order
  std::optional<KeychainKey> key;
};

}  // namespace vh
