// CommonCrypto's part of the Environment: the running state of every initialised digest and HMAC
// context, keyed by the guest address of the app's context structure (which is never read or
// written), one table per digest; the cryptors by their handles; and the host crypto library the
// functions use.
#pragma once
#include <memory>
#include <unordered_map>

#include "cpu/guest_addr.h"
#include "runtime/data/commoncrypto/crypt_core.h"

namespace vh {

struct CcCryptorRecord {
  std::unique_ptr<CcCryptor> cryptor;
  bool heap_handle = false;  // the handle is a guest heap block of ours (not the app's memory)
};

struct CcState {
  std::unordered_map<GuestAddr, CcHash> digests[kCcDigestCount];
  std::unordered_map<GuestAddr, CcHmac> hmacs;
  std::unordered_map<GuestAddr, CcCryptorRecord> cryptors;
  std::unique_ptr<CcCryptoLibrary> library;  // made on the first call
};

}  // namespace vh
