// CommonCrypto's part of the Environment: the running state of every initialised digest
// context, one table per algorithm keyed by the guest address of the app's context structure
// (which is never read or written), and the host crypto library the functions use.
#pragma once
#include <memory>
#include <unordered_map>

#include "cpu/guest_addr.h"
#include "runtime/data/commoncrypto/crypt_core.h"

typedef struct evp_md_ctx_st EVP_MD_CTX;

namespace vh {

struct CcMdCtxFree {
  void operator()(EVP_MD_CTX* c) const;
};
using CcMdCtx = std::unique_ptr<EVP_MD_CTX, CcMdCtxFree>;

struct CcDigestContexts {
  std::unordered_map<GuestAddr, CcMdCtx> md5, sha1, sha256;
  std::unique_ptr<CcCryptoLibrary> library;  // made on the first call
};

}  // namespace vh
