// CommonCrypto: the MD5, SHA-1 and SHA-256 digests in one call and through Init, Update and Final
// (state kept on the host by the context's guest address), the one-call CCHmac over six digests,
// and CCCrypt with AES, DES, triple DES and RC4. Data and keys are read in place from checked
// guest ranges; CCCrypt copies its key and input first, since its output may overlap them.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

// The 14 host functions under their guest names.
std::span<const HostFunctionEntry> commoncrypto_functions();

}  // namespace vh
