// CommonCrypto's AES key wrap (RFC 3394).
#pragma once
#include <stddef.h>
#include <stdint.h>

// Encrypts one key under another and recovers it again, with size helpers that let the caller
// allocate the output buffer first.
enum { kCCWRAPAES = 1 };
typedef uint32_t CCWrappingAlgorithm;
extern const uint8_t *const CCrfc3394_iv;
extern const size_t CCrfc3394_ivLen;

// wrappedKeyLen goes in as the buffer's capacity and comes back as the wrapped length.
int CCSymmetricKeyWrap(CCWrappingAlgorithm algorithm, const uint8_t *iv, const size_t ivLen, const uint8_t *kek,
                       size_t kekLen, const uint8_t *rawKey, size_t rawKeyLen, uint8_t *wrappedKey,
                       size_t *wrappedKeyLen);
int CCSymmetricKeyUnwrap(CCWrappingAlgorithm algorithm, const uint8_t *iv, const size_t ivLen, const uint8_t *kek,
                         size_t kekLen, const uint8_t *wrappedKey, size_t wrappedKeyLen, uint8_t *rawKey,
                         size_t *rawKeyLen);
// RFC 3394 adds 8 bytes, so a 16-byte key wraps to 24.
size_t CCSymmetricWrappedSize(CCWrappingAlgorithm algorithm, size_t rawKeyLen);
size_t CCSymmetricUnwrappedSize(CCWrappingAlgorithm algorithm, size_t wrappedKeyLen);
