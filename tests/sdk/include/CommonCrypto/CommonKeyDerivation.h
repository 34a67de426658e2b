// CommonCrypto's password-based key derivation (PBKDF2).
#pragma once
#include <stddef.h>
#include <stdint.h>

// Stretches a password and salt into key bytes with PBKDF2, where CCCalibratePBKDF can first pick
// a round count for a target time.
enum { kCCPBKDF2 = 2 };
typedef uint32_t CCPBKDFAlgorithm;
enum {
    // Numbered differently from CCHmacAlgorithm: SHA-256 is 3 here but 2 there, so the constants
    // can't be swapped.
    kCCPRFHmacAlgSHA1 = 1,
    kCCPRFHmacAlgSHA224 = 2,
    kCCPRFHmacAlgSHA256 = 3,
    kCCPRFHmacAlgSHA384 = 4,
    kCCPRFHmacAlgSHA512 = 5,
};
typedef uint32_t CCPseudoRandomAlgorithm;

int CCKeyDerivationPBKDF(CCPBKDFAlgorithm algorithm, const char *password, size_t passwordLen, const uint8_t *salt,
                         size_t saltLen, CCPseudoRandomAlgorithm prf, uint32_t rounds, uint8_t *derivedKey,
                         size_t derivedKeyLen);
uint32_t CCCalibratePBKDF(CCPBKDFAlgorithm algorithm, size_t passwordLen, size_t saltLen,
                          CCPseudoRandomAlgorithm prf, size_t derivedKeyLen, uint32_t msec);
