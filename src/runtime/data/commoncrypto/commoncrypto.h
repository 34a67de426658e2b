// CommonCrypto: the MD2, MD4, MD5, SHA-1, SHA-224, SHA-256, SHA-384 and SHA-512 digests in one
// call and through Init, Update and Final (state kept on the host by the context's guest
// address), HMAC over six digests in one call and piece by piece, CCCrypt and the cryptor objects
// with AES, DES, triple DES and RC4 in their modes, PBKDF2 with its calibration, and the AES key
// wrap. Data and keys are read in place from checked guest ranges; CCCrypt and the cryptors copy
// their key (and CCCrypt its input) first, since the output may overlap them.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

// The host functions under their guest names, and the key wrap's data symbols.
std::span<const HostFunctionEntry> commoncrypto_functions();
std::span<const DataSymbolEntry> commoncrypto_data_symbols();

}  // namespace vh
