// The keychain file and the protection of the items' secret data, host-only (no guest memory), so
// that the fuzz target and the unit tests reach them without the emulator.
//
// keychain.plist is a binary property list whose root array holds one dictionary per item. The
// value under "v_Data" is stored protected: "VHKC", the version byte 1, a fresh 12-byte nonce, the
// AES-256-GCM ciphertext of the value's one-object binary property list and the 16-byte tag,
// under a 32-byte key of the host user kept as "keychain-key" in the per-user data folder.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/plist.h"

namespace vh {

using KeychainKey = std::array<uint8_t, 32>;

// The protection key: the folder's "keychain-key", read when it exists. With create, a missing key
// is made (the folder 0700 when it is made here, the file 0600 and exclusively; a concurrent
// creator's key is read back). The error text when there is none or it cannot be made or read.
struct KeychainKeyResult {
  std::optional<KeychainKey> key;
  std::string error;
};
KeychainKeyResult keychain_key_load(const std::optional<std::filesystem::path>& data_folder, bool create);

// "VHKC" + 1 + nonce + ciphertext + tag, as a data value.
PlistValue keychain_protect(const KeychainKey& key, const PlistValue& value);
// Whether a value carries the protection header (and so must be restored or dropped).
bool keychain_is_protected(const PlistValue& value);
// The restored value; none when it does not decrypt under the key or its content is no plist.
std::optional<PlistValue> keychain_unprotect(const KeychainKey& key, const PlistValue& value);

// The items of the file's bytes: garbage, a wrong root or a failed read give none; elements that
// are not dictionaries are dropped. A protected "v_Data" is restored with the key (asked for only
// when a protected value is met; it may give none); one that does not restore is dropped from its
// item and `unrestorable` is called with the item's index.
std::vector<PlistDict> keychain_read_items(std::span<const uint8_t> bytes,
                                           const std::function<const KeychainKey*()>& key,
                                           const std::function<void(size_t index)>& unrestorable);

// The file's bytes for the items, each "v_Data" protected under the key; the error text of the
// property-list writer when it fails.
PlistWriteResult keychain_write_items(const std::vector<PlistDict>& items, const KeychainKey& key);

// Replaces the file whole: a temporary file (0600) beside it, renamed over it. The host's error
// text on failure, when the old file is left as it was; empty on success.
std::string keychain_replace_file(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace vh
