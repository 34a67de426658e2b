// CommonCrypto's symmetric ciphers: the one call and the cryptor objects.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Declares symmetric encryption in two forms. CCCrypt handles a whole message in one call; a
// cryptor object is created, fed with CCCryptorUpdate, ended with CCCryptorFinal and released.
// Results are status codes, and the produced byte count comes back through dataOutMoved.
typedef int32_t CCCryptorStatus;
enum {
    kCCSuccess = 0,
    kCCParamError = -4300,
    kCCBufferTooSmall = -4301,
    kCCMemoryFailure = -4302,
    kCCAlignmentError = -4303,
    kCCDecodeError = -4304,
    kCCUnimplemented = -4305,
};
typedef uint32_t CCOperation;
enum { kCCEncrypt = 0, kCCDecrypt = 1 };
typedef uint32_t CCAlgorithm;
enum {
    kCCAlgorithmAES128 = 0,
    // Shares the value 0 with kCCAlgorithmAES128. The key length, 16, 24 or 32 bytes, chooses the
    // AES variant, not this constant.
    kCCAlgorithmAES = 0,
    kCCAlgorithmDES = 1,
    kCCAlgorithm3DES = 2,
    kCCAlgorithmCAST = 3,
    kCCAlgorithmRC4 = 4,
    kCCAlgorithmRC2 = 5,
    kCCAlgorithmBlowfish = 6,
};
typedef uint32_t CCOptions;
// Bits that can be combined: padding with ECB is 1 | 2 = 3. Without the ECB bit, block ciphers run
// in CBC mode.
enum { kCCOptionPKCS7Padding = 1, kCCOptionECBMode = 2 };
enum {
    kCCKeySizeAES128 = 16,
    kCCKeySizeAES192 = 24,
    kCCKeySizeAES256 = 32,
    kCCKeySizeDES = 8,
    kCCKeySize3DES = 24,
};
enum { kCCBlockSizeAES128 = 16, kCCBlockSizeDES = 8, kCCBlockSize3DES = 8 };

// With padding, leave room for one extra block: 20 bytes of AES input become 32, and 16 also
// become 32. On kCCBufferTooSmall, dataOutMoved holds the size needed.
CCCryptorStatus CCCrypt(CCOperation op, CCAlgorithm alg, CCOptions options, const void *key, size_t keyLength,
                        const void *iv, const void *dataIn, size_t dataInLength, void *dataOut,
                        size_t dataOutAvailable, size_t *dataOutMoved);

typedef struct _CCCryptor *CCCryptorRef;
// Byte sizes for the caller's storage in CCCryptorCreateFromData.
enum { kCCContextSizeDES = 240, kCCContextSize3DES = 496, kCCContextSizeAES128 = 404, kCCContextSizeRC4 = 1072 };
typedef uint32_t CCMode;
enum {
    kCCModeECB = 1,
    kCCModeCBC = 2,
    kCCModeCFB = 3,
    kCCModeCTR = 4,
    kCCModeF8 = 5,
    kCCModeLRW = 6,
    kCCModeOFB = 7,
    kCCModeXTS = 8,
    kCCModeRC4 = 9,
    kCCModeCFB8 = 10,
};
typedef uint32_t CCPadding;
// Padding is its own argument here, with no ECB bit; the mode argument takes that role.
enum { ccNoPadding = 0, ccPKCS7Padding = 1 };
typedef uint32_t CCModeOptions;
enum { kCCModeOptionCTR_LE = 0x0001, kCCModeOptionCTR_BE = 0x0002 };

CCCryptorStatus CCCryptorCreate(CCOperation op, CCAlgorithm alg, CCOptions options, const void *key, size_t keyLength,
                                const void *iv, CCCryptorRef *cryptorRef);
// Builds the cryptor inside data, which must stay valid until the cryptor is released.
CCCryptorStatus CCCryptorCreateFromData(CCOperation op, CCAlgorithm alg, CCOptions options, const void *key,
                                        size_t keyLength, const void *iv, const void *data, size_t dataLength,
                                        CCCryptorRef *cryptorRef, size_t *dataUsed);
// iv comes before key here, the reverse of CCCryptorCreate. Both are void pointers, so the
// compiler will not notice a swap.
CCCryptorStatus CCCryptorCreateWithMode(CCOperation op, CCMode mode, CCAlgorithm alg, CCPadding padding,
                                        const void *iv, const void *key, size_t keyLength, const void *tweak,
                                        size_t tweakLength, int numRounds, CCModeOptions options,
                                        CCCryptorRef *cryptorRef);
CCCryptorStatus CCCryptorRelease(CCCryptorRef cryptorRef);
// Holds back an incomplete block, so dataOutMoved can be smaller than dataInLength, even 0.
// Advance the output pointer by it.
CCCryptorStatus CCCryptorUpdate(CCCryptorRef cryptorRef, const void *dataIn, size_t dataInLength, void *dataOut,
                                size_t dataOutAvailable, size_t *dataOutMoved);
// Writes the last padded block. Without padding, the total input of a block cipher in ECB or CBC
// mode must be a multiple of the block size.
CCCryptorStatus CCCryptorFinal(CCCryptorRef cryptorRef, void *dataOut, size_t dataOutAvailable, size_t *dataOutMoved);
size_t CCCryptorGetOutputLength(CCCryptorRef cryptorRef, size_t inputLength, _Bool final);
// Starts a new message with the same key and a new iv.
CCCryptorStatus CCCryptorReset(CCCryptorRef cryptorRef, const void *iv);
